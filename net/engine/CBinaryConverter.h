#pragma once
// How game-server messages are laid out: the public fields one after another as declared, little-endian,
// with no names, tags or type markers in between, so both ends must agree on the exact field list.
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
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

namespace VRAX::Engine::NetworkCommon {
class CProtocolMethodManager;
}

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

/// Builds the object that the handler `registry` holds for `protocolID` expects from a received message's
/// data: null when that handler takes no object or the data encodes null; missing data throws
/// std::invalid_argument naming "bytes".
[[nodiscard]] std::unique_ptr<IProtocolData> Deserialize(std::span<const uint8_t> bytes,
                                                         const CProtocolMethodManager& registry,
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
// The argument error of decoding no data, naming "bytes".
[[noreturn]] void ThrowNoBytes();
// The error of a failed decode of a message of `type`, carrying the decoder's own error.
[[noreturn]] void ThrowFailedDecode(const CPreparedType* type, bool isProtoBuf, const std::exception& e);

// The message that a read into `object` gave: null for the null message; data without even the null
// flag is the shortest of short messages, a zeroed object marked as missing data.
inline std::unique_ptr<IProtocolData> ReadMessageResult(std::unique_ptr<IProtocolData> object, bool present,
                                                        bool isDataMissing) noexcept {
    if (!present && !isDataMissing) return nullptr;
    if (isDataMissing) object->DataMissing();
    return object;
}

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

/// A record as a field or an element holds it: std::optional<Record>.
template <class T>
struct IsOptionalRecord : std::false_type {};
template <class U>
struct IsOptionalRecord<std::optional<U>> : std::bool_constant<WireClass<U>> {};

template <class T>
inline constexpr bool IsPlainNumber =
    std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char16_t>;

inline void WriteCount(CBinaryWriter& writer, std::size_t count) {
    if (count > static_cast<std::size_t>(INT32_MAX)) ThrowTextTooLong();
    writer.Write(static_cast<int32_t>(count));
}

// The decoder walks the data with a plain cursor, returned advanced by every read, so that the position
// stays in a register; the rest of one decode's state lives in DecodeState.

/// One decode: where the data ends, whether a read ran short and the memory that its collections take.
struct DecodeState {
    explicit DecodeState(const uint8_t* end) noexcept : End(end) {}
    const uint8_t* End;
    std::size_t CollectionBytes = 0;
    bool IsDataMissing = false;
    /// The data lives as long as the decoded object (see CBinaryReader::BytesStay).
    bool BytesStay = false;

    [[nodiscard]] std::size_t Remaining(const uint8_t* at) const noexcept {
        return static_cast<std::size_t>(End - at);
    }
    /// A read ran short: the data has ended, so nothing after this point is a field. The rest of the
    /// data is dropped, and every later field completes as zero, empty or absent.
    [[nodiscard]] const uint8_t* DataEnded() noexcept {
        IsDataMissing = true;
        return End;
    }
};

/// The state of a decode whose records may nest deeper than the limit: a type that holds itself. The
/// message itself is depth 1.
struct DepthCountingState : DecodeState {
    using DecodeState::DecodeState;
    int Depth = 0;
    void EnterRecord() {
        if (++Depth > MaxNestingDepth) ThrowNestingTooDeep();
    }
    void LeaveRecord() noexcept { --Depth; }
};

/// The state of a decode whose records cannot nest deeper than the limit, whatever the data.
struct FlatState : DecodeState {
    using DecodeState::DecodeState;
    static void EnterRecord() noexcept {}
    static void LeaveRecord() noexcept {}
};

/// How deep records nest in a T at most, counted up to `Limit + 1` (a type that holds itself nests
/// without bound).
template <class T, int Limit>
constexpr int NestingOf();

template <WireClass T, int Limit, std::size_t... I>
constexpr int FieldsNestingOf(std::index_sequence<I...>) {
    int deepest = 0;
    ((deepest = std::max(deepest, NestingOf<FieldTypeOf<T, I>, Limit>())), ...);
    return deepest;
}

template <class T, int Limit>
constexpr int NestingOf() {
    if constexpr (WireClass<T>) {
        if constexpr (Limit <= 0)
            return 1;
        else
            return 1 + FieldsNestingOf<T, Limit - 1>(
                           std::make_index_sequence<std::tuple_size_v<decltype(T::Fields())>>{});
    } else if constexpr (IsOptional<T>::value || IsList<T>::value || IsArray<T>::value) {
        return NestingOf<typename T::value_type, Limit>();
    } else if constexpr (IsDictionary<T>::value) {
        return std::max(NestingOf<typename T::value_type::first_type, Limit>(),
                        NestingOf<typename T::value_type::second_type, Limit>());
    } else {
        return 0;
    }
}

/// Whether a T holds a ByteList anywhere, looked for up to `Limit` records deep.
template <class T, int Limit>
constexpr bool HoldsByteList();

template <WireClass T, int Limit, std::size_t... I>
constexpr bool FieldsHoldByteList(std::index_sequence<I...>) {
    return (HoldsByteList<FieldTypeOf<T, I>, Limit>() || ...);
}

template <class T, int Limit>
constexpr bool HoldsByteList() {
    if constexpr (std::is_same_v<T, ByteList>) {
        return true;
    } else if constexpr (WireClass<T>) {
        if constexpr (Limit <= 0)
            return false;
        else
            return FieldsHoldByteList<T, Limit - 1>(
                std::make_index_sequence<std::tuple_size_v<decltype(T::Fields())>>{});
    } else if constexpr (IsOptional<T>::value || IsList<T>::value || IsArray<T>::value) {
        return HoldsByteList<typename T::value_type, Limit>();
    } else if constexpr (IsDictionary<T>::value) {
        return HoldsByteList<typename T::value_type::first_type, Limit>() ||
               HoldsByteList<typename T::value_type::second_type, Limit>();
    } else {
        return false;
    }
}

/// The state that a decode of a T needs.
template <class T>
using DecodeStateFor =
    std::conditional_t<(NestingOf<T, MaxNestingDepth>() <= MaxNestingDepth), FlatState, DepthCountingState>;

template <class T>
[[nodiscard]] inline T Load(const uint8_t* at) noexcept {
    static_assert(std::endian::native == std::endian::little, "the decoder assumes a little-endian host");
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

/// The wire width of a value that always takes the same number of bytes; 0 for any other kind.
template <class T>
inline constexpr std::size_t FixedWireSize = 0;
template <class T>
requires(std::is_arithmetic_v<T> &&
         !std::is_same_v<T, char16_t>) inline constexpr std::size_t FixedWireSize<T> = sizeof(T);
template <class T>
requires std::is_enum_v<T>
inline constexpr std::size_t FixedWireSize<T> = sizeof(T);
template <>
inline constexpr std::size_t FixedWireSize<Decimal> = 16;
template <>
inline constexpr std::size_t FixedWireSize<DateTime> = 8;

/// Reads a value of fixed width that the caller has found room for.
template <class T>
[[nodiscard]] inline const uint8_t* ReadFixed(const uint8_t* at, T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        value = *at != 0;
    } else if constexpr (std::is_arithmetic_v<T>) {
        value = Load<T>(at);
    } else if constexpr (std::is_enum_v<T>) {
        value = static_cast<T>(Load<std::underlying_type_t<T>>(at));
    } else if constexpr (std::is_same_v<T, Decimal>) {
        value =
            Decimal{Load<int32_t>(at), Load<int32_t>(at + 4), Load<int32_t>(at + 8), Load<int32_t>(at + 12)};
        if (!value.HasValidFlags()) ThrowInvalidDecimal();
    } else {
        static_assert(std::is_same_v<T, DateTime>);
        value.Ticks = Load<int64_t>(at);
        if (!DateTime::IsValidTicks(value.Ticks)) ThrowInvalidTicks();
    }
    return at + FixedWireSize<T>;
}

/// Reads a value of fixed width, or stores its zero and ends the data when too few bytes remain.
template <class T>
[[nodiscard]] inline const uint8_t* ReadFixedOrEnd(const uint8_t* at, DecodeState& state, T& value) {
    if (state.Remaining(at) >= FixedWireSize<T>) [[likely]]
        return ReadFixed(at, value);
    value = T{};  // a zero decimal and the zero date-time are valid
    return state.DataEnded();
}

/// The number of elements to read for a count from the wire: never more than the remaining bytes can
/// begin (an element cut off in the middle still counts, and is completed with zeros). A count beyond
/// that means the data was cut short, which marks the message.
template <class Element, std::size_t MinWireSize>
[[nodiscard]] std::size_t BoundedCount(const uint8_t* at, DecodeState& state, int32_t count) {
    std::size_t wanted = static_cast<std::size_t>(count);
    const std::size_t possible = (state.Remaining(at) + MinWireSize - 1) / MinWireSize;
    if (wanted > possible) {
        wanted = possible;
        state.IsDataMissing = true;
    }
    if (wanted > (MaxCollectionBytes - state.CollectionBytes) / sizeof(Element))
        ThrowCollectionTooLarge(count);
    state.CollectionBytes += wanted * sizeof(Element);
    return wanted;
}

/// A record's field list seen as a plan: consecutive fields of fixed width form a run whose bytes are
/// checked once, so that a whole run is read without a check per field.
template <WireClass T>
struct FieldPlan {
    static constexpr std::size_t Count = std::tuple_size_v<decltype(T::Fields())>;

    template <std::size_t... I>
    static constexpr std::array<std::size_t, Count + 1> Widths(std::index_sequence<I...>) {
        return {FixedWireSize<FieldTypeOf<T, I>>..., 0};
    }
    /// The fixed width of each field, 0 for one of varying width (and after the last).
    static constexpr std::array<std::size_t, Count + 1> Width = Widths(std::make_index_sequence<Count>{});

    /// The index after the run of fixed-width fields that starts at `first`.
    static constexpr std::size_t RunEnd(std::size_t first) {
        std::size_t last = first;
        while (Width[last] != 0)
            ++last;
        return last;
    }
    /// The bytes of the run that starts at `first`.
    static constexpr std::size_t RunWidth(std::size_t first) {
        std::size_t width = 0;
        for (std::size_t i = first; Width[i] != 0; ++i)
            width += Width[i];
        return width;
    }
};

/// Reads a text: int32 byte count, then UTF-8; a count of 0 or less is the empty text.
[[nodiscard]] const uint8_t* ReadTextAt(const uint8_t* at, DecodeState& state, std::string& value);

/// The longest text that the inline copy takes: one that fits the string's own buffer.
inline constexpr std::size_t ShortTextBytes = 15;

/// Reads a text as ReadTextAt does; a short ASCII text, the commonest kind (names), is copied inline. When
/// the data holds the count and ShortTextBytes more, the copy has that fixed length and is then cut to the
/// text's own, which the compiler turns into two word moves.
[[nodiscard]] inline const uint8_t* ReadAnyTextAt(const uint8_t* at, DecodeState& state, std::string& value) {
    if (state.Remaining(at) >= 4 + ShortTextBytes) {
        const int32_t count = Load<int32_t>(at);
        const auto length = static_cast<std::size_t>(count);
        if (count > 0 && length <= ShortTextBytes && ::bytes::Utf8::IsShortAscii(at + 4, length)) {
            value.clear();
            value.append(reinterpret_cast<const char*>(at + 4), ShortTextBytes);
            value.resize(length);
            return at + 4 + length;
        }
    }
    return ReadTextAt(at, state, value);
}

template <WireType T, class State>
[[nodiscard]] const uint8_t* ReadValueAt(const uint8_t* at, State& state, T& value);

/// Makes the record in `slot` present, every field zero. A record that holds a list of its own type may
/// not count as default-constructible to some compilers (its definition is incomplete where the list's
/// type is formed), and is then moved in from a temporary.
template <WireClass U>
U& MakeRecord(std::optional<U>& slot) {
    if constexpr (std::is_default_constructible_v<U>)
        return slot.emplace();
    else
        return slot.emplace(U{});
}

/// Reads the fields of `obj` from field `I` on; each field is stored, so a short field becomes zero.
template <WireClass T, std::size_t I = 0, class State>
[[nodiscard]] inline const uint8_t* ReadFieldsFrom(const uint8_t* at, State& state, T& obj) {
    using Plan = FieldPlan<T>;
    if constexpr (I == Plan::Count) {
        return at;
    } else if constexpr (Plan::Width[I] != 0) {
        constexpr std::size_t end = Plan::RunEnd(I);
        if (state.Remaining(at) >= Plan::RunWidth(I)) [[likely]] {
            [&]<std::size_t... K>(std::index_sequence<K...>) {
                ((at = ReadFixed(at, obj.*(std::get<I + K>(T::Fields()).Member))), ...);
            }
            (std::make_index_sequence<end - I>{});
        } else {
            [&]<std::size_t... K>(std::index_sequence<K...>) {
                ((at = ReadFixedOrEnd(at, state, obj.*(std::get<I + K>(T::Fields()).Member))), ...);
            }
            (std::make_index_sequence<end - I>{});
        }
        return ReadFieldsFrom<T, end, State>(at, state, obj);
    } else {
        at = ReadValueAt(at, state, obj.*(std::get<I>(T::Fields()).Member));
        return ReadFieldsFrom<T, I + 1, State>(at, state, obj);
    }
}

/// Reads every field of a present record, one level deeper.
template <WireClass T, class State>
[[nodiscard]] inline const uint8_t* ReadRecordAt(const uint8_t* at, State& state, T& obj) {
    state.EnterRecord();
    at = ReadFieldsFrom(at, state, obj);
    state.LeaveRecord();
    return at;
}

/// The element count of a collection; none when the count is cut off, which ends the data.
[[nodiscard]] inline std::optional<int32_t> ReadCountAt(const uint8_t*& at, DecodeState& state) noexcept {
    if (state.Remaining(at) < 4) [[unlikely]] {
        at = state.DataEnded();  // the count itself is cut off: a short message too
        return std::nullopt;
    }
    const int32_t count = Load<int32_t>(at);
    at += 4;
    return count;
}

template <WireType T, class State>
const uint8_t* ReadValueAt(const uint8_t* at, State& state, T& value) {
    if constexpr (FixedWireSize<T> != 0) {
        return ReadFixedOrEnd(at, state, value);
    } else if constexpr (std::is_same_v<T, char16_t>) {
        CBinaryReader reader({at, state.Remaining(at)});
        if (!CExtensionMethod::Read(reader, value)) return state.DataEnded();
        return at + reader.Position();
    } else if constexpr (std::is_same_v<T, std::string>) {
        return ReadAnyTextAt(at, state, value);
    } else if constexpr (std::is_same_v<T, ByteList>) {
        value.clear();
        const std::optional<int32_t> count = ReadCountAt(at, state);
        if (!count || *count < 0) return at;
        const std::size_t n = BoundedCount<uint8_t, 1>(at, state, *count);
        if (state.BytesStay)
            value.Borrow({at, n});
        else
            value.Assign({at, n});
        return at + n;
    } else if constexpr (IsOptional<T>::value) {
        using U = typename T::value_type;
        if (at == state.End) [[unlikely]] {
            state.IsDataMissing = true;
            value.reset();
            return at;
        }
        if (*at++ != 0) {
            value.reset();
            return at;
        }
        if constexpr (WireClass<U>) {
            return ReadRecordAt(at, state, MakeRecord(value));
        } else {
            value.emplace();
            return ReadValueAt(at, state, *value);
        }
    } else if constexpr (IsList<T>::value || IsArray<T>::value) {
        using U = typename T::value_type;
        value.clear();
        const std::optional<int32_t> count = ReadCountAt(at, state);
        if (!count) return at;
        if (*count < 0) {
            if constexpr (IsArray<T>::value) ThrowNegativeArrayCount();
            return at;
        }
        const std::size_t n = BoundedCount<U, TypeInfo<U>::MinWireSize>(at, state, *count);
        if constexpr (std::is_same_v<U, uint8_t> || std::is_same_v<U, int8_t>) {
            // n bytes remain; copied without zero-filling the list first
            const auto* first = reinterpret_cast<const U*>(at);
            value.assign(first, first + n);
            return at + n;
        } else if constexpr (IsOptionalRecord<U>::value) {
            value.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                U& element = value.emplace_back();
                if (at == state.End) [[unlikely]] {
                    state.IsDataMissing = true;
                } else if (*at++ == 0) {
                    at = ReadRecordAt(at, state, MakeRecord(element));
                }
            }
            return at;
        } else {
            value.resize(n);
            if constexpr (IsPlainNumber<U>) {
                if (state.Remaining(at) >= n * sizeof(U)) {  // the whole list at once
                    if (n != 0) std::memcpy(value.data(), at, n * sizeof(U));
                    return at + n * sizeof(U);
                }
            }
            for (U& element : value)
                at = ReadValueAt(at, state, element);
            return at;
        }
    } else if constexpr (IsDictionary<T>::value) {
        using K = typename T::value_type::first_type;
        using V = typename T::value_type::second_type;
        value.clear();
        const std::optional<int32_t> count = ReadCountAt(at, state);
        if (!count || *count < 0) return at;
        const std::size_t n =
            BoundedCount<typename T::value_type, TypeInfo<K>::MinWireSize + TypeInfo<V>::MinWireSize>(
                at, state, *count);
        value.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            // An entry whose key runs past the end of the data is not added: a key made of absent bytes
            // is no key, and such zero keys would collide with each other.
            K key{};
            V item{};
            const bool missingBefore = state.IsDataMissing;
            state.IsDataMissing = false;
            at = ReadValueAt(at, state, key);
            const bool keyMissing = state.IsDataMissing;
            state.IsDataMissing = missingBefore || keyMissing;
            if (keyMissing) return at;
            at = ReadValueAt(at, state, item);
            value.Add(std::move(key), std::move(item));
        }
        return at;
    } else {
        static_assert(!WireClass<T>, "a record field is held as std::optional<Record>");
    }
}

}  // namespace detail

