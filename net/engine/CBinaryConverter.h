#pragma once
// The field encoding of the game-server protocol: a message object's public fields in declaration
// order, little-endian, without names, tags or type markers. Both peers must declare the same fields, of
// the same types, in the same order.
//
//   bool 1 byte (1/0) | (s)byte 1 | (u)short 2 | (u)int 4 | (u)long 8 | float 4, double 8 (IEEE 754)
//   decimal 16: low, middle, high word, flags | date-time 8: ticks | enumeration: its underlying width
//   nullable value: flag byte 1 (absent, nothing follows) or 0, then the value
//   text: int32 byte count, then UTF-8; null and empty are the count 0 alone, and decode as empty
//   array, list: int32 count (0 for none), the elements | dictionary: int32 count, key and value pairs
//   record or message: flag byte 1 (null, nothing follows) or 0, then every field in order
//
// Decoding is tolerant: when the data ends early, the field that ran short and every field after it get
// zero, empty or absent values, and the message is marked (IProtocolData::IsDataMissing). A count from
// the wire never drives an allocation beyond what the remaining bytes can hold; such a count also marks
// the message.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "net/engine/CBinaryReader.h"
#include "net/engine/CBinaryWriter.h"
#include "net/engine/CExtensionMethod.h"
#include "net/engine/IProtocolData.h"
#include "net/engine/TypeInfo.h"
#include "platform/bytes/Utf8.h"

