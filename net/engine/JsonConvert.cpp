/*
 * Does the type-specific work behind the JSON converter's templates, which pick a helper by field
 * type at compile time. The writers append to the caller's string; the readers turn one parsed
 * value into a number, truth value, text or date and throw CJsonError when it does not fit. Text
 * to be read goes through Parse first, which checks the nesting depth before the JSON library sees
 * it. The functions share no mutable state.
 */
#include "net/engine/JsonConvert.h"

#include <cctype>
#include <cstdio>

namespace VRAX::Engine::Utility::json_detail {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void OutOfRange() {
    throw CJsonError("Value was either too large or too small for the field type.");
}

// The result is a view into the caller's text, empty when that is all white space. The casts are
// needed because std::isspace is undefined for negative char values.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Decimal integer text with an optional sign and surrounding white space, as a sign and magnitude.
bool ParseIntegerText(std::string_view text, bool& negative, std::uint64_t& magnitude) {
    text = Trim(text);
    negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return false;
    // An unsigned target makes from_chars refuse a sign, so a second one, as in --5, fails here.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (result.ec == std::errc::result_out_of_range) OutOfRange();
    // The digits must reach the end of the text: 12a stops after 12 and is refused.
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// A double rounded to the nearest integer, halves to even, as the standard conversions do.
double RoundToEven(double value) {
    // 2.5 has floor 2, which is even, and gives 2; 3.5 gives 4. For -2.5 the floor is -3 with
    // fraction 0.5, and the odd floor moves up to -2.
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction > 0.5) return floor + 1;
    if (fraction < 0.5) return floor;
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

// Pads to two digits, 7 becoming 07. Hundreds are dropped, so the value must be below 100.
void Put2(std::string& out, unsigned value) {
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

}  // namespace

// Bytes from 0x80 up are copied unchanged, so UTF-8 text stays as it is.
void WriteString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // The cast keeps bytes from 0x80 up out of this branch where char is signed, as
                // they would be negative. Control character 0x1F ends in the digits 1f.
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\\u00";
                    out += kHex[static_cast<unsigned char>(c) >> 4];
                    out += kHex[static_cast<unsigned char>(c) & 15];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void WriteDouble(std::string& out, double value) {
    // NaN and the infinities have no JSON form; null keeps the text valid JSON.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The shortest text that reads back as the same double has at most 24 characters, so the
    // buffer suffices and the error code needs no check.
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    for (const char* p = digits; p != result.ptr; ++p)
        out += *p == 'e' ? 'E' : *p;
}

namespace {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
using TickTime = std::chrono::sys_time<Ticks>;

}  // namespace

void WriteDateTime(std::string& out, NetworkCommon::DateTime dateTime) {
    using namespace std::chrono;
    // Moves the origin from year 1 to 1970, which makes earlier dates negative. Rounding down to
    // the day then keeps the time of day positive: one tick before the epoch is 1969-12-31 with
    // 23:59:59.9999999 left over.
    const TickTime value{Ticks(dateTime.Ticks - NetworkCommon::DateTime::UnixEpochTicks)};
    const auto day = floor<days>(value);
    const year_month_day date{day};
    const hh_mm_ss time{value - day};
    char year[8];
    std::snprintf(year, sizeof year, "%04d", static_cast<int>(date.year()));
    std::string text = year;
    text += '-';
    Put2(text, static_cast<unsigned>(date.month()));
    text += '-';
    Put2(text, static_cast<unsigned>(date.day()));
    text += 'T';
    Put2(text, static_cast<unsigned>(time.hours().count()));
    text += ':';
    Put2(text, static_cast<unsigned>(time.minutes().count()));
    text += ':';
    Put2(text, static_cast<unsigned>(time.seconds().count()));
    char fraction[16];
    // Sub-seconds count in ticks of 100 ns, so seven digits hold them: 5 ms is 50000 ticks and
    // gives .0050000.
    std::snprintf(fraction, sizeof fraction, ".%07lld", static_cast<long long>(time.subseconds().count()));
    text += fraction;
    text += 'Z';
    WriteString(out, text);
}

// Reads a number, boolean or numeric text as an integer from min to max, the limits of the field's
// type.
std::int64_t ToInt64(const Json& value, std::int64_t min, std::int64_t max) {
    std::int64_t result = 0;
    // Must come before the integer test, which is also true for unsigned values. Comparing before
    // the cast keeps numbers above the signed range from turning negative.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(max)) OutOfRange();
        result = static_cast<std::int64_t>(number);
    } else if (value.is_number_integer()) {
        result = value.get<std::int64_t>();
    } else if (value.is_number_float()) {
        const double rounded = RoundToEven(value.get<double>());
        // Written as a negation so that NaN fails too. For the largest 64-bit max the cast rounds
        // up to 2^63, so exactly 2^63 passes here, and converting it to an integer would be
        // undefined.
        if (!(rounded >= static_cast<double>(min) && rounded <= static_cast<double>(max))) OutOfRange();
        // The float range check above is inexact at the 64-bit edges; clamp there.
        if (rounded >= 9.2233720368547758e18) return max;
        result = static_cast<std::int64_t>(rounded);
    } else if (value.is_boolean()) {
        result = value.get<bool>() ? 1 : 0;
    } else if (value.is_string()) {
        bool negative = false;
        std::uint64_t magnitude = 0;
        if (!ParseIntegerText(value.get_ref<const std::string&>(), negative, magnitude))
            throw CJsonError("Input string was not in a correct format.");
        if (negative) {
            // Gets the size of min without negating it, which would overflow for the smallest
            // 64-bit value. With min = -128 this is 127 + 1, so 128 passes and 129 does not.
            if (magnitude > static_cast<std::uint64_t>(-(min + 1)) + 1) OutOfRange();
            // Subtracting 1 before the cast and again after it reaches the smallest 64-bit value
            // without overflow; 128 becomes -127 - 1. Zero is split off because magnitude - 1
            // would wrap.
            result = magnitude == 0 ? 0 : -static_cast<std::int64_t>(magnitude - 1) - 1;
        } else {
            if (magnitude > static_cast<std::uint64_t>(max)) OutOfRange();
            result = static_cast<std::int64_t>(magnitude);
        }
    } else {
        WrongShape("a number");
    }
    // Catches what the branches leave open, such as a signed number outside a narrow type or an
    // unsigned one below min.
    if (result < min || result > max) OutOfRange();
    return result;
}

std::uint64_t ToUInt64(const Json& value, std::uint64_t max) {
    std::uint64_t result = 0;
    if (value.is_number_unsigned()) {
        result = value.get<std::uint64_t>();
    } else if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < 0) OutOfRange();
        result = static_cast<std::uint64_t>(number);
    } else if (value.is_number_float()) {
        const double rounded = RoundToEven(value.get<double>());
        // As in ToInt64, the largest max rounds up as a double, here to 2^64, which the next line
        // turns into max before the cast.
        if (!(rounded >= 0 && rounded <= static_cast<double>(max))) OutOfRange();
        if (rounded >= 1.8446744073709552e19) return max;
        result = static_cast<std::uint64_t>(rounded);
    } else if (value.is_boolean()) {
        result = value.get<bool>() ? 1 : 0;
    } else if (value.is_string()) {
        bool negative = false;
        if (!ParseIntegerText(value.get_ref<const std::string&>(), negative, result))
            throw CJsonError("Input string was not in a correct format.");
        // The text -0 is still accepted as zero.
        if (negative && result != 0) OutOfRange();
    } else {
        WrongShape("a number");
    }
    if (result > max) OutOfRange();
    return result;
}

