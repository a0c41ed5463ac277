#pragma once
// What the field encoding knows of a C++ type: its kind, its value code, its full name (the key of the
// descriptor cache) and the fewest bytes one value takes on the wire. This stands in for the runtime
// type information a reflecting runtime would give: every wire type is one of the kinds below, and a
// record lists its fields with `Fields()` (see CPreparedField.h).

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "net/engine/Array.h"
#include "net/engine/ByteList.h"
#include "net/engine/DateTime.h"
#include "net/engine/Decimal.h"
#include "net/engine/OrderedDictionary.h"

namespace VRAX::Engine::NetworkCommon {

/// Kind of a described type.
enum class EDataType : uint8_t {
    None = 0,
    Value = 1,
    Enum = 2,
    Class = 3,
    String = 4,
    Array = 5,
    List = 6,
    Dictionary = 7,
    Max = 8
};

/// Value code of a described type (the numbering of the managed type codes).
enum class ETypeCode : uint8_t {
    Empty = 0,
    Object = 1,
    DBNull = 2,
    Boolean = 3,
    Char = 4,
    SByte = 5,
    Byte = 6,
    Int16 = 7,
    UInt16 = 8,
    Int32 = 9,
    UInt32 = 10,
    Int64 = 11,
    UInt64 = 12,
    Single = 13,
    Double = 14,
    Decimal = 15,
    DateTime = 16,
    String = 18,
};

/// One named member of a wire enumeration.
template <class E>
struct EnumMember {
    E Value;
    std::string_view Name;
};

/// Specialised for every enumeration that travels: `FullName` and `Members` (in declaration order).
template <class E>
struct EnumInfo;

template <class E>
concept WireEnum = std::is_enum_v<E> && requires {
    { EnumInfo<E>::FullName } -> std::convertible_to<std::string_view>;
    EnumInfo<E>::Members;
};

/// A record or message: a class with a full name and an ordered field list.
template <class T>
concept WireClass = std::is_class_v<T> && requires {
    { T::FullName } -> std::convertible_to<std::string_view>;
    T::Fields();
};

/// The type of field `I` in the field list of a record.
template <WireClass T, std::size_t I>
using FieldTypeOf = std::remove_reference_t<decltype(std::declval<T&>().*(std::get<I>(T::Fields()).Member))>;

/// The enumeration text of a value: the member name, or the decimal number for a value without one.
template <WireEnum E>
[[nodiscard]] std::string EnumToString(E value) {
    for (const auto& member : EnumInfo<E>::Members)
        if (member.Value == value) return std::string(member.Name);
    using U = std::underlying_type_t<E>;
    if constexpr (sizeof(U) == 1)
        return std::to_string(static_cast<int>(static_cast<U>(value)));
    else
        return std::to_string(static_cast<U>(value));
}

/// The member of that name (exact, case-sensitive), if any.
template <WireEnum E>
[[nodiscard]] std::optional<E> EnumFromName(std::string_view name) {
    for (const auto& member : EnumInfo<E>::Members)
        if (member.Name == name) return member.Value;
    return std::nullopt;
}

template <class T>
struct TypeInfo;

namespace detail {
/// A type name usable as a template argument.
template <std::size_t N>
struct FixedName {
    char Text[N];
    constexpr FixedName(const char (&text)[N]) {  // NOLINT: implicit by design
        for (std::size_t i = 0; i < N; ++i)
            Text[i] = text[i];
    }
};

template <ETypeCode C, std::size_t MinSize, FixedName Name, EDataType D = EDataType::Value>
struct PrimitiveInfo {
    static constexpr EDataType DataType = D;
    static constexpr ETypeCode TypeCode = C;
    static constexpr bool IsNullable = false;
    static constexpr std::size_t MinWireSize = MinSize;
    static const std::string& FullName() {
        static const std::string name = Name.Text;
        return name;
    }
};
}  // namespace detail

// clang-format off
template <> struct TypeInfo<bool> : detail::PrimitiveInfo<ETypeCode::Boolean, 1, "System.Boolean"> {};
template <> struct TypeInfo<char16_t> : detail::PrimitiveInfo<ETypeCode::Char, 1, "System.Char"> {};
template <> struct TypeInfo<int8_t> : detail::PrimitiveInfo<ETypeCode::SByte, 1, "System.SByte"> {};
template <> struct TypeInfo<uint8_t> : detail::PrimitiveInfo<ETypeCode::Byte, 1, "System.Byte"> {};
template <> struct TypeInfo<int16_t> : detail::PrimitiveInfo<ETypeCode::Int16, 2, "System.Int16"> {};
template <> struct TypeInfo<uint16_t> : detail::PrimitiveInfo<ETypeCode::UInt16, 2, "System.UInt16"> {};
template <> struct TypeInfo<int32_t> : detail::PrimitiveInfo<ETypeCode::Int32, 4, "System.Int32"> {};
template <> struct TypeInfo<uint32_t> : detail::PrimitiveInfo<ETypeCode::UInt32, 4, "System.UInt32"> {};
template <> struct TypeInfo<int64_t> : detail::PrimitiveInfo<ETypeCode::Int64, 8, "System.Int64"> {};
template <> struct TypeInfo<uint64_t> : detail::PrimitiveInfo<ETypeCode::UInt64, 8, "System.UInt64"> {};
template <> struct TypeInfo<float> : detail::PrimitiveInfo<ETypeCode::Single, 4, "System.Single"> {};
template <> struct TypeInfo<double> : detail::PrimitiveInfo<ETypeCode::Double, 8, "System.Double"> {};
template <> struct TypeInfo<Decimal> : detail::PrimitiveInfo<ETypeCode::Decimal, 16, "System.Decimal"> {};
template <> struct TypeInfo<DateTime> : detail::PrimitiveInfo<ETypeCode::DateTime, 8, "System.DateTime"> {};
template <> struct TypeInfo<std::string>
    : detail::PrimitiveInfo<ETypeCode::String, 4, "System.String", EDataType::String> {};
// clang-format on

namespace detail {
template <class U>
constexpr ETypeCode UnderlyingTypeCode() {
    using T = std::underlying_type_t<U>;
    static_assert(std::is_same_v<T, int8_t> || std::is_same_v<T, uint8_t> || std::is_same_v<T, int16_t> ||
                      std::is_same_v<T, uint16_t> || std::is_same_v<T, int32_t> ||
                      std::is_same_v<T, uint32_t> || std::is_same_v<T, int64_t> ||
                      std::is_same_v<T, uint64_t>,
                  "Invalid Enum UnderlyingType: an enumeration travels over one of the eight integer types");
    return TypeInfo<T>::TypeCode;
}
}  // namespace detail

template <WireEnum E>
struct TypeInfo<E> {
    static constexpr EDataType DataType = EDataType::Enum;
    static constexpr ETypeCode TypeCode = detail::UnderlyingTypeCode<E>();
    static constexpr bool IsNullable = false;
    static constexpr std::size_t MinWireSize = sizeof(std::underlying_type_t<E>);
    static const std::string& FullName() {
        static const std::string name(EnumInfo<E>::FullName);
        return name;
    }
};

template <WireClass T>
struct TypeInfo<T> {
    static constexpr EDataType DataType = EDataType::Class;
    static constexpr ETypeCode TypeCode = ETypeCode::Object;
    static constexpr bool IsNullable = false;
    static constexpr std::size_t MinWireSize = 1;
    static const std::string& FullName() {
        static const std::string name(T::FullName);
        return name;
    }
};

/// A nullable value or enumeration; an optional record is the record itself (a class is always nullable).
template <class U>
struct TypeInfo<std::optional<U>> {
    static constexpr bool IsRecord = TypeInfo<U>::DataType == EDataType::Class;
    static_assert(TypeInfo<U>::DataType == EDataType::Value || TypeInfo<U>::DataType == EDataType::Enum ||
                      IsRecord,
                  "only values, enumerations and records are optional on the wire");
    static constexpr EDataType DataType = TypeInfo<U>::DataType;
    static constexpr ETypeCode TypeCode = TypeInfo<U>::TypeCode;
    static constexpr bool IsNullable = !IsRecord;
    static constexpr std::size_t MinWireSize = 1;
    static const std::string& FullName() {
        if constexpr (IsRecord) {
            return TypeInfo<U>::FullName();
        } else {
            static const std::string name = "System.Nullable`1[[" + TypeInfo<U>::FullName() + "]]";
            return name;
        }
    }
};

template <class U>
struct TypeInfo<std::vector<U>> {
    static constexpr EDataType DataType = EDataType::List;
    static constexpr ETypeCode TypeCode = ETypeCode::Object;
    static constexpr bool IsNullable = false;
    static constexpr std::size_t MinWireSize = 4;
    static const std::string& FullName() {
        static const std::string name =
            "System.Collections.Generic.List`1[[" + TypeInfo<U>::FullName() + "]]";
        return name;
    }
};

/// A list of bytes that a received message keeps in its own data; named after the view type of the
/// peers' runtime, since the plain list of bytes has a descriptor of its own.
template <>
struct TypeInfo<ByteList> {
    static constexpr EDataType DataType = EDataType::List;
    static constexpr ETypeCode TypeCode = ETypeCode::Object;
    static constexpr bool IsNullable = false;
    static constexpr std::size_t MinWireSize = 4;
    static const std::string& FullName() {
        static const std::string name = "System.ReadOnlyMemory`1[[System.Byte]]";
        return name;
    }
};

template <class U>
struct TypeInfo<Array<U>> {
    static constexpr EDataType DataType = EDataType::Array;
    static constexpr ETypeCode TypeCode = ETypeCode::Object;
    static constexpr bool IsNullable = false;
    static constexpr std::size_t MinWireSize = 4;
    static const std::string& FullName() {
        static const std::string name = TypeInfo<U>::FullName() + "[]";
        return name;
    }
};

template <class K, class V>
struct TypeInfo<OrderedDictionary<K, V>> {
    static constexpr EDataType DataType = EDataType::Dictionary;
    static constexpr ETypeCode TypeCode = ETypeCode::Object;
    static constexpr bool IsNullable = false;
    static constexpr std::size_t MinWireSize = 4;
    static const std::string& FullName() {
        static const std::string name = "System.Collections.Generic.Dictionary`2[[" +
                                        TypeInfo<K>::FullName() + "],[" + TypeInfo<V>::FullName() + "]]";
        return name;
    }
};

/// A type that the field encoding can carry.
template <class T>
concept WireType = requires {
    TypeInfo<T>::DataType;
    TypeInfo<T>::FullName();
};

}  // namespace VRAX::Engine::NetworkCommon
