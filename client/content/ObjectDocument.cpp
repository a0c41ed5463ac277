/*
 * Turns JSON object documents into scene objects with components, for bundle templates and bundle
 * scenes. Build checks the whole object tree, creates the objects and only then fills components,
 * because their paths lead into the finished roots. Instantiate copies a prepared object or runs
 * Build under an inactive holder. RegisterScenes leaves a loader with the scene manager, which
 * runs Build with the bundle's assets when the scene is loaded.
 */
#include "client/content/ObjectDocument.h"

#include "client/content/AssetScriptText.h"
#include "platform/content/ContentPath.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Transform.h"
#include "platform/engine/World.h"

namespace VRAXAssets {

namespace {

using Json = nlohmann::ordered_json;

// Checks the tree before anything is created: BuildObject relies on each object having a text name
// and on "children" being an array. The count is shared by all levels, so the cap holds for the
// whole document.
bool CountObjects(const Json& objects, std::size_t& count) {
    if (!objects.is_array()) return false;
    for (const Json& object : objects) {
        if (!object.is_object() || !object.contains("name") || !object["name"].is_string()) return false;
        // Raised before the comparison: object 10000 still passes, object 10001 fails.
        if (++count > ObjectDocument::kMaxObjects) return false;
        if (object.contains("children") && !CountObjects(object["children"], count)) return false;
    }
    return true;
}

// Call only after CountObjects has accepted the tree. An optional member of the wrong type is
// skipped and leaves the new object's default, without failing the document.
engine::GameObject* BuildObject(const Json& object, engine::Transform* parent) {
    engine::GameObject* go = engine::GameObject::Create(object["name"].get<std::string>());
    if (parent) go->GetTransform()->SetParent(parent, false);
    if (const auto it = object.find("tag"); it != object.end() && it->is_string())
        go->SetTag(it->get<std::string>());
    if (const auto it = object.find("layer"); it != object.end() && it->is_number_integer())
        go->SetLayer(it->get<int>());
    if (const auto it = object.find("static"); it != object.end() && it->is_boolean())
        go->SetStatic(it->get<bool>());
    // A text that does not parse as a vector leaves the position as created.
    if (const auto it = object.find("position"); it != object.end() && it->is_string())
        if (const auto p = AssetScriptText::GetVector3(it->get<std::string>()))
            go->GetTransform()->SetLocalPosition(*p);
    if (const auto it = object.find("children"); it != object.end())
        for (const Json& child : *it)
            BuildObject(child, go->GetTransform());
    // Switched off once its children exist, as the engine's own loads do.
    if (const auto it = object.find("active"); it != object.end() && it->is_boolean() && !it->get<bool>())
        go->SetActive(false);
    return go;
}

}  // namespace

bool ObjectDocument::Build(std::string_view text, engine::Transform* parent, const AttachedAssets* attached,
                           std::vector<engine::GameObject*>& roots) {
    // Earlier contents are dropped even when the build then fails.
    roots.clear();
    const auto document = AssetIOUtil::ParseDocument(text);
    std::size_t count = 0;
    // The tests run left to right, each guarding the next. An empty "objects" array passes and
    // gives no roots, which Instantiate rejects but a scene accepts.
    if (!document || !document->is_object() || !document->contains("objects") ||
        !CountObjects((*document)["objects"], count))
        return false;
    // Roots keep the document's order, since component paths are counted from them.
    for (const Json& object : (*document)["objects"])
        roots.push_back(BuildObject(object, parent));
    // Optional; the result stays true however the components turn out.
    if (const auto it = document->find("components"); it != document->end())
        AssetIOUtil::ParseScriptData(nullptr, *it, roots, attached, AssetIOUtil::FitRule::Assignment);
    return true;
}

engine::GameObject* ObjectDocument::Instantiate(const engine::AssetHandle& prefab, engine::Transform* parent,
                                                bool active, const AttachedAssets* attached) {
    if (!prefab || !prefab->IsAlive() || prefab->Type() != engine::AssetType::GameObject) return nullptr;
    if (engine::GameObject* prepared = prefab->PreparedObject()) {
        // The cast gives null when the copy is no GameObject, and that null is returned. The
        // attached assets are not used on this path.
        auto* copy = dynamic_cast<engine::GameObject*>(engine::Object::Instantiate(*prepared, parent));
        if (copy) {
            copy->SetName(prefab->Name());
            // Sets the state either way, whereas a root built below from "active": false stays off
            // even when `active` is true.
            copy->SetActive(active);
        }
        return copy;
    }
    // Built under an inactive holder, so that nothing wakes before its fields are filled.
    engine::GameObject* holder = engine::GameObject::Create("(building)");
    holder->SetActive(false);
    std::vector<engine::GameObject*> roots;
    const std::string text = prefab->Text();
    engine::GameObject* root = nullptr;
    if (Build(text, holder->GetTransform(), attached, roots) && roots.size() == 1) {
        root = roots.front();
        root->GetTransform()->SetParent(parent, false);
        if (!active) root->SetActive(false);
    } else {
        engine::Log::Error("template " + prefab->Name() + " is no object document");
    }
    // An accepted root has been moved out by now; the roots of a document with two or more are
    // still under the holder.
    engine::Object::DestroyImmediate(holder);
    return root;
}

AttachedAssets ObjectDocument::AssetsOf(engine::AssetBundle& bundle) {
    AttachedAssets assets;
    for (const std::string& name : bundle.GetAllAssetNames())
        if (!assets.contains(name))
            if (engine::AssetHandle asset = bundle.LoadAsset(name)) assets.emplace(name, std::move(asset));
    return assets;
}

std::string ObjectDocument::SceneName(std::string_view scene_path) {
    // "Scenes/Lobby.scene" gives "Lobby".
    return engine::ContentPath::FileNameWithoutExtension(scene_path);
}

void ObjectDocument::RegisterScenes(const engine::BundleHandle& bundle) {
    if (!bundle || !bundle->isStreamedSceneBundle()) return;
    for (const std::string& path : bundle->GetAllScenePaths()) {
        // The registered loader holds the bundle weakly, as a strong handle in it would keep the
        // bundle in memory for as long as the scene stays registered.
        std::weak_ptr<engine::AssetBundle> weak = bundle;
        engine::SceneManager::Register(SceneName(path), [weak, path](engine::Scene& scene) {
            // Held until the loader returns, so the bundle cannot go away in the middle of the
            // build.
            const engine::BundleHandle held = weak.lock();
            const auto bytes = held ? held->ReadEntry(path) : std::nullopt;
            if (!bytes) {
                engine::Log::Error("scene " + scene.Name() + ": its bundle is no longer loaded");
                return;
            }
            // Loaded when the scene is, not at registration.
            const AttachedAssets assets = AssetsOf(*held);
            std::vector<engine::GameObject*> roots;
            if (!Build(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), nullptr,
                       &assets, roots))
                engine::Log::Error("scene " + scene.Name() + " is no object document");
        });
    }
}

}  // namespace VRAXAssets
