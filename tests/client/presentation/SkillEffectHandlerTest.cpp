// Skill effects of an agent view: which effects a skill's start shows and which of them end with
// the skill, the clear of a new start, the FlashCounter delays, the ShadowStep visibility and the
// Pull and Swap lines.
#include "client/presentation/SkillEffectHandler.h"

#include <gtest/gtest.h>

#include "client/presentation/BallObject.h"
#include "client/presentation/SkillLineObject.h"
#include "simulation/PlayerMove.h"
#include "tests/client/presentation/WorldFixture.h"

namespace client::testing {
namespace {

using sim::QSkillEndTypes;
using sim::QSkillTypes;

// An agent view as the skill handler and the roster see it.
class FakeAgent : public RunPlayerBase, public ISkillEffectUser {
public:
    lockstep::EntityRef entity;
    std::uint8_t room = 1;
    bool alive = true;
    bool shown = true;
    int attackTriggers = 0;
    engine::Ref<engine::Transform> model;

    lockstep::EntityRef Entity() const override { return entity; }
    // The id follows the entity index (index 3 gives 103), so two agents differ only once their
    // entities are assigned. MakeAgent therefore sets the entity before it hands the agent to the
    // roster.
    std::int64_t PID() const override { return 100 + entity.Index; }
    sim::QAgentState AgentState() const override { return {}; }
    std::uint8_t RoomID() const override { return room; }
    bool IsGrounded() const override { return true; }
    bool IsFailed() const override { return false; }
    bool IsSuccess() const override { return false; }
    bool IsActive() const override { return true; }

    // The roster's half and the skill user's half answer from the same fields, so an entity or
    // room changed by a test is seen alike through both interfaces.
    lockstep::EntityRef SkillUserEntity() const override { return entity; }
    engine::Transform* SkillUserTransform() const override { return GetTransform(); }
    engine::Transform* SkillUserModel() const override { return model.Get(); }
    std::uint8_t SkillUserRoomID() const override { return room; }
    std::int32_t SkillUserLevel() const override { return 1; }
    bool SkillUserIsAlive() const override { return alive; }
    void SetSkillUserShow(bool isShow) override { shown = isShow; }
    // Only counts. The tests compare the number before and after an end to see whether the handler
    // triggered an attack.
    void SkillUserAttackTrigger() override { ++attackTriggers; }
};

// Fixture with one handler for `user` and a second agent as its possible target. WorldFixture is a
// base, so frame, roster and effect pool are ready when the constructor body runs. The handler is
// a member of the derived class and is destroyed before the scene whose agent it was given.
class SkillEffectTest : public ::testing::Test, public WorldFixture {
protected:
    SkillEffectTest() {
        // The keys must equal the numeric values of QSkillTypes: Start and End cast the type to
        // the skill id, and the deflect test looks its name up with the same cast. The names
        // become the prefixes of the effect names, such as "Swap" and "Swap_End".
        for (auto [id, name] : {std::pair{1, "Dash"},
                                {2, "SuperJump"},
                                {3, "ShadowStep"},
                                {4, "ForceField"},
                                {5, "RagingDeflect"},
                                {6, "CalmingDeflect"},
                                {7, "Freeze"},
                                {8, "Pull"},
                                {9, "Swap"},
                                {10, "FlashCounter"},
                                {11, "HealthIncrease"}})
            world.skillNames[id] = name;
        // Both agents stand at height 0, so a line end expected at height 1 shows that the line
        // raises it.
        user = MakeAgent(1, {2, 0, 3});
        target = MakeAgent(2, {6, 0, 3});
        handler = std::make_unique<SkillEffectHandler>(*user);
    }

