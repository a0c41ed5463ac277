// The agent view's reactions to its agent's events: every effect, sound, camera call, HUD call and
// action request, as a table; the elimination result with its delay; the end of the match reported
// once through the real session.

#include "tests/client/presentation/views/ViewFixture.h"

#include <regex>
#include <type_traits>

#include "client/content/CReferenceManager.h"
#include "client/flow/RunNetworkManager.h"

namespace client::view_test {
namespace {

using sim::QAgentState;

// Empties a manager's hooks, whether it keeps them in a static field or behind an accessor.
template <class T>
void ResetHooks() {
    // A static accessor makes &T::hooks callable without arguments, so its returned reference is
    // assigned; a static data member is not callable and is assigned directly. With if constexpr
    // the branch that does not fit T is never instantiated, so both kinds of manager compile.
    if constexpr (std::is_invocable_v<decltype(&T::hooks)>)
        T::hooks() = {};
    else
        T::hooks = {};
}

// Each test starts with both views bound and the simulation frozen, then calls the event handlers
// on the views directly and compares the recorded lines. No tick runs behind the test's back, so a
// line in the list comes from the handler just called or from a frame the test stepped itself.
class RunPlayerEventsTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        StartMatch();
        // If the views do not bind within the 600 frames StepUntil allows, the failed assertion
        // ends SetUp and googletest skips the test body, so the bodies may use own and other
        // without null checks.
        ASSERT_TRUE(StepUntil([&] {
            RunPlayer* o = ViewOf(kOwnPid);
            RunPlayer* t = ViewOf(kOtherPid);
            return o && t && o->IsBound() && t->IsBound();
        }));
        // Stops the ticks but not the world: driver.Step() still runs the views' own frame
        // callbacks, while the predicted frame keeps what the tests write into it.
        driver_->running = false;
        driver.Step();
        own = ViewOf(kOwnPid);
        other = ViewOf(kOtherPid);
        // Drops what binding and spawning recorded, so that the first comparison starts from an
        // empty list.
        calls.Take();
    }
    // The calls since the last look, with positions left out and the entities named.
    std::vector<std::string> Seen() {
        std::vector<std::string> out;
        // The entity index is given out by the simulation, so the expected lines cannot spell it
        // out; the names OWN and OTHER take its place.
        const std::string ownE = "e" + std::to_string(own->Entity().Index);
        const std::string otherE = "e" + std::to_string(other->Entity().Index);
        for (std::string line : calls.Take()) {
            // Removes a bracketed position together with the space before it: "effect 13 at
            // (1,0,2) e5" becomes "effect 13 at e5". A line with two positions, as for a local
            // effect with a scale, loses both.
            line = std::regex_replace(line, std::regex(R"( \([^)]*\))"), "");
            // The word boundaries keep a short index from matching inside a longer one: with the
            // own entity at e1, a line that names e12 stays as it is.
            line = std::regex_replace(line, std::regex(std::string("\\b").append(ownE).append("\\b")), "OWN");
            line = std::regex_replace(line, std::regex(std::string("\\b").append(otherE).append("\\b")),
                                      "OTHER");
            out.push_back(line);
        }
        return out;
    }
    RunPlayer* View(bool isOwn) const { return isOwn ? own : other; }

    RunPlayer* own = nullptr;
    RunPlayer* other = nullptr;
};

