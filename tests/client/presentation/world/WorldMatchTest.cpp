// A whole simulated match on the 3 x 3 sample map watched with the world views: the start line,
// the balls, a chest opened in the match, the skill effects of every agent and the closing ring,
// then the result pose on the lobby stage; a short offscreen series checked by colour at the places
// where each moment's primitive must and must not be.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/flow/AccountManager.h"
#include "client/flow/RoundManager.h"
#include "client/presentation/BallManager.h"
#include "client/presentation/BallObject.h"
#include "client/presentation/CameraManager.h"
#include "client/presentation/EffectManager.h"
#include "client/presentation/ItemBoxObj.h"
#include "client/presentation/LobbyManager.h"
#include "client/presentation/ObjectStartLine.h"
#include "client/presentation/RestrictedAreaObject.h"
#include "client/presentation/SkillEffectHandler.h"
#include "client/presentation/WorldCameraMatchSource.h"
#include "client/presentation/WorldViewSource.h"
#include "simulation/Agent.h"
#include "simulation/CommandStartGame.h"
#include "simulation/ItemBox.h"
#include "simulation/PlayerMove.h"
#include "tests/client/presentation/ModelFixture.h"
#include "tests/platform/render/OffscreenFixture.h"
#include "tests/simulation/MatchWorld.h"
#include "tests/simulation/RestrictionPhase.h"

