#pragma once
// The application's own view templates of a match, built in code with placeholder primitives: the
// agent view ("Views/RunPlayer"), the room view ("Views/Room": floor, four walls with a closed and a
// door variant, four pillars, the walls on the "Wall" layer with colliders), and the entity view
// updater ("EntityViewUpdater") that the round makes, holding the agent and room kinds and any kind
// added before it is made.

#include <string>
#include <vector>

#include "client/foundation/ClientSlots.h"
#include "client/presentation/MatchEntityViewUpdater.h"
#include "platform/engine/Color.h"

namespace client {

class MatchViewTemplates {
public:
    static constexpr const char* AgentPath = "Views/RunPlayer";
    static constexpr const char* RoomPath = "Views/Room";
    static constexpr const char* UpdaterPath = "EntityViewUpdater";
    // The sample map's rooms are 80 units a side; the room view is built to it.
    static constexpr float kRoomSide = 80;
    static constexpr engine::Color kWallColor{0.55f, 0.35f, 0.2f, 1};
    static constexpr engine::Color kFloorColor{0.2f, 0.6f, 0.25f, 1};

    // Kinds of other views (balls, chests, dropped items, the restricted area) that every updater
    // made from the template gets after the agent kind and before the room kind.
    [[nodiscard]] static std::vector<MatchEntityViewUpdater::ViewKind>& otherKinds() noexcept {
        return CurrentSlot<OtherKinds>().Kinds;
    }

    // Registers the three templates in the current world.
    static void Register();

private:
    struct OtherKinds {
        std::vector<MatchEntityViewUpdater::ViewKind> Kinds;
    };
};

}  // namespace client
