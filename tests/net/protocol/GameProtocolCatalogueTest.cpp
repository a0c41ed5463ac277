/*
 * Checks the wire form of the game's requests and server messages: their ids and names in the
 * registry, fixed byte images, round trips, and decoding of data that was cut short. The tuples
 * C2GSMessageTypes and GS2CMessageTypes carry the message types into variadic templates, so the id
 * and round-trip checks run for each listed type. Elsewhere a message is filled by hand or by
 * Filled, Serialize turns it into bytes, and Deserialize reads them back with the registry and an
 * id that selects the type. A dynamic_cast then shows which type came out.
 */
#include <gtest/gtest.h>

#include "net/engine/CBinaryConverter.h"
#include "net/engine/CProtocolMethod.h"
#include "tests/net/protocol/CatalogueSupport.h"
#include "tests/support/Hex.h"

namespace catalogue_test {
using test_support::Hex;
using test_support::ToHex;
namespace {

namespace Converter = CBinaryConverter;
namespace Req = C2GSProtocolData;
namespace Ack = GS2CProtocolData;

// Sets up the registry before each test body, because a test such as GoldenByteImages serializes
// messages without asking for the registry itself. The helpers call the same function again, so it
// has to tolerate repeated calls.
class Catalogue : public ::testing::Test {
protected:
    void SetUp() override { InitializeCatalogueRegistry(); }
};

// The tuple pointer serves only to deduce the message types; callers pass null and it is not
// dereferenced. Ids must run without gaps in tuple order: with `first` at 10000, the fourth type
// must have 10003.
template <class... M>
void ExpectIdsRegistered(std::tuple<M...>*, const char* definer, int32_t first) {
    int32_t expected = first;
    // The pack becomes one braced list of id and name pairs, so an ordinary loop can count along
    // with it. An empty tuple would not compile here, as there would be no element to deduce the
    // type from.
    for (auto [id, fullName] : {std::pair{M::ProtocolData.ProtocolID, std::string_view(M::FullName)}...}) {
        EXPECT_EQ(ToInt(id), expected) << fullName;
        // The registry name joins the definer with the part after the plus sign, so a full name
        // ending in "+LoginReq" is expected as "C2GSProtocol.LoginReq". Without a plus sign, npos
        // + 1 wraps to 0 and the whole name is used.
        std::string name(fullName.substr(fullName.find('+') + 1));
        EXPECT_EQ(InitializeCatalogueRegistry()->FindProtocolName(id), std::string(definer) + "." + name);
        EXPECT_FALSE(InitializeCatalogueRegistry()->IsUnReSendableProtocol(id)) << name;
        ++expected;
    }
    (
        [] {
            // These checks need an object of each type, not just its id, so the lambda is expanded
            // and called once per message.
            M message;
            EXPECT_EQ(message.ProtocolID(), M::ProtocolData.ProtocolID) << M::FullName;
            EXPECT_FALSE(message.IsEncrypt()) << M::FullName;
            EXPECT_EQ(message.CompressibleSize(), 0u) << M::FullName;
            EXPECT_EQ(message.PreparedType(), CProtocolMethodManager::FindPreparedType(M::FullName));
        }(),
        ...);
}

TEST_F(Catalogue, EveryRequestAndServerMessageHasItsIdNameAndOptions) {
    ExpectIdsRegistered(static_cast<C2GSMessageTypes*>(nullptr), "C2GSProtocol", 10000);
    ExpectIdsRegistered(static_cast<GS2CMessageTypes*>(nullptr), "GS2CProtocol", 11000);
    // The id loop would accept a longer or shorter list, so the sizes are pinned separately. 25
    // requests from 10000 end at 10024, and 33 server messages from 11000 end at 11032.
    EXPECT_EQ(std::tuple_size_v<C2GSMessageTypes>, 25u);
    EXPECT_EQ(std::tuple_size_v<GS2CMessageTypes>, 33u);
}

TEST_F(Catalogue, AnIdComesFromTheDeclarationNotFromThePosition) {
    EXPECT_EQ(Ack::EquipCustomizeSetAck{}.ProtocolID(), EProtocolID{11024});
    EXPECT_EQ(Ack::NotifyCustomizeSetInfo{}.ProtocolID(), EProtocolID{11020});
    // The bytes hold no id, so the id argument alone decides the type. A wrong binding in the
    // registry shows up as a failed cast.
    auto decoded = Converter::Deserialize(Hex("00 00 00 00 00"), *InitializeCatalogueRegistry(),
                                          EProtocolID{11020}, false);
    EXPECT_NE(dynamic_cast<Ack::NotifyCustomizeSetInfo*>(decoded.get()), nullptr);
}

// Encode is a plain function pointer, which a lambda converts to only if it captures nothing. Hex
// is compared as text with the output of ToHex, so its upper-case digits and single spaces matter.
struct GoldenCase {
    const char* Name;
    std::vector<uint8_t> (*Encode)();
    const char* Hex;
};

// Round trips would still pass if the encoder and decoder changed in the same way; these fixed
// images would not. Integers are little-endian, and a string is its four-byte length followed by
// its characters, so "kr" is 02 00 00 00 6B 72.
TEST_F(Catalogue, GoldenByteImages) {
    const GoldenCase cases[] = {
        {"LoginReq",
         [] {
             // Fields that are not set here are still written, as zero values or empty strings.
             // They account for the run of zeros between the store type and the language code.
             Req::LoginReq m;
             m.PID = 1;
             m.AccessKey = "k";
             m.BuildVersion = "1.02.03.000004";
             m.StoreType = EStoreType::AOS;
             m.LanguageCode = "en";
             m.NetworkType = 2;
             return Converter::Serialize(m);
         },
         "00 01 00 00 00 00 00 00 00 01 00 00 00 6B 0E 00 00 00 31 2E 30 32 2E 30 33 2E 30 30 30 30 30 34 "
         "01 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 65 6E 00 00 00 00 02"},
        {"SearchRandomRoomReq with every optional unset",
         [] {
             // An unset optional takes a single 01 byte and no value. The four 01 bytes before
             // MapID are the room options' four optionals.
             Req::SearchRandomRoomReq m;
             m.RoomOptionsInfo.emplace();
             m.RoomOptionsInfo->RoomType = ERoomType::Normal;
             m.RoomOptionsInfo->RegionCode = "kr";
             m.RoomOptionsInfo->MapID = 3;
             m.RoomOptionsInfo->UsableMapIDList = {1};
             m.RoomOptionsInfo->DictAddOption.Add(ERoomAddOptionKey::RoomCode, "AB");
             return Converter::Serialize(m);
         },
         "00 00 01 02 00 00 00 6B 72 00 00 00 00 01 01 01 01 03 00 00 00 01 00 00 00 01 00 00 00 "
         "01 00 00 00 02 02 00 00 00 41 42"},
        {"CreateRoomReq with optionals set to 16 and false",
         [] {
             // A set optional is a 00 byte followed by its value: MaxUserCnt 16 is 00 10, IsOpen
             // false is 00 00 and IsIncludeAI true is 00 01. IsCustom stays unset and is a lone
             // 01.
             Req::CreateRoomReq m;
             m.RoomOptionsInfo.emplace();
             m.RoomOptionsInfo->MaxUserCnt = 16;
             m.RoomOptionsInfo->IsOpen = false;
             m.RoomOptionsInfo->IsIncludeAI = true;
             return Converter::Serialize(m);
         },
         "00 00 00 00 00 00 00 00 00 00 00 00 10 00 00 00 01 01 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"BuySkillAck with a 16-bit result code",
         [] {
             // The error code takes two bytes, unlike the one-byte enumerations in the other
             // cases. 9C FF read little-endian is 0xFF9C, which is -100 as a signed 16-bit number.
             Ack::BuySkillAck m;
             m.ErrorCode = EErrorCode::INVALID;
             return Converter::Serialize(m);
         },
         "00 9C FF"},
        {"NotifyRoomPropertyChanged without room master",
         [] {
             Ack::NotifyRoomPropertyChanged m;
             m.RoomID = 5;
             return Converter::Serialize(m);
         },
         "00 05 00 00 00 00 00 00 00 01 01"},
        {"NotifyStartGame", [] { return Converter::Serialize(Ack::NotifyStartGame{}); }, "00"},
        {"SearchRankingAck puts Score before Rank",
         [] {
             // The values 1, 2 and 3 differ so that swapping the two neighbouring four-byte fields
             // changes the image. Here 02, the score, comes before 03, the rank.
             Ack::SearchRankingAck m;
             m.RankingType = ERankingType::Daily;
             m.RankingSeasonRecordInfos.push_back(CRankingSeasonRecordInfo{1, 2, 3, "", ""});
             return Converter::Serialize(m);
         },
         "00 00 00 01 01 00 00 00 00 01 00 00 00 00 00 00 00 02 00 00 00 03 00 00 00 00 00 00 00 00 00 00 "
         "00"},
        {"NotifyRankingPrevSeasonResultInfo puts Rank before Score",
         [] {
             // The same score 2 and rank 3 as in the case above, but this record writes 03 first.
             // The two record types therefore cannot share one field order.
             Ack::NotifyRankingPrevSeasonResultInfo m;
             m.RankingType = ERankingType::RankPoint;
             CRankingPrevSeasonRecordInfo record;
             record.PID = 1;
             record.Score = 2;
             record.Rank = 3;
             m.RankingPrevSeasonRecordInfos.push_back(record);
             return Converter::Serialize(m);
         },
         "00 02 01 00 00 00 00 01 00 00 00 00 00 00 00 03 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00 01"},
        {"NotifyGiftBoxInfo with an expiration time",
         [] {
             // The expiration time is optional, so a 00 byte precedes its eight-byte tick count.
             // The Unix epoch is 621355968000000000 ticks of 100 nanoseconds, counted from the
             // start of year 1.
             Ack::NotifyGiftBoxInfo m;
             CGiftInfo gift;
             gift.GiftID = 7;
             gift.GiftType = EGiftType::SystemReward;
             gift.ItemType = EItemType::Gold;
             gift.ItemID = 1;
             gift.ItemAmount = 100;
             gift.ExpirationTime = DateTime{DateTime::UnixEpochTicks};
             m.GiftInfos.push_back(gift);
             return Converter::Serialize(m);
         },
         "00 01 00 00 00 00 07 00 00 00 00 00 00 00 01 01 01 00 00 00 64 00 00 00 00 00 00 00 "
         "00 00 80 B5 F7 F5 7F 9F 08"},
        {"CheatCommandReq",
         [] {
             // ItemID is added before ItemType although its key byte, 02, is the higher one. The
             // image keeps that order, so entries are written as they were added, not sorted by
             // key.
             Req::CheatCommandReq m;
             m.Command = ECheatCommand::ReceiveItem;
             m.Parameters.Add(ECheatKey::ItemID, "5");
             m.Parameters.Add(ECheatKey::ItemType, "1");
             return Converter::Serialize(m);
         },
         "00 01 02 00 00 00 02 01 00 00 00 35 01 01 00 00 00 31"},
        {"NotifyLeaveRoom",
         [] {
             Req::NotifyLeaveRoom m;
             m.Reason = ELeaveRoomReason::ClientClose;
             m.DetailReason = "TimeOut";
             return Converter::Serialize(m);
         },
         "00 03 07 00 00 00 54 69 6D 65 4F 75 74"},
    };
    for (const GoldenCase& c : cases)
        EXPECT_EQ(ToHex(c.Encode()), c.Hex) << c.Name;
}

TEST_F(Catalogue, UnsetOptionalsDecodeUnsetNotAsZero) {
    auto decoded = Converter::Deserialize(
        Hex("00 00 01 02 00 00 00 6B 72 00 00 00 00 01 01 01 01 03 00 00 00 00 00 00 00 00 00 00 00"),
        *InitializeCatalogueRegistry(), EProtocolID{10003}, false);
    auto* request = dynamic_cast<Req::SearchRandomRoomReq*>(decoded.get());
    ASSERT_NE(request, nullptr);
    ASSERT_TRUE(request->RoomOptionsInfo);
    EXPECT_FALSE(request->RoomOptionsInfo->MaxUserCnt.has_value());
    EXPECT_FALSE(request->RoomOptionsInfo->IsOpen.has_value());
    EXPECT_FALSE(request->RoomOptionsInfo->IsIncludeAI.has_value());
    EXPECT_FALSE(request->RoomOptionsInfo->IsCustom.has_value());
    EXPECT_EQ(request->RoomOptionsInfo->MapID, 3);
    // An unset optional is complete data; only input that ends too early may set this mark.
    EXPECT_FALSE(request->IsDataMissing());
}

template <class M>
void ExpectRoundTrip(FillMode mode) {
    const M original = Filled<M>(mode);
    const std::vector<uint8_t> bytes = Converter::Serialize(original);
    auto decoded =
        Converter::Deserialize(bytes, *InitializeCatalogueRegistry(), M::ProtocolData.ProtocolID, false);
    auto* typed = dynamic_cast<M*>(decoded.get());
    // A failed assertion leaves only this helper, so the fold in ExpectRoundTrips still goes on to
    // the remaining messages.
    ASSERT_NE(typed, nullptr) << M::FullName;
    EXPECT_FALSE(typed->IsDataMissing()) << M::FullName;
    EXPECT_TRUE(SameFields(*typed, original)) << M::FullName << " mode " << static_cast<int>(mode);
    // Encoding the decoded message again checks the result without relying on SameFields.
    EXPECT_EQ(Converter::Serialize(*typed), bytes) << M::FullName;
}

template <class... M>
void ExpectRoundTrips(std::tuple<M...>*) {
    // Three modes over 25 and 33 message types make 174 round trips.
    for (FillMode mode : {FillMode::Full, FillMode::NullablesAbsent, FillMode::AllAbsent})
        (ExpectRoundTrip<M>(mode), ...);
}

TEST_F(Catalogue, EveryMessageRoundTripsWithOptionalsPresentOrAbsent) {
    ExpectRoundTrips(static_cast<C2GSMessageTypes*>(nullptr));
    ExpectRoundTrips(static_cast<GS2CMessageTypes*>(nullptr));
}

TEST_F(Catalogue, AbsentOptionalsStayAbsentAfterARoundTrip) {
    auto original = Filled<Ack::NotifyRoomPropertyChanged>(FillMode::NullablesAbsent);
    // This mode must drop the optionals but keep the nested options object, or the checks on its
    // members below would have nothing to look into.
    ASSERT_TRUE(original.RoomOptionsInfo);
    auto decoded = Converter::Deserialize(Converter::Serialize(original), *InitializeCatalogueRegistry(),
                                          EProtocolID{11010}, false);
    auto* typed = dynamic_cast<Ack::NotifyRoomPropertyChanged*>(decoded.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_FALSE(typed->RoomMasterPID.has_value());
    EXPECT_FALSE(typed->RoomOptionsInfo->MaxUserCnt.has_value());
    EXPECT_FALSE(typed->RoomOptionsInfo->IsCustom.has_value());
}

/// Offsets where each top-level field of a message begins and ends in its encoding.
template <class M>
std::vector<std::pair<std::size_t, std::size_t>> FieldSpans(const M& message) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::size_t at = 1;  // after the null flag
    // Encodes each field by itself and adds up the sizes. The comma fold runs from left to right,
    // so `at` already holds the end of the previous field: two eight-byte fields give (1, 9) and
    // (9, 17). This needs Fields() to list the members in wire order.
    std::apply(
        [&](const auto&... field) {
            ((spans.emplace_back(at, at + Converter::Encode(message.*(field.Member)).size()),
              at = spans.back().second),
             ...);
        },
        M::Fields());
    return spans;
}

/// Field `index` of `decoded` equals that of `expected`.
template <class M>
bool FieldEquals(const M& decoded, const M& expected, std::size_t index) {
    std::size_t i = 0;
    bool equal = true;
    // The fold visits each field but compares only the one at `index`. An index past the last
    // field would leave `equal` true, so callers must stay within the field count.
    std::apply(
        [&](const auto&... field) {
            ((i++ == index ? (equal = decoded.*(field.Member) == expected.*(field.Member)) : false), ...);
        },
        M::Fields());
    return equal;
}

/// Cuts the message's data at every offset: no data at all is an error; every other cut gives a marked
/// message whose fields before the cut keep their values and whose fields after it are zero, empty or absent.
template <class M>
void ExpectTruncationCompletes(const M& original) {
    const std::vector<uint8_t> bytes = Converter::Serialize(original);
    const auto spans = FieldSpans(original);
    // The spans must cover the encoding exactly, otherwise the loop below would sort fields onto
    // the wrong side of a cut.
    ASSERT_EQ(spans.back().second, bytes.size()) << M::FullName;
    const M zero;
    EXPECT_THROW((void)Converter::Deserialize(std::span(bytes.data(), 0), *InitializeCatalogueRegistry(),
                                              M::ProtocolData.ProtocolID, false),
                 std::invalid_argument)
        << M::FullName;
    // Starts at 1, where only the null flag is left, and stops short of the full length, which
    // would not be marked as missing data.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        auto decoded = Converter::Deserialize(std::span(bytes.data(), cut), *InitializeCatalogueRegistry(),
                                              M::ProtocolData.ProtocolID, false);
        auto* typed = dynamic_cast<M*>(decoded.get());
        ASSERT_NE(typed, nullptr) << M::FullName << " cut at " << cut;
        EXPECT_TRUE(typed->IsDataMissing()) << M::FullName << " cut at " << cut;
        for (std::size_t f = 0; f < spans.size(); ++f) {
            // With spans (1, 9) and (9, 17), a cut at 9 keeps the first field and zeroes the
            // second. A cut at 12 goes through the second field, which neither branch then
            // compares.
            if (spans[f].second <= cut) {
                EXPECT_TRUE(FieldEquals(*typed, original, f))
                    << M::FullName << " field " << f << " cut " << cut;
            } else if (spans[f].first >= cut) {
                EXPECT_TRUE(FieldEquals(*typed, zero, f)) << M::FullName << " field " << f << " cut " << cut;
            }
        }
    }
}

