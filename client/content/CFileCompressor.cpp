/*
 * Packs table files into a password-protected ZIP and reads such archives back, through libzip.
 * Both reading routes, into a name-to-text dictionary or into files on disk, open the archive over
 * bytes held in memory and walk it with ForEachFileEntry, which applies the caps and the name
 * check before it hands an entry on. Those bytes must outlive the archive handle. Failures are
 * raised through Fail; the dictionary route lets exceptions out, while the file route turns them
 * into false and a message. Writing lists the folder first, then queues entries whose contents
 * libzip reads when the archive is closed.
 */
#include "client/content/CFileCompressor.h"

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <system_error>

#include "client/content/TableText.h"
#include "platform/content/ContentPath.h"

namespace VRAX::Engine::Utility {

namespace {

// Discards instead of closing, so an archive still held when an exception passes is dropped
// without writing its pending changes. An archive meant to be written must go through zip_close
// and then be released.
struct ArchiveCloser {
    void operator()(zip_t* z) const noexcept { zip_discard(z); }
};
struct EntryCloser {
    void operator()(zip_file_t* f) const noexcept { zip_fclose(f); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

[[noreturn]] void Fail(const std::string& what) {
    throw CArchiveError("zip: " + what);
}

// Copies the text, since the characters belong to the error object and go away with
// zip_error_fini.
std::string ErrorText(zip_error_t* error) {
    return zip_error_strerror(error);
}

// The returned archive reads from `bytes` for as long as it is open, so the caller must keep them
// alive and unchanged until the handle is gone.
Archive OpenFromMemory(std::span<const std::uint8_t> bytes, const CArchiveSettings& settings) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which stays the caller's.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) {
        const std::string text = ErrorText(&error);
        zip_error_fini(&error);
        Fail("cannot read the archive: " + text);
    }
    // On success the archive takes over the source; on failure the source is still ours, hence the
    // zip_source_free below. ZIP_CHECKCONS adds consistency checks that make a malformed directory
    // fail here.
    Archive archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        zip_source_free(source);
        const std::string text = ErrorText(&error);
        zip_error_fini(&error);
        Fail("not a readable archive: " + text);
    }
    zip_error_fini(&error);
    // Sets what later zip_fopen_index calls decrypt with. Nothing is decrypted yet, so a wrong
    // password first shows in ReadEntry.
    if (zip_set_default_password(archive.get(), settings.Password.c_str()) != 0)
        Fail("cannot set the password");
    return archive;
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path, std::uint64_t cap) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) Fail("cannot read " + path.string() + ": " + ec.message());
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > cap) Fail(path.string() + " is larger than the cap of " + std::to_string(cap) + " bytes");
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        Fail("cannot read " + path.string());
    return bytes;
}

// The bytes of one entry, read to its end through decryption and decompression. The directory's
// size is not trusted: reading stops one byte past the cap.
std::vector<std::uint8_t> ReadEntry(zip_t* archive, zip_uint64_t index, const std::string& name,
                                    std::uint64_t cap) {
    // Declared inside this function so that the entry is closed before the caller discards the
    // archive it belongs to.
    std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(archive, index, 0));
    if (!file) {
        zip_error_t* error = zip_get_error(archive);
        const int code = zip_error_code_zip(error);
        if (code == ZIP_ER_WRONGPASSWD) Fail("wrong password for entry " + name);
        if (code == ZIP_ER_NOPASSWD) Fail("entry " + name + " needs a password");
        Fail("cannot open entry " + name + ": " + ErrorText(error));
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[16384];
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), chunk, sizeof chunk);
        if (n < 0) {
            // With the traditional encryption a wrong password passes the check byte about once in
            // 256 tries and then shows as a checksum or inflate error.
            Fail("damaged entry " + name +
                 " (or a wrong password): " + ErrorText(zip_file_get_error(file.get())));
        }
        if (n == 0) break;
        // Tested before the append, so `bytes` never grows past the cap. With a cap of 65536, four
        // full chunks of 16384 fit exactly and a fifth chunk of even one byte fails.
        if (bytes.size() + static_cast<std::uint64_t>(n) > cap)
            Fail("entry " + name + " is larger than the cap of " + std::to_string(cap) + " bytes");
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

