/*
 * Converts a value of any supported type into one tagged holder, so that arguments of mixed types
 * can travel in a single array. The constructors are implicit; each sets the kind and the field
 * that goes with it, and the other fields keep their defaults. A reader therefore checks GetKind
 * before it picks an accessor.
 */
#pragma once
// One argument of a composite format: a number, a truth value or a text, with the width of its
// integer type kept for hexadecimal forms of negative values.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace client {

class FormatArg {
public:
    enum class Kind { Null, Signed, Unsigned, Double, Float, Bool, String };

    FormatArg() = default;
    FormatArg(bool v) : m_kind(Kind::Bool), m_bool(v) {}
    // bool and char are kept out so that they reach their own constructors. A std::int16_t of -1
    // is widened to a 64-bit -1 with m_bits at 16, which tells a formatter how many low bits
    // count.
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) FormatArg(T v)
        : m_bits(static_cast<int>(sizeof(T) * 8)) {
        if constexpr (std::is_signed_v<T>) {
            m_kind = Kind::Signed;
            m_signed = v;
        } else {
            m_kind = Kind::Unsigned;
            m_unsigned = v;
        }
    }
    FormatArg(char c) : m_kind(Kind::String), m_string(1, c) {}
    FormatArg(double v) : m_kind(Kind::Double), m_double(v) {}
    FormatArg(float v) : m_kind(Kind::Float), m_double(v) {}
    // Without this overload a string literal would convert to bool, which C++ prefers to a
    // conversion through std::string. A null pointer becomes Kind::Null with an empty text,
    // because std::string must not be built from null.
    FormatArg(const char* s) : m_kind(s ? Kind::String : Kind::Null), m_string(s ? s : "") {}
    FormatArg(std::string s) : m_kind(Kind::String), m_string(std::move(s)) {}
    FormatArg(std::string_view s) : m_kind(Kind::String), m_string(s) {}

    Kind GetKind() const { return m_kind; }
    int Bits() const { return m_bits; }
    std::int64_t Signed() const { return m_signed; }
    std::uint64_t Unsigned() const { return m_unsigned; }
    double Floating() const { return m_double; }
    bool Bool() const { return m_bool; }
    const std::string& String() const { return m_string; }

private:
    Kind m_kind = Kind::Null;
    int m_bits = 64;
    std::int64_t m_signed = 0;
    std::uint64_t m_unsigned = 0;
    double m_double = 0;
    bool m_bool = false;
    std::string m_string;
};

}  // namespace client
