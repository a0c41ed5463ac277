/*
 * Pins down the byte layout of serialized messages and how decoding copes with data that is short,
 * oversized or malformed. Values are turned into hex and compared with written-out bytes, then
 * those bytes are decoded and compared with the values. Tests enter at three levels: whole
 * messages through Deserialize, by prepared type or by protocol id, single values through
 * ReadValue, and bare reads through CExtensionMethod::Read. Two outcomes run through them: data
 * that runs out gives a message completed with zeros and marked by IsDataMissing, while data that
 * contradicts the format throws. The fixture sets up the test registry before each test, and the
 * lookups by id depend on it.
 */
#include "net/engine/CBinaryConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

#include "net/engine/CPreparedType.h"
#include "tests/net/engine/TestProtocol.h"
#include "tests/support/Hex.h"

namespace test_protocol {
using test_support::Hex;
using test_support::ToHex;
namespace {

namespace Converter = CBinaryConverter;

// Decodes through the prepared type, with no lookup by protocol id, so errors arrive here as first
// thrown, not rewrapped with the message name. The cast needs no runtime check because T is the
// very type that was prepared. A null result stays null through release and cast, which is how a
// null message shows up.
template <class T>
std::unique_ptr<T> DecodeAs(std::span<const uint8_t> bytes) {
    auto decoded = Converter::Deserialize(bytes, CPreparedType::Prepare<T>());
    return std::unique_ptr<T>(static_cast<T*>(decoded.release()));
}

template <class T>
std::string EncodeHex(const T& value) {
    return ToHex(Converter::Encode(value));
}

// Both fields have initial values other than zero and empty, so a test can tell a field the
// decoder overwrote with zero from one it never touched.
struct Defaults : CProtocolDataOf<Defaults> {
    static constexpr std::string_view FullName = "Test.Messages+Defaults";
    static constexpr ProtocolDataAttribute ProtocolData{EProtocolID{10099}};
    int32_t A = 5;
    std::string B = "default";
    static constexpr auto Fields() { return std::tuple{Field("A", &Defaults::A), Field("B", &Defaults::B)}; }
};

class BinaryConverter : public ::testing::Test {
protected:
    // Several tests call InitializeTestRegistry again and dereference its result to get the
    // registry, so it has to stay callable more than once in a process.
    void SetUp() override { InitializeTestRegistry(); }
};

// The bytes read as null flag 00, Level 1 in four bytes, the length 2 of Name and its two letters,
// then the count 1 of Items and the item 7. Integers are little-endian, and neither field names
// nor type tags are written, so swapping two declarations changes the format.
TEST_F(BinaryConverter, GoldenMessageEncodesFieldsInDeclarationOrder) {
    GoldenMessage message;
    message.Level = 1;
    message.Name = "hi";
    message.Items = {7};
    EXPECT_EQ(ToHex(Converter::Serialize(message)),
              "00 01 00 00 00 02 00 00 00 68 69 01 00 00 00 07 00 00 00");

    auto decoded = DecodeAs<GoldenMessage>(Hex("00 01 00 00 00 02 00 00 00 68 69 01 00 00 00 07 00 00 00"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Level, 1);
    EXPECT_EQ(decoded->Name, "hi");
    EXPECT_EQ(decoded->Items, std::vector<int32_t>{7});
    EXPECT_FALSE(decoded->IsDataMissing());
    EXPECT_EQ(decoded->ProtocolID(), TestDefiner::Golden);
}

// A present message without fields still takes one byte. That byte tells it apart from empty
// input, which is an error.
TEST_F(BinaryConverter, MessageWithoutFieldsIsTheNullFlagAlone) {
    EXPECT_EQ(ToHex(Converter::Serialize(EmptyMessage{})), "00");
    auto decoded = DecodeAs<EmptyMessage>(Hex("00"));
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->IsDataMissing());
}

// A leading 01 means null and nothing follows it. The result is a null pointer, not a message with
// zeroed fields, so callers must test it before use.
TEST_F(BinaryConverter, NullMessageDecodesAsNone) {
    EXPECT_EQ(DecodeAs<GoldenMessage>(Hex("01")), nullptr);
}

/// The value encodes as `hex`, and `hex` decodes back to the value, whole.
template <class T>
void ExpectGolden(const char* name, const T& value, const char* hex) {
    // Encoding and decoding are each held against the same literal. A round trip alone would pass
    // if both sides shared the same wrong layout.
    EXPECT_EQ(ToHex(Converter::Encode(value)), hex) << name;
    const std::vector<uint8_t> bytes = Hex(hex);
    CBinaryReader reader(bytes);
    T decoded{};
    bool missing = false;
    Converter::ReadValue(reader, decoded, missing);
    EXPECT_TRUE(decoded == value) << name;
    // ReadValue reports data that ran out through this flag instead of throwing, so a correct
    // value alone does not prove that the read was complete.
    EXPECT_FALSE(missing) << name;
    // Leftover bytes would mean the read is narrower than the write; within a message, every later
    // field would then start at the wrong offset.
    EXPECT_EQ(reader.Remaining(), 0u) << name;
}

// These literals are the wire contract: changing one means that peers using the former layout can
// no longer be read.
TEST_F(BinaryConverter, EveryValueKindHasItsWidthAndByteOrder) {
    ExpectGolden("true", true, "01");
    ExpectGolden("false", false, "00");
    ExpectGolden("sbyte -2", int8_t{-2}, "FE");
    ExpectGolden("byte 200", uint8_t{200}, "C8");
    ExpectGolden("short -2", int16_t{-2}, "FE FF");
    ExpectGolden("ushort 0x1234", uint16_t{0x1234}, "34 12");
    ExpectGolden("int 0x01020304", int32_t{0x01020304}, "04 03 02 01");
    ExpectGolden("uint max", std::numeric_limits<uint32_t>::max(), "FF FF FF FF");
    ExpectGolden("long min", std::numeric_limits<int64_t>::min(), "00 00 00 00 00 00 00 80");
    ExpectGolden("ulong 1", uint64_t{1}, "01 00 00 00 00 00 00 00");
    ExpectGolden("float 1.5", 1.5f, "00 00 C0 3F");
    ExpectGolden("double -2", -2.0, "00 00 00 00 00 00 00 C0");
    // Four little-endian 32-bit words, the last one holding the flags. Here it is 0x80010000: the
    // sign in the top bit and scale 1 from bit 16, so 15 becomes -1.5.
    ExpectGolden("decimal -1.5", Decimal{15, 0, 0, Decimal::SignMask | (1 << 16)},
                 "0F 00 00 00 00 00 00 00 00 00 00 00 00 00 01 80");
    ExpectGolden("date-time epoch", DateTime{DateTime::UnixEpochTicks}, "00 80 B5 F7 F5 7F 9F 08");
    EXPECT_EQ(ToHex(Converter::Encode(u'A')), "41");  // its read wants two bytes (CharReadNeedsTwoBytes...)
    // A character is written as UTF-8, not as a fixed two-byte code unit, so its width depends on
    // its value: one byte for A, two for U+00E9, three for U+20AC.
    ExpectGolden("char e-acute", u'\u00E9', "C3 A9");
    ExpectGolden("char euro", u'\u20AC', "E2 82 AC");
    ExpectGolden("enum over byte", EColour::Blue, "02");
    ExpectGolden("enum over short", EResult::FAIL, "FF FF");
    // Optional values use the same leading flag as messages and records: 01 for absent with
    // nothing after it, 00 for present with the value behind it.
    ExpectGolden("nullable int absent", std::optional<int32_t>{}, "01");
    ExpectGolden("nullable int 5", std::optional<int32_t>{5}, "00 05 00 00 00");
    ExpectGolden("nullable enum red", std::optional<EColour>{EColour::Red}, "00 01");
    ExpectGolden("empty text", std::string(), "00 00 00 00");
    // The prefix counts bytes, not characters: these three characters take five bytes.
    ExpectGolden("text", std::string("\xC3\xA9t\xC3\xA9"), "05 00 00 00 C3 A9 74 C3 A9");
    ExpectGolden("null record", std::optional<Inner>{}, "01");
    ExpectGolden("record", std::optional<Inner>{Inner{3, "x"}}, "00 03 00 00 00 01 00 00 00 78");
    ExpectGolden("empty list", std::vector<int32_t>{}, "00 00 00 00");
    ExpectGolden("byte array", Array<uint8_t>{1, 2}, "02 00 00 00 01 02");
    // Count 2, then 01 for the null record, then the nine bytes of an empty Inner: its flag, a
    // zero integer and a zero text length. Null and empty records stay distinct inside lists too.
    ExpectGolden("list with a null record", std::vector<std::optional<Inner>>{std::nullopt, Inner{}},
                 "02 00 00 00 01 00 00 00 00 00 00 00 00 00");
    // Blue is 2 and Red is 1, yet Blue comes first in the bytes. A container sorted by key would
    // emit Red first and change the encoding.
    ExpectGolden("dictionary in insertion order",
                 OrderedDictionary<EColour, std::string>{{EColour::Blue, "b"}, {EColour::Red, ""}},
                 "02 00 00 00 02 01 00 00 00 62 01 00 00 00 00");
}

// A length of -1 stands for null text. std::string has no null, so it decodes to the same value as
// length 0 and the distinction is lost when the value is encoded again.
TEST_F(BinaryConverter, NullAndEmptyTextBothDecodeAsEmpty) {
    for (const char* hex : {"00 00 00 00", "FF FF FF FF"}) {
        const auto readerBytes = Hex(hex);
        CBinaryReader reader(readerBytes);
        // Starts with text so that a read which returns without assigning is noticed.
        std::string text = "stale";
        bool missing = false;
        Converter::ReadValue(reader, text, missing);
        EXPECT_EQ(text, "") << hex;
        EXPECT_FALSE(missing) << hex;
    }
}

/// An AllKinds whose fields of fixed width, Flag to When, hold values other than zero.
AllKinds WithFixedWidthFields() {
    // Several unsigned values lie above the signed maximum of their width, such as 60000 for 16
    // bits and 4000000000 for 32, and S8 to S64 are negative. A read with the wrong signedness or
    // width therefore gives a different number. The truncation test also relies on each value
    // differing from zero.
    AllKinds m;
    m.Flag = true;
    m.S8 = -5;
    m.U8 = 250;
    m.S16 = -300;
    m.U16 = 60000;
    m.S32 = -70000;
    m.U32 = 4000000000u;
    m.S64 = -5000000000LL;
    m.U64 = 18000000000000000000ull;
    m.F32 = 0.25f;
    m.F64 = -1e300;
    m.Money = Decimal{1, 2, 3, 5 << 16};
    m.When = DateTime{DateTime::MaxTicks};
    return m;
}

TEST_F(BinaryConverter, AllKindsRoundTrip) {
    AllKinds m = WithFixedWidthFields();
    m.Letter = u'\u20AC';
    m.Colour = static_cast<EColour>(77);  // a value without a member survives
    m.Result = EResult::FAIL;
    m.MaybeInt = -1;
    m.MaybeColour = std::nullopt;
    m.Text = "text";
    m.Bytes = {0, 255};
    m.Numbers = {1, -1};
    m.Inners = {Inner{1, "a"}, std::nullopt};
    m.Names.Add(EColour::Red, "red");
    m.Record = Inner{9, ""};

    std::vector<uint8_t> bytes = Converter::Serialize(m);
    auto d = DecodeAs<AllKinds>(bytes);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->IsDataMissing());
    EXPECT_EQ(d->Flag, m.Flag);
    EXPECT_EQ(d->S8, m.S8);
    EXPECT_EQ(d->U8, m.U8);
    EXPECT_EQ(d->S16, m.S16);
    EXPECT_EQ(d->U16, m.U16);
    EXPECT_EQ(d->S32, m.S32);
    EXPECT_EQ(d->U32, m.U32);
    EXPECT_EQ(d->S64, m.S64);
    EXPECT_EQ(d->U64, m.U64);
    EXPECT_EQ(d->F32, m.F32);
    EXPECT_EQ(d->F64, m.F64);
    EXPECT_EQ(d->Money, m.Money);
    EXPECT_EQ(d->When, m.When);
    EXPECT_EQ(d->Letter, m.Letter);
    EXPECT_EQ(d->Colour, m.Colour);
    EXPECT_EQ(d->Result, m.Result);
    EXPECT_EQ(d->MaybeInt, m.MaybeInt);
    EXPECT_EQ(d->MaybeColour, m.MaybeColour);
    EXPECT_EQ(d->Text, m.Text);
    EXPECT_EQ(d->Bytes, m.Bytes);
    EXPECT_EQ(d->Numbers, m.Numbers);
    EXPECT_EQ(d->Inners, m.Inners);
    EXPECT_EQ(d->Names, m.Names);
    EXPECT_EQ(d->Record, m.Record);
    // Encoding the decoded message again also covers a field that has no comparison of its own
    // above: losing it would change the bytes.
    EXPECT_EQ(Converter::Serialize(*d), bytes);
}

// The cut falls exactly between two fields, so no value is torn. The mark is still set, because
// the fields after the cut found no bytes.
TEST_F(BinaryConverter, DataCutAfterTwoOfFiveFieldsCompletesWithZerosAndMarks) {
    FiveFields full;
    full.First = 42;
    full.Second = "ab";
    full.Third = 7;
    full.Fourth = Inner{1, "x"};
    full.Fifth = {1, 2};
    std::vector<uint8_t> bytes = Converter::Serialize(full);
    bytes.resize(1 + 8 + 4 + 2);  // null flag, First, Second

    auto d = DecodeAs<FiveFields>(bytes);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->First, 42);
    EXPECT_EQ(d->Second, "ab");
    EXPECT_EQ(d->Third, 0);
    EXPECT_FALSE(d->Fourth.has_value());
    EXPECT_TRUE(d->Fifth.empty());
    EXPECT_TRUE(d->IsDataMissing());
}

