/*
 * Checks a bit-packed stream in which one Serialize call serves both directions: a
 * default-constructed stream writes the variable, and one built over bytes fills it. The first
 * test runs a table of types through writing, ToArray() and reading back, and the following ones
 * fix the bit order and the rounding to whole bytes. The rest cover failures, which are reported
 * through Error() rather than by exceptions and leave zero or empty values in the output.
 */
#include "platform/lockstep/BitStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace lockstep {
namespace {

TEST(BitStreamTest, EachPrimitiveHasItsWidthAndRoundTrips) {
    struct Case {
        const char* name;
        // The exact width on the wire, without the leading bit that the loop adds.
        size_t bits;
        std::function<void(BitStream&)> write;
        // Reads into a variable that starts out different from the written value, so a read that
        // does nothing is noticed.
        std::function<bool(BitStream&)> readMatches;
    };
    const Case cases[] = {
        {"byte", 8,
         [](BitStream& s) {
             uint8_t v = 0xA5;
             s.Serialize(v);
         },
         [](BitStream& s) {
             uint8_t v = 0;
             s.Serialize(v);
             return v == 0xA5;
         }},
        {"bool", 1,
         [](BitStream& s) {
             bool v = true;
             s.Serialize(v);
         },
         [](BitStream& s) {
             bool v = false;
             s.Serialize(v);
             return v;
         }},
        {"int16", 16,
         [](BitStream& s) {
             int16_t v = -12345;
             s.Serialize(v);
         },
         [](BitStream& s) {
             int16_t v = 0;
             s.Serialize(v);
             return v == -12345;
         }},
        {"int32", 32,
         [](BitStream& s) {
             // The smallest value has just the sign bit set, which shows whether the top bit
             // survives.
             int32_t v = std::numeric_limits<int32_t>::min();
             s.Serialize(v);
         },
         [](BitStream& s) {
             int32_t v = 0;
             s.Serialize(v);
             return v == std::numeric_limits<int32_t>::min();
         }},
        {"int64", 64,
         [](BitStream& s) {
             int64_t v = -2;
             s.Serialize(v);
         },
         [](BitStream& s) {
             int64_t v = 0;
             s.Serialize(v);
             return v == -2;
         }},
        {"FP", 64,
         [](BitStream& s) {
             FP v = FP::FromRaw(-98304);
             s.Serialize(v);
         },
         [](BitStream& s) {
             FP v;
             s.Serialize(v);
             return v.RawValue == -98304;
         }},
        {"double", 64,
         [](BitStream& s) {
             double v = -0.1;
             s.Serialize(v);
         },
         [](BitStream& s) {
             double v = 0;
             s.Serialize(v);
             return v == -0.1;
         }},
        {"entity", 64,
         [](BitStream& s) {
             EntityRef v{7, 3};
             s.Serialize(v);
         },
         [](BitStream& s) {
             EntityRef v;
             s.Serialize(v);
             return v == EntityRef{7, 3};
         }},
        {"asset", 64,
         [](BitStream& s) {
             // All eight bytes differ, so any swap of bytes would change the value.
             AssetRef v{0x1122334455667788};
             s.Serialize(v);
         },
         [](BitStream& s) {
             AssetRef v;
             s.Serialize(v);
             return v.Id == 0x1122334455667788;
         }},
        {"string", 1 + 16 + 8 * 3,
         [](BitStream& s) {
             // A string takes one null flag, a 16-bit length and 8 bits per character: 1 + 16 + 24
             // = 41 bits.
             std::string v = "abc";
             s.Serialize(v);
         },
         [](BitStream& s) {
             std::string v;
             s.Serialize(v);
             return v == "abc";
         }},
        {"null string", 1,
         [](BitStream& s) {
             // A null string is the flag alone, with no length behind it. On reading, the old
             // value "x" has to be cleared.
             std::optional<std::string> v;
             s.Serialize(v);
         },
         [](BitStream& s) {
             std::optional<std::string> v = "x";
             s.Serialize(v);
             return !v.has_value();
         }},
        {"empty string", 17,
         [](BitStream& s) {
             // An empty string still carries its length of 0, which makes 17 bits and keeps it
             // distinct from null.
             std::optional<std::string> v = "";
             s.Serialize(v);
         },
         [](BitStream& s) {
             std::optional<std::string> v;
             s.Serialize(v);
             return v.has_value() && v->empty();
         }},
    };
    for (const auto& c : cases) {
        // A leading bit puts every value off byte alignment, which is where packing faults show.
        BitStream out;
        bool lead = true;
        out.Serialize(lead);
        c.write(out);
        EXPECT_EQ(out.BitPosition(), c.bits + 1) << c.name;
        // Adding 7 before the division rounds up: the bool case has 2 bits and takes 1 byte, a
        // 64-bit value has 65 bits and takes 9.
        EXPECT_EQ(out.BytesUsed(), (c.bits + 1 + 7) / 8) << c.name;
        auto bytes = out.ToArray();
        BitStream in(bytes);
        bool readLead = false;
        in.Serialize(readLead);
        EXPECT_TRUE(readLead) << c.name;
        EXPECT_TRUE(c.readMatches(in)) << c.name;
        EXPECT_FALSE(in.Error()) << c.name;
    }
}

TEST(BitStreamTest, BitsAreLeastSignificantFirstAndIntegersLittleEndian) {
    BitStream out;
    // The lowest byte goes first, giving 01 02 03 04. The three flags then fill bits 0, 1 and 2 of
    // a fifth byte, and true, false, true reads as 0b101.
    int32_t v = 0x04030201;
    out.Serialize(v);
    bool t = true, f = false;
    out.Serialize(t);
    out.Serialize(f);
    out.Serialize(t);
    auto bytes = out.ToArray();
    ASSERT_EQ(bytes.size(), 5u);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[3], 0x04);
    EXPECT_EQ(bytes[4], 0b101);
}

