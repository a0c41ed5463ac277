/*
 * Gives the messages from the game server to the client their numeric ids and lists the same ids
 * again with their names. Code that knows the message uses the named constant; code that has to go
 * through all ids can walk the Constants array instead. Everything is compile-time data, so there
 * is no set-up and no order of calls to respect.
 */
#pragma once
// Ids of the answers and notices that the game server sends to the client.

#include <array>
#include <string_view>

#include "net/engine/CProtocolAssembly.h"

namespace Osvek::NetworkCommon {

using VRAX::Engine::NetworkCommon::CProtocolConstant;
using VRAX::Engine::NetworkCommon::EProtocolID;

// A pure holder of static constants that needs no instance. The ids run without a gap from 11000
// to 11032, and both ends of the connection must use the same numbers.
struct GS2CProtocol {
    static constexpr std::string_view Name = "GS2CProtocol";
    static constexpr EProtocolID LoginAck{11000};
    static constexpr EProtocolID CreateRoomAck{11001};
    static constexpr EProtocolID SearchRoomAck{11002};
    static constexpr EProtocolID SearchRandomRoomAck{11003};
    static constexpr EProtocolID JoinRoomAck{11004};
    // Answers, ending in Ack, and notices, starting with Notify, share one number range and
    // alternate freely, so the kind of a message cannot be told from its id.
    static constexpr EProtocolID NotifyJoinUser{11005};
    static constexpr EProtocolID NotifyLeaveUser{11006};
    static constexpr EProtocolID NotifyReadyToStart{11007};
    static constexpr EProtocolID NotifyStartGame{11008};
    static constexpr EProtocolID NotifyEndGame{11009};
    static constexpr EProtocolID NotifyRoomPropertyChanged{11010};
    static constexpr EProtocolID NotifyMoneyInfo{11011};
    static constexpr EProtocolID CheatCommandAck{11012};
    static constexpr EProtocolID NotifySkillInfo{11013};
    static constexpr EProtocolID BuySkillAck{11014};
    static constexpr EProtocolID LevelUpSkillAck{11015};
    static constexpr EProtocolID EquipSkillAck{11016};
    static constexpr EProtocolID ReceiveGiftAck{11017};
    static constexpr EProtocolID NotifyGiftBoxInfo{11018};
    static constexpr EProtocolID PlayerActionAck{11019};
    static constexpr EProtocolID NotifyCustomizeSetInfo{11020};
    static constexpr EProtocolID NotifyCustomizePartsInfo{11021};
    static constexpr EProtocolID CreateCustomizeCharacterAck{11022};
    static constexpr EProtocolID BuyCustomizeSetAck{11023};
    static constexpr EProtocolID EquipCustomizeSetAck{11024};
    static constexpr EProtocolID ChangeNicknameAck{11025};
    static constexpr EProtocolID NotifyProfileInfo{11026};
    static constexpr EProtocolID NotifyCustomizeItemInfos{11027};
    static constexpr EProtocolID AttachCustomizeItemAck{11028};
    static constexpr EProtocolID SearchRankingAck{11029};
    static constexpr EProtocolID NotifyRankingSeasonInfo{11030};
    static constexpr EProtocolID NotifyRankingPrevSeasonResultInfo{11031};
    // The highest id in use. A further message continues with 11033; inserting one in the middle
    // would shift the ids after it and break the agreement with the other end.
    static constexpr EProtocolID PlayRoomAck{11032};

    // Has to follow the ids, because the initialiser of a static member can only use members
    // declared before it. The array's size is deduced from its entries, so an id that is left out
    // here still compiles but is missing for code that walks the list. The entries keep the order
    // of the ids, which puts each one at its id minus 11000: JoinRoomAck, 11004, is at index 4.
    // Each name is typed by hand and must match its constant.
    static constexpr std::array Constants{
        CProtocolConstant{"LoginAck", LoginAck},
        CProtocolConstant{"CreateRoomAck", CreateRoomAck},
        CProtocolConstant{"SearchRoomAck", SearchRoomAck},
        CProtocolConstant{"SearchRandomRoomAck", SearchRandomRoomAck},
        CProtocolConstant{"JoinRoomAck", JoinRoomAck},
        CProtocolConstant{"NotifyJoinUser", NotifyJoinUser},
        CProtocolConstant{"NotifyLeaveUser", NotifyLeaveUser},
        CProtocolConstant{"NotifyReadyToStart", NotifyReadyToStart},
        CProtocolConstant{"NotifyStartGame", NotifyStartGame},
        CProtocolConstant{"NotifyEndGame", NotifyEndGame},
        CProtocolConstant{"NotifyRoomPropertyChanged", NotifyRoomPropertyChanged},
        CProtocolConstant{"NotifyMoneyInfo", NotifyMoneyInfo},
        CProtocolConstant{"CheatCommandAck", CheatCommandAck},
        CProtocolConstant{"NotifySkillInfo", NotifySkillInfo},
        CProtocolConstant{"BuySkillAck", BuySkillAck},
        CProtocolConstant{"LevelUpSkillAck", LevelUpSkillAck},
        CProtocolConstant{"EquipSkillAck", EquipSkillAck},
        CProtocolConstant{"ReceiveGiftAck", ReceiveGiftAck},
        CProtocolConstant{"NotifyGiftBoxInfo", NotifyGiftBoxInfo},
        CProtocolConstant{"PlayerActionAck", PlayerActionAck},
        CProtocolConstant{"NotifyCustomizeSetInfo", NotifyCustomizeSetInfo},
        CProtocolConstant{"NotifyCustomizePartsInfo", NotifyCustomizePartsInfo},
        CProtocolConstant{"CreateCustomizeCharacterAck", CreateCustomizeCharacterAck},
        CProtocolConstant{"BuyCustomizeSetAck", BuyCustomizeSetAck},
        CProtocolConstant{"EquipCustomizeSetAck", EquipCustomizeSetAck},
        CProtocolConstant{"ChangeNicknameAck", ChangeNicknameAck},
        CProtocolConstant{"NotifyProfileInfo", NotifyProfileInfo},
        CProtocolConstant{"NotifyCustomizeItemInfos", NotifyCustomizeItemInfos},
        CProtocolConstant{"AttachCustomizeItemAck", AttachCustomizeItemAck},
        CProtocolConstant{"SearchRankingAck", SearchRankingAck},
        CProtocolConstant{"NotifyRankingSeasonInfo", NotifyRankingSeasonInfo},
        CProtocolConstant{"NotifyRankingPrevSeasonResultInfo", NotifyRankingPrevSeasonResultInfo},
        CProtocolConstant{"PlayRoomAck", PlayRoomAck},
    };
};

}  // namespace Osvek::NetworkCommon
