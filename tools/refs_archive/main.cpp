// Builds the password-protected table archive from a folder of table texts (*.ref). The password is
// the archive setting's default unless GAME_TABLE_PASSWORD names another; it is never printed.
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "client/content/CFileCompressor.h"

namespace {

void PrintHelp() {
    std::cout
        << "usage: refs_archive <table folder> <archive file>\n"
           "Writes every .ref file lying directly in the folder into a new archive, one entry per table,\n"
           "encrypted with the traditional ZIP encryption and deflated. The password comes from the\n"
           "environment variable GAME_TABLE_PASSWORD when it is set, else the built-in default.\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintHelp();
        return 0;
    }
    if (argc != 3) {
        PrintHelp();
        return 2;
    }
    VRAX::Engine::Utility::CArchiveSettings settings;
    if (const char* password = std::getenv("GAME_TABLE_PASSWORD"); password != nullptr && *password != '\0')
        settings.Password = password;
    try {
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
