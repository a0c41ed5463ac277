/*
 * Builds the ball, chest, dropped item and restricted area objects in code and offers them to the
 * match's entity views. Register stores one builder per resource path, then loads each path into a
 * view kind tied to a simulation type, so the builders must be registered before the kinds are
 * made. Each builder puts an EntityViewLink on its root. When a view is bound, LinkToEntity looks
 * up that link, gives it the view's entity and forwards the view's instantiated and destroyed
 * events to it.
 */
#include "apps/client/MatchWorldViews.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "client/presentation/BallObject.h"
#include "client/presentation/EntityView.h"
#include "client/presentation/EntityViewLink.h"
#include "client/presentation/InGameItem.h"
#include "client/presentation/ItemBoxObj.h"
#include "client/presentation/MatchEntityViewUpdater.h"
#include "client/presentation/MatchViewTemplates.h"
#include "client/presentation/RestrictedAreaObject.h"
#include "platform/engine/Animation.h"
#include "platform/engine/AnimationClip.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Shader.h"
#include "simulation/Ball.h"
#include "simulation/DropInGameItem.h"
#include "simulation/ItemBox.h"
#include "simulation/RestrictedArea.h"

namespace client::app {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

// The lids of the chest looks by rarity: common, rare, epic, legendary.
constexpr std::array<Color, 4> kLidColors{
    {{0.8f, 0.8f, 0.8f, 1}, {0.2f, 0.45f, 0.95f, 1}, {0.7f, 0.2f, 0.85f, 1}, {0.95f, 0.85f, 0.1f, 1}}};

GameObject* Child(GameObject& parent, const std::string& name) {
    GameObject* child = GameObject::Create(name);
    child->GetTransform()->SetParent(parent.GetTransform(), false);
    return child;
}

// The size goes into the mesh, not the transform, which leaves the scale free for later use. Each
// call makes its own material, so recolouring one shape does not touch another built here.
GameObject* Shape(GameObject& parent, const std::string& name, engine::PrimitiveType type, Vector3 size,
                  Color color) {
    GameObject* go = Child(parent, name);
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    renderer->mesh.type = type;
    renderer->mesh.size = size;
    auto material = std::make_shared<engine::Material>(engine::Shader::Find("Lit"), name);
    material->color(color);
    renderer->sharedMaterial(std::move(material));
    return go;
}

// Both spheres hang under one body object, so moving or hiding that body affects them together.
// The target sphere is a tenth larger than the normal one and encloses it.
void BuildBall(GameObject& root) {
    root.AddComponent<EntityViewLink>();
    GameObject* body = Child(root, "Root");
    auto* ball = root.AddComponent<BallObject>();
    ball->m_objRoot = body;
    ball->m_objNormal =
        Shape(*body, "Normal", engine::PrimitiveType::Sphere, {1, 1, 1}, MatchWorldViews::kBallColor);
    ball->m_objTarget = Shape(*body, "Target", engine::PrimitiveType::Sphere, {1.1f, 1.1f, 1.1f},
                              MatchWorldViews::kBallTargetColor);
}

// The pose looks the lid up by name on the object it is given, so the clip holds no pointer to one
// chest; an object without a "Lid" child is left alone. Height runs linearly and stops at the end
// value: from 1 to 2, half of kLidSeconds gives 1.5, and any later time gives 2.
std::shared_ptr<engine::AnimationClip> LidClip(const std::string& name, float from, float to) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = name;
    clip->length = MatchWorldViews::kLidSeconds;
    clip->pose = [from, to](GameObject& look, float time) {
        if (engine::Transform* lid = look.GetTransform()->Find("Lid"))
            lid->SetLocalPosition(
                {0, from + (to - from) * std::min(time / MatchWorldViews::kLidSeconds, 1.0f), 0});
    };
    return clip;
}

