#pragma once
// Reads a ZIP archive (without password) from memory with libzip. Entry sizes are checked against a
// cap before anything is inflated, and every entry is read to its end so that a damaged one fails.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace engine {

class ZipReader {
public:
    static constexpr std::uint64_t kDefaultEntryCap = 64ull << 20;

    // Opens `bytes` (copied); none with `error` set when they are not a ZIP archive.
    [[nodiscard]] static std::unique_ptr<ZipReader> Open(std::vector<std::uint8_t> bytes, std::string& error);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // The names of the file entries in archive order (directory entries left out).
    [[nodiscard]] const std::vector<std::string>& EntryNames() const noexcept { return m_names; }
    [[nodiscard]] bool Contains(std::string_view name) const;
    // The whole entry; none with `error` set when it is missing, larger than `cap` or damaged.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> Read(std::string_view name, std::string& error,
                                                                std::uint64_t cap = kDefaultEntryCap) const;

private:
    ZipReader() = default;
    std::vector<std::uint8_t> m_bytes;
    ::zip* m_archive = nullptr;
    std::vector<std::string> m_names;
};

}  // namespace engine
