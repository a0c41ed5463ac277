#pragma once
// The declarations of the game protocol module that the protocol registry reads: the two definers of
// ids and every message type. The game-server facade adds itself as the contents handler.

#include <tuple>
#include <vector>

#include "net/engine/CProtocolAssembly.h"
#include "net/protocol/C2GSProtocolData.h"
#include "net/protocol/GS2CProtocolData.h"

namespace Osvek::NetworkCommon {

/// Every request type, in id order.
using C2GSMessageTypes =
    std::tuple<C2GSProtocolData::LoginReq, C2GSProtocolData::CreateRoomReq, C2GSProtocolData::SearchRoomReq,
               C2GSProtocolData::SearchRandomRoomReq, C2GSProtocolData::JoinRoomReq,
               C2GSProtocolData::NotifyLeaveRoom, C2GSProtocolData::NotifyForceStartGame,
               C2GSProtocolData::NotifyReadyOK, C2GSProtocolData::PlayerActionReq,
               C2GSProtocolData::NotifyActivePlayer, C2GSProtocolData::CheatCommandReq,
               C2GSProtocolData::BuySkillReq, C2GSProtocolData::LevelUpSkillReq,
               C2GSProtocolData::EquipSkillReq, C2GSProtocolData::ReceiveGiftReq,
               C2GSProtocolData::CreateCustomizeCharacterReq, C2GSProtocolData::BuyCustomizeSetReq,
               C2GSProtocolData::EquipCustomizeSetReq, C2GSProtocolData::ChangeNicknameReq,
               C2GSProtocolData::AttachCustomizeItemReq, C2GSProtocolData::NotifyWriteTenminRetention,
               C2GSProtocolData::SearchRankingReq, C2GSProtocolData::PlayRoomReq,
               C2GSProtocolData::NotifyKickUser, C2GSProtocolData::NotifyWriteNRUPlayStep>;

/// Every server message type, in id order.
using GS2CMessageTypes =
    std::tuple<GS2CProtocolData::LoginAck, GS2CProtocolData::CreateRoomAck, GS2CProtocolData::SearchRoomAck,
               GS2CProtocolData::SearchRandomRoomAck, GS2CProtocolData::JoinRoomAck,
               GS2CProtocolData::NotifyJoinUser, GS2CProtocolData::NotifyLeaveUser,
               GS2CProtocolData::NotifyReadyToStart, GS2CProtocolData::NotifyStartGame,
               GS2CProtocolData::NotifyEndGame, GS2CProtocolData::NotifyRoomPropertyChanged,
               GS2CProtocolData::NotifyMoneyInfo, GS2CProtocolData::CheatCommandAck,
               GS2CProtocolData::NotifySkillInfo, GS2CProtocolData::BuySkillAck,
               GS2CProtocolData::LevelUpSkillAck, GS2CProtocolData::EquipSkillAck,
               GS2CProtocolData::ReceiveGiftAck, GS2CProtocolData::NotifyGiftBoxInfo,
               GS2CProtocolData::PlayerActionAck, GS2CProtocolData::NotifyCustomizeSetInfo,
               GS2CProtocolData::NotifyCustomizePartsInfo, GS2CProtocolData::CreateCustomizeCharacterAck,
               GS2CProtocolData::BuyCustomizeSetAck, GS2CProtocolData::EquipCustomizeSetAck,
               GS2CProtocolData::ChangeNicknameAck, GS2CProtocolData::NotifyProfileInfo,
               GS2CProtocolData::NotifyCustomizeItemInfos, GS2CProtocolData::AttachCustomizeItemAck,
               GS2CProtocolData::SearchRankingAck, GS2CProtocolData::NotifyRankingSeasonInfo,
               GS2CProtocolData::NotifyRankingPrevSeasonResultInfo, GS2CProtocolData::PlayRoomAck>;

/// The definers and message types of the game protocol module, in declaration order.
[[nodiscard]] std::vector<VRAX::Engine::NetworkCommon::CProtocolClass> GameProtocolClasses();

}  // namespace Osvek::NetworkCommon
