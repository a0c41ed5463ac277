#pragma once
// The built-in resources shipped in the app folder: "<app>/resources/<logical path><extension>",
// typed by the extension (see AssetTypeFromFileName). Logical paths have no extension; a path with
// "..", an absolute form or a backslash is refused. The app folder also holds the files shipped
// beside the resources (the attached table archive, "Android/<bundles>").

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/content/ContentAsset.h"

namespace engine {

class BuiltinResources {
public:
    static constexpr std::uint64_t kMaxResourceBytes = 64ull << 20;

    explicit BuiltinResources(std::filesystem::path appFolder) : m_appFolder(std::move(appFolder)) {}

    [[nodiscard]] const std::filesystem::path& AppFolder() const noexcept { return m_appFolder; }
    // The resource at `path` of any type (the first extension in the type table that exists), or of
    // `type` only; none when it is missing, refused or unreadable.
    [[nodiscard]] AssetHandle Load(std::string_view path) const;
    [[nodiscard]] AssetHandle Load(std::string_view path, AssetType type) const;

private:
    [[nodiscard]] AssetHandle LoadFile(std::string_view path, const std::filesystem::path& file,
                                       AssetType type) const;
    std::filesystem::path m_appFolder;
};

// The whole file, or none when it cannot be read or is larger than `cap`.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& file,
                                                                     std::uint64_t cap);
// Whether `file` is a regular file with content. An empty one, which is what a write cut short by a
// power loss leaves, is removed and counts as missing, so that it is fetched again.
[[nodiscard]] bool HasCachedFile(const std::filesystem::path& file);
// Writes through a temporary file beside `file` and a rename, so that a reader never sees half a
// file; the data is synced before the rename.
[[nodiscard]] bool WriteFileAtomically(const std::filesystem::path& file,
                                       const std::vector<std::uint8_t>& bytes);

}  // namespace engine
