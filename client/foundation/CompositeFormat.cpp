/*
 * Fills composite format strings such as "{0,8:F2}" with values written by a culture's rules.
 * Format copies the literal text, parses each item and gets its text from FormatValue, which sends
 * numbers to Standard for letter forms or to Custom for picture forms. Both turn the number into a
 * Decimal, round its digits and only then lay out text, so binary floating point arithmetic never
 * touches the result. A malformed string, an index without an argument or an unsupported form
 * yields nullopt for the whole call.
 */
#include "client/foundation/CompositeFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/bytes/Utf8.h"

namespace client {

namespace {

constexpr int kMaxIndex = 1'000'000;
constexpr int kMaxAlignment = 1'000'000;

// A number as a digit string d1 d2 ... with the decimal point `scale` places after d1's left side:
// value = 0.d1d2... x 10^scale. No trailing zeros; zero has no digits.
struct Decimal {
    // May stay true when no digits are left, as for -0.0 or a value rounded to zero, so code that
    // writes a sign also checks that `digits` is not empty.
    bool negative = false;
    std::string digits;
    // 1200 is held as digits "12" with scale 4, and 0.05 as "5" with scale -1.
    int scale = 0;
};

void Trim(Decimal& d) {
    // Trailing zeros can go without touching the scale, because digits count from the left: "1200"
    // and "12" with scale 4 are the same value.
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    std::size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0')
        ++lead;
    d.digits.erase(0, lead);
    // Each leading zero removed moves the point by one place: "0012" with scale 4 becomes "12"
    // with scale 2.
    d.scale -= static_cast<int>(lead);
    if (d.digits.empty()) d.scale = 0;
}

Decimal FromUnsigned(std::uint64_t v, bool negative) {
    Decimal d;
    d.negative = negative;
    d.digits = std::to_string(v);
    d.scale = static_cast<int>(d.digits.size());
    Trim(d);
    return d;
}

Decimal FromInteger(const FormatArg& a) {
    if (a.GetKind() == FormatArg::Kind::Unsigned) return FromUnsigned(a.Unsigned(), false);
    const std::int64_t v = a.Signed();
    // The negation is done in unsigned arithmetic because the lowest 64-bit integer has no
    // positive signed counterpart; its magnitude 2^63 fits here.
    const std::uint64_t mag = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    return FromUnsigned(mag, v < 0);
}

// Digits and exponent of a magnitude printed by to_chars in scientific form ("d.ddde+XX").
Decimal FromScientific(std::string_view s, bool negative) {
    Decimal d;
    d.negative = negative;
    const std::size_t e = s.find('e');
    int exp = 0;
    // from_chars accepts a minus sign but no plus, so only '+' is skipped. "1.25e+02" gives exp 2,
    // digits "125" and scale 3, since the point of a Decimal stands before its first digit.
    std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exp);
    for (char c : s.substr(0, e))
        if (c != '.') d.digits += c;
    d.scale = exp + 1;
    Trim(d);
    return d;
}

// The exact decimal value of a finite double (767 digits hold any double exactly).
Decimal FromDoubleExact(double v) {
    if (v == 0) return Decimal{std::signbit(v), {}, 0};
    // The longest text is one digit, the point, 767 decimals and a short exponent, which fits with
    // room to spare.
    char buf[1100];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 767);
    return FromScientific(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), std::signbit(v));
}

// The shortest digits that read back to the same value.
Decimal FromShortest(double v, bool isFloat) {
    if (v == 0) return Decimal{std::signbit(v), {}, 0};
    char buf[64];
    // A float has to be narrowed first: 0.1f printed as a double would need 0.10000000149011612 to
    // read back, while as a float 0.1 is enough.
    auto r = isFloat ? std::to_chars(buf, buf + sizeof buf, std::fabs(static_cast<float>(v)),
                                     std::chars_format::scientific)
                     : std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    return FromScientific(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), std::signbit(v));
}