void BuildChest(GameObject& root) {
    root.AddComponent<EntityViewLink>();
    auto* chest = root.AddComponent<ItemBoxObj>();
    // Rarity counts from 1 while the colour table counts from 0, so rarity 4 takes kLidColors[3].
    // A further colour in the table adds a further look.
    for (int rarity = 1; rarity <= static_cast<int>(kLidColors.size()); ++rarity) {
        GameObject* look = Child(root, "Rarity" + std::to_string(rarity));
        Shape(*look, "Body", engine::PrimitiveType::Box, {1.6f, 1, 1.2f}, MatchWorldViews::kChestColor)
            ->GetTransform()
            ->SetLocalPosition({0, 0.5f, 0});
        // LidClip finds this child by the name "Lid", so the two must stay the same. It starts at
        // the shut height, where the "Open" clip begins, so opening starts without a jump.
        Shape(*look, "Lid", engine::PrimitiveType::Box, {1.6f, 0.2f, 1.2f}, kLidColors[rarity - 1])
            ->GetTransform()
            ->SetLocalPosition({0, MatchWorldViews::kLidShut, 0});
        auto open = LidClip("Open", MatchWorldViews::kLidShut, MatchWorldViews::kLidOpen);
        auto close = LidClip("Close", MatchWorldViews::kLidOpen, MatchWorldViews::kLidShut);
        auto* animation = look->AddComponent<engine::Animation>();
        animation->playAutomatically = false;
        animation->AddClip(open, "Open");
        animation->AddClip(close, "Close");
        // The close clip comes before the open clip. Both have the same type, so swapping them
        // would still compile but reverse the lid's movement.
        chest->chestList.push_back({rarity, look, animation, close, open});
        // Every look starts hidden, so no chest shape shows until one look is activated.
        look->SetActive(false);
    }
}

void BuildDropItem(GameObject& root) {
    root.AddComponent<EntityViewLink>();
    root.AddComponent<InGameItem>();
}

// The ring mesh is 2 across, so its radius is 1 and a horizontal scale of 30 gives a radius of 30.
void BuildRestrictedArea(GameObject& root) {
    root.AddComponent<EntityViewLink>();
    // A unit ring the view scales to the safe area's radius.
    GameObject* ring =
        Shape(root, "Ring", engine::PrimitiveType::Ring, {2, 0.02f, 2}, MatchWorldViews::kRingColor);
    auto* area = root.AddComponent<RestrictedAreaObject>();
    area->m_objRoot = ring;
}

// The view's entity link takes the entity the updater bound, and passes on its notifications.
void LinkToEntity(EntityView& view, sim::Frame& /*frame*/) {
    EntityViewLink* link = view.GetComponent<EntityViewLink>();
    if (!link) return;
    link->EntityRef = view.EntityRef;
    if (auto* area = view.GetComponent<RestrictedAreaObject>()) area->m_EntityView = link;
    // The callback holds a Ref and tests it before use, since the event can fire after the link is
    // gone.
    view.OnEntityInstantiated.Add([ref = engine::Ref<EntityViewLink>(link)](lockstep::Runner*) {
        if (ref) ref->NotifyInstantiated();
    });
    view.OnEntityDestroyed.Add([ref = engine::Ref<EntityViewLink>(link)](lockstep::Runner*) {
        if (ref) ref->NotifyDestroyed();
    });
}

template <class T>
MatchEntityViewUpdater::ViewKind Kind(const std::string& name, const char* path) {
    // The path is loaded right here, so its builder has to be registered already.
    MatchEntityViewUpdater::ViewKind kind =
        MatchEntityViewUpdater::KindOf<T>(name, engine::Resources::Load(path));
    kind.onBound = LinkToEntity;
    return kind;
}

}  // namespace

void MatchWorldViews::Register() {
    engine::Resources::Register(BallPath, BuildBall);
    engine::Resources::Register(ChestPath, BuildChest);
    engine::Resources::Register(DropItemPath, BuildDropItem);
    engine::Resources::Register(RestrictedAreaPath, BuildRestrictedArea);
    // Assignment replaces the whole list, so a repeated call does not add the kinds twice.
    MatchViewTemplates::otherKinds() = {Kind<sim::Ball>("Ball", BallPath),
                                        Kind<sim::ItemBox>("Chest", ChestPath),
                                        Kind<sim::DropInGameItem>("DropItem", DropItemPath),
                                        Kind<sim::RestrictedArea>("RestrictedArea", RestrictedAreaPath)};
}

// Only the list of kinds is emptied; the builders stay registered under their paths.
void MatchWorldViews::Unregister() {
    MatchViewTemplates::otherKinds().clear();
}

}  // namespace client::app
