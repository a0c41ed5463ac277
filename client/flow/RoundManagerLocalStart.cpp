// The local test start: a match without the game server, the own player against bots and
// monsters, joined on the relay under a room name of its own.

#include <charconv>

#include "client/content/CReferenceManager.h"
#include "client/content/CommonDefine.h"
#include "client/content/DataManager.h"
#include "client/content/ResourceManager.h"
#include "client/flow/ClientManager.h"
#include "client/flow/EquipItemManager.h"
#include "client/flow/GamePlayManager.h"
#include "client/flow/RoundManager.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"

namespace client {

namespace {

using Osvek::NetworkCommon::CAIMonsterInfo;
using Osvek::NetworkCommon::CAIPlayerInfo;
using Osvek::NetworkCommon::CPlayerInfo;
using Osvek::NetworkCommon::ECustomizeType;
using Osvek::NetworkCommon::EPlayerType;

// A text of blanks alone gives an empty view. The result points into the caller's text and copies
// nothing.
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The whole trimmed text must be one number: " 12 " gives 12, while "2x", "1 2" and an empty text
// give nothing. A value too large for an int is refused as well.
std::optional<int> IntegerOf(std::string_view text) {
    text = Trimmed(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Empty parts are kept, so n separators always give n + 1 parts: "2,,3" gives "2", "" and "3", and
// an empty text gives one empty part. The parts are views, so the text must outlive them.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + separator.size());
    }
}

}  // namespace

RoundManager::LocalTestRoster RoundManager::ParseTestSoloAI(std::string_view text,
                                                            const std::function<int()>& draw) {
    LocalTestRoster roster;
    std::vector<std::string_view> lines;
    // A line that holds only a comment becomes empty but keeps its place, so the bot rooms have to
    // stand on the very first line of the text.
    for (std::string_view line : Split(text, "\r\n"))
        lines.push_back(Trimmed(line.substr(0, line.find("//"))));
    // With a draw that gives 3, the bot line "0,2" becomes the rooms 3 and 2.
    const auto orDraw = [&draw](int value) { return value == 0 ? draw() : value; };
    if (!lines.empty())
        for (std::string_view entry : Split(lines[0], ","))
            if (const auto room = IntegerOf(entry)) roster.BotRooms.push_back(orDraw(*room));
    if (lines.size() > 1)
        for (std::string_view pair : Split(lines[1], ",")) {
            // A pair without exactly one colon, or with a side that is no number, is dropped whole
            // before anything is drawn for it.
            const auto parts = Split(pair, ":");
            if (parts.size() != 2) continue;
            const auto room = IntegerOf(parts[0]);
            const auto monster = IntegerOf(parts[1]);
            if (!room || !monster) continue;
            // The room takes its draw before the monster does: "0:0" with the draws 2 and then 3
            // gives monster 3 in room 2.
            const int drawnRoom = orDraw(*room);
            roster.Monsters.push_back({drawnRoom, orDraw(*monster)});
        }
    return roster;
}

bool RoundManager::LocalStartQuantumWorld() {
    ClientManager* relay = ClientManager::Instance();
    // Refused before anything is written, so the map row, the roster and the room name stay as
    // they were.
    if (relay && relay->IsInGameConnecting()) return false;
    DataManager& data = DataManager::Instance();
    m_refMap = data.GetMapRef(1);
    const int32_t startItem = data.GetCommonConfig<int32_t>("GameStartIngameItemID");
    // A configured item without a row in the item table is handed to nobody; the match then starts
    // without start items.
    const bool startItemKnown =
        static_cast<bool>(VRAX::ReferenceTable::CReferenceManager::Instance().FindRefIngameItem(startItem));
    if (GamePlayManager* gameplay = GamePlayManager::Instance()) gameplay->Init(false);

    const int64_t ownPid = hooks().PID ? hooks().PID() : 0;
    CPlayerInfo own;
    own.Type = EPlayerType::User;
    own.PID = ownPid;
    own.RoomIndex = 1;
    if (const EquipItemManager* equip = EquipItemManager::Instance()) {
        own.InGameSkillInfo = equip->GetEquipedInGameSkillInfo();
        if (const auto parts = equip->GetEquipCustomizePartsInfo())
            for (const auto& part : *parts)
                own.InGameCustomizePartsInfos.emplace_back(part);
    }
    // Item indexes are unique across the match because ItemOwner finds an owner by index alone:
    // the own player holds 1 and the bots count on from 2.
    if (startItemKnown) own.InGameItemInfos.emplace_back(CInGameItemInfo{1, startItem, 0});

    // These rooms stay when the text does not load. A text that loads replaces them completely, so
    // an empty one gives a match without bots or monsters.
    LocalTestRoster solo{{2, 3, 3}, {}};
    if (IsLocalClient)
        if (const engine::AssetHandle text = VRAXAssets::ResourceManager::Load("TestSoloAI", false))
            solo = ParseTestSoloAI(text->Text(), [] { return engine::Random::Range(1, 4); });

    IPlayerRoster::PlayerList players{own};
    IPlayerRoster::BotList bots;
    for (std::size_t i = 0; i < solo.BotRooms.size(); ++i) {
        CAIPlayerInfo bot;
        bot.Type = EPlayerType::AI;
        // Bots count from 100 and monsters from 200, which keeps their PIDs apart for up to 100
        // bots.
        bot.PID = 100 + static_cast<int64_t>(i);
        bot.AITypeID = 1;
        bot.RoomIndex = static_cast<uint8_t>(solo.BotRooms[i]);
        bot.InGameSkillInfo = Osvek::NetworkCommon::CInGameSkillInfo{3, 1, data.GetSkillLevelGroupID(3)};
        bot.InGameCustomizePartsInfos.emplace_back(
            Osvek::NetworkCommon::CInGameCustomizePartsInfo{ECustomizeType::BaseBody, 11011});
        if (startItemKnown)
            bot.InGameItemInfos.emplace_back(CInGameItemInfo{static_cast<int16_t>(2 + i), startItem, 0});
        bots.emplace_back(std::move(bot));
    }
    IPlayerRoster::MonsterList monsters;
    for (std::size_t i = 0; i < solo.Monsters.size(); ++i) {
        CAIMonsterInfo monster;
        monster.Type = EPlayerType::Monster;
        monster.PID = 200 + static_cast<int64_t>(i);
        monster.RoomIndex = static_cast<uint8_t>(solo.Monsters[i].first);
        monster.MonsterID = solo.Monsters[i].second;
        monsters.emplace_back(std::move(monster));
    }
    // The roster has to be filled first, since SetInGameInfo looks for the own PID among its
    // entries.
    m_roster->AddRoomPlayers(players, bots, monsters);
    if (!m_roster->SetInGameInfo(ownPid)) m_isSpectate = true;
    // Whole seconds since startup; the fraction is dropped, so 12.8 gives the seed 12.
    m_QuantumSeed = static_cast<int32_t>(engine::Time::RealtimeSinceStartup());
    m_QuantumRoomID = "test_db_" + std::to_string(ownPid);
    m_CurrMatchMaxUserCount = CommonDefine::GamePlayerMax;
    // The join comes last, once the roster, the seed, the room name and the user limit are in
    // place. Without a relay the match data is still prepared and the result is true.
    if (relay) relay->JoinOrCreateRoom();
    return true;
}

}  // namespace client