    // Builds an agent in the order its users need: entity, position, model child, simulation
    // component, roster entry.
    FakeAgent* MakeAgent(int index, engine::Vector3 at) {
        auto* go = engine::GameObject::Create("Agent" + std::to_string(index));
        auto* agent = go->AddComponent<FakeAgent>();
        agent->entity = frame->Create();
        go->GetTransform()->SetPosition(at);
        auto* model = engine::GameObject::Create("Model");
        // The model is a separate child, so a test can tell an effect hung under the model from
        // one hung under the agent itself.
        model->GetTransform()->SetParent(go->GetTransform(), false);
        agent->model = model->GetTransform();
        sim::PlayerMove move;
        move.RoomID = agent->room;
        // SetStun writes through the pointer to this component without a null check, so each agent
        // must have one.
        EXPECT_TRUE(frame->Add<sim::PlayerMove>(agent->entity, move));
        players->AddRunPlayer(agent);
        return agent;
    }
    BallObject* MakeBallView(engine::Vector3 at) {
        const lockstep::EntityRef e = frame->Create();
        sim::Ball b;
        b.RoomID = 1;
        b.BallState = sim::QBallState::Play;
        EXPECT_TRUE(frame->Add<sim::Ball>(e, b));
        auto* go = engine::GameObject::Create("Ball");
        auto* link = go->AddComponent<EntityViewLink>();
        link->EntityRef = e;
        auto* view = go->AddComponent<BallObject>();
        go->GetTransform()->SetPosition(at);
        // Called last, when the link has its entity and the view and position are in place.
        link->NotifyInstantiated();
        return view;
    }

    // Calls the handler directly and not through the dispatcher, so its effects can be checked
    // right after the call, without a frame. An empty `by` means the user; another entity plays a
    // foreign agent's event.
    void Start(QSkillTypes type, lockstep::EntityRef targetEntity = {}, lockstep::EntityRef by = {}) {
        sim::EventUseInGameSkill e;
        e.Entity = by == lockstep::EntityRef{} ? user->entity : by;
        e.Info.SkillID = static_cast<std::int32_t>(type);
        e.Info.SkillType = type;
        e.TargetEntity = targetEntity;
        handler->OnEventUseInGameSkill(e);
    }
    // The ending agent is always `user`. The end type matters to the result: Action brings swings,
    // hits or the seal, while TargetChange only takes the listed effects away.
    void End(QSkillTypes type, QSkillEndTypes endType, lockstep::EntityRef targetEntity = {}) {
        sim::EventEndInGameSkill e;
        e.Entity = user->entity;
        e.Info.SkillID = static_cast<std::int32_t>(type);
        e.Info.SkillType = type;
        e.EndType = endType;
        e.TargetEntity = targetEntity;
        handler->OnEventEndInGameSkill(e);
    }
    // The shown skill effects of a type, by name.
    std::vector<EffectLifeTime*> ShownSkill(QSkillTypes type, std::string_view name = {}) const {
        // Collected into a copy, so callers can switch the effects off while they loop over the
        // result. A type without a pool gives an empty list, as does one whose effects are all
        // inactive.
        std::vector<EffectLifeTime*> out;
        if (const auto* pool = effects->Pool(type))
            for (const auto& e : *pool)
                if (e && e->GetGameObject()->ActiveSelf() &&
                    (name.empty() || e->GetGameObject()->Name() == name))
                    out.push_back(e.Get());
        return out;
    }
    std::size_t Listed() {
        // No current skill effect and an empty list both give 0.
        return handler->CurrSkillEffect() ? handler->CurrSkillEffect()->ListEffects.size() : 0;
    }
    void SetStun(lockstep::EntityRef e, float seconds) {
        // Writes into the live component of the frame, so the handler reads the new value at its
        // next call.
        frame->GetPointer<sim::PlayerMove>(e)->UnableControllTimer = lockstep::FP::FromFloat(seconds);
    }

