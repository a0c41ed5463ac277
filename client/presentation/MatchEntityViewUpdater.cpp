/*
 * UpdateViews works in three passes over m_views, the record of which entity is shown by which
 * view: it drops stale bindings, makes views for unbound entities, then copies the transforms. The
 * order matters, since an entity that changed kind loses its old view in the first pass and gets a
 * new one in the second. Make and Drop are the two ends of a view's life and tell it so through
 * OnEntityInstantiated and OnEntityDestroyed. Room views also get their size, walls and doors from
 * the onBound hook that RoomKind installs.
 */
#include "client/presentation/MatchEntityViewUpdater.h"

#include "client/flow/ClientManager.h"
#include "client/presentation/RoomInfoObject.h"
#include "client/presentation/SimConversion.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/lockstep/Transform3D.h"
#include "simulation/RoomInfo.h"
#include "simulation/TeleportRoom.h"

namespace client {

namespace {

engine::Ref<RoomWallInfo> WallOf(const RoomInfoObject& room, sim::QMoveRoomType side) {
    switch (side) {
        case sim::QMoveRoomType::Left:
            return room.m_RoomWallInfoLeft;
        case sim::QMoveRoomType::Right:
            return room.m_RoomWallInfoRight;
        case sim::QMoveRoomType::Up:
            return room.m_RoomWallInfoUp;
        case sim::QMoveRoomType::Down:
            return room.m_RoomWallInfoDown;
        default:
            return {};
    }
}

// A door of the map as its wall sees it: an entity view on a child of the wall.
void BindDoor(RoomWallInfo& wall, lockstep::EntityRef door, lockstep::Runner* game) {
    // The view is created once per wall and kept there, so later calls only rebind it. It is not
    // entered in m_views, so the update passes neither move nor drop it.
    EntityView* view = wall.m_DoorEntityView.Get();
    if (!view) {
        engine::GameObject* object = engine::GameObject::Create("Door");
        object->GetTransform()->SetParent(wall.GetTransform(), false);
        view = object->AddComponent<EntityView>();
        wall.m_DoorEntityView = view;
    }
    view->EntityRef = door;
    view->Game = game;
}

}  // namespace

lockstep::Runner* MatchEntityViewUpdater::Game() const {
    return game ? game : ClientManager::DefaultRunner();
}

void MatchEntityViewUpdater::LateUpdate() {
    UpdateViews();
}

void MatchEntityViewUpdater::OnDestroy() {
    Clear();
}

void MatchEntityViewUpdater::UpdateViews() {
    lockstep::Runner* runner = Game();
    // A game that stopped leaves no views behind; repeated calls while it is stopped find an empty
    // map.
    if (!runner || !runner->IsRunning()) {
        Clear();
        return;
    }
    auto& frame = static_cast<sim::Frame&>(runner->Predicted());

    // Views of entities that went, changed kind, or belong to another game.
    for (auto it = m_views.begin(); it != m_views.end();) {
        const lockstep::EntityRef entity = it->first;
        Bound& bound = it->second;
        // The order of the tests matters: the kind index is checked against the present size of
        // kinds before it is used, as the list is public and may have become shorter.
        const bool keep = bound.view && bound.game == runner && frame.Exists(entity) &&
                          bound.kind < static_cast<int>(kinds.size()) &&
                          kinds[bound.kind].matches(frame, entity);
        if (keep) {
            ++it;
            continue;
        }
        // Drop must come before the erase, because bound refers into the map element.
        Drop(entity, bound);
        it = m_views.erase(it);
    }

    for (std::int32_t i = 0; i < frame.EntityCapacity(); ++i) {
        const lockstep::EntityRef entity = frame.EntityAt(i);
        if (!entity.IsValid() || m_views.contains(entity)) continue;
        for (int k = 0; k < static_cast<int>(kinds.size()); ++k) {
            // A kind without a test is passed over, as calling an empty std::function throws.
            if (!kinds[k].matches || !kinds[k].matches(frame, entity)) continue;
            // If Make returns null nothing is recorded, so the entity is tried again on the next
            // update.
            Make(k, entity, frame, runner);
            break;
        }
    }

    for (auto& [entity, bound] : m_views) {
        const auto* tr = std::as_const(frame).GetPointer<lockstep::Transform3D>(entity);
        // A view whose entity has no Transform3D stays where Make or its onBound hook put it.
        if (!tr || !bound.view) continue;
        engine::Transform* t = bound.view->GetTransform();
        t->SetPosition(ToVector3(tr->Position));
        t->SetRotation(ToQuaternion(tr->Rotation));
    }
    m_shownFrame = frame.Number();
}

EntityView* MatchEntityViewUpdater::Make(int kind, lockstep::EntityRef entity, sim::Frame& frame,
                                         lockstep::Runner* runner) {
    const ViewKind& k = kinds[kind];
    engine::GameObject* object = k.view ? engine::World::Current().Instantiate(k.view, GetTransform())
                                        : engine::GameObject::Create(k.name);
    if (!object) return nullptr;
    if (!k.view) object->GetTransform()->SetParent(GetTransform(), false);
    // A template may bring its own EntityView on the root; adding a second would split the binding
    // between two components.
    EntityView* view = object->GetComponent<EntityView>();
    if (!view) view = object->AddComponent<EntityView>();
    view->EntityRef = entity;
    view->Game = runner;
    // Placed before onBound runs, so the hook can still override the position, as the room kind
    // does.
    if (const auto* tr = std::as_const(frame).GetPointer<lockstep::Transform3D>(entity)) {
        object->GetTransform()->SetPosition(ToVector3(tr->Position));
        object->GetTransform()->SetRotation(ToQuaternion(tr->Rotation));
    }
    // Recorded before the callbacks, so GetView already finds the view from inside onBound or a
    // listener.
    m_views[entity] = Bound{kind, view, runner};
    if (k.onBound) k.onBound(*view, frame);
    view->OnEntityInstantiated(runner);
    return view;
}

void MatchEntityViewUpdater::Drop(lockstep::EntityRef /*entity*/, Bound& bound) {
    EntityView* view = bound.view.Get();
    if (!view) return;
    // The view hears of the game it was bound to, which may differ from the one now running.
    view->OnEntityDestroyed(bound.game);
    // The reference is tested again because a listener may have destroyed the view during the
    // callback.
    if (bound.view) engine::Object::Destroy(view->GetGameObject());
}

void MatchEntityViewUpdater::Clear() {
    for (auto& [entity, bound] : m_views)
        Drop(entity, bound);
    // Drop leaves the map alone, which keeps the loop above valid; the entries go here in one
    // step.
    m_views.clear();
    m_shownFrame = -1;
}

EntityView* MatchEntityViewUpdater::GetView(lockstep::EntityRef entity) const {
    const auto it = m_views.find(entity);
    return it == m_views.end() ? nullptr : it->second.view.Get();
}

MatchEntityViewUpdater::ViewKind MatchEntityViewUpdater::RoomKind(
    std::shared_ptr<const engine::Template> view) {
    ViewKind kind = KindOf<sim::RoomInfo>("Room", std::move(view));
    // Runs once per view, so the room's side length and doors are read at binding and not followed
    // afterwards. A view without a RoomInfoObject is still kept, just not set up.
    kind.onBound = [](EntityView& entityView, sim::Frame& frame) {
        RoomInfoObject* room = entityView.GetComponent<RoomInfoObject>();
        const auto* info = std::as_const(frame).GetPointer<sim::RoomInfo>(entityView.EntityRef);
        if (!room || !info) return;
        room->m_EntityView = &entityView;
        room->m_RoomID = info->RoomID;
        room->GetTransform()->SetPosition(ToVector3(info->CurrPosition));
        const float side = info->OneSideLength.AsFloat();
        room->SetVertexPos(side);
        for (const auto& wall : {room->m_RoomWallInfoLeft, room->m_RoomWallInfoRight, room->m_RoomWallInfoUp,
                                 room->m_RoomWallInfoDown})
            if (wall) wall->SetWallPos(side);
        auto doors = frame.Filter<sim::TeleportRoom>();
        lockstep::EntityRef door;
        sim::TeleportRoom* teleport = nullptr;
        // Each door of this room is matched to a wall by its MoveType; a side with no wall is
        // skipped. If two doors name the same side, the later one takes over the wall's view.
        while (doors.Next(&door, &teleport))
            if (teleport->RoomID == info->RoomID)
                if (const auto wall = WallOf(*room, teleport->MoveType))
                    BindDoor(*wall.Get(), door, entityView.Game);
    };
    return kind;
}

}  // namespace client