// Keeps `keep` leading digits. Exact floating values break ties to the even digit; digit strings
// that are already rounded (integers, custom forms) round half up.
void Round(Decimal& d, int keep, bool tiesToEven) {
    if (keep < 0) keep = 0;
    if (static_cast<std::size_t>(keep) >= d.digits.size()) return;
    const char next = d.digits[static_cast<std::size_t>(keep)];
    bool up = next > '5';
    if (next == '5') {
        // A 5 is a true tie only when nothing but zeros follows. With tiesToEven, 0.125 kept to
        // two digits becomes 0.12 because 2 is even, while 0.375 becomes 0.38.
        const bool exactTie =
            d.digits.find_first_not_of('0', static_cast<std::size_t>(keep) + 1) == std::string::npos;
        up = !tiesToEven || !exactTie ||
             (keep > 0 && (d.digits[static_cast<std::size_t>(keep) - 1] - '0') % 2 == 1);
    } else if (next < '5') {
        up = false;
    }
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        // The carry runs left through the nines. If it passes the first digit, a new 1 goes in
        // front and the point moves: "999" kept to two digits turns into "100" with the scale one
        // higher, which Trim reduces to "1".
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9')
            d.digits[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0) {
            ++d.digits[static_cast<std::size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.scale;
        }
    }
    Trim(d);
}

char DigitAt(const Decimal& d, int i) {
    // Positions outside the stored digits read as '0'. The layout code depends on this for the
    // zeros that Trim removed and for those between the point and the first digit.
    return i >= 0 && static_cast<std::size_t>(i) < d.digits.size() ? d.digits[static_cast<std::size_t>(i)]
                                                                   : '0';
}

// Integer part with optional grouping, then `decimals` fraction digits.
std::string Fixed(const Decimal& d, int decimals, bool group, const Culture& c) {
    std::string integer;
    if (d.scale <= 0 || d.digits.empty()) {
        integer = "0";
    } else {
        // Digits beyond the stored ones are filled with zeros: "5" with scale 3 gives "500".
        for (int i = 0; i < d.scale; ++i)
            integer += DigitAt(d, i);
    }
    if (group && !c.groupSizes.empty()) {
        std::string grouped;
        std::size_t g = 0;
        int size = c.groupSizes[0];
        int count = 0;
        // Groups are built from the right, and the last size repeats. Sizes {3, 2} turn 1234567
        // into 12,34,567; a size of 0 ends the grouping. The test on `i` prevents a separator in
        // front of the first digit.
        for (std::size_t i = integer.size(); i-- > 0;) {
            grouped.insert(grouped.begin(), integer[i]);
            if (++count == size && i > 0 && size > 0) {
                grouped.insert(0, c.groupSeparator);
                count = 0;
                if (g + 1 < c.groupSizes.size()) size = c.groupSizes[++g];
            }
        }
        integer = std::move(grouped);
    }
    if (decimals > 0) {
        integer += c.decimalSeparator;
        for (int i = 0; i < decimals; ++i)
            integer += DigitAt(d, d.scale + i);
    }
    return integer;
}

std::string Exponent(int e, char letter, int minDigits, bool plus) {
    std::string s(1, letter);
    if (e < 0) {
        s += '-';
        e = -e;
    } else if (plus) {
        s += '+';
    }
    std::string digits = std::to_string(e);
    // `minDigits` only pads, so longer exponents stay whole: 5 with three digits and a plus gives
    // "E+005".
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    return s + digits;
}

std::string Scientific(const Decimal& d, int decimals, char letter, int minExpDigits, bool plus,
                       const Culture& c) {
    std::string s(1, DigitAt(d, 0));
    if (decimals > 0) {
        s += c.decimalSeparator;
        for (int i = 1; i <= decimals; ++i)
            s += DigitAt(d, i);
    }
    // The Decimal's point stands before the first digit and the printed one after it, hence scale
    // - 1: 1234 has scale 4 and exponent 3. Zero has no digits and gets exponent 0.
    return s + Exponent(d.digits.empty() ? 0 : d.scale - 1, letter, minExpDigits, plus);
}