template <WireType T>
void WriteValue(CBinaryWriter& writer, const T& value);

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

/// Reads the null flag and, for an object, its fields into `obj`; false for a null or missing object.
/// The reader is one message: the memory limit of its collections and the nesting depth start afresh.
template <WireClass T>
bool ReadObject(CBinaryReader& reader, T& obj, bool& isDataMissing) {
    const std::span<const uint8_t> rest = reader.Rest();
    if (rest.empty()) {
        isDataMissing = true;
        return false;
    }
    reader.Skip(1);
    if (rest[0] != 0) return false;
    detail::DecodeStateFor<T> state(rest.data() + rest.size());
    state.BytesStay = reader.BytesStay();
    const uint8_t* end = detail::ReadRecordAt(rest.data() + 1, state, obj);
    reader.Skip(static_cast<std::size_t>(end - rest.data() - 1));
    isDataMissing = isDataMissing || state.IsDataMissing;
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
    } else if constexpr (std::is_same_v<T, ByteList>) {
        WriteCount(writer, value.size());
        writer.WriteBytes(value.data(), value.size());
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

/// Reads one value from the reader, as one message (see ReadObject).
template <WireType T>
void ReadValue(CBinaryReader& reader, T& value, bool& isDataMissing) {
    const std::span<const uint8_t> rest = reader.Rest();
    detail::DecodeStateFor<T> state(rest.data() + rest.size());
    state.BytesStay = reader.BytesStay();
    const uint8_t* end = detail::ReadValueAt(rest.data(), state, value);
    reader.Skip(static_cast<std::size_t>(end - rest.data()));
    isDataMissing = isDataMissing || state.IsDataMissing;
}

/// The encoded form of one value (a record: pass it as std::optional or use WriteObject).
template <WireType T>
[[nodiscard]] std::vector<uint8_t> Encode(const T& value) {
    CBinaryWriter writer;
    WriteValue(writer, value);
    return writer.TakeBytes();
}

}  // namespace VRAX::Engine::NetworkCommon::CBinaryConverter
