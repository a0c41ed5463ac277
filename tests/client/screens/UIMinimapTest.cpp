/*
 * Checks the minimap of a run: the placing of rooms and icons, room states and visit history, and
 * the drawing of arrow, timers and restricted area. World x and z become map x and y by
 * subtracting the centre of the rooms' bounding box and multiplying by a rate, here 47 / 80 =
 * 0.5875. Rooms have to be created before icons or states can be checked, and drawing also needs
 * the sequence in StartDrawing. Direct calls and simulation events change rooms and icons, while
 * frames from driver do the drawing.
 */
#include "client/screens/UIMinimap.h"

#include "apps/simulate/match/MatchSetup.h"
#include "client/foundation/ui/UIUtility.h"
#include "platform/lockstep/Transform3D.h"
#include "simulation/Frame.h"
#include "simulation/RoomInfo.h"
#include "tests/client/flow/CommandRecorder.h"
#include "tests/client/screens/HudFixture.h"

namespace client::test {
namespace {

using Osvek::NetworkCommon::EPlayerType;
using RoomState = UIMinimapRoom::RoomState;
using AreaState = sim::QRestrictedAreaState;

class UIMinimapTest : public ::testing::Test, public HudFixture {
protected:
    void SetUp() override {
        minimap = Instantiate<UIMinimap>(UIMinimap::kName);
        ASSERT_NE(minimap, nullptr);
        // The area has to be in the match before the map is created, since a map built without one
        // leaves the area drawing off.
        match.area = &area;
        follow = AddPlayer(1);
        match.localPlayer = follow;
        match.cameraTarget = follow;
    }
    // Rooms 1 to 3 at x 0, 80 and 400 with rooms of side 80.
    void CreateMap() { ASSERT_TRUE(minimap->Create({{1, 0, 0}, {2, 80, 0}, {3, 400, 40}}, 80, 1)); }
    UIMinimapRoom* Room(int id) const {
        for (const auto& room : minimap->m_listRooms)
            if (room->m_roomID == id) return room.Get();
        return nullptr;
    }
    std::vector<RoomState> States() const {
        std::vector<RoomState> states;
        for (const auto& room : minimap->m_listRooms)
            states.push_back(room->State());
        return states;
    }
    float IconX(const std::map<std::uint8_t, engine::Ref<engine::GameObject>>& icons,
                std::uint8_t room) const {
        return icons.at(room)->GetTransform()->LocalPosition().x;
    }
    // Follows room 1 and lets one frame end, so that the routine draws.
    void StartDrawing() {
        CreateMap();
        // Initialize shows the placeholder and StartIngame swaps it for the map; without a current
        // room the pointer offset would still stay at zero.
        minimap->Initialize();
        minimap->StartIngame();
        minimap->UpdateCurrRoom(1, follow);
        driver.Step();
    }

