#pragma once
// One line of an asset list (".av"): "version,filename,revision,hash[,lookuptable]".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace VRAXAssets {

class AssetVersionData {
public:
    std::int32_t version = 0;
    std::string filename;
    std::int32_t revision = 0;
    std::string hash;
    std::optional<std::string> lookuptable;

    // The outcome of reading one line.
    enum class LineResult { Entry, Empty, Refused, Failed };
    // Reads one line: Empty for an empty line; Failed (with `error`) for fewer than four fields or
    // a first or third field that is no decimal 32-bit integer; Refused (with `error`) for a file
    // name that is not one plain segment (see IsListFileName).
    [[nodiscard]] static LineResult GetData(std::string_view line, AssetVersionData& out, std::string& error);
    // One path segment that stays inside the bundle folder however it is joined or decoded: a safe
    // relative path without "/" or "%".
    [[nodiscard]] static bool IsListFileName(std::string_view name) noexcept;
    // The list key: the file name without directory and extension.
    [[nodiscard]] std::string Key() const;
};

// A parsed list: entries in line order, found by key; the first line of a key wins.
class AssetVersionTable {
public:
    // False (and nothing added) when the key is held already.
    bool Add(AssetVersionData entry);
    [[nodiscard]] const AssetVersionData* Find(std::string_view key) const;
    [[nodiscard]] const std::vector<AssetVersionData>& Entries() const noexcept { return m_entries; }
    [[nodiscard]] std::size_t Count() const noexcept { return m_entries.size(); }

private:
    std::vector<AssetVersionData> m_entries;
    std::unordered_map<std::string, std::size_t> m_index;
};

}  // namespace VRAXAssets
