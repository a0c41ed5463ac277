#pragma once

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "net/engine/Array.h"
#include "net/engine/DateTime.h"
#include "net/engine/OrderedDictionary.h"
#include "net/engine/TypeInfo.h"

namespace VRAX::Engine::Utility {

// A value that cannot be read as the requested type (a number out of range, text that is no number,
// an unknown enumeration name, an array where an object is expected).
class CJsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace json_detail {

// A type that lists its instance fields in declaration order, as the field encoding does:
//   static constexpr auto Fields() { return std::tuple{Field("Name", &T::Name), ...}; }
template <class T>
concept Reflected = requires {
    T::Fields();
};

// Calls visit(name, field) for every listed field of `self` (const or not), in declaration order.
template <class Self, class V>
void ForEachField(Self& self, V&& visit) {
    using T = std::remove_const_t<Self>;
    std::apply([&](const auto&... field) { (visit(field.Name, self.*(field.Member)), ...); }, T::Fields());
}

template <class T>
concept Text = std::same_as<T, std::string> || std::same_as<T, std::string_view>;

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsPair : std::false_type {};
template <class K, class V>
struct IsPair<std::pair<K, V>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsVector<NetworkCommon::Array<T>> : std::true_type {};

// The engine's insertion-ordered dictionary: written in insertion order, read in member order.
template <class T>
struct IsOrderedDictionary : std::false_type {};
template <class K, class V>
struct IsOrderedDictionary<NetworkCommon::OrderedDictionary<K, V>> : std::true_type {};

template <class T>
struct IsArray : std::false_type {};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

template <class T>
struct IsSmartPointer : std::false_type {};
template <class T>
struct IsSmartPointer<std::shared_ptr<T>> : std::true_type {};
template <class T, class D>
struct IsSmartPointer<std::unique_ptr<T, D>> : std::true_type {};

template <class T>
concept MapLike = requires {
    typename T::key_type;
    typename T::mapped_type;
}
&&requires(T& m, typename T::key_type k, typename T::mapped_type v) {
    m.emplace(std::move(k), std::move(v));
};

template <class T>
concept Integer = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>;

// An enumeration with member names (NetworkCommon::EnumInfo), which JSON may give instead of numbers.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    NetworkCommon::EnumInfo<E>::Members;
};

// Out-of-line helpers of JsonConvert.cpp.
void WriteString(std::string& out, std::string_view text);
void WriteDouble(std::string& out, double value);
void WriteDateTime(std::string& out, NetworkCommon::DateTime value);
std::int64_t ToInt64(const nlohmann::ordered_json& value, std::int64_t min, std::int64_t max);
std::uint64_t ToUInt64(const nlohmann::ordered_json& value, std::uint64_t max);
double ToDouble(const nlohmann::ordered_json& value);
bool ToBool(const nlohmann::ordered_json& value);
std::string ToText(const nlohmann::ordered_json& value);
NetworkCommon::DateTime ToDateTime(const nlohmann::ordered_json& value);
[[noreturn]] void WrongShape(const char* expected);

}  // namespace json_detail

// The network engine's converter between objects and JSON text. It writes every listed field in
// declaration order without white space (member order matters to the resource server), and maps
// parsed JSON onto a type field by field: members are matched by exact name, missing members leave
// the constructor's value, extra members are ignored.
class JsonConvert {
public:
    // The JSON text of an object; no text (nullopt) for no object (a null pointer or empty optional).
    template <class T>
    static std::optional<std::string> Serialize(const T& obj) {
        if constexpr (json_detail::IsOptional<T>::value || json_detail::IsSmartPointer<T>::value ||
                      std::is_pointer_v<T>) {
            if (!obj) return std::nullopt;
            return Serialize(*obj);
        } else {
            std::string out;
            SerializeImpl(out, obj);
            return out;
        }
    }

    // Arrays and objects nest at most this deep in text that is read; deeper text is not JSON to us.
    static constexpr size_t MaxDepth = 256;