TEST(BitStreamTest, SizeRoundsUpToWholeBytes) {
    // 377 bits are 47 full bytes and one bit more, hence 48, while 416 divides evenly into 52.
    const std::pair<int, size_t> cases[] = {{0, 0}, {1, 1},  {7, 1},    {8, 1},
                                            {9, 2}, {56, 7}, {377, 48}, {416, 52}};
    for (auto [bits, bytes] : cases) {
        BitStream out;
        for (int i = 0; i < bits; ++i)
            out.WriteBits(1, 1);
        EXPECT_EQ(out.BytesUsed(), bytes) << bits;
        EXPECT_EQ(out.ToArray().size(), bytes) << bits;
    }
}

TEST(BitStreamTest, ReadingPastTheEndSetsAStickyErrorAndYieldsZero) {
    const uint8_t data[] = {0xFF, 0xFF};
    BitStream in(data);
    int32_t v = 55;
    // 32 bits are asked for and 16 are there. The value becomes 0 rather than a mix of the bits
    // that were available.
    in.Serialize(v);
    EXPECT_TRUE(in.Error());
    EXPECT_EQ(v, 0);
    uint8_t b = 9;
    in.Serialize(b);  // would fit, but the stream has failed
    EXPECT_EQ(b, 0);
    EXPECT_TRUE(in.Error());

    BitStream empty(std::span<const uint8_t>{});
    bool flag = true;
    empty.Serialize(flag);
    EXPECT_FALSE(flag);
    EXPECT_TRUE(empty.Error());
}

TEST(BitStreamTest, StringLongerThanTheRemainingBytesFailsWithoutReading) {
    // Not-null flag, then a 16-bit length of 60000 with only two bytes behind it.
    BitStream out;
    bool isNull = false;
    out.Serialize(isNull);
    // The length claims 60000 characters, but the array is 5 bytes long and has 23 bits left after
    // the header. The read fails and the old value "keep" is replaced by null.
    out.WriteBits(60000, 16);
    out.WriteBits(0x4142, 16);
    auto bytes = out.ToArray();
    BitStream in(bytes);
    std::optional<std::string> s = "keep";
    in.Serialize(s);
    EXPECT_TRUE(in.Error());
    EXPECT_FALSE(s.has_value());
}

TEST(BitStreamTest, WritingBeyondTheCapacityFails) {
    // The capacity is given in bytes: the 16-bit value fills it exactly, and the next byte fails
    // without adding to the size.
    BitStream out(2);
    int16_t a = 1;
    out.Serialize(a);
    EXPECT_FALSE(out.Error());
    uint8_t b = 2;
    out.Serialize(b);
    EXPECT_TRUE(out.Error());
    EXPECT_EQ(out.BytesUsed(), 2u);

    BitStream big;
    // 70000 characters are more than 65535, the largest number a 16-bit length can hold.
    std::string tooLong(70000, 'x');
    big.Serialize(tooLong);
    EXPECT_TRUE(big.Error());
}

TEST(BitStreamTest, RawBitFieldsAndBytes) {
    BitStream out;
    // Six bits in front put both the 64-bit field and the raw bytes off byte alignment. Together
    // they take 6 + 64 + 24 = 94 bits, which is 12 bytes with 2 bits of padding.
    out.WriteBits(0b101101, 6);
    out.WriteBits(~uint64_t{0}, 64);
    uint8_t raw[3] = {1, 2, 3};
    out.SerializeBytes(raw, 3);
    auto bytes = out.ToArray();
    BitStream in(bytes);
    EXPECT_EQ(in.ReadBits(6), 0b101101u);
    EXPECT_EQ(in.ReadBits(64), ~uint64_t{0});
    uint8_t back[3] = {};
    in.SerializeBytes(back, 3);
    EXPECT_EQ(back[2], 3);
    EXPECT_FALSE(in.Error());
    uint8_t more[4] = {9, 9, 9, 9};
    // Only the 2 padding bits remain, so four bytes cannot be read; the stream fails and the old
    // content of the buffer is overwritten with zero.
    in.SerializeBytes(more, 4);
    EXPECT_TRUE(in.Error());
    EXPECT_EQ(more[0], 0);
}

}  // namespace
}  // namespace lockstep