TEST_F(Catalogue, TruncationAtEveryByteOffsetGivesMarkedCompletedMessages) {
    ExpectTruncationCompletes(Filled<Req::LoginReq>(FillMode::Full));
    ExpectTruncationCompletes(Filled<Req::JoinRoomReq>(FillMode::Full));
    // Absent optionals shrink to their flag byte, so this second run cuts the same message at
    // different field boundaries.
    ExpectTruncationCompletes(Filled<Req::JoinRoomReq>(FillMode::NullablesAbsent));
    ExpectTruncationCompletes(Filled<Req::CheatCommandReq>(FillMode::Full));
    ExpectTruncationCompletes(Filled<Req::PlayerActionReq>(FillMode::Full));
    ExpectTruncationCompletes(Filled<Ack::LoginAck>(FillMode::Full));
    ExpectTruncationCompletes(Filled<Ack::JoinRoomAck>(FillMode::Full));
    ExpectTruncationCompletes(Filled<Ack::NotifyReadyToStart>(FillMode::Full));
    ExpectTruncationCompletes(Filled<Ack::NotifyRoomPropertyChanged>(FillMode::Full));
    ExpectTruncationCompletes(Filled<Ack::NotifyGiftBoxInfo>(FillMode::Full));
    ExpectTruncationCompletes(Filled<Ack::NotifyRankingSeasonInfo>(FillMode::Full));
    ExpectTruncationCompletes(Filled<Ack::NotifyEndGame>(FillMode::Full));
}

