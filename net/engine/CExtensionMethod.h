#pragma once
// The tolerant primitive reads and the small helpers on types and protocol ids. A tolerant read sets its
// value to zero (empty for a text) first and returns false, consuming nothing, when too few bytes
// remain; only the text read may have consumed its 4 count bytes when it fails. The field decoder
// (CBinaryConverter) follows the same rule with reads of its own over a cursor, and uses the char read.

#include <cstdint>
#include <string>
#include <type_traits>

#include "net/engine/CBinaryReader.h"
#include "net/engine/EProtocolID.h"
#include "net/engine/TypeInfo.h"

namespace VRAX::Engine::NetworkCommon {
class CProtocolMethodManager;
}

namespace VRAX::Engine::NetworkCommon::CExtensionMethod {

bool Read(CBinaryReader& reader, bool& value) noexcept;
bool Read(CBinaryReader& reader, char16_t& value);

/// The plain numbers, read at their own width; inline, since a message is mostly made of them.
template <class T>
requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char16_t> &&
         !std::is_same_v<T, char>) inline bool Read(CBinaryReader& reader, T& value) noexcept {
    value = T{};
    return reader.TryRead(value);
}
bool Read(CBinaryReader& reader, Decimal& value) noexcept;
/// int32 byte count, then UTF-8; a count of 0 or less is the null (empty) text and a success.
bool Read(CBinaryReader& reader, std::string& value);

/// Bytes left in the reader.
[[nodiscard]] inline int64_t GetRemainSize(const CBinaryReader& reader) noexcept {
    return static_cast<int64_t>(reader.Remaining());
}

template <WireType T>
[[nodiscard]] constexpr EDataType GetDataType() noexcept {
    return TypeInfo<T>::DataType;
}
template <WireType T>
[[nodiscard]] constexpr bool IsNullable() noexcept {
    return TypeInfo<T>::IsNullable;
}

[[nodiscard]] constexpr bool IsSystemProtocol(EProtocolID id) noexcept {
    return IsSystemProtocolID(id);
}
/// The registered name of the id, or the empty text.
[[nodiscard]] std::string ToName(const CProtocolMethodManager& registry, EProtocolID id);
/// Whether frames of this id are never numbered nor resent.
[[nodiscard]] bool IsUnReSendableProtocol(const CProtocolMethodManager& registry, EProtocolID id);

}  // namespace VRAX::Engine::NetworkCommon::CExtensionMethod