double ToDouble(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_string()) {
        const std::string_view text = Trim(value.get_ref<const std::string&>());
        double result = 0;
        const auto parsed = std::from_chars(text.data(), text.data() + text.size(), result);
        // Trailing characters are refused. Unlike integer text, a leading plus is refused too,
        // since from_chars does not take one.
        if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || text.empty())
            throw CJsonError("Input string was not in a correct format.");
        return result;
    }
    WrongShape("a number");
}

bool ToBool(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    if (value.is_string()) {
        const std::string_view text = Trim(value.get_ref<const std::string&>());
        // Only the text is lowered, so the word passed in must already be lower case.
        auto equalsIgnoringCase = [text](std::string_view word) {
            if (text.size() != word.size()) return false;
            for (std::size_t i = 0; i < word.size(); ++i)
                if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
            return true;
        };
        if (equalsIgnoringCase("true")) return true;
        if (equalsIgnoringCase("false")) return false;
        throw CJsonError("String '" + std::string(text) + "' was not recognized as a valid Boolean.");
    }
    WrongShape("a boolean");
}

std::string ToText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    // Unsigned comes first because the integer test below also accepts it and would read large
    // values as negative.
    if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    if (value.is_number_float()) {
        std::string out;
        WriteDouble(out, value.get<double>());
        return out;
    }
    WrongShape("a text");
}

