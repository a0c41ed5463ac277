/*
 * Exercises the client's utility functions with little faked: settings go to a store in a
 * temporary directory, files are really created and deleted, and frames pass only when a headless
 * engine driver is stepped. The helpers are static and work on shared state, such as the current
 * settings store, the server group source, the UI culture, the random list and the time scale. A
 * test that sets one of the first four therefore puts it back before it ends, or leaves that to
 * the settings fixture. Expected values are mostly written out as literals, so they fix rounding,
 * wrapping and fallback rules exactly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "client/foundation/EnumBitUtility.h"
#include "client/foundation/TimeHelper.h"
#include "client/foundation/Utility.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/SettingsStore.h"
#include "tests/platform/engine/TempDir.h"

namespace client {
namespace {

// Group numbers as the server group source returns them. Through PerServerKey, 3 becomes the
// suffix "_Review" and 4 becomes "_Release".
constexpr int kQA = 2, kReview = 3, kRelease = 4;

// Gives each test its own settings file and makes that store the current one, because the helpers
// under test take no store argument and look it up themselves.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Open(); }
    // The current store is held as a raw pointer, so it is cleared while the store still exists.
    // Dropping the group source keeps one test's group from reaching the next, which may rely on
    // starting without one.
    void TearDown() override {
        engine::SettingsStore::SetCurrent(nullptr);
        Utility::SetServerGroupSource(nullptr);
    }
    // Closes the old store before opening the same file again, so two stores never hold it at
    // once. Between the reset and SetCurrent the current pointer is stale, so no helper may run
    // there. Tests also call this midway to act out a restart.
    void Open() {
        store.reset();
        store = std::make_unique<engine::SettingsStore>(dir.Path() / "prefs.db");
        engine::SettingsStore::SetCurrent(store.get());
    }
    // The group is captured by value, since the source is called long after this function has
    // returned.
    void Group(int g) {
        Utility::SetServerGroupSource([g] { return g; });
    }
    // Declared before the store so that it is destroyed after it: the store lets go of its file
    // while the directory is still there.
    engine::testing::TempDir dir;
    std::unique_ptr<engine::SettingsStore> store;
};

// The key is the plain name, an underscore and the group's name. The first check runs before a
// source is set, so it covers the fallback group.
TEST_F(SettingsTest, PerServerKeyNamesTheGroup) {
    EXPECT_EQ(Utility::PerServerKey("playerprefs_pid"), "playerprefs_pid_Review") << "Review until the check";
    Group(kRelease);
    EXPECT_EQ(Utility::PerServerKey("playerprefs_pid"), "playerprefs_pid_Release");
    Group(9);
    EXPECT_EQ(Utility::PerServerKey("k"), "k_9") << "a group without a name is written as its number";
}

// One read case: which keys are stored, which group asks, and what it should get.
struct PerServerCase {
    const char* name;
    // Whether the key without a suffix is stored as well; the Release key is stored in every case.
    bool plainStored;
    int group;
    std::string expected;
};

class PerServerRead : public SettingsTest, public ::testing::WithParamInterface<PerServerCase> {};

// A stored plain key hides the group's own value, even under Release, where both exist. Without
// it, QA finds no key of its own and gets the default "" rather than Release's value.
TEST_P(PerServerRead, PlainKeyWinsElseTheGroupsOwn) {
    store->SetString("playerprefs_pid_Release", "release-pid");
    if (GetParam().plainStored) store->SetString("playerprefs_pid", "plain-pid");
    Group(GetParam().group);
    EXPECT_EQ(Utility::TryGetString_perServer("playerprefs_pid", ""), GetParam().expected);
}

// The last argument turns each case's name into the test's suffix. gtest accepts only letters,
// digits and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Cases, PerServerRead,
                         ::testing::Values(PerServerCase{"OwnGroup", false, kRelease, "release-pid"},
                                           PerServerCase{"OtherGroup", false, kQA, ""},
                                           PerServerCase{"PlainUnderRelease", true, kRelease, "plain-pid"},
                                           PerServerCase{"PlainUnderQA", true, kQA, "plain-pid"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A per-server write first looks for the plain key. If it exists the value goes there, otherwise
// to the suffixed key, which matches the order in which reads look.
TEST_F(SettingsTest, PerServerWritesSplitOnlyKeysThatNeverExistedPlainly) {
    Group(kReview);
    Utility::TrySetInt_perServer("PLAYERPREFS_IS_TUTORIAL_FINISHED", 1);
    EXPECT_EQ(Utility::TryGetInt("PLAYERPREFS_IS_TUTORIAL_FINISHED", 0), 0)
        << "only the suffixed key is written";
    EXPECT_EQ(store->GetInt("PLAYERPREFS_IS_TUTORIAL_FINISHED_Review"), 1);
    EXPECT_EQ(Utility::TryGetInt_perServer("PLAYERPREFS_IS_TUTORIAL_FINISHED", 0), 1);

    // The plain write comes first so that the key already exists when the per-server write
    // arrives. Both values are exact in binary, so they can be compared with EXPECT_EQ.
    Utility::TrySetFloat("volume", 0.5f);
    Utility::TrySetFloat_perServer("volume", 0.25f);
    EXPECT_EQ(store->GetFloat("volume"), 0.25f) << "an existing plain key is written in place";
    EXPECT_FALSE(store->HasKey("volume_Review"));
}

TEST_F(SettingsTest, ReadsGiveDefaultsAndSurviveAReopen) {
    EXPECT_EQ(Utility::TryGetFloat("never", 0.5f), 0.5f);
    EXPECT_EQ(Utility::TryGetString("never", "d"), "d");
    Utility::TrySetInt("playerprefs_usegyrosensor", 1);
    Utility::TrySetString("playerprefsfixedregion", "asia");
    // Reopening forces the next reads to come from the file instead of from the memory of the
    // store that wrote them.
    Open();
    EXPECT_EQ(Utility::TryGetInt("playerprefs_usegyrosensor", 0), 1);
    EXPECT_EQ(Utility::TryGetString("playerprefsfixedregion", ""), "asia");
    // The key exists but holds "asia", so the integer read falls back to the caller's -1 and does
    // not try to convert the text.
    EXPECT_EQ(Utility::TryGetInt("playerprefsfixedregion", -1), -1)
        << "a value of another type reads as missing";
}

TEST_F(SettingsTest, DamagedOrMissingStoreGivesDefaultsAndSwallowsWrites) {
    // The store is closed before its file is overwritten, so that it neither holds the file open
    // nor writes over the damage afterwards.
    store.reset();
    // The temporary stream closes at the end of this statement, so the 2048 junk bytes are in the
    // file before Open reads it.
    std::ofstream(dir.Path() / "prefs.db", std::ios::trunc | std::ios::binary) << std::string(2048, '\x7f');
    Open();
    EXPECT_EQ(Utility::TryGetInt("k", 4), 4);
    EXPECT_EQ(Utility::TryGetString_perServer("playerprefs_pid", "none"), "none");
    EXPECT_NO_THROW(Utility::TrySetInt("k", 1));
    EXPECT_NO_THROW(Utility::TrySetString_perServer("playerprefs_pid", "x"));
    // From here there is no store at all, a different case from a store whose file is unreadable.
    // Both must give defaults and ignore writes.
    engine::SettingsStore::SetCurrent(nullptr);
    EXPECT_EQ(Utility::TryGetFloat("k", 2.0f), 2.0f);
    EXPECT_NO_THROW(Utility::TrySetFloat("k", 1.0f));
}

// Patterns use numbered items with an optional format: N0 groups thousands without decimals, 00
// pads to two digits. A malformed pattern or a missing argument gives the empty string, so callers
// need not catch anything.
TEST(SafeStringFormat, FormatsOrGivesEmpty) {
    EXPECT_EQ(Utility::SafeStringFormat("{0}", 5), "5");
    EXPECT_EQ(Utility::SafeStringFormat("{0:N0}", 1234567), "1,234,567");
    EXPECT_EQ(Utility::SafeStringFormat("{0:00}:{1:00}", 3, 7), "03:07");
    EXPECT_EQ(Utility::SafeStringFormat("{0}/{1}", 1), "") << "a second argument that is not given";
    EXPECT_EQ(Utility::SafeStringFormat("{0"), "");
    EXPECT_EQ(Utility::SafeStringFormat("Error_{0}", std::string("57")), "Error_57");
    EXPECT_EQ(Utility::SafeStringFormat("{0}{1}{2}", "lit", 'c', std::string_view("sv")), "litcsv");
    // The value lies outside the 32-bit range, so this fails if integers are narrowed on the way
    // to the formatter.
    EXPECT_EQ(Utility::SafeStringFormat("{0:N0}", std::int64_t{-9000000000}), "-9,000,000,000");
    // Swapping the two separators makes the culture visible: 1234.5 becomes "1.234,50" in the
    // culture form and stays "1,234.50" in the plain one.
    Culture comma;
    comma.decimalSeparator = ",";
    comma.groupSeparator = ".";
    Utility::SetUICulture(comma);
    EXPECT_EQ(Utility::SafeStringFormatCulture("{0:N2}", 1234.5), "1.234,50");
    EXPECT_EQ(Utility::SafeStringFormat("{0:N2}", 1234.5), "1,234.50") << "the plain form stays invariant";
    // The UI culture is shared by the whole process, so later tests would format with commas if it
    // stayed.
    Utility::SetUICulture(Culture::Invariant());
}

// Sample type for the JSON helpers. nlohmann::json finds the two friend functions by
// argument-dependent lookup, so they must stay in the type or its namespace.
struct Versions {
    std::string name;
    int version = 0;
    // The double braces build an object from name and value pairs. The library keeps keys sorted,
    // which is why the expected text can be compared literally.
    friend void to_json(nlohmann::json& j, const Versions& v) {
        j = {{"name", v.name}, {"version", v.version}};
    }
    // at() throws on a missing key or a value that is not an object. That exception is what the
    // Try form turns into false.
    friend void from_json(const nlohmann::json& j, Versions& v) {
        j.at("name").get_to(v.name);
        j.at("version").get_to(v.version);
    }
};

TEST(Json, RoundTripsAndTryFormsNeverThrow) {
    const Versions v{"quantum", 3};
    EXPECT_EQ(Utility::SerializeObject(v), R"({"name":"quantum","version":3})");
    // The typed form adds a "$type" entry with the bare type name, without the namespace. Reading
    // it back ignores the extra entry, since from_json asks only for its own keys.
    const std::string typed = Utility::SerializeObject(v, true);
    EXPECT_NE(typed.find(R"("$type":"Versions")"), std::string::npos);
    EXPECT_EQ(Utility::DeserializeObject<Versions>(typed, true).version, 3);
    EXPECT_THROW(Utility::DeserializeObject<Versions>("{"), nlohmann::json::exception);
    // Starts with values other than the defaults, so the check after the failed read can tell that
    // the object was reset and not merely left alone.
    Versions out{"x", 9};
    EXPECT_FALSE(Utility::TryDeserializeObject("[1]", out));
    EXPECT_EQ(out.version, 0) << "a failed read leaves the default";
    // All fields would fit here; the read fails only because "$type" names another type than the
    // one asked for.
    EXPECT_FALSE(Utility::TryDeserializeObject(R"({"$type":"Other","name":"a","version":1})", out, true));
    std::string text;
    EXPECT_TRUE(Utility::TrySerializeObject(v, text));
    EXPECT_EQ(Utility::DeserializeObject<Versions>(text).name, "quantum");
}

TEST(Gzip, RoundTripsAndRefusesDamage) {
    // Mixes multi-byte characters with a long run of one letter, so the round trip covers both
    // plain bytes and strongly compressed data.
    const std::string text = "한글 text " + std::string(5000, 'a');
    const auto packed = Utility::Compress(text);
    // An assertion, not an expectation, because the next two lines index the first two bytes. They
    // are the signature that opens every gzip stream.
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(packed[0], 0x1f);
    EXPECT_EQ(packed[1], 0x8b);
    EXPECT_EQ(Utility::Decompress(packed), text);
    EXPECT_EQ(Utility::Decompress(Utility::Compress("")), "");
    // Half the stream has lost its end, including gzip's closing checksum and length. Decompress
    // must throw here and not hand back the part it could read.
    auto cut = packed;
    cut.resize(cut.size() / 2);
    EXPECT_THROW(Utility::Decompress(cut), std::runtime_error);
    const std::vector<std::uint8_t> garbage{1, 2, 3, 4};
    EXPECT_THROW(Utility::Decompress(garbage), std::runtime_error);
}

// While a list is set, draws come from it in order and start again at its end. In the range from 2
// up to but not including 5, the entry 5000 gives 3 and 10000 gives 4, so even the top entry stays
// below the excluded maximum. The third draw wraps to the first entry.
TEST(RandomList, ServesItsValuesElseTheEngine) {
    engine::HeadlessDriver driver;
    const std::vector<int> list{5000, 10000};
    Utility::SetRandValueInfo(&list);
    EXPECT_EQ(Utility::RandomRange(2, 5), 3);
    EXPECT_EQ(Utility::RandomRange(2, 5), 4);
    EXPECT_EQ(Utility::RandomRange(2, 5), 3);
    EXPECT_EQ(Utility::RandomRange(5, 5), 5) << "an empty range keeps min";
    // The list has two entries, so index 7 is out of range and the index reads back as 0. Asking
    // directly for entry 9 gives 0 and reads nothing past the end.
    Utility::SetRandomIndex(7);
    EXPECT_EQ(Utility::GetRandomIndex(), 0);
    EXPECT_EQ(Utility::GetRandomValue(9), 0.0f);

    // Longer than 256 entries on purpose: with a shorter list, a wrap at the list's end could not
    // be told from the wrap of the 8-bit index.
    std::vector<int> big(300);
    for (int i = 0; i < 300; ++i)
        big[static_cast<std::size_t>(i)] = i;
    Utility::SetRandValueInfo(&big);
    // These draws use entries 0 to 255. The step after the last one would reach 256, which an
    // 8-bit index stores as 0.
    for (int i = 0; i < 256; ++i)
        Utility::GetRandomValue();
    EXPECT_EQ(Utility::GetRandomIndex(), 0) << "the 8-bit index wraps before the list's end";

    // Without a list the engine's generator serves the draws, so only the bounds can be checked:
    // the minimum may occur, the maximum may not.
    Utility::ClearRandomValue();
    for (int i = 0; i < 50; ++i) {
        const int r = Utility::RandomRange(2, 5);
        EXPECT_TRUE(r >= 2 && r < 5);
    }
}

TEST(Numbers, ConversionsAndAngles) {
    engine::HeadlessDriver driver;
    // Halves round to the even neighbour: 0.25 is 2.5 tenths and goes down to 2, while 0.35 is 3.5
    // tenths and goes up to 4.
    EXPECT_FLOAT_EQ(Utility::FloatToPoint1(0.25f), 0.2f);
    EXPECT_FLOAT_EQ(Utility::FloatToPoint1(0.35f), 0.4f);
    EXPECT_FLOAT_EQ(Utility::FloatToPoint2(1.005f), 1.0f);
    EXPECT_EQ(Utility::FloatToShort(1.5f), 150);
    // NaN has no integer value, and converting it with a plain cast is undefined in C++, so the
    // result is pinned to the smallest int.
    EXPECT_EQ(Utility::FloatToInt(std::nanf("")), INT32_MIN);
    // Gives the second angle, shifted by whole turns, that lies nearest the first: 370 is 20
    // degrees from 350, while 10 is 340 away. In the next check 190 and -170 are both 180 away
    // from 10, and the lower one is taken.
    EXPECT_FLOAT_EQ(Utility::ClosestRot(350, 10), 370);
    EXPECT_FLOAT_EQ(Utility::ClosestRot(10, 190), -170);
    EXPECT_NEAR(Utility::CalculateAngle(engine::Vector3::Forward(), engine::Vector3::Right()), 90, 1e-3);
    // Angles run through the full turn, so a direction to the left is 270 and not -90.
    EXPECT_NEAR(Utility::CalculateAngle(engine::Vector3::Forward(), {-1, 0, 0}), 270, 1e-3);
    // No entries means no index to choose, and -1 says so. Callers must check for it before
    // indexing.
    EXPECT_EQ(Utility::GetProbIndex({}), -1);
    EXPECT_EQ(Utility::ToHexString(255), "ff");
    // All 32 bits are taken over as they are, so the highest hexadecimal value becomes -1 and does
    // not overflow.
    EXPECT_EQ(Utility::ToInt("0xFFFFFFFF"), -1);
    EXPECT_THROW(Utility::ToUInt("zz"), std::invalid_argument);
}

// AB shares one bit with A and adds the lowest one, so a value can hold part of AB without holding
// all of it.
enum class Flags { None = 0, A = 2, AB = 3 };

TEST(EnumBitUtility, EveryFlagBitMustBeSet) {
    // 6 is binary 110. A needs 010, which is there; AB needs 011, whose lowest bit is missing;
    // None needs no bit and so holds for any value.
    EXPECT_TRUE(EnumBitUtility::IsValidFlag(6, Flags::A));
    EXPECT_FALSE(EnumBitUtility::IsValidFlag(6, Flags::AB));
    EXPECT_TRUE(EnumBitUtility::IsValidFlag(6, Flags::None));
}

TEST(TimeHelper, ScalesAndFrameTimes) {
    engine::HeadlessDriver driver;
    TimeHelper::Reset();
    // The arguments are the wanted scale and the limits it is held to. 0.5 lies between them and
    // is kept.
    TimeHelper::SlowTime(0.5f, 0.1f, 1.0f);
    TimeHelper::Resume();
    EXPECT_FLOAT_EQ(TimeHelper::timeScale(), 0.5f) << "Resume acts only at exactly 0";
    // After a pause, Resume goes to 1 and not to the 0.5 that was in force before.
    TimeHelper::Pause();
    TimeHelper::Resume();
    EXPECT_FLOAT_EQ(TimeHelper::timeScale(), 1.0f);

    struct Case {
        float scale;
        float expected;
    };
    for (const Case c : {Case{1.0f, 0.05f}, Case{2.0f, 0.1f}, Case{0.99f, 0.1f}, Case{0.0f, 0.1f}}) {
        // The scale is set before the step so that the frame's delta is measured under it.
        engine::Time::SetTimeScale(c.scale);
        driver.Step(0.1f);
        // From scale 1 upwards the scaled frame time is given, below 1 the unscaled one. For a
        // step of 0.1, scale 2 gives 0.2, while 0.99 and 0 both give 0.1.
        EXPECT_FLOAT_EQ(TimeHelper::CheckDeltaTime(), c.scale >= 1 ? 0.1f * c.scale : 0.1f) << c.scale;
    }
    // 5 is above the upper limit and becomes 2; 0 is below the lower one and becomes 0.1, so
    // SlowTime with such limits cannot stop time.
    TimeHelper::SlowTime(5, 0.1f, 2);
    EXPECT_FLOAT_EQ(TimeHelper::timeScale(), 2);
    TimeHelper::SlowTime(0, 0.1f, 2);
    EXPECT_FLOAT_EQ(TimeHelper::timeScale(), 0.1f);
    TimeHelper::Reset();
    EXPECT_FLOAT_EQ(TimeHelper::timeScale(), 1);
    EXPECT_FLOAT_EQ(TimeHelper::ConvertDaysToSeconds(2), 172800);
}

// Counts Awake calls to show when a panel really comes alive. The counter is static and outlives
// the objects, so a test has to zero it first.
struct Probe : engine::Behaviour {
    static inline int awakes = 0;
    void Awake() override { ++awakes; }
};

TEST(InstantiatePanel, MissingGivesNullExistingIsInactiveUnderParent) {
    engine::HeadlessDriver driver;
    Probe::awakes = 0;
    // Registers a builder in place of a prefab file. Its scale of 3 is there to be overwritten:
    // only then does the later check for a scale of one prove that InstantiatePanel resets it.
    engine::Resources::Register("UI/Prefabs/PanelTest", [](engine::GameObject& root) {
        root.AddComponent<Probe>();
        root.GetTransform()->SetLocalScale({3, 3, 3});
    });
    engine::Transform* parent = engine::GameObject::Create("UI Root")->GetTransform();
    EXPECT_EQ(Utility::InstantiatePanel("UI/Prefabs/Missing", parent, {}), nullptr);
    engine::GameObject* panel = Utility::InstantiatePanel("UI/Prefabs/PanelTest", parent, {0, 5, 0});
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(panel->GetTransform()->Parent(), parent);
    EXPECT_EQ(panel->GetTransform()->LocalPosition(), engine::Vector3(0, 5, 0));
    EXPECT_EQ(panel->GetTransform()->LocalScale(), engine::Vector3::One());
    // Awake must not have run yet, so a caller can set the panel up before its components start.
    // The first activation runs it exactly once.
    EXPECT_EQ(Probe::awakes, 0);
    panel->SetActive(true);
    EXPECT_EQ(Probe::awakes, 1);
}

}  // namespace
}  // namespace client

namespace client {
namespace {

// Creates a small file. The folder must already exist, since the stream would otherwise fail
// without a word and the test would check a file that never was.
void Touch(const std::filesystem::path& p) {
    std::ofstream(p) << "x";
}

TEST(Folders, DeleteFolderLeavesAParentWithSubfoldersAndOptRemovesAll) {
    engine::testing::TempDir dir;
    const auto top = dir.Path() / "top";
    std::filesystem::create_directories(top / "sub");
    Touch(top / "keep.txt");
    Touch(top / "sub" / "a.txt");
    // The folder holds both a file and a subfolder. DeleteFolder removes the subfolder with its
    // content but keeps the folder itself and the file directly in it.
    Utility::DeleteFolder(top.string());
    EXPECT_TRUE(std::filesystem::exists(top / "keep.txt"));
    EXPECT_FALSE(std::filesystem::exists(top / "sub"));
    // Puts the subfolder back so that DeleteFolderOpt meets the same mixed layout, which it
    // removes completely.
    std::filesystem::create_directories(top / "sub");
    Utility::DeleteFolderOpt(top.string());
    EXPECT_FALSE(std::filesystem::exists(top));
    // An empty and a missing path have nothing to delete. There is no expectation to write: an
    // exception would fail the test.
    Utility::DeleteFolderOpt("");
    Utility::DeleteFolderOpt((dir.Path() / "missing").string());
    std::filesystem::create_directories(top);
    Touch(top / "f");
    Utility::DeleteFolderFile(top.string());
    EXPECT_FALSE(std::filesystem::exists(top));
}

TEST(Folders, DeleteAllClearsSettingsAndWritableCacheFilesOnly) {
    engine::HeadlessDriver driver;
    engine::testing::TempDir dir;
    const auto cache = dir.Path() / "cache";
    std::filesystem::create_directories(cache / "bundles");
    // Points the cache path into the test's own directory, because DeleteAll really deletes the
    // files it finds there.
    engine::Application::Device().temporaryCachePath = cache.string();
    Touch(cache / "17.zip");
    Touch(cache / "locked.txt");
    // On POSIX systems removing a file depends on the directory's permissions, not the file's.
    // This one therefore survives only because DeleteAll passes over files that are not writable.
    std::filesystem::permissions(cache / "locked.txt", std::filesystem::perms::owner_read);
    engine::SettingsStore store(dir.Path() / "prefs.db");
    engine::SettingsStore::SetCurrent(&store);
    Utility::TrySetInt("k", 1);
    bool bundlesCleared = false;
    // The callback refers to a local variable, so it has to be taken out again before the test
    // returns.
    Utility::SetAssetBundleCacheClearer([&] { bundlesCleared = true; });
    Utility::DeleteAll();
    EXPECT_FALSE(store.HasKey("k"));
    EXPECT_FALSE(std::filesystem::exists(cache / "17.zip"));
    EXPECT_TRUE(std::filesystem::exists(cache / "locked.txt"));
    EXPECT_TRUE(std::filesystem::exists(cache / "bundles"));
    EXPECT_TRUE(bundlesCleared);
    Utility::SetAssetBundleCacheClearer(nullptr);
    // The store is a local object and the current pointer does not own it, so the pointer is
    // cleared before the store is destroyed.
    engine::SettingsStore::SetCurrent(nullptr);
    std::filesystem::permissions(cache / "locked.txt", std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace client

namespace client {
namespace {

// When the cache path is the system's temporary folder, other programs' files lie there too, so
// DeleteAll must not clear it. The test makes the two paths equal by pointing TMPDIR at its own
// directory.
TEST(Folders, DeleteAllLeavesTheSharedTemporaryFolderAlone) {
    engine::HeadlessDriver driver;
    engine::testing::TempDir dir;
    const char* previous = std::getenv("TMPDIR");
    // The text is copied because setenv may invalidate the pointer from getenv. The pointer is
    // used later only to tell whether the variable was set.
    const std::string saved = previous ? previous : "";
    ::setenv("TMPDIR", dir.Path().c_str(), 1);
    engine::Application::Device().temporaryCachePath = dir.Path().string();
    Touch(dir.Path() / "someone-elses.txt");
    Utility::DeleteAll();
    // An expectation and not an assertion, so that TMPDIR is restored even when the check fails.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "someone-elses.txt"));
    // A variable that was not set is removed again, since an empty TMPDIR is not the same as none.
    if (previous)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace client

namespace client {
namespace {

TEST(Texts, ByteAndUtf16Conversions) {
    // Each UTF-16 unit becomes one byte. U+00FF is the last that fits; U+0100 throws, where a cast
    // would quietly drop its high bits.
    EXPECT_EQ(Utility::ToByteArray(u"Az\u00FF"), (std::vector<std::uint8_t>{'A', 'z', 0xFF}));
    EXPECT_THROW(Utility::ToByteArray(u"\u0100"), std::overflow_error);
    const std::uint8_t valid[] = {'o', 'k', 0xED, 0x95, 0x9C};
    EXPECT_EQ(Utility::ToString(valid), "ok\xED\x95\x9C");
    const std::uint8_t broken[] = {'a', 0xC0, 0xAF, 0xED, 0xA0, 0x80, 0xE2, 0x82};
    // One replacement per maximal bad part: C0, AF (overlong), ED, A0, 80 (a surrogate), E2 82 (cut).
    std::string expected = "a";
    for (int i = 0; i < 6; ++i)
        expected += "\xEF\xBF\xBD";
    EXPECT_EQ(Utility::ToString(broken), expected);
    const std::u16string secret = u"access 키";
    // XOR with the same key undoes itself, so one function serves both directions. The second call
    // uses 0x5678, the low half of the first key, and still restores the text.
    const std::u16string once = Utility::XOR_EncryptDecrypt(secret, 0x12345678);
    EXPECT_NE(once, secret);
    EXPECT_EQ(Utility::XOR_EncryptDecrypt(once, 0x5678), secret) << "only the low 16 bits count";
}

struct Clock : engine::Behaviour {};

// CoDelay counts scaled time and then calls back once. CoWait repeats its check once a frame for
// as long as it gives true, then calls the second function.
TEST(UtilityRoutines, DelayAndWaitUnderTheHeadlessDriver) {
    engine::HeadlessDriver driver;
    Clock* host = engine::GameObject::Create("host")->AddComponent<Clock>();
    int delayed = 0;
    engine::Time::SetTimeScale(0);
    host->StartCoroutine(Utility::CoDelay(0.25f, [&] { ++delayed; }));
    // Eight frames cover a full second of unscaled time, well past the 0.25 second delay, so only
    // the time scale can be holding the callback back.
    driver.RunFor(1, 0.125f);
    EXPECT_EQ(delayed, 0) << "scaled time stands still at 0";
    engine::Time::SetTimeScale(1);
    // Two frames of 0.125 add up to exactly 0.25 in binary, so the delay ends on the second frame
    // without a rounding margin.
    driver.StepFrames(2, 0.125f);
    EXPECT_EQ(delayed, 1);

    int checks = 0;
    bool ended = false;
    // The first check runs inside StartCoroutine, the next two in the following frames. The third
    // gives false, which ends the wait in that same frame.
    host->StartCoroutine(Utility::CoWait(
        [&] {
            ++checks;
            return checks < 3;
        },
        [&] { ended = true; }));
    EXPECT_EQ(checks, 1) << "checked at once";
    driver.StepFrames(2);
    EXPECT_EQ(checks, 3);
    EXPECT_TRUE(ended);
    host->StartCoroutine(Utility::CoDelay(0, nullptr));  // no callback is no error
    driver.Step();
}

}  // namespace
}  // namespace client

namespace client {
namespace {

TEST(Save, CopiesThroughABufferOfTheGivenLengthUntilAReadGivesNothing) {
    // The lengths cover a buffer smaller than, equal to and larger than the ten bytes. With 3 the
    // reads give 3, 3, 3 and 1, so each write must use the count just read and not the buffer's
    // size.
    for (int length : {1, 3, 10, 64}) {
        std::istringstream source(std::string("0123456789"));
        std::ostringstream destination;
        Utility::save(source, destination, length);
        EXPECT_EQ(destination.str(), "0123456789") << length;
    }
    std::istringstream source(std::string("abc"));
    std::ostringstream destination;
    Utility::save(source, destination, 0);
    EXPECT_EQ(destination.str(), "") << "a buffer of 0 bytes reads nothing";
}

struct Waiter : engine::Behaviour {};

TEST(SharedWaits, EveryRoutineThatAwaitsASharedWaitObjectResumesAtItsPoint) {
    engine::HeadlessDriver driver;
    Waiter* host = engine::GameObject::Create("host")->AddComponent<Waiter>();
    std::vector<std::string> log;
    // The wait is taken by reference so that the routines really share one object, while the name
    // is copied into the coroutine. The captures live in the lambda itself, so it must outlive
    // every routine started from it.
    auto routine = [&](std::string name, engine::detail::WaitAwaiter& wait) -> engine::Routine {
        log.push_back(name + " start");
        co_await wait;
        log.push_back(name + " resumed " + std::to_string(engine::Time::FrameCount()));
    };
    // Taken before the step, so the expected frame number can be worked out without reading it
    // back from the log.
    const std::int64_t frame = engine::Time::FrameCount();
    // Each routine runs up to its co_await at once, which puts the three start entries first, in
    // calling order.
    host->StartCoroutine(routine("end-a", Utility::WaitForEndOfFrame));
    host->StartCoroutine(routine("end-b", Utility::WaitForEndOfFrame));
    host->StartCoroutine(routine("fixed", Utility::WaitForFixedUpdate));
    driver.Step();
    // The fixed step comes with the frame's routine step, the end of the frame after it.
    const std::string now = std::to_string(frame + 1);
    EXPECT_EQ(log,
              (std::vector<std::string>{"end-a start", "end-b start", "fixed start", "fixed resumed " + now,
                                        "end-a resumed " + now, "end-b resumed " + now}));
    // Awaiting must not change the shared objects, or the next routine to use them would wait for
    // something else.
    EXPECT_EQ(Utility::WaitForEndOfFrame.wait.kind, engine::RoutineWait::Kind::EndOfFrame)
        << "still shareable";
    EXPECT_EQ(Utility::WaitForFixedUpdate.wait.kind, engine::RoutineWait::Kind::NextFrame);
}

struct Marker : engine::Behaviour {};

// Also pins the order: the root's component first, then the child's two in the order they were
// added. The other object's Waiter must not appear, and a type without components gives an empty
// list.
TEST(FindCompomentAll, EveryComponentOfTheTypeOnceInactiveOnesIncluded) {
    engine::HeadlessDriver driver;
    engine::GameObject* root = engine::GameObject::Create("root");
    Marker* onRoot = root->AddComponent<Marker>();
    engine::GameObject* child = engine::GameObject::Create("child");
    child->GetTransform()->SetParent(root->GetTransform());
    Marker* first = child->AddComponent<Marker>();
    Marker* second = child->AddComponent<Marker>();
    // Switched off before the search, since a search limited to active objects would miss both of
    // its markers.
    child->SetActive(false);
    engine::GameObject* other = engine::GameObject::Create("other");
    other->AddComponent<Waiter>();
    EXPECT_EQ(Utility::FindCompomentAll<Marker>(), (std::vector<Marker*>{onRoot, first, second}));
    EXPECT_TRUE(Utility::FindCompomentAll<Clock>().empty());
}

// Can be created but not copied, which makes a copy fail on demand. The default constructor is
// declared because the copy constructor suppresses the implicit one.
struct Throwing {
    Throwing() = default;
    Throwing(const Throwing&) { throw std::runtime_error("no copy"); }
};

// A held object is replaced by a new one with the same content, also inside lists, pairs and
// dictionary values. Pointer inequality proves the new object, the field checks its content.
TEST(CopyClass, CopiesHeldObjectsListsPairsAndDictionariesDeeply) {
    struct Item {
        int Id = 0;
        std::string Name;
        std::shared_ptr<Item> Next;
    };
    auto tail = std::make_shared<Item>(Item{2, "tail", nullptr});
    auto head = std::make_shared<Item>(Item{1, "head", tail});
    const auto copy = Utility::CopyClassRecursive(head);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, head) << "a new object";
    EXPECT_EQ(copy->Name, "head");
    // Copying an Item copies its fields as they are, so the held Next stays shared one level down.
    EXPECT_EQ(copy->Next, tail);

    const std::vector<std::shared_ptr<Item>> list{head, nullptr, tail};
    const auto listCopy = Utility::CopyClassRecursive(list);
    ASSERT_EQ(listCopy.size(), 3u);
    EXPECT_NE(listCopy[0], head);
    EXPECT_EQ(listCopy[1], nullptr) << "nothing stays nothing";
    EXPECT_NE(listCopy[2], tail);
    EXPECT_EQ(listCopy[2]->Id, 2);

    const std::map<std::string, std::shared_ptr<Item>> dictionary{{"a", head}};
    const auto dictionaryCopy = Utility::CopyClassRecursive(dictionary);
    ASSERT_EQ(dictionaryCopy.size(), 1u);
    EXPECT_NE(dictionaryCopy.at("a"), head);
    EXPECT_EQ(dictionaryCopy.at("a")->Id, 1);

    const auto pair = Utility::CopyClassRecursive(std::pair<int, std::shared_ptr<Item>>{7, tail});
    EXPECT_EQ(pair.first, 7);
    EXPECT_NE(pair.second, tail);
    EXPECT_EQ(Utility::CopyClassRecursive(std::string("text")), "text");
    EXPECT_EQ(Utility::CopyClassRecursive(std::vector<int>{}), std::vector<int>{});
}

// Copying the pointer alone would not throw; the error comes from copying the object it holds.
// CopyClass turns it into an empty result, so its callers must test the result before using it.
TEST(CopyClass, AFailedCopyGivesNothingWhileTheRecursiveFormPassesTheErrorOn) {
    const auto held = std::make_shared<Throwing>();
    EXPECT_FALSE(Utility::CopyClass(held));
    EXPECT_THROW((void)Utility::CopyClassRecursive(held), std::runtime_error);
    const auto fine = Utility::CopyClass(std::vector<int>{1, 2});
    ASSERT_TRUE(fine);
    EXPECT_EQ(*fine, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace client

namespace client {
namespace {

TEST(ConvertString, MapsEveryLetterByItsSimpleCaseMappingInTheInvariantCulture) {
    // Each row is checked in both directions from the same source, so a row also shows which
    // letters a direction leaves alone.
    const struct {
        const char* source;
        const char* lower;
        const char* upper;
    } cases[] = {
        {"Ärger", "ärger", "ÄRGER"},
        {"straße", "straße", "STRAßE"},  // no simple upper-case form: ß stays
        {"ẞ", "ß", "ẞ"},                 // U+1E9E lower-cases to ß
        {"Σίσυφος", "σίσυφος", "ΣΊΣΥΦΟΣ"},
        {"ΣΊΣΥΦΟΣ", "σίσυφοσ", "ΣΊΣΥΦΟΣ"},  // no final form: each sigma maps alone, without context
        {"Привет, Мир", "привет, мир", "ПРИВЕТ, МИР"},
        {"ǅemal", "ǆemal", "ǄEMAL"},  // a title-case letter
        {"µ", "µ", "Μ"},              // micro sign upper-cases to Greek capital mu
        {"ÿ", "ÿ", "Ÿ"},
        {"İı", "İı", "İı"},  // the invariant culture keeps both as they are
        {"ﬀ", "ﬀ", "ﬀ"},     // a ligature without a simple mapping
        {"Ⱥⱥ", "ⱥⱥ", "ȺȺ"},  // two bytes and three bytes of UTF-8 for one letter
        {"\xF0\x90\x90\x80\xF0\x90\x90\xA8", "\xF0\x90\x90\xA8\xF0\x90\x90\xA8",
         "\xF0\x90\x90\x80\xF0\x90\x90\x80"},  // Deseret, beyond the basic plane
        {"Ⓐⓑ", "ⓐⓑ", "ⒶⒷ"},
        {"a1-B_c", "a1-b_c", "A1-B_C"},
        {"", "", ""},
        {"\xFFx\xC3", "\xFFx\xC3", "\xFFX\xC3"},  // bytes that are not UTF-8 stay as they are
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utility::ConvertString(c.source, StringConverts::Lower), c.lower) << c.source;
        EXPECT_EQ(Utility::ConvertString(c.source, StringConverts::Upper), c.upper) << c.source;
        // None returns the source untouched, including the row whose bytes are not UTF-8.
        EXPECT_EQ(Utility::ConvertString(c.source, StringConverts::None), c.source);
    }
}

// CompareString does no case handling of its own, so both sides must be converted beforehand in
// the same direction.
TEST(CompareString, ComparesTheConvertedTextsOrdinally) {
    const auto lower = [](std::string_view s) { return Utility::ConvertString(s, StringConverts::Lower); };
    const auto upper = [](std::string_view s) { return Utility::ConvertString(s, StringConverts::Upper); };
    EXPECT_TRUE(Utility::CompareString(lower("ÄRGER"), lower("ärger"), StringCompares::Equals));
    EXPECT_TRUE(Utility::CompareString(upper("Große Straße"), upper("GROßE"), StringCompares::Contains));
    EXPECT_FALSE(Utility::CompareString(upper("straße"), "STRASSE", StringCompares::Equals))
        << "a simple mapping never turns ß into SS";
    // The right side ends in the ordinary sigma, because lower-casing maps each letter alone and
    // never yields the word-final form.
    EXPECT_TRUE(Utility::CompareString(lower("ΣΊΣΥΦΟΣ"), "σίσυφοσ", StringCompares::Equals));
    EXPECT_FALSE(Utility::CompareString("Ärger", "ärger", StringCompares::Equals))
        << "ordinal without a conversion";
    EXPECT_FALSE(Utility::CompareString(lower("İ"), "i", StringCompares::Equals));
}

// The search texts are already in the case asked for, so a match depends on the object's name
// being converted before it is compared. Without a conversion the capital Ä differs and nothing is
// found.
TEST(ConvertString, SearchesOfTheHierarchyMatchNamesBeyondAscii) {
    engine::HeadlessDriver driver;
    engine::Transform* root = engine::GameObject::Create("Wurzel")->GetTransform();
    engine::Transform* child = engine::GameObject::Create("ÄrgerButton")->GetTransform();
    child->SetParent(root);
    EXPECT_EQ(Utility::FindChildByName(root, "ärgerbutton", StringConverts::Lower, StringCompares::Equals),
              child);
    EXPECT_EQ(Utility::FindChildByName(root, "ÄRGER", StringConverts::Upper, StringCompares::Contains),
              child);
    EXPECT_EQ(Utility::FindChildByName(root, "ärger", StringConverts::None, StringCompares::Contains),
              nullptr);
}

TEST(VectorConversions, RoundEachComponentHalfToEvenLikeTheSingleValueForms) {
    using engine::Vector3;
    // Compares exactly, without a tolerance, as rounding to the wrong neighbour is what it must
    // catch. Negative and positive zero count as equal here.
    const auto same = [](Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    // 0.25 and 0.35 scale to exactly 2.5 and 3.5 in single precision.
    EXPECT_TRUE(same(Utility::VectorToPoint1({0.25f, 0.35f, -0.25f}), {0.2f, 0.4f, -0.2f}));
    // 0.125 is 12.5 hundredths and goes to the even 12; 0.375 is 37.5 and goes to 38. The third
    // value is no tie and simply rounds to the nearest.
    EXPECT_TRUE(same(Utility::VectorToPoint2({0.125f, 0.375f, 1.234f}), {0.12f, 0.38f, 1.23f}));
    EXPECT_TRUE(same(Utility::VectorToNoPoint({0.5f, 1.5f, 2.5f}), {0.0f, 2.0f, 2.0f}));
    EXPECT_TRUE(same(Utility::VectorToNoPoint({-0.5f, -1.5f, 3.49f}), {-0.0f, -2.0f, 3.0f}));
    // Ties the vector forms to the single-value ones: whatever a component rounds to alone, it
    // must round to inside a vector, for either sign.
    for (float v : {0.25f, 0.35f, 1.005f, -2.675f, 12.5f}) {
        const Vector3 in{v, -v, v * 3};
        EXPECT_TRUE(same(Utility::VectorToPoint2(in), {Utility::FloatToPoint2(v), Utility::FloatToPoint2(-v),
                                                       Utility::FloatToPoint2(v * 3)}));
        EXPECT_TRUE(same(Utility::VectorToPoint1(in), {Utility::FloatToPoint1(v), Utility::FloatToPoint1(-v),
                                                       Utility::FloatToPoint1(v * 3)}));
        EXPECT_TRUE(
            same(Utility::VectorToNoPoint(in),
                 {Utility::FloatToNoPoint(v), Utility::FloatToNoPoint(-v), Utility::FloatToNoPoint(v * 3)}));
    }
}

}  // namespace
}  // namespace client
