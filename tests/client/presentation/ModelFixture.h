/*
 * Sets up what a character model needs to be built and dressed without content files or a running
 * match. ModelKit registers the reference rows, fills FakeModelAssets with primitive templates and
 * coloured materials, installs it and the recording neighbours as the current ones, and then
 * creates the PlayerManager. Models made through that manager send their asset requests to the
 * fake, which logs them and answers at once unless the name is held. ModelFixture adds a headless
 * driver and helpers, while a fixture with a world of its own can take ModelKit alone. TearDownKit
 * must run before the kit is destroyed, because the installed pointers refer to its members.
 */
#pragma once
// A headless world for character models: the character templates, outfit parts, items and a monster
// built in code as plain primitives, a model asset source that answers at once or holds chosen
// names until released, reference rows of our own, recording neighbours and agent views whose
// state a test sets.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/content/CReferenceManager.h"
#include "client/content/ResourceManager.h"
#include "client/presentation/CharacterNeighbours.h"
#include "client/presentation/CharacterTemplates.h"
#include "client/presentation/ModelAssets.h"
#include "client/presentation/PlayerManager.h"
#include "client/presentation/RunPlayerBase.h"
#include "client/presentation/RunPlayerModel.h"
#include "platform/engine/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Renderer.h"

namespace client::model_test {

namespace ref = VRAX::ReferenceTable;

// The hues are kept well apart, because tests that draw tell the parts from one another by hue.
inline const engine::Color kBodyColor{0.95f, 0.55f, 0.15f, 1};
inline const engine::Color kHairColor{0.1f, 0.8f, 0.1f, 1};
inline const engine::Color kPadColor{0.1f, 0.2f, 0.95f, 1};
inline const engine::Color kItemColor{0.95f, 0.9f, 0.1f, 1};
inline const engine::Color kBraceletColor{0.95f, 0.1f, 0.85f, 1};

// A template of one object (and optionally one child) with a renderer.
inline ModelTemplatePtr PrimitiveTemplate(const std::string& name, engine::PrimitiveType type,
                                          engine::Vector3 size, engine::Color color,
                                          const std::vector<std::string>& bones = {},
                                          const std::string& rootBone = {}) {
    // Captures by value, since the builder can run after this function has returned and its
    // reference arguments are gone.
    auto source = std::make_shared<engine::Template>("Test/" + name, [=](engine::GameObject& root) {
        engine::GameObject* mesh = engine::GameObject::Create(name + "_Mesh");
        mesh->GetTransform()->SetParent(root.GetTransform(), false);
        engine::Renderer* renderer = nullptr;
        // Either bones or a root bone makes the mesh skinned; with neither it is a plain mesh
        // carried along by its parent.
        if (!bones.empty() || !rootBone.empty()) {
            auto* skinned = mesh->AddComponent<engine::SkinnedMeshRenderer>();
            skinned->boneNames = bones;
            skinned->rootBoneName = rootBone;
            renderer = skinned;
        } else {
            renderer = mesh->AddComponent<engine::MeshRenderer>();
        }
        renderer->mesh.type = type;
        renderer->mesh.size = size;
        // Each run of the builder makes a material of its own, named after the template.
        auto material = std::make_shared<engine::Material>(engine::Shader::Find("Lit"), name);
        material->color(color);
        renderer->sharedMaterial(std::move(material));
    });
    return std::make_shared<CodeModelTemplate>(std::move(source));
}

// Makes a new lit material on every call, so two calls with the same name share nothing.
inline MaterialPtr ColorMaterial(const std::string& name, engine::Color color) {
    auto material = std::make_shared<engine::Material>(engine::Shader::Find("Lit"), name);
    material->color(color);
    return material;
}

// Answers from its maps; a held name is answered only when released.
class FakeModelAssets final : public ModelAssets {
public:
    // A name missing here is answered with failure and null. That is how a test gets a part that
    // cannot be loaded.
    std::map<std::string, ModelTemplatePtr> templates;
    std::map<std::string, MaterialPtr> materials;
    // Names whose answers wait until Release; one entry holds templates and materials of that name
    // alike.
    std::set<std::string> held;
    std::vector<std::string> requests;  // "T:name", "M:name", "I:name", "X:name" (monster)

