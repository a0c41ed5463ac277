/*
 * Shared static helpers of the client: settings access, text and name matching, object and file
 * handling, routines, random values, rounding, and text encryption. Per-server settings calls
 * first choose a key and then use the plain calls, which absorb store failures. Random ranges draw
 * from a preset list while it is filled and from the engine's generator otherwise. The text
 * ciphers build their key from the device identifier on each call and take the initialisation
 * vector from the caller. State that outlives a call includes the random list with its index, the
 * interface culture, the quit flag and two installed callbacks.
 */
#include "client/foundation/Utility.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>

#include "client/foundation/CaseTable.h"
#include "client/foundation/ClientSlots.h"
#include "platform/bytes/Gzip.h"
#include "platform/bytes/Utf8.h"
#include "platform/engine/AndroidBridge.h"
#include "platform/engine/Application.h"
#include "platform/engine/AudioMixer.h"
#include "platform/engine/Random.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace client {

namespace {

// The group used while no source is installed. It is index 3 in ServerGroupName, so per-server
// keys then end in "_Review".
constexpr int kReviewGroup = 3;

// A function-local static is built on first use, so a source can be installed even during static
// initialisation. One source serves the whole process.
std::function<int()>& GroupSource() {
    static std::function<int()> source;
    return source;
}

// The current client's culture of the interface.
struct UICultureSlot {
    Culture Value = Culture::Invariant();
};

Culture& UICultureStorage() {
    return CurrentSlot<UICultureSlot>().Value;
}

// A store that is not open raises the store's own error type, so writers and KeyFor handle it like
// any other store failure.
engine::SettingsStore& Store() {
    engine::SettingsStore* store = engine::SettingsStore::Current();
    if (!store) throw engine::SettingsStoreError("no settings store is open");
    return *store;
}

// Reads never fail: a missing key or any error gives the caller's default.
template <class T, class Read>
T ReadOr(T fallback, Read read) {
    // Store() is called inside the try, so a store that is not open gives the fallback as well.
    try {
        if (auto v = read(Store())) return *v;
    } catch (...) {
    }
    return fallback;
}

// Writes ignore the store's own failures only.
template <class Write>
void WriteIgnoringStoreErrors(Write write) {
    // With no open store the write is dropped silently, while an exception of another type, such
    // as std::bad_alloc, still reaches the caller.
    try {
        write(Store());
    } catch (const engine::SettingsStoreError&) {
    }
}

// The key a per-server operation uses: the plain one once the store holds it.
std::string KeyFor(std::string_view key) {
    // Stays false when the store cannot be asked, so the per-server key is the fallback. In group
    // 4, "coins" stays "coins" if the store already holds that key and becomes "coins_Release"
    // otherwise. Reads and writes choose alike, so a value is looked up where it was written.
    bool plain = false;
    try {
        plain = Store().HasKey(key);
    } catch (const engine::SettingsStoreError&) {
    }
    return plain ? std::string(key) : Utility::PerServerKey(key);
}

// The simple case mapping of one code point, by the generated runs.
char32_t MapCase(char32_t cp, std::span<const CaseRun> runs) {
    // Finds the first run that starts after the code point; the run before it is the only one that
    // can contain it. This needs the runs sorted by First and not overlapping.
    const auto it = std::upper_bound(runs.begin(), runs.end(), static_cast<std::int32_t>(cp),
                                     [](std::int32_t v, const CaseRun& run) { return v < run.First; });
    if (it == runs.begin()) return cp;
    const CaseRun& run = *std::prev(it);
    const auto v = static_cast<std::int32_t>(cp);
    // A run may cover only every Stride-th code point: with First 0x100 and Stride 2, 0x102 is
    // mapped and 0x101 is left as it is. Stride must not be 0.
    if (v > run.Last || (v - run.First) % run.Stride != 0) return cp;
    return static_cast<char32_t>(v + run.Delta);
}

// Upper- or lower-cased in the invariant culture: every letter by its simple case mapping, so the
// text keeps its number of characters. Bytes that are not well-formed UTF-8 are kept as they are.
std::string Converted(std::string_view s, StringConverts convert) {
    if (convert == StringConverts::None) return std::string(s);
    const std::span<const CaseRun> runs = convert == StringConverts::Lower
                                              ? std::span<const CaseRun>(kLowerCaseRuns)
                                              : std::span<const CaseRun>(kUpperCaseRuns);
    std::string out;
    // Only an estimate, since a mapped letter can take a different number of bytes in UTF-8.
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) {
        const auto u = static_cast<unsigned char>(s[pos]);
        // ASCII letters differ by 32 between the cases ('A' is 65, 'a' is 97), so they need no
        // search in the runs.
        if (u < 0x80) {
            const bool lower = u >= 'a' && u <= 'z', upper = u >= 'A' && u <= 'Z';
            char c = s[pos];
            if (convert == StringConverts::Lower && upper) c = static_cast<char>(u + 32);
            if (convert == StringConverts::Upper && lower) c = static_cast<char>(u - 32);
            out += c;
            ++pos;
        } else if (const std::optional<char32_t> cp = bytes::Utf8::NextCodePoint(s, pos)) {
            bytes::Utf8::Append(out, MapCase(*cp, runs));
        } else {
            out += s[pos++];
        }
    }
    return out;
}

