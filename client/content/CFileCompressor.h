#pragma once
// The table archive: a ZIP archive whose entries are protected by a password, one text entry per
// table. The writing side uses the traditional ZIP encryption with deflate; the reader takes whatever
// password method libzip decrypts. The traditional ZIP encryption only hides the tables from a casual
// look: it falls to a known-plaintext attack and protects nothing that must stay secret.
//
// Nothing read from an archive is trusted: the number of entries, each entry's size and the total
// are capped, entry sizes are measured as they are read instead of taken from the directory, and an
// entry name that would leave its folder (a "..", an absolute form, a back slash, a drive or a
// control character) is refused. Errors never carry the password.

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "net/engine/OrderedDictionary.h"

namespace VRAX::Engine::Utility {

/// The archive's password and the caps on what reading it may cost.
struct CArchiveSettings {
    static constexpr std::string_view DefaultPassword = "qopkazevbunyrtigxhj!";

    std::string Password = std::string(DefaultPassword);
    std::uint64_t MaxEntryBytes = std::uint64_t{64} << 20;
    std::uint64_t MaxTotalBytes = std::uint64_t{256} << 20;
    std::size_t MaxEntries = 1024;
};

/// A failure of the ZIP reader or writer: not an archive, a wrong password, damaged data, a repeated
/// table name, an entry over a cap or with an unsafe name.
class CArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CFileCompressor {
public:
    /// Table name to table text, in the archive's entry order.
    using TableTexts = VRAX::Engine::NetworkCommon::OrderedDictionary<std::string, std::string>;

    static inline const std::vector<std::string_view> m_ServerBuildFileExtensions = {".dll", ".exe", ".pdb",
                                                                                     ".dat"};

    /// Reads every file entry of the archive in memory into `dicRefTableDataString` (set before the
    /// archive is opened, so a failure leaves the entries read so far). Returns true; every failure
    /// throws CArchiveError.
    static bool ExtractToDataStrings(std::span<const std::uint8_t> datas, TableTexts& dicRefTableDataString,
                                     const CArchiveSettings& settings = {});
    /// The same for an archive file.
    static bool ExtractToDataStrings(const std::filesystem::path& compressFilePath,
                                     TableTexts& dicRefTableDataString,
                                     const CArchiveSettings& settings = {});

    /// Tool side: writes every file lying directly in `folderPath` whose extension is ".ref", ".sch" or a
    /// server build extension (exact case) into a new archive, encrypted, deflated, in file-name order.
    /// Returns false (leaving an empty archive) when the folder holds no files; errors throw CArchiveError.
    static bool CompressFiles(const std::filesystem::path& folderPath,
                              const std::filesystem::path& compressFilePath,
                              const CArchiveSettings& settings = {});
    /// Tool side: writes each file entry's decoded text (or bytes) to a file of the entry's base name in
    /// `extractPath`, then deletes the archive. False on any error, with the reason in `error` when given;
    /// the archive is kept after a failure.
    static bool ExtractToTextFiles(const std::filesystem::path& compressFilePath,
                                   const std::filesystem::path& extractPath,
                                   const CArchiveSettings& settings = {}, std::string* error = nullptr);
    static bool ExtractToFiles(const std::filesystem::path& compressFilePath,
                               const std::filesystem::path& extractPath,
                               const CArchiveSettings& settings = {}, std::string* error = nullptr);

    /// Whether the name's extension is one of the server build extensions; false for an empty name.
    [[nodiscard]] static bool IsServerBuildFile(std::string_view fileName);
};

}  // namespace VRAX::Engine::Utility
