// Builds the content archives of the sample set:
//   refs_archive <table folder> <archive file>         the password-protected table archive
//   refs_archive --plain <archive file> <file>...      a ZIP without password of the files, in the
//                                                      order given, each named by its file name
// The table password is the archive setting's default unless GAME_TABLE_PASSWORD names another; it is
// never printed.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "apps/common/CommandLine.h"
#include "client/content/CFileCompressor.h"
#include "platform/content/BuiltinResources.h"
#include "platform/content/ZipWriter.h"

namespace {

// Packs files into an archive in one of two ways: Plain reads the given files into a ZipWriter and
// writes the result itself, while the password-protected form is left to CFileCompressor with
// settings prepared in main. main checks the number of paths first, since their meaning depends on
// the mode. Plain reports its read and write failures through its return value; exceptions from
// either way end in main's handler.
int Plain(const std::filesystem::path& target, const std::vector<std::filesystem::path>& files) {
    engine::ZipWriter writer;
    for (const std::filesystem::path& file : files) {
        auto bytes = engine::ReadWholeFile(file, std::uint64_t{64} << 20);
        if (!bytes) {
            std::cerr << "refs_archive: cannot read " << file << "\n";
            return app::ExitCode::Failure;
        }
        // Only the last path component names the entry, so data/a.txt becomes a.txt, and files of
        // the same name from different folders get the same entry name.
        writer.Add(file.filename().string(), std::move(*bytes));
    }
    // A bare name such as out.zip has an empty parent path, for which there is no folder to
    // create.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
    // The target is first touched here, after all inputs were read, so an unreadable file leaves
    // an existing archive as it was.
    if (!engine::WriteFileAtomically(target, writer.Finish())) {
        std::cerr << "refs_archive: cannot write " << target << "\n";
        return app::ExitCode::Failure;
    }
    return app::ExitCode::Ok;
}

}  // namespace

int main(int argc, char** argv) {
    bool plain = false;
    std::vector<std::filesystem::path> paths;
    app::CommandLine cli(
        "refs_archive",
        "refs_archive TABLE_FOLDER ARCHIVE writes every .ref file lying directly in the folder "
        "into a new archive, one entry per table, encrypted with the traditional ZIP encryption "
        "and deflated. The password comes from the environment variable GAME_TABLE_PASSWORD "
        "when it is set, else the built-in default.\n"
        "refs_archive --plain ARCHIVE FILE... writes the files, in the order given, into a ZIP "
        "archive without password (the localisation archive), each entry named by its file "
        "name.");
    cli.add_flag("--plain", plain, "write a ZIP without password of the files given after the archive");
    cli.add_option("paths", paths, "TABLE_FOLDER ARCHIVE, or with --plain: ARCHIVE FILE...")->required();
    if (const auto exit = cli.Parse(argc, argv)) return *exit;
    // Plain mode needs two or more paths, the other mode exactly two. The single path of "--plain
    // a.zip" is therefore a usage error, and so are three paths without the flag.
    if (plain ? paths.size() < 2 : paths.size() != 2) {
        std::fprintf(stderr, "refs_archive: %s\nRun with --help for more information.\n",
                     plain ? "--plain needs the archive and at least one file"
                           : "needs a table folder and an archive");
        return app::ExitCode::Usage;
    }
    try {
        // The archive comes first in plain mode but second in the other, where paths[0] is the
        // table folder.
        if (plain) return Plain(paths[0], {paths.begin() + 1, paths.end()});
        VRAX::Engine::Utility::CArchiveSettings settings;
        // A variable that is set but empty counts as unset, so the default password stays in
        // force.
        if (const char* password = std::getenv("GAME_TABLE_PASSWORD");
            password != nullptr && *password != '\0')
            settings.Password = password;
        const std::filesystem::path& target = paths[1];
        if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
        if (!VRAX::Engine::Utility::CFileCompressor::CompressFiles(paths[0], target, settings)) {
            std::cerr << "refs_archive: " << paths[0] << " holds no files\n";
            return app::ExitCode::Failure;
        }
    } catch (const std::exception& e) {
        std::cerr << "refs_archive: " << e.what() << "\n";
        return app::ExitCode::Failure;
    }
    return app::ExitCode::Ok;
}
