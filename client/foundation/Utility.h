#pragma once
// The client's static toolbox: the settings store with its per-server keys, formatting that never
// throws, JSON, gzip, panel instantiation, hierarchy searches, the replaceable random list, the
// orderly quit and small conversions.

#include <concepts>
#include <cstdint>
#include <functional>
#include <future>
#include <istream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/foundation/ClientSlots.h"
#include "client/foundation/CompositeFormat.h"
#include "client/foundation/TripleDES.h"
#include "platform/engine/Animation.h"
#include "platform/engine/AudioMixerGroup.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TypeName.h"
#include "platform/engine/World.h"

namespace client {

enum class StringConverts { None = 0, Lower = 1, Upper = 2 };
enum class StringCompares { Equals = 0, Contains = 1 };

class Utility {
public:
    // ---- Settings store. Getters give `value` on a missing key or any failure; setters ignore a
    // failure of the store itself and pass every other error on.
    static int TryGetInt(std::string_view key, int value);
    static float TryGetFloat(std::string_view key, float value);
    static std::string TryGetString(std::string_view key, std::string_view value);
    static void TrySetInt(std::string_view key, int value);
    static void TrySetFloat(std::string_view key, float value);
    static void TrySetString(std::string_view key, std::string_view value);

    // The per-server forms use the plain key once the store holds it, else the key followed by "_"
    // and the current server group's name.
    static int TryGetInt_perServer(std::string_view key, int value);
    static float TryGetFloat_perServer(std::string_view key, float value);
    static std::string TryGetString_perServer(std::string_view key, std::string_view value);
    static void TrySetInt_perServer(std::string_view key, int value);
    static void TrySetFloat_perServer(std::string_view key, float value);
    static void TrySetString_perServer(std::string_view key, std::string_view value);

    // `key` + "_" + the name of the current server group ("playerprefs_pid_Release").
    static std::string PerServerKey(std::string_view key);
    // The member name of a server group (None, Dev, QA, Review, Release, LQA, Max), else its decimal.
    static std::string ServerGroupName(int group);
    // Where the current server group comes from (the version state sets it after the resource-server
    // check); without a source the group is Review (3).
    static void SetServerGroupSource(std::function<int()> source);
    static int CurrentServerGroup();

    // ---- Formatting. "" whenever formatting fails.
    template <class... A>
    static std::string SafeStringFormat(std::string_view msg, const A&... objs) {
        const FormatArg args[] = {FormatArg(objs)..., FormatArg()};
        return SafeFormat(Culture::Invariant(), msg, std::span<const FormatArg>(args, sizeof...(A)));
    }
    // The same in the UI culture.
    template <class... A>
    static std::string SafeStringFormatCulture(std::string_view msg, const A&... objs) {
        const FormatArg args[] = {FormatArg(objs)..., FormatArg()};
        return SafeFormat(UICulture(), msg, std::span<const FormatArg>(args, sizeof...(A)));
    }
    static std::string SafeFormat(const Culture& culture, std::string_view msg,
                                  std::span<const FormatArg> args) noexcept;
    // The culture of the texts shown to the player; the invariant culture until one is set.
    static const Culture& UICulture();
    static void SetUICulture(Culture culture);

    // The text unchanged, or lower- or upper-cased as the invariant culture does: each letter by its
    // Unicode simple case mapping (so "ß" stays "ß" upper-cased), UTF-8 in and out.
    static std::string ConvertString(std::string_view source, StringConverts convert);
    static bool CompareString(std::string_view source, std::string_view destination, StringCompares compare);

