#pragma once
// The lobby level of the game server: logins, new accounts and the account requests (skills, outfit
// character, sets, nickname, gifts, rankings). Each operation returns the messages to send to the
// requester in order: the state notices that explain an answer always come before it, and every
// notice carries the full list of its kind. A refused request changes nothing and is answered by its
// error code alone.
//
// The caller serialises the calls (the game world's lock).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/engine/IProtocolData.h"
#include "net/engine/NetClock.h"
#include "net/protocol/C2GSProtocolData.h"
#include "net/protocol/GS2CProtocolData.h"
#include "servers/game/CAccountStore.h"
#include "servers/game/CGameContent.h"
#include "servers/game/CRankingSeasons.h"

namespace servers::game {

using CReplies = std::vector<std::shared_ptr<const VRAX::Engine::NetworkCommon::IProtocolData>>;

struct CLobbySettings {
    /// The money of a new account.
    std::int64_t StartGold = 1000;
    std::int64_t StartDiamond = 100;
    /// The welcome gift of a new account (gold).
    std::int32_t WelcomeGiftGold = 500;
    /// The country code of the ranking records.
    std::string CountryCode = "KR";
};

class CLobby {
public:
    CLobby(CAccountStore& store, const CGameContent& content, CRankingSeasons& seasons,
           const VRAX::Engine::NetworkCommon::INetClock& clock, CLobbySettings settings);

    /// A login: PID 0 makes a new account, any other PID must come with its access key. On success
    /// `account` is set and the replies are the answer and the notices the title sequence waits for;
    /// on failure the answer alone, with an error code.
    [[nodiscard]] CReplies Login(const Osvek::NetworkCommon::C2GSProtocolData::LoginReq& request,
                                 std::optional<CAccount>& account);

    [[nodiscard]] CReplies BuySkill(std::int64_t pid, std::int32_t skillID);
    [[nodiscard]] CReplies LevelUpSkill(std::int64_t pid, std::int32_t skillID);
    [[nodiscard]] CReplies EquipSkill(std::int64_t pid, std::int32_t skillID);
    [[nodiscard]] CReplies CreateCustomizeCharacter(std::int64_t pid,
                                                    const std::vector<std::int32_t>& partsIDs);
    [[nodiscard]] CReplies BuyCustomizeSet(std::int64_t pid, std::int32_t setID);
    [[nodiscard]] CReplies EquipCustomizeSet(std::int64_t pid, bool isEquip, std::int32_t setID);
    [[nodiscard]] CReplies ChangeNickname(std::int64_t pid, const std::string& nickname);
    [[nodiscard]] CReplies ReceiveGift(std::int64_t pid, std::int64_t giftID);
    [[nodiscard]] CReplies SearchRanking(Osvek::NetworkCommon::ERankingType type);

    /// Books a match result: the reward of the rank, its ranking points and one more play. Returns the
    /// money notice (when the reward is money) followed by the end notice.
    [[nodiscard]] CReplies RecordMatchResult(std::int64_t pid, std::int32_t rewardID, std::uint8_t rank);

    /// The notices of the account's state, each with its full list.
    [[nodiscard]] static std::shared_ptr<Osvek::NetworkCommon::GS2CProtocolData::NotifySkillInfo> SkillNotice(
        const CAccount& account);
    [[nodiscard]] static std::shared_ptr<Osvek::NetworkCommon::GS2CProtocolData::NotifyMoneyInfo> MoneyNotice(
        const CAccount& account);
    [[nodiscard]] static std::shared_ptr<Osvek::NetworkCommon::GS2CProtocolData::NotifyCustomizePartsInfo>
    PartsNotice(const CAccount& account);
    [[nodiscard]] static std::shared_ptr<Osvek::NetworkCommon::GS2CProtocolData::NotifyCustomizeSetInfo>
    SetNotice(const CAccount& account);

private:
    /// Takes the price from the account; the error when it cannot pay.
    [[nodiscard]] static Osvek::NetworkCommon::EErrorCode Pay(CAccount& account, ECost cost,
                                                              std::int32_t value);
    /// Gives an item (money, a skill or an outfit set) and appends the notices it implies.
    void Give(CAccount& account, Osvek::NetworkCommon::EItemType type, std::int32_t id, std::int32_t amount,
              CReplies& notices) const;
    [[nodiscard]] CAccount Account(std::int64_t pid);

    CAccountStore& m_Store;
    const CGameContent& m_Content;
    CRankingSeasons& m_Seasons;
    const VRAX::Engine::NetworkCommon::INetClock& m_Clock;
    CLobbySettings m_Settings;
};

}  // namespace servers::game