namespace client::world_test {
namespace {

using engine::Color;
using engine::Vector3;
using lockstep::FP;
using render::testing::Describe;
using render::testing::Near;
using simtest::MatchWorld;

// Steps a scripted match, mirrors it in client views, and compares pixels of drawn pictures with
// the flat colours given to the shapes. In each tick the scripted input steps the simulation,
// views are created, moved or dropped from the resulting frame, the tick's events are dispatched,
// and the engine advances one frame. The views reach the match through a globally registered world
// source, set during set-up and removed in tear-down. The single test runs its stages in order,
// each starting from the state the one before left behind.
constexpr int kSlots = 4;
constexpr Color kSky{0.1f, 0.1f, 0.2f, 1};
constexpr Color kBall{0.95f, 0.1f, 0.1f, 1};
constexpr Color kRing{0.6f, 0.1f, 0.9f, 1};
constexpr Color kChest{0.45f, 0.25f, 0.1f, 1};
constexpr Color kLid{0.95f, 0.85f, 0.1f, 1};
constexpr Vector3 kChestAt{20, 0, 20};  // away from the rooms, so that nothing else is drawn there
// Height of the lid's centre when fully open. The closed lid is centred at 1.1 and is 0.2 thick,
// so opening lifts its underside from 1.0, the top of the body, to 1.4.
constexpr float kLidOpenHeight = 1.5f;

void ExpectScale(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

// Turns fixed-point simulation positions into floats for display. The conversion goes one way
// only: nothing here writes a float position back into the match.
Vector3 ToVector3(const lockstep::FPVector3& v) {
    return {v.X.AsFloat(), v.Y.AsFloat(), v.Z.AsFloat()};
}

// Each call makes its own material, so colouring one shape does not change another. The renderer
// is returned so that the caller can go on to place the object, as PlaceChest does with the body.
engine::MeshRenderer* Shape(engine::GameObject* go, engine::PrimitiveType type, Vector3 size, Color color) {
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->mesh.type = type;
    r->mesh.size = size;
    auto m = std::make_shared<engine::Material>(engine::Shader::Find("Unlit"), go->Name());
    m->SetColor("_Color", color);
    r->sharedMaterial(m);
    return r;
}

// Passing false keeps the child's local transform, so a fresh child lands on its parent: under a
// chest at (20, 0, 20) it sits at (20, 0, 20) and not at the world origin.
engine::GameObject* Child(engine::GameObject* parent, const std::string& name) {
    auto* c = engine::GameObject::Create(name);
    c->GetTransform()->SetParent(parent->GetTransform(), false);
    return c;
}

// The cooldown is stored as a whole number of milliseconds in fixed point, so 2000 becomes the
// value 2000 and not 2 seconds.
sim::SkillInfo Skill(sim::QSkillTypes type, int32_t value1, int32_t value2, int32_t coolMs) {
    sim::SkillInfo info;
    info.SkillID = static_cast<uint8_t>(type);
    info.SkillType = type;
    info.Value1 = value1;
    info.Value2 = value2;
    info.CoolTime = FP::FromInt(coolMs);
    return info;
}

// The world source of the match: the running frame, its events, every room drawn, the chest's row.
class MatchViews : public WorldViewSource {
public:
    sim::Frame* frame = nullptr;
    lockstep::EventDispatcher* events = nullptr;
    int warnings = 0;
    sim::Frame* FramePredicted() const override { return frame; }
    lockstep::EventDispatcher* Events() const override { return events; }
    float InGameConfigFloat(std::string_view) const override { return 10; }
    // Only counts the calls; the test later expects exactly one by the time the circle closes in.
    void ShowRestrictedArea() override { ++warnings; }
    void SetObjRestrictedArea(RestrictedAreaObject* area) override { m_area = area; }
    RestrictedAreaObject* ObjRestrictedArea() const override { return m_area.Get(); }
    // Gives the same rarity for any chest id, matching the 1 that heads the only row PlaceChest
    // puts into chestList.
    std::optional<int> ChestRarity(std::int32_t) const override { return 1; }
    // Builds a name for any id, for example 7 gives "Skill7", so no skill lacks an effect name.
    // These names become the keys of skillEffects.
    std::optional<std::string> SkillEffectName(std::int32_t id) const override {
        return "Skill" + std::to_string(id);
    }

private:
    engine::Ref<RestrictedAreaObject> m_area;
};

// An agent's stand-in view: it follows its agent, is what the camera follows, and feeds its skill
// events to its skill handler.
class AgentView : public RunPlayerBase, public ICameraTarget, public ISkillEffectUser {
public:
    lockstep::EntityRef entity;
    std::int64_t pid = 0;
    // Refreshed by BindViews from the agent's PlayerMove; the camera and the skill handler both
    // read it through their interfaces.
    std::uint8_t room = 0;
    bool shown = true;
    // The handler is built with a reference to this view, so the view owns it and the two end
    // together.
    std::unique_ptr<SkillEffectHandler> skills;

    lockstep::EntityRef Entity() const override { return entity; }
    std::int64_t PID() const override { return pid; }
    sim::QAgentState AgentState() const override { return {}; }
    std::uint8_t RoomID() const override { return room; }
    bool IsGrounded() const override { return true; }
    bool IsFailed() const override { return false; }
    bool IsSuccess() const override { return false; }
    bool IsActive() const override { return true; }
    lockstep::EntityRef CameraEntity() const override { return entity; }
    std::uint8_t CameraRoomID() const override { return room; }
    lockstep::EntityRef SkillUserEntity() const override { return entity; }
    engine::Transform* SkillUserTransform() const override { return GetTransform(); }
    engine::Transform* SkillUserModel() const override { return GetTransform(); }
    std::uint8_t SkillUserRoomID() const override { return room; }
    std::int32_t SkillUserLevel() const override { return 1; }
    bool SkillUserIsAlive() const override { return true; }
    void SetSkillUserShow(bool isShow) override { shown = isShow; }
    void SkillUserAttackTrigger() override {}
};

// What the scene's views hold on to: it outlives the scene, which goes first.
struct MatchState {
    MatchWorld match;
    MatchViews views;
    lockstep::EventDispatcher events;
};

// The order of the bases matters: C++ destroys them in reverse, so MatchState, listed first, is
// destroyed last. The match, the source and the dispatcher therefore still exist while the scene
// bases are torn down.
class WorldMatchTest : protected MatchState,
                       public render::testing::OffscreenTest,
                       protected model_test::ModelKit {
protected:
    // Prepares the match first and the scene objects second, because the components created below
    // may ask the world source for the frame and the events as soon as they exist.
    void SetUp() override {
        OffscreenTest::SetUp();
        if (HasFatalFailure()) return;
        SetUpKit();
        AccountManager::Instance()->PID = 100;
        // The match: balls and the area from the sample prototypes, a circle that starts small.
        match.Objects.BallPrototype = sim::AssetId{4002};
        match.Objects.RestrictedAreaPrototype = sim::AssetId{simtest::kRestrictedAreaPrototype};
        match.Settings.BallSpawnTimeMS = 500;
        match.Settings.BallBaseSpeed = FP::FromInt(12);
        match.Settings.BallTimeAddSpeed = FP::_2;
        match.Settings.IsBallSpawnOnDeath = true;
        match.Settings.ListRestrictionDatas = {simtest::Phase(1000, 1000, 30, 3, 400),
                                               simtest::Phase(4000, 1000, 12, 5, 300),
                                               simtest::Phase(7000, 1000, 4, 8, 200)};
        match.Start();
        // The pointer is taken once and not refreshed in Tick, so this relies on match.F() naming
        // the same frame object for the whole match.
        views.frame = &match.F();
        views.events = &events;
        WorldViewSource::Set(&views);

        effects = engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
        auto* templates = engine::GameObject::Create("EffectTemplates");
        // The parent is switched off before it gets children, so every template has an inactive
        // ancestor when its component is added and stays dormant as a mere template.
        templates->SetActive(false);
        for (int i = 0; i < 42; ++i)
            effects->m_Effects.emplace_back(
                Child(templates, "Effect" + std::to_string(i))->AddComponent<EffectLifeTime>());
        // Stands in for loading an effect by name: it returns a bare object with a lifetime
        // component and counts the creation, which is the evidence the test uses for skills having
        // been shown.
        effects->instantiateSkillEffect = [this](const std::string& name) {
            ++skillEffects[name];
            auto* go = engine::GameObject::Create(name);
            go->AddComponent<EffectLifeTime>();
            return go;
        };
        balls = engine::GameObject::Create("BallManager")->AddComponent<BallManager>();
        round = engine::GameObject::Create("RoundManager")->AddComponent<RoundManager>();
        rig = engine::GameObject::Create("CameraRig")->AddComponent<CameraManager>();
        rig->matchSource = std::make_shared<WorldCameraMatchSource>();
        // A separate camera for the pictures, so that the rig can follow the player without moving
        // the view that the colour checks depend on.
        auto* shotObject = engine::GameObject::Create("Shot");
        shot = shotObject->AddComponent<engine::Camera>();
        shot->backgroundColor = kSky;
        shot->fieldOfView = 60;

        auto* startLine = engine::GameObject::Create("StartLine");
        // Kept inactive until the animation and both clips are assigned, so that the start line
        // first becomes active with everything it refers to in place.
        startLine->SetActive(false);
        startAnimation = startLine->AddComponent<engine::Animation>();
        startAnimation->playAutomatically = false;
        auto* line = startLine->AddComponent<ObjectStartLine>();
        line->m_Animation = startAnimation;
        line->m_clipWaiting = Clip("Waiting", 100);
        line->m_clipStart = Clip("Start", 100);
        startAnimation->AddClip(line->m_clipWaiting, "Waiting");
        startAnimation->AddClip(line->m_clipStart, "Start");
        startLine->SetActive(true);
    }
    // The source and the account are shared beyond this fixture. The source must be cleared
    // because it points at a member of the fixture, and the PID goes back to 0 so that a later
    // test does not inherit player 100.
    void TearDown() override {
        WorldViewSource::Set(nullptr);
        AccountManager::Instance()->PID = 0;
        TearDownKit();
    }

    std::shared_ptr<engine::AnimationClip> Clip(const std::string& name, float length) {
        auto c = std::make_shared<engine::AnimationClip>();
        c->name = name;
        c->length = length;
        return c;
    }

    // The script of the match: join data, the start command a second later, then play with attack
    // and skill presses from a fixed generator.
    lockstep::TickInput Script(int32_t at) {
        if (at == 1) {
            // One skill per slot, indexed by slot below. If kSlots grows without new entries here,
            // the extra slots join with a value-initialised skill.
            const sim::SkillInfo skills[kSlots] = {
                Skill(sim::QSkillTypes::ForceField, 1500, 2, 2000),
                Skill(sim::QSkillTypes::Freeze, 800, 0, 2500),
                Skill(sim::QSkillTypes::RagingDeflect, 1200, 1500, 1500),
                Skill(sim::QSkillTypes::PurpleZoneResistance, 500, 500, 0)};
            std::vector<std::pair<int32_t, sim::RuntimePlayer>> joins;
            for (int32_t slot = 0; slot < kSlots; ++slot) {
                // Slots 0 to 3 get PIDs 100 to 103. Slot 0 thus matches the account PID from
                // SetUp, which makes it the player the camera follows.
                sim::RuntimePlayer p = MatchWorld::Player(100 + slot, 5);
                p.SkillData = skills[slot];
                joins.emplace_back(slot, p);
            }
            return MatchWorld::JoinTick(joins);
        }
        lockstep::TickInput in = MatchWorld::EmptyTick();
        if (at == 60) {
            sim::CommandStartGame start;
            start.PID = 100;
            start.GameStartCountSec = 1;
            start.EndTimeTotalSecond = 300;
            // The command travels as the payload of slot 0, whose PID it carries, and the flag
            // marks the payload as a command. The early return leaves the other slots with empty
            // input for this tick.
            in.Players[0].Payload = match.Context().Commands().Encode(start);
            in.Players[0].Flags |= lockstep::InputFlags::Command;
            return in;
        }
        for (int32_t slot = 0; slot < kSlots; ++slot) {
            // The generator is rebuilt from slot and tick, so an input does not depend on how many
            // draws came before it. Slot 1 at tick 2 is seeded with 7919 + 62 + 5 = 7986, and no
            // two of the four slots ever share a seed.
            lockstep::RNGSession rng(slot * 7919 + at * 31 + 5);
            sim::Input input;
            input.Direction3D(lockstep::FPVector2(rng.Next(-FP::_1, FP::_1), rng.Next(-FP::_1, FP::_1)));
            input.CamDirection(
                lockstep::FPVector3(rng.Next(-FP::_1, FP::_1), FP::Zero, rng.Next(-FP::_1, FP::_1)));
            // Both presses need a draw of 0, but attack draws from a much smaller range than skill
            // and so comes up far more often.
            input.Attack(rng.Next(0, 3) == 0);
            input.Skill(rng.Next(0, 20) == 0);
            in.Players[static_cast<size_t>(slot)].Input = input.ToWord();
        }
        return in;
    }

    // One tick of the match and one frame of the client: the events are dispatched, the views are
    // bound to new entities, follow their entities and are unbound from the destroyed ones.
    void Tick() {
        // The counter rises before the script is asked, so the first tick is 1, the one that
        // carries the joins. Binding comes before dispatch so that an agent created in this step
        // is already subscribed when the step's events go out, and the engine steps last so that
        // it sees new positions and handled events.
        match.Step(Script(++tick));
        BindViews();
        events.Dispatch(match.Context().Events());
        driver.Step();
    }

    // Makes missing views first, then copies simulation state into all of them. Calling it again
    // is harmless for known entities, since the maps and areaView are checked before anything is
    // created.
    void BindViews() {
        sim::Frame& f = match.F();
        f.ForEach<sim::Ball>([&](lockstep::EntityRef e, sim::Ball&) {
            if (!ballViews.contains(e.Index)) ballViews[e.Index] = MakeBallView(e);
        });
        if (!areaView && f.Has<sim::RestrictedArea>(f.Global->RestrictedAreaEntity)) {
            auto* go = engine::GameObject::Create("RestrictedArea");
            // Inactive while the link, ring and root are filled in; activating earlier would start
            // the area object with those fields still empty.
            go->SetActive(false);
            auto* link = go->AddComponent<EntityViewLink>();
            link->EntityRef = f.Global->RestrictedAreaEntity;
            ring = Child(go, "Ring");
            Shape(ring, engine::PrimitiveType::Ring, {2, 0.02f, 2}, kRing);
            areaView = go->AddComponent<RestrictedAreaObject>();
            areaView->m_objRoot = ring;
            areaView->m_EntityView = link;
            go->SetActive(true);
        }
        f.ForEachAgent(false, [&](auto& agent) {
            // Returning from the lambda only skips this agent, so each agent is given one view and
            // one set of subscriptions.
            if (agentViews.contains(agent.Entity.Index)) return;
            auto* view = engine::GameObject::Create("Agent")->AddComponent<AgentView>();
            view->entity = agent.Entity;
            view->pid = agent.Agent->PID;
            view->skills = std::make_unique<SkillEffectHandler>(*view);
            events.Subscribe<sim::EventUseInGameSkill>(
                view, [view](const auto& e) { view->skills->OnEventUseInGameSkill(e); });
            events.Subscribe<sim::EventShotInGameSkill>(
                view, [view](const auto& e) { view->skills->OnEventShotInGameSkill(e); });
            events.Subscribe<sim::EventEndInGameSkill>(
                view, [view](const auto& e) { view->skills->OnEventEndInGameSkill(e); });
            agentViews[agent.Entity.Index] = view;
            // PID 100 is the local account, so exactly this agent becomes the camera target that
            // the test later reads back as the opener of the chest.
            if (view->pid == 100) rig->SetTarget(view);
        });
        for (auto& [index, view] : agentViews) {
            if (!view) continue;
            if (const auto* t = f.TryGet<lockstep::Transform3D>(view->entity))
                view->GetTransform()->SetPosition(ToVector3(t->Position));
            if (const auto* move = f.TryGet<sim::PlayerMove>(view->entity)) view->room = move->RoomID;
        }
        for (auto it = ballViews.begin(); it != ballViews.end();) {
            // The reference may be empty when the object was destroyed elsewhere. The entry is
            // then just erased, without a notice or a second Destroy.
            BallObject* view = it->second.Get();
            const lockstep::EntityRef e = view ? view->SelfEntity() : lockstep::EntityRef{};
            if (view && f.Has<sim::Ball>(e)) {
                if (const auto* t = f.TryGet<lockstep::Transform3D>(e))
                    view->GetTransform()->SetPosition(ToVector3(t->Position));
                ++it;
                continue;
            }
            if (view) {
                // The link is told about the lost entity before the object is destroyed, so that
                // listeners can react while the view still exists.
                view->GetGameObject()->GetComponent<EntityViewLink>()->NotifyDestroyed();
                engine::Object::Destroy(view->GetGameObject());
            }
            // erase returns the next valid iterator; advancing the erased one would be undefined
            // behaviour.
            it = ballViews.erase(it);
        }
        if (areaView) {
            const auto* area = f.TryGet<sim::RestrictedArea>(f.Global->RestrictedAreaEntity);
            // Only the position is copied here. The ring's scale is left to RestrictedAreaObject,
            // which is what the test checks against the current radius.
            if (area) areaView->GetTransform()->SetPosition(ToVector3(area->CurrPos));
        }
    }

    // The entity is set on the link and the fields are filled while the object is inactive.
    // Activation follows, and only then the instantiation notice, so a listener finds a complete
    // view.
    engine::Ref<BallObject> MakeBallView(lockstep::EntityRef e) {
        auto* go = engine::GameObject::Create("Ball");
        go->SetActive(false);
        auto* link = go->AddComponent<EntityViewLink>();
        link->EntityRef = e;
        auto* view = go->AddComponent<BallObject>();
        auto* root = Child(go, "Root");
        Shape(root, engine::PrimitiveType::Sphere, {1, 1, 1}, kBall);
        view->m_objRoot = root;
        view->m_objNormal = Child(root, "Normal");
        view->m_objTarget = Child(root, "Target");
        go->SetActive(true);
        link->NotifyInstantiated();
        return view;
    }

    // A chest placed into the running match at kChestAt, with a body and a lid that its open clip
    // raises.
    ItemBoxObj* PlaceChest() {
        // The entity is created straight in the running frame rather than by the match's own
        // spawning, so the test decides where and when the chest appears.
        chestEntity = match.F().Create();
        sim::ItemBox box;
        box.RoomID = 5;
        box.ChestID = 41;
        EXPECT_TRUE(match.F().Add<sim::ItemBox>(chestEntity, box));
        auto* go = engine::GameObject::Create("Chest");
        go->SetActive(false);
        go->GetTransform()->SetPosition(kChestAt);
        go->AddComponent<EntityViewLink>()->EntityRef = chestEntity;
        auto* view = go->AddComponent<ItemBoxObj>();
        auto* look = Child(go, "Look");
        Shape(Child(look, "Body"), engine::PrimitiveType::Box, {1.6f, 1, 1.2f}, kChest)
            ->GetTransform()
            ->SetLocalPosition({0, 0.5f, 0});
        auto* lid = Child(look, "Lid");
        Shape(lid, engine::PrimitiveType::Box, {1.6f, 0.2f, 1.2f}, kLid);
        lid->GetTransform()->SetLocalPosition({0, 1.1f, 0});
        auto open = Clip("Open", 0.5f);
        // Moves the lid linearly with clip time: 1.1 at 0, 1.3 at 0.25 and 1.5 at 0.5. The
        // animation sits on Look, so Lid is a direct child of the target; without such a child the
        // pose does nothing.
        open->pose = [](engine::GameObject& target, float time) {
            if (auto* l = target.GetTransform()->Find("Lid"))
                l->SetLocalPosition({0, 1.1f + time / 0.5f * (kLidOpenHeight - 1.1f), 0});
        };
        // Has no pose function, so playing it leaves the lid where it is.
        auto close = Clip("Close", 0.5f);
        auto* animation = look->AddComponent<engine::Animation>();
        animation->playAutomatically = false;
        animation->AddClip(open, "Open");
        animation->AddClip(close, "Close");
        view->chestList.push_back({1, look, animation, close, open});
        go->SetActive(true);
        return view;
    }

    // Draws the frame from straight above `target`, `height` units up, and keeps it as a screenshot.
    void ShootFromAbove(Vector3 target, float height, const std::string& name) {
        // A pitch of 90 degrees points the camera straight down at the target.
        shot->GetTransform()->SetPosition(target + Vector3{0, height, 0});
        shot->GetTransform()->SetRotation(engine::Quaternion::Euler({90, 0, 0}));
        Draw();
        // Files are written only when the variable is set; the colour checks read the picture in
        // memory and work without it. Here frame is the drawn picture, not the simulation frame
        // held by views.
        if (const char* dir = std::getenv("GAME_SCREENSHOT_DIR"))
            frame.WritePng(std::string(dir) + "/world-" + name + ".png");
    }
    // Projects the point through the camera's present pose into the last picture, so the camera
    // must not move between Draw and this call. The colour is that of whatever lies in front at
    // that pixel.
    render::Rgba At(Vector3 world) const { return AtWorld(*shot, world); }

    int32_t tick = 0;
    EffectManager* effects = nullptr;
    BallManager* balls = nullptr;
    RoundManager* round = nullptr;
    CameraManager* rig = nullptr;
    engine::Camera* shot = nullptr;
    engine::Animation* startAnimation = nullptr;
    // Views are keyed by entity index. The references can become empty when the engine object
    // goes, so users test them before use.
    std::map<int, engine::Ref<BallObject>> ballViews;
    std::map<int, engine::Ref<AgentView>> agentViews;
    engine::Ref<RestrictedAreaObject> areaView;
    engine::GameObject* ring = nullptr;
    lockstep::EntityRef chestEntity;
    std::map<std::string, int> skillEffects;
};

TEST_F(WorldMatchTest, AWholeMatchFromTheStartLineThroughBallsChestSkillsAndRingToTheResultPose) {
    // The start line waits until the match is active.
    for (int i = 0; i < 600 && match.F().Global->GamePlayState != sim::QGameplayState::Active; ++i) {
        Tick();
        // The state is read again because the tick just run may have started the match, and then
        // the start line has already left its waiting clip.
        if (match.F().Global->GamePlayState != sim::QGameplayState::Active) {
            ASSERT_TRUE(startAnimation->IsPlaying("Waiting")) << "tick " << tick;
        }
    }
    ASSERT_EQ(match.F().Global->GamePlayState, sim::QGameplayState::Active);
    EXPECT_TRUE(startAnimation->IsPlaying("Start"));
    EXPECT_FALSE(startAnimation->IsPlaying("Waiting"));
    ASSERT_EQ(agentViews.size(), static_cast<std::size_t>(kSlots));
    ASSERT_TRUE(rig->IsTargetPlayer());

    // Balls: a ball in play is revealed, with its spawn and start effects.
    BallObject* playing = nullptr;
    for (int i = 0; i < 600 && !playing; ++i) {
        Tick();
        // The list may hold empty references and balls that are still spawning, so a ball counts
        // only once its view has reached step 2 and its simulation state is at least Play.
        for (const auto& b : balls->ListBalls())
            if (b && b->SpawnStep() == 2 && b->CurrBall() &&
                b->CurrBall()->BallState >= sim::QBallState::Play)
                playing = b.Get();
    }
    ASSERT_NE(playing, nullptr) << "no ball came into play";
    EXPECT_TRUE(playing->m_objRoot->ActiveSelf());
    Tick();
    const Vector3 ballAt = playing->GetTransform()->Position();
    ShootFromAbove(ballAt, 6, "ball");
    EXPECT_TRUE(Near(At(ballAt), kBall)) << "the ball " << Describe(At(ballAt));
    EXPECT_FALSE(Near(At(ballAt + Vector3{2.5f, 0, 0}), kBall)) << "beside it";

    // A chest of the match opened by the followed player: the lid opens, then the emptied chest is
    // posed open.
    ItemBoxObj* chest = PlaceChest();
    Tick();
    const lockstep::EntityRef me = rig->TargetEntity();
    // The followed player stands in its room, far from the chest.
    sim::EventItemBoxAnimation opening;
    opening.Entity = chestEntity;
    opening.TargetPlayer = me;
    opening.IsOpen = true;
    // The event is handed directly to the view, bypassing the dispatcher, so the opening flag can
    // be checked before a tick runs.
    chest->OnEventItemBoxAnimation(opening);
    EXPECT_TRUE(chest->IsOpenChestAni());
    Tick();
    EXPECT_FALSE(chest->IsOpenChestAni()) << "the opener stands 5 units or more away";
    // Writes the finished state into the frame by hand, since no agent really opens this chest;
    // the following tick lets the view notice it.
    match.F().TryGet<sim::ItemBox>(chestEntity)->State = sim::QInteractionState::Complete;
    Tick();
    EXPECT_TRUE(chest->IsOpenChest());
    ShootFromAbove(kChestAt, 8, "open-chest");
    // Seen from above the raised lid covers the body; seen from the side there is a gap under it.
    EXPECT_TRUE(Near(At(kChestAt + Vector3{0, kLidOpenHeight, 0}), kLid)) << Describe(At(kChestAt));
    // Looks level along +z from 6 units in front, at height 1.3. That is between the top of the
    // body at 1.0 and the underside of the raised lid at 1.4. The front faces lie at z offset
    // -0.6, half the depth of 1.2.
    shot->GetTransform()->SetPosition(kChestAt + Vector3{0, 1.3f, -6});
    shot->GetTransform()->SetRotation(engine::Quaternion::Identity());
    Draw();
    if (const char* dir = std::getenv("GAME_SCREENSHOT_DIR"))
        frame.WritePng(std::string(dir) + "/world-open-chest-side.png");
    EXPECT_TRUE(Near(At(kChestAt + Vector3{0, kLidOpenHeight, -0.6f}), kLid)) << "the lid up high";
    EXPECT_FALSE(Near(At(kChestAt + Vector3{0, 1.25f, -0.6f}), kLid)) << "nothing where the closed lid sat";
    EXPECT_TRUE(Near(At(kChestAt + Vector3{0, 0.5f, -0.6f}), kChest)) << "the body below";

    // The ring appears with one warning and closes while the area decreases.
    float firstRadius = -1;
    bool decreased = false;
    for (int i = 0; i < 1200 && !decreased; ++i) {
        Tick();
        if (areaView && areaView->AreaState() != sim::QRestrictedAreaState::None && firstRadius < 0)
            firstRadius = areaView->CurrAreaRadius();
        // Being in the Decrease state is not enough; the radius must have shrunk by more than 0.5.
        // From a first radius of 30, for example, it has to fall below 29.5.
        decreased = areaView && areaView->AreaState() == sim::QRestrictedAreaState::Decrease &&
                    firstRadius > 0 && areaView->CurrAreaRadius() < firstRadius - 0.5f;
    }
    ASSERT_TRUE(decreased) << "the circle never closed in";
    EXPECT_EQ(views.warnings, 1);
    EXPECT_EQ(views.ObjRestrictedArea(), areaView.Get());
    const float r = areaView->CurrAreaRadius();
    // The ring mesh is 2 wide, so its outer radius is 1 and a scale of r puts its edge exactly at
    // the radius of the area. The height scale stays 3 whatever the radius.
    ExpectScale(ring->GetTransform()->LocalScale(), {r, 3, r});
    const Vector3 centre = areaView->GetTransform()->Position();
    // The height grows with the radius to keep the ring in the picture: with a 60 degree field of
    // view, 2.2 r reaches about 2.2 r x 0.577 = 1.27 r from the centre. The sample at 0.985 r lies
    // just within the outer edge.
    ShootFromAbove(centre, r * 2.2f, "ring");
    EXPECT_TRUE(Near(At(centre + Vector3{r * 0.985f, 0, 0}), kRing))
        << "on the ring " << Describe(At(centre + Vector3{r * 0.985f, 0, 0}));
    EXPECT_FALSE(Near(At(centre + Vector3{r * 0.5f, 0, 0}), kRing)) << "inside the ring";

    // Skills were used by the agents, and their effects came from the pool.
    int shownSkills = 0;
    // Adds up all names, because which skills fire depends on the generated input and only the
    // total matters here.
    for (const auto& [name, count] : skillEffects)
        shownSkills += count;
    EXPECT_GT(shownSkills, 0) << "no skill effect was shown in the match";

    // The match ends: back on the lobby stage the own model takes the winner's pose.
    auto* stageObject = engine::GameObject::Create("Lobby");
    stageObject->SetActive(false);
    stageObject->GetTransform()->SetPosition({100, 0, 100});
    auto* stage = stageObject->AddComponent<ObjectLobby>();
    auto* anchor = Child(stageObject, "PlayerPos");
    stage->m_trPlayerPos = anchor->GetTransform();
    auto* lobby = engine::GameObject::Create("LobbyManager")->AddComponent<LobbyManager>();
    lobby->m_objLobby = stage;
    RoundManager::NotifyEndGame result;
    result.Rank = 1;
    // The result has to be stored before SetInGameResult below, which is where the lobby turns it
    // into a pose.
    round->SetEndGameResult(result, false);
    // Clears the match's drawn objects so that none can show up in the last picture. From here
    // only driver.Step runs: a call to Tick would bind views for the surviving balls and the area
    // again.
    for (auto& [index, view] : ballViews)
        if (view) engine::Object::Destroy(view->GetGameObject());
    ballViews.clear();
    balls->Clear();
    engine::Object::Destroy(areaView->GetGameObject());
    // The account's outfit: the body and hair parts.
    const std::vector<std::int32_t> outfit{1001, 1002};
    // The own model must be in place before SetInGameResult, as it is the one that receives the
    // pose.
    manager->m_LobbyPlayerMy = manager->CreateRunPlayerModel(100, false, 0, nullptr, &outfit);
    lobby->SetInGameResult();
    RunPlayerModel* model = manager->LobbyPlayerMy();
    ASSERT_NE(model, nullptr);
    // Read before the engine steps, so the pose must be chosen within SetInGameResult itself; the
    // step after it is for the drawing.
    EXPECT_EQ(model->AniState(), sim::QAnimationState::Win);
    driver.Step();
    const Vector3 standing = anchor->GetTransform()->Position();
    shot->GetTransform()->SetPosition(standing + Vector3{0, 1, -5});
    shot->GetTransform()->SetRotation(engine::Quaternion::Identity());
    Draw();
    if (const char* dir = std::getenv("GAME_SCREENSHOT_DIR"))
        frame.WritePng(std::string(dir) + "/world-result-pose.png");
    EXPECT_TRUE(Near(At(standing + Vector3{0, 0.9f, 0}), model_test::kBodyColor, 20))
        << "the model on the stage " << Describe(At(standing + Vector3{0, 0.9f, 0}));
    EXPECT_TRUE(Near(At(standing + Vector3{2, 1, 0}), kSky)) << "beside it";
}

}  // namespace
}  // namespace client::world_test
