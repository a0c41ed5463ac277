/*
 * Reads one comma-separated asset-list line into an entry and keeps entries in a table that can be
 * searched by key. GetData splits the line, checks the numbers, then the file name, and reports
 * which kind of outcome it met. The table holds entries in a vector and maps each key to a
 * position in it, so both must grow together, as Add makes them do.
 */
#include "client/content/AssetVersionData.h"

#include <charconv>
#include <limits>

#include "platform/content/ContentPath.h"

namespace VRAXAssets {

namespace {

bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal 32-bit integer with optional surrounding white space and a leading sign.
std::optional<std::int32_t> ParseInt32(std::string_view text) {
    while (!text.empty() && IsWhite(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsWhite(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A second sign is refused here because from_chars takes a minus itself and would read "--5"
    // as -5, which the negation below would turn into 5.
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    // Read in 64 bits so that "-2147483648" works: its digits alone exceed the 32-bit maximum
    // before the sign is applied.
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (negative) value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

AssetVersionData::LineResult AssetVersionData::GetData(std::string_view line, AssetVersionData& out,
                                                       std::string& error) {
    if (line.empty()) return LineResult::Empty;
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // Empty fields are kept: "1,a,2,h," gives five fields, and the lookup table is then present
    // but empty. Fields after the fifth are ignored.
    while (true) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(
            line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (fields.size() < 4) {
        error = "asset list: a line has fewer than four fields: " + std::string(line);
        return LineResult::Failed;
    }
    const auto version = ParseInt32(fields[0]);
    const auto revision = ParseInt32(fields[2]);
    if (!version || !revision) {
        error = "asset list: a version or revision is no integer: " + std::string(line);
        return LineResult::Failed;
    }
    // Checked after the numbers, so a line with both a bad number and a bad name counts as Failed,
    // not Refused.
    if (!IsListFileName(fields[1])) {
        error = "asset list: refused the file name " + std::string(fields[1]);
        return LineResult::Refused;
    }
    // Filled apart and moved at the end, so out stays unchanged unless the result is Entry.
    AssetVersionData entry;
    entry.version = *version;
    entry.filename = std::string(fields[1]);
    entry.revision = *revision;
    entry.hash = std::string(fields[3]);
    if (fields.size() >= 5) entry.lookuptable = std::string(fields[4]);
    out = std::move(entry);
    return LineResult::Entry;
}

bool AssetVersionData::IsListFileName(std::string_view name) noexcept {
    // Paths and URLs are built from the raw name, and the URL reader decodes percent forms, so a "%"
    // could spell a separator or "..".
    return engine::ContentPath::IsSafeRelativePath(name) &&
           name.find_first_of("/%") == std::string_view::npos;
}

std::string AssetVersionData::Key() const {
    return engine::ContentPath::FileNameWithoutExtension(filename);
}

bool AssetVersionTable::Add(AssetVersionData entry) {
    // The key must be taken before entry is moved away. Names that differ only in extension share
    // one key.
    std::string key = entry.Key();
    if (m_index.contains(key)) return false;
    // The size before push_back is the position the new entry will get: 0 for the first, 1 for the
    // next.
    m_index.emplace(std::move(key), m_entries.size());
    m_entries.push_back(std::move(entry));
    return true;
}

const AssetVersionData* AssetVersionTable::Find(std::string_view key) const {
    const auto found = m_index.find(std::string(key));
    // The pointer leads into the vector, so a later Add may invalidate it when the storage grows.
    return found == m_index.end() ? nullptr : &m_entries[found->second];
}

}  // namespace VRAXAssets
