/*
 * Exercises table archives from both ends: a folder packed into an encrypted ZIP, and ZIP bytes or
 * files turned back into table texts or plain files. The tests get their archives from MakeArchive
 * with a chosen password and chosen entry names, then read tables by entry name without folder or
 * extension. Failures surface in two ways: ExtractToDataStrings on bytes throws CArchiveError,
 * while ExtractToFiles returns false and fills an error string. Tests that touch the disk each
 * work in their own TempDir, so they can run in any order.
 */
#include "client/content/CFileCompressor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "client/content/CReferenceManager.h"
#include "platform/content/ContentPath.h"
#include "tests/client/content/ArchiveFixture.h"

namespace VRAX::Engine::Utility {
namespace {

using content_test::MakeArchive;
using content_test::ReadAll;
using content_test::TempDir;

// Binary mode keeps the text byte for byte on platforms that would otherwise translate line
// breaks.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The error text of an extraction that must fail.
std::string ExtractError(const std::vector<std::uint8_t>& bytes, const CArchiveSettings& settings = {}) {
    CFileCompressor::TableTexts tables;
    try {
        CFileCompressor::ExtractToDataStrings(bytes, tables, settings);
    } catch (const CArchiveError& e) {
        return e.what();
    }
    // An empty text means that no CArchiveError was thrown, which also lets a test use this helper
    // to show that an archive does read. Another exception type is not caught and fails the test.
    return "";
}

TEST(CFileCompressorTest, RefusedArchivesSayWhyAndNeverShowThePassword) {
    const std::vector<std::uint8_t> good = MakeArchive({{"RefMap.ref", "1;1"}, {"RefSkill.ref", "1"}});
    std::vector<std::uint8_t> damaged = good;
    // A ZIP local header has 30 fixed bytes, and the name RefMap.ref adds 10, so byte 40 is the
    // first one past the name of an entry at the start of the archive. The size check keeps the
    // loop inside a shorter archive.
    for (std::size_t i = 40; i < 60 && i < damaged.size(); ++i)
        damaged[i] ^= 0x5A;
    // The ZIP directory and its end record stand at the end of an archive, so the first half alone
    // cannot be opened at all. That is why this case expects another message than the damaged one.
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    CArchiveSettings small;
    // The case below uses an entry of 101 bytes, one over this cap.
    small.MaxEntryBytes = 100;
    CArchiveSettings fewEntries;
    fewEntries.MaxEntries = 1;
    CArchiveSettings smallTotal;
    // Two entries of 100 bytes each stay under the total one at a time but reach 200 together, so
    // only the running sum can refuse them.
    smallTotal.MaxTotalBytes = 150;

    // Expected is a part of the message, not the whole of it, so wording around it may change.
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        CArchiveSettings Settings;
        const char* Expected;
    };
    const std::vector<Case> cases = {
        {"wrong password", MakeArchive({{"RefMap.ref", "1;1"}}, "another-password!"), {}, "wrong password"},
        {"damaged data", damaged, {}, "zip:"},
        {"cut archive", cut, {}, "not a readable archive"},
        {"not an archive", std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}, {}, "not a readable archive"},
        {"entry over the size cap", MakeArchive({{"RefMap.ref", std::string(101, '1')}}), small,
         "larger than the cap"},
        {"entries over the total cap",
         MakeArchive({{"A.ref", std::string(100, '1')}, {"B.ref", std::string(100, '1')}}), smallTotal,
         "larger than the cap"},
        {"too many entries", good, fewEntries, "more than the cap"},
        {"zip-slip entry name",
         MakeArchive({{"../RefMap.ref", "1"}}),
         {},
         "leaves its folder: ../RefMap.ref"},
        {"nested zip-slip entry name", MakeArchive({{"a/../../RefMap.ref", "1"}}), {}, "leaves its folder"},
        {"absolute entry name", MakeArchive({{"/etc/RefMap.ref", "1"}}), {}, "leaves its folder"},
        {"back slash in an entry name", MakeArchive({{"..\\RefMap.ref", "1"}}), {}, "leaves its folder"},
        {"repeated table",
         MakeArchive({{"RefMap.ref", "1"}, {"RefMap.sch", "2"}}),
         {},
         "two entries hold the table RefMap"},
    };
    for (const Case& c : cases) {
        const std::string error = ExtractError(c.Bytes, c.Settings);
        EXPECT_NE(error.find(c.Expected), std::string::npos) << c.Name << ": " << error;
        // Both passwords are looked for in each message, since an archive may have been made with
        // either one.
        EXPECT_EQ(error.find(CArchiveSettings::DefaultPassword), std::string::npos) << c.Name;
        EXPECT_EQ(error.find("another-password!"), std::string::npos) << c.Name;
    }
    EXPECT_EQ(ExtractError(good), "") << "the good archive reads";
}

