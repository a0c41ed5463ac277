/*
 * Checks the order in which the data folders are looked up: a non-empty variable first, then a
 * share folder beside the program's bin folder, then the build tree. A scratch folder plays the
 * install prefix, and the steps build on each other, so the build-tree checks must run before the
 * installed maps folder is created.
 */
#include "apps/common/DataFolders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class DataFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder; a leftover from an earlier process with the same id is removed first.
        m_Root = fs::temp_directory_path() / ("data_folders_test_" + std::to_string(::getpid()));
        fs::remove_all(m_Root);
        fs::create_directories(m_Root / "bin");
    }
    void TearDown() override { fs::remove_all(m_Root); }
    fs::path m_Root;
};

TEST_F(DataFoldersTest, TheVariableWinsThenTheInstalledFolderThenTheBuildTree) {
    // No file is created here, so the lookup has to work from the path alone.
    const fs::path program = m_Root / "bin" / "simulate";
    const app::DataFolders tree = app::DataFolders::BuildTree();

    // No installed folder beside the program: the build tree's folders.
    EXPECT_EQ(app::FindDataFolders(std::nullopt, program).Maps, tree.Maps);
    EXPECT_EQ(app::FindDataFolders(std::string(), program).Maps, tree.Maps)
        << "an empty variable counts as unset";
    EXPECT_EQ(app::FindDataFolders(std::nullopt, fs::path()).Maps, tree.Maps);

    // An installed folder holds maps/: programs in <prefix>/bin read <prefix>/share/partygame.
    fs::create_directories(m_Root / "share" / "partygame" / "maps");
    const app::DataFolders installed = app::FindDataFolders(std::nullopt, program);
    EXPECT_EQ(installed.Maps, m_Root / "share" / "partygame" / "maps");
    EXPECT_EQ(installed.Data, m_Root / "share" / "partygame" / "data");
    EXPECT_EQ(installed.Content, m_Root / "share" / "partygame" / "content");
    EXPECT_EQ(installed.App, m_Root / "share" / "partygame" / "app");

    // The variable names the data folder, installed beside the program or not.
    const app::DataFolders named = app::FindDataFolders(std::string("/opt/party"), program);
    // The installed folder exists by now and the test never creates the named one, so this shows
    // the variable winning without a check that its folder is there.
    EXPECT_EQ(named.Maps, fs::path("/opt/party/maps"));
    EXPECT_EQ(named.Data, fs::path("/opt/party/data"));
}

TEST_F(DataFoldersTest, TheBuildTreeHoldsTheSampleMaps) {
    EXPECT_TRUE(fs::is_regular_file(app::DataFolders::BuildTree().Maps / "grid-3x3.json"));
    EXPECT_TRUE(fs::is_directory(app::DataFolders::BuildTree().Data / "tables"));
}

}  // namespace
