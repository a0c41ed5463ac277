/*
 * Holds the non-template helpers of the header: the test for local server groups and the two text
 * functions on which its option parsing relies.
 */
#include "net/protocol/ExtensionMethod.h"

#include "net/engine/TypeInfo.h"

namespace Osvek::NetworkCommon::ExtensionMethod {

bool IsLocalServerGroup(EServerGroupType group) noexcept {
    auto low = static_cast<ELocalServerGroupType>(static_cast<uint32_t>(group) & 0xFF);
    // Compares with the declared members, so a new local group is recognised without a change
    // here. The group 0x0101, for example, is looked up as 1.
    for (const auto& member : VRAX::Engine::NetworkCommon::EnumInfo<ELocalServerGroupType>::Members)
        if (member.Value == low) return true;
    return false;
}

namespace detail {

std::string_view Trimmed(std::string_view text) noexcept {
    // Besides the space, the range covers tab, line feed, vertical tab, form feed and carriage
    // return.
    auto white = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && white(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && white(text.back()))
        text.remove_suffix(1);
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds only A to Z, independent of the locale.
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

}  // namespace detail
}  // namespace Osvek::NetworkCommon::ExtensionMethod
