#pragma once
// Writes a ZIP archive (deflated, without password) into memory with libzip.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class ZipWriter {
public:
    // Adds an entry; a later entry of the same name replaces the earlier one.
    void Add(std::string name, std::vector<std::uint8_t> bytes);
    void Add(std::string name, const std::string& text);
    // The archive; throws std::runtime_error when libzip fails.
    [[nodiscard]] std::vector<std::uint8_t> Finish() const;

private:
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> m_entries;
};

}  // namespace engine