    // True when no array or object of the text nests deeper than `limit`; a scan that needs no stack,
    // made before parsing so that text from a peer cannot drive a deep walk.
    [[nodiscard]] static bool IsWithinDepth(std::string_view json, size_t limit = MaxDepth) noexcept;

    // The parsed text, or a discarded value for empty text, text that is not JSON or text nested
    // deeper than MaxDepth.
    [[nodiscard]] static nlohmann::ordered_json Parse(std::string_view json);

    // The parsed value of `json` mapped onto T, or nullopt for empty text or text that is not JSON
    // (or nests deeper than MaxDepth). Throws CJsonError when the JSON does not fit T.
    template <class T>
    static std::optional<T> TryDeserialize(std::string_view json) {
        const nlohmann::ordered_json parsed = Parse(json);
        if (parsed.is_discarded()) return std::nullopt;
        T value{};
        DeserializeImpl(parsed, value);
        return value;
    }

    // As TryDeserialize, with T's default for empty or unparsable text.
    template <class T>
    static T Deserialize(std::string_view json) {
        std::optional<T> value = TryDeserialize<T>(json);
        return value ? std::move(*value) : T{};
    }

    // Appends the JSON text of one value.
    template <class T>
    static void SerializeImpl(std::string& out, const T& value);

    // Reads one parsed value into `out`; JSON null gives the type's default (or an empty optional).
    template <class T>
    static void DeserializeImpl(const nlohmann::ordered_json& value, T& out);

private:
    template <class K>
    static std::string KeyText(const K& key) {
        if constexpr (json_detail::Text<K>) {
            return std::string(key);
        } else {
            std::string text;
            SerializeImpl(text, key);
            return text;
        }
    }
};

template <class T>
void JsonConvert::SerializeImpl(std::string& out, const T& value) {
    using namespace json_detail;
    if constexpr (std::same_as<T, std::nullptr_t>) {
        out += "null";
    } else if constexpr (IsOptional<T>::value || IsSmartPointer<T>::value ||
                         (std::is_pointer_v<T> && !std::same_as<std::decay_t<T>, const char*>)) {
        if (!value) {
            out += "null";
        } else {
            SerializeImpl(out, *value);
        }
    } else if constexpr (std::same_as<T, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::same_as<T, char>) {
        WriteString(out, std::string_view(&value, 1));
    } else if constexpr (Integer<T>) {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        out.append(digits, result.ptr);
    } else if constexpr (std::floating_point<T>) {
        WriteDouble(out, static_cast<double>(value));
    } else if constexpr (std::is_enum_v<T>) {
        SerializeImpl(out, static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::same_as<T, NetworkCommon::DateTime>) {
        WriteDateTime(out, value);
    } else if constexpr (Text<T> || std::same_as<std::decay_t<T>, const char*>) {
        WriteString(out, value);
    } else if constexpr (IsPair<T>::value) {
        out += "{\"Key\":";
        SerializeImpl(out, value.first);
        out += ",\"Value\":";
        SerializeImpl(out, value.second);
        out += '}';
    } else if constexpr (MapLike<T> || IsOrderedDictionary<T>::value) {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value) {
            if (!first) out += ',';
            first = false;
            WriteString(out, KeyText(key));
            out += ':';
            SerializeImpl(out, item);
        }
        out += '}';
    } else if constexpr (IsVector<T>::value || IsArray<T>::value) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ',';
            first = false;
            SerializeImpl(out, static_cast<const typename T::value_type&>(item));
        }
        out += ']';
    } else if constexpr (Reflected<T>) {
        out += '{';
        bool first = true;
        ForEachField(value, [&out, &first](std::string_view name, const auto& field) {
            if (!first) out += ',';
            first = false;
            WriteString(out, name);
            out += ':';
            SerializeImpl(out, field);
        });
        out += '}';
    } else {
        static_assert(sizeof(T) == 0, "JsonConvert: type has no JSON form (give it Fields())");
    }
}