// Only the candidate is converted here. `name` must already be in the wanted case, which lets a
// search convert it once instead of at every node.
bool NameMatches(std::string_view candidate, const std::string& name, StringConverts convert,
                 StringCompares compare) {
    return Utility::CompareString(Converted(candidate, convert), name, compare);
}

// Searches depth first: a child is tested, then everything below it, and only then its next
// sibling. A deep match under the first child therefore wins over a direct match on the second.
// The name of `trans` itself is not tested.
engine::Transform* FindChild(engine::Transform* trans, const std::string& name, StringConverts convert,
                             StringCompares compare) {
    for (engine::Transform* child : trans->Children()) {
        if (NameMatches(child->Name(), name, convert, compare)) return child;
        if (engine::Transform* found = FindChild(child, name, convert, compare)) return found;
    }
    return nullptr;
}

float NextListValue() {
    return Utility::GetRandomValue();
}

}  // namespace

// ---- Settings store

int Utility::TryGetInt(std::string_view key, int value) {
    return ReadOr(value, [&](engine::SettingsStore& s) { return s.GetInt(key); });
}
float Utility::TryGetFloat(std::string_view key, float value) {
    return ReadOr(value, [&](engine::SettingsStore& s) { return s.GetFloat(key); });
}
std::string Utility::TryGetString(std::string_view key, std::string_view value) {
    return ReadOr(std::string(value), [&](engine::SettingsStore& s) { return s.GetString(key); });
}
void Utility::TrySetInt(std::string_view key, int value) {
    WriteIgnoringStoreErrors([&](engine::SettingsStore& s) { s.SetInt(key, value); });
}
void Utility::TrySetFloat(std::string_view key, float value) {
    WriteIgnoringStoreErrors([&](engine::SettingsStore& s) { s.SetFloat(key, value); });
}
void Utility::TrySetString(std::string_view key, std::string_view value) {
    WriteIgnoringStoreErrors([&](engine::SettingsStore& s) { s.SetString(key, value); });
}

// The per-server forms only choose the key; the fallback for reads and the ignored store errors
// for writes come from the plain forms.
int Utility::TryGetInt_perServer(std::string_view key, int value) {
    return TryGetInt(KeyFor(key), value);
}
float Utility::TryGetFloat_perServer(std::string_view key, float value) {
    return TryGetFloat(KeyFor(key), value);
}
std::string Utility::TryGetString_perServer(std::string_view key, std::string_view value) {
    return TryGetString(KeyFor(key), value);
}
void Utility::TrySetInt_perServer(std::string_view key, int value) {
    TrySetInt(KeyFor(key), value);
}
void Utility::TrySetFloat_perServer(std::string_view key, float value) {
    TrySetFloat(KeyFor(key), value);
}
void Utility::TrySetString_perServer(std::string_view key, std::string_view value) {
    TrySetString(KeyFor(key), value);
}

// A number outside the table is written as digits: 4 gives "Release", 9 gives "9" and -1 gives
// "-1". The names become part of stored keys, so renaming one makes values saved under the old
// name unreachable.
std::string Utility::ServerGroupName(int group) {
    static constexpr const char* kNames[] = {"None", "Dev", "QA", "Review", "Release", "LQA", "Max"};
    if (group >= 0 && group < static_cast<int>(std::size(kNames))) return kNames[group];
    return std::to_string(group);
}

// Installing an empty function brings back the default group.
void Utility::SetServerGroupSource(std::function<int()> source) {
    GroupSource() = std::move(source);
}

// The source is asked on each call, so a change of group applies from the next key on.
int Utility::CurrentServerGroup() {
    return GroupSource() ? GroupSource()() : kReviewGroup;
}

std::string Utility::PerServerKey(std::string_view key) {
    return std::string(key) + "_" + ServerGroupName(CurrentServerGroup());
}

// ---- Formatting

std::string Utility::SafeFormat(const Culture& culture, std::string_view msg,
                                std::span<const FormatArg> args) noexcept {
    // The function is noexcept, so an exception leaving it would end the program; a failed format
    // gives empty text instead.
    try {
        return CompositeFormat::Format(culture, msg, args).value_or(std::string());
    } catch (...) {
        return {};
    }
}

// The reference points into the current client's storage, and SetUICulture assigns to that same
// object, so a held reference sees the new culture.
const Culture& Utility::UICulture() {
    return UICultureStorage();
}
void Utility::SetUICulture(Culture culture) {
    UICultureStorage() = std::move(culture);
}

std::string Utility::ConvertString(std::string_view source, StringConverts convert) {
    return Converted(source, convert);
}

// The comparison is by bytes and case matters. Any value other than Equals means "contains", and
// an empty destination is contained in every source.
bool Utility::CompareString(std::string_view source, std::string_view destination, StringCompares compare) {
    return compare == StringCompares::Equals ? source == destination
                                             : source.find(destination) != std::string_view::npos;
}