TEST_F(BinaryConverter, FieldsThatRunShortAreStoredAsZeroNotAsTheirDefaults) {
    // After the null flag only two of the four bytes of A are there. A becomes 0: neither 1, which
    // the partial bytes would suggest, nor its initial 5. B has no bytes at all and loses its
    // initial text as well.
    auto d = DecodeAs<Defaults>(Hex("00 01 00"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->A, 0);
    EXPECT_EQ(d->B, "");
    EXPECT_TRUE(d->IsDataMissing());
}

TEST_F(BinaryConverter, ShortReadEndsTheDataSoLaterFieldsAreZero) {
    // Second claims 100 bytes: it decodes empty, and Third is not read from the bytes of the text.
    auto d = DecodeAs<FiveFields>(Hex("00  01 00 00 00 00 00 00 00  64 00 00 00  09 00 00 00"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->First, 1);
    EXPECT_EQ(d->Second, "");
    // The count 0x64 promises 100 bytes and only four follow. Had reading gone on after the failed
    // text, those four would have made Third 9, a plausible but false value.
    EXPECT_EQ(d->Third, 0);
    EXPECT_TRUE(d->IsDataMissing());

    // First needs 8 bytes and finds 3: Third (4 bytes) and the null flag of Fourth get none of them.
    auto e = DecodeAs<FiveFields>(Hex("00  01 02 03"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->First, 0);
    EXPECT_EQ(e->Third, 0);
    EXPECT_FALSE(e->Fourth.has_value());
    EXPECT_TRUE(e->IsDataMissing());
}

TEST_F(BinaryConverter, BytesAfterTheLastFieldAreIgnored) {
    // The message is complete after 13 bytes: one for the flag and four each for Level, the length
    // of Name and the count of Items. The four bytes behind it neither fail the decode nor set the
    // missing mark.
    auto d = DecodeAs<GoldenMessage>(Hex("00 01 00 00 00 00 00 00 00 00 00 00 00 DE AD BE EF"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Level, 1);
    EXPECT_FALSE(d->IsDataMissing());
}

TEST_F(BinaryConverter, EmptyDataIsAnArgumentErrorNamingBytes) {
    // Not a zeroed message marked incomplete: that would reach a handler as a real message.
    for (const auto& decode : std::vector<std::function<void()>>{
             [] { (void)DecodeAs<GoldenMessage>({}); },
             [] {
                 (void)Converter::Deserialize({}, *InitializeTestRegistry(),
                                              GoldenMessage::ProtocolData.ProtocolID, false);
             },
             // Before the handler is looked up: an unknown id with no data is the same error.
             [] {
                 (void)Converter::Deserialize({}, *InitializeTestRegistry(), EProtocolID{424242}, false);
             }}) {
        try {
            decode();
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            // The type matters as well as the text: std::invalid_argument is a logic_error, so the
            // runtime_error handlers that catch decode failures elsewhere do not see it. The
            // unknown id would otherwise give a "protocolMethod is null" runtime_error, which
            // shows that the data is checked first.
            EXPECT_NE(std::string(e.what()).find("'bytes'"), std::string::npos) << e.what();
        }
    }
    // One byte is data: the shortest message, zeroed and marked.
    auto d = DecodeAs<GoldenMessage>(Hex("00"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Level, 0);
    EXPECT_TRUE(d->IsDataMissing());
}

TEST_F(BinaryConverter, CollectionCountsAreBoundedByTheRemainingBytes) {
    // 0x7FFFFFFF list items with 4 bytes behind: one item, marked, no big allocation.
    auto d = DecodeAs<GoldenMessage>(Hex("00 01 00 00 00 00 00 00 00 FF FF FF 7F 05 00 00 00"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Items, std::vector<int32_t>{5});
    EXPECT_TRUE(d->IsDataMissing());

    // An item cut off in the middle is still an item, completed with zeros.
    auto e = DecodeAs<GoldenMessage>(Hex("00 01 00 00 00 00 00 00 00 02 00 00 00 05 00 00 00 06 00"));
    ASSERT_TRUE(e);
    // The second item has two of its four bytes, 06 00. It becomes 0, not 6: a torn item is
    // counted but its partial bytes are not used.
    EXPECT_EQ(e->Items, (std::vector<int32_t>{5, 0}));
    EXPECT_TRUE(e->IsDataMissing());
}

TEST_F(BinaryConverter, CollectionsOfOneMessageShareAMemoryLimit) {
    // Two million null children take two million bytes of data but far more memory once decoded.
    std::vector<uint8_t> bytes = Hex("00 00 00 00 00 00 80 84 1E 00");
    // The prefix holds the flags of message and root, a zero Value and the child count 0x001E8480,
    // which is 2000000. One byte for each child follows, so the count agrees with the remaining
    // bytes and only the memory limit can refuse it.
    bytes.resize(bytes.size() + 2000000, 0x01);
    try {
        (void)Converter::Deserialize(bytes, *InitializeTestRegistry(), TestDefiner::Tree, false);
        ADD_FAILURE() << "decoded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Collection count 2000000 exceeds the decoder's limit"),
                  std::string::npos)
            << e.what();
    }
    // The limit is per message: the next message starts afresh.
    auto small = Converter::Deserialize(Hex("00 00 05 00 00 00 00 00 00 00"), *InitializeTestRegistry(),
                                        TestDefiner::Tree, false);
    ASSERT_NE(small, nullptr);
    EXPECT_FALSE(small->IsDataMissing());
}

// Two of the four count bytes are present. They are not taken as a count of 1; the list stays
// empty and the message is marked.
TEST_F(BinaryConverter, CountCutOffMarksTheMessage) {
    auto d = DecodeAs<GoldenMessage>(Hex("00 01 00 00 00 00 00 00 00 01 00"));
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->Items.empty());
    EXPECT_TRUE(d->IsDataMissing());
}

TEST_F(BinaryConverter, NegativeCounts) {
    // A list or dictionary: empty. An array: a failure.
    auto d = DecodeAs<GoldenMessage>(Hex("00 01 00 00 00 00 00 00 00 FF FF FF FF"));
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->Items.empty());
    // A count of -1 that arrived whole is a valid way to say "no items", so nothing is missing. A
    // count cut off in the middle gives the same empty list but sets the mark.
    EXPECT_FALSE(d->IsDataMissing());

    const auto readerBytes = Hex("FF FF FF FF");
    CBinaryReader reader(readerBytes);
    Array<int32_t> numbers;
    bool missing = false;
    // ReadValue lets the original exception out. Decoding the same flaw inside a message by id
    // wraps it in a text that names the message type.
    EXPECT_THROW(Converter::ReadValue(reader, numbers, missing), std::overflow_error);

    // The count is -2 here, so the rule for dictionaries covers more than the null marker -1.
    const auto dictReaderBytes = Hex("FE FF FF FF");
    CBinaryReader dictReader(dictReaderBytes);
    OrderedDictionary<EColour, std::string> names;
    Converter::ReadValue(dictReader, names, missing);
    EXPECT_TRUE(names.empty());
}

TEST_F(BinaryConverter, DecodeFailuresAreReportedWithTheTypeName) {
    // A negative array count and a repeated dictionary key fail the whole message.
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
    };
    // Build the prefix up to Bytes (an empty array), then a broken Numbers count.
    CBinaryWriter w;
    // A default AllKinds supplies valid bytes for the fields in front of the damaged one, so that
    // the decoder reaches the flaw without stumbling earlier.
    AllKinds prefix;
    Converter::WriteObject(w, &prefix);
    std::vector<uint8_t> all = w.TakeBytes();
    // The encoding of an empty AllKinds ends with Bytes 0, Numbers 0, Inners 0, Names 0, Record 01.
    const std::size_t numbersAt = all.size() - 1 - 4 - 4 - 4;
    // Drops the last 13 bytes and writes them anew: Numbers with count -1, then empty Inners and
    // Names and a null Record. Only the count of Numbers is wrong.
    std::vector<uint8_t> negativeArray(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(numbersAt));
    for (uint8_t b : Hex("FF FF FF FF 00 00 00 00 00 00 00 00 01"))
        negativeArray.push_back(b);
    // Keeps eight bytes more, the empty Numbers and Inners. Names then gets two entries, both with
    // key 01 and empty text, followed by the null Record. The second entry is what fails.
    std::vector<uint8_t> duplicateKey(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(numbersAt + 8));
    for (uint8_t b : Hex("02 00 00 00 01 00 00 00 00 01 00 00 00 00 01"))
        duplicateKey.push_back(b);

    for (const Case& c : {Case{"negative array count", negativeArray}, Case{"repeated key", duplicateKey}}) {
        try {
            (void)Converter::Deserialize(c.Bytes, *InitializeTestRegistry(), TestDefiner::Kinds, false);
            ADD_FAILURE() << c.Name << " decoded";
        } catch (const std::runtime_error& e) {
            // rfind with position 0 tests for a prefix. The text after it comes from the inner
            // exception and differs between the two cases, so only the common part is compared.
            EXPECT_EQ(std::string(e.what()).rfind(
                          "Failed to deserialize: AllKinds. isProtoBuf : False exception: ", 0),
                      0u)
                << c.Name << ": " << e.what();
        }
    }
}

TEST_F(BinaryConverter, DeserializeByIdFindsTheHandlersParameterType) {
    auto decoded = Converter::Deserialize(Hex("00 02 00 00 00 00 00 00 00 00 00 00 00"),
                                          *InitializeTestRegistry(), TestDefiner::Golden, false);
    // Deserialize returns a base pointer. The dynamic_cast checks that the id really led to a
    // GoldenMessage, which a static_cast would take for granted.
    auto* golden = dynamic_cast<GoldenMessage*>(decoded.get());
    ASSERT_NE(golden, nullptr);
    EXPECT_EQ(golden->Level, 2);

    // A handler without parameter: nothing to decode into.
    EXPECT_EQ(Converter::Deserialize(Hex("00"), *InitializeTestRegistry(), TestDefiner::Empty, false),
              nullptr);

    // An unknown id throws, unlike a known handler without a parameter, which quietly gives null.
    // Callers can therefore tell the two apart. An id with an enum name is reported by that name,
    // any other by its number.
    for (auto [id, text] : {std::pair{EProtocolID{12345}, "protocolMethod is null - 12345"},
                            std::pair{EProtocolID::None, "protocolMethod is null - None"}}) {
        try {
            (void)Converter::Deserialize(Hex("00"), *InitializeTestRegistry(), id, false);
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), text);
        }
    }
}

