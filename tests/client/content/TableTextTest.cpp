/*
 * Pins down how the text of a reference table becomes values, from the raw bytes of a file to
 * single cells. DecodeTableText turns bytes into UTF-8, SplitText cuts text at a separator, and
 * the Parse functions turn a cell into a number or a flag. Parsing reports failure through
 * ECellError and hands the value back through an output parameter, so the tests check both. Each
 * test walks a table of inputs or a row of direct checks and shares no state with the others.
 */
#include "client/content/TableText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VRAX::ReferenceTable {
namespace {

// Value counts only when Error is None; the zeros in the failing rows are filler.
struct IntCase {
    const char* Text;
    ECellError Error;
    std::int32_t Value;
};

TEST(TableTextTest, Int32CellsFollowTheInvariantIntegerForm) {
    // The lowest value is written as -2147483647 - 1 because C++ reads 2147483648 as a literal of
    // its own, too large for a 32-bit int, before applying the minus. Overflow is kept for
    // well-formed numbers out of range; anything else is Format.
    const IntCase cases[] = {
        {"0", ECellError::None, 0},
        {"-0", ECellError::None, 0},
        {"+17", ECellError::None, 17},
        {" \t\r\n\v\f42 \n", ECellError::None, 42},
        {"007", ECellError::None, 7},
        {"2147483647", ECellError::None, 2147483647},
        {"-2147483648", ECellError::None, -2147483647 - 1},
        {"2147483648", ECellError::Overflow, 0},
        {"-2147483649", ECellError::Overflow, 0},
        {"99999999999999999999999", ECellError::Overflow, 0},
        {"", ECellError::Format, 0},
        {"   ", ECellError::Format, 0},
        {"-", ECellError::Format, 0},
        {"+-1", ECellError::Format, 0},
        {"1 2", ECellError::Format, 0},
        {"1.5", ECellError::Format, 0},
        {"0x10", ECellError::Format, 0},
        {"true", ECellError::Format, 0},
        {"1e3", ECellError::Format, 0},
        {"\xD9\xA3", ECellError::Format, 0},  // a non-ASCII digit
        {"12a", ECellError::Format, 0},
    };
    for (const IntCase& c : cases) {
        // No case expects -99, so finding it afterwards shows that a failed parse wrote nothing.
        std::int32_t value = -99;
        EXPECT_EQ(ParseInt32(c.Text, value), c.Error) << '"' << c.Text << '"';
        if (c.Error == ECellError::None) {
            EXPECT_EQ(value, c.Value) << c.Text;
        } else {
            EXPECT_EQ(value, -99) << "a failed cell leaves the value: " << c.Text;
        }
    }
}

// Both types accept what an Int32 cell accepts and differ in range. "256" and "-1" are valid
// integers, so they overflow a byte but are true as a bool, where anything except zero is true.
// "3000000000" does not even fit an Int32 and overflows both. The words "true" and "False" are
// format errors.
TEST(TableTextTest, UInt8AndBoolCellsShareTheIntegerForm) {
    struct Case {
        const char* Text;
        ECellError U8;
        int U8Value;
        ECellError Bool;
        bool BoolValue;
    };
    const Case cases[] = {
        {"0", ECellError::None, 0, ECellError::None, false},
        {"-0", ECellError::None, 0, ECellError::None, false},
        {"1", ECellError::None, 1, ECellError::None, true},
        {" 1 ", ECellError::None, 1, ECellError::None, true},
        {"2", ECellError::None, 2, ECellError::None, true},
        {"255", ECellError::None, 255, ECellError::None, true},
        {"256", ECellError::Overflow, 0, ECellError::None, true},
        {"-1", ECellError::Overflow, 0, ECellError::None, true},
        {"true", ECellError::Format, 0, ECellError::Format, false},
        {"False", ECellError::Format, 0, ECellError::Format, false},
        {"", ECellError::Format, 0, ECellError::Format, false},
        {"3000000000", ECellError::Overflow, 0, ECellError::Overflow, false},
    };
    for (const Case& c : cases) {
        std::uint8_t u8 = 0;
        bool b = false;
        EXPECT_EQ(ParseUInt8(c.Text, u8), c.U8) << c.Text;
        if (c.U8 == ECellError::None) {
            EXPECT_EQ(u8, c.U8Value) << c.Text;
        }
        EXPECT_EQ(ParseBool(c.Text, b), c.Bool) << c.Text;
        if (c.Bool == ECellError::None) {
            EXPECT_EQ(b, c.BoolValue) << c.Text;
        }
    }
}

// The number of pieces is the number of separators found plus one, so empty text gives one empty
// piece, not none. Matching runs from the left without overlap: in "a###b" the first two marks are
// the separator and the third stays with "b".
TEST(TableTextTest, SplitKeepsEveryPieceIncludingEmptyOnes) {
    using Pieces = std::vector<std::string_view>;
    EXPECT_EQ(SplitText("", "##"), Pieces{""});
    EXPECT_EQ(SplitText("a##b", "##"), (Pieces{"a", "b"}));
    EXPECT_EQ(SplitText("a##", "##"), (Pieces{"a", ""}));
    EXPECT_EQ(SplitText("##a", "##"), (Pieces{"", "a"}));
    EXPECT_EQ(SplitText("a####b", "##"), (Pieces{"a", "", "b"}));
    EXPECT_EQ(SplitText("a###b", "##"), (Pieces{"a", "#b"}));
    EXPECT_EQ(SplitText(";;", ";"), (Pieces{"", "", ""}));
}

// The UTF-32 LE mark begins with the two bytes of the UTF-16 LE mark, so the longer one has to be
// recognised first. Read as UTF-16, the "7" case would gain NUL characters around the digit.
TEST(TableTextTest, DecodingHonoursTheByteOrderMarks) {
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        std::string Text;
    };
    // Input that cannot be decoded becomes U+FFFD, bytes EF BF BD, instead of failing the table.
    // In the big-endian case, D83D and DE00 combine to 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
    // Some expected texts are split into two literals because a following "a" or "b" would be read
    // as part of the hex escape.
    const std::vector<Case> cases = {
        {"plain UTF-8", {'a', ';', 0xC3, 0xA9}, "a;\xC3\xA9"},
        {"UTF-8 mark dropped", {0xEF, 0xBB, 0xBF, '1', ';', 'x'}, "1;x"},
        {"invalid bytes",
         {'a', 0xFF, 'b', 0xC3},
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"},
        {"UTF-16 LE", {0xFF, 0xFE, '1', 0, ';', 0, 0xE9, 0}, "1;\xC3\xA9"},
        {"UTF-16 BE", {0xFE, 0xFF, 0, '1', 0, ';', 0xD8, 0x3D, 0xDE, 0x00}, "1;\xF0\x9F\x98\x80"},
        {"UTF-16 lone surrogate and odd byte",
         {0xFF, 0xFE, 0x00, 0xD8, 'a', 0, 'b'},
         "\xEF\xBF\xBD"
         "a\xEF\xBF\xBD"},
        {"UTF-32 LE", {0xFF, 0xFE, 0, 0, '7', 0, 0, 0}, "7"},
        {"UTF-32 BE", {0, 0, 0xFE, 0xFF, 0, 0, 0, '7', 0, 0x11, 0, 0}, "7\xEF\xBF\xBD"},
        {"only a mark", {0xEF, 0xBB, 0xBF}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeTableText(c.Bytes), c.Text) << c.Name;
}

}  // namespace
}  // namespace VRAX::ReferenceTable