// ---- gzip

std::vector<std::uint8_t> Utility::Compress(std::string_view str) {
    auto packed = bytes::GzipCompress({reinterpret_cast<const std::uint8_t*>(str.data()), str.size()});
    if (!packed) throw std::runtime_error("gzip: cannot compress");
    return std::move(*packed);
}

std::string Utility::Decompress(std::span<const std::uint8_t> array) {
    // The cap limits how much memory a small input can expand into; exceeding it throws just as
    // damaged data does.
    const auto raw = bytes::GzipDecompress(array, kMaxDecompressedSize);
    if (!raw) throw std::runtime_error("gzip: damaged or oversized stream");
    return std::string(raw->begin(), raw->end());
}

// `length` is the size of the chunk buffer, not the number of bytes to copy: the copy runs until
// the source ends, and a length of 0 or less copies nothing.
void Utility::save(std::istream& source, std::ostream& destination, int length) {
    if (length <= 0) return;
    std::vector<char> buffer(static_cast<std::size_t>(length));
    for (;;) {
        source.read(buffer.data(), length);
        // The last read is usually short and puts the stream in a failed state, so the byte count
        // decides, not the stream state. With 10 bytes and a length of 4 the counts are 4, 4, 2
        // and then 0, which ends the loop.
        const std::streamsize got = source.gcount();
        if (got <= 0) break;
        destination.write(buffer.data(), got);
    }
}

// ---- Objects

engine::GameObject* Utility::InstantiatePanel(std::string_view path, engine::Transform* parent,
                                              engine::Vector3 pos) {
    auto tmpl = engine::Resources::Load(path);
    if (!tmpl) return nullptr;
    engine::GameObject* go = engine::World::Current().Instantiate(tmpl, parent, false);
    if (!go) return nullptr;
    // Position and scale are relative to the parent given above. The scale is forced to 1,
    // whatever the template holds.
    go->GetTransform()->SetLocalPosition(pos);
    go->GetTransform()->SetLocalScale(engine::Vector3::One());
    return go;
}

engine::Object* Utility::InstantiateGameObject(engine::Object* tfOrg, engine::Transform* parent,
                                               engine::Vector3 vtPos) {
    if (!tfOrg || !tfOrg->IsAlive()) return nullptr;
    engine::Object* copy = engine::World::Current().Clone(*tfOrg);
    // Only a copied GameObject is activated, parented and placed. Any other kind of object is
    // returned as cloned, and `parent` and `vtPos` are not used.
    if (auto* go = dynamic_cast<engine::GameObject*>(copy)) {
        go->SetActive(true);
        if (!go->IsAlive()) return nullptr;  // its own creation callbacks destroyed it
        // The parent is set before the position, so that `vtPos` counts in the parent's space.
        go->GetTransform()->SetParent(parent);
        go->GetTransform()->SetLocalPosition(vtPos);
        go->GetTransform()->SetLocalScale(engine::Vector3::One());
    }
    return copy;
}

engine::Transform* Utility::FindRootTransform(engine::Transform* trans) {
    return trans ? trans->Root() : nullptr;
}

// Lists a node before its descendants: A with children B (holding C) and D gives A, B, C, D. The
// pointers do not own anything, so the list is good only while those objects live.
std::vector<engine::Transform*> Utility::Traverse(engine::Transform* trans) {
    std::vector<engine::Transform*> out;
    if (!trans) return out;
    out.push_back(trans);
    for (engine::Transform* child : trans->Children())
        for (engine::Transform* t : Traverse(child))
            out.push_back(t);
    return out;
}

// An empty name returns `trans` itself. Otherwise the search begins with its children, so a match
// on the name of `trans` is not reported.
engine::Transform* Utility::FindChildByName(engine::Transform* trans, std::string_view name,
                                            StringConverts convert, StringCompares compare) {
    if (!trans) return nullptr;
    if (name.empty()) return trans;
    return FindChild(trans, Converted(name, convert), convert, compare);
}

engine::Transform* Utility::FindChildByNameRecursive(engine::Transform* trans, std::string_view name,
                                                     StringConverts convert, StringCompares compare) {
    if (!trans) return nullptr;
    if (name.empty()) return trans;
    const std::string wanted = Converted(name, convert);
    // The start node is tested first, which is the difference from FindChildByName; below it both
    // run the same search.
    if (NameMatches(trans->Name(), wanted, convert, compare)) return trans;
    return FindChild(trans, wanted, convert, compare);
}

// ---- Files

namespace {

std::function<void()>& BundleCacheClearer() {
    static std::function<void()> clearer;
    return clearer;
}

// Removes direct entries only and leaves subfolders alone. The directory test follows links, so a
// link to a folder stays too. A failed removal throws.
void DeleteFilesIn(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (!entry.is_directory()) std::filesystem::remove(entry.path());
}

}  // namespace

void Utility::SetAssetBundleCacheClearer(std::function<void()> clearer) {
    BundleCacheClearer() = std::move(clearer);
}

