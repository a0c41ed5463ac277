#pragma once
// The reader of asset-list files (".av").

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "client/content/AssetVersionData.h"

namespace VRAXAssets {

class AssetVersions {
public:
    static constexpr const char* FILE_EXTENTION = ".av";

    struct Result {
        std::optional<AssetVersionTable> list;  // none when there was no data or the parse failed
        std::string error;                      // why the parse failed
        std::vector<std::string> refused;       // lines skipped for an unsafe file name
    };
    // Reads the list text (UTF-8, a byte-order mark dropped; lines end in LF, CR LF or CR). Empty
    // lines are skipped; a line that fails (see AssetVersionData::GetData) fails the whole list.
    [[nodiscard]] static Result Load(const std::optional<std::vector<std::uint8_t>>& data);
};

}  // namespace VRAXAssets
