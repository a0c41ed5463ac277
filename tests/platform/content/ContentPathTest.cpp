/*
 * Checks the text rules that stand between content names and the file system: accepted paths and
 * file names, the last segment of a URL, the cache key made from it, hash text, and file URLs that
 * escape. The calls take text and need no host or folder. The longer lists are tables of input and
 * expected answer, and a failure prints the input so that the row can be found.
 */
#include "platform/content/ContentPath.h"

#include <gtest/gtest.h>

#include "platform/content/BundleCache.h"
#include "platform/content/Hash128.h"

using engine::BundleCache;
using engine::ContentPath;
using engine::Hash128;

TEST(ContentPathTest, RelativePathsStayInsideTheirFolder) {
    struct Case {
        const char* path;
        bool safe;
    };
    // Besides dot segments and absolute paths, empty segments (a//b, a/), backslashes, colons and
    // control characters up to 0x7f are refused. A refused path is not normalised: a/../b stays
    // inside but is still unsafe.
    const Case cases[] = {
        {"icons", true},       {"sub/nested.bundle", true},
        {"a/b/c.av", true},    {"Fx@Burst", true},
        {"", false},           {"..", false},
        {"../escape", false},  {"a/../b", false},
        {"a/./b", false},      {"/etc/passwd", false},
        {"a\\b", false},       {"C:/x", false},
        {"http://h/x", false}, {"a//b", false},
        {"a/", false},         {"a\nb", false},
        {"tab\there", false},  {"del\x7f", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContentPath::IsSafeRelativePath(c.path), c.safe) << c.path;
}

TEST(ContentPathTest, FileNamesAndLastSegments) {
    EXPECT_TRUE(ContentPath::IsSafeFileName("17.zip"));
    EXPECT_TRUE(ContentPath::IsSafeFileName("a-b_c.d"));
    for (const char* bad : {"", ".", "..", "a/b", "a b", "x?q", "a\\b"})
        EXPECT_FALSE(ContentPath::IsSafeFileName(bad)) << bad;

    // The query or fragment is cut off before the name is judged, so 17.zip?t=5 gives 17.zip. A
    // segment that is empty or two dots gives no name.
    EXPECT_EQ(ContentPath::SafeLastSegment("http://h/loc/17.zip?t=5"), "17.zip");
    EXPECT_EQ(ContentPath::SafeLastSegment("http://h/loc/17.zip#frag"), "17.zip");
    EXPECT_EQ(ContentPath::SafeLastSegment("http://h/loc/.."), std::nullopt);
    EXPECT_EQ(ContentPath::SafeLastSegment("http://h/loc/"), std::nullopt);

    EXPECT_EQ(ContentPath::FileNameWithoutExtension("sub/nested.bundle"), "nested");
    EXPECT_EQ(ContentPath::FileNameWithoutExtension("Icons"), "Icons");
    EXPECT_EQ(ContentPath::FileNameWithoutExtension("a.b.c"), "a.b");
}

TEST(ContentPathTest, CacheKeysEncodeEverythingOutsideTheSafeSet) {
    EXPECT_EQ(BundleCache::KeyOf("http://h/bundles/5/icons"), "icons");
    EXPECT_EQ(BundleCache::KeyOf("http://h/bundles/5/fx@burst?x=1"), "fx%40burst");
    // One encoded dot is enough: the key is then no longer the name of the parent folder.
    EXPECT_EQ(BundleCache::KeyOf("file:///app/Android/.."), "%2E.");
    EXPECT_EQ(BundleCache::KeyOf("http://h/bundles/5/"), "");
    // The @ is encoded as %40 and not replaced, so these two names cannot end up sharing a cache
    // entry.
    EXPECT_NE(BundleCache::KeyOf("a/fx@burst"), BundleCache::KeyOf("a/fx_burst"));
}

TEST(ContentPathTest, HashTextRoundTripsAndRefusesOtherText) {
    EXPECT_EQ(Hash128::Compute(std::string_view()).ToString(), "d41d8cd98f00b204e9800998ecf8427e");
    const auto parsed = Hash128::Parse("D41D8CD98F00B204E9800998ECF8427E");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->ToString(), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_TRUE(parsed->IsValid());
    // Zeros are well-formed text, so parsing succeeds, but the hash it gives does not count as
    // valid.
    EXPECT_FALSE(Hash128::Parse("00000000000000000000000000000000")->IsValid());
    for (const char* bad :
         {"", "d41d", "g41d8cd98f00b204e9800998ecf8427e", "d41d8cd98f00b204e9800998ecf8427e0"})
        EXPECT_FALSE(Hash128::Parse(bad)) << bad;
}

TEST(ContentPathTest, FileUrlsThatDecodeOutsideTheirFolderAreSeen) {
    struct Case {
        const char* url;
        bool escaping;
    };
    // The scheme is matched in either case, and dots, backslashes and control characters count
    // after decoding. Only the path is judged, so /../ inside a query is harmless, and http URLs
    // are not judged here.
    const Case cases[] = {
        {"file:///app/Android/icons", false},
        {"file:///app/Android/a%20b", false},
        {"file:///app/Android/%2e%2e/outside/evil", true},
        {"FILE:///app/Android/%2E%2E/outside/evil", true},
        {"file:///app/Android/%2e./x", true},
        {"file:///app/Android/../x", true},
        {"file:///app/./x", true},
        {"file:///app/a%5cb", true},
        {"file:///app/a%0ab", true},
        {"file:///app/%2e%2e?q=1", true},
        {"file:///app/x?q=/../", false},
        {"file:///app/%2", false},
        {"http://h/bundles/%2e%2e/x", false},
        {"file:/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContentPath::IsEscapingFileUrl(c.url), c.escaping) << c.url;
}