void Utility::DeleteAll() {
    // A failing store does not stop the clean-up of files and bundles that follows.
    WriteIgnoringStoreErrors([](engine::SettingsStore& s) { s.DeleteAll(); });
    const std::filesystem::path folder = engine::Application::TemporaryCachePath();
    // The folder must be the application's own: never a root or the shared temporary folder itself.
    std::error_code ec;
    // Resolving links and dots lets two spellings of one folder compare equal. A root such as "/"
    // has no relative part and is refused; a folder that cannot be resolved gives an empty path,
    // which fails the same test.
    const auto canonical = std::filesystem::weakly_canonical(folder, ec);
    const auto sharedTemp = std::filesystem::weakly_canonical(std::filesystem::temp_directory_path(), ec);
    const bool own = !folder.empty() && canonical.has_relative_path() && canonical != sharedTemp;
    if (own && std::filesystem::is_directory(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            // Subfolders are skipped and not entered, so files deeper down stay.
            if (!entry.is_regular_file()) continue;
            if ((entry.status().permissions() & std::filesystem::perms::owner_write) ==
                std::filesystem::perms::none)
                continue;  // read-only files stay
            std::filesystem::remove(entry.path());
        }
    }
    // Runs even when the cache folder was refused or does not exist.
    if (BundleCacheClearer()) BundleCacheClearer()();
}

// Removes the whole tree at `path`, or a single file if the path names one. An empty or missing
// path does nothing.
void Utility::DeleteFolderOpt(std::string_view path) {
    if (path.empty() || !std::filesystem::exists(path)) return;
    std::filesystem::remove_all(path);
}

// Needs a folder without subfolders: the files go first because remove takes only an empty folder
// and throws otherwise.
void Utility::DeleteFolderFile(std::string_view path) {
    if (!std::filesystem::is_directory(path)) return;
    DeleteFilesIn(path);
    std::filesystem::remove(path);
}

void Utility::DeleteFolder(std::string_view path) {
    if (!std::filesystem::is_directory(path)) return;
    // The subfolders are collected before any is deleted, so the directory is not changed while it
    // is being iterated.
    std::vector<std::filesystem::path> subfolders;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        if (entry.is_directory()) subfolders.push_back(entry.path());
    // A folder that has subfolders passes the call down and is itself kept with its files; only
    // folders without subfolders are removed. For a/b/c, one call on a removes c and leaves a and
    // b.
    if (!subfolders.empty()) {
        for (const auto& sub : subfolders)
            DeleteFolder(sub.string());
        return;
    }
    DeleteFilesIn(path);
    std::filesystem::remove(path);
}

void Utility::DeleteFolderAndFilesOpt(std::string_view path) {
    if (!std::filesystem::is_directory(path)) return;
    DeleteFilesIn(path);
    std::filesystem::remove(path);
}

// ---- Application

void Utility::OnAppQuit() {
    // The flag is set before Quit, so code that runs during the shutdown already sees it.
    IsApplicationQuit() = true;
    engine::Application::Quit();
}

void Utility::Share(std::string_view subject, std::string_view text) {
    using engine::AndroidBridge;
    // The action, type and extras are put on the intent before the chooser is created, and the
    // chooser must exist before it is started.
    AndroidBridge::Call("intent", "setAction", {std::string("android.intent.action.SEND")});
    AndroidBridge::Call("intent", "setType", {std::string("text/plain")});
    AndroidBridge::Call("intent", "putExtra",
                        {std::string("android.intent.extra.SUBJECT"), std::string(subject)});
    AndroidBridge::Call("intent", "putExtra", {std::string("android.intent.extra.TEXT"), std::string(text)});
    AndroidBridge::CallStatic("android.content.Intent", "createChooser", {std::string("Share Via")});
    AndroidBridge::Call("activity", "startActivity", {std::string("chooser")});
}

// ---- Routines

// ---- Legacy animation

void Utility::InitAnimation(engine::GameObject* aniObject,
                            const std::shared_ptr<const engine::AnimationClip>& clip, float time) {
    // A negative time stands for the end: -1 on a clip of 2 seconds poses the object as at 2
    // seconds.
    if (!aniObject || !aniObject->IsAlive() || !clip) return;
    clip->SampleAnimation(aniObject, time < 0 ? clip->length : time);
}

void Utility::InitAnimation(engine::Animation* ani, const std::shared_ptr<const engine::AnimationClip>& clip,
                            float time) {
    // Only the clip's name is passed on, so the component must hold a state of that name or
    // nothing happens.
    if (clip) InitAnimation(ani, clip->name, time);
}

void Utility::InitAnimation(engine::Animation* ani, std::string_view name, float time) {
    if (!ani || !ani->IsAlive()) return;
    engine::AnimationState* state = ani->GetState(name);
    if (!state) return;
    // Sampling works on a playing state, so the clip is started, moved to the wanted time and
    // sampled once. The last Stop keeps it from running on from there.
    ani->Stop();
    ani->Play(name);
    state->time = time < 0 ? state->Length() : time;
    ani->Sample();
    ani->Stop();
}

