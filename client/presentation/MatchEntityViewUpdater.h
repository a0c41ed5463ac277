#pragma once
// Keeps one view object per simulated entity of the running game: after the frame's regular
// callbacks it compares the newest predicted frame with the views it holds, makes a view from the
// template of the entity's kind for every entity that has none, drops the views of entities that
// are gone (a rollback can take back an entity that a misprediction made), and puts every view on
// its entity's transform. So the drawn frame always shows the newest prediction.
//
// The kinds are tried in order and the first whose test holds makes the view; the round's kinds are
// the agents, balls, chests, dropped items, the restricted area and the map's rooms.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/flow/RoundSceneParts.h"
#include "client/presentation/EntityView.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Template.h"
#include "platform/lockstep/Runner.h"
#include "simulation/Frame.h"

namespace client {

class MatchEntityViewUpdater : public EntityViewUpdater {
public:
    struct ViewKind {
        std::string name;
        // Whether an entity of the frame is of this kind.
        std::function<bool(const sim::Frame&, lockstep::EntityRef)> matches;
        // The view's template; its root gets an EntityView when it has none.
        std::shared_ptr<const engine::Template> view;
        // Runs once the view is made and bound, before its listeners hear of the entity.
        std::function<void(EntityView&, sim::Frame&)> onBound;
    };

    std::vector<ViewKind> kinds;
    // The game whose predicted frame is shown. Unset: the client's running game.
    lockstep::Runner* game = nullptr;

    void LateUpdate() override;
    void OnDestroy() override;

    // Brings the views up to the predicted frame now.
    void UpdateViews();
    // Drops every view, telling its listeners that the entity went.
    void Clear();

    // The view of an entity, or none.
    [[nodiscard]] EntityView* GetView(lockstep::EntityRef entity) const;
    [[nodiscard]] std::size_t ViewCount() const { return m_views.size(); }
    // The frame number the views were last moved to; -1 before the first.
    [[nodiscard]] std::int32_t ShownFrame() const { return m_shownFrame; }

    // The kind of every entity with the component T.
    template <class T>
    static ViewKind KindOf(std::string name, std::shared_ptr<const engine::Template> view) {
        ViewKind kind;
        kind.name = std::move(name);
        kind.matches = [](const sim::Frame& f, lockstep::EntityRef e) { return f.Has<T>(e); };
        kind.view = std::move(view);
        return kind;
    }
    // The map's rooms: the room view takes its id and binds the doors of its walls by side.
    static ViewKind RoomKind(std::shared_ptr<const engine::Template> view);

private:
    struct Bound {
        int kind = -1;
        engine::Ref<EntityView> view;
        lockstep::Runner* game = nullptr;
    };
    [[nodiscard]] lockstep::Runner* Game() const;
    void Drop(lockstep::EntityRef entity, Bound& bound);
    EntityView* Make(int kind, lockstep::EntityRef entity, sim::Frame& frame, lockstep::Runner* runner);

    std::unordered_map<lockstep::EntityRef, Bound> m_views;
    std::int32_t m_shownFrame = -1;
};

}  // namespace client