    // ---- JSON, through the type's to_json and from_json. With `isTypeName` the top object carries
    // its type name under "$type", and a read checks it.
    template <class T>
    static std::string SerializeObject(const T& obj, bool isTypeName = false) {
        nlohmann::json j = obj;
        if (isTypeName && j.is_object()) j["$type"] = std::string(engine::TypeName<T>());
        return j.dump();
    }
    template <class T>
    static bool TrySerializeObject(const T& obj, std::string& result, bool isTypeName = false) noexcept {
        try {
            result = SerializeObject(obj, isTypeName);
            return true;
        } catch (...) {
            result.clear();
            return false;
        }
    }
    template <class T>
    static T DeserializeObject(std::string_view data, bool isTypeName = false) {
        nlohmann::json j = nlohmann::json::parse(data);
        if (isTypeName && j.is_object() && j.contains("$type")) {
            if (j["$type"] != std::string(engine::TypeName<T>()))
                throw std::runtime_error("JSON holds a " + j["$type"].dump() + ", not a " +
                                         std::string(engine::TypeName<T>()));
            j.erase("$type");
        }
        return j.get<T>();
    }
    template <class T>
    static bool TryDeserializeObject(std::string_view data, T& result, bool isTypeName = false) noexcept {
        try {
            result = DeserializeObject<T>(data, isTypeName);
            return true;
        } catch (...) {
            result = T{};
            return false;
        }
    }

    // ---- gzip of text. Decompress throws std::runtime_error on a damaged stream or one that
    // would unpack beyond kMaxDecompressedSize.
    static constexpr std::size_t kMaxDecompressedSize = 64u << 20;
    static std::vector<std::uint8_t> Compress(std::string_view str);
    static std::string Decompress(std::span<const std::uint8_t> array);
    // Copies `source` into `destination` through a buffer of `length` bytes until a read gives
    // nothing (at once for a length of 0 or less).
    static void save(std::istream& source, std::ostream& destination, int length);

    // ---- Objects and panels.
    // A copy of the template at `path`, under `parent` at local position `pos`, local scale 1, left
    // inactive (its creation callbacks wait for its first activation); null when there is none.
    static engine::GameObject* InstantiatePanel(std::string_view path, engine::Transform* parent,
                                                engine::Vector3 pos);
    // A copy of `tfOrg` (see World::Clone); a copied scene object is activated and placed under
    // `parent` at local position `vtPos`, local scale 1. Null for a missing original.
    static engine::Object* InstantiateGameObject(engine::Object* tfOrg, engine::Transform* parent,
                                                 engine::Vector3 vtPos);
    template <class T>
    static T* EditmodeCreateGameObject(std::string_view name) {
        return engine::GameObject::Create("Editmode_" + std::string(name))->AddComponent<T>();
    }
    static engine::Transform* FindRootTransform(engine::Transform* trans);
    // Every transform of the hierarchy, `trans` first, inactive ones included.
    static std::vector<engine::Transform*> Traverse(engine::Transform* trans);
    static engine::Transform* FindChildByName(engine::Transform* trans, std::string_view name,
                                              StringConverts convert, StringCompares compare);
    static engine::Transform* FindChildByNameRecursive(engine::Transform* trans, std::string_view name,
                                                       StringConverts convert, StringCompares compare);
    template <class T>
    static void GetAllComponents(std::vector<T*>& components, engine::GameObject* go) {
        if (!go || !go->IsAlive()) return;
        if (T* t = go->GetComponent<T>()) components.push_back(t);
        for (engine::Transform* child : go->GetTransform()->Children())
            GetAllComponents(components, child->GetGameObject());
    }
    // Every T on the objects of the loaded scenes and the survival scene, inactive ones included, once
    // each, in scene, root and depth-first order.
    template <class T>
    static std::vector<T*> FindCompomentAll() {
        std::vector<T*> found;
        engine::World& world = engine::World::Current();
        std::vector<engine::Scene*> scenes = world.LoadedScenes();
        scenes.push_back(&world.SurvivalScene());
        for (engine::Scene* scene : scenes)
            for (engine::GameObject* root : scene->GetRootGameObjects())
                for (T* t : root->template GetComponentsInChildren<T>(true))
                    if (std::find(found.begin(), found.end(), t) == found.end()) found.push_back(t);
        return found;
    }
    template <class T>
    static T* FindInParents(engine::GameObject* go) {
        return go && go->IsAlive() ? go->GetComponentInParent<T>(true) : nullptr;
    }
    template <class C>
    static bool IsOutOfArray(const C& list, int index) {
        return index < 0 || static_cast<std::size_t>(index) >= std::size(list);
    }
    template <class C>
    static bool IsOutOfRange(const C& list, int index) {
        return IsOutOfArray(list, index);
    }