template <class T>
void JsonConvert::DeserializeImpl(const nlohmann::ordered_json& value, T& out) {
    using namespace json_detail;
    if constexpr (IsOptional<T>::value) {
        if (value.is_null()) {
            out.reset();
        } else {
            typename T::value_type inner{};
            DeserializeImpl(value, inner);
            out = std::move(inner);
        }
    } else if constexpr (IsSmartPointer<T>::value) {
        if (value.is_null()) {
            out.reset();
        } else {
            auto inner = std::make_unique<typename T::element_type>();
            DeserializeImpl(value, *inner);
            out = std::move(inner);
        }
    } else if (value.is_null()) {
        out = T{};
    } else if constexpr (std::same_as<T, bool>) {
        out = ToBool(value);
    } else if constexpr (std::same_as<T, char>) {
        if (value.is_string()) {
            const auto& text = value.get_ref<const std::string&>();
            if (text.size() != 1) throw CJsonError("String must be exactly one character long.");
            out = text[0];
        } else {
            out = static_cast<char>(ToInt64(value, 0, 127));
        }
    } else if constexpr (Integer<T> && std::is_signed_v<T>) {
        out = static_cast<T>(ToInt64(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    } else if constexpr (Integer<T>) {
        out = static_cast<T>(ToUInt64(value, std::numeric_limits<T>::max()));
    } else if constexpr (std::floating_point<T>) {
        out = static_cast<T>(ToDouble(value));
    } else if constexpr (std::is_enum_v<T>) {
        using U = std::underlying_type_t<T>;
        if constexpr (NamedEnum<T>) {
            if (value.is_string()) {
                const auto& name = value.get_ref<const std::string&>();
                for (const auto& member : NetworkCommon::EnumInfo<T>::Members) {
                    if (member.Name == name) {
                        out = member.Value;
                        return;
                    }
                }
            }
        }
        try {
            U number{};
            DeserializeImpl(value, number);
            out = static_cast<T>(number);
        } catch (const CJsonError&) {
            throw CJsonError("Requested value '" + ToText(value) + "' was not found.");
        }
    } else if constexpr (std::same_as<T, NetworkCommon::DateTime>) {
        out = ToDateTime(value);
    } else if constexpr (std::same_as<T, std::string>) {
        out = ToText(value);
    } else if constexpr (IsPair<T>::value) {
        if (!value.is_object()) WrongShape("an object with Key and Value");
        out = T{};
        if (const auto key = value.find("Key"); key != value.end()) DeserializeImpl(*key, out.first);
        if (const auto item = value.find("Value"); item != value.end()) DeserializeImpl(*item, out.second);
    } else if constexpr (MapLike<T> || IsOrderedDictionary<T>::value) {
        if (!value.is_object()) WrongShape("an object");
        using Key = std::remove_const_t<typename T::value_type::first_type>;
        using Mapped = typename T::value_type::second_type;
        T result;
        for (const auto& [name, item] : value.items()) {
            Key key{};
            DeserializeImpl(nlohmann::ordered_json(name), key);
            Mapped mapped{};
            DeserializeImpl(item, mapped);
            bool added = false;
            if constexpr (IsOrderedDictionary<T>::value) {
                added = result.TryAdd(std::move(key), std::move(mapped));
            } else {
                added = result.emplace(std::move(key), std::move(mapped)).second;
            }
            if (!added) throw CJsonError("An item with the same key has already been added. Key: " + name);
        }
        out = std::move(result);
    } else if constexpr (IsVector<T>::value) {
        if (!value.is_array()) WrongShape("an array");
        T result;
        result.reserve(value.size());
        for (const auto& item : value) {
            typename T::value_type element{};
            DeserializeImpl(item, element);
            result.push_back(std::move(element));
        }
        out = std::move(result);
    } else if constexpr (Reflected<T>) {
        if (!value.is_object()) WrongShape("an object");
        out = T{};
        ForEachField(out, [&value](std::string_view name, auto& field) {
            const auto member = value.find(std::string(name));
            if (member != value.end()) DeserializeImpl(*member, field);
        });
    } else {
        static_assert(sizeof(T) == 0, "JsonConvert: type cannot be read from JSON (give it Fields())");
    }
}

}  // namespace VRAX::Engine::Utility
