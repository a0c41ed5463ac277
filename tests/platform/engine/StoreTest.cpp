/*
 * Checks the two stores that keep values on disk, one for typed settings and one for credentials,
 * each test working in a temporary folder of its own. The settings tests write, close and reopen a
 * file, and then feed the store damaged content to see that opening fails and leaves the file as
 * it was. The credential tests look at the file's permission bits and at what happens when its
 * content cannot be parsed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>

#include "platform/engine/CredentialStore.h"
#include "platform/engine/SettingsStore.h"
#include "tests/platform/engine/TempDir.h"

namespace engine {
namespace {

TEST(SettingsStore, ValuesSurviveAReopenOfTheFile) {
    testing::TempDir dir;
    const auto file = dir.Path() / "prefs.db";
    {
        // The inner scope closes this store before the file is opened again, so the values below
        // are read from disk.
        SettingsStore store(file);
        ASSERT_TRUE(store.IsOpen());
        store.SetInt("i", -7);
        store.SetFloat("f", 0.1f);
        store.SetFloat("nan", std::nanf(""));
        // The explicit length of 3 keeps the zero byte inside the text; without it the string
        // would end after "a".
        store.SetString("s", std::string("a\0b", 3));
        store.SetString("empty", "");
    }
    SettingsStore store(file);
    EXPECT_EQ(store.GetInt("i"), -7);
    EXPECT_EQ(store.GetFloat("f"), 0.1f);
    // NaN compares unequal to itself, so it needs isnan instead of an equality check.
    EXPECT_TRUE(std::isnan(*store.GetFloat("nan")));
    EXPECT_EQ(store.GetString("s"), std::string("a\0b", 3));
    EXPECT_EQ(store.GetString("empty"), "");
    EXPECT_TRUE(store.HasKey("empty"));
}

TEST(SettingsStore, TypedReadsMissOnOtherTypesAndDeletes) {
    testing::TempDir dir;
    SettingsStore store(dir.Path() / "prefs.db");
    store.SetInt("k", 3);
    // Reads do not convert: an int is not returned as a float or a string, and the result is
    // empty.
    EXPECT_EQ(store.GetFloat("k"), std::nullopt);
    EXPECT_EQ(store.GetString("k"), std::nullopt);
    store.SetString("k", "x");  // a set replaces the value whatever its type
    EXPECT_EQ(store.GetInt("k"), std::nullopt);
    EXPECT_EQ(store.GetString("k"), "x");
    store.DeleteKey("k");
    EXPECT_FALSE(store.HasKey("k"));
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("b"));
}

TEST(SettingsStore, DamagedFileFailsAsStoreErrorAndIsLeftAlone) {
    testing::TempDir dir;
    const auto file = dir.Path() / "prefs.db";
    const std::string garbage(4096, 'x');
    std::ofstream(file, std::ios::binary) << garbage;
    SettingsStore store(file);
    EXPECT_FALSE(store.IsOpen());
    EXPECT_THROW(store.GetInt("k"), SettingsStoreError);
    EXPECT_THROW(store.SetInt("k", 1), SettingsStoreError);
    EXPECT_EQ(std::filesystem::file_size(file), garbage.size());
}

// A store cut short at various places, or overwritten with random bytes, fails its open rather than
// reading as an empty store; the file can then be moved aside and a new one made.
TEST(SettingsStore, AFileCutShortOrRandomFailsTheOpenAndCanBeMovedAside) {
    testing::TempDir dir;
    const auto sound = dir.Path() / "sound.db";
    {
        SettingsStore store(sound);
        // 400 values of 100 characters make at least 40000 bytes, enough for the cuts below to
        // fall at different places.
        for (int i = 0; i < 400; ++i)
            store.SetString("key" + std::to_string(i), std::string(100, static_cast<char>('a' + i % 26)));
    }
    std::string bytes;
    {
        std::ifstream in(sound, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 16384u);
    std::string random(8192, '\0');
    std::uint32_t seed = 12345;
    for (char& c : random) {
        // A fixed seed gives the same bytes on each run. Unsigned arithmetic wraps by definition,
        // and the top byte is taken because the low bits of such a generator repeat after short
        // periods.
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    const std::pair<const char*, std::string> cases[] = {
        {"header only", bytes.substr(0, 100)},
        {"one page", bytes.substr(0, 4096)},
        {"half", bytes.substr(0, bytes.size() / 2)},
        {"one page short", bytes.substr(0, bytes.size() - 4096)},
        {"random bytes", random},
    };
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        const auto file = dir.Path() / "prefs.db";
        // From the second case on, the path holds the new store made by the case before, so its
        // content has to be truncated first.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
        {
            SettingsStore store(file);
            EXPECT_FALSE(store.IsOpen());
            EXPECT_FALSE(store.OpenError().empty());
        }
        // The damaged store is closed by now. Moving the file keeps its bytes, as the size check
        // shows, and frees the path for a new store.
        const auto aside = SettingsStore::MoveAside(file);
        ASSERT_TRUE(aside);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(std::filesystem::file_size(*aside), content.size());
        SettingsStore fresh(file);
        EXPECT_TRUE(fresh.IsOpen()) << fresh.OpenError();
        EXPECT_FALSE(fresh.HasKey("key1"));
        std::filesystem::remove(*aside);
    }
    SettingsStore whole(sound);
    EXPECT_TRUE(whole.IsOpen()) << whole.OpenError();
    // 399 % 26 is 9, so the last value consists of the letter 'j'.
    EXPECT_EQ(whole.GetString("key399"), std::string(100, static_cast<char>('a' + 399 % 26)));
}

TEST(CredentialStore, KeepsValuesInAFileOnlyTheUserCanRead) {
    testing::TempDir dir;
    // The folder "secure" does not exist yet; the first Set() creates it along with the file.
    const auto file = dir.Path() / "secure" / "credentials";
    CredentialStore store(file);
    EXPECT_EQ(store.Get("playerprefs_accesskey_Review"), std::nullopt);
    ASSERT_TRUE(store.Set("playerprefs_accesskey_Review", "s3cr3t"));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask leaves just the permission bits, and 0600 is read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A second store object finds the value while the first still exists, so Set() has already
    // written it to the file.
    EXPECT_EQ(CredentialStore(file).Get("playerprefs_accesskey_Review"), "s3cr3t");
    EXPECT_TRUE(store.Delete("playerprefs_accesskey_Review"));
    EXPECT_FALSE(store.Has("playerprefs_accesskey_Review"));
}

TEST(CredentialStore, TightensAWideOpenFileAndRefusesDamagedOnes) {
    testing::TempDir dir;
    const auto file = dir.Path() / "credentials";
    // The temporary stream closes at the end of this statement, so the content is on file before
    // the mode is changed and the store reads it.
    std::ofstream(file) << R"({"k":"v"})";
    ::chmod(file.c_str(), 0644);
    CredentialStore store(file);
    EXPECT_EQ(store.Get("k"), "v");
    struct stat st {};
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The content is replaced behind the open store, and the next Get() notices, so it does not
    // answer from the value it read before.
    std::ofstream(file, std::ios::trunc) << "{not json";
    EXPECT_EQ(store.Get("k"), std::nullopt);
    EXPECT_FALSE(store.Set("k2", "v")) << "a write never replaces content it could not read";
}

}  // namespace
}  // namespace engine