// The general form: fixed unless the exponent is out of [-5, maxDigits).
std::string General(const Decimal& d, int maxDigits, char letter, const Culture& c) {
    int pos = d.scale;
    bool scientific = false;
    // 0.0001 has scale -3 and stays fixed, while 0.00001 has scale -4 and becomes 1E-05. At the
    // upper end, a number with more integer digits than `maxDigits` switches.
    if (!d.digits.empty() && (pos > maxDigits || pos < -3)) {
        // From here on `pos` is the count of digits before the printed point, which is 1 in the
        // scientific form; the true exponent is still taken from d.scale.
        pos = 1;
        scientific = true;
    }
    std::string s;
    if (pos > 0) {
        for (int i = 0; i < pos; ++i)
            s += DigitAt(d, i);
    } else {
        s = "0";
    }
    const int total = static_cast<int>(d.digits.size());
    if (total > pos || (pos < 0 && total > 0)) {
        s += c.decimalSeparator;
        // Runs only for a negative `pos` and writes the zeros between the point and the first
        // digit: 0.05 has pos -1 and needs one.
        for (int i = pos; i < 0; ++i)
            s += '0';
        for (int i = std::max(pos, 0); i < total; ++i)
            s += DigitAt(d, i);
    }
    if (scientific) s += Exponent(d.scale - 1, letter, 2, true);
    return s;
}

std::string Signed(const Decimal& d, const std::string& body, const Culture& c) {
    // A value without digits gets no sign, so -0.001 in form F2 reads "0.00".
    return d.negative && !d.digits.empty() ? c.negativeSign + body : body;
}

bool IsInteger(const FormatArg& a) {
    return a.GetKind() == FormatArg::Kind::Signed || a.GetKind() == FormatArg::Kind::Unsigned;
}

std::optional<std::string> NonFinite(const FormatArg& a, const Culture& c) {
    const double v = a.Floating();
    if (std::isnan(v)) return c.nanSymbol;
    if (std::isinf(v)) return v > 0 ? c.positiveInfinity : c.negativeInfinity;
    return std::nullopt;
}

