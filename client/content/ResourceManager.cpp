/*
 * Hands out assets from two sources: built-in resources, loaded at once by path and cached, and
 * bundle assets, requested by name through AssetManager and answered by callback. A bundle request
 * is recorded in a map before its load starts, because the completion carries only a name and
 * finds the waiting callbacks by it. One map keeps entries after delivery, the volatile one drops
 * them once the final object arrives. A delivery flagged as default is provisional and leaves
 * callbacks waiting for the final one. Callbacks may call back into this class, so code that runs
 * them copies what it needs or looks the entry up again.
 */
#include "client/content/ResourceManager.h"

#include <algorithm>
#include <filesystem>

#include "client/content/AssetManager.h"
#include "client/content/ClientVersion.h"
#include "client/content/VersionManager.h"
#include "platform/content/ContentContext.h"
#include "platform/content/ContentPath.h"
#include "platform/engine/Log.h"

namespace VRAXAssets {

namespace {

// Changes only A to Z, independent of locale; other bytes pass through unchanged. A text of
// nothing but blanks comes back empty.
std::string LowerTrimmed(std::string_view code) {
    std::string out;
    for (const char c : code)
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    // The emptiness test must come first, since back() on an empty string is undefined.
    while (!out.empty() && blank(out.back()))
        out.pop_back();
    out.erase(out.begin(), std::find_if_not(out.begin(), out.end(), blank));
    return out;
}

void Call(const ResourceCallback& callback, bool is_default, const std::string& name, AssetEnum type,
          const engine::AssetHandle& obj) {
    // Two tests are needed: the handle may be null, and the function it holds may be empty.
    if (callback && *callback) (*callback)(is_default, name, type, obj);
}

// Serves an entry: its state takes the delivery, then a snapshot of its callbacks is called (a
// callback may request or cancel while it runs).
void Serve(AssetbundleInfos& entry, bool is_default, engine::AssetHandle& obj) {
    entry.m_isDefault = is_default;
    // A failed delivery falls back to the built-in default. obj is a reference, so the caller sees
    // the replacement too and can store it.
    if (!obj && !entry.m_DefaultName.empty()) obj = ResourceManager::Load(entry.m_DefaultName, true);
    entry.m_Obj = obj;
    // Name and type are copied along with the callbacks because the entry may live in a map, and a
    // callback that clears the map would leave the reference dangling.
    const std::string name = entry.ReportedName();
    const AssetEnum type = entry.m_AssetBundleType;
    const auto callbacks = entry.m_CallBack;
    for (const ResourceCallback& callback : callbacks)
        Call(callback, is_default, name, type, obj);
}

// One completion handler per engine type, shared by every request of that type.
const delegateGameObjectLoading& ObjectHandler() {
    // Static, so loads and cancels of this type hand AssetManager the very same handler object. A
    // handler built per call would be a different one when a cancel tries to name it.
    static const auto handler = MakeCallback<bool, const std::string&, engine::AssetHandle>(
        [](bool is_default, const std::string& name, engine::AssetHandle obj) {
            ResourceManager::OnCompleteAssetBundleLoad(is_default, name, std::move(obj));
        });
    return handler;
}
const delegateImageLoading& ImageHandler() {
    return ObjectHandler();  // the same signature and the same completion
}
const delegateMaterialLoading& MaterialHandler() {
    // Drops the default flag and reports false, so a material delivery is handled as final and
    // ends the wait.
    static const auto handler = MakeCallback<bool, const std::string&, engine::AssetHandle>(
        [](bool, const std::string& name, engine::AssetHandle obj) {
            ResourceManager::OnCompleteAssetBundleLoad(false, name, std::move(obj));
        });
    return handler;
}
const delegateSceneLoading& SceneHandler() {
    // A scene has no object to pass, so the completion gets null. Unless the request named a
    // default that loads, the entry is then erased and the next request for that scene starts a
    // new load.
    static const auto handler = MakeCallback<const std::string&>(
        [](const std::string& name) { ResourceManager::OnCompleteAssetBundleLoad(false, name, nullptr); });
    return handler;
}
const delegateSoundLoading& ClipHandler() {
    // Sounds and animation clips share this handler; the load kind passed beside it tells them
    // apart.
    static const auto handler = MakeCallback<const std::string&, engine::AssetHandle>(
        [](const std::string& name, engine::AssetHandle clip) {
            ResourceManager::OnCompleteAssetBundleLoad(false, name, std::move(clip));
        });
    return handler;
}

// The handler and the load kind of a category, for requests and cancels.
std::pair<LoadKind, std::shared_ptr<const void>> HandlerOf(AssetEnum type) {
    // Must pair each engine type with the handler that LoadAssetData passes for it, or a cancel
    // would name a different handler than the load did. The handler is returned as a pointer to
    // void because the delegate types differ.
    switch (AssetType::GetType(type)) {
        case AssetType::Engine::Scene:
            return {LoadKind::Scene, SceneHandler()};
        case AssetType::Engine::Material:
            return {LoadKind::Material, MaterialHandler()};
        case AssetType::Engine::AnimationClip:
            return {LoadKind::Ani, ClipHandler()};
        case AssetType::Engine::AudioClip:
            return {LoadKind::Sound, ClipHandler()};
        case AssetType::Engine::Texture2D:
            return {LoadKind::Image, ImageHandler()};
        case AssetType::Engine::GameObject:
            break;
    }
    return {LoadKind::GameObject, ObjectHandler()};
}

// Removes each equal entry, so a callback listed twice goes completely. Null callbacks are not
// stored by the request methods, so passing null removes nothing.
void RemoveCallback(std::vector<ResourceCallback>& callbacks, const ResourceCallback& callback) {
    std::erase(callbacks, callback);
}

// A new bundle request record with its first callback.
AssetbundleInfos NewInfos(const std::string& name, AssetEnum type, const ResourceCallback& callback,
                          const std::string& defaultID, const std::string& return_name) {
    // m_Obj is left unset, which AssetBundleLoad reads as a request still pending.
    AssetbundleInfos entry;
    entry.m_Name = name;
    entry.m_ReturnName = return_name;
    entry.m_DefaultName = defaultID;
    entry.m_AssetBundleType = type;
    if (callback) entry.m_CallBack.push_back(callback);
    return entry;
}

}  // namespace

// Loading and cancelling both derive the engine type here, so they agree for a given category.
// Categories not listed count as game objects; a new one of another engine type needs its own
// case.
AssetType::Engine AssetType::GetType(AssetEnum type) noexcept {
    switch (type) {
        case AssetEnum::Map:
            return Engine::Scene;
        case AssetEnum::Skin:
        case AssetEnum::CostumeMat:
        case AssetEnum::CostumeEffectMat:
            return Engine::Material;
        case AssetEnum::CostumeAniClip:
            return Engine::AnimationClip;
        case AssetEnum::Icons:
            return Engine::Texture2D;
        default:
            return Engine::GameObject;
    }
}

// ---- Built-in resources ----------------------------------------------------------------------

engine::AssetHandle ResourceManager::Load(const std::string& path, bool save) {
    // The cache is consulted even when save is false; the flag only decides whether a fresh asset
    // is added. Failures are not cached, so a later call tries again, for example once a content
    // context exists.
    if (path.empty()) return nullptr;
    if (const auto found = m_LoadObjects.find(path); found != m_LoadObjects.end()) return found->second;
    engine::ContentContext* context = engine::ContentContext::CurrentOrNull();
    engine::AssetHandle asset = context ? context->Builtins().Load(path) : nullptr;
    if (asset && save) m_LoadObjects.emplace(path, asset);
    return asset;
}

// Stores the result of the search even when it is null, so a name is searched for once. Clear()
// leaves this map alone.
std::shared_ptr<const engine::Shader> ResourceManager::GetLocalShader(const std::string& name) {
    if (const auto found = m_dicLocalShader.find(name); found != m_dicLocalShader.end()) return found->second;
    auto shader = engine::Shader::Find(name);
    m_dicLocalShader.emplace(name, shader);
    return shader;
}

std::optional<std::vector<std::uint8_t>> ResourceManager::GetCacheData() {
    // The stored file name comes from the settings store: only a plain file name is looked up.
    const std::string& fileName = client::ClientVersion::RefFileName();
    // The stored table is used only when strictly newer: with a built-in version of 5, a stored 5
    // still reads the built-in table and a stored 6 tries the file. The suffix is added before the
    // name check so that the name tested is the one opened.
    if (client::ClientVersion::RefVersion() > client::ClientVersion::BuiltInRefVersion() &&
        engine::ContentPath::IsSafeFileName(fileName + ".refs")) {
        const std::filesystem::path file =
            BaseVersionManagerStatics::GetVersionFilePath() / (fileName + ".refs");
        // The overload with an error code reports a missing or unreadable path as false instead of
        // throwing, which leads on to the built-in table.
        std::error_code error;
        if (std::filesystem::is_regular_file(file, error))
            if (auto bytes = engine::ReadWholeFile(file, engine::BuiltinResources::kMaxResourceBytes))
                return bytes;
    }
    // Loaded without saving, so this call adds no lasting copy of the table to the cache.
    const engine::AssetHandle table = Load("Data/table", false);
    if (!table || table->Type() != engine::AssetType::TextAsset) return std::nullopt;
    return table->Bytes();
}

// ---- Getters by kind ---------------------------------------------------------------------------

engine::AssetHandle ResourceManager::LoadTyped(const std::string& path, engine::AssetType type) {
    // The type is checked after the cache, which is keyed by path alone. An asset of another type
    // stays cached there but is answered as null here.
    engine::AssetHandle asset = Load(path, true);
    return asset && asset->Type() == type ? asset : nullptr;
}

// Calls back before returning, with the short name the caller asked for and not the path. The load
// runs even without a callback, so it can serve to fill the cache.
void ResourceManager::AnswerFound(const std::string& path, const std::string& name, engine::AssetType type,
                                  const FoundCallback& callback) {
    engine::AssetHandle asset = LoadTyped(path, type);
    if (callback) callback(asset != nullptr, name, asset);
}

engine::AssetHandle ResourceManager::DefaultIcon() {
    return LoadTyped("DefaultObject/UI/DefaultIcon", engine::AssetType::Texture2D);
}

engine::AssetHandle ResourceManager::GetFlag(const std::string& flag) {
    static const std::string kDefault = "DefaultObject/UI/DefaultFlag";
    // Normalising first lets " KR " find "Flag/kr". A code that is blank, or has no texture, gets
    // the default flag.
    const std::string code = LowerTrimmed(flag);
    if (!code.empty())
        if (engine::AssetHandle texture = LoadTyped("Flag/" + code, engine::AssetType::Texture2D))
            return texture;
    return LoadTyped(kDefault, engine::AssetType::Texture2D);
}

void ResourceManager::GetRewardIcon(const std::string& name, const ResourceCallback& callback) {
    if (!callback) return;
    // An empty name skips the lookup and gets the default icon. The flag passed to the callback,
    // true for the default, is how the caller tells the two answers apart.
    if (!name.empty())
        if (engine::AssetHandle icon = Load("UI/RewardIcon/" + name, true)) {
            Call(callback, false, name, AssetEnum::None, icon);
            return;
        }
    Call(callback, true, name, AssetEnum::None, DefaultIcon());
}

engine::AssetHandle ResourceManager::GetRoundResultBG(std::uint8_t rank) {
    static constexpr const char* kFiles[] = {"RankNone", "RankGold", "RankSilver", "RankBronze"};
    // Ranks above 3 use entry 0, which keeps the index inside the array: 2 gives RankSilver, 7
    // gives RankNone.
    return LoadTyped(std::string("UI/RewardIcon/") + kFiles[rank <= 3 ? rank : 0],
                     engine::AssetType::Texture2D);
}

engine::AssetHandle ResourceManager::GetBaseCharacter() {
    return LoadTyped("Character/PlayerModel", engine::AssetType::GameObject);
}

// The argument is ignored; the same bone object serves all values.
engine::AssetHandle ResourceManager::GetCharacterBone(int) {
    return LoadTyped("Character/Bone_Char", engine::AssetType::GameObject);
}

engine::AssetHandle ResourceManager::GetMapIcon(int stageID) {
    return LoadTyped("UI/Textures/Stage/TextureStage" + std::to_string(stageID),
                     engine::AssetType::Texture2D);
}

engine::AssetHandle ResourceManager::GetSkillIcon(const std::string& name) {
    return LoadTyped("UI/SkillIcon/" + name, engine::AssetType::Texture2D);
}

engine::AssetHandle ResourceManager::GetMinimapIcon(const std::string& name) {
    return LoadTyped("UI/MinimapIcon/" + name, engine::AssetType::Texture2D);
}

engine::AssetHandle ResourceManager::GetSkillEffect(const std::string& name) {
    return LoadTyped("SkillEffect/" + name, engine::AssetType::GameObject);
}

engine::AssetHandle ResourceManager::GetCustomizeIcon(const std::string& name) {
    return LoadTyped("UI/Customize/" + name, engine::AssetType::Texture2D);
}

engine::AssetHandle ResourceManager::GetWeapons(const std::string& name) {
    return LoadTyped("Weapons/" + name, engine::AssetType::GameObject);
}

void ResourceManager::GetMonster(const std::string& name, const FoundCallback& callback) {
    AnswerFound("Monster/" + name, name, engine::AssetType::GameObject, callback);
}

std::optional<std::string> ResourceManager::CustomizeFolder(int type) {
    // The index is the type number, so the order is fixed. The null slots 0, 12 and 13 have no
    // folder.
    static constexpr const char* kFolders[] = {nullptr,    "BaseBody", "Hair",  "Face",     "Beard",
                                               "Earrings", "Mask",     "Armor", "Shoulder", "Bracelet",
                                               "Belt",     "Hat",      nullptr, nullptr,    "Cape"};
    // The range test must precede the array access. The 14 is the last index of the table and has
    // to grow with it.
    if (type < 0 || type > 14 || !kFolders[type]) return std::nullopt;
    return std::string("Costume/") + kFolders[type] + "/";
}

void ResourceManager::GetCustomizeItem(int type, const std::string& name, const FoundCallback& callback) {
    const auto folder = CustomizeFolder(type);
    // A type without a folder is still answered, with false and no object, so the caller isn't
    // left waiting. A valid one builds its path from the folder: type 7 and name "A" give
    // "Costume/Armor/A".
    if (!folder) {
        if (callback) callback(false, name, nullptr);
        return;
    }
    AnswerFound(*folder + name, name, engine::AssetType::GameObject, callback);
}

void ResourceManager::GetCustomizeItemMaterial(const std::string& name, const FoundCallback& callback) {
    AnswerFound("Costume/Material/" + name, name, engine::AssetType::Material, callback);
}

void ResourceManager::GetIngameItem(const std::string& name, const FoundCallback& callback) {
    AnswerFound("Costume/Items/" + name, name, engine::AssetType::GameObject, callback);
}

// Type 1 gives the sword, 2 to 5 share the shield, and other values give null without a lookup.
engine::AssetHandle ResourceManager::GetDropIngameItem(int targetType) {
    if (targetType == 1) return LoadTyped("Costume/DropItem/DropItem_Sword", engine::AssetType::GameObject);
    if (targetType >= 2 && targetType <= 5)
        return LoadTyped("Costume/DropItem/DropItem_Shield", engine::AssetType::GameObject);
    return nullptr;
}

void ResourceManager::GetItemIcon(const std::string& name, const ResourceCallback& callback) {
    if (!callback) return;
    if (engine::AssetHandle icon = LoadTyped("Costume/Icons/" + name, engine::AssetType::Texture2D)) {
        Call(callback, false, name, AssetEnum::None, icon);
        return;
    }
    Call(callback, true, name, AssetEnum::None, DefaultIcon());
}

void ResourceManager::CancelGetItemIcon(const std::string& name, const ResourceCallback& callback) {
    // With no name there is no request to cancel, so the callback is given the default icon
    // instead.
    if (name.empty()) {
        Call(callback, true, name, AssetEnum::None, DefaultIcon());
        return;
    }
    const AssetManager* manager = AssetManager::Instance();
    // Bundle entries are found by exact name, so the short icon name is first turned into its full
    // asset name. Without a manager the name is used as given.
    const std::string full = manager ? manager->GetFullAssetNameFromLookup(name, "") : name;
    AssetBundleCancelReserve(full, AssetEnum::Icons, callback);
}

// ---- Bundle requests -----------------------------------------------------------------------------

void ResourceManager::LoadDefault(const std::string& name, AssetEnum type, const ResourceCallback& callback,
                                  const std::string& defaultID, const std::string& return_name) {
    // Does nothing unless there is both someone to tell and a default to load. The callback runs
    // inside the request call, before any bundle load is started for it, and may receive null if
    // the default can't be loaded.
    if (!callback || defaultID.empty()) return;
    Call(callback, true, return_name.empty() ? name : return_name, type, Load(defaultID, true));
}

void ResourceManager::AssetBundleLoad(const std::string& name, AssetEnum type,
                                      const ResourceCallback& callback, bool is_first,
                                      bool parse_attached_script, const std::string& defaultID,
                                      const std::string& return_name, bool get_default_first) {
    // Without a name nothing is recorded or loaded; the default is the whole answer.
    if (name.empty()) {
        LoadDefault(name, type, callback, defaultID, return_name);
        return;
    }
    if (const auto found = m_AssetBundleLoadObject.find(name); found != m_AssetBundleLoadObject.end()) {
        AssetbundleInfos& entry = found->second;
        if (!entry.m_Obj) {
            // This may run the callback, which can clear or change the map. That is why the entry
            // is looked up again below and the earlier reference is not used after this point.
            if (get_default_first) LoadDefault(name, type, callback, defaultID, return_name);
            // The pending entry takes this request's values.
            const auto again = m_AssetBundleLoadObject.find(name);
            // The callback removed the entry, so the request stops here without starting a load.
            if (again == m_AssetBundleLoadObject.end()) return;
            AssetbundleInfos& pending = again->second;
            pending.m_isDefault = true;
            pending.m_Name = name;
            pending.m_ReturnName = return_name;
            pending.m_DefaultName = defaultID;
            pending.m_AssetBundleType = type;
            // A callback already waiting is not added again, so repeating a pending request
            // doesn't make it run twice on delivery.
            if (callback && std::find(pending.m_CallBack.begin(), pending.m_CallBack.end(), callback) ==
                                pending.m_CallBack.end())
                pending.m_CallBack.push_back(callback);
        } else if (entry.m_AssetBundleType == type) {
            // Added before the branch so both cases are covered: a final object answers the whole
            // list now, while a default one answers just this caller and keeps it listed for the
            // final delivery.
            if (callback) entry.m_CallBack.push_back(callback);
            const engine::AssetHandle obj = entry.m_Obj;
            const std::string reported = entry.ReportedName();
            if (!entry.m_isDefault) {
                // The list is taken out of the entry before the calls, so a callback that requests
                // the same name again works on an empty list and not on the one being walked.
                const auto callbacks = std::move(entry.m_CallBack);
                entry.m_CallBack.clear();
                for (const ResourceCallback& waiting : callbacks)
                    Call(waiting, false, reported, type, obj);
            } else {
                Call(callback, true, reported, type, obj);
            }
            return;
        }
        // Held with another category: a new load whose object then replaces the held one.
    } else {
        // The default goes out before the entry is recorded. If the callback itself requests this
        // name, the entry it creates is replaced by the one made here.
        if (get_default_first) LoadDefault(name, type, callback, defaultID, return_name);
        m_AssetBundleLoadObject.insert_or_assign(name,
                                                 NewInfos(name, type, callback, defaultID, return_name));
    }
    // Reached for new and pending names alike, after the entry is in place, so that a completion
    // arriving during this call can find it.
    LoadAssetData(name, type, Bits(SaveFlag::Global), is_first, parse_attached_script);
}

void ResourceManager::LoadVolatileAssetBundle(const std::string& name, AssetEnum type, std::int32_t save_type,
                                              const ResourceCallback& callback, bool load_first,
                                              bool parse_attached_script, const std::string& defaultID,
                                              const std::string& return_name) {
    const auto found = m_VolatileAssetBundleLoadObject.find(name);
    if (found == m_VolatileAssetBundleLoadObject.end()) {
        m_VolatileAssetBundleLoadObject.insert_or_assign(
            name, NewInfos(name, type, callback, defaultID, return_name));
        LoadAssetData(name, type, save_type, load_first, parse_attached_script);
        return;
    }
    // A request that joins an existing entry adds only its callback. The type, save flag, default
    // and return name of the first request stand, unlike in AssetBundleLoad, where a pending entry
    // takes the newer values.
    AssetbundleInfos& entry = found->second;
    const bool known =
        std::find(entry.m_CallBack.begin(), entry.m_CallBack.end(), callback) != entry.m_CallBack.end();
    if (!known && callback) entry.m_CallBack.push_back(callback);
    // While the entry is marked as default, the newcomer is answered at once with what it holds
    // and still waits for the final object.
    if (entry.m_isDefault) Call(callback, true, entry.ReportedName(), entry.m_AssetBundleType, entry.m_Obj);
}

void ResourceManager::AssetBundleCancelReserve(const std::string& name, AssetEnum type,
                                               const ResourceCallback& callback) {
    // The lasting entry stays even with no callbacks left, so an object that arrives later is
    // still kept for the next request.
    if (const auto found = m_AssetBundleLoadObject.find(name); found != m_AssetBundleLoadObject.end())
        RemoveCallback(found->second.m_CallBack, callback);
    if (const auto found = m_VolatileAssetBundleLoadObject.find(name);
        found != m_VolatileAssetBundleLoadObject.end()) {
        RemoveCallback(found->second.m_CallBack, callback);
        // A volatile entry exists only for its callbacks, so it goes with the last one.
        if (found->second.m_CallBack.empty()) m_VolatileAssetBundleLoadObject.erase(found);
    }
    if (AssetManager* manager = AssetManager::Instance()) {
        // The type must be of the same engine type as in the request, since the load kind and
        // handler are derived from it.
        const auto [kind, handler] = HandlerOf(type);
        manager->CancelReserve(kind, name, handler, {});
    }
}

void ResourceManager::ClearAssets(const std::optional<std::vector<std::string>>& list_using_bundles) {
    std::erase_if(m_AssetBundleLoadObject, [&](const auto& item) {
        // No list means clear everything, and so does an empty list, since no bundle is found in
        // it. Otherwise an entry stays only if its bundle file is listed. Built-in and volatile
        // entries are not touched.
        if (!list_using_bundles) return true;
        const std::string bundle = AssetManager::GetBundleFileName(item.second.m_Name);
        return std::find(list_using_bundles->begin(), list_using_bundles->end(), bundle) ==
               list_using_bundles->end();
    });
}

void ResourceManager::ClearOutgameAssets(const std::vector<std::string>& list_assets) {
    AssetManager* manager = AssetManager::Instance();
    // Without a manager there is no list, so all the lasting entries go. With one, the same list
    // is passed to both sides so that they keep the same bundles.
    const auto keep = manager ? manager->GetBundleListsToPass(list_assets) : std::nullopt;
    ClearAssets(keep);
    if (manager) manager->ClearAssets(keep);
}

// Waiting requests are dropped without being answered. A completion that arrives afterwards finds
// no entry and does nothing.
void ResourceManager::Clear() {
    m_LoadObjects.clear();
    m_AssetBundleLoadObject.clear();
    m_VolatileAssetBundleLoadObject.clear();
    if (AssetManager* manager = AssetManager::Instance()) manager->Clear();
}

void ResourceManager::LoadAssetData(const std::string& name, AssetEnum type, std::int32_t save_flag,
                                    bool load_first, bool parse_attached_script) {
    AssetManager* manager = AssetManager::Instance();
    // The failure is only logged; no callback is run on this path.
    if (!manager) {
        engine::Log::Error("resource manager: no asset manager for " + name);
        return;
    }
    // Each case must use the handler HandlerOf gives for the same engine type. The script option
    // is passed for game objects and scenes only.
    switch (AssetType::GetType(type)) {
        case AssetType::Engine::GameObject:
            manager->LoadGameObject(name, save_flag, ObjectHandler(),
                                    {.LoadFirst = load_first,
                                     .UseAsyncLoad = true,
                                     .ParseAttachedScript = parse_attached_script});
            break;
        case AssetType::Engine::Texture2D:
            manager->LoadImage(name, save_flag, ImageHandler(),
                               {.LoadFirst = load_first, .UseAsyncLoad = true});
            break;
        case AssetType::Engine::Scene:
            manager->LoadScene(name, save_flag, SceneHandler(),
                               {.LoadFirst = load_first,
                                .UseAsyncLoad = true,
                                .ParseAttachedScript = parse_attached_script});
            break;
        case AssetType::Engine::Material:
            manager->LoadMaterial(name, save_flag, MaterialHandler(),
                                  {.LoadFirst = load_first, .UseAsyncLoad = true});
            break;
        case AssetType::Engine::AudioClip:
            manager->LoadSound(name, save_flag, ClipHandler(), {.LoadFirst = load_first});
            break;
        case AssetType::Engine::AnimationClip:
            manager->LoadAni(name, save_flag, ClipHandler(), {.LoadFirst = load_first});
            break;
    }
}

// The same name can wait in both maps, so one delivery serves the volatile entry first and then
// the lasting one.
void ResourceManager::OnCompleteAssetBundleLoad(bool is_default, const std::string& name,
                                                engine::AssetHandle obj) {
    if (const auto found = m_VolatileAssetBundleLoadObject.find(name);
        found != m_VolatileAssetBundleLoadObject.end()) {
        // Copied because a final delivery erases the entry before its callbacks run. A callback
        // that requests the same name then starts a new load instead of joining a finished one.
        AssetbundleInfos entry = found->second;
        if (!is_default)
            m_VolatileAssetBundleLoadObject.erase(found);
        else
            found->second.m_isDefault = true;
        Serve(entry, is_default, obj);
        // The object is stored after serving, when a fallback default may have replaced it. The
        // entry is looked up again because a callback may have cancelled or cleared it meanwhile.
        if (is_default)
            if (const auto again = m_VolatileAssetBundleLoadObject.find(name);
                again != m_VolatileAssetBundleLoadObject.end())
                again->second.m_Obj = obj;
    }
    const auto found = m_AssetBundleLoadObject.find(name);
    if (found == m_AssetBundleLoadObject.end()) return;
    AssetbundleInfos& entry = found->second;
    if (is_default) {
        // The callbacks stay in the entry here, so each is called again when the final object
        // comes.
        Serve(entry, true, obj);
        return;
    }
    // Served from a copy: the entry's callbacks are done with once called, and a callback may
    // request or clear while it runs.
    AssetbundleInfos served = entry;
    entry.m_isDefault = false;
    // The fallback is resolved before the entry is updated, so the lasting entry holds the default
    // too and later requests get it without a new load.
    if (!obj && !entry.m_DefaultName.empty()) obj = Load(entry.m_DefaultName, true);
    entry.m_Obj = obj;
    entry.m_CallBack.clear();
    // With neither object nor default the entry is dropped, so the next request tries again. The
    // reference is invalid from here on; only the copy may be used.
    if (!obj) m_AssetBundleLoadObject.erase(found);
    Serve(served, false, obj);
}

}  // namespace VRAXAssets