TEST_F(BinaryConverter, SerializeFailuresCarryTheMessageTypeName) {
    AllKinds m;
    m.Letter = u'\xD800';  // a lone surrogate has no UTF-8 form
    // The failure is also printed to standard output while Serialize runs, so capturing has to
    // start before the call. GetCapturedStdout ends the capture and must be reached before another
    // one starts.
    testing::internal::CaptureStdout();
    try {
        (void)Converter::Serialize(m);
        ADD_FAILURE() << "encoded a lone surrogate";
    } catch (const std::runtime_error& e) {
        // The exception text ends in a carriage return and a line feed, the printed line in a line
        // feed alone. Both are compared exactly.
        EXPECT_STREQ(e.what(),
                     "Failed to serialize: AllKinds. exception: Surrogate characters are not allowed.\r\n");
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ProtocolID : 10003 Exception : Surrogate characters are not allowed.\n");
}

TEST_F(BinaryConverter, RecursiveTypeIsPreparedOnceAndEncodesRecursively) {
    const CPreparedType* node = CPreparedType::Prepare<TreeNode>();
    ASSERT_EQ(node->PreparedFields().size(), 2u);
    const CPreparedType* children = node->PreparedFields()[1].PreparedType();
    ASSERT_EQ(children->ElementTypes().size(), 1u);
    // The list of children points back to the same prepared object as the node, so the description
    // of the type is a cycle. Code that walks prepared types must not expect the walk to end by
    // itself.
    EXPECT_EQ(children->ElementTypes()[0], node);

    TreeMessage m;
    m.Root = TreeNode{1, {TreeNode{2, {}}, std::nullopt}};
    std::vector<uint8_t> bytes = Converter::Serialize(m);
    // Flags for message and root, Value 1 and child count 2; then the first child with its flag,
    // Value 2 and count 0; then 01 for the null second child.
    EXPECT_EQ(ToHex(bytes), "00 00 01 00 00 00 02 00 00 00 00 02 00 00 00 00 00 00 00 01");
    auto d = DecodeAs<TreeMessage>(bytes);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Root, m.Root);
}

