/*
 * Defines the server's result codes as a 16-bit enum and gives each one its text name through a
 * specialisation of EnumInfo. The enum and the name table are written out separately and have to
 * be kept in step by hand. The table is compile-time data that generic enum code can walk, in the
 * way IsLocalServerGroup walks the Members of another enum. IsSucceeded and IsFailed compare with
 * SUCCESS alone, so negative and positive codes count equally as failures.
 */
#pragma once
// The game server's result code; SUCCESS (0) means the request succeeded. The player sees a failure
// through the localisation term "Error_{0}".

#include <array>
#include <cstdint>
#include <string_view>

#include "net/engine/TypeInfo.h"

namespace Osvek::NetworkCommon {

// The numbers are what both ends of the connection must agree on, so a new code takes a free
// number and the existing ones stay put. The underlying type limits them to -32768 to 32767.
enum class EErrorCode : int16_t {
    // The codes from -100 to -98 are failures as well; a test such as "greater than 0" would miss
    // them.
    INVALID = -100,
    UNKNOWN = -99,
    DATABASE_ERROR = -98,
    SUCCESS = 0,
    LAUNCHER_NOT_IDLE_STATE = 1,
    LAUNCHER_ALREADY_LAUNCHED_SAME_BUILD_VERSION_SERVER = 2,
    LAUNCHER_NOT_ENOUGH_USABLE_OPEN_PORT = 3,
    LAUNCHER_NOT_MATCH_SHUTDOWN_SERVER_INFO = 4,
    LAUNCHER_NOT_ALLOW_PRE_VERISON_ON_MACHINE = 5,
    LAUNCHER_ALREADY_LAUNCHED_SERVER_CNT = 6,
    NOT_FOUND_SERVER_MACHINE = 7,
    NOT_FOUND_LAUNCHER = 8,
    FAILED_TO_ADD_SERVER = 9,
    NOT_FOUND_SERVER_PROCESS = 10,
    NOT_ENOUGH_GOLD = 11,
    NOT_ENOUGH_DIAMOND = 12,
    // The numbering jumps from 12 to 100 here and has further gaps below, so a value is no index
    // into Members: NOT_FOUND_ROOM has the value 100 but stands at index 16.
    NOT_FOUND_ROOM = 100,
    ROOM_FULL = 101,
    ROOM_CLOSED = 102,
    INVALID_ROOM_OPTIONS = 103,
    ALREADY_EXISTS_USER_IN_ROOM = 104,
    NOT_MATCH_REGION_CODE = 105,
    NOT_MATCH_PHOTON_VERSION = 106,
    NOT_FOUND_AVAILABLE_SERVER = 107,
    KICK_OUT_USER = 108,
    ALREADY_HAVE_SKILL = 200,
    ALREADY_EQUIPPED_SKILL = 201,
    MAX_LEVEL_SKILL = 202,
    NOT_FOUND_SKILL = 203,
    NOT_FOUND_CUSTOMIZE_SET = 301,
    ALREADY_EQUIP_OR_UNEQUIP_CUSTOMIZE_SET = 302,
    ALREADY_HAVE_CUSTOMIZE_SET = 303,
    EXPIRED_GIFT = 400,
    ALREADY_EXISTS_NICKNAME = 500,
    RANKING_SEASON_IS_NOT_RUNNING = 600,
    RANKING_NO_SEARCH_RESULTS = 601,
};

}  // namespace Osvek::NetworkCommon