TEST(CFileCompressorTest, ThePasswordIsASetting) {
    CArchiveSettings settings;
    settings.Password = "abcdefghijklmnopqrs!";
    const auto bytes = MakeArchive({{"RefMap.ref", "5;6"}}, settings.Password);
    VRAX::ReferenceTable::CReferenceManager manager;
    // The failed load comes first and the same manager is used again, which also shows that a
    // refused archive does not block a later one.
    EXPECT_FALSE(manager.Load(bytes)) << "the default password does not open it";
    manager.SetArchiveSettings(settings);
    ASSERT_TRUE(manager.Load(bytes));
    EXPECT_EQ(manager.FindRefMap(5)->RoomGroupID, 6);
}

TEST(CFileCompressorTest, UnencryptedEntriesAreReadToo) {
    CFileCompressor::TableTexts tables;
    // No settings are passed, so extraction runs with the defaults and must still accept an entry
    // that was stored without encryption.
    ASSERT_TRUE(CFileCompressor::ExtractToDataStrings(MakeArchive({{"RefMap.ref", "1"}}, "", false), tables));
    // Find gives a null pointer for an absent table, so this must stop the test before the next
    // line dereferences it.
    ASSERT_NE(tables.Find("RefMap"), nullptr);
    EXPECT_EQ(*tables.Find("RefMap"), "1");
}

TEST(CFileCompressorTest, CompressFilesTakesTheTableFilesOfTheFolderInNameOrder) {
    const TempDir dir;
    const std::filesystem::path source = dir.Path() / "tables";
    std::filesystem::create_directories(source / "sub");
    // RefSkill is written before RefMap, so the sorted result below cannot come from creation
    // order.
    WriteFile(source / "RefSkill.ref", "1;2");
    WriteFile(source / "RefMap.ref", "3");
    WriteFile(source / "Notes.txt", "left out");
    // The extension is compared case-sensitively, so .REF does not count as .ref.
    WriteFile(source / "Upper.REF", "left out");
    WriteFile(source / "Server.dat", "kept");
    // Only files directly in the folder are taken; subfolders are not searched.
    WriteFile(source / "sub" / "RefRoom.ref", "left out");
    const std::filesystem::path archive = dir.Path() / "out.refs";
    ASSERT_TRUE(CFileCompressor::CompressFiles(source, archive));

    CFileCompressor::TableTexts tables;
    ASSERT_TRUE(CFileCompressor::ExtractToDataStrings(archive, tables));
    std::vector<std::string> names;
    for (const auto& [name, text] : tables)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"RefMap", "RefSkill", "Server"}));
    EXPECT_EQ(*tables.Find("RefSkill"), "1;2");
    // The same archive is read with a different password, and a non-empty error text is the proof
    // wanted here.
    EXPECT_NE(ExtractError(ReadAll(archive),
                           [] {
                               CArchiveSettings other;
                               other.Password = "zzzzzzzzzzzzzzzzzzz!";
                               return other;
                           }()),
              "")
        << "the entries are encrypted";
}

TEST(CFileCompressorTest, CompressFilesOnAnEmptyFolderLeavesAnEmptyArchive) {
    const TempDir dir;
    std::filesystem::create_directories(dir.Path() / "empty");
    const std::filesystem::path archive = dir.Path() / "empty.refs";
    // False here means that no table file was found, not that no archive was written: the file
    // exists and extracts to zero tables.
    EXPECT_FALSE(CFileCompressor::CompressFiles(dir.Path() / "empty", archive));
    ASSERT_TRUE(std::filesystem::exists(archive));
    CFileCompressor::TableTexts tables;
    EXPECT_TRUE(CFileCompressor::ExtractToDataStrings(archive, tables));
    EXPECT_TRUE(tables.empty());
}