    // A type without a customize folder fails at once, even for a held name, because it never
    // reaches Answer. The request is logged all the same.
    void GetCustomizeItem(int type, const std::string& name, const TemplateCallback& callback) override {
        requests.push_back("T:" + name);
        if (!VRAXAssets::ResourceManager::CustomizeFolder(type)) {
            callback(false, name, nullptr);
            return;
        }
        AnswerTemplate(name, callback);
    }
    void GetCustomizeItemMaterial(const std::string& name, const MaterialCallback& callback) override {
        requests.push_back("M:" + name);
        // The lookup happens when the answer is given, not when it is asked for, so a test can add
        // or remove the material while the name is held. The name and callback are copied because
        // they must last until then.
        Answer(name, [this, name, callback] {
            const auto found = materials.find(name);
            callback(found != materials.end(), name, found != materials.end() ? found->second : nullptr);
        });
    }
    void GetIngameItem(const std::string& name, const TemplateCallback& callback) override {
        requests.push_back("I:" + name);
        AnswerTemplate(name, callback);
    }
    void GetMonster(const std::string& name, const TemplateCallback& callback) override {
        requests.push_back("X:" + name);
        AnswerTemplate(name, callback);
    }

    // Answers every held request of `name`, in request order.
    void Release(const std::string& name) {
        // The hold ends first, so that a callback below asking for the same name again is answered
        // at once.
        held.erase(name);
        // The answers are taken out of the waiting list before any of them runs, because a
        // callback may request another held name and so change that list. With a, b, a waiting,
        // releasing a leaves b and runs the two others in order.
        std::vector<std::function<void()>> due;
        for (auto it = m_waiting.begin(); it != m_waiting.end();)
            if (it->first == name) {
                due.push_back(std::move(it->second));
                it = m_waiting.erase(it);
            } else {
                ++it;
            }
        for (auto& answer : due)
            answer();
    }
    // Counts exact matches with the prefix included, so "T:Body" does not count a request for the
    // material Mat_Body.
    [[nodiscard]] int RequestCount(const std::string& request) const {
        return static_cast<int>(std::count(requests.begin(), requests.end(), request));
    }

private:
    void AnswerTemplate(const std::string& name, const TemplateCallback& callback) {
        Answer(name, [this, name, callback] {
            const auto found = templates.find(name);
            callback(found != templates.end(), name, found != templates.end() ? found->second : nullptr);
        });
    }
    // A name that is not held is answered before the Get call returns, so callers must cope with a
    // callback that runs inside their own request.
    void Answer(const std::string& name, std::function<void()> answer) {
        if (held.contains(name))
            m_waiting.emplace_back(name, std::move(answer));
        else
            answer();
    }
    // Kept in request order, which Release relies on. An answer that is never released is dropped
    // along with this object.
    std::vector<std::pair<std::string, std::function<void()>>> m_waiting;
};

// The parent is kept as the name of its object, empty when there is none. A disable leaves both
// parent and euler empty.
struct EffectCall {
    std::string what;  // "disable" or "show"
    sim::QEffectTypes type;
    lockstep::EntityRef entity;
    std::string parent;
    engine::Vector3 euler;
};

// Questions are answered from fields a test sets, and commands are only appended to lists, so a
// test can check what was asked for and in which order.
class RecordingNeighbours final : public CharacterNeighbours {
public:
    std::map<lockstep::EntityRef, lockstep::EntityRef> ballTargets;  // agent -> target of its room's ball
    lockstep::EntityRef cameraTarget = lockstep::EntityRef::None;
    std::vector<RunPlayerBase*> cameraTargets;
    std::vector<EffectCall> effects;
    std::vector<std::string> clips;