// Plays a clip by real time, so the time scale does not affect it, and sends the clip's events
// itself. A missing state calls `onComplete` at once; a component or state that disappears during
// play ends the routine without calling it. With `endTime` at 0 or less, a looping clip runs until
// that happens.
engine::Routine Utility::AnimationPlay(engine::Animation* ani, std::string clipName,
                                       std::function<void()> onComplete, float endTime, float speed) {
    engine::Ref<engine::Animation> anim(ani);
    engine::AnimationState* state = anim ? anim->GetState(clipName) : nullptr;
    if (!state) {
        if (onComplete) onComplete();
        co_return;
    }
    // The shared clip and the copied events stay valid while the routine is suspended and while
    // receivers run. The state pointer has no such guarantee and is fetched again on each pass.
    const std::shared_ptr<const engine::AnimationClip> clip = state->Clip();
    const std::vector<engine::AnimationEvent> events = clip->events;
    std::vector<bool> sent(events.size(), false);
    anim->Stop();
    anim->Play(clipName);
    const double start = engine::Time::PreciseRealtime();
    double previous = start;
    float progress = 0;
    for (;;) {
        // The state belongs to the component; it goes with it, and so does the clip's play.
        if (!anim || !(state = anim->GetState(clipName))) co_return;
        const double now = engine::Time::PreciseRealtime();
        if (endTime > 0 && now - start >= endTime) break;
        // Adds the time since the last pass, scaled by speed: half a second at speed 2 moves the
        // clip on by 1 second.
        progress += static_cast<float>(now - previous) * speed;
        previous = now;
        state->enabled = true;
        state->time = clip->length > 0 ? progress : 0;
        clip->SampleAnimation(anim->GetGameObject(), state->time);
        for (std::size_t i = 0; i < events.size(); ++i) {
            // An event is due once the clip time reaches it, so a slow frame can send several in
            // one pass. `sent` is not reset when a clip loops, so each event goes out at most once
            // per call.
            if (sent[i] || state->time < events[i].time) continue;
            sent[i] = true;
            anim->GetGameObject()->SendMessage(events[i].functionName, {},
                                               engine::SendMessageOptions::DontRequireReceiver);
            // The receiver may have destroyed the component.
            if (!anim) co_return;
        }
        if (progress >= clip->length) {
            if (!clip->loop) {
                anim->Stop(clipName);
                break;
            }
            // A loop restarts at exactly 0 and drops the overshoot: 1.03 on a clip of 1 second
            // does not carry 0.03 over.
            progress = 0;
        }
        co_await engine::WaitForEndOfFrame();
    }
    // The callback comes one frame after the loop has ended, whether `endTime` or the clip's
    // length ended it.
    co_await engine::NextFrame();
    if (onComplete) onComplete();
}

engine::Routine Utility::CoDelay(float time, std::function<void()> onCallback) {
    co_await engine::WaitForSeconds(time);
    if (onCallback) onCallback();
}

// The condition is tested before the first wait, so if it is already false `onEnd` runs without a
// frame passing. An empty `onWait` counts as false.
engine::Routine Utility::CoWait(std::function<bool()> onWait, std::function<void()> onEnd) {
    while (onWait && onWait())
        co_await engine::NextFrame();
    if (onEnd) onEnd();
}

// ---- Random list

void Utility::SetRandValueInfo(const std::vector<int>* list) {
    // Cleared before the null test, so a null list empties the values and RandomRange goes back to
    // the engine's generator.
    m_listRandomValueInfos().clear();
    if (!list) return;
    // The input is in ten-thousandths: 2500 is stored as 0.25.
    for (int v : *list)
        m_listRandomValueInfos().push_back(static_cast<float>(v) / 10000.0f);
    m_RandomIndex() = 0;
}

void Utility::ClearRandomValue() {
    m_RandomIndex() = 0;
    m_listRandomValueInfos().clear();
}

void Utility::SetRandomIndex(std::uint8_t index) {
    // An index outside the list starts again at the first value.
    m_RandomIndex() = index < GetRandomCount() ? index : 0;
}

float Utility::GetRandomValue(int id) {
    return IsOutOfArray(m_listRandomValueInfos(), id)
               ? 0.0f
               : m_listRandomValueInfos()[static_cast<std::size_t>(id)];
}

float Utility::GetRandomValue() {
    // Reads first and moves on afterwards, so SetRandomIndex(i) makes value i the next one drawn.
    // A list of 3 at index 2 gives its third value and returns to index 0.
    const float v = GetRandomValue(m_RandomIndex());
    ++m_RandomIndex();  // 8 bits: a list beyond 256 values cycles through its first 256
    if (m_RandomIndex() >= GetRandomCount()) m_RandomIndex() = 0;
    return v;
}

float Utility::RandomRange(float min, float max) {
    if (m_listRandomValueInfos().empty()) return engine::Random::Range(min, max);
    // With min 2, max 6 and a list value of 0.25 the result is 4 * 0.25 + 2 = 3. The clamp below
    // keeps list values outside 0 to 1 in range, and its min and max calls allow swapped bounds.
    const float v = (max - min) * NextListValue() + min;
    return std::clamp(v, std::min(min, max), std::max(min, max));
}

