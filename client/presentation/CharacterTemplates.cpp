/*
 * Builds the character's animator controller, its base model and its bone rig in code. Register
 * hands the two builder functions to the resource system, and the controller is made on first
 * request and then shared. A clip here holds no keyframes but a function of time that finds the
 * arm and head bones by name below the animated object and turns them. The clips and the rig
 * therefore meet only through the names in BoneData, and a bone renamed on one side alone would
 * stop moving.
 */
#include "client/presentation/CharacterTemplates.h"

#include <cmath>
#include <functional>
#include <string_view>

#include "client/presentation/BoneData.h"
#include "client/presentation/LobbyPlayerSMB.h"
#include "client/presentation/NoticeStatePlayerSMB.h"
#include "client/presentation/RunPlayerModel.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Resources.h"

namespace client {

namespace {

using engine::AnimationClip;
using engine::AnimatorConditionMode;
using engine::AnimatorControllerParameterType;
using engine::Vector3;

// Searches depth first, starting with the given transform itself, and returns the first match or
// null. The transform must not be null. With duplicate names, the one met first in child order
// wins.
engine::Transform* FindBone(engine::Transform* t, std::string_view name) {
    if (t->GetGameObject()->Name() == name) return t;
    for (engine::Transform* child : t->Children())
        if (engine::Transform* found = FindBone(child, name)) return found;
    return nullptr;
}

// Replaces the bone's whole local rotation. A missing bone is skipped, so a clip can play on an
// object that has no rig below it.
void SetEuler(engine::GameObject& target, std::string_view bone, Vector3 euler) {
    if (engine::Transform* t = FindBone(target.GetTransform(), bone)) t->SetLocalEulerAngles(euler);
}

// A pose by arm angles (degrees about x for the swing, about z for the raise) and head bow.
using ArmPose = std::function<void(float time, float& swing, float& raise, float& bow)>;

// Wraps an arm pose into a clip. The pose is moved into the clip's closure, so it lives as long as
// the clip does.
std::shared_ptr<const AnimationClip> Clip(std::string name, float length, bool loop, ArmPose pose,
                                          std::vector<engine::AnimationEvent> events = {}) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::move(name);
    clip->length = length;
    clip->loop = loop;
    clip->events = std::move(events);
    clip->pose = [pose = std::move(pose)](engine::GameObject& target, float time) {
        // The angles start from zero at each evaluation, so a pose that sets only the swing also
        // brings the raise and the bow back to zero, and nothing is left over from the previous
        // state.
        float swing = 0, raise = 0, bow = 0;
        pose(time, swing, raise, bow);
        // The left arm hangs on the +x side: a positive turn about z raises it outwards.
        SetEuler(target, BoneData::LUPPERARM_BONENAME, {swing, 0, raise});
        // Both angles are mirrored for the right arm. A swing of 35 turns the left arm by 35 and
        // the right by -35, so they move in opposition, while a raise of 40 lifts both outwards.
        SetEuler(target, BoneData::RUPPERARM_BONENAME, {-swing, 0, -raise});
        SetEuler(target, BoneData::HEAD_BONENAME, {bow, 0, 0});
    };
    return clip;
}

// A pose that ignores time. The angles are captured by value because the function outlives this
// call.
ArmPose Still(float swing = 0, float raise = 0, float bow = 0) {
    return [=](float, float& s, float& r, float& b) {
        s = swing;
        r = raise;
        b = bow;
    };
}

// One full sine wave per period. With amplitude 35 and period 0.6, the swing is 35 at 0.15 s, 0 at
// 0.3 s and -35 at 0.45 s. The period must equal the clip's length, or the arms jump where the
// loop restarts.
ArmPose Swinging(float amplitude, float period) {
    return
        [=](float time, float& s, float&, float&) { s = amplitude * std::sin(time / period * 6.2831853f); };
}

// Parameters come first, then states, then the transitions, which refer to states by the indices
// AddState returned. The order in which transitions are added matters where two can match at once:
// the narrower one goes first.
std::shared_ptr<const engine::AnimatorController> Build() {
    auto c = std::make_shared<engine::AnimatorController>("CharacterController");
    for (const char* trigger :
         {"Run", "Jump", "DoubleJump", "JumpFall", "Reaction", "Swim", "Tired", "SuperJump", "Die",
          "Interaction", "Spawn", "Win", "Defeat", "Parrying", "ParryingOff", "Attack"})
        c->AddParameter(trigger, AnimatorControllerParameterType::Trigger);
    // The default of -1 equals none of the values in the return table below, so an attack without
    // a set value ends in idle.
    c->AddParameter("ReturnAttack", AnimatorControllerParameterType::Int).defaultInt = -1;
    c->AddParameter("LobbyNextAnimation", AnimatorControllerParameterType::Int);
    c->AddParameter("Speed", AnimatorControllerParameterType::Float);
    c->AddParameter("Weapon", AnimatorControllerParameterType::Float);

    // The two steps lie half a cycle apart, 0.3 s of 0.6 here and 0.25 s of 0.5 for the sprint, so
    // footfalls stay even across the loop. The last field tells a run step (0) from a sprint step
    // (1). Changing a clip's length means moving its events too.
    const std::vector<engine::AnimationEvent> steps{{0.2f, "OnRunEvent", 0}, {0.5f, "OnRunEvent", 0}};
    const std::vector<engine::AnimationEvent> sprintSteps{{0.15f, "OnRunEvent", 1}, {0.4f, "OnRunEvent", 1}};
    const int idle =
        c->AddState("Idle", Clip(std::string(RunPlayerModel::IDLE_ANISTATE), 2.0f, true, Still()));
    const int run = c->AddState(
        "Run", Clip(std::string(RunPlayerModel::RUN_ANISTATE), 0.6f, true, Swinging(35, 0.6f), steps));
    const int sprint = c->AddState("Splint", Clip(std::string(RunPlayerModel::SPLINT_ANISTATE), 0.5f, true,
                                                  Swinging(50, 0.5f), sprintSteps));
    const int jump =
        c->AddState("Jump", Clip(std::string(RunPlayerModel::JUMP0_ANISTATE), 0.4f, false, Still(0, 40)));
    const int jumpFront = c->AddState(
        "JumpFront", Clip(std::string(RunPlayerModel::JUMP1_ANISTATE), 0.4f, false, Still(30, 40)));
    const int doubleJump = c->AddState(
        "DoubleJump", Clip(std::string(RunPlayerModel::JUMPAIR_ANISTATE), 0.4f, false, Still(0, 80)));
    const int fall = c->AddState(
        "JumpFall", Clip(std::string(RunPlayerModel::LANDING0_ANISTATE), 0.4f, false, Still(0, 20)));
    const int fallFront = c->AddState(
        "JumpFallFront", Clip(std::string(RunPlayerModel::LANDING1_ANISTATE), 0.4f, false, Still(20, 20)));
    const int tired = c->AddState("Tired", Clip("Tired01", 1.0f, true, Still(0, 0, 35)));
    const int superJump = c->AddState("SuperJump", Clip("SuperJump01", 0.8f, false, Still(0, 170)));
    const int interaction = c->AddState("Interaction", Clip("Interaction01", 1.0f, true, Still(-60, 0, 20)));
    const int reaction = c->AddState(
        "Reaction", Clip(std::string(RunPlayerModel::REACTION_ANISTATE), 0.4f, false, Still(0, 30, -20)));
    const int swim =
        c->AddState("Swim", Clip(std::string(RunPlayerModel::SWIM_ANISTATE), 1.0f, true, Swinging(80, 1.0f)));
    const int win =
        c->AddState("Win", Clip(std::string(RunPlayerModel::RESULT_WIN_ANISTATE), 1.0f, true, Still(0, 150)));
    const int defeat = c->AddState("Defeat", Clip("Defeat01", 1.0f, true, Still(0, 0, 40)));
    const int spawn = c->AddState("Spawn", Clip("Spawn01", 0.5f, false, Still(0, 60)));
    const int die = c->AddState("Die", Clip("Die01", 1.0f, false, Still(0, 0, 60)));
    const int attack = c->AddState("Attack", Clip("Attack01", 0.4f, false, Still(-90, 0)));
    c->AddStateMachineBehaviour<LobbyPlayerSMB>(idle, 4);
    // Must run after the last AddState: a state added below this loop would not get the behaviour.
    for (int state = 0; state < static_cast<int>(c->states().size()); ++state)
        c->AddStateMachineBehaviour<NoticeStatePlayerSMB>(state);

    // Idle and run share the trigger; the speed tells them apart.
    c->AddAnyStateTransition(idle)
        .When(AnimatorConditionMode::If, "Run")
        .When(AnimatorConditionMode::Less, "Speed", 0.1f);
    // The limits overlap slightly on purpose of coverage: a speed of exactly 0.1 fails the strict
    // test for idle but passes this one, so the trigger always finds a state for an ordinary
    // speed.
    c->AddAnyStateTransition(run)
        .When(AnimatorConditionMode::If, "Run")
        .When(AnimatorConditionMode::Greater, "Speed", 0.099f);
    // Goes before the plain jump, which has no speed condition and would also match while moving.
    // The falling pair below follows the same order.
    c->AddAnyStateTransition(jumpFront)
        .When(AnimatorConditionMode::If, "Jump")
        .When(AnimatorConditionMode::Greater, "Speed", 0.099f);
    c->AddAnyStateTransition(jump).When(AnimatorConditionMode::If, "Jump");
    c->AddAnyStateTransition(doubleJump).When(AnimatorConditionMode::If, "DoubleJump");
    c->AddAnyStateTransition(fallFront)
        .When(AnimatorConditionMode::If, "JumpFall")
        .When(AnimatorConditionMode::Greater, "Speed", 0.099f);
    c->AddAnyStateTransition(fall).When(AnimatorConditionMode::If, "JumpFall");
    // States that need nothing but their own trigger and can be entered from any state.
    const std::pair<const char*, int> plain[] = {
        {"Tired", tired},       {"SuperJump", superJump}, {"Interaction", interaction},
        {"Reaction", reaction}, {"Swim", swim},           {"Win", win},
        {"Defeat", defeat},     {"Spawn", spawn},         {"Die", die},
        {"Attack", attack}};
    for (const auto& [trigger, state] : plain)
        c->AddAnyStateTransition(state).When(AnimatorConditionMode::If, trigger);
    // These four need no trigger, so a change of speed alone moves the character between idle, run
    // and sprint.
    c->AddTransition(idle, run).When(AnimatorConditionMode::Greater, "Speed", 0.099f);
    c->AddTransition(run, idle).When(AnimatorConditionMode::Less, "Speed", 0.1f);
    // Both sprint comparisons are strict, so at exactly 1.5 neither fires and the current state
    // holds.
    c->AddTransition(run, sprint).When(AnimatorConditionMode::Greater, "Speed", 1.5f);
    c->AddTransition(sprint, run).When(AnimatorConditionMode::Less, "Speed", 1.5f);
    // When their clip has finished, these go to run even if the character stands still; the run to
    // idle transition then takes over when the speed is below 0.1.
    for (int landing : {fall, fallFront, reaction, spawn})
        c->AddTransition(landing, run).ExitTime(1);
    // After an attack the controller goes back to the locomotion state it was in.
    const std::pair<int, int> returns[] = {{0, run},  {1, jump},      {2, doubleJump},
                                           {3, fall}, {5, superJump}, {6, interaction}};
    for (const auto& [value, state] : returns)
        c->AddTransition(attack, state)
            .ExitTime(1)
            .When(AnimatorConditionMode::Equals, "ReturnAttack", static_cast<float>(value));
    // The fallback for values outside the table. It has no condition beyond the exit time, so it
    // must stay after the conditional returns, or it would compete with them at the same moment.
    c->AddTransition(attack, idle).ExitTime(1);
    return c;
}

// The parent is set without keeping the world pose, and the position is then given in the parent's
// space.
engine::GameObject* Child(engine::GameObject& parent, const char* name, Vector3 local) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->GetTransform()->SetParent(parent.GetTransform(), false);
    go->GetTransform()->SetLocalPosition(local);
    return go;
}