    // The scene lookup of the scene singletons: the first T on an active object under the roots of
    // the loaded scene `SceneName`, skipping roots whose names contain "UI"; null when none.
    template <class T>
    static T* FindObjectOfType(std::string_view SceneName) {
        engine::Scene* scene = engine::SceneManager::GetSceneByName(SceneName);
        if (!scene || !scene->IsLoaded()) return nullptr;
        for (engine::GameObject* root : scene->GetRootGameObjects()) {
            if (root->Name().find("UI") != std::string::npos) continue;
            if (T* t = root->template GetComponentInChildren<T>(false)) return t;
        }
        return nullptr;
    }

    // ---- Files. Errors of the file system pass on (std::filesystem::filesystem_error).
    // Deletes every setting, every writable file directly in the downloaded-version folder (the
    // temporary cache folder) and, through the hook, the asset-bundle cache.
    static void DeleteAll();
    static void SetAssetBundleCacheClearer(std::function<void()> clearer);
    // Removes the whole tree; nothing for an empty or missing path.
    static void DeleteFolderOpt(std::string_view path);
    // Deletes the folder's files, then the folder, which must then be empty.
    static void DeleteFolderFile(std::string_view path);
    // A folder with subfolders: applies itself to each and leaves this folder and its files;
    // else deletes its files and the folder.
    static void DeleteFolder(std::string_view path);
    // Deletes the files directly in the folder, then the folder.
    static void DeleteFolderAndFilesOpt(std::string_view path);

    // ---- Application.
    struct IsApplicationQuitSlot {
        bool Value = false;
    };
    [[nodiscard]] static bool& IsApplicationQuit() noexcept {
        return CurrentSlot<IsApplicationQuitSlot>().Value;
    }
    static void OnAppQuit();
    // Opens the platform's share sheet for plain text.
    static void Share(std::string_view subject, std::string_view text);

    // ---- Legacy animation.
    // Poses the object as the clip is at `time` (its end when `time` is negative), without playing.
    static void InitAnimation(engine::GameObject* aniObject,
                              const std::shared_ptr<const engine::AnimationClip>& clip, float time);
    // When the component holds a clip of the clip's name: stops all, plays it, sets its time (its
    // length when `time` is negative), samples once and stops.
    static void InitAnimation(engine::Animation* ani,
                              const std::shared_ptr<const engine::AnimationClip>& clip, float time);
    static void InitAnimation(engine::Animation* ani, std::string_view name, float time);
    // Plays the clip in real time, so that it runs while the game is paused, `speed` times as fast,
    // for at most `endTime` seconds when that is above 0. Each clip event is sent once, by name, to
    // the object. A clip that does not loop ends at its end; a looping one plays until the routine
    // is stopped. `onComplete` runs a frame after the end, or at once when there is no such clip;
    // it does not run when the component is destroyed while the clip plays.
    static engine::Routine AnimationPlay(engine::Animation* ani, std::string clipName,
                                         std::function<void()> onComplete, float endTime, float speed);

    // ---- Routines. The shared wait objects: a routine that awaits WaitForEndOfFrame resumes at the
    // end of the frame; one that awaits WaitForFixedUpdate at the next step, which is the next frame
    // (the engine runs one fixed step a frame).
    static inline engine::detail::WaitAwaiter WaitForEndOfFrame = engine::WaitForEndOfFrame();
    static inline engine::detail::WaitAwaiter WaitForFixedUpdate = engine::NextFrame();
    static engine::Routine CoDelay(float time, std::function<void()> onCallback);
    static engine::Routine CoWait(std::function<bool()> onWait, std::function<void()> onEnd);

    // ---- The random list; with an empty list the engine's generator serves.
    static void SetRandValueInfo(const std::vector<int>* list);
    static void ClearRandomValue();
    static void SetRandomIndex(std::uint8_t index);
    static std::uint8_t GetRandomIndex() { return m_RandomIndex(); }
    static int GetRandomCount() { return static_cast<int>(m_listRandomValueInfos().size()); }
    static float GetRandomValue(int id);
    static float GetRandomValue();
    static float RandomRange(float min, float max);
    static int RandomRange(int min, int max);
    static float GetRandomDonut(float min, float max, bool isMinusInclude);