TEST(CFileCompressorTest, ExtractToFilesWritesBaseNamesOnlyAndKeepsAFailedArchive) {
    const TempDir dir;
    // The stream is closed when the lambda returns, so the bytes are on disk before the caller
    // opens the path.
    const auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(dir.Path() / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return dir.Path() / name;
    };
    // The literal is split because a hex escape takes in all hex digits that follow; joined, the
    // "1" would become part of \xBF.
    const auto good = write("good.refs", MakeArchive({{"deep/RefMap.ref",
                                                       "\xEF\xBB\xBF"
                                                       "1"}}));
    ASSERT_TRUE(CFileCompressor::ExtractToTextFiles(good, dir.Path() / "text"));
    EXPECT_FALSE(std::filesystem::exists(good)) << "a finished extraction deletes the archive";
    // The folder part "deep/" is dropped from the output path, and the text variant removes the
    // three-byte mark, leaving one byte of four.
    EXPECT_EQ(ReadAll(dir.Path() / "text" / "RefMap.ref"), (std::vector<std::uint8_t>{'1'}));

    const auto bytes = write("bytes.refs", MakeArchive({{"RefMap.ref",
                                                         "\xEF\xBB\xBF"
                                                         "1"}}));
    ASSERT_TRUE(CFileCompressor::ExtractToFiles(bytes, dir.Path() / "bytes"));
    EXPECT_EQ(ReadAll(dir.Path() / "bytes" / "RefMap.ref").size(), 4u) << "bytes are copied unchanged";

    // The harmless entry stands first, so an empty target folder shows that names are checked
    // before the first write.
    const auto slip = write("slip.refs", MakeArchive({{"RefMap.ref", "1"}, {"../../evil.ref", "x"}}));
    std::string error;
    EXPECT_FALSE(CFileCompressor::ExtractToFiles(slip, dir.Path() / "slip", {}, &error));
    EXPECT_NE(error.find("leaves its folder"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::exists(slip)) << "a failed extraction keeps the archive";
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "slip" / "RefMap.ref")) << "nothing is written";
    // Joined to the target folder, ../../evil.ref would land here, one level above the temporary
    // folder.
    EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "evil.ref"));
}

TEST(CFileCompressorTest, NamesOfEntries) {
    EXPECT_EQ(engine::ContentPath::FileNameWithoutExtension("RefSkill.ref"), "RefSkill");
    EXPECT_EQ(engine::ContentPath::FileNameWithoutExtension("dir/sub/RefSkill.sch"), "RefSkill");
    // Only the last dot starts the extension.
    EXPECT_EQ(engine::ContentPath::FileNameWithoutExtension("a.b.ref"), "a.b");
    EXPECT_EQ(engine::ContentPath::FileNameWithoutExtension("NoExtension"), "NoExtension");
    EXPECT_TRUE(CFileCompressor::IsServerBuildFile("Game.dll"));
    EXPECT_TRUE(CFileCompressor::IsServerBuildFile("x.dat"));
    // The match is case-sensitive and needs the dot, so the bare word dll fails too.
    EXPECT_FALSE(CFileCompressor::IsServerBuildFile("x.DLL"));
    EXPECT_FALSE(CFileCompressor::IsServerBuildFile(""));
    EXPECT_FALSE(CFileCompressor::IsServerBuildFile("dll"));
    // Two dots inside a longer name do not climb; only a path piece that is exactly ".." does.
    EXPECT_TRUE(engine::ContentPath::IsSafeRelativePath("a/b..c.ref"));
    EXPECT_FALSE(engine::ContentPath::IsSafeRelativePath("C:evil.ref"));
    EXPECT_FALSE(engine::ContentPath::IsSafeRelativePath("a/\x01.ref"));
}

}  // namespace
}  // namespace VRAX::Engine::Utility
