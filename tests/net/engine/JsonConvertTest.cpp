/*
 * Pins down how JsonConvert turns values into JSON text and back. The sample types list their
 * members in Fields(), which sets the names and the order of the output, and EnumInfo<EGroup>
 * supplies the enumerator names accepted on reading. Most tests compare exact text, then read text
 * back and check the members. Together they separate three outcomes of reading: a converted value,
 * a default for text that is not JSON, and a CJsonError for valid JSON that does not fit the
 * target type.
 */
#include "net/engine/JsonConvert.h"

#include <gtest/gtest.h>

#include "net/engine/CPreparedField.h"

using VRAX::Engine::NetworkCommon::DateTime;
using VRAX::Engine::NetworkCommon::Field;
using VRAX::Engine::Utility::CJsonError;
using VRAX::Engine::Utility::JsonConvert;

namespace {

// Review is not zero, which lets Everything use it as a default that differs from a zeroed value.
enum class EGroup : std::int32_t { None = 0, Dev = 1, QA = 2, Review = 3, Release = 4 };

struct Request {
    std::string BuildVersionString;
    std::int32_t StoreType = 0;
    std::int32_t ResourceVersion = 0;
    std::int32_t ForcedServerGroupType = 0;

    static constexpr auto Fields() {
        return std::tuple{Field("BuildVersionString", &Request::BuildVersionString),
                          Field("StoreType", &Request::StoreType),
                          Field("ResourceVersion", &Request::ResourceVersion),
                          Field("ForcedServerGroupType", &Request::ForcedServerGroupType)};
    }
};

struct Inner {
    std::int16_t Level = 0;
    static constexpr auto Fields() { return std::tuple{Field("Level", &Inner::Level)}; }
};

// Holds one member for each kind of value under test. Letter, Group and Name start with
// distinctive values, so a test can tell a member that was never touched from one that was set to
// zero.
struct Everything {
    bool Flag = false;
    std::uint8_t Small = 0;
    std::int64_t Big = 0;
    double Ratio = 0;
    char Letter = 'a';
    EGroup Group = EGroup::Review;
    std::string Name = "constructor";
    std::optional<std::string> Nick;
    std::optional<std::int32_t> Count;
    std::vector<std::int32_t> Ids;
    std::map<std::int32_t, std::string> ByKey;
    std::pair<std::string, std::int32_t> Pair;
    Inner Child;
    std::vector<Inner> Children;

    // The order of this list is the order of the JSON members, and the expected text in
    // WritesEveryKindOfValue depends on it.
    static constexpr auto Fields() {
        return std::tuple{Field("Flag", &Everything::Flag),     Field("Small", &Everything::Small),
                          Field("Big", &Everything::Big),       Field("Ratio", &Everything::Ratio),
                          Field("Letter", &Everything::Letter), Field("Group", &Everything::Group),
                          Field("Name", &Everything::Name),     Field("Nick", &Everything::Nick),
                          Field("Count", &Everything::Count),   Field("Ids", &Everything::Ids),
                          Field("ByKey", &Everything::ByKey),   Field("Pair", &Everything::Pair),
                          Field("Child", &Everything::Child),   Field("Children", &Everything::Children)};
    }
};

// A type of the field encoding: it lists its fields once, for the wire and for JSON alike.
struct Record {
    [[maybe_unused]] static constexpr std::string_view FullName = "Test.Record";
    std::int32_t Level = 0;
    std::string Name;
    std::optional<Inner> Child;
    static constexpr auto Fields() {
        return std::tuple{Field("Level", &Record::Level), Field("Name", &Record::Name),
                          Field("Child", &Record::Child)};
    }
};

// A small object with just an enumeration, so the tests can vary how Group is spelled without
// other members in the text.
struct Holder {
    EGroup Group = EGroup::None;
    static constexpr auto Fields() { return std::tuple{Field("Group", &Holder::Group)}; }
};

}  // namespace

template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<EGroup> {
    [[maybe_unused]] static constexpr std::string_view FullName = "Test.EGroup";
    // The array size is written by hand: a new enumerator needs a row here and a larger count, and
    // more rows than the count do not compile.
    static constexpr std::array<EnumMember<EGroup>, 5> Members{{
        {EGroup::None, "None"},
        {EGroup::Dev, "Dev"},
        {EGroup::QA, "QA"},
        {EGroup::Review, "Review"},
        {EGroup::Release, "Release"},
    }};
};