// The specialisation sits outside the Osvek namespace because a template can only be specialised
// from a namespace that encloses it. It must be visible before code first uses EnumInfo for this
// enum, which is why it shares the header with the enum.
template <>
struct VRAX::Engine::NetworkCommon::EnumInfo<Osvek::NetworkCommon::EErrorCode> {
    // Written with dots, not with the C++ scope operator; it is plain text and does not follow a
    // renaming of the namespace or the enum.
    static constexpr std::string_view FullName = "Osvek.NetworkCommon.EErrorCode";
    // The count covers all 36 codes, in the order of the enum. A new code needs an entry here and
    // a higher count: with too small a count the code does not compile, while too large a count
    // compiles and leaves empty entries at the end.
    static constexpr std::array<EnumMember<Osvek::NetworkCommon::EErrorCode>, 36> Members{{
        {Osvek::NetworkCommon::EErrorCode::INVALID, "INVALID"},
        {Osvek::NetworkCommon::EErrorCode::UNKNOWN, "UNKNOWN"},
        {Osvek::NetworkCommon::EErrorCode::DATABASE_ERROR, "DATABASE_ERROR"},
        {Osvek::NetworkCommon::EErrorCode::SUCCESS, "SUCCESS"},
        {Osvek::NetworkCommon::EErrorCode::LAUNCHER_NOT_IDLE_STATE, "LAUNCHER_NOT_IDLE_STATE"},
        {Osvek::NetworkCommon::EErrorCode::LAUNCHER_ALREADY_LAUNCHED_SAME_BUILD_VERSION_SERVER,
         "LAUNCHER_ALREADY_LAUNCHED_SAME_BUILD_VERSION_SERVER"},
        {Osvek::NetworkCommon::EErrorCode::LAUNCHER_NOT_ENOUGH_USABLE_OPEN_PORT,
         "LAUNCHER_NOT_ENOUGH_USABLE_OPEN_PORT"},
        {Osvek::NetworkCommon::EErrorCode::LAUNCHER_NOT_MATCH_SHUTDOWN_SERVER_INFO,
         "LAUNCHER_NOT_MATCH_SHUTDOWN_SERVER_INFO"},
        {Osvek::NetworkCommon::EErrorCode::LAUNCHER_NOT_ALLOW_PRE_VERISON_ON_MACHINE,
         "LAUNCHER_NOT_ALLOW_PRE_VERISON_ON_MACHINE"},
        {Osvek::NetworkCommon::EErrorCode::LAUNCHER_ALREADY_LAUNCHED_SERVER_CNT,
         "LAUNCHER_ALREADY_LAUNCHED_SERVER_CNT"},
        {Osvek::NetworkCommon::EErrorCode::NOT_FOUND_SERVER_MACHINE, "NOT_FOUND_SERVER_MACHINE"},
        {Osvek::NetworkCommon::EErrorCode::NOT_FOUND_LAUNCHER, "NOT_FOUND_LAUNCHER"},
        {Osvek::NetworkCommon::EErrorCode::FAILED_TO_ADD_SERVER, "FAILED_TO_ADD_SERVER"},
        {Osvek::NetworkCommon::EErrorCode::NOT_FOUND_SERVER_PROCESS, "NOT_FOUND_SERVER_PROCESS"},
        {Osvek::NetworkCommon::EErrorCode::NOT_ENOUGH_GOLD, "NOT_ENOUGH_GOLD"},
        {Osvek::NetworkCommon::EErrorCode::NOT_ENOUGH_DIAMOND, "NOT_ENOUGH_DIAMOND"},
        {Osvek::NetworkCommon::EErrorCode::NOT_FOUND_ROOM, "NOT_FOUND_ROOM"},
        {Osvek::NetworkCommon::EErrorCode::ROOM_FULL, "ROOM_FULL"},
        {Osvek::NetworkCommon::EErrorCode::ROOM_CLOSED, "ROOM_CLOSED"},
        {Osvek::NetworkCommon::EErrorCode::INVALID_ROOM_OPTIONS, "INVALID_ROOM_OPTIONS"},
        {Osvek::NetworkCommon::EErrorCode::ALREADY_EXISTS_USER_IN_ROOM, "ALREADY_EXISTS_USER_IN_ROOM"},
        {Osvek::NetworkCommon::EErrorCode::NOT_MATCH_REGION_CODE, "NOT_MATCH_REGION_CODE"},
        {Osvek::NetworkCommon::EErrorCode::NOT_MATCH_PHOTON_VERSION, "NOT_MATCH_PHOTON_VERSION"},
        {Osvek::NetworkCommon::EErrorCode::NOT_FOUND_AVAILABLE_SERVER, "NOT_FOUND_AVAILABLE_SERVER"},
        {Osvek::NetworkCommon::EErrorCode::KICK_OUT_USER, "KICK_OUT_USER"},
        {Osvek::NetworkCommon::EErrorCode::ALREADY_HAVE_SKILL, "ALREADY_HAVE_SKILL"},
        {Osvek::NetworkCommon::EErrorCode::ALREADY_EQUIPPED_SKILL, "ALREADY_EQUIPPED_SKILL"},
        {Osvek::NetworkCommon::EErrorCode::MAX_LEVEL_SKILL, "MAX_LEVEL_SKILL"},
        {Osvek::NetworkCommon::EErrorCode::NOT_FOUND_SKILL, "NOT_FOUND_SKILL"},
        {Osvek::NetworkCommon::EErrorCode::NOT_FOUND_CUSTOMIZE_SET, "NOT_FOUND_CUSTOMIZE_SET"},
        {Osvek::NetworkCommon::EErrorCode::ALREADY_EQUIP_OR_UNEQUIP_CUSTOMIZE_SET,
         "ALREADY_EQUIP_OR_UNEQUIP_CUSTOMIZE_SET"},
        {Osvek::NetworkCommon::EErrorCode::ALREADY_HAVE_CUSTOMIZE_SET, "ALREADY_HAVE_CUSTOMIZE_SET"},
        {Osvek::NetworkCommon::EErrorCode::EXPIRED_GIFT, "EXPIRED_GIFT"},
        {Osvek::NetworkCommon::EErrorCode::ALREADY_EXISTS_NICKNAME, "ALREADY_EXISTS_NICKNAME"},
        {Osvek::NetworkCommon::EErrorCode::RANKING_SEASON_IS_NOT_RUNNING, "RANKING_SEASON_IS_NOT_RUNNING"},
        {Osvek::NetworkCommon::EErrorCode::RANKING_NO_SEARCH_RESULTS, "RANKING_NO_SEARCH_RESULTS"},
    }};
};