    // None is never the target, even though cameraTarget starts as None; without the first
    // condition an unset entity would match an unset camera.
    bool CameraIsTarget(lockstep::EntityRef entity) const override {
        return entity != lockstep::EntityRef::None && entity == cameraTarget;
    }
    // Turns true with the first CameraSetTarget and does not depend on cameraTarget, which a test
    // sets separately.
    bool CameraIsTargetPlayer() const override { return !cameraTargets.empty(); }
    void CameraSetTarget(RunPlayerBase* player) override { cameraTargets.push_back(player); }
    // A null clip is still recorded, as an empty name, so the number of calls stays right.
    void PlayEffectClip(const std::shared_ptr<const engine::AudioClip>& clip, std::uint8_t) override {
        clips.push_back(clip ? clip->name : "");
    }
    void DisableEffect(sim::QEffectTypes type, lockstep::EntityRef entity) override {
        effects.push_back({"disable", type, entity, "", {}});
    }
    void ShowEffect(sim::QEffectTypes type, engine::Transform* parent, engine::Vector3, engine::Vector3 euler,
                    lockstep::EntityRef entity, std::uint8_t) override {
        effects.push_back({"show", type, entity, parent ? parent->GetGameObject()->Name() : "", euler});
    }
    // An agent without an entry gives no value, which differs from an entry that holds None.
    std::optional<lockstep::EntityRef> RoomBallTarget(lockstep::EntityRef agent) const override {
        const auto found = ballTargets.find(agent);
        return found == ballTargets.end() ? std::nullopt : std::optional(found->second);
    }
};

// An agent view without a simulation behind it. Alive, Failed and Success each make one of the
// last three answers true; any other state makes them all false.
class FakeView final : public RunPlayerBase {
public:
    lockstep::EntityRef entity;
    std::int64_t pid = 0;
    sim::QAgentState state = sim::QAgentState::Alive;
    bool grounded = true;

    lockstep::EntityRef Entity() const override { return entity; }
    std::int64_t PID() const override { return pid; }
    sim::QAgentState AgentState() const override { return state; }
    std::uint8_t RoomID() const override { return 1; }
    bool IsGrounded() const override { return grounded; }
    bool IsFailed() const override { return state == sim::QAgentState::Failed; }
    bool IsSuccess() const override { return state == sim::QAgentState::Success; }
    bool IsActive() const override { return state == sim::QAgentState::Alive; }
};

// The tables take shared pointers to constant rows, so a row is finished first and then moved into
// one.
template <class Row>
std::shared_ptr<const Row> Make(Row row) {
    return std::make_shared<const Row>(std::move(row));
}

// Reference rows of the outfit and item tests.
inline void RegisterRows() {
    auto& tables = ref::CReferenceManager::Instance();
    // Both ids lead to rows registered below: 100 is the Sword and 1001 the Body.
    ASSERT_TRUE(
        tables.RegisterRefCommonConfig({Make(ref::CRefCommonConfig{"GameStartIngameItemID", "100"}),
                                        Make(ref::CRefCommonConfig{"GameStartCustomizeItemID", "1001"})}));
    // The right side is empty by default, so a part with one shape names only its left prefab and
    // material.
    const auto part = [](std::int32_t id, std::uint8_t type, const std::string& l, const std::string& lm,
                         const std::string& r = {}, const std::string& rm = {}) {
        ref::CRefCustomizeParts row{};
        row.ID = id;
        row.Type = type;
        row.PrefabName_L = l;
        row.MaterialName_L = lm;
        row.PrefabName_R = r;
        row.MaterialName_R = rm;
        return Make(row);
    };
    // Some rows are there for their edge cases: the Mask's material "0" matches no material of the
    // kit, and the Weapon has no template, so its request fails.
    ASSERT_TRUE(tables.RegisterRefCustomizeParts({
        part(1001, 1, "Body", "Mat_Body"),
        part(1002, 2, "Hair", "Mat_Hair"),
        part(1003, 2, "Hair_Long", "Mat_Hair"),  // shares its material with 1002
        part(1006, 6, "Mask", "0"),
        part(1008, 8, "Pad_L", "Mat_Pad", "Pad_R", "Mat_Pad"),
        part(1009, 8, "Pad_L", "Mat_Pad", "Pad_L", "Mat_Pad"),  // right copy names the left one
        part(1010, 9, "Bracelet_L", "Mat_Bracelet", "Bracelet_R", "Mat_Bracelet"),
        part(1012, 12, "Weapon", "Mat_Pad"),
    }));
    const auto item = [](std::int32_t id, std::uint8_t type, const std::string& asset) {
        ref::CRefIngameItem row{};
        row.ID = id;
        row.Type = type;
        row.AssetName = asset;
        return Make(row);
    };
    // Two helmets share type 3, so one can be tried in place of the other. The Trinket has type 0
    // and no template.
    ASSERT_TRUE(tables.RegisterRefIngameItem({item(100, 1, "Sword"), item(101, 2, "Shield"),
                                              item(102, 3, "Helmet"), item(103, 3, "Helmet_Horned"),
                                              item(105, 0, "Trinket"), item(107, 7, "Odd")}));
    // The kit makes no template named Slime, so GetMonster reports failure until a test adds one.
    ref::CRefMonster slime{};
    slime.ID = 1;
    slime.Asset = "Slime";
    ASSERT_TRUE(tables.RegisterRefMonster({Make(slime)}));
}

// The parts, rows and neighbours of a model test, installed in the current world.
class ModelKit {
protected:
    // Needs an engine world that already exists. The rows, assets and neighbours go in before the
    // PlayerManager is made, so that they are in place whenever it first asks for them.
    void SetUpKit() {
        CharacterTemplates::Register();
        RegisterRows();
        const std::vector<std::string> bodyBones{"Bip001 Pelvis", "Bip001 Spine1", "Bip001 Head"};
        assets.templates["Body"] =
            PrimitiveTemplate("Body", engine::PrimitiveType::Capsule, {0.55f, 1.3f, 0.4f}, kBodyColor,
                              bodyBones, "Bip001 Spine1");
        assets.templates["Hair"] =
            PrimitiveTemplate("Hair", engine::PrimitiveType::Sphere, {0.5f, 0.5f, 0.5f}, kHairColor);
        assets.templates["Hair_Long"] =
            PrimitiveTemplate("Hair_Long", engine::PrimitiveType::Box, {0.5f, 0.7f, 0.5f}, kHairColor);
        assets.templates["Mask"] =
            PrimitiveTemplate("Mask", engine::PrimitiveType::Box, {0.3f, 0.2f, 0.1f}, kPadColor);
        // Bracelets share the pads' shape and colour here; only Mat_Bracelet sets them apart.
        for (const char* name : {"Pad_L", "Pad_R", "Bracelet_L", "Bracelet_R"})
            assets.templates[name] =
                PrimitiveTemplate(name, engine::PrimitiveType::Box, {0.25f, 0.15f, 0.25f}, kPadColor);
        for (const char* name : {"Sword", "Shield", "Helmet", "Helmet_Horned", "Odd"})
            assets.templates[name] =
                PrimitiveTemplate(name, engine::PrimitiveType::Box, {0.1f, 0.6f, 0.1f}, kItemColor);
        assets.materials["Mat_Body"] = ColorMaterial("Mat_Body", kBodyColor);
        assets.materials["Mat_Hair"] = ColorMaterial("Mat_Hair", kHairColor);
        assets.materials["Mat_Pad"] = ColorMaterial("Mat_Pad", kPadColor);
        assets.materials["Mat_Bracelet"] = ColorMaterial("Mat_Bracelet", kBraceletColor);
        // Both calls are given the address of a member, so the kit still owns these objects and
        // TearDownKit has to withdraw them.
        ModelAssets::Set(&assets);
        CharacterNeighbours::Set(&neighbours);
        manager = engine::GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
    }
    void TearDownKit() {
        ModelAssets::Set(nullptr);
        CharacterNeighbours::Set(nullptr);
    }