    // ---- Geometry and numbers.
    static bool V3ApproxiMateZero(engine::Vector3 v);
    static bool V3Equal(engine::Vector3 a, engine::Vector3 b);
    static float CalculateAngle(engine::Vector3 fwd, engine::Vector3 targetDir);
    static int AngleDir(engine::Vector3 fwd, engine::Vector3 targetDir, engine::Vector3 up);
    static float ClosestRot(float from, float to);
    static engine::Vector3 ClosestRot(engine::Vector3 from, engine::Vector3 to);
    static int GetProbIndex(std::span<const float> values);
    static float Sum(std::span<const float> array);
    static float NormalizedToMixerVolume(float normalizedVolume);
    // Sets the mixer parameter `param` of the group's mixer to the volume (0 to 1) in decibels,
    // -80 for silence; nothing when the group or its mixer is missing.
    static void ChangeVolume(const engine::AudioMixerGroup* group, std::string_view param, float volume);

    // Fixed-decimal conversions: scaled in single precision, rounded half to even.
    static float FloatToPoint2(float v);
    static float FloatToPoint1(float v);
    static float FloatToNoPoint(float v);
    // The same per component.
    static engine::Vector3 VectorToPoint2(engine::Vector3 v);
    static engine::Vector3 VectorToPoint1(engine::Vector3 v);
    static engine::Vector3 VectorToNoPoint(engine::Vector3 v);
    static float FloatToPoint1Truncate(float v);
    static std::int16_t FloatToShort(float v);
    static std::int16_t FloatToShortPoint1(float v);
    static std::int16_t FloatToShotNoPoint(float v);
    static float ShortToFloat(std::int16_t v) { return static_cast<float>(v) / 100.0f; }
    static float ShortToFloatPoint1(std::int16_t v) { return static_cast<float>(v) / 10.0f; }
    static float ShortToFloatNoPoint(std::int16_t v) { return static_cast<float>(v); }
    static int FloatToInt(float v);
    static int FloatToInt4(float v);
    static float IntToFloat(int v) { return static_cast<float>(v) / 100.0f; }
    static float IntToFloat4(int v) { return static_cast<float>(v) / 10000.0f; }
    // Rounds half to even into a 32-bit integer; NaN and values outside the range give INT32_MIN.
    static int RoundToInt(float v);

    // One byte per UTF-16 unit; a unit above 255 throws std::overflow_error.
    static std::vector<std::uint8_t> ToByteArray(std::u16string_view str);
    // The bytes read as UTF-8 (invalid sequences become U+FFFD).
    static std::string ToString(std::span<const std::uint8_t> byteArray);
    // Each UTF-16 unit combined by exclusive or with the low 16 bits of `key`; twice restores it.
    static std::u16string XOR_EncryptDecrypt(std::u16string_view str, std::uint32_t key);

    // ---- Text cipher: Triple DES (see TripleDES) under a key made from the device's unique
    // identifier, with the caller's 8 bytes as the initialisation vector. The cipher operations give
    // nothing on a cipher error; other errors pass on.
    static constexpr int c_KEY_SIZE = 24;
    static inline TripleDES tripleDES;
    // Byte i is the identifier's UTF-16 unit at i modulo its length, as a byte: std::overflow_error
    // for a unit above 255, std::invalid_argument for an empty identifier.
    static std::vector<std::uint8_t> GetKey();
    // The first 24 bytes of the identifier's UTF-16 little-endian form, zero-filled.
    static std::vector<std::uint8_t> GetKeyOpt();
    // The cipher text of ToByteArray(Data) under GetKey().
    static std::optional<std::vector<std::uint8_t>> EncryptTextToMemory(std::u16string_view Data,
                                                                        std::span<const std::uint8_t> key);
    // The same over the UTF-8 bytes of `data`, as a task on another thread (the key is made first).
    static std::future<std::optional<std::vector<std::uint8_t>>> EncryptTextToMemoryAsync(
        std::string data, std::vector<std::uint8_t> key);
    // The plain text under GetKey(), read as UTF-8.
    static std::optional<std::string> DecryptTextFromMemory(std::span<const std::uint8_t> Data,
                                                            std::span<const std::uint8_t> key);
    // The same through the shared cipher `tripleDES`.
    static std::optional<std::string> DecryptTextFromMemoryOpt(std::span<const std::uint8_t> Data,
                                                               std::span<const std::uint8_t> key);

