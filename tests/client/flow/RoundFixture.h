#pragma once
// A recorded ready notice of a 3 x 3 match (its byte image as the game server sends it) and the
// game data it is read against: the sample table archive and the sample per-match texts, whose
// restricted-area rows tie on their start time.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/content/DataManager.h"
#include "net/engine/CBinaryConverter.h"
#include "net/engine/CPreparedType.h"
#include "net/engine/CProtocolMethodManager.h"
#include "net/protocol/CNetworkManager.h"
#include "net/protocol/GS2CProtocolData.h"
#include "net/protocol/GameProtocolAssembly.h"

namespace client::round_test {

using Osvek::NetworkCommon::GS2CProtocolData::NotifyReadyToStart;
namespace proto = Osvek::NetworkCommon;

/// The client's protocol registry, built once (message objects take their descriptors from it).
inline const VRAX::Engine::NetworkCommon::CProtocolMethodManager::Ptr& InitializeProtocolRegistry() {
    using VRAX::Engine::NetworkCommon::CProtocolMethodManager;
    static const CProtocolMethodManager::Ptr registry =
        CProtocolMethodManager::Create(Osvek::NetworkCommon::CNetworkManager::ClientProtocolAssembly());
    return registry;
}

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The sample per-match texts in file order; the views are made to differ by room-id parity.
inline std::vector<std::string> InGameTexts() {
    const std::filesystem::path folder = std::filesystem::path(GAME_SOURCE_DIR) / "data/content/ingame";
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> texts;
    for (const auto& f : files) {
        const std::vector<uint8_t> bytes = ReadFile(f);
        std::string text(bytes.begin(), bytes.end());
        if (const auto at = text.find("PIDEndsOddView;0"); at != std::string::npos)
            text.replace(at, 16, "PIDEndsOddView;1");
        texts.push_back(std::move(text));
    }
    return texts;
}

/// Loads the process's design tables from the built sample archive.
inline void LoadTables() {
    DataManager& d = DataManager::Instance();
    d.Clear();
    d.SetLocalClientSource(nullptr);
    d.SetLoadDataHook(nullptr);
    d.SetTableBytesSource([] { return std::optional(ReadFile(GAME_REFS_ARCHIVE)); });
    (void)d.Load();
}

inline proto::CInGameItemInfo Item(int16_t index, int32_t id, uint8_t room = 0) {
    return {index, id, room};
}

/// The ready notice: rooms 1-9 on a 3 x 3 grid, users 4, 5 and 7, two bots, a known and an
/// unknown monster, three chests (one empty), and items on each of them.
inline NotifyReadyToStart ReadyNotice() {
    InitializeProtocolRegistry();
    NotifyReadyToStart n;
    n.RandomSeed = 918273;
    n.MapID = 1;
    for (uint8_t i = 0; i < 9; ++i)
        n.InstanceRoomInfos.push_back(proto::CInstanceRoomInfo{
            static_cast<uint8_t>(i + 1), static_cast<uint8_t>(i % 3), static_cast<uint8_t>(i / 3)});
    const proto::CInGameSkillInfo dash{1, 1, 101};
    const proto::CInGameSkillInfo health{11, 2, 111};
    n.PlayerInfos.push_back(
        proto::CPlayerInfo{proto::EPlayerType::User, 4, "four", 1, dash, {Item(1, 100)}, {}});
    n.PlayerInfos.push_back(std::nullopt);
    n.PlayerInfos.push_back(proto::CPlayerInfo{proto::EPlayerType::User, 5, "five", 2, health, {}, {}});
    n.PlayerInfos.push_back(
        proto::CPlayerInfo{proto::EPlayerType::User, 7, "seven", 3, std::nullopt, {Item(2, 101)}, {}});
    n.AIPlayerInfos.push_back(
        proto::CAIPlayerInfo{proto::EPlayerType::AI, 100, "bot0", 2, 5, dash, {Item(3, 102)}, {}});
    n.AIPlayerInfos.push_back(
        proto::CAIPlayerInfo{proto::EPlayerType::AI, 101, "bot1", 1, 6, std::nullopt, {}, {}});
    n.AIMonsterInfos.push_back(
        proto::CAIMonsterInfo{proto::EPlayerType::Monster, 200, "m0", 1, 8, {Item(4, 103)}});
    n.AIMonsterInfos.push_back(proto::CAIMonsterInfo{proto::EPlayerType::Monster, 201, "m1", 9, 4, {}});
    n.InGameChestInfos.push_back(proto::CInGameChestInfo{1, 11, 5, Item(5, 104, 0)});
    n.InGameChestInfos.push_back(proto::CInGameChestInfo{2, 12, 6, std::nullopt});
    n.InGameChestInfos.push_back(proto::CInGameChestInfo{3, 13, 9, Item(6, 999, 0)});
    n.SerializedInGameData = InGameTexts();
    return n;
}

/// The notice as it arrives: its byte image decoded by the protocol's field encoding.
inline NotifyReadyToStart Decode(const std::vector<uint8_t>& bytes) {
    using namespace VRAX::Engine::NetworkCommon;
    auto decoded = CBinaryConverter::Deserialize(bytes, CPreparedType::Prepare<NotifyReadyToStart>());
    return *static_cast<NotifyReadyToStart*>(decoded.get());
}

inline std::vector<uint8_t> Record(const NotifyReadyToStart& notice) {
    return VRAX::Engine::NetworkCommon::CBinaryConverter::Serialize(notice);
}

}  // namespace client::round_test