    UIMinimap* minimap = nullptr;
    FakeRunPlayer* follow = nullptr;
    FakeRestrictedArea area;
};

TEST_F(UIMinimapTest, RoomsAreLaidOutAroundTheMiddleOfTheirBoundingBox) {
    CreateMap();
    // The box spans 0 to 400 in x and 0 to 40 in y, so its middle is (200, 20); the average x
    // would be 160. Room 1 then lies at 0.5875 * (0 - 200) = -117.5 and 0.5875 * (0 - 20) =
    // -11.75, and room 2 at 0.5875 * (80 - 200) = -70.5.
    EXPECT_FLOAT_EQ(minimap->m_mapCenter.x, 200) << "the middle of 0 and 400, not the average";
    EXPECT_FLOAT_EQ(minimap->m_mapCenter.y, 20);
    EXPECT_FLOAT_EQ(minimap->m_rate.x, 0.5875f);
    EXPECT_FLOAT_EQ(minimap->m_uiCenter.x, 0);
    ASSERT_EQ(minimap->m_listRooms.size(), 3u);
    const std::tuple<int, float, float> expected[] = {
        {1, -117.5f, -11.75f}, {2, -70.5f, -11.75f}, {3, 117.5f, 11.75f}};
    for (const auto& [id, x, y] : expected) {
        SCOPED_TRACE(id);
        ASSERT_NE(Room(id), nullptr);
        EXPECT_FLOAT_EQ(Room(id)->GetTransform()->LocalPosition().x, x);
        EXPECT_FLOAT_EQ(Room(id)->GetTransform()->LocalPosition().y, y);
        EXPECT_EQ(Room(id)->State(), RoomState::NotVisit);
        EXPECT_EQ(Room(id)->sprTargetIcon->spriteName(), "MinimapRoomSub");
    }
    // Create refuses while a map exists and keeps its three rooms; Clear has to come first.
    EXPECT_FALSE(minimap->Create({{9, 0, 0}}, 80, 1)) << "built once";
    EXPECT_EQ(minimap->m_listRooms.size(), 3u);
}

TEST_F(UIMinimapTest, TheMapIsBuiltFromTheRoomsOfTheSimulationsFrame) {
    simulate::MatchSetup setup;
    std::string error;
    // The paths are relative, so the test depends on the directory it is started from.
    ASSERT_TRUE(setup.Load("data/maps/grid-3x3.json", "data/maps/assets.json", error)) << error;
    auto context = setup.MakeContext();
    CommandRecorder transport(*context);
    lockstep::Runner runner(*context, transport, lockstep::SessionConfig{}, {0});
    runner.Start();
    auto& frame = static_cast<sim::Frame&>(runner.Predicted());
    std::vector<std::uint8_t> ids;
    float minX = 1e9f, maxX = -1e9f;
    // Ids and bounds are gathered here without the minimap and later compared with what Create
    // makes of the same frame.
    auto filter = frame.Filter<sim::RoomInfo, lockstep::Transform3D>();
    lockstep::EntityRef entity;
    sim::RoomInfo* info = nullptr;
    lockstep::Transform3D* transform = nullptr;
    while (filter.Next(&entity, &info, &transform)) {
        ids.push_back(info->RoomID);
        minX = std::min(minX, transform->Position.X.AsFloat());
        maxX = std::max(maxX, transform->Position.X.AsFloat());
    }
    ASSERT_EQ(ids.size(), 9u);
    ASSERT_TRUE(minimap->Create(frame));
    ASSERT_EQ(minimap->m_listRooms.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(minimap->m_listRooms[i]->m_roomID, ids[i]) << "in the frame's order";
    EXPECT_FLOAT_EQ(minimap->m_rate.x, 47 / frame.Run().Common.RoomOneSideLenght.AsFloat());
    EXPECT_FLOAT_EQ(minimap->m_mapCenter.x, (minX + maxX) / 2);
    EXPECT_FALSE(minimap->Create(frame));
}

TEST_F(UIMinimapTest, TheDrawingAreaCentreComesFromTheEdgeMarkers) {
    minimap->transLeft->SetLocalPosition({-100, 0, 0});
    minimap->transRight->SetLocalPosition({140, 0, 0});
    minimap->transBottom->SetLocalPosition({0, -60, 0});
    minimap->transUp->SetLocalPosition({0, 100, 0});
    CreateMap();
    // Each axis takes the middle of its two markers: (-100 + 140) / 2 = 20 and (-60 + 100) / 2 =
    // 20. The rooms shift with it, so room 3 moves from 117.5 to 137.5.
    EXPECT_FLOAT_EQ(minimap->m_uiCenter.x, 20);
    EXPECT_FLOAT_EQ(minimap->m_uiCenter.y, 20);
    EXPECT_FLOAT_EQ(Room(3)->GetTransform()->LocalPosition().x, 137.5f);
}

TEST_F(UIMinimapTest, RoomSpritesFollowTheirState) {
    const std::pair<RoomState, const char*> cases[] = {{RoomState::NotVisit, "MinimapRoomSub"},
                                                       {RoomState::Curr, "MinimapRoom"},
                                                       {RoomState::Visit, "MinimapRoom"}};
    CreateMap();
    for (const auto& [state, sprite] : cases) {
        Room(1)->SetState(state);
        EXPECT_EQ(Room(1)->sprTargetIcon->spriteName(), sprite);
    }
    UIMinimapRoom* room = Room(1);
    room->SetState(RoomState::Visit);
    // A cleared room has id 0, is unvisited and can be given a new id; Room(7) finding the same
    // object proves the reuse.
    room->Clear();
    EXPECT_EQ(room->m_roomID, 0);
    EXPECT_EQ(room->State(), RoomState::NotVisit);
    room->SetRoomID(7);
    EXPECT_EQ(Room(7), room);
}

TEST_F(UIMinimapTest, MonsterAndChestIconsShareTheirRoomSideBySide) {
    CreateMap();
    const float room1 = Room(1)->GetTransform()->LocalPosition().x;
    const float room2 = Room(2)->GetTransform()->LocalPosition().x;
    // The icon added first goes left and the second goes right, by 15 when the monster came first
    // and by 13 when the chest did. The order of these calls is therefore part of what is tested.
    minimap->AddObjectIcon_Monster(1, 0);
    minimap->AddObjectIcon_Chest(1, 0);
    EXPECT_FLOAT_EQ(IconX(minimap->m_dicMonsterIcons, 1), room1 - 15);
    EXPECT_FLOAT_EQ(IconX(minimap->m_dicBoxIcons, 1), room1 + 15);
    minimap->AddObjectIcon_Chest(2, 0);
    minimap->AddObjectIcon_Monster(2, 0);
    EXPECT_FLOAT_EQ(IconX(minimap->m_dicBoxIcons, 2), room2 - 13);
    EXPECT_FLOAT_EQ(IconX(minimap->m_dicMonsterIcons, 2), room2 + 13);
    EXPECT_FLOAT_EQ(minimap->m_dicBoxIcons.at(2)->GetTransform()->LocalPosition().y,
                    Room(2)->GetTransform()->LocalPosition().y);

    minimap->AddObjectIcon_Chest(1, 0);
    EXPECT_EQ(minimap->m_dicBoxIcons.size(), 2u) << "a second chest adds no icon";
    EXPECT_FLOAT_EQ(IconX(minimap->m_dicMonsterIcons, 1), room1 - 15) << "and moves none";
    minimap->AddObjectIcon_Monster(9, 0);
    EXPECT_FALSE(minimap->m_dicMonsterIcons.contains(9)) << "no such room";
    EXPECT_TRUE(minimap->m_dicBoxIcons.at(1)->ActiveSelf());
    EXPECT_FALSE(minimap->objBoxIcon->ActiveSelf()) << "the template stays hidden";
}

TEST_F(UIMinimapTest, AChestIconHidesWhenTheLastUnopenedChestOfItsRoomWasOpened) {
    CreateMap();
    minimap->AddObjectIcon_Chest(1, 0);
    FakeItemBox opened, other;
    opened.entity = lockstep::EntityRef{5, 1};
    other.entity = lockstep::EntityRef{6, 1};
    // The event names the opened chest by its entity, so the two need different ones; the cases
    // vary the open flag of the other chest.
    match.boxes[1] = {&opened, &other};
    sim::EventInteractionObject e;
    e.InteractionType = sim::QInteractionType::Box;
    e.InteractionState = sim::QInteractionState::Complete;
    e.InteractionEntity = opened.entity;
    e.roomID = 1;
    struct Case {
        const char* what;
        sim::QInteractionType type;
        sim::QInteractionState state;
        bool otherOpen;
        int flag;
        bool shown;
    };
    // Each of the first four rows breaks one condition of the last: the other chest is closed, the
    // state is a start, the object is an item, or the configuration keeps empty chests shown. The
    // hiding row has to stay last, because the rows share one icon and nothing here turns it on
    // again.
    const Case cases[] = {
        {"another chest is still closed", sim::QInteractionType::Box, sim::QInteractionState::Complete, false,
         0, true},
        {"a start is not an opening", sim::QInteractionType::Box, sim::QInteractionState::Start, true, 0,
         true},
        {"an item pick-up is not an opening", sim::QInteractionType::Item, sim::QInteractionState::Complete,
         true, 0, true},
        {"empty chests shown by the configuration", sim::QInteractionType::Box,
         sim::QInteractionState::Complete, true, 1, true},
        {"the last closed chest was opened", sim::QInteractionType::Box, sim::QInteractionState::Complete,
         true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        other.open = c.otherOpen;
        match.commonConfig["IsShowEmptyChestOnMap"] = c.flag;
        e.InteractionType = c.type;
        e.InteractionState = c.state;
        minimap->OnEventInteractionObject(e);
        EXPECT_EQ(minimap->m_dicBoxIcons.at(1)->ActiveSelf(), c.shown);
    }
}

TEST_F(UIMinimapTest, ADeadMonstersIconStaysWhileAnotherMonsterOfItsRoomLives) {
    CreateMap();
    minimap->AddObjectIcon_Monster(2, 0);
    FakeRunPlayer* first = AddPlayer(-1, EPlayerType::Monster);
    FakeRunPlayer* second = AddPlayer(-2, EPlayerType::Monster);
    FakeRunPlayer* human = AddPlayer(3, EPlayerType::User);
    // The event names its agent by entity, so the monster and the human need different ones. The
    // human is put in room 2 as well, so that taking its end for a monster's would hide the icon.
    first->entity = lockstep::EntityRef{10, 1};
    human->entity = lockstep::EntityRef{12, 1};
    first->room = second->room = human->room = 2;
    first->state = sim::QAgentState::Failed;
    sim::EventPlayerState e;
    e.AgentState = sim::QAgentState::Failed;
    e.Entity = first->entity;
    minimap->OnEventPlayerState(e);
    EXPECT_TRUE(minimap->m_dicMonsterIcons.at(2)->ActiveSelf()) << "the second monster lives";
    // From here both monsters of the room have failed, so each event below would hide the icon but
    // for the one condition under test: the kind of agent, the state Die, then the configuration.
    second->state = sim::QAgentState::Failed;
    e.Entity = human->entity;
    minimap->OnEventPlayerState(e);
    EXPECT_TRUE(minimap->m_dicMonsterIcons.at(2)->ActiveSelf()) << "a player's end is not a monster's";
    e.Entity = first->entity;
    e.AgentState = sim::QAgentState::Die;
    minimap->OnEventPlayerState(e);
    EXPECT_TRUE(minimap->m_dicMonsterIcons.at(2)->ActiveSelf()) << "only the failed state counts";
    e.AgentState = sim::QAgentState::Failed;
    match.commonConfig["IsShowDeadMonsterOnMap"] = 1;
    minimap->OnEventPlayerState(e);
    EXPECT_TRUE(minimap->m_dicMonsterIcons.at(2)->ActiveSelf()) << "dead monsters shown by the configuration";
    match.commonConfig["IsShowDeadMonsterOnMap"] = 0;
    minimap->OnEventPlayerState(e);
    EXPECT_FALSE(minimap->m_dicMonsterIcons.at(2)->ActiveSelf());
}

TEST_F(UIMinimapTest, TheMinimapHearsTheSimulationsEventsOnlyWhileEnabled) {
    lockstep::EventDispatcher events;
    match.events = &events;
    // The minimap was enabled before the dispatcher was in the match, and it subscribes on being
    // enabled, so it is switched off and on once.
    minimap->GetGameObject()->SetActive(false);
    minimap->GetGameObject()->SetActive(true);
    CreateMap();
    minimap->AddObjectIcon_Chest(1, 0);
    FakeItemBox box;
    box.entity = lockstep::EntityRef{5, 1};
    match.boxes[1] = {&box};
    auto raiseOpening = [&](int tick) {
        lockstep::EventQueue queue;
        auto* e = queue.Raise<sim::EventInteractionObject>(tick);
        e->InteractionType = sim::QInteractionType::Box;
        e->InteractionState = sim::QInteractionState::Complete;
        e->InteractionEntity = box.entity;
        e->roomID = 1;
        events.Dispatch(queue);
    };
    minimap->GetGameObject()->SetActive(false);
    raiseOpening(1);
    EXPECT_TRUE(minimap->m_dicBoxIcons.at(1)->ActiveSelf()) << "not heard while disabled";
    minimap->GetGameObject()->SetActive(true);
    raiseOpening(2);
    EXPECT_FALSE(minimap->m_dicBoxIcons.at(1)->ActiveSelf());
    // The dispatcher is a local and dies before the fixture's minimap, so the minimap has to be
    // disabled, which ends its subscription, before the pointer is cleared.
    minimap->GetGameObject()->SetActive(false);
    match.events = nullptr;
}

TEST_F(UIMinimapTest, TheOwnPlayersRoomsAreRememberedAndWatchingShowsEveryRoomVisited) {
    CreateMap();
    FakeRunPlayer* watched = AddPlayer(2);
    minimap->UpdateCurrRoom(1, watched);
    EXPECT_EQ(minimap->m_ActivatedRoom.Get(), nullptr) << "the camera does not follow that player";
    minimap->UpdateCurrRoom(1, follow);
    minimap->UpdateCurrRoom(2, follow);
    minimap->UpdateCurrRoom(1, follow);
    minimap->UpdateCurrRoom(3, follow);
    // A room enters the history when it is left, and once only: the path 1, 2, 1, 3 gives 1 and 2,
    // while the current room 3 is not yet in it.
    EXPECT_EQ(minimap->m_listVisitedRoom, (std::vector<int>{1, 2}));
    EXPECT_EQ(States(), (std::vector<RoomState>{RoomState::Visit, RoomState::Visit, RoomState::Curr}));

    match.cameraTarget = watched;
    watched->room = 1;
    // While another player is watched, every room but the one that player is in counts as visited,
    // whatever the history says. The history itself is kept for the return to the own player.
    minimap->ResetHistory(false);
    EXPECT_EQ(States(), (std::vector<RoomState>{RoomState::Curr, RoomState::Visit, RoomState::Visit}));
    minimap->UpdateCurrRoom(3, watched);
    EXPECT_EQ(minimap->m_listVisitedRoom, (std::vector<int>{1, 2}))
        << "a watched player's rooms are not the own";

    match.cameraTarget = follow;
    follow->room = 3;
    minimap->ResetHistory(true);
    EXPECT_EQ(States(), (std::vector<RoomState>{RoomState::Visit, RoomState::Visit, RoomState::Curr}));
    // Writing the history by hand shows that ResetHistory(true) rebuilds the states from it: room
    // 1 is missing and falls back to NotVisit, while room 3 is current because the player is
    // there.
    minimap->m_listVisitedRoom = {2};
    minimap->ResetHistory(true);
    EXPECT_EQ(States(), (std::vector<RoomState>{RoomState::NotVisit, RoomState::Visit, RoomState::Curr}));
}

TEST_F(UIMinimapTest, TheArrowTurnsWithTheFacingAndTheMapScrollsUnderThePlayer) {
    engine::GameObject* model = engine::GameObject::Create("Model");
    follow->model = model->GetTransform();
    follow->GetTransform()->SetPosition({80, 0, 40});
    StartDrawing();
    const std::pair<float, float> cases[] = {{0, 0}, {90, -90}, {-90, 90}, {45, -45}, {180, 180}};
    for (const auto& [yaw, arrow] : cases) {
        SCOPED_TRACE(yaw);
        model->GetTransform()->SetRotation(engine::Quaternion::Euler({0, yaw, 0}));
        driver.Step();
        // The arrow's z angle is the negated yaw. It is read back in the range 0 to 360, so a
        // negative expectation is raised by a full turn: -90 becomes 270.
        EXPECT_NEAR(std::abs(minimap->transRotPointer->LocalRotation().EulerAngles().z -
                             (arrow < 0 ? arrow + 360 : arrow)),
                    0, 0.01f);
    }
    // The map moves opposite to the player. At x 80 and z 40 the player's place on the map is
    // (-70.5, 11.75), so the offset is (70.5, -11.75).
    const engine::Vector3 offset = minimap->transMovePointer->LocalPosition();
    EXPECT_FLOAT_EQ(offset.x, -(0.5875f * (80 - 200)));
    EXPECT_FLOAT_EQ(offset.y, -(0.5875f * (40 - 20)));
    follow->model = nullptr;
    driver.Step();
    EXPECT_NEAR(minimap->transRotPointer->LocalRotation().EulerAngles().z, 0, 0.01f)
        << "no model: world forward";
}

TEST_F(UIMinimapTest, NothingIsDrawnBeforeACurrentRoomIsKnown) {
    CreateMap();
    minimap->Initialize();
    EXPECT_TRUE(Shown(minimap->objNotIntialized));
    EXPECT_FALSE(minimap->objRoot->ActiveSelf());
    // The player stands away from the map centre, so a drawn frame would have moved the pointer by
    // 117.5 in x.
    follow->GetTransform()->SetPosition({400, 0, 40});
    driver.Step();
    EXPECT_EQ(minimap->transMovePointer->LocalPosition(), engine::Vector3::Zero());
    minimap->StartIngame();
    EXPECT_FALSE(minimap->objNotIntialized->ActiveSelf());
    EXPECT_TRUE(minimap->objRoot->ActiveSelf());
}

TEST_F(UIMinimapTest, TimersShowWholeSecondsLeftByAreaState) {
    area.spawnTime = 10;
    area.waitingTime = 30;
    area.radius = 100;
    area.nextCircle = {{engine::Vector3{280, 0, 60}, 50}};
    StartDrawing();
    struct Case {
        AreaState state;
        float timer;
        bool spawnShown, moveShown;
        double secondsShown;
    };
    // Time left is rounded up to whole seconds and stops at 0: 10 - 9.8 = 0.2 shows 1, 10 - 2.5 =
    // 7.5 shows 8, and 10 - 12 shows 0. Waiting counts against 30 in the same way, so 29.2 shows
    // 1. An entry of -1 marks a state in which both timers are hidden and no label is read.
    const Case cases[] = {
        {AreaState::None, 9.8f, true, false, 1}, {AreaState::None, 12, true, false, 0},
        {AreaState::None, 2.5f, true, false, 8}, {AreaState::Waiting, 29.2f, true, true, 1},
        {AreaState::Waiting, 31, true, true, 0}, {AreaState::Decrease, 0, false, false, -1},
        {AreaState::Stop, 0, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.state)) + " at " + std::to_string(c.timer));
        area.state = c.state;
        area.timer = c.timer;
        driver.Step();
        EXPECT_EQ(minimap->m_objSpawnTime->ActiveSelf(), c.spawnShown);
        EXPECT_EQ(minimap->m_objNextMoveTime->ActiveSelf(), c.moveShown);
        if (c.secondsShown >= 0) {
            const auto& label =
                c.state == AreaState::None ? minimap->m_labelSpawnTime : minimap->m_labelNextMoveTime;
            EXPECT_EQ(label->text(), UIUtility::GetTimeString(c.secondsShown, false));
            // The literal pins the text itself, since comparing with GetTimeString alone would
            // accept whatever it returned.
            if (c.secondsShown == 1) {
                EXPECT_EQ(label->text(), "PublicTimeS 1");
            }
        }
    }
    EXPECT_EQ(area.nextCircleCalls, 1) << "the next circle is read on the first frame of waiting only";
}

TEST_F(UIMinimapTest, TheNextCircleAndTheClipRegionFollowTheAreaAndTheView) {
    area.radius = 100;
    area.active = true;
    area.state = AreaState::Waiting;
    area.nextCircle = {{engine::Vector3{280, 0, 60}, 50}};
    for (bool topView : {false, true}) {
        SCOPED_TRACE(topView);
        match.topView = topView;
        // Without Clear the second pass could not create its map, because Create refuses a second
        // build.
        minimap->Clear();
        StartDrawing();
        // Sizes scale with the view, positions do not: the circle is 50 * 1.42 = 71 or 50 * 3 =
        // 150 wide and the clip region 142 or 300, while the circle lies at 0.5875 * 80 = 47 and
        // 0.5875 * 40 = 23.5 in both views.
        const float rate = topView ? 3 : 1.42f;
        ASSERT_TRUE(minimap->m_isRestirctedInited);
        EXPECT_TRUE(minimap->ObjRestrict()->ActiveSelf());
        const ui::UISprite* circle = minimap->m_sprNextCircle.Get();
        EXPECT_TRUE(circle->GetGameObject()->ActiveSelf());
        EXPECT_EQ(circle->width, static_cast<int>(50 * rate));
        EXPECT_FLOAT_EQ(circle->GetTransform()->LocalPosition().x, 0.5875f * (280 - 200));
        EXPECT_FLOAT_EQ(circle->GetTransform()->LocalPosition().y, 0.5875f * (60 - 20));
        driver.Step();  // the clip offset reads the circle's place of the frame before
        const engine::Vector4 clip = minimap->panelRestrict->baseClipRegion;
        EXPECT_FLOAT_EQ(clip.z, 100 * rate);
        EXPECT_FLOAT_EQ(clip.x, 0);
        EXPECT_FLOAT_EQ(minimap->panelRestrict->clipOffset().x, 0.5875f * (280 - 200));
    }
    // The next circle is read on the first frame of a wait, so the state has to leave Waiting and
    // come back before the missing circle below can be noticed.
    area.state = AreaState::None;
    driver.Step();
    EXPECT_FALSE(minimap->m_sprNextCircle->GetGameObject()->ActiveSelf())
        << "hidden on entering the spawn wait";
    area.state = AreaState::Waiting;
    area.nextCircle.reset();
    driver.Step();
    EXPECT_FALSE(minimap->m_sprNextCircle->GetGameObject()->ActiveSelf()) << "no next circle";
}

TEST_F(UIMinimapTest, WithoutTheAreaAtBuildTimeTheAreaStaysOffForTheMatch) {
    match.area = nullptr;
    StartDrawing();
    EXPECT_FALSE(minimap->m_isRestirctedInited);
    // Whether the area takes part is settled while the map is built, so handing it over
    // afterwards, even active, changes nothing in the next frame.
    match.area = &area;
    area.active = true;
    driver.Step();
    EXPECT_FALSE(minimap->ObjRestrict()->ActiveSelf());
    EXPECT_FALSE(minimap->m_objSpawnTime->ActiveSelf());
}

TEST_F(UIMinimapTest, ClearRemovesEverythingBuilt) {
    StartDrawing();
    minimap->AddObjectIcon_Monster(1, 0);
    minimap->AddObjectIcon_Chest(2, 0);
    // The references are collected first, because after Clear the lists no longer lead to these
    // objects. A Ref whose object is gone tests false, which is how the loop below sees the
    // removal, one frame later.
    std::vector<engine::Ref<engine::GameObject>> built;
    for (const auto& room : minimap->m_listRooms)
        built.emplace_back(room->GetGameObject());
    built.push_back(minimap->m_dicMonsterIcons.at(1));
    built.push_back(minimap->m_dicBoxIcons.at(2));
    // Moving on puts room 1 into the history, so that the check for an empty history has something
    // to detect.
    minimap->UpdateCurrRoom(2, follow);
    minimap->Clear();
    driver.Step();
    for (const auto& object : built)
        EXPECT_FALSE(object);
    EXPECT_TRUE(minimap->m_listRooms.empty());
    EXPECT_TRUE(minimap->m_listVisitedRoom.empty());
    EXPECT_TRUE(minimap->m_dicMonsterIcons.empty() && minimap->m_dicBoxIcons.empty());
    EXPECT_FALSE(minimap->m_isCreated || minimap->m_isRestirctedInited);
    EXPECT_EQ(minimap->m_ActivatedRoom.Get(), nullptr);
    EXPECT_TRUE(minimap->Create({{1, 0, 0}}, 80, 1)) << "can be built again";
}

}  // namespace
}  // namespace client::test