int Utility::RandomRange(int min, int max) {
    if (m_listRandomValueInfos().empty()) return engine::Random::Range(min, max);
    // `max` is exclusive: for 0 to 10 a list value of 1 gives 9, and 0.5 gives 4.5, which rounds
    // to the even 4. The value is drawn before the empty-range test, so an empty range uses up a
    // list value too.
    const int v = RoundToInt(NextListValue() * static_cast<float>(max - min - 1) + static_cast<float>(min));
    // An empty range [min, max) keeps min instead of an inverted clamp.
    if (max - 1 < min) return min;
    return std::clamp(v, min, max - 1);
}

float Utility::GetRandomDonut(float min, float max, bool isMinusInclude) {
    float v = RandomRange(min, max);
    // The sign needs a second draw, so it uses up a second list value. The integer range gives 0
    // or 1, and 0 negates: bounds 3 and 5 yield 3 to 5 or -5 to -3.
    if (isMinusInclude && RandomRange(0, 2) == 0) v = -v;
    return v;
}

// ---- Geometry and numbers

bool Utility::V3ApproxiMateZero(engine::Vector3 v) {
    // y is not tested, so (0, 5, 0) passes.
    return std::fabs(v.x) <= 0.001f && std::fabs(v.z) <= 0.001f;
}

bool Utility::V3Equal(engine::Vector3 a, engine::Vector3 b) {
    // A squared distance under 0.0001 means a distance under 0.01, without taking a root.
    return (a - b).SqrMagnitude() < 0.0001f;
}

// The sign tells on which side of `fwd` the target lies: fwd (0, 0, 1), target (1, 0, 0) and up
// (0, 1, 0) give 1, and target (-1, 0, 0) gives -1. Parallel or opposite directions give 0.
int Utility::AngleDir(engine::Vector3 fwd, engine::Vector3 targetDir, engine::Vector3 up) {
    const float dir = engine::Vector3::Dot(engine::Vector3::Cross(fwd, targetDir), up);
    return dir > 0 ? 1 : dir < 0 ? -1 : 0;
}

float Utility::CalculateAngle(engine::Vector3 fwd, engine::Vector3 targetDir) {
    float angle = 0;
    const float denominator = std::sqrt(fwd.SqrMagnitude() * targetDir.SqrMagnitude());
    // A vector of almost no length has no direction, so the angle stays 0 instead of dividing by
    // zero. The clamp is needed because rounding can push the cosine just past 1, where acos gives
    // NaN.
    if (denominator >= 1e-15f) {
        const float cosine = std::clamp(engine::Vector3::Dot(fwd, targetDir) / denominator, -1.0f, 1.0f);
        angle = std::acos(cosine) * 57.29578f;
    }
    // acos covers only 0 to 180, so the -1 side is counted the long way round: fwd (0, 0, 1) with
    // target (-1, 0, 0) measures 90 and becomes 270.
    if (AngleDir(fwd, targetDir, engine::Vector3::Up()) == -1) angle = 360.0f - angle;
    if (angle > 359.9999f) angle -= 360.0f;
    return angle;
}

// Returns whichever of `to`, `to` - 360 and `to` + 360 is nearest to `from`, so turning takes the
// short way: from 350 to 10 gives 370, a turn of 20 instead of 340. On an exact half turn, from 0
// to 180, the result is -180.
float Utility::ClosestRot(float from, float to) {
    const float minus = to - 360.0f, plus = to + 360.0f;
    const float d = std::fabs(from - to), dMinus = std::fabs(from - minus), dPlus = std::fabs(from - plus);
    if (d < dMinus && d < dPlus) return to;
    if (dMinus < dPlus) return minus;
    return plus;
}

engine::Vector3 Utility::ClosestRot(engine::Vector3 from, engine::Vector3 to) {
    return {ClosestRot(from.x, to.x), ClosestRot(from.y, to.y), ClosestRot(from.z, to.z)};
}

// The values are weights and need not add up to 1: with {1, 3} a draw of 2.5 passes the running
// total 1 and stops at 4, index 1. The draw comes from the engine's generator even while the
// random list is filled. An empty span gives -1.
int Utility::GetProbIndex(std::span<const float> values) {
    const float r = engine::Random::Range(0.0f, Sum(values));
    float running = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        running += values[i];
        if (running >= r) return static_cast<int>(i);
    }
    return -1;
}

float Utility::Sum(std::span<const float> array) {
    float s = 0;
    for (float v : array)
        s += v;
    return s;
}

// Converts a linear volume to decibels: 1 gives 0, 0.1 gives -20. Zero would give minus infinity,
// which is why ChangeVolume passes only positive volumes here.
float Utility::NormalizedToMixerVolume(float normalizedVolume) {
    return 20.0f * std::log10(normalizedVolume);
}