    FakeModelAssets assets;
    RecordingNeighbours neighbours;
    // Belongs to its game object in the engine world, not to the kit.
    PlayerManager* manager = nullptr;
};

class ModelFixture : public ::testing::Test, protected ModelKit {
protected:
    void SetUp() override { SetUpKit(); }
    void TearDown() override { TearDownKit(); }

    // A hidden model made as the roster makes one, without items and with the given parts.
    RunPlayerModel* Dressed(const std::vector<std::int32_t>& parts, std::int64_t pid = 42) {
        // An empty list rather than a null pointer, which states outright that the model carries
        // no items.
        const std::vector<IngameItemRow> noItems;
        return manager->CreateRunPlayerModel(pid, true, 0, &noItems, &parts);
    }
    FakeView* View(std::int64_t pid, lockstep::EntityRef entity) {
        // The pid becomes part of the object's name, so pid 42 gives View42 and views can be told
        // apart.
        auto* view = engine::GameObject::Create("View" + std::to_string(pid))->AddComponent<FakeView>();
        view->pid = pid;
        view->entity = entity;
        return view;
    }
    static std::string ParentName(const engine::Ref<engine::Transform>& t) {
        // A missing or destroyed transform and one without a parent all give an empty name, so a
        // test can compare without checking first.
        return t && t->Parent() ? t->Parent()->GetGameObject()->Name() : "";
    }

    // Constructed before SetUp runs, which gives SetUpKit its world. As a member of the derived
    // class it is destroyed ahead of the ModelKit base, so the fake assets and neighbours outlive
    // it.
    engine::HeadlessDriver driver;
};

}  // namespace client::model_test
