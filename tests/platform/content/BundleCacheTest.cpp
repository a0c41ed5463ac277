/*
 * Tests the on-disk bundle cache in a scratch folder with a clock the tests set by hand. An entry
 * is found by the last segment of its URL together with the hash of its content, and lies in a
 * folder of its own for each pair. The tests reopen the cache to see what survives, move the clock
 * to steer eviction, and damage files directly to see what is dropped.
 */
#include "platform/content/BundleCache.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/platform/content/ContentTestSupport.h"

using engine::BundleCache;
using engine::Hash128;

namespace {

std::vector<std::uint8_t> Bytes(std::size_t count, std::uint8_t fill) {
    return std::vector<std::uint8_t>(count, fill);
}

class BundleCacheTest : public ::testing::Test {
protected:
    // Each call makes a new cache over the same folder, which is how a restart is played out. The
    // clock lambda reads m_now through the fixture, so changing the field moves time for a cache
    // that is already open.
    BundleCache Open() {
        return BundleCache(m_scratch.Path() / "bundles", [this] { return m_now; });
    }
    content_test::ScratchFolder m_scratch;
    // Stands still unless a test changes it, so entries stored without moving it get the same
    // time.
    double m_now = 1000;
};

}  // namespace

TEST_F(BundleCacheTest, StoresUnderKeyAndHashAndSurvivesReopening) {
    const auto data = Bytes(100, 1);
    const Hash128 hash = Hash128::Compute(data);
    {
        // The inner scope destroys the first cache, so what the second one finds has to come from
        // disk.
        BundleCache cache = Open();
        ASSERT_TRUE(cache.Ready());
        EXPECT_FALSE(cache.IsVersionCached("http://h/bundles/5/icons", hash));
        ASSERT_TRUE(cache.Store("http://h/bundles/5/icons", hash, data));
        // The layout is fixed here as name, then hash, then the files data and info.json; other
        // tests reach into it by path.
        EXPECT_TRUE(std::filesystem::is_regular_file(m_scratch.Path() / "bundles" / "icons" /
                                                     hash.ToString() / "data"));
        EXPECT_TRUE(std::filesystem::is_regular_file(m_scratch.Path() / "bundles" / "icons" /
                                                     hash.ToString() / "info.json"));
    }
    BundleCache cache = Open();
    // The key is the last segment: the same bundle from another folder or version is the same key.
    EXPECT_TRUE(cache.IsVersionCached("file:///app/Android/icons", hash));
    EXPECT_EQ(cache.Load("http://h/bundles/3/icons", hash), data);
    // The figure counts the 100 bytes of data only, not info.json.
    EXPECT_EQ(cache.UsedBytes(), 100u);
    EXPECT_FALSE(cache.Store("http://h/x/icons", Hash128(), data));  // no hash, no caching
}

TEST_F(BundleCacheTest, EvictsLeastRecentlyUsedUnderTheCap) {
    BundleCache cache = Open();
    // Room for exactly three of the 100-byte bundles, so the fourth has to push one out.
    cache.SetMaxBytes(300);
    const auto a = Bytes(100, 'a'), b = Bytes(100, 'b'), c = Bytes(100, 'c'), d = Bytes(100, 'd');
    ASSERT_TRUE(cache.Store("u/a", Hash128::Compute(a), a));
    m_now = 1001;
    ASSERT_TRUE(cache.Store("u/b", Hash128::Compute(b), b));
    m_now = 1002;
    ASSERT_TRUE(cache.Store("u/c", Hash128::Compute(c), c));
    m_now = 1003;
    // The last uses are now a at 1003, b at 1001 and c at 1002. Storing d would make 400 bytes, so
    // b goes, although a was stored first.
    ASSERT_TRUE(cache.MarkAsUsed("u/a", Hash128::Compute(a)));  // a is now newer than b
    m_now = 1004;
    ASSERT_TRUE(cache.Store("u/d", Hash128::Compute(d), d));
    EXPECT_TRUE(cache.IsVersionCached("u/a", Hash128::Compute(a)));
    EXPECT_FALSE(cache.IsVersionCached("u/b", Hash128::Compute(b)));
    EXPECT_TRUE(cache.IsVersionCached("u/c", Hash128::Compute(c)));
    EXPECT_TRUE(cache.IsVersionCached("u/d", Hash128::Compute(d)));
    // Once its only version is evicted, the folder named after the bundle goes as well.
    EXPECT_FALSE(std::filesystem::exists(m_scratch.Path() / "bundles" / "b"));
    EXPECT_LE(cache.UsedBytes(), 300u);
}

