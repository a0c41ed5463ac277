// Room visibility on the sample 3 x 3 map (room (X, Y) has id Y * 3 + X + 1): which rooms, walls,
// pillars, chests, items, balls and players are shown as the followed player moves, the one-room
// timing, and the walls between the camera and the followed player.

#include "tests/client/presentation/views/ViewFixture.h"

#include <set>

#include "platform/engine/Camera.h"
#include "platform/engine/Layers.h"

namespace client::view_test {
namespace {

using Rooms = std::set<int>;
using RenderTypes = CommonDefine::RoomRenderTypes;
using WallTypes = CommonDefine::WallRenderTypes;

// A chest, dropped item or ball view of one room, as the room manager sees it.
class RoomBoundFake : public engine::Behaviour, public IRoomBoundView {
public:
    std::uint8_t room = 0;
    bool visible = true;
    std::uint8_t BoundRoomID() const override { return room; }
    void SetRoomVisible(bool isVisible) override { visible = isVisible; }
};

class RoomManagerTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        CommonDefine::WallLayerMask = 1 << engine::Layers::NameToLayer("Wall");
        gameplay->GamePlayState(sim::QGameplayState::Active);
        engine::GameObject* rig = engine::GameObject::Create("CameraRig");
        engine::GameObject* cam = engine::GameObject::Create("Main Camera");
        cam->GetTransform()->SetParent(rig->GetTransform(), false);
        mainCamera = cam->AddComponent<engine::Camera>();
        camera = rig->AddComponent<CameraManager>();
        camera->m_MaxDistance = 25;
        for (std::uint8_t room = 1; room <= 9; ++room) {
            auto* fake =
                engine::GameObject::Create("Bound" + std::to_string(room))->AddComponent<RoomBoundFake>();
            fake->room = room;
            bound.push_back(fake);
        }
        // Chests of rooms 1-3, dropped items of rooms 4-6, balls of rooms 7-9.
        for (int i = 0; i < 3; ++i)
            rooms->AddItemBoxObject(bound[static_cast<size_t>(i)]);
        for (int i = 3; i < 6; ++i)
            rooms->AddDropInGameItemObject(bound[static_cast<size_t>(i)]);
        rooms->ballViews = [this] { return std::vector<engine::Component*>{bound[6], bound[7], bound[8]}; };
        StartMatch({}, true);
        ASSERT_TRUE(StepUntil([&] {
            RunPlayer* ownView = ViewOf(kOwnPid);
            RunPlayer* otherView = ViewOf(kOtherPid);
            return ownView && otherView && ownView->IsBound() && otherView->IsBound() &&
                   rooms->GetRoomInfo(9) && rooms->GetRoomInfo(9)->IsInit();
        }));
        driver_->running = false;
        own = ViewOf(kOwnPid);
        other = ViewOf(kOtherPid);
        camera->SetTarget(own);
        camera->SetCameraState(CameraState::Lobby);  // the test places the camera itself
    }

    // Moves an agent to a room in the frame the views read, and lets the views see it.
    void MoveTo(std::int64_t pid, std::uint8_t room, int frames = 1) {
        Predicted().GetPointer<sim::Agent>(AgentOf(pid))->RoomID = room;
        driver.StepFrames(frames);
    }
    Rooms Rendered() const {
        Rooms out;
        for (int id = 1; id <= 9; ++id)
            if (rooms->IsRenderRoom(static_cast<std::uint8_t>(id))) out.insert(id);
        return out;
    }
    Rooms ActiveRoomViews() const {
        Rooms out;
        for (int id = 1; id <= 9; ++id)
            if (const RoomInfoObject* view = rooms->GetRoomInfo(static_cast<std::uint8_t>(id));
                view && view->GetGameObject()->ActiveSelf())
                out.insert(id);
        return out;
    }
    Rooms VisibleBound() const {
        Rooms out;
        for (const RoomBoundFake* fake : bound)
            if (fake->visible) out.insert(fake->room);
        return out;
    }
    static std::string Walls(const RoomInfoObject& room) {
        std::string out;
        auto flag = [&](const auto& ref, char c) {
            out += ref && ref->GetGameObject()->ActiveSelf() ? c : '-';
        };
        flag(room.m_RoomWallInfoLeft, 'L');
        flag(room.m_RoomWallInfoRight, 'R');
        flag(room.m_RoomWallInfoUp, 'U');
        flag(room.m_RoomWallInfoDown, 'D');
        out += ' ';
        flag(room.m_trVertex_LeftUp, '1');
        flag(room.m_trVertex_RightUp, '2');
        flag(room.m_trVertex_LeftDown, '3');
        flag(room.m_trVertex_RightDown, '4');
        return out;
    }

    engine::Camera* mainCamera = nullptr;
    CameraManager* camera = nullptr;
    std::vector<RoomBoundFake*> bound;
    RunPlayer* own = nullptr;
    RunPlayer* other = nullptr;
};