// Sends each agent state to the view it concerns and then the same event to the other view, which
// must stay silent. The expected lists are in call order, so swapping two calls in the handler
// fails a row even when the set of calls is the same.
TEST_F(RunPlayerEventsTest, StateEventsTable) {
    struct Case {
        const char* name;
        bool onOwn;
        bool cameraOnIt;
        QAgentState state;
        bool monster;
        std::vector<std::string> calls;
        bool shownAfter;  // the view's state wants it visible
    };
    // Rows come in pairs that differ in the camera. A death is heard only when the camera follows
    // the agent; a respawn ends the camera pause with a snap and relayers by room when followed,
    // and relayers just the one view when not. Room 2 is the other player's roster room. A dead
    // monster stays visible where a dead player is hidden.
    const Case cases[] = {
        {"alive", false, false, QAgentState::Alive, false, {}, true},
        {"die, not followed", false, false, QAgentState::Die, false, {"skills cleared"}, false},
        {"die, followed", false, true, QAgentState::Die, false, {"sound 0", "skills cleared"}, false},
        {"monster dies in view", false, true, QAgentState::Die, true, {"sound 5", "skills cleared"}, true},
        {"respawn wait", false, false, QAgentState::RespawnWait, false, {}, false},
        {"respawn, followed",
         false,
         true,
         QAgentState::Respawn,
         false,
         {"effect 19 under OTHER", "pause 0 snap", "layers room 2", "hud room 2"},
         true},
        {"respawn, not followed",
         false,
         false,
         QAgentState::Respawn,
         false,
         {"effect 19 under OTHER", "layer of view", "hud room 2"},
         true},
        {"success of the local player",
         true,
         true,
         QAgentState::Success,
         false,
         {"sound 2", "round result won alive 1"},
         true},
        {"success of another", false, false, QAgentState::Success, false, {}, true},
        {"failed, another not followed", false, false, QAgentState::Failed, false, {"skills cleared"}, false},
        {"failed, the local player",
         true,
         true,
         QAgentState::Failed,
         false,
         {"sound 1", "close popups", "shake 1", "skills cleared"},
         false},
        {"none", false, false, QAgentState::None, false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunPlayer* view = View(c.onOwn);
        // Written into the frozen frame for every row, so the monster type of one row does not
        // carry over to the next.
        Predicted().GetPointer<sim::Agent>(view->Entity())->AgentType =
            c.monster ? sim::QAgentType::Monster : sim::QAgentType::Player;
        // Undoes the hiding that a death or a failure in the row before left on this view; without
        // it the later rows that expect a visible view could fail for the wrong reason.
        view->SetShow(true);
        view->SetShowRoom(true);
        driver.Step();
        // Set after the step, and followed by Take, so that nothing the frame itself recorded ends
        // up in the row's list.
        calls.cameraTarget = c.cameraOnIt ? view->Entity() : lockstep::EntityRef::None;
        calls.Take();
        sim::EventPlayerState e;
        e.Entity = view->Entity();
        e.AgentState = c.state;
        // This count comes back as "alive 1" in the row for the local player's success.
        e.CurrAlivePlayerCount = 1;
        view->OnEventPlayerState(e);
        EXPECT_EQ(Seen(), c.calls);
        EXPECT_EQ(view->IsShowState(), c.shownAfter);
        // Another view ignores the event.
        (c.onOwn ? other : own)->OnEventPlayerState(e);
        EXPECT_TRUE(Seen().empty());
    }
}

// The two waits bracket one second: after 0.95 s nothing may have been recorded, and after 0.1 s
// more, at 1.05 s, the spectate call and the result must both be there, in that order. The count
// of 2 in the event comes back as "alive 2", with the watch flag set.
TEST_F(RunPlayerEventsTest, EliminationShowsTheResultOneSecondLater) {
    calls.cameraTarget = own->Entity();
    sim::EventPlayerState e;
    e.Entity = own->Entity();
    e.AgentState = QAgentState::Failed;
    e.CurrAlivePlayerCount = 2;
    own->OnEventPlayerState(e);
    EXPECT_EQ(own->AgentState(), QAgentState::Failed);  // at once, before the next frame copies it
    EXPECT_TRUE(own->IsFailed());
    // Discards the immediate sound, popup and shake calls, which the state table already checks.
    Seen();
    driver.RunFor(0.95);
    EXPECT_TRUE(Seen().empty());
    driver.RunFor(0.1);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"spectate 1", "round result lost alive 2 watch"}));

    // Without a running game the event is dropped and the skills stay.
    runner->Shutdown();
    other->OnEventPlayerState(e);
    // The call before named the own entity, which the other view ignores in any case. With its own
    // entity in the event, the silence can come only from the runner having been shut down.
    e.Entity = other->Entity();
    other->OnEventPlayerState(e);
    EXPECT_TRUE(Seen().empty());
    EXPECT_FALSE(other->IsFailed());
}

