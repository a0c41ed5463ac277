#pragma once
// Our document format for the scene objects of bundle templates (".prefab.json") and bundle scenes
// ("Scenes/<name>.scene"):
//
//   {"objects": [{"name": "Room1", "active": true, "static": false, "tag": "Untagged", "layer": 0,
//                 "position": "(0, 0, 0)", "children": [ ...objects... ]}],
//    "components": {"Light#sun": {"pos": "1/0", "data": {"intensity": 0.8}}}}
//
// "objects" are the roots (a template has exactly one); every member but "name" is optional.
// "components" has the form of bundle script data (see AssetIOUtil), with paths counted from the
// roots, and is filled by plain assignment; asset names resolve to the assets of the bundle the
// document came from. Documents are capped like script data, and at kMaxObjects objects.

#include <memory>
#include <string_view>
#include <vector>

#include "client/content/AssetIOUtil.h"
#include "platform/content/AssetBundle.h"

namespace VRAXAssets {

class ObjectDocument {
public:
    static constexpr std::size_t kMaxObjects = 10000;

    // Builds the document's objects (roots under `parent` when given, else at the top of the scene
    // being built or the active scene) and their components. False, with nothing built, for text
    // that is no document or breaks a cap.
    static bool Build(std::string_view text, engine::Transform* parent, const AttachedAssets* attached,
                      std::vector<engine::GameObject*>& roots);
    // A new copy of a template asset under `parent`: a copy of its prepared object when it has one,
    // else built from its document; it wakes only when `active`. None when the asset is no template.
    static engine::GameObject* Instantiate(const engine::AssetHandle& prefab, engine::Transform* parent,
                                           bool active, const AttachedAssets* attached = nullptr);
    // Every asset of the bundle by name, the first of a name winning.
    [[nodiscard]] static AttachedAssets AssetsOf(engine::AssetBundle& bundle);
    // Makes the bundle's scenes loadable by their names (the file stem of each scene path) through
    // the engine's scene manager. A scene whose bundle has gone by then builds nothing.
    static void RegisterScenes(const engine::BundleHandle& bundle);
    // The scene name of a scene path: its file name without extension.
    [[nodiscard]] static std::string SceneName(std::string_view scene_path);
};

}  // namespace VRAXAssets
