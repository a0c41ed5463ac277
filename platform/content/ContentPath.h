#pragma once
// Rules for names that come from lists, archives, settings or servers and end up in a file path or a
// URL: such a name never leaves the folder it is meant for.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class ContentPath {
public:
    // A relative path below a folder: "/"-separated segments, none empty, "." or "..", no backslash,
    // no "://", no drive or absolute form, no control characters.
    [[nodiscard]] static bool IsSafeRelativePath(std::string_view path) noexcept;
    // One path segment of [A-Za-z0-9._-], not "." or "..".
    [[nodiscard]] static bool IsSafeFileName(std::string_view name) noexcept;
    // The last segment of a URL or path, with the query and fragment dropped; none when that segment
    // is not a safe file name.
    [[nodiscard]] static std::optional<std::string> SafeLastSegment(std::string_view url);
    // A "file://" URL whose path, once percent forms are decoded as the URL reader does, holds a "."
    // or ".." segment, a backslash or a control character; any other URL is not one.
    [[nodiscard]] static bool IsEscapingFileUrl(std::string_view url) noexcept;
    // The text after the last "/" (the whole text without one).
    [[nodiscard]] static std::string_view LastSegment(std::string_view path) noexcept;
    // The file name without directory ("/"-separated) and extension: "a/b/Icons.bundle" gives "Icons".
    [[nodiscard]] static std::string FileNameWithoutExtension(std::string_view path);
};

}  // namespace engine
