/*
 * Encodes and decodes whole messages through their CPreparedType descriptors, while the header's
 * templates do the work per field. Serialize checks that the descriptor fits the object and passes
 * its address to the descriptor's writer. Deserialize by id finds the handler's parameter type in
 * the registry, then creates an object of that type and reads the data into it. Failures inside
 * these steps are rethrown as std::runtime_error naming the message type. The throw helpers and
 * the general text reader that the templates call also live here.
 */
#include "net/engine/CBinaryConverter.h"

#include <cstdio>
#include <typeinfo>

#include "net/engine/CPreparedType.h"
#include "net/engine/CProtocolMethod.h"
#include "net/engine/CProtocolMethodManager.h"

namespace VRAX::Engine::NetworkCommon::CBinaryConverter {

namespace detail {
void ThrowLoneSurrogate() {
    throw std::invalid_argument("Surrogate characters are not allowed.");
}
// WriteCount throws before writing the count, but earlier fields of the same message are already
// in the writer.
void ThrowTextTooLong() {
    throw std::length_error("A text or collection is longer than a count can say.");
}
void ThrowNegativeArrayCount() {
    throw std::overflow_error("Arithmetic operation resulted in an overflow.");
}
// The limit is on memory, not on elements: 64 MiB shared by the collections of one decode, so
// 8,388,608 elements of 8 bytes use it up. The text shows the count from the wire, which may
// exceed the number the remaining bytes allow.
void ThrowCollectionTooLarge(int64_t count) {
    throw std::length_error("Collection count " + std::to_string(count) + " exceeds the decoder's limit.");
}
void ThrowInvalidTicks() {
    throw std::out_of_range(
        "Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks. (Parameter 'ticks')");
}
void ThrowInvalidDecimal() {
    throw std::invalid_argument(
        "Decimal byte array constructor requires an array of length four containing valid decimal bytes.");
}
// The message itself is depth 1, so 64 levels pass and the 65th throws. Only types that can nest
// deeper than the limit are counted.
void ThrowNestingTooDeep() {
    throw std::length_error("Records nest deeper than " + std::to_string(MaxNestingDepth) + " levels.");
}

// Takes the texts that ReadAnyTextAt does not copy inline: long, non-ASCII, empty or near the end
// of the data. A cut-off text is dropped whole: a count of 5 with 3 bytes left gives an empty
// string and skips those 3 bytes, so no later field is read from them.
const uint8_t* ReadTextAt(const uint8_t* at, DecodeState& state, std::string& value) {
    if (state.Remaining(at) < 4) {
        value.clear();
        return state.DataEnded();
    }
    const int32_t count = Load<int32_t>(at);
    at += 4;
    // Must come before the cast below, which would turn -1 into a huge length.
    if (count <= 0) {
        value.clear();
        return at;
    }
    const auto length = static_cast<std::size_t>(count);
    if (state.Remaining(at) < length) {
        value.clear();
        return state.DataEnded();
    }
    ::bytes::Utf8::DecodeInto({at, length}, value);
    return at + length;
}
}  // namespace detail

namespace {

// Our exceptions carry no stack trace; the texts keep their shape with an empty one.
constexpr const char* kNoStackTrace = "";

const CPreparedType* CheckedType(const CPreparedType* preparedType) {
    if (preparedType == nullptr) throw std::invalid_argument("preparedType is null");
    return preparedType;
}

}  // namespace

void detail::ThrowNoBytes() {
    // As the engine's callers expect it: it names "bytes".
    throw std::invalid_argument("Value cannot be null or empty. (Parameter 'bytes')");
}

// Only the text of the decoder's error survives, so callers cannot tell causes apart by exception
// type.
void detail::ThrowFailedDecode(const CPreparedType* type, bool isProtoBuf, const std::exception& e) {
    throw std::runtime_error("Failed to deserialize: " + std::string(type->Name()) +
                             ". isProtoBuf : " + (isProtoBuf ? "True" : "False") + " exception: " + e.what() +
                             "\r\n" + kNoStackTrace);
}

void Write(CBinaryWriter& writer, const void* obj, const CPreparedType* preparedType) {
    CheckedType(preparedType)->Writer()(writer, obj);
}

bool Read(CBinaryReader& reader, const CPreparedType* preparedType, void* out, bool& isDataMissing) {
    return CheckedType(preparedType)->Reader()(reader, out, isDataMissing);
}

// Appends as it goes, so after an exception the writer may hold part of a message, which a caller
// reusing the buffer must discard.
void Serialize(const IProtocolData& protocolData, CBinaryWriter& writer) {
    try {
        if (protocolData.IsProtoBuf()) throw std::logic_error("The Protocol Buffers form is not supported");
        const CPreparedType* type = CheckedType(protocolData.PreparedType());
        // The writer gets an untyped pointer and trusts the descriptor; a mismatch would read the
        // object's memory as another type.
        if (type->Type() != typeid(protocolData))
            throw std::invalid_argument("preparedType " + type->FullName() + " does not describe the object");
        // dynamic_cast to void gives the start of the complete object, which may differ from the
        // address of its IProtocolData base.
        Write(writer, dynamic_cast<const void*>(&protocolData), type);
    } catch (const std::exception& e) {
        std::printf("ProtocolID : %s Exception : %s\n", ToString(protocolData.ProtocolID()).c_str(),
                    e.what());
        // Fetched again without CheckedType, since a null descriptor may be the very error being
        // reported.
        const CPreparedType* type = protocolData.PreparedType();
        std::string name = type != nullptr ? std::string(type->Name()) : typeid(protocolData).name();
        throw std::runtime_error("Failed to serialize: " + name + ". exception: " + e.what() + "\r\n" +
                                 kNoStackTrace);
    }
}

std::vector<uint8_t> Serialize(const IProtocolData& protocolData) {
    CBinaryWriter writer;
    Serialize(protocolData, writer);
    return writer.TakeBytes();
}

namespace {

// Reads `bytes` into `object`, of the type `preparedType` describes: null for the null message.
std::unique_ptr<IProtocolData> ReadMessage(std::unique_ptr<IProtocolData> object, CBinaryReader& reader,
                                           const CPreparedType* preparedType) {
    // ReadObject only raises this flag and never clears it, so it has to start false.
    bool isDataMissing = false;
    const bool present = Read(reader, preparedType, dynamic_cast<void*>(object.get()), isDataMissing);
    // The single byte 1 gives null; the single byte 0, for a type with fields, gives a zeroed
    // object marked as missing data.
    return detail::ReadMessageResult(std::move(object), present, isDataMissing);
}

}  // namespace

std::unique_ptr<IProtocolData> Deserialize(std::span<const uint8_t> bytes,
                                           const CPreparedType* preparedType) {
    if (bytes.empty()) detail::ThrowNoBytes();
    CheckedType(preparedType);
    // A descriptor without a creator, such as one for a plain record, cannot supply the object to
    // read into.
    if (preparedType->Creator() == nullptr)
        throw std::invalid_argument(preparedType->FullName() + " is not a message type");
    CBinaryReader reader(bytes);
    // The reader's final position is not checked, so bytes after the last field are ignored.
    return ReadMessage(preparedType->Creator()(), reader, preparedType);
}

std::unique_ptr<IProtocolData> Deserialize(std::span<const uint8_t> bytes,
                                           const CProtocolMethodManager& registry, EProtocolID protocolID,
                                           bool isProtoBuf) {
    // No data is not a message: a frame that is empty once decrypted or decompressed must not reach a
    // handler as a zeroed message (a successful login with PID 0, say).
    if (bytes.empty()) detail::ThrowNoBytes();
    const CProtocolMethod* method = registry.FindProtocolMethod(protocolID);
    if (method == nullptr) throw std::runtime_error("protocolMethod is null - " + ToString(protocolID));
    const CPreparedType* type = method->ParameterPreparedType();
    // The handler takes no object, so the data is not looked at, and neither is isProtoBuf.
    if (type == nullptr) return nullptr;
    try {
        // Thrown inside the try, so it reaches the caller wrapped with the type's name, unlike the
        // lookup error above.
        if (isProtoBuf) throw std::logic_error("The Protocol Buffers form is not supported");
        return Deserialize(bytes, type);
    } catch (const std::exception& e) {
        detail::ThrowFailedDecode(type, isProtoBuf, e);
    }
}

}  // namespace VRAX::Engine::NetworkCommon::CBinaryConverter