std::optional<std::string> Standard(const Culture& c, const FormatArg& a, char letter, int precision) {
    const bool integer = IsInteger(a);
    const bool isFloat = a.GetKind() == FormatArg::Kind::Float;
    // NaN and the infinities have no digits to put into a Decimal, so they are answered before the
    // letter is looked at, even when that letter is unsupported.
    if (!integer)
        if (auto nf = NonFinite(a, c)) return nf;
    // Clears the ASCII case bit to choose the form; `letter` itself still sets the case of hex
    // digits and of the exponent sign.
    const char upper = static_cast<char>(letter & ~0x20);
    switch (upper) {
        case 'D': {
            if (!integer) return std::nullopt;
            Decimal d = FromInteger(a);
            std::string digits = d.digits.empty() ? "0" : Fixed(d, 0, false, c);
            // Zeros are added before the sign, so -5 in form D3 reads "-005". A precision of -1,
            // meaning none was given, adds nothing.
            if (static_cast<int>(digits.size()) < precision)
                digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
            return Signed(d, digits, c);
        }
        case 'X': {
            if (!integer) return std::nullopt;
            std::uint64_t bits = a.GetKind() == FormatArg::Kind::Unsigned
                                     ? a.Unsigned()
                                     : static_cast<std::uint64_t>(a.Signed());
            // Cuts the sign extension down to the argument's own width: -1 held in 8 bits gives FF
            // rather than sixteen F digits. A full 64-bit width is left alone because shifting by
            // 64 would be undefined.
            if (a.Bits() < 64) bits &= (std::uint64_t{1} << a.Bits()) - 1;
            char buf[32];
            auto r = std::to_chars(buf, buf + sizeof buf, bits, 16);
            std::string s(buf, r.ptr);
            if (letter == 'X')
                for (char& ch : s)
                    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (static_cast<int>(s.size()) < precision)
                s.insert(0, static_cast<std::size_t>(precision) - s.size(), '0');
            return s;
        }
        case 'N':
        case 'F':
        case 'P':
        case 'C': {
            const int digits = precision >= 0 ? precision
                               : upper == 'P' ? c.percentDecimalDigits
                               : upper == 'C' ? c.currencyDecimalDigits
                                              : c.numberDecimalDigits;
            Decimal d = integer ? FromInteger(a) : FromDoubleExact(a.Floating());
            // Multiplies by 100 by moving the point, and does so before rounding so that the
            // precision applies to the percentage: 0.12345 in form P1 keeps 12.3.
            if (upper == 'P' && !d.digits.empty()) d.scale += 2;
            // The digits to keep are those before the point plus the decimals: 12.345 in form F1
            // has scale 2 and keeps three digits, giving 12.3.
            Round(d, d.scale + digits, !integer);
            // Only F is written without group separators.
            std::string body = Fixed(d, digits, upper != 'F', c);
            if (upper == 'P')
                return (d.negative && !d.digits.empty() ? c.negativeSign : "") + body + " " + c.percentSymbol;
            if (upper == 'C') {
                body = c.currencySymbol + body;
                return d.negative && !d.digits.empty() ? "(" + body + ")" : body;
            }
            return Signed(d, body, c);
        }
        case 'E': {
            const int digits = precision >= 0 ? precision : 6;
            Decimal d = integer ? FromInteger(a) : FromDoubleExact(a.Floating());
            // One digit stands before the point in addition to the decimals.
            Round(d, digits + 1, !integer);
            return Signed(d, Scientific(d, digits, letter, 3, true, c), c);
        }
        case 'G': {
            Decimal d;
            int maxDigits;
            if (integer) {
                d = FromInteger(a);
                // G0 is treated like a plain G. With a precision, large integers can turn
                // scientific: 12345 in form G3 becomes 1.23E+04.
                if (precision > 0) {
                    Round(d, precision, false);
                    maxDigits = precision;
                } else {
                    // At least as large as the scale, so an integer without a precision is written
                    // out in full; 1200 has two stored digits but scale 4.
                    maxDigits = std::max(static_cast<int>(d.digits.size()), d.scale);
                }
            } else if (precision > 0) {
                d = FromDoubleExact(a.Floating());
                Round(d, precision, true);
                maxDigits = precision;
            } else {
                d = FromShortest(a.Floating(), isFloat);
                // With up to 15 digits the switch to scientific comes above scale 15: 1e14 is
                // written out, while 1e15 becomes 1E+15. A float switches above 7 instead, and a
                // longer shortest form raises either limit.
                maxDigits = std::max(static_cast<int>(d.digits.size()), isFloat ? 7 : 15);
            }
            return Signed(d, General(d, maxDigits, letter == 'g' ? 'e' : 'E', c), c);
        }
        case 'R': {
            if (integer) return std::nullopt;
            Decimal d = FromShortest(a.Floating(), isFloat);
            return Signed(
                d, General(d, std::max(static_cast<int>(d.digits.size()), isFloat ? 7 : 15), 'E', c), c);
        }
        default:
            return std::nullopt;
    }
}

// Splits a custom form into its sections, honouring quotes and escapes.
std::vector<std::string_view> Sections(std::string_view f) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char ch = f[i];
        if (quote) {
            if (ch == quote) quote = 0;
        } else if (ch == '\\') {
            // Steps over the escaped character, so an escaped quote or semicolon has no effect
            // here.
            ++i;
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
        } else if (ch == ';') {
            out.push_back(f.substr(start, i - start));
            start = i + 1;
        }
    }
    // The rest is added even when empty, so there is at least one section and Custom can read the
    // first without a check.
    out.push_back(f.substr(start));
    return out;
}

