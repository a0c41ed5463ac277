/*
 * Turns bundle assets into model templates and materials. A request resolves the bare name to a
 * full one, asks the resource manager for the asset, and converts the answer in a lambda before
 * calling the requester back. For a template, the asset's object tree is built once, given
 * renderers from its "shape" members, and stored on the asset as its prepared object. Later
 * requests for the same asset reuse that object.
 */
#include "client/presentation/ModelBundleAssets.h"

#include <nlohmann/json.hpp>

#include "client/content/AssetManager.h"
#include "client/content/AssetScriptText.h"
#include "client/content/ObjectDocument.h"
#include "client/content/ResourceManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Renderer.h"

namespace client {

namespace {

using Json = nlohmann::ordered_json;
using VRAXAssets::AssetEnum;
using VRAXAssets::ResourceManager;

// The match is exact, including case. An unknown name gives no value, and AddShape then keeps the
// mesh type the renderer came with.
std::optional<engine::PrimitiveType> ShapeType(std::string_view name) {
    static constexpr std::pair<std::string_view, engine::PrimitiveType> kTypes[] = {
        {"Capsule", engine::PrimitiveType::Capsule}, {"Sphere", engine::PrimitiveType::Sphere},
        {"Box", engine::PrimitiveType::Box},         {"Cylinder", engine::PrimitiveType::Cylinder},
        {"Ring", engine::PrimitiveType::Ring},       {"Quad", engine::PrimitiveType::Quad}};
    for (const auto& [text, type] : kTypes)
        if (text == name) return type;
    return std::nullopt;
}

// A missing key and a value that is not a string both read as empty text, so callers treat a
// wrongly typed member as an absent one.
std::string TextOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Adds the renderer that one "shape" member describes to `go`.
void AddShape(engine::GameObject& go, const Json& shape) {
    engine::Renderer* renderer = nullptr;
    const bool particles = shape.value("particles", false);
    const std::string root = TextOf(shape, "root");
    const auto bones = shape.find("bones");
    // The order decides the renderer: "particles" wins even when a root or bones are given.
    // Otherwise a root name or a "bones" array, even an empty one, makes a skinned renderer, and
    // anything else a plain mesh.
    if (particles) {
        go.AddComponent<engine::ParticleSystem>();
        renderer = go.AddComponent<engine::ParticleSystemRenderer>();
    } else if (!root.empty() || (bones != shape.end() && bones->is_array())) {
        auto* skinned = go.AddComponent<engine::SkinnedMeshRenderer>();
        skinned->rootBoneName = root;
        // Entries that are not strings are dropped without leaving a gap, so positions in
        // boneNames can differ from those in the document.
        if (bones != shape.end() && bones->is_array())
            for (const Json& bone : *bones)
                if (bone.is_string()) skinned->boneNames.push_back(bone.get<std::string>());
        renderer = skinned;
    } else {
        renderer = go.AddComponent<engine::MeshRenderer>();
    }
    if (!renderer) return;
    // Type, size and center are each applied only when their text yields a value; otherwise the
    // renderer keeps its own.
    if (const auto type = ShapeType(TextOf(shape, "type"))) renderer->mesh.type = *type;
    if (const auto size = VRAXAssets::AssetScriptText::GetVector3(TextOf(shape, "size")))
        renderer->mesh.size = *size;
    if (const auto center = VRAXAssets::AssetScriptText::GetVector3(TextOf(shape, "center")))
        renderer->mesh.center = *center;
    // The material is assigned even without a color, so the renderer does not depend on that
    // member being present.
    auto material =
        std::make_shared<engine::Material>(engine::Shader::Find(particles ? "Particles" : "Lit"), go.Name());
    if (const auto color = VRAXAssets::AssetScriptText::GetColor(TextOf(shape, "color")))
        material->color(*color);
    renderer->sharedMaterial(std::move(material));
}

// Walks the document's object tree beside the built one.
void AddShapes(engine::GameObject& go, const Json& object) {
    if (const auto shape = object.find("shape"); shape != object.end() && shape->is_object())
        AddShape(go, *shape);
    const auto children = object.find("children");
    if (children == object.end() || !children->is_array()) return;
    // Document children and built children are paired by index, which relies on the tree having
    // been built in document order. AddShape adds components but no child objects, so the pairing
    // holds during the walk. With three entries in the document and two built children, the third
    // entry is passed over.
    const auto& built = go.GetTransform()->Children();
    for (std::size_t i = 0; i < children->size() && i < built.size(); ++i)
        AddShapes(*built[i]->GetGameObject(), (*children)[i]);
}

// A scene-object asset of a bundle, copied from its prepared object.
class DocumentModelTemplate final : public ModelTemplate {
public:
    // The asset must not be null, since Name() uses it unchecked; TemplateOf rejects a null handle
    // before making one of these.
    explicit DocumentModelTemplate(engine::AssetHandle asset) : m_asset(std::move(asset)) {}
    [[nodiscard]] std::string Name() const override { return m_asset->Name(); }
    [[nodiscard]] engine::GameObject* Instantiate(engine::Transform* parent) const override {
        return VRAXAssets::ObjectDocument::Instantiate(m_asset, parent, true);
    }

private:
    engine::AssetHandle m_asset;
};

// The bundle's full name of a bare asset name; empty without an asset manager.
std::string FullName(const std::string& name) {
    const VRAXAssets::AssetManager* manager = VRAXAssets::AssetManager::Instance();
    return manager ? manager->GetFullAssetNameFromLookup(name, "") : std::string();
}

}  // namespace

// The handle must be present, alive and of a scene object, or the result is null, which the
// callers report as failure.
ModelTemplatePtr ModelBundleAssets::TemplateOf(const engine::AssetHandle& asset) {
    if (!asset || !asset->IsAlive() || asset->Type() != engine::AssetType::GameObject) return nullptr;
    // This check keeps the shapes from being added a second time: an asset that already has a
    // prepared object goes straight to the new template.
    if (!asset->PreparedObject()) {
        engine::GameObject* prepared = VRAXAssets::ObjectDocument::Instantiate(asset, nullptr, false);
        if (!prepared) return nullptr;
        const auto document = asset->Json();
        // The checks run from outside in, so the first entry is read only from a non-empty array.
        // Shapes come from that entry alone, taken as the root. Without one, the prepared object
        // is still kept, just with no renderers added here.
        if (document && document->contains("objects") && (*document)["objects"].is_array() &&
            !(*document)["objects"].empty())
            AddShapes(*prepared, (*document)["objects"][0]);
        // The asset goes on referring to this object for later copies, so it has to outlive a
        // scene change. It is stored only after its shapes are in place.
        engine::Object::DontDestroyOnLoad(prepared);
        asset->SetPreparedObject(prepared);
    }
    return std::make_shared<DocumentModelTemplate>(asset);
}

MaterialPtr ModelBundleAssets::MaterialOf(const engine::AssetHandle& asset) {
    if (!asset || !asset->IsAlive() || asset->Type() != engine::AssetType::Material) return nullptr;
    const auto document = asset->Json();
    if (!document || !document->is_object()) return nullptr;
    auto shader = engine::Shader::Find(TextOf(*document, "shader"));
    if (!shader) shader = engine::Shader::Find("Lit");
    // The document's own name is preferred; the asset's name serves when that is missing or empty.
    const std::string name = TextOf(*document, "name");
    auto material =
        std::make_shared<engine::Material>(std::move(shader), name.empty() ? asset->Name() : name);
    if (const auto color = VRAXAssets::AssetScriptText::GetColor(TextOf(*document, "color")))
        material->color(*color);
    return material;
}

// A name that cannot be resolved is reported as a failure before this call returns, so a requester
// must be ready for its callback to run inside the request.
void ModelBundleAssets::LoadTemplate(const std::string& name, const TemplateCallback& callback) {
    const std::string full = FullName(name);
    if (full.empty()) {
        if (callback) callback(false, name, nullptr);
        return;
    }
    // The lambda holds copies of the name and callback because the answer may arrive after the
    // caller's references are gone.
    ResourceManager::AssetBundleLoad(
        full, AssetEnum::CostumeShape,
        VRAXAssets::MakeCallback<bool, const std::string&, AssetEnum, engine::AssetHandle>(
            [name, callback](bool is_default, const std::string&, AssetEnum,
                             const engine::AssetHandle& asset) {
                // An answer flagged as default is dropped without a callback. Any other answer is
                // passed on, and it counts as success only if a template could be made from it.
                if (is_default || !callback) return;
                const ModelTemplatePtr made = TemplateOf(asset);
                // The requester gets back the bare name it asked for, not the full one, so it can
                // match the answer to its request.
                callback(made != nullptr, name, made);
            }));
}

void ModelBundleAssets::GetCustomizeItem(int type, const std::string& name,
                                         const TemplateCallback& callback) {
    // The type only decides whether the request is allowed; the asset itself is found by name
    // alone.
    if (!ResourceManager::CustomizeFolder(type)) {
        if (callback) callback(false, name, nullptr);
        return;
    }
    LoadTemplate(name, callback);
}

// In-game items go through the same request as outfit parts, under the CostumeShape category, and
// so do monsters below.
void ModelBundleAssets::GetIngameItem(const std::string& name, const TemplateCallback& callback) {
    LoadTemplate(name, callback);
}

void ModelBundleAssets::GetMonster(const std::string& name, const TemplateCallback& callback) {
    LoadTemplate(name, callback);
}

// Follows the same steps as LoadTemplate, but asks under the CostumeMat category and converts with
// MaterialOf, so an asset of another type is reported as a failure.
void ModelBundleAssets::GetCustomizeItemMaterial(const std::string& name, const MaterialCallback& callback) {
    const std::string full = FullName(name);
    if (full.empty()) {
        if (callback) callback(false, name, nullptr);
        return;
    }
    ResourceManager::AssetBundleLoad(
        full, AssetEnum::CostumeMat,
        VRAXAssets::MakeCallback<bool, const std::string&, AssetEnum, engine::AssetHandle>(
            [name, callback](bool is_default, const std::string&, AssetEnum,
                             const engine::AssetHandle& asset) {
                if (is_default || !callback) return;
                const MaterialPtr made = MaterialOf(asset);
                callback(made != nullptr, name, made);
            }));
}

}  // namespace client