TEST(JsonConvert, WritesTheRequestOnOneLineInDeclarationOrder) {
    const Request request{"1.02.03.000004", 1, 5, 0};
    EXPECT_EQ(
        JsonConvert::Serialize(request),
        R"({"BuildVersionString":"1.02.03.000004","StoreType":1,"ResourceVersion":5,"ForcedServerGroupType":0})");
}

// Covers forms that are easy to break: a uint8 is written as a number and not as a character, an
// enumeration as its number (Release gives 4), an unset optional as null instead of being left
// out, and a pair as an object with Key and Value.
TEST(JsonConvert, WritesEveryKindOfValue) {
    Everything value;
    value.Flag = true;
    value.Small = 255;
    // The lowest int64 is computed because 9223372036854775808 does not fit in a signed 64-bit
    // literal, and the minus sign is applied only afterwards.
    value.Big = -9223372036854775807 - 1;
    value.Ratio = 0.1;
    value.Letter = '"';
    value.Group = EGroup::Release;
    value.Name = "x";
    value.Count = 7;
    value.Ids = {3, 1, 2};
    // std::map sorts by key, so the entries come out as 1, 2 although 2 is given first. Ids is a
    // vector and keeps 3, 1, 2.
    value.ByKey = {{2, "b"}, {1, "a"}};
    value.Pair = {"k", 9};
    value.Child.Level = -3;
    value.Children = {Inner{1}, Inner{2}};
    EXPECT_EQ(*JsonConvert::Serialize(value),
              R"({"Flag":true,"Small":255,"Big":-9223372036854775808,"Ratio":0.1,"Letter":"\"","Group":4,)"
              R"("Name":"x","Nick":null,"Count":7,"Ids":[3,1,2],"ByKey":{"1":"a","2":"b"},)"
              R"("Pair":{"Key":"k","Value":9},"Child":{"Level":-3},"Children":[{"Level":1},{"Level":2}]})");
}

TEST(JsonConvert, NoObjectGivesNoText) {
    // The pointer is typed so that Serialize sees a missing Request. The result is an empty
    // optional, which is different from the JSON text null.
    const Request* none = nullptr;
    EXPECT_EQ(JsonConvert::Serialize(none), std::nullopt);
    EXPECT_EQ(JsonConvert::Serialize(std::optional<Request>{}), std::nullopt);
    EXPECT_EQ(JsonConvert::Serialize(std::optional<int>{}), std::nullopt);
    // A value that is not an object is written as its JSON value.
    EXPECT_EQ(JsonConvert::Serialize(42), "42");
    EXPECT_EQ(JsonConvert::Serialize(std::string("a")), "\"a\"");
}

