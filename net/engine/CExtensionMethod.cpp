/*
 * Decodes single values from a binary reader, reporting too little input through the return value,
 * and forwards two protocol id queries to the registry passed in.
 */
#include "net/engine/CExtensionMethod.h"

#include <stdexcept>

#include "net/engine/CProtocolMethodManager.h"
#include "platform/bytes/Utf8.h"

namespace VRAX::Engine::NetworkCommon::CExtensionMethod {

bool Read(CBinaryReader& reader, bool& value) noexcept {
    uint8_t byte = 0;
    bool ok = reader.TryRead(byte);
    // Any nonzero byte counts as true, so 2 reads as true.
    value = byte != 0;
    return ok;
}

bool Read(CBinaryReader& reader, char16_t& value) {
    value = 0;
    // At least two bytes must remain, even when the character itself would take one.
    if (reader.Remaining() < 2) return false;
    uint8_t head[4] = {};
    std::size_t available = reader.Remaining() < 4 ? reader.Remaining() : 4;
    for (std::size_t i = 0; i < available; ++i)
        head[i] = static_cast<uint8_t>(reader.Peek(i));
    std::size_t subpart = 0;
    std::size_t length = ::bytes::Utf8::SequenceLength({head, available}, subpart);
    // Four-byte sequences need a surrogate pair, which one char16_t cannot hold; the throw comes
    // before any Skip, so the reader has not moved.
    if (length == 4)
        throw std::runtime_error("The output char buffer is too small to contain the decoded characters.");
    if (length == 0) {
        value = 0xFFFD;
        reader.Skip(subpart);
        return true;
    }
    if (length == 1) value = head[0];
    if (length == 2) value = static_cast<char16_t>(((head[0] & 0x1F) << 6) | (head[1] & 0x3F));
    // For example E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
    if (length == 3)
        value = static_cast<char16_t>(((head[0] & 0x0F) << 12) | ((head[1] & 0x3F) << 6) | (head[2] & 0x3F));
    reader.Skip(length);
    return true;
}

bool Read(CBinaryReader& reader, Decimal& value) noexcept {
    value = Decimal{};
    // Checking the whole size first means a short input is never partly consumed.
    if (reader.Remaining() < 16) return false;
    (void)reader.TryRead(value.Lo);
    (void)reader.TryRead(value.Mid);
    (void)reader.TryRead(value.Hi);
    (void)reader.TryRead(value.Flags);
    return true;
}

bool Read(CBinaryReader& reader, std::string& value) {
    value.clear();
    int32_t count = 0;
    if (!reader.TryRead(count)) return false;
    // Must precede the cast to size_t, which would turn -1 into a huge length.
    if (count <= 0) return true;
    auto bytes = reader.TryReadBytes(static_cast<std::size_t>(count));
    if (bytes.size() != static_cast<std::size_t>(count)) return false;
    ::bytes::Utf8::DecodeInto(bytes, value);
    return true;
}

std::string ToName(const CProtocolMethodManager& registry, EProtocolID id) {
    return registry.FindProtocolName(id);
}

bool IsUnReSendableProtocol(const CProtocolMethodManager& registry, EProtocolID id) {
    return registry.IsUnReSendableProtocol(id);
}

}  // namespace VRAX::Engine::NetworkCommon::CExtensionMethod