// One element of a custom form: a placeholder or sign of its syntax, or literal text (quoted or
// escaped text, and every other character).
struct Token {
    char kind;  // '0', '#', '.', ',', '%', or 'L' for literal text
    std::string text;
};

std::vector<Token> Tokens(std::string_view section) {
    std::vector<Token> out;
    for (std::size_t i = 0; i < section.size(); ++i) {
        const char ch = section[i];
        if (ch == '\\') {
            // A backslash at the very end has nothing to escape and is dropped.
            if (i + 1 < section.size()) out.push_back({'L', std::string(1, section[++i])});
        } else if (ch == '\'' || ch == '"') {
            const std::size_t close = section.find(ch, i + 1);
            // An unclosed quote takes the rest of the section as literal text.
            const std::size_t stop = close == std::string_view::npos ? section.size() : close;
            out.push_back({'L', std::string(section.substr(i + 1, stop - i - 1))});
            i = stop;
        } else if (ch == '0' || ch == '#' || ch == '.' || ch == ',' || ch == '%') {
            out.push_back({ch, {}});
        } else {
            out.push_back({'L', std::string(1, ch)});
        }
    }
    return out;
}

std::string Custom(const Culture& c, const FormatArg& a, std::string_view format) {
    const bool integer = IsInteger(a);
    Decimal d = integer ? FromInteger(a) : FromDoubleExact(a.Floating());
    // Cutting a double to 15 digits first removes binary noise, so custom forms can differ from F:
    // 2.675 is stored slightly below that value, and "0.00" gives 2.68 where F2 gives 2.67.
    if (!integer) Round(d, a.GetKind() == FormatArg::Kind::Float ? 7 : 15, true);
    const std::vector<std::string_view> sections = Sections(format);
    std::string_view section = sections[0];
    bool explicitNegative = false;
    // The third section serves zero and the second negative numbers; an empty or absent one falls
    // back to the first. A negative section brings its own sign, so -5 with "0;(0)" reads "(5)".
    if (d.digits.empty() && sections.size() >= 3 && !sections[2].empty()) {
        section = sections[2];
    } else if (d.negative && !d.digits.empty() && sections.size() >= 2 && !sections[1].empty()) {
        section = sections[1];
        explicitNegative = true;
    }
    const std::vector<Token> tokens = Tokens(section);

    // First pass: placeholders, grouping (a comma between integer placeholders), scaling (commas
    // right before the point or the end) and percent signs.
    int intPlaceholders = 0, firstZero = -1, fracZeros = 0, fracPlaceholders = 0;
    bool seenPoint = false, group = false;
    int scaleCommas = 0, percents = 0, pendingCommas = 0;
    for (const Token& t : tokens) {
        switch (t.kind) {
            case '0':
            case '#':
                // A comma groups only once another integer placeholder follows it, as in "#,##0";
                // until then it is merely pending and may still turn out to be a scaling comma.
                if (pendingCommas > 0 && !seenPoint && intPlaceholders > 0) group = true;
                pendingCommas = 0;
                if (seenPoint) {
                    ++fracPlaceholders;
                    // Holds the position of the last '0' after the point, so every '#' before it
                    // also has to show a digit.
                    if (t.kind == '0') fracZeros = fracPlaceholders;
                } else {
                    // From the first '0' on, each integer placeholder demands a digit: "#0##" asks
                    // for at least three.
                    if (t.kind == '0' && firstZero < 0) firstZero = intPlaceholders;
                    ++intPlaceholders;
                }
                break;
            case ',':
                if (!seenPoint) ++pendingCommas;
                break;
            case '.':
                // Commas right before the point divide by 1000 each: 1500 with "0,.0" reads 1.5.
                if (!seenPoint) scaleCommas += pendingCommas;
                pendingCommas = 0;
                seenPoint = true;
                break;
            case '%':
                ++percents;
                break;
            default:
                break;
        }
    }
    // Without a point, commas left over at the end scale as well: 1234567 with "0,," gives 1.
    if (!seenPoint) scaleCommas += pendingCommas;
    // Percent signs and scaling commas only move the point, and this must precede the rounding
    // below. Zero keeps its scale of 0.
    if (!d.digits.empty()) d.scale += 2 * percents - 3 * scaleCommas;
    Round(d, d.scale + fracPlaceholders, false);

    // Integer digits: at least as many as the zeros ask for, all that the number has.
    const int minInt = firstZero < 0 ? 0 : intPlaceholders - firstZero;
    // Stays at 0 for values below 1, so 0.5 with "#.0" is written without a leading zero, as ".5".
    const int numInt = std::max(d.digits.empty() ? 0 : d.scale, 0);
    const int intDigits = std::max(minInt, numInt);
    std::string intText;
    // Starting left of the first digit gives the leading zeros: 7 with "000" reads positions -2,
    // -1 and 0, giving "007".
    for (int i = 0; i < intDigits; ++i)
        intText += DigitAt(d, d.scale - intDigits + i);
    std::string fracText;
    for (int i = 0; i < fracPlaceholders; ++i)
        fracText += DigitAt(d, d.scale + i);
    int fracKeep = fracPlaceholders;
    // Drops zeros that only '#' asked for: 1.5 with "0.0##" starts as "500" and is cut back to
    // "5".
    while (fracKeep > fracZeros && fracText[static_cast<std::size_t>(fracKeep) - 1] == '0')
        --fracKeep;
    fracText.resize(static_cast<std::size_t>(fracKeep));
    if (group && !intText.empty()) {
        // Filled in directly, without Trim, because the padding zeros have to be grouped too: 12
        // with "0,000" becomes "0,012" under groups of three.
        Decimal whole;
        whole.digits = intText;
        whole.scale = static_cast<int>(intText.size());
        intText = Fixed(whole, 0, true, c);
    }

    // Second pass: the section with the digits in place of its placeholders; all integer digits
    // go where the first integer placeholder stands.
    std::string out;
    bool intWritten = false, pointWritten = false;
    std::size_t fracPos = 0;
    for (const Token& t : tokens) {
        switch (t.kind) {
            case '0':
            case '#':
                if (!pointWritten) {
                    if (!intWritten) out += intText;
                    intWritten = true;
                } else if (fracPos < fracText.size()) {
                    out += fracText[fracPos++];
                }
                break;
            case ',':
                break;
            case '.':
                // The separator is left out when no fraction digits remain, so 3 with "0.##" reads
                // "3".
                if (!pointWritten && !fracText.empty()) out += c.decimalSeparator;
                pointWritten = true;
                break;
            case '%':
                out += c.percentSymbol;
                break;
            default:
                out += t.text;
                break;
        }
    }
    // Tested after rounding, so a value that lost all its digits shows no sign.
    const bool showSign = d.negative && !d.digits.empty() && !explicitNegative;
    return showSign ? c.negativeSign + out : out;
}

}  // namespace

