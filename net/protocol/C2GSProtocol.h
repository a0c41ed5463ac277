/*
 * Assigns the ids 10000 to 10024 to the game requests and lists them again with their names in one
 * table. C2GSProtocolData.h puts each id on the message struct of the same name, so a new request
 * needs a constant, a table entry and a struct. The range lies well apart from the system ids 200
 * to 203.
 */
#pragma once
// Ids of the game requests that the client sends to the game server.

#include <array>
#include <string_view>

#include "net/engine/CProtocolAssembly.h"

namespace Osvek::NetworkCommon {

using VRAX::Engine::NetworkCommon::CProtocolConstant;
using VRAX::Engine::NetworkCommon::EProtocolID;

struct C2GSProtocol {
    static constexpr std::string_view Name = "C2GSProtocol";
    // The numbers run on without a gap in declaration order. They identify messages between
    // separately built programs, so moving or reusing one makes client and server read the same id
    // as different messages; 10025 is the first number after the block.
    static constexpr EProtocolID LoginReq{10000};
    static constexpr EProtocolID CreateRoomReq{10001};
    static constexpr EProtocolID SearchRoomReq{10002};
    static constexpr EProtocolID SearchRandomRoomReq{10003};
    static constexpr EProtocolID JoinRoomReq{10004};
    static constexpr EProtocolID NotifyLeaveRoom{10005};
    static constexpr EProtocolID NotifyForceStartGame{10006};
    static constexpr EProtocolID NotifyReadyOK{10007};
    static constexpr EProtocolID PlayerActionReq{10008};
    static constexpr EProtocolID NotifyActivePlayer{10009};
    static constexpr EProtocolID CheatCommandReq{10010};
    static constexpr EProtocolID BuySkillReq{10011};
    static constexpr EProtocolID LevelUpSkillReq{10012};
    static constexpr EProtocolID EquipSkillReq{10013};
    static constexpr EProtocolID ReceiveGiftReq{10014};
    static constexpr EProtocolID CreateCustomizeCharacterReq{10015};
    static constexpr EProtocolID BuyCustomizeSetReq{10016};
    static constexpr EProtocolID EquipCustomizeSetReq{10017};
    static constexpr EProtocolID ChangeNicknameReq{10018};
    static constexpr EProtocolID AttachCustomizeItemReq{10019};
    static constexpr EProtocolID NotifyWriteTenminRetention{10020};
    static constexpr EProtocolID SearchRankingReq{10021};
    static constexpr EProtocolID PlayRoomReq{10022};
    static constexpr EProtocolID NotifyKickUser{10023};
    static constexpr EProtocolID NotifyWriteNRUPlayStep{10024};

    // The entries follow the order of the ids, so entry `i` holds id 10000 + i: entry 8 is
    // PlayerActionReq with 10008. The name is typed again as text and nothing compares it with the
    // constant, so a rename has to be made in both places. The element count, 25, is deduced.
    static constexpr std::array Constants{
        CProtocolConstant{"LoginReq", LoginReq},
        CProtocolConstant{"CreateRoomReq", CreateRoomReq},
        CProtocolConstant{"SearchRoomReq", SearchRoomReq},
        CProtocolConstant{"SearchRandomRoomReq", SearchRandomRoomReq},
        CProtocolConstant{"JoinRoomReq", JoinRoomReq},
        CProtocolConstant{"NotifyLeaveRoom", NotifyLeaveRoom},
        CProtocolConstant{"NotifyForceStartGame", NotifyForceStartGame},
        CProtocolConstant{"NotifyReadyOK", NotifyReadyOK},
        CProtocolConstant{"PlayerActionReq", PlayerActionReq},
        CProtocolConstant{"NotifyActivePlayer", NotifyActivePlayer},
        CProtocolConstant{"CheatCommandReq", CheatCommandReq},
        CProtocolConstant{"BuySkillReq", BuySkillReq},
        CProtocolConstant{"LevelUpSkillReq", LevelUpSkillReq},
        CProtocolConstant{"EquipSkillReq", EquipSkillReq},
        CProtocolConstant{"ReceiveGiftReq", ReceiveGiftReq},
        CProtocolConstant{"CreateCustomizeCharacterReq", CreateCustomizeCharacterReq},
        CProtocolConstant{"BuyCustomizeSetReq", BuyCustomizeSetReq},
        CProtocolConstant{"EquipCustomizeSetReq", EquipCustomizeSetReq},
        CProtocolConstant{"ChangeNicknameReq", ChangeNicknameReq},
        CProtocolConstant{"AttachCustomizeItemReq", AttachCustomizeItemReq},
        CProtocolConstant{"NotifyWriteTenminRetention", NotifyWriteTenminRetention},
        CProtocolConstant{"SearchRankingReq", SearchRankingReq},
        CProtocolConstant{"PlayRoomReq", PlayRoomReq},
        CProtocolConstant{"NotifyKickUser", NotifyKickUser},
        CProtocolConstant{"NotifyWriteNRUPlayStep", NotifyWriteNRUPlayStep},
    };
};

}  // namespace Osvek::NetworkCommon