// Calls `visit` with the name and bytes of every file entry, in the archive's order.
void ForEachFileEntry(zip_t* archive, const CArchiveSettings& settings,
                      const std::function<void(const std::string&, std::vector<std::uint8_t>)>& visit) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0) Fail("cannot count the entries");
    // Directory entries count here too, although the loop skips them: with a cap of 1024, an
    // archive of 1000 files and 25 directories is refused.
    if (static_cast<std::uint64_t>(count) > settings.MaxEntries)
        Fail("the archive has " + std::to_string(count) + " entries, more than the cap of " +
             std::to_string(settings.MaxEntries));
    std::uint64_t total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        const char* raw = zip_get_name(archive, i, ZIP_FL_ENC_GUESS);
        if (raw == nullptr) Fail("entry " + std::to_string(i) + " has no readable name");
        const std::string name = raw;
        if (!name.empty() && name.back() == '/') continue;  // a directory entry
        // Runs before the entry is read, so a refused name costs no decompression.
        if (!engine::ContentPath::IsSafeRelativePath(name)) Fail("entry name leaves its folder: " + name);
        std::vector<std::uint8_t> bytes = ReadEntry(archive, i, name, settings.MaxEntryBytes);
        // Counts decompressed bytes, and the entry in hand is included before it is visited. Two
        // entries of 150 MiB under a total cap of 256 MiB would stop at the second, with the first
        // already visited.
        total += bytes.size();
        if (total > settings.MaxTotalBytes)
            Fail("the entries are larger than the cap of " + std::to_string(settings.MaxTotalBytes) +
                 " bytes");
        visit(name, std::move(bytes));
    }
}

// Names each table by its entry's file name without folder or extension, so two entries in
// different folders can collide; that fails instead of replacing the first. Tables added before a
// failure stay in `tables`.
void ReadTables(zip_t* archive, const CArchiveSettings& settings, CFileCompressor::TableTexts& tables) {
    ForEachFileEntry(archive, settings, [&](const std::string& name, std::vector<std::uint8_t> bytes) {
        std::string table = engine::ContentPath::FileNameWithoutExtension(name);
        if (!tables.TryAdd(table, VRAX::ReferenceTable::DecodeTableText(bytes)))
            Fail("two entries hold the table " + table + " (" + name + ")");
    });
}

// An archive of no entries: only the end-of-central-directory record.
void WriteEmptyArchive(const std::filesystem::path& path) {
    // The elements without an initializer are zero, which fills the record up to its 22 bytes.
    static constexpr std::uint8_t kEmpty[22] = {0x50, 0x4B, 0x05, 0x06};
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(kEmpty), sizeof kEmpty);
    if (!out) Fail("cannot write " + path.string());
}

// Shared by both file routes; `asText` chooses decoded text or raw bytes. Exceptions derived from
// std::exception, filesystem errors included, end in the handler below, so callers see a bool.
bool Extract(const std::filesystem::path& compressFilePath, const std::filesystem::path& extractPath,
             const CArchiveSettings& settings, std::string* error, bool asText) {
    try {
        // Declared before `archive` on purpose: locals are destroyed in reverse order, so the
        // handle goes first and never outlives its buffer. MaxTotalBytes caps the archive file
        // here as well as the sum of its entries.
        const std::vector<std::uint8_t> archiveBytes =
            ReadFileBytes(compressFilePath, settings.MaxTotalBytes);
        const Archive archive = OpenFromMemory(archiveBytes, settings);
        // Everything is read and checked before the first file is written.
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries;
        ForEachFileEntry(archive.get(), settings,
                         [&](const std::string& name, std::vector<std::uint8_t> bytes) {
                             entries.emplace_back(name, std::move(bytes));
                         });
        std::filesystem::create_directories(extractPath);
        for (auto& [name, bytes] : entries) {
            // Folders inside the archive are dropped: an entry "a/b.ref" becomes "b.ref" directly
            // in `extractPath`.
            const std::string baseName = std::filesystem::path(name).filename().string();
            std::ofstream out(extractPath / baseName, std::ios::binary | std::ios::trunc);
            if (asText) {
                // Decoding happens during the writing loop, so a failure here can leave files of
                // earlier entries on disk.
                const std::string text = VRAX::ReferenceTable::DecodeTableText(bytes);
                out.write(text.data(), static_cast<std::streamsize>(text.size()));
            } else {
                out.write(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<std::streamsize>(bytes.size()));
            }
            // Also catches a failed open, since writing to an unopened stream sets its error
            // state.
            if (!out) Fail("cannot write " + (extractPath / baseName).string());
        }
        // Last step, reached after the loop has gone through every entry. If the removal itself
        // throws, the result is false although the files are there.
        std::filesystem::remove(compressFilePath);
        return true;
    } catch (const std::exception& e) {
        if (error != nullptr) *error = e.what();
        return false;
    }
}

}  // namespace

bool CFileCompressor::ExtractToDataStrings(std::span<const std::uint8_t> datas,
                                           TableTexts& dicRefTableDataString,
                                           const CArchiveSettings& settings) {
    // Drops the caller's earlier tables first, so they cannot mix with this archive's.
    dicRefTableDataString = TableTexts();
    const Archive archive = OpenFromMemory(datas, settings);
    ReadTables(archive.get(), settings, dicRefTableDataString);
    return true;
}