std::optional<std::string> CompositeFormat::FormatValue(const Culture& culture, const FormatArg& value,
                                                        std::string_view format) {
    // Null, strings and bools return here whatever the format says; the code below deals with
    // numbers only.
    switch (value.GetKind()) {
        case FormatArg::Kind::Null:
            return std::string();
        case FormatArg::Kind::String:
            return value.String();
        case FormatArg::Kind::Bool:
            return std::string(value.Bool() ? "True" : "False");
        default:
            break;
    }
    if (format.empty()) format = "G";
    // A letter and up to three digits is a standard form; anything else is a custom form.
    const char letter = format[0];
    const bool alpha = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    if (alpha && format.size() <= 4 && format.find_first_not_of("0123456789", 1) == std::string_view::npos) {
        // -1 lets Standard tell "F", which takes the culture's number of decimals, from "F0",
        // which asks for none.
        int precision = -1;
        if (format.size() > 1) std::from_chars(format.data() + 1, format.data() + format.size(), precision);
        return Standard(culture, value, letter, precision);
    }
    // A letter followed by more than three digits is refused rather than read as the literal text
    // of a custom form.
    if (alpha && format.find_first_not_of("0123456789", 1) == std::string_view::npos) return std::nullopt;
    if (!IsInteger(value))
        if (auto nf = NonFinite(value, culture)) return nf;
    return Custom(culture, value, format);
}