    // ---- Deep copy. CopyClassRecursive copies by kind: an empty reference stays empty and a held
    // object is copied (never shared); a list copies each element; a pair its key and value; a
    // dictionary is rebuilt from copied keys and values; anything else (numbers, texts, the game's
    // own value types, whose copies copy their fields) is copied as it is. CopyClass gives nothing
    // when the copy fails; CopyClassRecursive passes the error on.
    template <class T>
    static std::optional<T> CopyClass(const T& value) noexcept {
        try {
            return CopyClassRecursive(value);
        } catch (...) {
            return std::nullopt;
        }
    }
    template <class T>
    static T CopyClassRecursive(const T& value) {
        if constexpr (requires {
                          typename T::element_type;
                          value.use_count();
                      }) {
            using U = typename T::element_type;
            if (!value) return nullptr;
            return std::make_shared<std::remove_const_t<U>>(CopyClassRecursive(*value));
        } else if constexpr (requires {
                                 value.first;
                                 value.second;
                             }) {
            return T(CopyClassRecursive(value.first), CopyClassRecursive(value.second));
        } else if constexpr (requires {
                                 typename T::key_type;
                                 typename T::mapped_type;
                             }) {
            T copy;
            for (const auto& [k, v] : value)
                copy.emplace(CopyClassRecursive(k), CopyClassRecursive(v));
            return copy;
        } else if constexpr (requires(T & list) {
                                 list.push_back(list.front());
                                 list.reserve(0);
                             }) {
            T copy;
            copy.reserve(value.size());
            for (const auto& e : value)
                copy.push_back(CopyClassRecursive(e));
            return copy;
        } else {
            return value;
        }
    }

    static std::string ToHexString(std::int32_t v);
    static std::string ToHexString(std::uint32_t v);
    static std::string DeleteHexPrefix(std::string_view hexString);
    // Hexadecimal text (every "0x" removed) to a number; std::invalid_argument when it is not one.
    static std::int32_t ToInt(std::string_view hexString);
    static std::uint32_t ToUInt(std::string_view hexString);

    // ---- Dates. Results outside the range of dates throw std::out_of_range.
    // 1970-01-01 00:00:00 plus that many seconds (to the millisecond), without a time zone.
    static engine::DateTime ToDateTime(double unixTimeStamp);
    static engine::DateTime ToDateTime(std::int64_t unixTimeStamp);
    // Any other whole number goes through the 64-bit form, as an int argument would in C#.
    template <std::signed_integral I>
    static engine::DateTime ToDateTime(I unixTimeStamp) {
        return ToDateTime(static_cast<std::int64_t>(unixTimeStamp));
    }
    // Whole seconds (truncated) from 1970-01-01 00:00:00 to `time` in universal time.
    static std::int64_t ToUtcTime(engine::DateTime time);
    static std::int64_t CurrentUtcTime();
    // Days since 1970-01-01 counted on the local clock, with no conversion to UTC.
    static int DayCount();

private:
    struct RandomIndexSlot {
        std::uint8_t Value = 0;
    };
    [[nodiscard]] static std::uint8_t& m_RandomIndex() noexcept {
        return CurrentSlot<RandomIndexSlot>().Value;
    }
    struct ListRandomValueInfosSlot {
        std::vector<float> Value{};
    };
    [[nodiscard]] static std::vector<float>& m_listRandomValueInfos() noexcept {
        return CurrentSlot<ListRandomValueInfosSlot>().Value;
    }
};

}  // namespace client
