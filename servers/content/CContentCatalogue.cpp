/*
 * Maps a URL path to a file below the content root and to a content type, by the first entry of
 * Folders whose prefix matches.
 */
#include "servers/content/CContentCatalogue.h"

#include "platform/content/ContentPath.h"

namespace servers::content {

std::optional<std::filesystem::path> CContentCatalogue::Resolve(const std::filesystem::path& root,
                                                                std::string_view urlPath) {
    for (const CServedFolder& folder : Folders) {
        if (!urlPath.starts_with(folder.UrlPrefix)) continue;
        const std::string_view rest = urlPath.substr(folder.UrlPrefix.size());
        // Once a prefix has matched, a failed check ends the search instead of trying later
        // folders.
        if (!engine::ContentPath::IsSafeRelativePath(rest)) return std::nullopt;
        if (!folder.Extension.empty() && !rest.ends_with(folder.Extension)) return std::nullopt;
        return root / std::string(folder.Folder) / std::string(rest);
    }
    return std::nullopt;
}

std::string_view CContentCatalogue::ContentTypeOf(std::string_view urlPath) {
    // Looks at the prefix alone, so a path that Resolve refuses can still get a folder's type.
    for (const CServedFolder& folder : Folders)
        if (urlPath.starts_with(folder.UrlPrefix)) return folder.ContentType;
    return "application/octet-stream";
}

}  // namespace servers::content
