/*
 * Cuts the raw bytes of an asset list into lines and feeds each to AssetVersionData::GetData,
 * gathering the entries in a table. The table reaches the result only after the last line, so a
 * failed line leaves no partial list.
 */
#include "client/content/AssetVersions.h"

#include <string_view>

namespace VRAXAssets {

AssetVersions::Result AssetVersions::Load(const std::optional<std::vector<std::uint8_t>>& data) {
    Result result;
    if (!data) return result;
    std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    AssetVersionTable table;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Steps over the LF of a CR LF pair: in "a\r\nb" the CR is at 1, start becomes 2, then 3.
        if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
        AssetVersionData entry;
        std::string error;
        switch (AssetVersionData::GetData(line, entry, error)) {
            case AssetVersionData::LineResult::Empty:
                break;
            case AssetVersionData::LineResult::Refused:
                result.refused.push_back(std::move(error));
                break;
            case AssetVersionData::LineResult::Failed:
                result.error = std::move(error);
                return result;
            case AssetVersionData::LineResult::Entry:
                // A repeated key is dropped silently, as the result of Add is not used.
                table.Add(std::move(entry));
                break;
        }
    }
    // Data that is present but empty also gets here and gives an empty list, not a missing one.
    result.list = std::move(table);
    return result;
}

}  // namespace VRAXAssets
