#pragma once
// Helpers of the game protocol: result codes, server groups and the room's additional options.

#include <charconv>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "net/engine/EServerGroupType.h"
#include "net/protocol/EErrorCode.h"
#include "net/protocol/ProtocolRecords.h"

namespace Osvek::NetworkCommon::ExtensionMethod {

using VRAX::Engine::NetworkCommon::EServerGroupType;

[[nodiscard]] constexpr bool IsSucceeded(EErrorCode code) noexcept {
    return code == EErrorCode::SUCCESS;
}
[[nodiscard]] constexpr bool IsFailed(EErrorCode code) noexcept {
    return code != EErrorCode::SUCCESS;
}

/// The server group with the same number.
[[nodiscard]] constexpr EServerGroupType ToServerGroupType(ELocalServerGroupType group) noexcept {
    return static_cast<EServerGroupType>(static_cast<int32_t>(group));
}

/// Whether the low 8 bits of the group are a developer-local group (or None).
[[nodiscard]] bool IsLocalServerGroup(EServerGroupType group) noexcept;

/// A value that an additional room option can hold: text, a flag, an integer or an enumeration.
template <class T>
concept AddOptionValue = std::same_as<T, std::string> || std::same_as<T, bool> ||
                         (std::is_integral_v<T> && !std::same_as<T, char>) ||
                         VRAX::Engine::NetworkCommon::WireEnum<T>;

namespace detail {
template <AddOptionValue T>
std::string ToText(const T& value) {
    if constexpr (std::same_as<T, std::string>)
        return value;
    else if constexpr (std::same_as<T, bool>)
        return value ? "True" : "False";
    else if constexpr (std::is_enum_v<T>)
        return VRAX::Engine::NetworkCommon::EnumToString(value);
    else
        return std::to_string(value);
}

std::string_view Trimmed(std::string_view text) noexcept;
bool EqualsIgnoringCase(std::string_view a, std::string_view b) noexcept;

template <class T>
std::optional<T> ParseInteger(std::string_view text) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

template <AddOptionValue T>
std::optional<T> FromText(std::string_view text) {
    if constexpr (std::same_as<T, std::string>) {
        return std::string(text);
    } else if constexpr (std::same_as<T, bool>) {
        std::string_view trimmed = Trimmed(text);
        if (EqualsIgnoringCase(trimmed, "True")) return true;
        if (EqualsIgnoringCase(trimmed, "False")) return false;
        return std::nullopt;
    } else if constexpr (std::is_enum_v<T>) {
        // By member name, or by the number of the value.
        if (auto member = VRAX::Engine::NetworkCommon::EnumFromName<T>(Trimmed(text))) return member;
        if (auto number = ParseInteger<std::underlying_type_t<T>>(text)) return static_cast<T>(*number);
        return std::nullopt;
    } else {
        return ParseInteger<T>(text);
    }
}
}  // namespace detail

/// Stores the value's text under the key, creating the map when it is absent.
template <AddOptionValue T>
void SetAddOption(CRoomOptionsInfo& options, ERoomAddOptionKey key, const T& value) {
    options.DictAddOption.Set(key, detail::ToText(value));
}

/// The text under the key converted back, or `defaultValue` when the key is absent or the text does not
/// convert.
template <AddOptionValue T>
[[nodiscard]] T GetAddOption(const CRoomOptionsInfo& options, ERoomAddOptionKey key, T defaultValue) {
    const std::string* text = options.DictAddOption.Find(key);
    if (text == nullptr) return defaultValue;
    std::optional<T> value = detail::FromText<T>(*text);
    return value ? *value : defaultValue;
}

/// Removes the key when the map holds it.
inline void RemoveAddOption(CRoomOptionsInfo& options, ERoomAddOptionKey key) {
    options.DictAddOption.Remove(key);
}

}  // namespace Osvek::NetworkCommon::ExtensionMethod