NetworkCommon::DateTime ToDateTime(const Json& value) {
    using namespace std::chrono;
    if (!value.is_string()) WrongShape("a date-time text");
    const std::string& text = value.get_ref<const std::string&>();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, consumed = 0;
    // %n stores the number of characters read and does not count among the six results. Requiring
    // 19 refuses shortened fields: a month written as 1 makes it 18.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &consumed) != 6 ||
        consumed != 19)
        throw CJsonError("String '" + text + "' was not recognized as a valid DateTime.");
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // The calendar check refuses days that the month lacks, such as 02-30.
    if (!date.ok() || h > 23 || mi > 59 || s > 59)
        throw CJsonError("String '" + text + "' was not recognized as a valid DateTime.");
    std::size_t i = 19;
    std::int64_t ticks = 0;
    if (i < text.size() && text[i] == '.') {
        int digits = 0;
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits)
            if (digits < 7) ticks = ticks * 10 + (text[i] - '0');
        if (digits == 0) throw CJsonError("String '" + text + "' was not recognized as a valid DateTime.");
        // Scales a short fraction up to ticks: .5 reads as 5 and becomes 5000000. Digits after the
        // seventh were skipped, not rounded.
        for (; digits < 7; ++digits)
            ticks *= 10;
    }
    TickTime result = TickTime(sys_days(date)) + hours(h) + minutes(mi) + seconds(s) + Ticks(ticks);
    const std::string_view zone = std::string_view(text).substr(i);
    int zh = 0, zm = 0;
    if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':' &&
        std::sscanf(text.c_str() + i + 1, "%2d:%2d", &zh, &zm) == 2) {
        const auto offset = hours(zh) + minutes(zm);
        // The text holds local time, so a positive offset is taken off to get UTC: 12:00 at +09:00
        // is 03:00. No zone at all counts as UTC, like Z.
        result = zone[0] == '+' ? result - offset : result + offset;
    } else if (zone != "Z" && !zone.empty()) {
        throw CJsonError("String '" + text + "' was not recognized as a valid DateTime.");
    }
    const std::int64_t wireTicks =
        result.time_since_epoch().count() + NetworkCommon::DateTime::UnixEpochTicks;
    // The offset can push a valid date out of range: midnight of 0001-01-01 at +01:00 falls before
    // tick 0.
    if (!NetworkCommon::DateTime::IsValidTicks(wireTicks))
        throw CJsonError("String '" + text + "' was not recognized as a valid DateTime.");
    return NetworkCommon::DateTime{wireTicks};
}

// Declared noreturn in the header, which lets the readers end with this call and no return value.
void WrongShape(const char* expected) {
    throw CJsonError(std::string("JSON value is not ") + expected);
}

}  // namespace VRAX::Engine::Utility::json_detail

namespace VRAX::Engine::Utility {

bool JsonConvert::IsWithinDepth(std::string_view json, size_t limit) noexcept {
    size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : json) {
        if (inString) {
            // An escape covers exactly one character, so an escaped quote does not end the string,
            // while a quote after two backslashes does.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With limit 1, [1] passes and [[ stops at the second bracket. Brackets inside strings
            // never get here.
            if (++depth > limit) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A closing bracket without an opening one is ignored, so depth cannot wrap below
            // zero; the parser judges whether brackets match.
            --depth;
        }
    }
    return true;
}

nlohmann::ordered_json JsonConvert::Parse(std::string_view json) {
    if (json.empty() || !IsWithinDepth(json))
        return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    // No callback, and false turns exceptions off: malformed text comes back as a discarded value,
    // which TryDeserialize maps to nullopt.
    return nlohmann::ordered_json::parse(json, nullptr, false);
}

}  // namespace VRAX::Engine::Utility