// Offsets add up along the chain: the spine stands at 0.9 + 0.35 = 1.25, the head at 1.8, the
// upper arms at 1.55 and the hands at 0.93 above the root. The names are passed through data(), so
// they must be null-terminated.
void BuildRig(engine::GameObject& root) {
    engine::GameObject* pelvis = Child(root, BoneData::PELVIS_BONENAME.data(), {0, 0.9f, 0});
    engine::GameObject* spine = Child(*pelvis, BoneData::CENTER_BONENAME.data(), {0, 0.35f, 0});
    Child(*spine, BoneData::HEAD_BONENAME.data(), {0, 0.55f, 0});
    for (const bool right : {false, true}) {
        const float side = right ? -1.0f : 1.0f;
        engine::GameObject* upper =
            Child(*spine, right ? BoneData::RUPPERARM_BONENAME.data() : BoneData::LUPPERARM_BONENAME.data(),
                  {0.32f * side, 0.3f, 0});
        engine::GameObject* fore =
            Child(*upper, right ? BoneData::RFOREARM_BONENAME.data() : BoneData::LFOREARM_BONENAME.data(),
                  {0.05f * side, -0.32f, 0});
        Child(*fore, right ? BoneData::RHAND_BONENAME.data() : BoneData::LHAND_BONENAME.data(),
              {0, -0.3f, 0});
    }
}