    FakeAgent* user = nullptr;
    FakeAgent* target = nullptr;
    // Holds a reference to `user`, made in the constructor after both agents exist.
    std::unique_ptr<SkillEffectHandler> handler;
};

// Runs the table through one handler and one scene. Each case counts every shown effect of its
// type, so it must leave nothing active behind.
TEST_F(SkillEffectTest, EachSkillShowsItsStartEffectsAndOnlyTheListedOnesEndWithTheSkill) {
    BallObject* ball = MakeBallView({4, 1, 3});
    struct Case {
        QSkillTypes type;
        bool ballTarget;
        std::size_t shown;   // skill effects of the type shown by the start
        std::size_t listed;  // of them, those that end with the skill
        bool underModel;     // the main effect hangs under the user's model
    };
    // ShadowStep shows 2 effects and lists 1, so 2 - 1 = 1 is left after the end. Pull lists all 3
    // and leaves 0, while Dash lists none and keeps its 1.
    const Case cases[] = {
        {QSkillTypes::Dash, false, 1, 0, true},          {QSkillTypes::SuperJump, false, 1, 0, true},
        {QSkillTypes::ShadowStep, false, 2, 1, false},   {QSkillTypes::ForceField, false, 1, 1, true},
        {QSkillTypes::RagingDeflect, false, 1, 1, true}, {QSkillTypes::CalmingDeflect, false, 1, 1, true},
        {QSkillTypes::FlashCounter, false, 1, 1, true},  {QSkillTypes::Pull, true, 3, 3, false},
        {QSkillTypes::Freeze, false, 0, 0, false},       {QSkillTypes::HealthIncrease, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Pull is the one case aimed at a ball view; the others get the second agent.
        Start(c.type, c.ballTarget ? ball->SelfEntity() : target->entity);
        const auto shown = ShownSkill(c.type);
        EXPECT_EQ(shown.size(), c.shown);
        EXPECT_EQ(Listed(), c.listed);
        if (c.underModel) {
            ASSERT_FALSE(shown.empty());
            // Each case marked underModel shows exactly one effect, so the first entry is the main
            // effect whatever the order of the pool.
            EXPECT_EQ(shown[0]->GetTransform()->Parent(), user->model.Get());
        }
        // TargetChange adds no effects of its own, which the count below relies on. An end with
        // None would show a second ShadowStep_Once.
        End(c.type, QSkillEndTypes::TargetChange);
        EXPECT_EQ(Listed(), 0u);
        EXPECT_EQ(ShownSkill(c.type).size(), c.shown - c.listed) << "unlisted effects keep their own life";
        effects->DisableEffect(c.type, lockstep::EntityRef{});
        for (auto* e : ShownSkill(c.type))
            e->SetActive(false);
    }
}

// Three starts that must not be mixed up: one that replaces the running skill, one that belongs to
// another agent and changes nothing, and one without a row, which clears but shows nothing new.
TEST_F(SkillEffectTest, ANewStartClearsThePreviousSkillAtOnceAndOtherAgentsOrMissingRowsAreIgnored) {
    Start(QSkillTypes::ForceField);
    ASSERT_EQ(ShownSkill(QSkillTypes::ForceField).size(), 1u);
    // No End comes in between, so the start itself must have taken the ForceField away.
    Start(QSkillTypes::RagingDeflect);
    EXPECT_EQ(ShownSkill(QSkillTypes::ForceField).size(), 0u);
    EXPECT_EQ(handler->CurrSkillEffect()->SkillType, QSkillTypes::RagingDeflect);
    EXPECT_EQ(handler->CurrSkillEffect()->Attacker, user->entity);

    Start(QSkillTypes::ForceField, {}, target->entity);
    EXPECT_EQ(ShownSkill(QSkillTypes::ForceField).size(), 0u) << "another agent's skill";
    EXPECT_EQ(ShownSkill(QSkillTypes::RagingDeflect).size(), 1u);

    // 4 is the id of ForceField in the name table, so the next start finds no row.
    world.skillNames.erase(4);
    Start(QSkillTypes::ForceField);
    EXPECT_EQ(ShownSkill(QSkillTypes::RagingDeflect).size(), 0u) << "the clear comes before the row check";
    EXPECT_EQ(ShownSkill(QSkillTypes::ForceField).size(), 0u);
    // The current skill effect still exists after the clear, but its type is back to None.
    EXPECT_EQ(handler->CurrSkillEffect()->SkillType, QSkillTypes::None);
}

// Both times at the end of FlashCounter come from stun timers: the user's sets how long the main
// effect stays, the target's how long the seal lasts.
TEST_F(SkillEffectTest, FlashCounterEndsAfterTheUsersStunAndSealsTheTargetForItsStun) {
    struct Case {
        float userStun, targetStun;
        float delay, seal;
    };
    // Without a stun the fixed times 0.2 and 0.3 apply. With stuns of 0.75 and 1.5 seconds the
    // same numbers come back as delay and seal time.
    const Case cases[] = {{0, 0, 0.2f, 0.3f}, {0.75f, 1.5f, 0.75f, 1.5f}};
    for (const Case& c : cases) {
        SetStun(user->entity, c.userStun);
        SetStun(target->entity, c.targetStun);
        Start(QSkillTypes::FlashCounter, target->entity);
        // Taken before the end, so the checks below look at the very effect the start showed and
        // not at a new one.
        const auto mainEffect = ShownSkill(QSkillTypes::FlashCounter, "FlashCounter");
        ASSERT_EQ(mainEffect.size(), 1u);
        // The counter runs on over both cases, so the end is measured against its value just
        // before.
        const int triggers = user->attackTriggers;
        End(QSkillTypes::FlashCounter, QSkillEndTypes::Action, target->entity);
        EXPECT_EQ(user->attackTriggers, triggers + 1);
        EXPECT_TRUE(mainEffect[0]->GetGameObject()->ActiveSelf()) << "kept for the delay";
        EXPECT_FLOAT_EQ(mainEffect[0]->LifeTime(), c.delay);
        const auto seal = ShownSkill(QSkillTypes::FlashCounter, "FlashCounter_Seal");
        ASSERT_EQ(seal.size(), 1u);
        // The seal hangs under the target's own transform, not under its model.
        EXPECT_EQ(seal[0]->GetTransform()->Parent(), target->GetTransform());
        EXPECT_FLOAT_EQ(seal[0]->LifeTime(), c.seal);
        EXPECT_EQ(ShownSkill(QSkillTypes::FlashCounter, "FlashCounter_Attack").size(), 1u);
        // No frame passes in this test, so no effect runs out by itself. The second case expects
        // exactly one of each name and needs these switched off.
        for (auto* e : ShownSkill(QSkillTypes::FlashCounter))
            e->SetActive(false);
    }
}

// The user is hidden by the start; the end shows it again only if it is alive at that moment.
TEST_F(SkillEffectTest, ShadowStepHidesTheUserUntilItsEndUnlessTheUserDiedMeanwhile) {
    for (const bool dies : {false, true}) {
        user->alive = true;
        Start(QSkillTypes::ShadowStep);
        EXPECT_FALSE(user->shown);
        const auto mainEffect = ShownSkill(QSkillTypes::ShadowStep, "ShadowStep");
        ASSERT_EQ(mainEffect.size(), 1u);
        EXPECT_EQ(mainEffect[0]->LifeTime(), -1);
        // The main effect hangs under the agent itself and not under the model, unlike the effects
        // of ForceField or Dash.
        EXPECT_EQ(mainEffect[0]->GetTransform()->Parent(), user->GetTransform());
        user->alive = !dies;
        End(QSkillTypes::ShadowStep, QSkillEndTypes::None);
        // Alive at the end gives shown true; a dead user stays hidden as the start left it.
        EXPECT_EQ(user->shown, !dies);
        EXPECT_EQ(ShownSkill(QSkillTypes::ShadowStep, "ShadowStep_Once").size(), 2u)
            << "once at start, once at end";
        for (auto* e : ShownSkill(QSkillTypes::ShadowStep))
            e->SetActive(false);
    }
}

TEST_F(SkillEffectTest, DeflectsSwingOnActionAndHitTheBallWithTheirBallEffect) {
    BallObject* ball = MakeBallView({4, 1, 3});
    struct Case {
        QSkillTypes type;
        sim::QEffectTypes ballHit;
    };
    for (const Case c : {Case{QSkillTypes::RagingDeflect, sim::QEffectTypes::RagingDeflectBallHit},
                         Case{QSkillTypes::CalmingDeflect, sim::QEffectTypes::DecelballBallHit}}) {
        // Both deflects use the same ball but have different skill and hit types, so the second
        // case finds one effect of each without any cleanup.
        Start(c.type, ball->SelfEntity());
        End(c.type, QSkillEndTypes::Action, ball->SelfEntity());
        // The swing's name is built from the row, for example "RagingDeflect_Swing".
        const std::string swing = world.skillNames[static_cast<int>(c.type)] + "_Swing";
        EXPECT_EQ(ShownSkill(c.type, swing).size(), 1u);
        const auto hit = Shown(c.ballHit, ball->SelfEntity());
        ASSERT_EQ(hit.size(), 1u);
        ExpectNear(hit[0]->GetTransform()->Position(), {4, 1, 3});
    }
    // One trigger for each of the two Action ends, so the starts added none.
    EXPECT_EQ(user->attackTriggers, 2);
}

// Follows a pull line from its binding through a frame, then starts a pull on an entity without a
// view.
TEST_F(SkillEffectTest, APullLineFollowsUserAndBallAndIsHiddenWithoutABallView) {
    BallObject* ball = MakeBallView({4, 1, 3});
    Start(QSkillTypes::Pull, ball->SelfEntity());
    const auto mainEffect = ShownSkill(QSkillTypes::Pull, "Pull");
    ASSERT_EQ(mainEffect.size(), 1u);
    auto* line = mainEffect[0]->GetGameObject()->GetComponent<SkillLineObject>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Target1(), user->GetTransform());
    EXPECT_EQ(line->Target2(), ball->GetTransform());
    // The ball moves after the line was bound, so the new end point shows that the line reads the
    // transforms each frame and keeps no copy of the start position.
    ball->GetTransform()->SetPosition({5, 2, 3});
    Step();
    auto* renderer = mainEffect[0]->GetGameObject()->GetComponent<engine::LineRenderer>();
    // The user stands at {2, 0, 3}; its end of the line is raised by 1.
    ExpectNear(renderer->GetPosition(0), {2, 1, 3});
    ExpectNear(renderer->GetPosition(1), {5, 2, 3});  // the ball end is not raised

    // An entity this test never made, so no ball view belongs to it. The start also clears the
    // first pull, which was not ended.
    Start(QSkillTypes::Pull, lockstep::EntityRef{77, 1});
    const auto again = ShownSkill(QSkillTypes::Pull, "Pull");
    EXPECT_TRUE(again.empty()) << "a line without ball view is hidden";
    // One fewer than the 3 listed with a ball view. The hidden main effect still counts, because
    // the list does not depend on the active flag.
    EXPECT_EQ(Listed(), 2u) << "the main effect and the user's point";
}

TEST_F(SkillEffectTest, ASwapLineJoinsBothPlayersRaisedAndIsLeftUnboundWhenOneHasNoView) {
    Start(QSkillTypes::Swap, target->entity);
    auto mainEffect = ShownSkill(QSkillTypes::Swap, "Swap");
    ASSERT_EQ(mainEffect.size(), 1u);
    Step();
    auto* renderer = mainEffect[0]->GetGameObject()->GetComponent<engine::LineRenderer>();
    // Both ends are raised by 1, from {2, 0, 3} and {6, 0, 3}; a pull raises only the user's end.
    ExpectNear(renderer->GetPosition(0), {2, 1, 3});
    ExpectNear(renderer->GetPosition(1), {6, 1, 3});
    End(QSkillTypes::Swap, QSkillEndTypes::None, target->entity);
    EXPECT_EQ(ShownSkill(QSkillTypes::Swap, "Swap_End").size(), 2u);
    // The two Swap_End effects would otherwise stay shown into the second half.
    for (auto* e : ShownSkill(QSkillTypes::Swap))
        e->SetActive(false);

    // Again an entity without a view. In contrast to the pull, the line stays active, and neither
    // player is bound because one of them is missing.
    Start(QSkillTypes::Swap, lockstep::EntityRef{77, 1});
    mainEffect = ShownSkill(QSkillTypes::Swap, "Swap");
    ASSERT_EQ(mainEffect.size(), 1u) << "left active";
    auto* line = mainEffect[0]->GetGameObject()->GetComponent<SkillLineObject>();
    EXPECT_EQ(line->Target1(), nullptr);
}

}  // namespace
}  // namespace client::testing
