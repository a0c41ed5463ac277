#pragma once
// The client's static entry point to content. Getters by kind load built-in resources by path
// behind a path cache; bundle requests by asset category go through the asset manager and answer a
// resource callback, which may first receive a default object and later the real one. It also picks
// the reference-table archive bytes.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/content/AssetCallbacks.h"
#include "client/content/AssetbundleData.h"
#include "platform/engine/Shader.h"

namespace VRAXAssets {

enum class AssetEnum : std::int32_t {
    None = -1,
    Map = 0,
    Skin = 1,
    CostumeShape = 2,
    CostumeMat = 3,
    CostumeAniClip = 4,
    CostumeEffect = 5,
    CostumeEffectMat = 6,
    Icons = 7,
    MapAIData = 8,
    Max = 9
};

// The engine type a category loads.
struct AssetType {
    enum class Engine { GameObject, Scene, Material, AudioClip, AnimationClip, Texture2D };
    [[nodiscard]] static Engine GetType(AssetEnum type) noexcept;
};

struct AssetDefines {
    enum class eOSType : std::int32_t {
        Invalid = -1,
        Android = 0,
        iOS = 1,
        WebGL = 2,
        Standalone = 3,
        Max = 4
    };
    enum class eAssetServerType : std::int32_t {
        None = 0,
        Dev = 1,
        QA = 2,
        Review = 3,
        Release = 4,
        Max = 5
    };
    [[nodiscard]] static constexpr eOSType GetOSType() noexcept { return eOSType::Android; }
};

// (is_default, name, category, object).
using ResourceCallback = CallbackHandle<bool, const std::string&, AssetEnum, engine::AssetHandle>;
// (found, name, object) of the getters that answer through a callback.
using FoundCallback = std::function<void(bool, const std::string&, engine::AssetHandle)>;

struct AssetbundleInfos {
    std::string m_Name;
    std::string m_ReturnName;
    std::string m_DefaultName;
    AssetEnum m_AssetBundleType = AssetEnum::None;
    bool m_isDefault = true;
    engine::AssetHandle m_Obj;
    std::vector<ResourceCallback> m_CallBack;

    [[nodiscard]] const std::string& ReportedName() const {
        return m_ReturnName.empty() ? m_Name : m_ReturnName;
    }
};

struct WebDataInfos {
    std::string m_Name;
    std::string m_DefaultName;
};

class ResourceManager {
public:
    // The loaded assets and bundles by path are shared by every client of the process: a path names the
    // same content in each. Only the main thread uses them.
    static inline std::map<std::string, engine::AssetHandle, std::less<>> m_LoadObjects;
    static inline std::map<std::string, AssetbundleInfos, std::less<>> m_AssetBundleLoadObject;
    static inline std::map<std::string, AssetbundleInfos, std::less<>> m_VolatileAssetBundleLoadObject;
    static inline std::map<std::string, std::shared_ptr<const engine::Shader>, std::less<>> m_dicLocalShader;
    static inline std::map<std::string, WebDataInfos, std::less<>> m_WebDataLoadObject;

    // ---- Built-in resources.
    // The resource at `path` (cached when it exists and `save` is set); none for an empty or
    // missing path, which is never cached.
    static engine::AssetHandle Load(const std::string& path, bool save);
    static std::shared_ptr<const engine::Shader> GetLocalShader(const std::string& name);
    // The reference-table archive: the downloaded file of the current table version when it is
    // newer than the built-in one and present, else the built-in "Data/table"; none without either.
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> GetCacheData();

    // ---- Getters by kind; an object of another type counts as missing.
    static engine::AssetHandle GetFlag(const std::string& flag);
    static void GetRewardIcon(const std::string& name, const ResourceCallback& callback);
    static engine::AssetHandle GetRoundResultBG(std::uint8_t rank);
    static engine::AssetHandle GetBaseCharacter();
    static engine::AssetHandle GetCharacterBone(int id);
    static engine::AssetHandle GetMapIcon(int stageID);
    static engine::AssetHandle GetSkillIcon(const std::string& name);
    static engine::AssetHandle GetMinimapIcon(const std::string& name);
    static engine::AssetHandle GetSkillEffect(const std::string& name);
    static engine::AssetHandle GetCustomizeIcon(const std::string& name);
    static engine::AssetHandle GetWeapons(const std::string& name);
    static void GetMonster(const std::string& name, const FoundCallback& callback);
    // `type` is an ECustomizeType value; slots without a folder answer (false, name, none).
    static void GetCustomizeItem(int type, const std::string& name, const FoundCallback& callback);
    static void GetCustomizeItemMaterial(const std::string& name, const FoundCallback& callback);
    static void GetIngameItem(const std::string& name, const FoundCallback& callback);
    // `targetType` is a QInGameItemType value.
    static engine::AssetHandle GetDropIngameItem(int targetType);
    static void GetItemIcon(const std::string& name, const ResourceCallback& callback);
    static void CancelGetItemIcon(const std::string& name, const ResourceCallback& callback);
    // The outfit folder of an ECustomizeType value, or none.
    [[nodiscard]] static std::optional<std::string> CustomizeFolder(int type);

    // ---- Bundle requests.
    static void AssetBundleLoad(const std::string& name, AssetEnum type, const ResourceCallback& callback,
                                bool is_first = false, bool parse_attached_script = false,
                                const std::string& defaultID = {}, const std::string& return_name = {},
                                bool get_default_first = false);
    static void LoadVolatileAssetBundle(const std::string& name, AssetEnum type, std::int32_t save_type,
                                        const ResourceCallback& callback, bool load_first = false,
                                        bool parse_attached_script = false, const std::string& defaultID = {},
                                        const std::string& return_name = {});
    static void AssetBundleCancelReserve(const std::string& name, AssetEnum type,
                                         const ResourceCallback& callback);
    static void ClearOutgameAssets(const std::vector<std::string>& list_assets);
    static void ClearAssets(const std::optional<std::vector<std::string>>& list_using_bundles);
    // Empties the tables (pending callbacks are dropped uncalled) and clears the asset manager.
    static void Clear();
    static void LoadDefault(const std::string& name, AssetEnum type, const ResourceCallback& callback,
                            const std::string& defaultID, const std::string& return_name);
    static void LoadAssetData(const std::string& name, AssetEnum type, std::int32_t save_flag,
                              bool load_first, bool parse_attached_script);
    static void OnCompleteAssetBundleLoad(bool is_default, const std::string& name, engine::AssetHandle obj);

private:
    static engine::AssetHandle LoadTyped(const std::string& path, engine::AssetType type);
    static void AnswerFound(const std::string& path, const std::string& name, engine::AssetType type,
                            const FoundCallback& callback);
    static engine::AssetHandle DefaultIcon();
};

}  // namespace VRAXAssets