// Hands the same event to both views in turn and checks who passes it on. The player's own actions
// are sent and shown by the own view, or become a command in a local match; for another human, the
// death is sent by that human's view while room changes and pick-ups are not sent at all.
TEST_F(RunPlayerEventsTest, ActionRoutingTable) {
    using sim::QActionType;
    struct Case {
        const char* name;
        bool onOwn;  // the event's entity is the own view's (else the other's, or none)
        bool nullEntity;
        std::int64_t pid;
        QActionType type;
        bool localClient;
        std::vector<std::string> ownCalls;    // what the own view does
        std::vector<std::string> otherCalls;  // what the other view does
    };
    // In the expected lines #5 is the event's score index and v its value. The end of the match
    // names no entity, hence e0; both views send it and neither opens a result view, so keeping it
    // to one report is left to the session, which the next test covers.
    const Case cases[] = {
        {"own room change",
         true,
         false,
         kOwnPid,
         QActionType::MoveRoom,
         false,
         {"send #5 type 3 pid 1000 OWN v", "result view 1000 3 v"},
         {}},
        {"own pick-up",
         true,
         false,
         kOwnPid,
         QActionType::GetItem,
         false,
         {"send #5 type 2 pid 1000 OWN v", "result view 1000 2 v"},
         {}},
        {"own pick-up in a local match",
         true,
         false,
         kOwnPid,
         QActionType::GetItem,
         true,
         {"command #5 type 2 v"},
         {}},
        {"another human's room change", false, false, kOtherPid, QActionType::MoveRoom, false, {}, {}},
        {"another human's pick-up", false, false, kOtherPid, QActionType::GetItem, false, {}, {}},
        {"another human's death",
         false,
         false,
         kOtherPid,
         QActionType::Died,
         false,
         {},
         {"send #5 type 1 pid 1001 OTHER v", "result view 1001 1 v"}},
        {"the end of the match",
         false,
         true,
         kOtherPid,
         QActionType::EndGame,
         false,
         {"send #5 type 4 pid 1001 e0 v"},
         {"send #5 type 4 pid 1001 e0 v"}},
        {"an unknown action",
         true,
         false,
         kOwnPid,
         QActionType::None,
         false,
         {"send #5 type 0 pid 1000 OWN v", "result view 1000 0 v"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in every row, because the recorder is shared and the local match row would
        // otherwise turn the later sends into commands.
        calls.localClient = c.localClient;
        sim::EventPlayerAction e;
        e.Entity = c.nullEntity ? lockstep::EntityRef::None : View(c.onOwn)->Entity();
        e.PID = c.pid;
        e.EventScoreIndex = 5;
        e.value = "v";
        e.ActionType = c.type;
        own->OnEventPlayerAction(e);
        // Looking between the two calls is what ties each line to the view that made it.
        EXPECT_EQ(Seen(), c.ownCalls);
        other->OnEventPlayerAction(e);
        EXPECT_EQ(Seen(), c.otherCalls);
    }
}

TEST_F(RunPlayerEventsTest, TheEndOfTheMatchGoesOutOnceThroughTheSession) {
    // With the recorder taken out, the views' requests reach the RunNetworkManager created on the
    // next line, and its action list can be inspected.
    RunPlayerNeighbours::Set(nullptr);
    auto* session = engine::GameObject::Create("RunNetworkManager")->AddComponent<RunNetworkManager>();
    sim::EventPlayerAction e;
    e.Entity = lockstep::EntityRef::None;
    e.PID = kOwnPid;
    e.EventScoreIndex = 9;
    e.value = "0";
    e.ActionType = sim::QActionType::EndGame;
    own->OnEventPlayerAction(e);
    other->OnEventPlayerAction(e);
    // The third report repeats the first view's, so the test covers both a second view and the
    // same view asking twice; one entry must remain. The assertion on the size also guards the
    // index [0] below.
    own->OnEventPlayerAction(e);
    ASSERT_EQ(session->ListAction().size(), 1u);
    EXPECT_EQ(session->ListAction()[0].ActionType, Osvek::NetworkCommon::EActionType::EndGame);
    EXPECT_EQ(session->SendActionEventIndex(), 9);
    // From here to the teardown the views talk to the recorder again, not to the session that is
    // about to be destroyed.
    RunPlayerNeighbours::Set(&calls);
    // The session leaves its hooks behind when it goes; they must not reach the next test.
    engine::Object::DestroyImmediate(session->GetGameObject());
    ResetHooks<ClientManager>();
    ResetHooks<GamePlayManager>();
}

TEST_F(RunPlayerEventsTest, AttackAndHitTable) {
    using sim::QAttackState;
    // Raw fixed-point values carry 16 fractional bits, so 3 * 65536 is a range of 3.0 and 65536 /
    // 2 a waiting time of 0.5, the 0.5f expected at the end of the test.
    Predicted().GetPointer<sim::Agent>(own->Entity())->AttackRange = lockstep::FP::FromRaw(3 * 65536);
    Predicted().GetPointer<sim::Agent>(own->Entity())->AttackWatingTime = lockstep::FP::FromRaw(65536 / 2);
    driver.Step();
    Seen();
    // Not the entity of either view, so Seen leaves its index alone, and "e77" in a line proves
    // that the hit effect was given the target and not the attacker.
    const lockstep::EntityRef ball{77, 1};
    struct Case {
        const char* name;
        bool onOwn;
        QAttackState state;
        lockstep::EntityRef target;
        bool hitPos;
        std::optional<engine::Vector3> ballView;
        std::vector<std::string> calls;
    };
    // An attack first hides the ready effect 12 and then shows the swing 13. The hit effect 9
    // needs both a target and a place: the event's hit position or, failing that, the place of the
    // ball's view; with neither it is left out. The shake belongs to the own player alone.
    const Case cases[] = {
        {"ready", true, QAttackState::Ready, {}, false, {}, {"effect 12 local scale OWN"}},
        {"own swing at nothing",
         true,
         QAttackState::Attack,
         {},
         false,
         {},
         {"hide 12 OWN", "effect 13 at OWN", "shake 0"}},
        {"own hit with a position",
         true,
         QAttackState::Attack,
         ball,
         true,
         {},
         {"hide 12 OWN", "effect 13 at OWN", "effect 9 at e77", "shake 0"}},
        {"other's hit at the ball's view",
         false,
         QAttackState::Attack,
         ball,
         false,
         engine::Vector3{1, 2, 3},
         {"hide 12 OTHER", "effect 13 at OTHER", "effect 9 at e77"}},
        {"hit without position or ball view",
         false,
         QAttackState::Attack,
         ball,
         false,
         {},
         {"hide 12 OTHER", "effect 13 at OTHER"}},
        {"skill", true, QAttackState::Skill, {}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared by the rows that leave it empty, so the ball's place from one row cannot supply
        // a position to the next.
        calls.ballView = c.ballView;
        sim::EventPlayerAttack e;
        e.Entity = View(c.onOwn)->Entity();
        e.AttackState = c.state;
        e.TargetEntity = c.target;
        // Raw 65536 is 1.0, which gives a position other than the origin. In the other rows the
        // field keeps its default, which the view takes as no position.
        if (c.hitPos) e.BallHitPos = lockstep::FPVector3(lockstep::FP::FromRaw(65536), {}, {});
        View(c.onOwn)->OnEventEventPlayerAttack(e);
        EXPECT_EQ(Seen(), c.calls);
    }
    // The ready effect's life is the waiting time, else 0.1 s.
    EXPECT_FLOAT_EQ(own->SetAttackReady(), 0.5f);
    // Zero selects the fallback; the step gives the view a frame on the changed agent before it is
    // asked again.
    Predicted().GetPointer<sim::Agent>(own->Entity())->AttackWatingTime = {};
    driver.Step();
    EXPECT_FLOAT_EQ(own->SetAttackReady(), 0.1f);
}

TEST_F(RunPlayerEventsTest, BallHitTable) {
    struct Case {
        const char* name;
        bool onOwn;
        bool restricted;
        sim::QAnimationState state;
        std::vector<std::string> calls;
    };
    // The own player's hit uses effect 23 with the flash and the shake, another's uses effect 24
    // without them. A restricted-area hit drops all of these and leaves the bar update, even for
    // the own player.
    const Case cases[] = {
        {"own hit while running",
         true,
         false,
         sim::QAnimationState::Run,
         {"effect 23 at OWN", "damage flash", "shake 1", "hp bar hit"}},
        {"own hit while jumping",
         true,
         false,
         sim::QAnimationState::JumpUp,
         {"effect 23 at OWN", "damage flash", "shake 1", "hp bar hit"}},
        {"another's hit", false, false, sim::QAnimationState::Run, {"effect 24 at OTHER", "hp bar hit"}},
        {"restricted area", true, true, sim::QAnimationState::Run, {"hp bar hit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunPlayer* view = View(c.onOwn);
        // Forced, so that the row's state is applied even if the row before left the view in the
        // same one.
        view->SetAniTrigger(c.state, true);
        engine::Animator* animator = view->GetRunPlayerModel()->GetAnimator();
        // Clears a reaction left set by an earlier row, so the check below sees what this hit
        // does.
        animator->ResetTrigger("Reaction");
        Seen();
        sim::EventPlayerHitBall e;
        e.HitEntity = view->Entity();
        e.AttackerEntity = View(!c.onOwn)->Entity();
        e.IsRestrictedArea = c.restricted;
        view->OnEventPlayerHitBall(e);
        EXPECT_EQ(Seen(), c.calls);
        // The hit reaction plays for the own player in Idle or Run only.
        const bool reacts = c.onOwn && !c.restricted && c.state == sim::QAnimationState::Run;
        // True for the first row alone: the second is jumping, the third is not the own player,
        // and the last is in Run but its hit comes from a restricted area.
        EXPECT_EQ(animator->IsTriggerSet("Reaction"), reacts);
        // Every view refreshes the HP bars, whoever was hit.
        View(!c.onOwn)->OnEventPlayerHitBall(e);
        EXPECT_EQ(Seen(), (std::vector<std::string>{"hp bar hit"}));
    }
}

TEST_F(RunPlayerEventsTest, InteractionTable) {
    using sim::QInteractionState;
    using sim::QInteractionType;
    struct Case {
        const char* name;
        bool onOwn;
        bool panel;
        bool cameraOnIt;
        QInteractionType type;
        QInteractionState state;
        std::vector<std::string> calls;
    };
    // The digit after "interaction start" is the object's type. Finishing a door as the own player
    // needs the in-game panel: without it even the effect and the camera pause are skipped. For
    // another player's door the camera decides instead, and the interaction display is not
    // touched.
    const Case cases[] = {
        {"chest starts",
         true,
         true,
         true,
         QInteractionType::Box,
         QInteractionState::Start,
         {"sound 7", "interaction start 1"}},
        {"chest stops", true, true, true, QInteractionType::Box, QInteractionState::None, {"interaction 0"}},
        {"chest done", true, true, true, QInteractionType::Box, QInteractionState::Complete, {}},
        {"item starts",
         true,
         true,
         true,
         QInteractionType::Item,
         QInteractionState::Start,
         {"interaction start 2"}},
        {"door starts",
         true,
         true,
         true,
         QInteractionType::TeleportRoom,
         QInteractionState::Start,
         {"interaction start 3"}},
        {"door done",
         true,
         true,
         true,
         QInteractionType::TeleportRoom,
         QInteractionState::Complete,
         {"interaction 0", "effect 18 at OWN", "pause 1"}},
        {"door done without the panel",
         true,
         false,
         true,
         QInteractionType::TeleportRoom,
         QInteractionState::Complete,
         {}},
        {"another's door, followed",
         false,
         true,
         true,
         QInteractionType::TeleportRoom,
         QInteractionState::Complete,
         {"effect 18 at OTHER", "pause 1"}},
        {"another's door, not followed",
         false,
         true,
         false,
         QInteractionType::TeleportRoom,
         QInteractionState::Complete,
         {}},
        {"another's chest", false, true, true, QInteractionType::Box, QInteractionState::Start, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.panel = c.panel;
        // None stands for a camera that follows nobody, since CameraIsTarget rejects an invalid
        // entity.
        calls.cameraTarget = c.cameraOnIt ? View(c.onOwn)->Entity() : lockstep::EntityRef::None;
        sim::EventInteractionObject e;
        e.PlayerEntity = View(c.onOwn)->Entity();
        e.InteractionType = c.type;
        e.InteractionState = c.state;
        View(c.onOwn)->OnEventInteractionObject(e);
        EXPECT_EQ(Seen(), c.calls);
    }
}

TEST_F(RunPlayerEventsTest, EquipmentTable) {
    namespace ref = VRAX::ReferenceTable;
    auto& tables = ref::CReferenceManager::Instance();
    // Builds one item row with the fields the rows below vary; the asset name is the same for all,
    // shields included.
    const auto item = [](std::int32_t id, std::uint8_t type, std::uint8_t rarity) {
        ref::CRefIngameItem row{};
        row.ID = id;
        row.Type = type;
        row.Rarity = rarity;
        row.AssetName = "Sword";
        return model_test::Make(row);
    };
    // 100 is the sword every player starts with (rarity 0 here); 200 a rare sword, 201 an epic one,
    // 202 a rare shield, 203 an item of rarity 7.
    ASSERT_TRUE(tables.RegisterRefIngameItem(
        {item(100, 1, 0), item(200, 1, 2), item(201, 1, 3), item(202, 2, 2), item(203, 3, 7)}));
    // The drop records of the round: index -> item id.
    for (auto [index, id] :
         {std::pair<std::int16_t, std::int32_t>{1, 200}, {2, 201}, {3, 202}, {4, 203}, {5, 201}})
        calls.items[index] = Osvek::NetworkCommon::CInGameItemInfo{index, id, 1};

    // The two effects keep their amounts in different fields, the HP in CurrItemValue1 and the
    // attack in Value1, so a comparison has to read each from its own place.
    auto group = [](std::int32_t hp, std::int32_t attack) {
        sim::ItemEffectGroup g;
        g.groupArray[0].type = sim::QItemTargetValueType::HP;
        g.groupArray[0].CurrItemValue1 = hp;
        g.groupArray[0].id = 1;
        g.groupArray[1].type = sim::QItemTargetValueType::AttackDamage;
        g.groupArray[1].Value1 = attack;
        g.groupArray[1].id = 2;
        return g;
    };
    struct Case {
        const char* name;
        std::int16_t index;
        sim::ItemEffectGroup prev, next;
        std::vector<std::string> calls;
    };
    // The rows build on each other, because the view is not reset in between. Item 200 (rarity 2)
    // replaces the plain sword and shows effect 26; 201 (rarity 3) follows, but attack falls from
    // 6 to 4 and no effect shows; index 5 brings 201 again with HP 10 to 1 and attack 6 to 1,
    // which shows effect 32. Reordering the rows changes the results.
    const Case cases[] = {
        {"rare sword over the plain one",
         1,
         group(10, 5),
         group(10, 6),
         {"item notices 1", "hp bar item", "effect 26 under OWN"}},
        {"epic sword with less attack", 2, group(10, 6), group(10, 4), {"item notices 2", "hp bar item"}},
        {"the same rarity again, a value fell",
         5,
         group(10, 6),
         group(1, 1),
         {"item notices 5", "hp bar item", "effect 32 under OWN"}},
        {"a rare shield in an empty slot",
         3,
         group(0, 0),
         group(5, 0),
         {"item notices 3", "hp bar item", "effect 26 under OWN"}},
        {"an unknown rarity", 4, group(0, 0), group(0, 0), {"item notices 4", "hp bar item"}},
        {"no drop record", 42, group(0, 0), group(0, 0), {"item notices 42", "hp bar item"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::EventEquipInGameItem e;
        e.PlayerEntity = own->Entity();
        e.UniqueIndex = c.index;
        e.itemEffectGroupData_prev = c.prev;
        e.itemEffectGroupData_new = c.next;
        own->OnEventEquipInGameItem(e);
        EXPECT_EQ(Seen(), c.calls);
    }
    // Another player's change: no notices.
    sim::EventEquipInGameItem e;
    // Index 1 is the rare sword, which this player does not have yet, so the upgrade effect shows
    // here as well.
    e.PlayerEntity = other->Entity();
    e.UniqueIndex = 1;
    other->OnEventEquipInGameItem(e);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"hp bar item", "effect 26 under OTHER"}));
}

}  // namespace
}  // namespace client::view_test
