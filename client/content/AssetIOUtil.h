#pragma once
// The bundle script data reader. A template or scene from a bundle carries its script components as
// a JSON document on an AssetBundleEtcData component:
//
//   {"Type[#tag]": {"pos": "0/1", "data": {"field": value, ...}}, ...}
//
// Each member adds a component of the registered script type (ScriptTypeRegistry; the text before
// the first "#") to the object at the path (a root of `objLists`, then child indexes), and its
// fields are filled from "data" by the value rules of Deserialize. All components are added before
// any field is filled, so that a field can name a component that a later member adds. Values that
// name assets resolve to the attached assets first (`objAttached`, the first of a name wins);
// textures, audio clips, animation clips and fonts named but not attached become post-load records
// when the caller collects them.
//
// Documents are refused whole (as if they were no JSON object) above kMaxDocumentBytes, a nesting
// depth of kMaxDepth or kMaxMembers values in all.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/content/AssetBundleData.h"
#include "client/content/ScriptTypes.h"

namespace VRAXAssets {

// The holder that receives a value: a component or plain instance, or (for an element) the list or
// array field `container` of such a holder. A component holder is watched, so that a record whose
// component was destroyed applies nothing.
struct ScriptHolder {
    void* object = nullptr;
    const ScriptType* type = nullptr;
    const ScriptField* container = nullptr;
    std::weak_ptr<const void> life;  // components
    std::shared_ptr<void> keep;      // plain instances
    bool watched = false;

    [[nodiscard]] bool IsAlive() const { return object && (!watched || !life.expired()); }
};

// One asset that the document names but that still has to be loaded.
struct PostLoadingAssetInfo {
    const ScriptValueType* asset_type = nullptr;
    std::optional<std::string> asset_name;  // none when the value was not text
    ScriptHolder variable;
    std::string variable_name;
    std::int32_t number = 0;  // 0 for a field; index + 1 for an element
};

using AttachedAssets = std::map<std::string, engine::AssetHandle, std::less<>>;

class AssetIOUtil {
public:
    static constexpr const char* SEPERATOR_ONEPIECE = "^";
    static constexpr const char* SEPERATOR_BASEASSET = "@";
    static constexpr const char* SEPERATOR_SCRIPTDATA = "#";
    static constexpr const char* SEPERATOR_LOOKUPTABLE = ":";
    static constexpr std::size_t kMaxDocumentBytes = 4u << 20;
    static constexpr int kMaxDepth = 32;
    static constexpr std::size_t kMaxMembers = 100000;

    // How values fit fields: by the script data rule (a JSON integer fits only 64-bit integer and
    // floating-point fields, a real only double fields, elements and plain-class fields only values
    // of their exact type), or by plain assignment (the engine's own scene documents).
    enum class FitRule { ScriptData, Assignment };

    // Applies the AssetBundleEtcData on `root` (false when it has none).
    static bool CheckScriptData(std::vector<PostLoadingAssetInfo>* result_listDataToLoad,
                                engine::GameObject* root);
    // Applies the component of the first root that carries one.
    static bool CheckScriptData(std::vector<PostLoadingAssetInfo>* result_listDataToLoad,
                                const std::vector<engine::GameObject*>& roots);
    // True when the document is a JSON object and the root list is not empty. The component is
    // destroyed unless the document is invalid.
    static bool ApplyScriptData(std::vector<PostLoadingAssetInfo>* result_listDataToLoad,
                                AssetBundleEtcData* data_script);
    static void ParseScriptData(std::vector<PostLoadingAssetInfo>* result_listDataToLoad,
                                const nlohmann::ordered_json& script_data,
                                const std::vector<engine::GameObject*>& roots,
                                const AttachedAssets* dic_attached, FitRule rule = FitRule::ScriptData);
    // The member `data_name` of `script_data` read as a value of `target_type`; nothing when it
    // reads as nothing (lists are filled in place and always read as nothing).
    static std::optional<ScriptValue> Deserialize(
        const std::vector<engine::GameObject*>& roots, const ScriptValueType& target_type,
        const std::string& data_name, const nlohmann::ordered_json& script_data,
        const ScriptHolder& parent_class, std::vector<PostLoadingAssetInfo>* result_listDataToLoad,
        const AttachedAssets* dic_attached, FitRule rule = FitRule::ScriptData);
    [[nodiscard]] static bool IsPostLoadingType(const ScriptValueType& type, const ScriptValue& obj_returned,
                                                const AttachedAssets* dic_attached);
    // Puts a loaded asset where the record points; nothing for a dead holder or no asset.
    static void ApplyLoadedAsset(const PostLoadingAssetInfo* target, const engine::AssetHandle& loaded_asset);

    // The document parsed with the caps above; none when it is no JSON or breaks a cap.
    [[nodiscard]] static std::optional<nlohmann::ordered_json> ParseDocument(std::string_view text);
    // The holder of a component of a registered type.
    [[nodiscard]] static ScriptHolder HolderOf(engine::Component& component, const ScriptType& type);
};

}  // namespace VRAXAssets