void Utility::ChangeVolume(const engine::AudioMixerGroup* group, std::string_view param, float volume) {
    if (!group) return;
    const std::shared_ptr<engine::AudioMixer> mixer = group->audioMixer();
    if (!mixer) return;
    // A negative or NaN volume is silence too, never a NaN level.
    mixer->SetFloat(param, volume > 0 ? NormalizedToMixerVolume(volume) : -80.0f);
}

int Utility::RoundToInt(float v) {
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const float r = std::nearbyint(v);
    // Converting a float outside the int range is undefined, so such values give the smallest int.
    // The negated test catches NaN too, because its comparisons are false.
    if (!(r >= -2147483648.0f && r < 2147483648.0f)) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

// 1.239 becomes 123.9, then 124, then 1.24. The scaled value must fit an int, which limits `v` to
// about 21 million either way.
float Utility::FloatToPoint2(float v) {
    return static_cast<float>(RoundToInt(v * 100.0f)) / 100.0f;
}
float Utility::FloatToPoint1(float v) {
    return static_cast<float>(RoundToInt(v * 10.0f)) / 10.0f;
}
float Utility::FloatToNoPoint(float v) {
    return static_cast<float>(RoundToInt(v));
}
engine::Vector3 Utility::VectorToPoint2(engine::Vector3 v) {
    return {FloatToPoint2(v.x), FloatToPoint2(v.y), FloatToPoint2(v.z)};
}
engine::Vector3 Utility::VectorToPoint1(engine::Vector3 v) {
    return {FloatToPoint1(v.x), FloatToPoint1(v.y), FloatToPoint1(v.z)};
}
engine::Vector3 Utility::VectorToNoPoint(engine::Vector3 v) {
    return {FloatToNoPoint(v.x), FloatToNoPoint(v.y), FloatToNoPoint(v.z)};
}
// Cuts toward zero: 1.29 gives 1.2 and -1.29 gives -1.2. No int is involved, so large values keep
// their size.
float Utility::FloatToPoint1Truncate(float v) {
    return std::trunc(v * 10.0f) / 10.0f;
}
// Stores hundredths in 16 bits: 1.5 gives 150. Values must lie within -327.68 to 327.67, as larger
// ones wrap.
std::int16_t Utility::FloatToShort(float v) {
    return static_cast<std::int16_t>(RoundToInt(v * 100.0f));
}
std::int16_t Utility::FloatToShortPoint1(float v) {
    return static_cast<std::int16_t>(RoundToInt(v * 10.0f));
}
std::int16_t Utility::FloatToShotNoPoint(float v) {
    const float t = std::trunc(v);
    // The test keeps the cast defined; NaN and values outside the int range give 0.
    return static_cast<std::int16_t>(t >= -2147483648.0f && t < 2147483648.0f ? static_cast<int>(t) : 0);
}
int Utility::FloatToInt(float v) {
    return RoundToInt(v * 100.0f);
}
int Utility::FloatToInt4(float v) {
    return RoundToInt(v * 10000.0f);
}

// Each UTF-16 unit becomes one byte, so 0xE9 stays the single byte E9 and is not encoded as UTF-8.
// Anything above 0xFF throws.
std::vector<std::uint8_t> Utility::ToByteArray(std::u16string_view str) {
    std::vector<std::uint8_t> out;
    out.reserve(str.size());
    for (char16_t u : str) {
        if (u > 0xFF) throw std::overflow_error("a character does not fit in a byte");
        out.push_back(static_cast<std::uint8_t>(u));
    }
    return out;
}

std::string Utility::ToString(std::span<const std::uint8_t> bytes) {
    return bytes::Utf8::Decode(bytes);
}

namespace {

// The identifier's UTF-16 code units.
std::u16string DeviceIdentifierUnits() {
    const std::string& id = engine::Application::Device().deviceUniqueIdentifier;
    const std::string text =
        bytes::Utf8::Decode({reinterpret_cast<const std::uint8_t*>(id.data()), id.size()});
    std::u16string units;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t cp = bytes::Utf8::NextCodePoint(text, pos).value_or(U'\uFFFD');
        // Code points above 0xFFFF take two units: U+1F600 leaves 0xF600, whose upper bits give
        // 0xD83D and whose lower ten bits give 0xDE00.
        if (cp >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(cp);
        }
    }
    return units;
}

std::optional<std::string> DecryptText(std::span<const std::uint8_t> data, std::span<const std::uint8_t> iv) {
    const std::vector<std::uint8_t> key = Utility::GetKey();
    const auto plain = Utility::tripleDES.Decrypt(key, iv, data);
    if (!plain) return std::nullopt;
    return bytes::Utf8::Decode(*plain);
}

}  // namespace

// Takes one byte per unit and repeats a short identifier until 24 bytes are filled: "abc" gives
// "abcabc" and so on. An empty identifier must be refused first, since the index is taken modulo
// its length.
std::vector<std::uint8_t> Utility::GetKey() {
    const std::u16string units = DeviceIdentifierUnits();
    if (units.empty()) throw std::invalid_argument("the device identifier is empty");
    std::vector<std::uint8_t> key(c_KEY_SIZE);
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char16_t u = units[i % units.size()];
        if (u > 0xFF)
            throw std::overflow_error("a character of the device identifier does not fit in a byte");
        key[i] = static_cast<std::uint8_t>(u);
    }
    return key;
}

