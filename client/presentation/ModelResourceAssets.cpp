#include "client/presentation/ModelResourceAssets.h"

#include <functional>
#include <span>
#include <string_view>

#include "client/content/CReferenceManager.h"
#include "client/content/ResourceManager.h"
#include "client/presentation/BoneData.h"
#include "client/presentation/ModelBundleAssets.h"
#include "net/protocol/ProtocolEnums.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Template.h"

namespace client {

namespace {

using engine::PrimitiveType;
using engine::Vector3;
using Osvek::NetworkCommon::ECustomizeType;

// One shape of a stand-in, in the space of the bone it is drawn at (a skinned piece) or of the
// template's root (a piece attached to a bone as a whole).
struct Piece {
    // The name and bone are views that own no text, so they must refer to literals or constants,
    // as the tables below do.
    std::string_view name;
    PrimitiveType type;
    Vector3 size;
    Vector3 center;
    engine::Color color;
    std::string_view bone;  // the root bone of a skinned piece; empty for a plain one
};

constexpr engine::Color kSkin{0.92f, 0.76f, 0.6f, 1};
constexpr engine::Color kCloth{0.3f, 0.42f, 0.7f, 1};
constexpr engine::Color kDark{0.3f, 0.2f, 0.12f, 1};
constexpr engine::Color kMetal{0.72f, 0.74f, 0.8f, 1};
constexpr engine::Color kRed{0.72f, 0.16f, 0.16f, 1};

// Centers are offsets from each piece's bone. The legs, for example, are a box 0.85 tall centred
// 0.45 below the pelvis bone, so they reach from 0.025 to 0.875 beneath it.
constexpr Piece kBaseBody[] = {
    {"Torso", PrimitiveType::Capsule, {0.56f, 0.95f, 0.4f}, {0, 0.02f, 0}, kSkin, BoneData::CENTER_BONENAME},
    {"Head", PrimitiveType::Sphere, {0.42f, 0.42f, 0.42f}, {0, 0.14f, 0}, kSkin, BoneData::HEAD_BONENAME},
    {"Legs", PrimitiveType::Box, {0.42f, 0.85f, 0.3f}, {0, -0.45f, 0}, kSkin, BoneData::PELVIS_BONENAME},
    {"Arm_L",
     PrimitiveType::Capsule,
     {0.16f, 0.62f, 0.16f},
     {0, -0.26f, 0},
     kSkin,
     BoneData::LUPPERARM_BONENAME},
    {"Arm_R",
     PrimitiveType::Capsule,
     {0.16f, 0.62f, 0.16f},
     {0, -0.26f, 0},
     kSkin,
     BoneData::RUPPERARM_BONENAME},
};

// The one shape of every other outfit slot, indexed by ECustomizeType (0 and the base body unused).
constexpr Piece kSlotPieces[] = {
    {"Part", PrimitiveType::Box, {0.15f, 0.15f, 0.15f}, {}, kCloth, {}},
    {"Part", PrimitiveType::Box, {0.15f, 0.15f, 0.15f}, {}, kCloth, {}},
    {"Hair", PrimitiveType::Box, {0.44f, 0.12f, 0.44f}, {0, 0.33f, -0.02f}, kDark, {}},
    {"Face", PrimitiveType::Box, {0.26f, 0.08f, 0.04f}, {0, 0.17f, 0.2f}, kDark, {}},
    {"Beard", PrimitiveType::Box, {0.22f, 0.1f, 0.08f}, {0, 0.02f, 0.17f}, kDark, {}},
    {"Earrings", PrimitiveType::Sphere, {0.07f, 0.07f, 0.07f}, {0.22f, 0.08f, 0}, kMetal, {}},
    {"Mask", PrimitiveType::Box, {0.3f, 0.14f, 0.05f}, {0, 0.1f, 0.21f}, kDark, {}},
    {"Armor", PrimitiveType::Box, {0.6f, 0.55f, 0.44f}, {0, 0.05f, 0}, kCloth, {}},
    {"Shoulder", PrimitiveType::Box, {0.24f, 0.12f, 0.24f}, {0, 0.04f, 0}, kCloth, {}},
    {"Bracelet", PrimitiveType::Cylinder, {0.2f, 0.1f, 0.2f}, {}, kMetal, {}},
    {"Belt", PrimitiveType::Cylinder, {0.5f, 0.1f, 0.36f}, {}, kDark, {}},
    {"Hat", PrimitiveType::Cylinder, {0.5f, 0.25f, 0.5f}, {0, 0.45f, 0}, kCloth, {}},
    {"Part", PrimitiveType::Box, {0.15f, 0.15f, 0.15f}, {}, kCloth, {}},  // weapons have no outfit folder
    {"Part", PrimitiveType::Box, {0.15f, 0.15f, 0.15f}, {}, kCloth, {}},  // nor shields
    {"Cape", PrimitiveType::Box, {0.5f, 0.9f, 0.04f}, {0, -0.25f, -0.24f}, kRed, {}},
};

// By CommonDefine::IngameItemType (0 and unknown types: a small box on the root).
constexpr Piece kItemPieces[] = {
    {"Item", PrimitiveType::Box, {0.15f, 0.15f, 0.15f}, {}, kMetal, {}},
    {"Sword", PrimitiveType::Box, {0.07f, 0.07f, 0.8f}, {0, -0.05f, 0.35f}, kMetal, {}},
    {"Shield", PrimitiveType::Box, {0.06f, 0.5f, 0.42f}, {0.06f, 0, 0}, kCloth, {}},
    {"Helmet", PrimitiveType::Sphere, {0.48f, 0.48f, 0.48f}, {0, 0.2f, 0}, kMetal, {}},
    {"Cloak", PrimitiveType::Box, {0.52f, 0.8f, 0.04f}, {0, -0.2f, -0.25f}, kRed, {}},
    {"Shoes", PrimitiveType::Box, {0.46f, 0.1f, 0.36f}, {0, 0.05f, 0.04f}, kDark, {}},
};

// A sphere 0.9 across, centred 0.45 up, so it rests on the root's origin instead of sinking
// halfway below it.
constexpr Piece kMonsterBody{"Body",        PrimitiveType::Sphere,   {0.9f, 0.9f, 0.9f},
                             {0, 0.45f, 0}, {0.55f, 0.3f, 0.75f, 1}, {}};

// The child stays at the root's origin; the offset goes into the mesh center, not the transform,
// so for a skinned piece it can be read in the space of its bone.
void AddPiece(engine::GameObject& root, const Piece& piece) {
    engine::GameObject* go = engine::GameObject::Create(std::string(piece.name));
    go->GetTransform()->SetParent(root.GetTransform(), false);
    engine::Renderer* renderer = nullptr;
    if (piece.bone.empty()) {
        renderer = go->AddComponent<engine::MeshRenderer>();
    } else {
        // The one bone is both the root and the whole bone list, so the piece follows that bone
        // rigidly.
        auto* skinned = go->AddComponent<engine::SkinnedMeshRenderer>();
        skinned->rootBoneName = piece.bone;
        skinned->boneNames = {std::string(piece.bone)};
        renderer = skinned;
    }
    renderer->mesh.type = piece.type;
    renderer->mesh.size = piece.size;
    renderer->mesh.center = piece.center;
    auto material = std::make_shared<engine::Material>(engine::Shader::Find("Lit"), go->Name());
    material->color(piece.color);
    renderer->sharedMaterial(std::move(material));
}

ModelTemplatePtr Placeholder(const std::string& name, std::function<void(engine::GameObject&)> build) {
    return std::make_shared<CodeModelTemplate>(
        std::make_shared<engine::Template>("Placeholder/" + name, std::move(build)));
}

// The builder keeps the span, not the pieces, and lives on in the template after this function
// returns. Pass only arrays of static lifetime, such as the constant tables above; a local array
// would be gone when a copy is built.
ModelTemplatePtr PiecesTemplate(const std::string& name, std::span<const Piece> pieces) {
    return Placeholder(name, [pieces](engine::GameObject& root) {
        for (const Piece& piece : pieces)
            AddPiece(root, piece);
    });
}

// The template of a built-in scene-object asset: its document's objects with their shapes, or the
// stand-in when the asset holds no object.
ModelTemplatePtr TemplateOrStandIn(const engine::AssetHandle& asset,
                                   const std::function<ModelTemplatePtr()>& standIn) {
    // A null asset yields null even though the request was answered as found, and the getters
    // report that as a failure.
    if (!asset) return nullptr;
    const auto document = asset->Json();
    if (document && document->is_object() && document->contains("objects"))
        return ModelBundleAssets::TemplateOf(asset);
    return standIn();
}

// The slot type of the in-game item rows that name `asset`; 0 when none does.
int ItemTypeOf(const std::string& asset) {
    // Several rows may name the same asset; the first one met in the table's order decides the
    // type. Null rows are skipped.
    for (const auto& [id, row] : VRAX::ReferenceTable::CReferenceManager::Instance().GetRefIngameItems())
        if (row && row->AssetName == asset) return row->Type;
    return 0;
}

}  // namespace

ModelTemplatePtr ModelResourceAssets::PartPlaceholder(int customizeType, const std::string& name) {
    // The base body is the one part made of several pieces, so it is handled before the table of
    // single shapes.
    if (customizeType == static_cast<int>(ECustomizeType::BaseBody)) return PiecesTemplate(name, kBaseBody);
    // The table has 15 entries, so types 1 to 14 pick their own: 14 gives the cape. Zero, a
    // negative type or 15 and above fall back to entry 0, a small box. A new outfit type needs its
    // entry at the matching index.
    const std::size_t slot =
        customizeType > 0 && static_cast<std::size_t>(customizeType) < std::size(kSlotPieces)
            ? static_cast<std::size_t>(customizeType)
            : 0;
    return PiecesTemplate(name, std::span(kSlotPieces).subspan(slot, 1));
}

ModelTemplatePtr ModelResourceAssets::ItemPlaceholder(int itemType, const std::string& name) {
    // With six entries, type 2 gives the shield, while 6 or a negative type gives the small box of
    // entry 0. The 0 that ItemTypeOf returns for an unlisted asset ends there too.
    const std::size_t type = itemType > 0 && static_cast<std::size_t>(itemType) < std::size(kItemPieces)
                                 ? static_cast<std::size_t>(itemType)
                                 : 0;
    return PiecesTemplate(name, std::span(kItemPieces).subspan(type, 1));
}

ModelTemplatePtr ModelResourceAssets::MonsterPlaceholder(const std::string& name) {
    return Placeholder(name, [](engine::GameObject& root) {
        AddPiece(root, kMonsterBody);
        // The monster is its own rig: items and effects find its centre and head.
        for (const auto& [bone, height] :
             {std::pair{BoneData::CENTER_BONENAME, 0.45f}, std::pair{BoneData::HEAD_BONENAME, 0.85f}}) {
            // These are empty objects that carry just a name and a height. The centre matches the
            // middle of the body sphere at 0.45, and the head at 0.85 lies just under its top at
            // 0.9.
            engine::GameObject* go = engine::GameObject::Create(std::string(bone));
            go->GetTransform()->SetParent(root.GetTransform(), false);
            go->GetTransform()->SetLocalPosition({0, height, 0});
        }
    });
}

void ModelResourceAssets::GetCustomizeItem(int type, const std::string& name,
                                           const TemplateCallback& callback) {
    // The outer lambda copies the type and callback, since the answer may come later. The inner
    // one can capture by reference because TemplateOrStandIn calls it before returning and does
    // not keep it.
    VRAXAssets::ResourceManager::GetCustomizeItem(
        type, name, [type, callback](bool found, const std::string& asked, const engine::AssetHandle& asset) {
            if (!callback) return;
            const ModelTemplatePtr made =
                found ? TemplateOrStandIn(asset, [&] { return PartPlaceholder(type, asked); }) : nullptr;
            // Success means that a template was made, not merely that the asset was found.
            callback(made != nullptr, asked, made);
        });
}

void ModelResourceAssets::GetCustomizeItemMaterial(const std::string& name,
                                                   const MaterialCallback& callback) {
    VRAXAssets::ResourceManager::GetCustomizeItemMaterial(
        name, [callback](bool found, const std::string& asked, const engine::AssetHandle& asset) {
            if (!callback) return;
            const MaterialPtr made = found ? ModelBundleAssets::MaterialOf(asset) : nullptr;
            callback(made != nullptr, asked, made);
        });
}

void ModelResourceAssets::GetIngameItem(const std::string& name, const TemplateCallback& callback) {
    VRAXAssets::ResourceManager::GetIngameItem(
        name, [callback](bool found, const std::string& asked, const engine::AssetHandle& asset) {
            if (!callback) return;
            const ModelTemplatePtr made =
                found ? TemplateOrStandIn(asset, [&] { return ItemPlaceholder(ItemTypeOf(asked), asked); })
                      : nullptr;
            callback(made != nullptr, asked, made);
        });
}

void ModelResourceAssets::GetMonster(const std::string& name, const TemplateCallback& callback) {
    VRAXAssets::ResourceManager::GetMonster(
        name, [callback](bool found, const std::string& asked, const engine::AssetHandle& asset) {
            if (!callback) return;
            const ModelTemplatePtr made =
                found ? TemplateOrStandIn(asset, [&] { return MonsterPlaceholder(asked); }) : nullptr;
            callback(made != nullptr, asked, made);
        });
}

}  // namespace client
