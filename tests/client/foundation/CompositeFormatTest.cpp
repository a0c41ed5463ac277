/*
 * Runs CompositeFormat::Format in the invariant culture over tables of formats, arguments and
 * expected texts, then over generated texts. One parameterised test checks all the tables, each of
 * which covers one area: number formats, shortest floating-point output, layout and malformed
 * input. A format that cannot be applied yields an empty optional, so failure is compared like any
 * other result. The sweep at the end looks for crashes and for changed plain text rather than for
 * exact output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "client/foundation/CompositeFormat.h"

namespace client {
namespace {

// An expected value of nullopt means that the format must be refused, which differs from an empty
// text: {0:#.##} with 0 succeeds and gives "".
struct FormatCase {
    const char* format;
    std::vector<FormatArg> args;
    std::optional<std::string> expected;
};

// Lets the test framework print the format of a failing case in readable form.
std::ostream& operator<<(std::ostream& os, const FormatCase& c) {
    return os << '"' << c.format << '"';
}

class CompositeFormatCases : public ::testing::TestWithParam<FormatCase> {};

TEST_P(CompositeFormatCases, FormatsInTheInvariantCulture) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(CompositeFormat::Format(Culture::Invariant(), c.format, c.args), c.expected);
}

const std::optional<std::string> kFails = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Numbers, CompositeFormatCases,
    ::testing::Values(
        FormatCase{"{0}", {5}, "5"}, FormatCase{"{0}", {-5}, "-5"},
        FormatCase{"{0}/{1}", {3, std::uint64_t{18446744073709551615u}}, "3/18446744073709551615"},
        FormatCase{"{0:N0}", {1234567}, "1,234,567"}, FormatCase{"{0:n0}", {-1234567}, "-1,234,567"},
        FormatCase{"{0:N0}", {999}, "999"}, FormatCase{"{0:N0}", {1.5}, "2"},
        FormatCase{"{0:N0}", {2.5}, "2"}, FormatCase{"{0:N0}", {-0.4}, "0"},
        FormatCase{"{0:N2}", {1234.567}, "1,234.57"}, FormatCase{"{0:N}", {1000}, "1,000.00"},
        FormatCase{"{0:00}", {5}, "05"}, FormatCase{"{0:00}", {123}, "123"},
        FormatCase{"{0:00}", {-5}, "-05"}, FormatCase{"{0:00}_Slot", {7}, "07_Slot"},
        FormatCase{"{0:0000000000}", {42}, "0000000042"}, FormatCase{"{0 : 0.0}", {1.25}, " 1.3"},
        FormatCase{"{0:0.0}", {1.25f}, "1.3"}, FormatCase{"{0:#.##}", {0.5}, ".5"},
        FormatCase{"{0:#.##}", {1.0}, "1"}, FormatCase{"{0:#.##}", {0}, ""},
        FormatCase{"{0:#.##}", {3.14159}, "3.14"}, FormatCase{"{0:#,##0}", {1234567}, "1,234,567"},
        FormatCase{"{0:#,##0.00}", {1234.5}, "1,234.50"}, FormatCase{"{0:0%}", {0.25}, "25%"},
        FormatCase{"{0:0;(0)}", {-5}, "(5)"}, FormatCase{"{0:0;(0);zero}", {0}, "zero"},
        FormatCase{"{0:\\#0 \"pts\"}", {5}, "#5 pts"}, FormatCase{"{0:'#'0}", {5}, "#5"},
        FormatCase{"{0:0.00}", {1.005}, "1.01"},  // custom forms round the 15-digit value half up
        FormatCase{"{0:D3}", {7}, "007"}, FormatCase{"{0:D}", {-7}, "-7"}, FormatCase{"{0:X}", {255}, "FF"},
        FormatCase{"{0:x8}", {-1}, "ffffffff"}, FormatCase{"{0:X}", {std::int16_t{-1}}, "FFFF"},
        FormatCase{"{0:F2}", {0.125}, "0.12"}, FormatCase{"{0:F1}", {0.35f}, "0.3"},
        FormatCase{"{0:F}", {3}, "3.00"}, FormatCase{"{0:P1}", {0.25}, "25.0 %"},
        FormatCase{"{0:C}",
                   {-3},
                   "(\xC2\xA4"
                   "3.00)"},
        FormatCase{"{0:E2}", {12345.0}, "1.23E+004"}, FormatCase{"{0:e}", {0.0}, "0.000000e+000"},
        FormatCase{"{0:G3}", {12345.0}, "1.23E+04"}, FormatCase{"{0:G}", {12345}, "12345"},
        FormatCase{"{0:R}", {0.1}, "0.1"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Without a format, the fewest digits that read back to the same value are printed: 0.1f is 0.1,
// but 0.1 + 0.2 needs all of 0.30000000000000004. The cases also fix where the exponent form
// begins: 1e7f for a float, 1e15 for a double, and 0.00001 on the small side, while 0.0001 stays
// plain.
INSTANTIATE_TEST_SUITE_P(
    ShortestFloatingPoint, CompositeFormatCases,
    ::testing::Values(FormatCase{"{0}", {0.1f}, "0.1"}, FormatCase{"{0}", {1e7f}, "1E+07"},
                      FormatCase{"{0}", {1234567.0f}, "1234567"}, FormatCase{"{0}", {0.0001}, "0.0001"},
                      FormatCase{"{0}", {0.00001}, "1E-05"}, FormatCase{"{0}", {1e15}, "1E+15"},
                      FormatCase{"{0}", {123456789012345.0}, "123456789012345"},
                      FormatCase{"{0}", {0.1 + 0.2}, "0.30000000000000004"},
                      FormatCase{"{0}", {-2.5f}, "-2.5"}, FormatCase{"{0}", {std::nan("")}, "NaN"},
                      FormatCase{"{0}", {-std::numeric_limits<double>::infinity()}, "-Infinity"},
                      FormatCase{"{0}", {0.0f}, "0"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A positive width pads on the left and a negative one on the right. The format applies before the
// padding: 5 under 00 is 05, and width 3 makes it " 05". Texts ignore a number format, an empty
// argument prints nothing, and doubled braces stand for single ones.
INSTANTIATE_TEST_SUITE_P(
    TextsAndLayout, CompositeFormatCases,
    ::testing::Values(FormatCase{"{0}", {true}, "True"}, FormatCase{"{0:N0}", {"abc"}, "abc"},
                      FormatCase{"[{0}] {1}", {"a", "b"}, "[a] b"}, FormatCase{"{0,5}", {42}, "   42"},
                      FormatCase{"{0,-5}|", {42}, "42   |"}, FormatCase{"{0, 3:00}", {5}, " 05"},
                      FormatCase{"{{{0}}}", {1}, "{1}"}, FormatCase{"x{0}", {FormatArg()}, "x"},
                      FormatCase{"no items", {}, "no items"}, FormatCase{"{0}{0}", {"ab"}, "abab"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The refused cases are an index with no argument, an unclosed or stray brace, an index that is no
// number or is negative, an unknown specifier, an empty width, and a specifier that does not suit
// the type: D needs an integer and R a floating-point value.
INSTANTIATE_TEST_SUITE_P(BadFormats, CompositeFormatCases,
                         ::testing::Values(FormatCase{"{1}", {1}, kFails}, FormatCase{"{0}", {}, kFails},
                                           FormatCase{"{0", {1}, kFails}, FormatCase{"a}b", {1}, kFails},
                                           FormatCase{"{a}", {1}, kFails}, FormatCase{"{0:Z}", {1}, kFails},
                                           FormatCase{"{0:D}", {1.5}, kFails},
                                           FormatCase{"{0:R}", {5}, kFails}, FormatCase{"{0,}", {1}, kFails},
                                           FormatCase{"{-1}", {1}, kFails}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace client

namespace client {
namespace {

// Translations from the downloaded localisation file are used as formats, so any text must be safe:
// a sweep over short texts made of the format syntax never crashes, and a text without braces
// comes back unchanged.
TEST(CompositeFormatSweep, AnyTextIsSafe) {
    const std::string alphabet = "{}0123,:-#.;%'\\ ENDXFGPCRx9";
    const std::vector<FormatArg> args{FormatArg(-12345), FormatArg(2.5), FormatArg("s"), FormatArg(1e300)};
    // The fixed seed makes every run produce the same texts, so a failure can be repeated.
    std::uint32_t state = 12345;
    int formatted = 0;
    for (int n = 0; n < 20000; ++n) {
        std::string f;
        // Lengths run from 1 to 9 in turn.
        const int length = 1 + n % 9;
        for (int i = 0; i < length; ++i) {
            // The unsigned arithmetic wraps at 32 bits by design. The next line picks from the
            // upper bits, because the low bits of such a generator repeat after short periods.
            state = state * 1664525u + 1013904223u;
            f += alphabet[(state >> 16) % alphabet.size()];
        }
        const auto out = CompositeFormat::Format(Culture::Invariant(), f, args);
        if (out) ++formatted;
        if (f.find_first_of("{}") == std::string::npos) {
            // This also demands success: a text without braces must not be refused.
            EXPECT_EQ(out, f);
        }
    }
    // Guards against a formatter that refuses everything, which would pass the crash check without
    // doing any work.
    EXPECT_GT(formatted, 0);
}

}  // namespace
}  // namespace client