namespace VRAX::Engine::NetworkCommon::CBinaryConverter {

/// Deepest nesting of records that the decoder follows (the game's messages nest four deep).
inline constexpr int MaxNestingDepth = 64;
/// Most memory that the collections of one decoded message may take together; far above any message of
/// the game. Every element takes at least one byte of data, but may take much more memory than that.
inline constexpr std::size_t MaxCollectionBytes = std::size_t{64} << 20;

/// The encoded data of one message object (its descriptor drives the encoding).
[[nodiscard]] std::vector<uint8_t> Serialize(const IProtocolData& protocolData);
/// As above, appended to `writer`, whose buffer can be reused from message to message.
void Serialize(const IProtocolData& protocolData, CBinaryWriter& writer);

/// Decodes the data of a received message into a new object of the type that the handler of
/// `protocolID` takes; null when the handler takes none or the data is a null object. No data at all
/// is an argument error naming "bytes" (std::invalid_argument).
[[nodiscard]] std::unique_ptr<IProtocolData> Deserialize(std::span<const uint8_t> bytes,
                                                         EProtocolID protocolID, bool isProtoBuf);

/// Decodes message data into a new object of the described message type; no data is the same
/// argument error.
[[nodiscard]] std::unique_ptr<IProtocolData> Deserialize(std::span<const uint8_t> bytes,
                                                         const CPreparedType* preparedType);

/// Writes one value by its descriptor; `obj` points to a value of the described type (for a record, null
/// is the null record).
void Write(CBinaryWriter& writer, const void* obj, const CPreparedType* preparedType);
/// Reads one value by its descriptor into `out`, a value of the described type; false for a null record.
bool Read(CBinaryReader& reader, const CPreparedType* preparedType, void* out, bool& isDataMissing);

namespace detail {

[[noreturn]] void ThrowLoneSurrogate();
[[noreturn]] void ThrowTextTooLong();
[[noreturn]] void ThrowNegativeArrayCount();
[[noreturn]] void ThrowCollectionTooLarge(int64_t count);
[[noreturn]] void ThrowInvalidTicks();
[[noreturn]] void ThrowInvalidDecimal();
[[noreturn]] void ThrowNestingTooDeep();

template <class T>
struct IsOptional : std::false_type {};
template <class U>
struct IsOptional<std::optional<U>> : std::true_type {};
template <class T>
struct IsList : std::false_type {};
template <class U>
struct IsList<std::vector<U>> : std::true_type {};
template <class T>
struct IsArray : std::false_type {};
template <class U>
struct IsArray<Array<U>> : std::true_type {};
template <class T>
struct IsDictionary : std::false_type {};
template <class K, class V>
struct IsDictionary<OrderedDictionary<K, V>> : std::true_type {};

template <class T>
inline constexpr bool IsPlainNumber =
    std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char16_t>;

/// A read ran short: the data has ended, so nothing after this point is a field. The rest of the
/// reader is dropped, and every later field completes as zero, empty or absent.
inline void DataEnded(CBinaryReader& reader, bool& isDataMissing) noexcept {
    isDataMissing = true;
    reader.Skip(reader.Remaining());
}

inline void WriteCount(CBinaryWriter& writer, std::size_t count) {
    if (count > static_cast<std::size_t>(INT32_MAX)) ThrowTextTooLong();
    writer.Write(static_cast<int32_t>(count));
}

inline thread_local int t_NestingDepth = 0;
/// Memory taken by the collections of the message being decoded on this thread.
inline thread_local std::size_t t_CollectionBytes = 0;

/// The number of elements to read for a count from the wire: never more than the remaining bytes can
/// begin (an element cut off in the middle still counts, and is completed with zeros). A count beyond
/// that means the data was cut short, which marks the message.
template <class Element>
std::size_t BoundedCount(const CBinaryReader& reader, int32_t count, std::size_t minWireSize,
                         bool& isDataMissing) {
    std::size_t wanted = static_cast<std::size_t>(count);
    std::size_t possible = (reader.Remaining() + minWireSize - 1) / minWireSize;
    if (wanted > possible) {
        wanted = possible;
        isDataMissing = true;
    }
    if (wanted > (MaxCollectionBytes - t_CollectionBytes) / sizeof(Element)) ThrowCollectionTooLarge(count);
    t_CollectionBytes += wanted * sizeof(Element);
    return wanted;
}

struct NestingGuard {
    explicit NestingGuard(int& depth) : m_Depth(depth) {
        if (++m_Depth > MaxNestingDepth) {
            --m_Depth;
            ThrowNestingTooDeep();
        }
    }
    ~NestingGuard() { --m_Depth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    int& m_Depth;
};

}  // namespace detail

template <WireType T>
void WriteValue(CBinaryWriter& writer, const T& value);
template <WireType T>
void ReadValue(CBinaryReader& reader, T& value, bool& isDataMissing);

/// A record or message: the null flag, then every field in order.
template <WireClass T>
void WriteObject(CBinaryWriter& writer, const T* obj) {
    if (obj == nullptr) {
        writer.Write(uint8_t{1});
        return;
    }
    writer.Write(uint8_t{0});
    std::apply([&](const auto&... field) { (WriteValue(writer, obj->*(field.Member)), ...); }, T::Fields());
}

/// Reads every field of `obj` in order; each field is stored, so a short field becomes zero.
template <WireClass T>
void ReadFields(CBinaryReader& reader, T& obj, bool& isDataMissing) {
    if (detail::t_NestingDepth == 0) detail::t_CollectionBytes = 0;  // a new message begins
    detail::NestingGuard guard(detail::t_NestingDepth);
    std::apply([&](const auto&... field) { (ReadValue(reader, obj.*(field.Member), isDataMissing), ...); },
               T::Fields());
}

/// Reads the null flag and, for an object, its fields into `obj`; false for a null or missing object.
template <WireClass T>
bool ReadObject(CBinaryReader& reader, T& obj, bool& isDataMissing) {
    uint8_t isNull = 0;
    if (!reader.TryRead(isNull)) {
        isDataMissing = true;
        return false;
    }
    if (isNull != 0) return false;
    ReadFields(reader, obj, isDataMissing);
    return true;
}

template <WireType T>
void WriteValue(CBinaryWriter& writer, const T& value) {
    using namespace detail;
    if constexpr (std::is_same_v<T, bool>) {
        writer.Write(static_cast<uint8_t>(value ? 1 : 0));
    } else if constexpr (std::is_same_v<T, char16_t>) {
        uint8_t bytes[3];
        std::size_t length = ::bytes::Utf8::EncodeChar(value, bytes);
        if (length == 0) ThrowLoneSurrogate();
        writer.WriteBytes(bytes, length);
    } else if constexpr (IsPlainNumber<T>) {
        writer.Write(value);
    } else if constexpr (std::is_same_v<T, Decimal>) {
        writer.Write(value.Lo);
        writer.Write(value.Mid);
        writer.Write(value.Hi);
        writer.Write(value.Flags);
    } else if constexpr (std::is_same_v<T, DateTime>) {
        writer.Write(value.Ticks);
    } else if constexpr (std::is_enum_v<T>) {
        writer.Write(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        WriteCount(writer, value.size());
        writer.WriteBytes(value.data(), value.size());
    } else if constexpr (IsOptional<T>::value) {
        using U = typename T::value_type;
        if constexpr (WireClass<U>) {
            WriteObject(writer, value ? &*value : nullptr);
        } else if (!value) {
            writer.Write(uint8_t{1});
        } else {
            writer.Write(uint8_t{0});
            WriteValue(writer, *value);
        }
    } else if constexpr (IsList<T>::value || IsArray<T>::value) {
        WriteCount(writer, value.size());
        using U = typename T::value_type;
        if constexpr (std::is_same_v<U, uint8_t> || std::is_same_v<U, int8_t>) {
            writer.WriteBytes(value.data(), value.size());
        } else {
            for (const U& element : value)
                WriteValue(writer, element);
        }
    } else if constexpr (IsDictionary<T>::value) {
        WriteCount(writer, value.size());
        for (const auto& [key, item] : value) {
            WriteValue(writer, key);
            WriteValue(writer, item);
        }
    } else {
        static_assert(!WireClass<T>, "a record field is held as std::optional<Record>");
    }
}

template <WireType T>
void ReadValue(CBinaryReader& reader, T& value, bool& isDataMissing) {
    using namespace detail;
    if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, Decimal>) {
        if (!CExtensionMethod::Read(reader, value)) DataEnded(reader, isDataMissing);
        if constexpr (std::is_same_v<T, Decimal>)
            if (!value.HasValidFlags()) ThrowInvalidDecimal();
    } else if constexpr (std::is_same_v<T, DateTime>) {
        if (!CExtensionMethod::Read(reader, value.Ticks)) DataEnded(reader, isDataMissing);
        if (!DateTime::IsValidTicks(value.Ticks)) ThrowInvalidTicks();
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        if (!CExtensionMethod::Read(reader, raw)) DataEnded(reader, isDataMissing);
        value = static_cast<T>(raw);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!CExtensionMethod::Read(reader, value)) DataEnded(reader, isDataMissing);
    } else if constexpr (IsOptional<T>::value) {
        using U = typename T::value_type;
        uint8_t isNull = 0;
        if (!reader.TryRead(isNull)) {
            isDataMissing = true;
            value.reset();
        } else if (isNull != 0) {
            value.reset();
        } else {
            value.emplace(U{});  // U{} rather than emplace(): U may hold a list of its own type
            if constexpr (WireClass<U>)
                ReadFields(reader, *value, isDataMissing);
            else
                ReadValue(reader, *value, isDataMissing);
        }
    } else if constexpr (IsList<T>::value || IsArray<T>::value) {
        using U = typename T::value_type;
        value.clear();
        int32_t count = 0;
        if (!CExtensionMethod::Read(reader, count)) {
            DataEnded(reader, isDataMissing);  // the count itself is cut off: a short message too
            return;
        }
        if (count < 0) {
            if constexpr (IsArray<T>::value) ThrowNegativeArrayCount();
            return;
        }
        std::size_t n = BoundedCount<U>(reader, count, TypeInfo<U>::MinWireSize, isDataMissing);
        if constexpr (std::is_same_v<U, uint8_t> || std::is_same_v<U, int8_t>) {
            auto bytes = reader.TryReadBytes(n);
            value.assign(bytes.begin(), bytes.end());
        } else {
            value.resize(n);
            for (U& element : value)
                ReadValue(reader, element, isDataMissing);
        }
    } else if constexpr (IsDictionary<T>::value) {
        using K = typename T::value_type::first_type;
        using V = typename T::value_type::second_type;
        value.clear();
        int32_t count = 0;
        if (!CExtensionMethod::Read(reader, count)) {
            DataEnded(reader, isDataMissing);
            return;
        }
        if (count < 0) return;
        std::size_t n = BoundedCount<typename T::value_type>(
            reader, count, TypeInfo<K>::MinWireSize + TypeInfo<V>::MinWireSize, isDataMissing);
        value.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            // An entry whose key runs past the end of the data is not added: a key made of absent bytes
            // is no key, and such zero keys would collide with each other.
            K key{};
            V item{};
            bool keyMissing = false;
            ReadValue(reader, key, keyMissing);
            if (keyMissing) {
                isDataMissing = true;
                return;
            }
            ReadValue(reader, item, isDataMissing);
            value.Add(std::move(key), std::move(item));
        }
    } else {
        static_assert(!WireClass<T>, "a record field is held as std::optional<Record>");
    }
}

/// The encoded form of one value (a record: pass it as std::optional or use WriteObject).
template <WireType T>
[[nodiscard]] std::vector<uint8_t> Encode(const T& value) {
    CBinaryWriter writer;
    WriteValue(writer, value);
    return writer.TakeBytes();
}

}  // namespace VRAX::Engine::NetworkCommon::CBinaryConverter