TEST_F(Catalogue, UnknownEnumerationValuesSurviveDecoding) {
    // 12345 is 0x3039, stored as 39 30. It has no name in the enumeration, yet decoding must
    // neither reject nor replace it, and EnumToString falls back to its digits.
    auto decoded = Converter::Deserialize(Hex("00 39 30"), *InitializeCatalogueRegistry(), EProtocolID{11014},
                                          false);  // ErrorCode 12345
    auto* ack = dynamic_cast<Ack::BuySkillAck*>(decoded.get());
    ASSERT_NE(ack, nullptr);
    EXPECT_EQ(static_cast<int16_t>(ack->ErrorCode), 12345);
    EXPECT_EQ(EnumToString(ack->ErrorCode), "12345");
    EXPECT_EQ(EnumToString(EErrorCode::NOT_MATCH_PHOTON_VERSION), "NOT_MATCH_PHOTON_VERSION");
    EXPECT_EQ(EnumToString(ELeaveRoomReason::ClientCloseFromQuantumError), "ClientCloseFromQuantumError");
}

TEST_F(Catalogue, HandlersReceiveDecodedMessages) {
    CatalogueHandler handler;
    const CProtocolMethod* method = InitializeCatalogueRegistry()->FindProtocolMethod(EProtocolID{11011});
    ASSERT_NE(method, nullptr);
    // Invoke passes the decoded message to the handler, which keeps it in Last. The amounts 0A and
    // 14, 10 and 20, differ so that a swap of the two fields would show.
    method->Invoke(&handler,
                   Converter::Deserialize(Hex("00 0A 00 00 00 00 00 00 00 14 00 00 00 00 00 00 00"),
                                          *InitializeCatalogueRegistry(), EProtocolID{11011}, false));
    auto* money = dynamic_cast<Ack::NotifyMoneyInfo*>(handler.Last.get());
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->Gold, 10);
    EXPECT_EQ(money->Diamond, 20);
}

}  // namespace
}  // namespace catalogue_test
