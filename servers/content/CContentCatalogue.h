#pragma once
// What the content host serves, in one list: each URL prefix maps to a folder below the content
// root that the build fills (the bundle tool writes the bundles and asset lists; the table and
// localisation archives sit beside them once they are built).
//
//   /refs/<v>.refs               <root>/            the reference-table archive (tools/refs_archive)
//   /av/<v>.av                   <root>/av/         the asset lists
//   /bundles/<version>/<file>    <root>/bundles/    the bundles, one folder per version
//   /loc/<v>.zip                 <root>/loc/        the localisation archive (a query is ignored)
//   /eula_page/<name>.txt        <root>/eula_page/  the legal texts

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

namespace servers::content {

struct CServedFolder {
    std::string_view UrlPrefix;
    std::string_view Folder;     // below the root
    std::string_view Extension;  // the only extension served; empty: any
    std::string_view ContentType;
};

class CContentCatalogue {
public:
    static constexpr std::array<CServedFolder, 5> Folders{{
        {"/refs/", "", ".refs", "application/octet-stream"},
        {"/av/", "av", ".av", "text/plain; charset=utf-8"},
        {"/bundles/", "bundles", "", "application/octet-stream"},
        {"/loc/", "loc", ".zip", "application/zip"},
        {"/eula_page/", "eula_page", ".txt", "text/plain; charset=utf-8"},
    }};

    // The file that serves `urlPath` below `root`, or none when no prefix matches, the extension is
    // not the folder's, or the rest of the path is not a safe relative path (no "..", no absolute
    // form, no backslash).
    [[nodiscard]] static std::optional<std::filesystem::path> Resolve(const std::filesystem::path& root,
                                                                      std::string_view urlPath);
    [[nodiscard]] static std::string_view ContentTypeOf(std::string_view urlPath);
};

}  // namespace servers::content
