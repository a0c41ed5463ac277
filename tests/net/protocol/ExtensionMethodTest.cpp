/*
 * Tests the helper functions around the game's protocol types: judging result codes, recognising
 * local server groups, and storing typed values in the additional options of a room. The options
 * are kept as text in DictAddOption, so these tests check both the stored text and the value
 * converted back from it.
 */
#include "net/protocol/ExtensionMethod.h"

#include <gtest/gtest.h>

namespace {

using namespace Osvek::NetworkCommon;
using VRAX::Engine::NetworkCommon::EServerGroupType;

TEST(ProtocolExtensions, ResultCodes) {
    EXPECT_TRUE(ExtensionMethod::IsSucceeded(EErrorCode::SUCCESS));
    EXPECT_FALSE(ExtensionMethod::IsFailed(EErrorCode::SUCCESS));
    // 777 is cast from a bare number, showing that failure does not depend on a list of expected
    // codes.
    for (EErrorCode code : {EErrorCode::INVALID, EErrorCode::ROOM_FULL, static_cast<EErrorCode>(777)}) {
        EXPECT_FALSE(ExtensionMethod::IsSucceeded(code));
        EXPECT_TRUE(ExtensionMethod::IsFailed(code));
    }
}

TEST(ProtocolExtensions, ServerGroups) {
    EXPECT_EQ(ExtensionMethod::ToServerGroupType(ELocalServerGroupType::DevLocal2),
              static_cast<EServerGroupType>(101));
    const std::pair<int32_t, bool> cases[] = {
        {0, true},        {100, true}, {101, true},  {102, true},
        {1, false},       {4, false},  {103, false}, {256 + 100, true},  // only the low 8 bits count
        {256 + 5, false},
    };
    // Local are 0 and 100 to 102, judged on the low byte: 356 & 255 is 100 and counts as local,
    // while 261 & 255 is 5 and does not.
    for (auto [value, local] : cases)
        EXPECT_EQ(ExtensionMethod::IsLocalServerGroup(static_cast<EServerGroupType>(value)), local) << value;
}

TEST(ProtocolExtensions, AdditionalRoomOptions) {
    CRoomOptionsInfo options;
    // An option that was never set gives the default passed in.
    EXPECT_EQ(ExtensionMethod::GetAddOption<int32_t>(options, ERoomAddOptionKey::MatchGroupID, -1), -1);

    ExtensionMethod::SetAddOption<int32_t>(options, ERoomAddOptionKey::MatchGroupID, 42);
    ExtensionMethod::SetAddOption<std::string>(options, ERoomAddOptionKey::RoomCode, "ABCD");
    // The number 42 is stored as the text "42"; the type asked for when reading decides the
    // conversion back.
    EXPECT_EQ(*options.DictAddOption.Find(ERoomAddOptionKey::MatchGroupID), "42");
    EXPECT_EQ(ExtensionMethod::GetAddOption<int32_t>(options, ERoomAddOptionKey::MatchGroupID, -1), 42);
    EXPECT_EQ(ExtensionMethod::GetAddOption<std::string>(options, ERoomAddOptionKey::RoomCode, ""), "ABCD");
    // Text that does not convert gives the default.
    EXPECT_EQ(ExtensionMethod::GetAddOption<int32_t>(options, ERoomAddOptionKey::RoomCode, -1), -1);

    // Enumerations travel by member name and convert back from it (or from their number).
    ExtensionMethod::SetAddOption(options, ERoomAddOptionKey::RoomCode, ERoomType::FriendlyMatch);
    EXPECT_EQ(*options.DictAddOption.Find(ERoomAddOptionKey::RoomCode), "FriendlyMatch");
    EXPECT_EQ(ExtensionMethod::GetAddOption(options, ERoomAddOptionKey::RoomCode, ERoomType::None),
              ERoomType::FriendlyMatch);
    // The text "1" is the number of Normal, so it reads back as that member.
    ExtensionMethod::SetAddOption<std::string>(options, ERoomAddOptionKey::RoomCode, "1");
    EXPECT_EQ(ExtensionMethod::GetAddOption(options, ERoomAddOptionKey::RoomCode, ERoomType::None),
              ERoomType::Normal);

    ExtensionMethod::SetAddOption(options, ERoomAddOptionKey::RoomCode, true);
    // Booleans are stored with a capital T, and that same text reads back as true.
    EXPECT_EQ(*options.DictAddOption.Find(ERoomAddOptionKey::RoomCode), "True");
    EXPECT_TRUE(ExtensionMethod::GetAddOption(options, ERoomAddOptionKey::RoomCode, false));

    ExtensionMethod::RemoveAddOption(options, ERoomAddOptionKey::RoomCode);
    EXPECT_FALSE(options.DictAddOption.ContainsKey(ERoomAddOptionKey::RoomCode));
    // MatchGroupID is the entry left. Setting RoomCode repeatedly replaced its value and added no
    // further entries.
    EXPECT_EQ(options.DictAddOption.size(), 1u);
    ExtensionMethod::RemoveAddOption(options, ERoomAddOptionKey::RoomCode);  // absent: nothing happens
}

}  // namespace