std::optional<std::string> CompositeFormat::Format(const Culture& culture, std::string_view f,
                                                   std::span<const FormatArg> args) {
    std::string out;
    std::size_t i = 0;
    while (i < f.size()) {
        const char ch = f[i];
        // Outside an item a closing brace has to be doubled; a single one makes the whole call
        // fail.
        if (ch == '}') {
            if (i + 1 < f.size() && f[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            return std::nullopt;
        }
        if (ch != '{') {
            out += ch;
            ++i;
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        // A format item: index, then optional spaces, alignment and format.
        ++i;
        int index = 0;
        // The index must follow the opening brace at once; spaces are accepted only after it.
        if (i >= f.size() || f[i] < '0' || f[i] > '9') return std::nullopt;
        while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
            index = index * 10 + (f[i] - '0');
            // Checking after every digit keeps the next multiplication by 10 far from overflowing
            // an int.
            if (index >= kMaxIndex) return std::nullopt;
            ++i;
        }
        while (i < f.size() && f[i] == ' ')
            ++i;
        int alignment = 0;
        if (i < f.size() && f[i] == ',') {
            ++i;
            while (i < f.size() && f[i] == ' ')
                ++i;
            // The minus sign asks for left alignment and is applied after the digits, so the limit
            // check sees the plain magnitude.
            bool left = false;
            if (i < f.size() && f[i] == '-') {
                left = true;
                ++i;
            }
            if (i >= f.size() || f[i] < '0' || f[i] > '9') return std::nullopt;
            while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
                alignment = alignment * 10 + (f[i] - '0');
                if (alignment >= kMaxAlignment) return std::nullopt;
                ++i;
            }
            if (left) alignment = -alignment;
            while (i < f.size() && f[i] == ' ')
                ++i;
        }
        std::string itemFormat;
        if (i < f.size() && f[i] == ':') {
            ++i;
            // The format ends at the first closing brace and so cannot contain one, while a
            // doubled opening brace stands for one in it.
            while (i < f.size() && f[i] != '}') {
                if (f[i] == '{') {
                    if (i + 1 < f.size() && f[i + 1] == '{') {
                        itemFormat += '{';
                        i += 2;
                        continue;
                    }
                    return std::nullopt;
                }
                itemFormat += f[i++];
            }
        }
        // Also catches a string that ends inside an item, since each loop above stops at the end
        // of the text.
        if (i >= f.size() || f[i] != '}') return std::nullopt;
        ++i;
        if (index >= static_cast<int>(args.size())) return std::nullopt;
        auto text = FormatValue(culture, args[static_cast<std::size_t>(index)], itemFormat);
        if (!text) return std::nullopt;
        const std::size_t width = static_cast<std::size_t>(std::abs(alignment));
        // Alignment counts UTF-8 code points, as a reader of the text would count characters.
        const std::size_t chars = bytes::Utf8::CountCharacters(*text);
        // The width is a minimum, so longer text is never cut. With width 5, "abc" gets two spaces
        // in front for alignment 5 and two behind for -5.
        if (chars < width) {
            const std::string pad(width - chars, ' ');
            *text = alignment > 0 ? pad + *text : *text + pad;
        }
        out += *text;
    }
    return out;
}

}  // namespace client