// Lays the identifier out as two bytes per unit, low byte first, so 12 units fill the key; a
// shorter one leaves the remaining bytes 0. "ab" starts 61 00 62 00. The result differs from
// GetKey, so the two are not interchangeable.
std::vector<std::uint8_t> Utility::GetKeyOpt() {
    const std::u16string units = DeviceIdentifierUnits();
    std::vector<std::uint8_t> key(c_KEY_SIZE, 0);
    for (std::size_t i = 0; i < key.size() && i / 2 < units.size(); ++i)
        key[i] = static_cast<std::uint8_t>(i % 2 == 0 ? units[i / 2] & 0xFF : units[i / 2] >> 8);
    return key;
}

// The parameter `key` is used as the initialisation vector and must be 8 bytes long; the cipher
// key itself comes from GetKey.
std::optional<std::vector<std::uint8_t>> Utility::EncryptTextToMemory(std::u16string_view Data,
                                                                      std::span<const std::uint8_t> key) {
    const std::vector<std::uint8_t> plain = ToByteArray(Data);
    return tripleDES.Encrypt(GetKey(), key, plain);
}

std::future<std::optional<std::vector<std::uint8_t>>> Utility::EncryptTextToMemoryAsync(
    std::string data, std::vector<std::uint8_t> key) {
    // Built on the calling thread, so an unusable device identifier throws here and not from the
    // future.
    std::vector<std::uint8_t> cipherKey = GetKey();
    // The worker owns its copies, so the caller's buffers may go. Destroying the returned future
    // waits for the work to finish.
    return std::async(std::launch::async,
                      [data = std::move(data), iv = std::move(key), cipherKey = std::move(cipherKey)] {
                          const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
                          return tripleDES.Encrypt(cipherKey, iv, {bytes, data.size()});
                      });
}

std::optional<std::string> Utility::DecryptTextFromMemory(std::span<const std::uint8_t> Data,
                                                          std::span<const std::uint8_t> key) {
    return DecryptText(Data, key);
}

std::optional<std::string> Utility::DecryptTextFromMemoryOpt(std::span<const std::uint8_t> Data,
                                                             std::span<const std::uint8_t> key) {
    return DecryptText(Data, key);
}

// Only the low 16 bits of `key` count. Applying the same key twice restores the text: 0x41 with
// key 3 gives 0x42, and again gives 0x41.
std::u16string Utility::XOR_EncryptDecrypt(std::u16string_view str, std::uint32_t key) {
    std::u16string out(str);
    for (char16_t& u : out)
        u = static_cast<char16_t>(u ^ (key & 0xFFFF));
    return out;
}

// A negative number is written in two's complement: -1 gives "ffffffff". ToInt reads that back as
// -1.
std::string Utility::ToHexString(std::int32_t v) {
    return ToHexString(static_cast<std::uint32_t>(v));
}

std::string Utility::ToHexString(std::uint32_t v) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
    return std::string(buf, r.ptr);
}

// Removes "0x" wherever it stands, and searches from the start again, so a pair formed by a
// removal goes too: "00xx1" ends as "1". An upper-case "0X" is kept.
std::string Utility::DeleteHexPrefix(std::string_view hexString) {
    std::string out(hexString);
    for (std::size_t p; (p = out.find("0x")) != std::string::npos;)
        out.erase(p, 2);
    return out;
}

std::uint32_t Utility::ToUInt(std::string_view hexString) {
    const std::string digits = DeleteHexPrefix(hexString);
    std::uint32_t v = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
    // The whole text must be digits that fit 32 bits: "0xFF" gives 255, while "12g", nine
    // significant digits or an empty string throw.
    if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size())
        throw std::invalid_argument("not a hexadecimal number: " + digits);
    return v;
}

std::int32_t Utility::ToInt(std::string_view hexString) {
    return static_cast<std::int32_t>(ToUInt(hexString));
}

engine::DateTime Utility::ToDateTime(double unixTimeStamp) {
    return engine::DateTime::UnixEpoch().AddSeconds(unixTimeStamp);
}

engine::DateTime Utility::ToDateTime(std::int64_t unixTimeStamp) {
    return engine::DateTime::UnixEpoch().AddSeconds(static_cast<double>(unixTimeStamp));
}

std::int64_t Utility::ToUtcTime(engine::DateTime time) {
    const engine::TimeSpan since = time.ToUniversalTime() - engine::DateTime::UnixEpoch();
    // Whole seconds, cut toward zero: 1.9 seconds after the epoch gives 1, and half a second
    // before it gives 0.
    return since.Ticks() / engine::TimeSpan::TicksPerSecond;
}

std::int64_t Utility::CurrentUtcTime() {
    return ToUtcTime(engine::DateTime::Now());
}

// Counts whole days from Now() as it stands, without the conversion to universal time that
// ToUtcTime makes.
int Utility::DayCount() {
    return (engine::DateTime::Now() - engine::DateTime::UnixEpoch()).Days();
}

}  // namespace client