TEST(JsonConvert, EscapesStringsAndReadsThemBack) {
    struct Case {
        std::string text;
        std::string json;
    };
    const Case cases[] = {
        {"say \"hi\"\\now\n", R"("say \"hi\"\\now\n")"},
        {"\b\f\r\t", R"("\b\f\r\t")"},
        {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
        {"caf\xc3\xa9 / <tag>", "\"caf\xc3\xa9 / <tag>\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonConvert::Serialize(c.text), c.json);
        EXPECT_EQ(JsonConvert::Deserialize<std::string>(c.json), c.text);
    }
}

TEST(JsonConvert, WritesNumbersInTheShortestRoundTripForm) {
    // One third needs 16 digits to read back as the same double, 1e21 switches to exponent form
    // with a capital E and an explicit plus, and zero has no decimal point.
    const std::pair<double, const char*> cases[] = {
        {0.1, "0.1"}, {1.0 / 3.0, "0.3333333333333333"}, {-2.5, "-2.5"}, {1e21, "1E+21"}, {0.0, "0"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(JsonConvert::Serialize(value), text);
        EXPECT_EQ(JsonConvert::Deserialize<double>(text), value);
    }
    EXPECT_EQ(JsonConvert::Serialize(1.5f), "1.5");
    // JSON has no NaN, so it becomes null. It stays out of the loop above because NaN never
    // compares equal to itself, so the read-back check there could not hold.
    EXPECT_EQ(JsonConvert::Serialize(std::numeric_limits<double>::quiet_NaN()), "null");
}

TEST(JsonConvert, RoundTripsEveryKindOfValue) {
    Everything value;
    value.Flag = true;
    value.Small = 200;
    value.Big = 1234567890123;
    value.Ratio = 2.75;
    value.Letter = 'z';
    value.Group = EGroup::Dev;
    value.Name = "n";
    value.Nick = "nick";
    value.Count = -1;
    value.Ids = {5};
    value.ByKey = {{1, "one"}, {2, "two"}};
    value.Pair = {"p", 3};
    value.Child.Level = 12;
    value.Children = {Inner{7}};
    const Everything back = JsonConvert::Deserialize<Everything>(*JsonConvert::Serialize(value));
    // Everything has no operator==, so the two texts are compared instead. ByKey and Nick are then
    // also checked directly on the object that was read.
    EXPECT_EQ(*JsonConvert::Serialize(back), *JsonConvert::Serialize(value));
    EXPECT_EQ(back.ByKey.at(2), "two");
    EXPECT_EQ(back.Nick, "nick");
}

// The number 4, the text "4" and the name "Release" all give the same enumerator. Names must match
// exactly, so an unknown name and a name in the wrong case both throw.
TEST(JsonConvert, EnumerationsReadFromNumberOrMemberName) {
    EXPECT_EQ(JsonConvert::Deserialize<Holder>(R"({"Group":4})").Group, EGroup::Release);
    EXPECT_EQ(JsonConvert::Deserialize<Holder>(R"({"Group":"Release"})").Group, EGroup::Release);
    EXPECT_EQ(JsonConvert::Deserialize<Holder>(R"({"Group":"4"})").Group, EGroup::Release);
    EXPECT_THROW((void)JsonConvert::Deserialize<Holder>(R"({"Group":"Production"})"), CJsonError);
    EXPECT_THROW((void)JsonConvert::Deserialize<Holder>(R"({"Group":"release"})"), CJsonError);
}

// Member names are case-sensitive: "name" counts as an extra, like "Unknown", and leaves Name at
// its constructor value.
TEST(JsonConvert, MissingMembersKeepConstructorValuesAndExtrasAreIgnored) {
    const auto value =
        JsonConvert::Deserialize<Everything>(R"({"Small":9,"Unknown":[1,2],"name":"wrong case"})");
    EXPECT_EQ(value.Small, 9);
    EXPECT_EQ(value.Name, "constructor");
    EXPECT_EQ(value.Group, EGroup::Review);
    EXPECT_EQ(value.Letter, 'a');
}

TEST(JsonConvert, TextFieldsTakeNumbersAndBooleansAsText) {
    EXPECT_EQ(JsonConvert::Deserialize<Everything>(R"({"Name":42})").Name, "42");
    // A boolean becomes text with a capital letter, unlike the JSON literal true.
    EXPECT_EQ(JsonConvert::Deserialize<Everything>(R"({"Name":true})").Name, "True");
    EXPECT_EQ(JsonConvert::Deserialize<Everything>(R"({"Name":-7})").Name, "-7");
    EXPECT_EQ(JsonConvert::Deserialize<Everything>(R"({"Name":null})").Name, "");
}

TEST(JsonConvert, NumbersConvertWithRangeChecks) {
    EXPECT_EQ(JsonConvert::Deserialize<Everything>(R"({"Small":"12"})").Small, 12);
    EXPECT_EQ(JsonConvert::Deserialize<Everything>(R"({"Small":true})").Small, 1);
    EXPECT_EQ(JsonConvert::Deserialize<Everything>(R"({"Flag":1})").Flag, true);
    EXPECT_EQ(JsonConvert::Deserialize<Everything>(R"({"Flag":"False"})").Flag, false);
    // The value is 1844674407.3709551615, which rounds to 1844674407. The digits before the
    // exponent are too large for an int64, so only the scaled result may be range-checked.
    EXPECT_EQ(JsonConvert::Deserialize<Everything>(R"({"Big":18446744073709551615e-10})").Big, 1844674407);
    EXPECT_EQ(JsonConvert::Deserialize<Everything>(R"({"Small":2.5})").Small, 2);  // halves to even
    EXPECT_EQ(JsonConvert::Deserialize<Everything>(R"({"Count":null})").Count, std::nullopt);
    // The numeric cases sit just outside the range: 256 and -1 for a uint8, and one more than the
    // largest int64. The others have the wrong shape or text, such as an array for an object or
    // two characters for a char.
    for (const char* bad : {R"({"Small":256})", R"({"Small":-1})", R"({"Small":"abc"})",
                            R"({"Big":9223372036854775808})", R"({"Flag":"yes"})", R"({"Child":[1]})",
                            R"({"Ids":{"a":1}})", R"({"Letter":"ab"})", R"({"Pair":3})"}) {
        EXPECT_THROW((void)JsonConvert::Deserialize<Everything>(bad), CJsonError) << bad;
    }
}

TEST(JsonConvert, DictionaryKeysAreWrittenAsTextAndReadBack) {
    const std::map<std::int32_t, std::int32_t> map = {{1, 10}, {2, 20}};
    EXPECT_EQ(JsonConvert::Serialize(map), R"({"1":10,"2":20})");
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((JsonConvert::Deserialize<std::map<std::int32_t, std::int32_t>>(R"({"1":10,"2":20})")), map);
    const std::map<EGroup, bool> byGroup = {{EGroup::QA, true}};
    // An enumeration key is written as its number, "2" for QA, while reading also accepts the
    // name, as the next check shows.
    EXPECT_EQ(JsonConvert::Serialize(byGroup), R"({"2":true})");
    EXPECT_EQ((JsonConvert::Deserialize<std::map<EGroup, bool>>(R"({"QA":true})")), byGroup);
    // Two names that read as the same key cannot both be added.
    EXPECT_THROW((void)(JsonConvert::Deserialize<std::map<std::int32_t, int>>(R"({"1":1,"01":2})")),
                 CJsonError);
}

TEST(JsonConvert, EngineCollectionsKeepTheirOrder) {
    using VRAX::Engine::NetworkCommon::Array;
    using VRAX::Engine::NetworkCommon::OrderedDictionary;
    // Key 2 is added before key 1 and must come out first, where a std::map would sort them. The
    // duplicate check still applies on reading: "1" and "+1" are the same int32 key.
    OrderedDictionary<std::int32_t, std::string> ordered;
    ordered.Add(2, "b");
    ordered.Add(1, "a");
    EXPECT_EQ(JsonConvert::Serialize(ordered), R"({"2":"b","1":"a"})");
    const auto back =
        JsonConvert::Deserialize<OrderedDictionary<std::int32_t, std::string>>(R"({"2":"b","1":"a"})");
    EXPECT_EQ(back, ordered);
    EXPECT_THROW((void)(JsonConvert::Deserialize<OrderedDictionary<std::int32_t, int>>(R"({"1":1,"+1":2})")),
                 CJsonError);

    // The braces list the elements 3 and -1; they are not a size and a fill value.
    const Array<std::int16_t> array{3, -1};
    EXPECT_EQ(JsonConvert::Serialize(array), "[3,-1]");
    EXPECT_EQ(JsonConvert::Deserialize<Array<std::int16_t>>("[3,-1]"), array);
}

TEST(JsonConvert, WireTypesUseTheirFieldList) {
    Record record;
    record.Level = 3;
    record.Name = "n";
    EXPECT_EQ(JsonConvert::Serialize(record), R"({"Level":3,"Name":"n","Child":null})");
    // Name is left out of the text on purpose, and the object given for Child must fill the
    // optional.
    const auto back = JsonConvert::Deserialize<Record>(R"({"Level":4,"Child":{"Level":5}})");
    EXPECT_EQ(back.Level, 4);
    // ASSERT ends the test here if Child is empty, because the next check dereferences it.
    ASSERT_TRUE(back.Child.has_value());
    EXPECT_EQ(back.Child->Level, 5);
}

TEST(JsonConvert, EmptyOrInvalidTextGivesTheDefaultWithoutError) {
    // Three of these are text that is cut short, is no JSON at all, or holds the byte 0xFF, which
    // never occurs in UTF-8. TryDeserialize reports such text as an empty optional, while
    // Deserialize returns a default-constructed object, so Name reads "constructor".
    for (const char* text : {"", "not json", "{\"Small\":", "{\"Name\":\"\xff\"}"}) {
        EXPECT_EQ(JsonConvert::TryDeserialize<Everything>(text), std::nullopt) << text;
        EXPECT_EQ(JsonConvert::Deserialize<Everything>(text).Name, "constructor");
    }
    EXPECT_EQ(JsonConvert::Deserialize<int>("nope"), 0);
    // Valid JSON of the wrong shape is a failure, not a default.
    EXPECT_THROW((void)JsonConvert::Deserialize<Everything>("[1,2]"), CJsonError);
}

TEST(JsonConvert, DateTimesUseTheRoundTripTextForm) {
    // 2024-02-29 13:05:09.1234567 UTC: whole days since 0001-01-01 (738944) in ticks, plus the time.
    const DateTime time{738944LL * 864000000000LL + (13 * 3600 + 5 * 60 + 9) * 10000000LL + 1234567};
    EXPECT_EQ(JsonConvert::Serialize(time), "\"2024-02-29T13:05:09.1234567Z\"");
    EXPECT_EQ(JsonConvert::Deserialize<std::optional<DateTime>>("\"2024-02-29T13:05:09.1234567Z\""), time);
    // The offset is taken off on reading: 15:05:09 at +02:00 is 13:05:09 UTC, the same tick count
    // as above.
    EXPECT_EQ(JsonConvert::Deserialize<DateTime>("\"2024-02-29T15:05:09.1234567+02:00\""), time);
    EXPECT_EQ(JsonConvert::Serialize(DateTime{0}), "\"0001-01-01T00:00:00.0000000Z\"");
    EXPECT_EQ(JsonConvert::Serialize(DateTime{DateTime::UnixEpochTicks}), "\"1970-01-01T00:00:00.0000000Z\"");
    EXPECT_EQ(JsonConvert::Deserialize<DateTime>("\"9999-12-31T23:59:59.9999999Z\"").Ticks,
              DateTime::MaxTicks);
    // In order: a day that February 2024 does not have, a time that the offset moves one hour
    // before tick 0, a space in place of the T, and a number where text is required.
    for (const char* bad :
         {"\"2024-02-30T00:00:00Z\"", "\"0001-01-01T00:00:00+01:00\"", "\"2024-02-29 13:05:09\"", "5"}) {
        EXPECT_THROW((void)JsonConvert::Deserialize<DateTime>(bad), CJsonError) << bad;
    }
}

TEST(JsonConvert, TextNestedDeeperThanTheLimitIsNotJson) {
    // nested(3, '[', ']') gives [[[]]], which is three levels deep.
    const auto nested = [](size_t depth, char open, char close) {
        return std::string(depth, open) + std::string(depth, close);
    };
    const size_t limit = JsonConvert::MaxDepth;
    // The boundary cases are built from MaxDepth and move with it, while 50000 and the runs of
    // 1000 and 10 are fixed. An enclosing object counts as a level, so it leaves room for limit -
    // 1 arrays. In the last case, a counter allowed to fall to -10 would peak at limit - 9 and
    // wrongly accept the text.
    const struct {
        std::string Text;
        bool Within;
    } cases[] = {
        {nested(limit, '[', ']'), true},
        {nested(limit + 1, '[', ']'), false},
        {nested(50000, '[', ']'), false},
        {"{\"a\":" + nested(limit - 1, '[', ']') + "}", true},
        {"{\"a\":" + nested(limit, '[', ']') + "}", false},
        // Brackets inside strings, escaped quotes included, do not count.
        {"[\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"]", true},
        // Closing more than was opened never makes room for deeper nesting later.
        {std::string(10, ']') + nested(limit + 1, '[', ']'), false},
    };
    for (const auto& c : cases) {
        // Only the first 60 characters go into a failure message, since one case is 100000
        // characters long.
        EXPECT_EQ(JsonConvert::IsWithinDepth(c.Text), c.Within) << c.Text.substr(0, 60);
        // This holds only because each case marked as within the limit is also valid JSON; a
        // malformed one would be discarded for another reason.
        EXPECT_EQ(JsonConvert::Parse(c.Text).is_discarded(), !c.Within) << c.Text.substr(0, 60);
    }
    // The outer pair makes 301 levels, and the result is the empty optional that text which is not
    // JSON gives.
    EXPECT_EQ(JsonConvert::TryDeserialize<std::vector<int32_t>>("[" + nested(300, '[', ']') + "]"),
              std::nullopt);
}
