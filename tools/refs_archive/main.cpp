// Builds the content archives of the sample set:
//   refs_archive <table folder> <archive file>         the password-protected table archive
//   refs_archive --plain <archive file> <file>...      a ZIP without password of the files, in the
//                                                      order given, each named by its file name
// The table password is the archive setting's default unless GAME_TABLE_PASSWORD names another; it is
// never printed.
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "client/content/CFileCompressor.h"
#include "platform/content/BuiltinResources.h"
#include "platform/content/ZipWriter.h"

namespace {

void PrintHelp() {
    std::cout
        << "usage: refs_archive <table folder> <archive file>\n"
           "       refs_archive --plain <archive file> <file>...\n"
           "The first form writes every .ref file lying directly in the folder into a new archive, one "
           "entry\n"
           "per table, encrypted with the traditional ZIP encryption and deflated. The password comes from\n"
           "the environment variable GAME_TABLE_PASSWORD when it is set, else the built-in default.\n"
           "The second form writes the files, in the order given, into a ZIP archive without password (the\n"
           "localisation archive), each entry named by its file name.\n";
}

int Plain(int argc, char** argv) {
    engine::ZipWriter writer;
    for (int i = 3; i < argc; ++i) {
        const std::filesystem::path file = argv[i];
        auto bytes = engine::ReadWholeFile(file, std::uint64_t{64} << 20);
        if (!bytes) {
            std::cerr << "refs_archive: cannot read " << file << "\n";
            return 1;
        }
        writer.Add(file.filename().string(), std::move(*bytes));
    }
    const std::filesystem::path target = argv[2];
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
    if (!engine::WriteFileAtomically(target, writer.Finish())) {
        std::cerr << "refs_archive: cannot write " << target << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintHelp();
        return 0;
    }
    try {
        if (argc >= 4 && std::strcmp(argv[1], "--plain") == 0) return Plain(argc, argv);
        if (argc != 3) {
            PrintHelp();
            return 2;
        }
        VRAX::Engine::Utility::CArchiveSettings settings;
        if (const char* password = std::getenv("GAME_TABLE_PASSWORD");
            password != nullptr && *password != '\0')
            settings.Password = password;
        const std::filesystem::path target = argv[2];
        if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
        if (!VRAX::Engine::Utility::CFileCompressor::CompressFiles(argv[1], target, settings)) {
            std::cerr << "refs_archive: " << argv[1] << " holds no files\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "refs_archive: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