TEST_F(RoomManagerTest, NineRoomShowsTheFollowedRoomAndItsNeighbours) {
    rooms->RoomRenderType(RenderTypes::NineRoom);
    struct Move {
        std::uint8_t room;
        Rooms rendered;
        bool otherShown;  // the other player stays in room 2
    };
    const Move moves[] = {
        {1, {1, 2, 4, 5}, true},                 // corner
        {5, {1, 2, 3, 4, 5, 6, 7, 8, 9}, true},  // centre
        {9, {5, 6, 8, 9}, false},                // the opposite corner
        {3, {2, 3, 5, 6}, true},                 // the other corner of the bottom row
        {8, {4, 5, 6, 7, 8, 9}, false},          // an edge
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(static_cast<int>(m.room));
        MoveTo(kOwnPid, m.room, 2);
        EXPECT_EQ(rooms->ActiveRoomID(), m.room);
        EXPECT_EQ(Rendered(), m.rendered);
        EXPECT_EQ(ActiveRoomViews(), m.rendered);
        EXPECT_EQ(VisibleBound(), m.rendered);
        EXPECT_TRUE(own->IsShow());
        EXPECT_EQ(other->IsShowRoom(), m.otherShown);
        EXPECT_EQ(other->IsShow(), m.otherShown);
    }
}

TEST_F(RoomManagerTest, NineRoomHidesTheWallsThatFaceTheCentre) {
    rooms->RoomRenderType(RenderTypes::NineRoom);
    MoveTo(kOwnPid, 5, 2);
    struct Expect {
        std::uint8_t room;
        const char*
            walls;  // left, right, up, down; then the pillars left-up, right-up, left-down, right-down
    };
    const Expect expected[] = {
        {5, "LRUD 1234"},  // the centre draws everything
        {4, "L-UD 1-3-"},  // left of the centre
        {6, "-RUD -2-4"},  // right of it
        {2, "LR-D --34"},  // below it (Down is Y - 1)
        {8, "LRU- 12--"},  // above it
        {1, "L--D --3-"},  // diagonal
        {9, "-RU- -2--"},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(static_cast<int>(e.room));
        EXPECT_EQ(Walls(*rooms->GetRoomInfo(e.room)), e.walls);
    }
}

