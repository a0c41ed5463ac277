/*
 * Parses dotted version text into four numeric parts and turns them back into padded text or
 * packed integers. FromString wraps Create, which splits at the dots and hands each part to
 * ParseInteger, where the type of the target field sets the accepted range. The fixed versions at
 * the end go through the same parser.
 */
#include "net/engine/CBuildVersion.h"

#include <cstdio>
#include <limits>
#include <stdexcept>
#include <vector>

namespace VRAX::Engine::NetworkCommon {

namespace {

bool IsWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/// Decimal integer text as the invariant culture reads it: surrounding white space and a leading sign
/// allowed, the value within [lo, hi].
template <class T>
bool ParseInteger(std::string_view text, T& out) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsWhite(text[begin]))
        ++begin;
    while (end > begin && IsWhite(text[end - 1]))
        --end;
    bool negative = false;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) negative = text[begin++] == '-';
    // Empty text, blanks or a lone sign hold no digits and fail here.
    if (begin == end) return false;
    int64_t value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
        // Stops long digit runs before int64 can overflow, yet admits one past the maximum, the
        // magnitude of a signed minimum. For int16_t, 32768 passes here; the check after the sign
        // then accepts "-32768" and refuses "32768".
        if (value > int64_t{std::numeric_limits<T>::max()} + 1) return false;
    }
    if (negative) value = -value;
    if (value < int64_t{std::numeric_limits<T>::min()} || value > int64_t{std::numeric_limits<T>::max()})
        return false;
    out = static_cast<T>(value);
    return true;
}

/// The number left-padded with zeros to `width`; a minus sign counts within the width, wider numbers
/// are written in full.
std::string Padded(int64_t value, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*lld", width, static_cast<long long>(value));
    return text;
}

CBuildVersion Converted(std::string_view text) {
    // The text must not be empty, since FromString would answer nullopt and there would be nothing
    // to dereference.
    return *CBuildVersion::FromString(text);
}

}  // namespace

std::optional<CBuildVersion> CBuildVersion::FromString(std::string_view text) {
    if (text.empty()) return std::nullopt;
    CBuildVersion version;
    if (!version.Create(text)) throw std::invalid_argument("Invalid BuildVersion : " + std::string(text));
    return version;
}

bool CBuildVersion::Create(std::string_view strBuildVersion) {
    if (strBuildVersion.empty()) return false;
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = strBuildVersion.find('.', start);
        // Text ending in a dot yields a last, empty part: "1.2.3." has four, and ParseInteger
        // refuses the fourth.
        parts.push_back(strBuildVersion.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (parts.size() < 3) return false;
    uint8_t pre = 0, major = 0;
    int16_t minor = 0;
    if (!ParseInteger(parts[0], pre) || !ParseInteger(parts[1], major) || !ParseInteger(parts[2], minor))
        return false;
    // Assigned only once all three have parsed, so a failure among them leaves the object
    // unchanged.
    m_PreVersion = pre;
    m_MajorVersion = major;
    m_MinorVersion = minor;
    m_BuildNum = 1;
    if (parts.size() >= 4) {
        int32_t build = 0;
        if (!ParseInteger(parts[3], build)) return false;
        m_BuildNum = build;
    }
    return true;
}

std::string CBuildVersion::ToString() const {
    return std::to_string(m_PreVersion) + "." + Padded(m_MajorVersion, 2) + "." + Padded(m_MinorVersion, 2);
}

std::string CBuildVersion::ToDetailString() const {
    return ToString() + "." + Padded(m_BuildNum, 6);
}

int32_t CBuildVersion::ToInt32() const noexcept {
    // Build is left out: 1.2.3 packs to 0x01020003. Unsigned arithmetic keeps a pre of 128 or more
    // well defined; the result is then negative.
    uint32_t packed = (uint32_t{m_PreVersion} << 24) | (uint32_t{m_MajorVersion} << 16);
    return static_cast<int32_t>(packed + static_cast<uint32_t>(int32_t{m_MinorVersion}));
}

int64_t CBuildVersion::ToInt64() const noexcept {
    uint64_t packed = (uint64_t{m_PreVersion} << 56) | (uint64_t{m_MajorVersion} << 48);
    packed += static_cast<uint64_t>(int64_t{m_MinorVersion}) << 32;
    packed += static_cast<uint64_t>(int64_t{m_BuildNum});
    return static_cast<int64_t>(packed);
}

CBuildVersion CBuildVersion::MinValue() {
    return Converted("1.01.01.000001");
}
CBuildVersion CBuildVersion::MaxValue() {
    // The largest values that fit the padded widths, not the field types: Create also accepts a
    // pre of 255.
    return Converted("99.99.99.999999");
}
CBuildVersion CBuildVersion::LQABuildVersion() {
    // The fourth part is written out because leaving it off would give build 1.
    return Converted("0.0.0.0");
}

}  // namespace VRAX::Engine::NetworkCommon