TEST_F(BinaryConverter, DeepNestingIsRefusedInsteadOfExhaustingTheStack) {
    std::vector<uint8_t> bytes = {0};
    // Each round adds nine bytes for one node: its flag, a zero Value and a child count of 1,
    // which makes the next round its child. Decoding recurses once for each node, so the depth has
    // to be limited before the stack runs out.
    for (int i = 0; i < 10000; ++i)
        for (uint8_t b : Hex("00 00 00 00 00 01 00 00 00"))
            bytes.push_back(b);
    EXPECT_THROW((void)Converter::Deserialize(bytes, *InitializeTestRegistry(), TestDefiner::Tree, false),
                 std::runtime_error);
}

TEST_F(BinaryConverter, RecordsNestUpToTheLimitAndEachMessageCountsAfresh) {
    // The message is depth 1 and its root depth 2, so 63 nested nodes reach depth 64, the last allowed.
    auto chain = [](int nodes) {
        // Builds a chain in which each node is the only child of the one before. A node's null
        // flag is written ahead of its own round: the root's here, a child's as the fifth byte
        // after its parent's count.
        std::vector<uint8_t> bytes = {0, 0};  // the message, its root present
        for (int i = 0; i < nodes; ++i) {
            for (uint8_t b : Hex("07 00 00 00"))  // Value
                bytes.push_back(b);
            for (uint8_t b : Hex(i + 1 < nodes ? "01 00 00 00 00" : "00 00 00 00"))  // one child, or none
                bytes.push_back(b);
        }
        return bytes;
    };
    // The first round ends with a throw from deep inside the recursion. The second round decodes
    // only if the depth count was reset after that failure too, not just after a normal return.
    for (int round = 0; round < 2; ++round) {
        auto deepest = DecodeAs<TreeMessage>(chain(63));
        ASSERT_TRUE(deepest);
        EXPECT_FALSE(deepest->IsDataMissing());
        // One node more reaches depth 65. DecodeAs passes on the plain length_error, a
        // logic_error; the lookup by id in the test above reports excess depth as a runtime_error
        // instead.
        EXPECT_THROW((void)DecodeAs<TreeMessage>(chain(64)), std::length_error);
    }
}