// Fills the given root but adds no bones; those come from the separate rig resource.
void BuildPlayerModel(engine::GameObject& root) {
    auto* animator = root.AddComponent<engine::Animator>();
    animator->runtimeAnimatorController(CharacterTemplates::Controller());
    engine::GameObject* shadow = Child(root, "Shadow", {0, 0.1f, 0});
    // The scale multiplies the mesh size set below: 0.6 times 1.75 makes the disc 1.05 across.
    shadow->GetTransform()->SetLocalScale({1.75f, 1.75f, 1.75f});
    auto* disc = shadow->AddComponent<engine::MeshRenderer>();
    disc->mesh.type = engine::PrimitiveType::Cylinder;
    disc->mesh.size = {0.6f, 0.005f, 0.6f};
    auto shadowMaterial = std::make_shared<engine::Material>(engine::Shader::Find("Unlit"), "Shadow");
    shadowMaterial->color({0.05f, 0.05f, 0.08f, 1});
    disc->sharedMaterial(std::move(shadowMaterial));
    auto* model = root.AddComponent<RunPlayerModel>();
    model->m_InGameAniController = CharacterTemplates::Controller();
    model->m_objShadow = shadow;
    model->m_clipRun = std::make_shared<engine::AudioClip>(engine::AudioClip{"Footstep_Run", 0.2f});
    model->m_clipSplint = std::make_shared<engine::AudioClip>(engine::AudioClip{"Footstep_Splint", 0.2f});
    // The mask is inverted, so every layer except these three counts as floor, including layers
    // added later.
    model->floorLayerMask = ~engine::Layers::GetMask({"Player", "TargetPlayer", "Ball"});
    // Made anew for each model built, unlike the shared controller, so changing one model's
    // overlay colour leaves the others alone. It starts red with zero alpha.
    auto overlay = std::make_shared<engine::Material>(engine::Shader::Find("Overlay"), "HitOverlay");
    overlay->SetColor("_BaseColor", {1, 0, 0, 0});
    model->m_MatRed = std::move(overlay);
}

}  // namespace

// The static local builds the controller once, on the first call, and keeps it for the rest of the
// program. Being const and shared, it must not hold state of a single character.
std::shared_ptr<const engine::AnimatorController> CharacterTemplates::Controller() {
    static const std::shared_ptr<const engine::AnimatorController> controller = Build();
    return controller;
}

void CharacterTemplates::Register() {
    engine::Resources::Register(PlayerModelPath, BuildPlayerModel);
    engine::Resources::Register(BonePath, BuildRig);
}

}  // namespace client
