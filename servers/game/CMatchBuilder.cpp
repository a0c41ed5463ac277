/*
 * Picks the map of a match and fills the notice that starts it. ChooseMap runs first, and its
 * result goes into Build, which lays out the rooms, then the chests, the players, the bots and the
 * monsters. The steps share one generator and one item counter, so moving a step changes the draws
 * and item indexes of those after it.
 */
#include "servers/game/CMatchBuilder.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

namespace servers::game {

using namespace Osvek::NetworkCommon;
using GS2CProtocolData::NotifyReadyToStart;

// A count of 0 or 1 gives 0 without touching the generator.
std::int32_t CMatchBuilder::Uniform(std::int32_t count) {
    if (count <= 1) return 0;
    return m_Random.Next(0, count);
}

// Weighted pick: a number below the sum of the weights is counted down row by row until it turns
// negative. Weights 3, 0 and 5 give a number from 0 to 7: 0 to 2 pick the first row, 3 to 7 the
// third, and the zero row is not picked. Negative weights count as 0.
std::int32_t CMatchBuilder::Draw(const std::vector<CWeightedRow>& rows) {
    std::int64_t total = 0;
    for (const CWeightedRow& row : rows)
        total += std::max(row.Weight, 0);
    if (rows.empty()) return 0;
    // With no positive weight the first row wins, and nothing is drawn.
    if (total <= 0) return rows.front().ID;
    std::int64_t at = 0;
    if (total <= std::numeric_limits<std::int32_t>::max()) {
        at = m_Random.Next(0, static_cast<std::int32_t>(total));
    } else {
        // Weights beyond 32 bits in sum: two steps of the generator for one 64-bit draw.
        const std::uint64_t high = m_Random.NextUInt32();
        const std::uint64_t low = m_Random.NextUInt32();
        // The remainder is below the total, so the cast back to signed cannot go negative.
        at = static_cast<std::int64_t>(((high << 32) | low) % static_cast<std::uint64_t>(total));
    }
    for (const CWeightedRow& row : rows) {
        at -= std::max(row.Weight, 0);
        if (at < 0) return row.ID;
    }
    return rows.back().ID;
}

// A skill missing from the content keeps its ID and level and gets level group 0.
CInGameSkillInfo CMatchBuilder::SkillInfo(std::int32_t skillID, std::uint8_t level) const {
    const CSkillRow* skill = m_Content.FindSkill(skillID);
    return CInGameSkillInfo{skillID, level, skill != nullptr ? skill->SkillLevelGroup : 0};
}

// Rows that the clients cannot load are dropped before the draw, so the rest share the whole
// chance: of weights 50, 30 and 20 without the first, the others win 3 and 2 times in 5.
std::int32_t CMatchBuilder::ChooseMap(const CMatchRequest& request) {
    auto usable = [&](std::int32_t id) {
        return m_Content.IsPlayableMap(id) &&
               std::find(request.UsableMapIDs.begin(), request.UsableMapIDs.end(), id) !=
                   request.UsableMapIDs.end();
    };
    std::vector<CWeightedRow> choices;
    if (request.MatchGroup != nullptr)
        for (const CWeightedRow& row : m_Content.MapsOfGroup(request.MatchGroup->MapGroupID))
            if (usable(row.ID)) choices.push_back(row);
    if (!choices.empty()) return Draw(choices);
    // Reached without a match group as well; the order of the request's list decides here, not a
    // weight.
    const auto first = std::find_if(request.UsableMapIDs.begin(), request.UsableMapIDs.end(), usable);
    return first == request.UsableMapIDs.end() ? 0 : *first;
}

NotifyReadyToStart CMatchBuilder::Build(const CMatchRequest& request, std::int32_t mapID) {
    NotifyReadyToStart ready;
    const std::uint32_t seed = m_Random.NextUInt32();
    // Clearing the top bit keeps the seed from being negative: 0xFFFFFFFF becomes 2147483647.
    ready.RandomSeed = static_cast<std::int32_t>(seed & 0x7FFFFFFFU);
    ready.MapID = mapID;
    const CMapRow* map = m_Content.FindMap(mapID);
    if (map == nullptr) return ready;
    const std::vector<CRoomRow> rooms = m_Content.RoomsOfGroup(map->RoomGroupID);
    std::map<std::int32_t, std::uint8_t> roomBySpawnID;
    std::vector<std::uint8_t> spawnRooms;
    for (const CRoomRow& room : rooms) {
        ready.InstanceRoomInfos.emplace_back(CInstanceRoomInfo{room.RoomIndex, room.X, room.Y});
        // If two rooms share a spawn room ID, emplace keeps the first, and the spawns go there.
        roomBySpawnID.emplace(room.SpawnRoomID, room.RoomIndex);
        if (room.PlayerSpawn) spawnRooms.push_back(room.RoomIndex);
    }
    // A grid with no player-spawn room starts everyone in its first room.
    if (spawnRooms.empty() && !rooms.empty()) spawnRooms.push_back(rooms.front().RoomIndex);
    // Fisher-Yates, one step of the generator per swap.
    for (std::size_t i = spawnRooms.size(); i > 1; --i) {
        const auto j = static_cast<std::size_t>(m_Random.Next(0, static_cast<std::int32_t>(i)));
        std::swap(spawnRooms[i - 1], spawnRooms[j]);
    }

    std::int16_t nextItem = 1;
    // Draws with replacement: the same item ID can come up twice, each time with a new index. A
    // group without rows gives no items and uses no index.
    auto dropItems = [&](std::int32_t group, std::int32_t count, std::uint8_t roomIndex) {
        std::vector<std::optional<CInGameItemInfo>> items;
        const std::vector<CWeightedRow> rows = m_Content.DropItems(group);
        for (std::int32_t i = 0; i < count && !rows.empty(); ++i) {
            const std::int32_t id = Draw(rows);
            items.emplace_back(CInGameItemInfo{nextItem++, id, roomIndex});
        }
        return items;
    };

    // Chests: one item each, at most the map's chests per room. A chest's index names it in the whole
    // match, from 1: the simulation reads index 0 as an item in no chest, and its bots find a chest's
    // item by the index alone.
    std::map<std::uint8_t, std::uint8_t> chestsInRoom;
    // Counted over the whole map and stopped at 255, since one more step would wrap the byte to 0.
    std::uint8_t lastChest = 0;
    for (const CSpawnRow& spawn : m_Content.ChestSpawns(map->ChestSpawnGroupID)) {
        const auto room = roomBySpawnID.find(spawn.SpawnRoomID);
        const CDropperRow* chest = m_Content.FindChest(spawn.ID);
        if (room == roomBySpawnID.end() || chest == nullptr) continue;
        // The count belongs to the room, not to the spawn row: with a cap of 3, two rows of 2
        // chests for the same room place 2 and then 1.
        for (std::int32_t i = 0; i < spawn.Amount && chestsInRoom[room->second] < map->MaxChestPerRoom &&
                                 lastChest < std::numeric_limits<std::uint8_t>::max();
             ++i) {
            ++chestsInRoom[room->second];
            CInGameChestInfo info{spawn.ID, ++lastChest, room->second, std::nullopt};
            auto items = dropItems(chest->DropItemGroupID, 1, room->second);
            if (!items.empty()) info.InGameItemInfo = items.front();
            ready.InGameChestInfos.emplace_back(info);
        }
    }

    // Start rooms, dealt round-robin with the per-room cap while rooms have space.
    std::map<std::uint8_t, int> playersInRoom;
    std::size_t nextRoom = 0;
    // Tries each spawn room once from where the last call stopped, and when all are full goes over
    // the cap rather than leave someone without a room. Two rooms A and B with a cap of 1 give
    // four players A, B, A, B.
    auto startRoom = [&]() -> std::uint8_t {
        if (spawnRooms.empty()) return 0;
        for (std::size_t tries = 0; tries < spawnRooms.size(); ++tries) {
            const std::uint8_t room = spawnRooms[nextRoom++ % spawnRooms.size()];
            if (playersInRoom[room] < std::max<int>(map->MaxPlayerPerRoom, 1)) {
                ++playersInRoom[room];
                return room;
            }
        }
        return spawnRooms[nextRoom++ % spawnRooms.size()];
    };
    const std::int32_t startItem = m_Content.ConfigInt("GameStartIngameItemID", 0);
    auto startItems = [&](std::uint8_t room) {
        std::vector<std::optional<CInGameItemInfo>> items;
        if (startItem != 0) items.emplace_back(CInGameItemInfo{nextItem++, startItem, room});
        return items;
    };

    for (const CAccount& account : request.Players) {
        CPlayerInfo player;
        player.Type = EPlayerType::User;
        player.PID = account.PID;
        player.Name = account.Nickname;
        player.RoomIndex = startRoom();
        const auto equipped = std::find_if(account.Skills.begin(), account.Skills.end(),
                                           [](const CSkillInfo& skill) { return skill.Equipped; });
        if (equipped != account.Skills.end())
            player.InGameSkillInfo = SkillInfo(equipped->SkillID, equipped->Level);
        player.InGameItemInfos = startItems(player.RoomIndex);
        // The set slot when it holds a part, else the character slot (as the client picks its look).
        const bool setSlot =
            std::any_of(account.Parts.begin(), account.Parts.end(), [](const CCustomizePartsInfo& part) {
                return part.Slot == ECustomizeSlot::Set && part.PartsID > 0;
            });
        for (const CCustomizePartsInfo& part : account.Parts)
            if (part.Slot == (setSlot ? ECustomizeSlot::Set : ECustomizeSlot::Character))
                player.InGameCustomizePartsInfos.emplace_back(
                    CInGameCustomizePartsInfo{part.Type, part.PartsID});
        ready.PlayerInfos.emplace_back(std::move(player));
    }

    // Monsters count on where the bots stop: with 3 bots, the first monster has the base plus 4.
    std::int64_t npc = request.NpcPIDBase;
    const std::vector<CAIPresetRow> presets =
        request.MatchGroup != nullptr ? m_Content.AIPresetsOfGroup(request.MatchGroup->AIPresetGroupID)
                                      : std::vector<CAIPresetRow>{};
    const std::vector<CWeightedRow> aiTypes =
        request.MatchGroup != nullptr ? m_Content.AITypesOfGroup(request.MatchGroup->AITypeGroupID)
                                      : std::vector<CWeightedRow>{};
    for (std::int32_t i = 0; i < request.BotCount; ++i) {
        CAIPlayerInfo bot;
        bot.Type = EPlayerType::AI;
        bot.PID = ++npc;
        // Draw gives 0 for an empty list, so a bot without a match group has AI type 0.
        bot.AITypeID = Draw(aiTypes);
        bot.RoomIndex = startRoom();
        if (!presets.empty()) {
            // Presets are not used up, so two bots can share a name and a look.
            const CAIPresetRow& preset =
                presets[static_cast<std::size_t>(Uniform(static_cast<std::int32_t>(presets.size())))];
            bot.Name = preset.Name;
            bot.InGameSkillInfo = SkillInfo(preset.SkillID, 1);
            // Parts whose type the content does not know are left out.
            for (const std::int32_t part : m_Content.AICustomizeParts(preset.AICustomizeGroupID))
                if (const auto type = m_Content.PartType(part))
                    bot.InGameCustomizePartsInfos.emplace_back(
                        CInGameCustomizePartsInfo{static_cast<ECustomizeType>(*type), part});
        }
        bot.InGameItemInfos = startItems(bot.RoomIndex);
        ready.AIPlayerInfos.emplace_back(std::move(bot));
    }

    std::map<std::uint8_t, std::uint8_t> monstersInRoom;
    for (const CSpawnRow& spawn : m_Content.MonsterSpawns(map->MonsterSpawnGroupID)) {
        const auto room = roomBySpawnID.find(spawn.SpawnRoomID);
        const CDropperRow* monster = m_Content.FindMonster(spawn.ID);
        if (room == roomBySpawnID.end() || monster == nullptr) continue;
        for (std::int32_t i = 0; i < spawn.Amount && monstersInRoom[room->second] < map->MaxMonsterPerRoom;
             ++i) {
            ++monstersInRoom[room->second];
            CAIMonsterInfo info;
            info.Type = EPlayerType::Monster;
            info.PID = ++npc;
            info.Name = monster->Name;
            info.MonsterID = monster->ID;
            info.RoomIndex = room->second;
            // The drops are settled here, before the match begins, and are listed under the room
            // the monster starts in.
            info.DropItemInfos =
                dropItems(monster->DropItemGroupID, monster->TotalDropItemCount, room->second);
            ready.AIMonsterInfos.emplace_back(std::move(info));
        }
    }
    ready.SerializedInGameData = m_Content.InGameData();
    return ready;
}

}  // namespace servers::game