TEST_F(BundleCacheTest, ABundleOverTheCapIsNotStoredAndEvictsNothing) {
    BundleCache cache = Open();
    cache.SetMaxBytes(150);
    // 151 bytes is one over the cap. No eviction could make it fit, so the size has to be checked
    // before anything is removed.
    const auto small = Bytes(100, 's'), big = Bytes(151, 'b');
    ASSERT_TRUE(cache.Store("u/small", Hash128::Compute(small), small));
    EXPECT_FALSE(cache.Store("u/big", Hash128::Compute(big), big));
    EXPECT_TRUE(cache.IsVersionCached("u/small", Hash128::Compute(small)));
    EXPECT_FALSE(cache.IsVersionCached("u/big", Hash128::Compute(big)));
}

TEST_F(BundleCacheTest, ClearsOtherVersionsOfABundleOnly) {
    BundleCache cache = Open();
    const auto v3 = Bytes(10, 3), v5 = Bytes(10, 5), other = Bytes(10, 7);
    ASSERT_TRUE(cache.Store("h/bundles/3/icons", Hash128::Compute(v3), v3));
    ASSERT_TRUE(cache.Store("h/bundles/5/icons", Hash128::Compute(v5), v5));
    ASSERT_TRUE(cache.Store("h/bundles/5/fx", Hash128::Compute(other), other));
    // Both icons URLs share the key 'icons' and differ only in hash, so one entry is removed and
    // the return value is 1. The fx bundle has another key and stays.
    EXPECT_EQ(cache.ClearOtherCachedVersions("h/bundles/5/icons", Hash128::Compute(v5)), 1);
    // A bare name works as a key too, being its own last segment.
    EXPECT_FALSE(cache.IsVersionCached("icons", Hash128::Compute(v3)));
    EXPECT_TRUE(cache.IsVersionCached("icons", Hash128::Compute(v5)));
    EXPECT_TRUE(cache.IsVersionCached("fx", Hash128::Compute(other)));
}

TEST_F(BundleCacheTest, DamagedAndHalfWrittenEntriesAreDropped) {
    const auto data = Bytes(64, 9);
    const Hash128 hash = Hash128::Compute(data);
    {
        BundleCache cache = Open();
        ASSERT_TRUE(cache.Store("u/icons", hash, data));
        // A flipped byte: the hash no longer matches, so the entry goes when read.
        std::fstream file(m_scratch.Path() / "bundles" / "icons" / hash.ToString() / "data",
                          std::ios::in | std::ios::out | std::ios::binary);
        // Overwriting byte 10 changes the content but leaves the length at 64, so a size check
        // alone would not notice.
        file.seekp(10);
        file.put('X');
    }
    {
        BundleCache cache = Open();
        // Opening does not verify content: the damaged entry still counts as cached until Load
        // reads it and compares the hash. A caller must therefore be ready for Load to fail after
        // this answers true.
        EXPECT_TRUE(cache.IsVersionCached("u/icons", hash));
        EXPECT_FALSE(cache.Load("u/icons", hash));
        EXPECT_FALSE(cache.IsVersionCached("u/icons", hash));
        EXPECT_FALSE(std::filesystem::exists(m_scratch.Path() / "bundles" / "icons"));
    }
    // A version folder without its info (a write cut short) is removed when the cache opens.
    const auto orphan = m_scratch.Path() / "bundles" / "fx" / hash.ToString();
    std::filesystem::create_directories(orphan);
    // Data without info.json is the state to recover from, so the folder is made by hand instead
    // of through Store.
    std::ofstream(orphan / "data") << "partial";
    BundleCache cache = Open();
    EXPECT_TRUE(cache.Entries().empty());
    EXPECT_FALSE(std::filesystem::exists(orphan));
}
