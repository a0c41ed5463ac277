#pragma once
// What the client knows of the player's account between the server's notices: the identity (the PID
// in the settings store, the access key in the credential store, both under per-server keys), money,
// nickname, the tutorial flags, and the client's two reset points (the logout and the match-side
// clear on every return to the lobby).

#include <cstdint>
#include <string>
#include <string_view>

#include "client/foundation/MonoSingleton.h"
#include "net/protocol/GS2CProtocolData.h"

namespace client {

class AccountManager : public MonoSingleton<AccountManager> {
public:
    using ECostType = Osvek::NetworkCommon::ECostType;

    static constexpr std::string_view PLAYERPREFS_PID = "playerprefs_pid";
    static constexpr std::string_view PLAYERPREFS_ACCESS_KEY = "playerprefs_accesskey";
    static constexpr std::string_view PLAYERPREFS_IS_TUTORIAL_MATCH = "PLAYERPREFS_IS_TUTORIAL_MATCH_CLEARED";
    static constexpr std::string_view PLAYERPREFS_IS_TUTORIAL_FINISHED = "PLAYERPREFS_IS_TUTORIAL_FINISHED";

    std::int64_t PID = 0;
    std::string AccessKey;
    bool InLobby = false;
    std::string RegionCode;
    bool IsIDFirstCreated = false;

    void OnAwake() override { Load(); }

    [[nodiscard]] bool IsGameServerLogin() const noexcept { return m_isLogin; }
    [[nodiscard]] bool IsProfileUpdated() const noexcept { return m_isProfileUpdated; }
    [[nodiscard]] std::int64_t Gold() const noexcept { return m_Gold; }
    [[nodiscard]] std::int64_t FreeDiamond() const noexcept { return m_FreeDiamond; }
    [[nodiscard]] std::int64_t TotalDiamond() const noexcept { return m_FreeDiamond + m_PaidDiamond; }
    [[nodiscard]] const std::string& NickName() const noexcept { return m_NickName; }
    [[nodiscard]] static std::string CountryCode() { return {}; }
    [[nodiscard]] bool IsTutorialMatch() const;
    void IsTutorialMatch(bool value);
    [[nodiscard]] bool IsTutorialFinished() const;
    void IsTutorialFinished(bool value);

    /// Loads the stored identity; the title sequence calls it once the server group is known.
    void Initialize() { Load(); }
    void Login(const Osvek::NetworkCommon::GS2CProtocolData::LoginAck& ack);
    void Save(std::int64_t pid, const std::string& accesskey);
    void Load();
    void Logout();
    void GameClear(bool isAll);

    [[nodiscard]] bool CostCheck(ECostType type, std::int64_t price) const noexcept;
    [[nodiscard]] bool IsGoldCheck(std::int64_t price) const noexcept { return m_Gold >= price; }
    [[nodiscard]] bool IsDiamondCheck(std::int64_t price) const noexcept { return m_FreeDiamond >= price; }
    void SetUserMoney(const Osvek::NetworkCommon::GS2CProtocolData::NotifyMoneyInfo& notice);
    [[nodiscard]] bool IsMyPID(std::int64_t pid) const noexcept { return pid == PID; }
    void SetProfileInfo(const Osvek::NetworkCommon::GS2CProtocolData::NotifyProfileInfo& notice);
    void SetNickName(std::string nickname) { m_NickName = std::move(nickname); }

    /// The credential store's per-server key: the plain key when the store already holds it.
    [[nodiscard]] static std::string AccessKeyStoreKey();

private:
    bool m_isLogin = false;
    bool m_isProfileUpdated = false;
    std::int64_t m_Gold = 0;
    std::int64_t m_FreeDiamond = 0;
    std::int64_t m_PaidDiamond = 0;
    std::string m_NickName;
};

}  // namespace client