bool CFileCompressor::ExtractToDataStrings(const std::filesystem::path& compressFilePath,
                                           TableTexts& dicRefTableDataString,
                                           const CArchiveSettings& settings) {
    // Cleared here as well as in the call below, because reading the file may throw before that
    // call is reached.
    dicRefTableDataString = TableTexts();
    const std::vector<std::uint8_t> bytes = ReadFileBytes(compressFilePath, settings.MaxTotalBytes);
    // The vector converts to a span, which selects the in-memory overload; `bytes` lives until
    // that call has returned and its archive is gone.
    return ExtractToDataStrings(bytes, dicRefTableDataString, settings);
}

bool CFileCompressor::CompressFiles(const std::filesystem::path& folderPath,
                                    const std::filesystem::path& compressFilePath,
                                    const CArchiveSettings& settings) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    bool anyFile = false;
    for (const auto& entry : std::filesystem::directory_iterator(folderPath, ec)) {
        // Subfolders are skipped, not descended into.
        if (!entry.is_regular_file()) continue;
        // Set before the extension test, because the result reports whether the folder holds files
        // at all: a folder with just "notes.txt" gives an empty archive and true.
        anyFile = true;
        const std::string extension = entry.path().extension().string();
        if (extension == ".ref" || extension == ".sch" || IsServerBuildFile(entry.path().filename().string()))
            files.push_back(entry.path());
    }
    if (ec) Fail("cannot list " + folderPath.string() + ": " + ec.message());
    // Directory iteration has no defined order; sorting makes the entry order repeatable. The
    // paths share one parent, so this sorts by file name.
    std::sort(files.begin(), files.end());
    // Written up front because libzip does not leave a file behind for an archive without entries,
    // and the early return below still has to leave a valid one.
    WriteEmptyArchive(compressFilePath);
    if (files.empty()) return anyFile;

    int code = 0;
    Archive archive(zip_open(compressFilePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive) Fail("cannot create " + compressFilePath.string());
    for (const std::filesystem::path& file : files) {
        const std::string name = file.filename().string();
        // Names the file without reading it; offset 0 and length -1 mean all of it. The contents
        // are read during zip_close, so the files must stay in place until then.
        zip_source_t* source = zip_source_file(archive.get(), file.c_str(), 0, -1);
        if (source == nullptr) Fail("cannot read " + file.string());
        const zip_int64_t index = zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // zip_file_add takes over the source only when it succeeds.
            zip_source_free(source);
            Fail("cannot add " + name + ": " + ErrorText(zip_get_error(archive.get())));
        }
        const auto at = static_cast<zip_uint64_t>(index);
        // A failed time lookup is tolerated: `ec` then skips the zip_file_set_mtime call below and
        // the entry keeps libzip's own time.
        const auto written = std::filesystem::last_write_time(file, ec);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::file_clock::to_sys(written).time_since_epoch());
        if (zip_set_file_compression(archive.get(), at, ZIP_CM_DEFLATE, 9) != 0 ||
            zip_file_set_encryption(archive.get(), at, ZIP_EM_TRAD_PKWARE, settings.Password.c_str()) != 0 ||
            (!ec && zip_file_set_mtime(archive.get(), at, static_cast<time_t>(seconds.count()), 0) != 0))
            Fail("cannot set up entry " + name + ": " + ErrorText(zip_get_error(archive.get())));
    }
    // Reading, deflating, encrypting and writing happen here, so most input and output errors show
    // at this point. After a failure the handle is still valid and the closer discards it.
    if (zip_close(archive.get()) != 0)
        Fail("cannot write " + compressFilePath.string() + ": " + ErrorText(zip_get_error(archive.get())));
    (void)archive.release();  // zip_close freed it
    return true;
}

bool CFileCompressor::ExtractToTextFiles(const std::filesystem::path& compressFilePath,
                                         const std::filesystem::path& extractPath,
                                         const CArchiveSettings& settings, std::string* error) {
    return Extract(compressFilePath, extractPath, settings, error, true);
}

bool CFileCompressor::ExtractToFiles(const std::filesystem::path& compressFilePath,
                                     const std::filesystem::path& extractPath,
                                     const CArchiveSettings& settings, std::string* error) {
    return Extract(compressFilePath, extractPath, settings, error, false);
}

// Takes the text from the last dot on, so "a.b.dll" gives ".dll" and matches, while "a.DLL" and
// "a." do not. A file named just ".dll" matches as well, unlike with
// std::filesystem::path::extension, which finds no extension there.
bool CFileCompressor::IsServerBuildFile(std::string_view fileName) {
    if (fileName.empty()) return false;
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view extension = fileName.substr(dot);
    return std::find(m_ServerBuildFileExtensions.begin(), m_ServerBuildFileExtensions.end(), extension) !=
           m_ServerBuildFileExtensions.end();
}

}  // namespace VRAX::Engine::Utility
