/*
 * Turns a list of entries into the bytes of a ZIP archive. MakeArchive has libzip write a file
 * inside a TempDir and returns what ReadAll reads back, so the caller keeps only the bytes and the
 * folder goes away. The file is complete only after zip_close, which must therefore come before
 * the read.
 */
#pragma once
// Builds small table archives in memory for the tests: any entry names (unsafe ones included), any
// bytes, with or without the traditional ZIP encryption.

#include <zip.h>

#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "client/content/CFileCompressor.h"

namespace content_test {

// A name that ends in a slash makes a folder, and its bytes are ignored; the name must not be
// empty, since its last character is examined.
struct Entry {
    std::string Name;
    std::string Bytes;
};

inline std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir() {
        // The process id keeps parallel test processes apart, the counter the folders within one
        // process.
        static int counter = 0;
        m_Path = std::filesystem::temp_directory_path() /
                 ("content_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::remove_all(m_Path);
        std::filesystem::create_directories(m_Path);
    }
    ~TempDir() {
        // With an error code the removal reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        std::filesystem::remove_all(m_Path, ec);
    }
    // A copy would remove the folder while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

inline std::vector<std::uint8_t> MakeArchive(
    const std::vector<Entry>& entries,
    const std::string& password = std::string(VRAX::Engine::Utility::CArchiveSettings::DefaultPassword),
    bool encrypt = true) {
    const TempDir dir;
    const std::filesystem::path file = dir.Path() / "archive.refs";
    int code = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) throw std::runtime_error("test archive: cannot create");
    for (const Entry& entry : entries) {
        // The final 0 leaves the bytes with the entry; libzip reads them in zip_close, so the
        // entries must live until then.
        zip_source_t* source = zip_source_buffer(archive, entry.Bytes.data(), entry.Bytes.size(), 0);
        const zip_int64_t index =
            entry.Name.back() == '/'
                ? zip_dir_add(archive, entry.Name.substr(0, entry.Name.size() - 1).c_str(), 0)
                : zip_file_add(archive, entry.Name.c_str(), source, 0);
        // A successful zip_file_add takes over the source, but a folder never uses it.
        if (entry.Name.back() == '/') zip_source_free(source);
        if (index < 0) throw std::runtime_error("test archive: cannot add " + entry.Name);
        if (encrypt && entry.Name.back() != '/')
            zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_TRAD_PKWARE,
                                    password.c_str());
    }
    if (zip_close(archive) != 0) throw std::runtime_error("test archive: cannot write");
    return ReadAll(file);
}

}  // namespace content_test