TEST_F(BinaryConverter, EachTopLevelReadHasItsOwnCollectionLimit) {
    // A million null records take about 48 MB once decoded: one read fits the 64 MiB limit, and so
    // does the next one, which is another message.
    std::vector<uint8_t> bytes = Hex("40 42 0F 00");
    // The count 0x000F4240 is 1000000, with one null flag for each record. Two reads together
    // would need about 96 MB, so the second succeeds only if the limit starts anew for each read.
    bytes.resize(bytes.size() + 1000000, 0x01);
    for (int read = 0; read < 2; ++read) {
        CBinaryReader reader(bytes);
        std::vector<std::optional<Inner>> records;
        bool missing = false;
        Converter::ReadValue(reader, records, missing);
        EXPECT_EQ(records.size(), 1000000u) << read;
        EXPECT_FALSE(missing) << read;
    }
}

TEST_F(BinaryConverter, ShortTextsDecodeAlikeWhateverFollowsThem) {
    // Texts of up to 15 bytes are copied inline when 15 bytes follow their count, and by the general
    // path otherwise: every length, with a flaw at every position or none, and 0 to 16 bytes behind.
    for (std::size_t length = 0; length <= 17; ++length) {
        for (std::size_t flaw = 0; flaw <= length; ++flaw) {  // `length`: no flaw
            std::vector<uint8_t> text(length, 'n');
            // 0xC3 opens a two-byte sequence that an 'n' or the end of the text breaks off, and
            // 0x80 continues a sequence that never began. Both are ill-formed, so the decoded text
            // differs in length from the input.
            if (flaw < length) text[flaw] = flaw % 2 == 0 ? 0xC3 : 0x80;
            // The reference result comes from the text alone, so it cannot depend on what stands
            // behind it in the buffer.
            const std::string expected = ::bytes::Utf8::Decode(text);
            for (std::size_t behind = 0; behind <= 16; ++behind) {
                // Behind the text, bytes that are not ASCII: they must not count as the text's.
                std::vector<uint8_t> bytes(4 + length + behind, 0xE2);
                const auto count = static_cast<int32_t>(length);
                std::memcpy(bytes.data(), &count, 4);
                std::copy(text.begin(), text.end(), bytes.begin() + 4);
                CBinaryReader reader(bytes);
                std::string value = "stale";
                bool missing = false;
                Converter::ReadValue(reader, value, missing);
                ASSERT_EQ(value, expected)
                    << "length " << length << ", flaw " << flaw << ", behind " << behind;
                // Even if more bytes are copied at once than the text has, the reader may advance
                // only by the count and the text itself, or the next field would start too late.
                EXPECT_EQ(reader.Position(), 4 + length);
                EXPECT_FALSE(missing);
            }
        }
    }
}

