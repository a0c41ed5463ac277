#include "platform/content/ContentPath.h"

namespace engine {

namespace {

bool IsControl(char c) noexcept {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

}  // namespace

bool ContentPath::IsSafeRelativePath(std::string_view path) noexcept {
    if (path.empty() || path.front() == '/') return false;
    if (path.find('\\') != std::string_view::npos || path.find("://") != std::string_view::npos) return false;
    if (path.size() >= 2 && path[1] == ':') return false;  // "C:..."
    for (char c : path)
        if (IsControl(c)) return false;
    std::size_t start = 0;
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
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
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
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name);
}

}  // namespace engine
