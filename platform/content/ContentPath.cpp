/*
 * Checks names and URLs before they become file paths, and cuts file names out of them. The checks
 * work on the text alone and never look at the disk. IsEscapingFileUrl decodes percent forms
 * before it looks at segments, whereas the other methods take the text as it stands.
 * SafeLastSegment combines LastSegment with IsSafeFileName.
 */
#include "platform/content/ContentPath.h"

#include <cctype>

namespace engine {

namespace {

bool IsControl(char c) noexcept {
    // Where char is signed, bytes from 0x80 up would be negative and count as below 0x20 without
    // this cast.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

// Gives -1 for a character that is no hex digit, which the decoder uses to leave a malformed
// percent form as it is.
int HexValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ContentPath::IsEscapingFileUrl(std::string_view url) noexcept {
    constexpr std::string_view scheme = "file://";
    if (url.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (static_cast<char>(std::tolower(static_cast<unsigned char>(url[i]))) != scheme[i]) return false;
    std::string_view path = url.substr(scheme.size());
    path = path.substr(0, path.find_first_of("?#"));
    std::string decoded;
    decoded.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Needs two more characters after the "%". For "%2e" the result is 2 * 16 + 14 = 46, the
        // code of "."; the loop's own step then passes the last digit.
        if (path[i] == '%' && i + 2 < path.size() && HexValue(path[i + 1]) >= 0 &&
            HexValue(path[i + 2]) >= 0) {
            decoded.push_back(static_cast<char>(HexValue(path[i + 1]) * 16 + HexValue(path[i + 2])));
            i += 2;
        } else {
            decoded.push_back(path[i]);
        }
    }
    for (char c : decoded)
        if (c == '\\' || IsControl(c)) return true;
    std::size_t start = 0;
    while (start <= decoded.size()) {
        const std::size_t end = std::min(decoded.find('/', start), decoded.size());
        const std::string_view segment = std::string_view(decoded).substr(start, end - start);
        if (segment == "." || segment == "..") return true;
        start = end + 1;
    }
    return false;
}

bool ContentPath::IsSafeRelativePath(std::string_view path) noexcept {
    if (path.empty() || path.front() == '/') return false;
    if (path.find('\\') != std::string_view::npos || path.find("://") != std::string_view::npos) return false;
    if (path.size() >= 2 && path[1] == ':') return false;  // "C:..."
    for (char c : path)
        if (IsControl(c)) return false;
    std::size_t start = 0;
    // With "<=" the text after a final "/" is visited as well, so "a/" yields an empty last
    // segment and is refused. The last step sets start to size + 1, which ends the loop.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

bool ContentPath::IsSafeFileName(std::string_view name) noexcept {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        // Explicit ASCII ranges keep the result independent of the locale.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::optional<std::string> ContentPath::SafeLastSegment(std::string_view url) {
    const std::size_t cut = url.find_first_of("?#");
    if (cut != std::string_view::npos) url = url.substr(0, cut);
    const std::string_view segment = LastSegment(url);
    if (!IsSafeFileName(segment)) return std::nullopt;
    return std::string(segment);
}

std::string_view ContentPath::LastSegment(std::string_view path) noexcept {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string ContentPath::FileNameWithoutExtension(std::string_view path) {
    std::string_view name = LastSegment(path);
    // Only the last extension goes: "a/b.tar.gz" gives "b.tar", and ".bundle" gives an empty name.
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name);
}

}  // namespace engine