TEST_F(RoomManagerTest, WithoutRenderTypeTheLowerRoomDrawsTheSharedDoorWall) {
    // Before visibility is applied each room's walls follow its doors: of two rooms the lower id
    // draws the wall they share; an edge of the map is closed.
    const RoomInfoObject& r1 = *rooms->GetRoomInfo(1);
    const RoomInfoObject& r2 = *rooms->GetRoomInfo(2);
    const RoomInfoObject& r4 = *rooms->GetRoomInfo(4);
    EXPECT_TRUE(r1.m_RoomWallInfoRight->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(r2.m_RoomWallInfoLeft->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(r1.m_RoomWallInfoUp->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(r4.m_RoomWallInfoDown->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(r1.m_RoomWallInfoLeft->m_objLongWall->ActiveSelf());       // the map's edge: closed
    EXPECT_TRUE(r1.m_RoomWallInfoRight->m_objDoorLongWall->ActiveSelf());  // a door to room 2
    EXPECT_FALSE(r1.m_RoomWallInfoRight->m_objLongWall->ActiveSelf());
    rooms->RoomRenderType(RenderTypes::None);
    MoveTo(kOwnPid, 5, 2);
    EXPECT_EQ(Rendered(), (Rooms{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_FALSE(r2.m_RoomWallInfoLeft->GetGameObject()->ActiveSelf());
}

TEST_F(RoomManagerTest, OneRoomKeepsThePreviousRoomForThreeSeconds) {
    rooms->RoomRenderType(RenderTypes::OneRoom);
    MoveTo(kOwnPid, 1);
    driver.RunFor(4);
    ASSERT_EQ(Rendered(), Rooms{1});
    struct Step {
        const char* what;
        std::uint8_t room;  // the followed player's room before this step
        double seconds;     // then this long passes
        Rooms rendered;
    };
    const Step steps[] = {
        {"A to B", 2, 0, {1, 2}},
        {"B after 2.9 s", 2, 2.9, {1, 2}},
        {"B after 3 s", 2, 0.2, {2}},
        {"B to C", 3, 0, {2, 3}},
        {"C to D within 3 s hides C's predecessor at once", 6, 1.0, {3, 6}},
        {"D after a fresh 3 s", 6, 2.5, {6}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        MoveTo(kOwnPid, s.room);
        driver.RunFor(s.seconds);
        EXPECT_EQ(Rendered(), s.rendered);
        EXPECT_EQ(ActiveRoomViews(), s.rendered);
    }
}

class WallRenderTest : public RoomManagerTest, public ::testing::WithParamInterface<WallTypes> {
protected:
    // The camera outside room 1's down wall, on the line to the own player; or right above it.
    void CameraBehindWall() {
        const engine::Vector3 target = own->GetTransform()->Position();
        const engine::Vector3 wall = rooms->GetRoomInfo(1)->m_RoomWallInfoDown->GetTransform()->Position();
        mainCamera->GetTransform()->SetPosition({target.x, target.y + 1, wall.z - 6});
    }
    void CameraAbove() {
        const engine::Vector3 target = own->GetTransform()->Position();
        mainCamera->GetTransform()->SetPosition({target.x, target.y + 6, target.z});
    }
    engine::Renderer* WallRenderer() const {
        return rooms->GetRoomInfo(1)->m_RoomWallInfoDown->m_objLongWall->GetComponent<engine::Renderer>();
    }
};

TEST_P(WallRenderTest, AWallInTheWayTurnsSeeThroughUntilTheCastMissesIt) {
    rooms->RoomRenderType(RenderTypes::NineRoom);
    rooms->WallRenderType(GetParam());
    MoveTo(kOwnPid, 1, 2);
    engine::Renderer* renderer = WallRenderer();
    const std::shared_ptr<engine::Material> original = renderer->sharedMaterial();
    auto expectChanged = [&] {
        if (GetParam() == WallTypes::Alpha) {
            EXPECT_TRUE(renderer->enabled);
            const auto own = renderer->material();
            EXPECT_EQ(own->shader()->Name(), RoomManager::kWallShader);
            EXPECT_FLOAT_EQ(own->GetColor("_Color").a, 0.3f);
            EXPECT_FLOAT_EQ(own->GetColor("_Color").r, original->GetColor("_Color").r);
        } else {
            EXPECT_FALSE(renderer->enabled);
        }
    };
    auto expectRestored = [&] {
        EXPECT_TRUE(renderer->enabled);
        EXPECT_EQ(renderer->sharedMaterial(), original);
        EXPECT_TRUE(rooms->WallRenderInfos().empty());
    };

    CameraBehindWall();
    driver.Step();
    ASSERT_EQ(rooms->WallRenderInfos().size(), 1u);
    expectChanged();
    driver.StepFrames(3);  // kept while it keeps being hit
    expectChanged();

    CameraAbove();
    driver.Step();
    expectRestored();

    // A change of the followed player restores every wall before the next cast.
    CameraBehindWall();
    driver.Step();
    expectChanged();
    camera->SetTarget(other);
    camera->SetCameraState(CameraState::Lobby);
    mainCamera->GetTransform()->SetPosition(other->GetTransform()->Position() + engine::Vector3{0, 6, 0});
    driver.Step();
    expectRestored();
}

TEST_P(WallRenderTest, TopViewRoundsNeverMakeWallsSeeThrough) {
    rooms->WallRenderType(GetParam());
    rooms->SetRoomRenderType(true);
    EXPECT_EQ(rooms->WallRenderType(), WallTypes::None);
    rooms->RoomRenderType(RenderTypes::NineRoom);
    MoveTo(kOwnPid, 1, 2);
    CameraBehindWall();
    driver.StepFrames(2);
    EXPECT_TRUE(rooms->WallRenderInfos().empty());
    EXPECT_TRUE(WallRenderer()->enabled);
    EXPECT_FALSE(WallRenderer()->IsInstance(0));
}

INSTANTIATE_TEST_SUITE_P(Types, WallRenderTest, ::testing::Values(WallTypes::Alpha, WallTypes::Visible),
                         [](const auto& info) {
                             return info.param == WallTypes::Alpha ? "Alpha" : "Visible";
                         });

TEST_F(RoomManagerTest, GridLookupsAndClear) {
    int x = 0;
    int y = 0;
    rooms->GetMapIndex(6, x, y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);
    rooms->GetMapIndex(42, x, y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    engine::Vector3 at;
    EXPECT_TRUE(rooms->GetRoomPosition(5, at));
    EXPECT_FALSE(rooms->GetRoomPosition(42, at));
    EXPECT_EQ(rooms->GetItemBoxObject(2).size(), 1u);
    EXPECT_EQ(rooms->GetItemBoxObjects().size(), 3u);
    rooms->AddItemBoxObject(bound[0]);
    EXPECT_EQ(rooms->GetItemBoxObjects().size(), 3u);

    rooms->Clear();
    EXPECT_EQ(rooms->GetRoomInfo(5), nullptr);
    EXPECT_TRUE(rooms->GetItemBoxObjects().empty());
    EXPECT_EQ(rooms->ActiveRoomID(), 0);
    EXPECT_EQ(rooms->ActiveX(), 0);  // cleared to the first cell, not to "outside the grid"
    EXPECT_EQ(rooms->RoomRenderType(), RenderTypes::None);
    EXPECT_TRUE(rooms->IsRenderRoom(7));
}

}  // namespace
}  // namespace client::view_test