TEST_F(BinaryConverter, AFixedWidthRunCutAnywhereKeepsTheFieldsBeforeTheCut) {
    // The fields from Flag to When are all of fixed width and are checked as one run of 67 bytes; cut
    // inside it, every field whose bytes all arrived keeps its value and the others are zero.
    const AllKinds m = WithFixedWidthFields();
    // Holds the whole message, so even the longest cut below, which keeps the full run, still
    // lacks the fields from Letter on and is marked as incomplete.
    const std::vector<uint8_t> bytes = Converter::Serialize(m);
    // Each field's width, and whether the decoded field holds the value sent or zero.
    const std::vector<std::pair<std::size_t, std::function<bool(const AllKinds&, bool)>>> fields = {
        {1, [&](const AllKinds& d, bool sent) { return d.Flag == (sent && m.Flag); }},
        {1, [&](const AllKinds& d, bool sent) { return d.S8 == (sent ? m.S8 : 0); }},
        {1, [&](const AllKinds& d, bool sent) { return d.U8 == (sent ? m.U8 : 0); }},
        {2, [&](const AllKinds& d, bool sent) { return d.S16 == (sent ? m.S16 : 0); }},
        {2, [&](const AllKinds& d, bool sent) { return d.U16 == (sent ? m.U16 : 0); }},
        {4, [&](const AllKinds& d, bool sent) { return d.S32 == (sent ? m.S32 : 0); }},
        {4, [&](const AllKinds& d, bool sent) { return d.U32 == (sent ? m.U32 : 0u); }},
        {8, [&](const AllKinds& d, bool sent) { return d.S64 == (sent ? m.S64 : 0); }},
        {8, [&](const AllKinds& d, bool sent) { return d.U64 == (sent ? m.U64 : 0u); }},
        {4, [&](const AllKinds& d, bool sent) { return d.F32 == (sent ? m.F32 : 0.0f); }},
        {8, [&](const AllKinds& d, bool sent) { return d.F64 == (sent ? m.F64 : 0.0); }},
        {16, [&](const AllKinds& d, bool sent) { return d.Money == (sent ? m.Money : Decimal{}); }},
        {8, [&](const AllKinds& d, bool sent) { return d.When == (sent ? m.When : DateTime{}); }},
    };
    // A cut of 1 leaves just the null flag and a cut of 68 the complete run.
    for (std::size_t cut = 1; cut <= 1 + 67; ++cut) {
        auto d = DecodeAs<AllKinds>(std::span<const uint8_t>(bytes.data(), cut));
        ASSERT_TRUE(d) << cut;
        EXPECT_TRUE(d->IsDataMissing()) << cut;
        std::size_t end = 1;  // after the null flag
        for (std::size_t i = 0; i < fields.size(); ++i) {
            end += fields[i].first;
            // A field counts as sent when its last byte lies within the cut. With cut 5, Flag, S8
            // and U8 end at 2, 3 and 4 and keep their values; S16 ends at 6 and must be zero
            // although one of its bytes arrived.
            EXPECT_TRUE(fields[i].second(*d, end <= cut)) << "field " << i << ", cut " << cut;
        }
    }
}

TEST_F(BinaryConverter, InvalidTicksAndDecimalFlagsFail) {
    bool missing = false;
    DateTime when;
    const auto ticksBytes = Hex("FF FF FF FF FF FF FF FF");
    CBinaryReader ticks(ticksBytes);
    // These bytes are complete, so this is not a case for zeros and a mark: a value outside the
    // type's range throws, even though the width is right.
    EXPECT_THROW(Converter::ReadValue(ticks, when, missing), std::out_of_range);
    Decimal money;
    const auto flagsBytes = Hex("00 00 00 00 00 00 00 00 00 00 00 00 01 00 1D 00");
    CBinaryReader flags(flagsBytes);  // scale 29
    EXPECT_THROW(Converter::ReadValue(flags, money, missing), std::invalid_argument);
}

TEST_F(BinaryConverter, TextDecodesIllFormedUtf8AsReplacementCharacters) {
    // The number of replacement characters follows how far a sequence was valid. E2 82 is a proper
    // beginning, so the pair gives one. ED A0 and C0 80 can begin no valid sequence, so each of
    // their bytes is replaced by itself.
    const std::pair<const char*, const char*> cases[] = {
        {"03 00 00 00 41 42 43", "ABC"},
        {"02 00 00 00 C3 A9", "\xC3\xA9"},
        {"01 00 00 00 FF", "\xEF\xBF\xBD"},
        {"03 00 00 00 E2 82 41",
         "\xEF\xBF\xBD"
         "A"},  // cut sequence: one replacement, then A
        {"03 00 00 00 ED A0 80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // encoded surrogate
        {"04 00 00 00 F0 9F 98 80", "\xF0\x9F\x98\x80"},
        {"02 00 00 00 C0 80", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong
    };
    for (auto [hex, text] : cases) {
        const auto readerBytes = Hex(hex);
        CBinaryReader reader(readerBytes);
        std::string value;
        bool missing = false;
        Converter::ReadValue(reader, value, missing);
        EXPECT_EQ(value, text) << hex;
    }
}

TEST_F(BinaryConverter, CharReadNeedsTwoBytesThenDecodesOneCharacter) {
    struct Case {
        const char* Hex;
        char16_t Value;
        bool Ok;
        std::size_t Consumed;
    };
    // Two bytes must be available even when the character takes one: a lone 41 is refused and
    // stays unread, while 41 42 gives A and consumes one byte. Ill-formed input is not a failed
    // read; it returns true with U+FFFD and consumes one or two bytes here.
    const Case cases[] = {
        {"41", 0, false, 0},           {"41 42", u'A', true, 1},
        {"C3 A9", u'\u00E9', true, 2}, {"E2 82 AC", u'\u20AC', true, 3},
        {"E2 82", 0xFFFD, true, 2},    {"FF 41", 0xFFFD, true, 1},
    };
    for (const Case& c : cases) {
        const auto readerBytes = Hex(c.Hex);
        CBinaryReader reader(readerBytes);
        // Starts at 1 so that the expected 0 proves that a refused read clears the value.
        char16_t value = 1;
        EXPECT_EQ(CExtensionMethod::Read(reader, value), c.Ok) << c.Hex;
        EXPECT_EQ(value, c.Value) << c.Hex;
        EXPECT_EQ(reader.Position(), c.Consumed) << c.Hex;
    }
}

TEST_F(BinaryConverter, TolerantReadsConsumeNothingWhenShort) {
    const auto readerBytes = Hex("01 02 03");
    CBinaryReader reader(readerBytes);
    int32_t i = 9;
    // At this level a short read leaves its bytes for the next one: the int needs four of three
    // bytes and fails, then the short takes 01 02. Decoding a whole message is stricter, since
    // there a short read ends the data for all later fields.
    EXPECT_FALSE(CExtensionMethod::Read(reader, i));
    EXPECT_EQ(i, 0);
    EXPECT_EQ(CExtensionMethod::GetRemainSize(reader), 3);
    int16_t s = 0;
    EXPECT_TRUE(CExtensionMethod::Read(reader, s));
    EXPECT_EQ(s, 0x0201);
    std::string text = "x";
    const auto shortTextBytes = Hex("05 00 00 00 41");
    CBinaryReader shortText(shortTextBytes);
    EXPECT_FALSE(CExtensionMethod::Read(shortText, text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(shortText.Position(), 4u);  // the count stays consumed
}

TEST_F(BinaryConverter, TruncationAtEveryOffsetGivesMarkedCompletedMessages) {
    AllKinds m;
    m.Flag = true;
    m.S64 = -1;
    m.MaybeInt = 3;
    m.Text = "abc";
    m.Bytes = {1, 2, 3};
    m.Numbers = {4, 5};
    m.Inners = {Inner{1, "a"}, Inner{2, "b"}};
    m.Names.Add(EColour::Red, "r");
    m.Names.Add(EColour::Blue, "b");
    m.Record = Inner{3, "c"};
    const std::vector<uint8_t> bytes = Converter::Serialize(m);
    // A cut before the first byte leaves no data, which is an error rather than a message.
    EXPECT_THROW((void)DecodeAs<AllKinds>(std::span<const uint8_t>(bytes.data(), 0)), std::invalid_argument);
    // Record comes last and holds text, so even the last byte belongs to a field and every cut
    // loses something. That is why the mark is expected at each offset.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        std::span<const uint8_t> part(bytes.data(), cut);
        auto d = DecodeAs<AllKinds>(part);
        ASSERT_TRUE(d) << cut;
        EXPECT_TRUE(d->IsDataMissing()) << cut;
        // The completed message is a whole message again.
        auto again = DecodeAs<AllKinds>(Converter::Serialize(*d));
        ASSERT_TRUE(again) << cut;
        // The mark is not part of the bytes. Once a completed message is encoded again, its
        // filled-in zeros look like sent values and the receiver cannot tell that data was lost.
        EXPECT_FALSE(again->IsDataMissing()) << cut;
        // Byte 0 is the null flag and byte 1 is Flag, so from a cut of 2 on the field has arrived
        // whole.
        if (cut >= 2) {
            EXPECT_TRUE(d->Flag) << cut;
        }  // a field before the cut keeps its value
    }
    auto whole = DecodeAs<AllKinds>(bytes);
    EXPECT_FALSE(whole->IsDataMissing());
}

}  // namespace
}  // namespace test_protocol
