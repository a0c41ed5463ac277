/*
 * Keeps the player's id and access key in step between memory and storage, and resets the client's
 * managers when a game or a session ends. The id lives in the per-server preferences and the key
 * in the credential store; Login writes both through Save, and Load reads them back. Logout blanks
 * the session, reloads the stored identity, clears the managers and returns to the title phase.
 * Server notices overwrite the cached balances and nickname.
 */
#include "client/flow/AccountManager.h"

#include <charconv>

#include "client/content/DataManager.h"
#include "client/flow/ClientManager.h"
#include "client/flow/EquipItemManager.h"
#include "client/flow/FlowServices.h"
#include "client/flow/GamePlayManager.h"
#include "client/flow/GiftManager.h"
#include "client/flow/PhaseManager.h"
#include "client/flow/RunNetworkManager.h"
#include "client/foundation/EventManager.h"
#include "client/foundation/Utility.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "platform/engine/CredentialStore.h"

namespace client {
namespace {

using Osvek::NetworkCommon::GS2CProtocolData::LoginAck;

// The whole text must be a number that fits: "123" gives 123, while "", "12a", " 5" and a value
// beyond 64 bits give nothing.
std::optional<std::int64_t> ParsePid(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

// An entry under the plain name takes precedence over the per-server one. Save and Load both ask
// here, so they agree on which entry holds the key.
std::string AccountManager::AccessKeyStoreKey() {
    const engine::CredentialStore* store = engine::CredentialStore::Current();
    if (store && store->Has(PLAYERPREFS_ACCESS_KEY)) return std::string(PLAYERPREFS_ACCESS_KEY);
    return Utility::PerServerKey(PLAYERPREFS_ACCESS_KEY);
}

// A value that was never stored reads as 0, hence false.
bool AccountManager::IsTutorialMatch() const {
    return Utility::TryGetInt_perServer(PLAYERPREFS_IS_TUTORIAL_MATCH, 0) == 1;
}

void AccountManager::IsTutorialMatch(bool value) {
    Utility::TrySetInt_perServer(PLAYERPREFS_IS_TUTORIAL_MATCH, value ? 1 : 0);
}

bool AccountManager::IsTutorialFinished() const {
    return Utility::TryGetInt_perServer(PLAYERPREFS_IS_TUTORIAL_FINISHED, 0) == 1;
}

void AccountManager::IsTutorialFinished(bool value) {
    Utility::TrySetInt_perServer(PLAYERPREFS_IS_TUTORIAL_FINISHED, value ? 1 : 0);
}

void AccountManager::Save(std::int64_t pid, const std::string& accesskey) {
    engine::CredentialStore* store = engine::CredentialStore::Current();
    const std::string key = AccessKeyStoreKey();
    // Another account's key is kept under a name with that account's id, never simply replaced: it
    // is the only way back to that account.
    const std::optional<std::string> previous = store ? store->Get(key) : std::nullopt;
    // PID still holds the old account here, so this must run before the assignments below. With
    // PID 7 and key A stored, saving account 9 with key B first keeps A under a name ending in
    // "_7". A new key for the same account simply replaces the old one.
    if (previous && *previous != accesskey && PID != pid)
        store->Set("previous_" + key + "_" + std::to_string(PID), *previous);
    AccessKey = accesskey;
    PID = pid;
    Utility::TrySetString_perServer(PLAYERPREFS_PID, std::to_string(pid));
    // Without a credential store the key lives in memory only, although the id has been saved.
    if (store) store->Set(key, accesskey);
}

void AccountManager::Load() {
    // A readable id is enough to restore the account; if its key is missing, AccessKey is left
    // empty. A missing or malformed id means no account, and the relay's region is set up afresh.
    if (const auto pid = ParsePid(Utility::TryGetString_perServer(PLAYERPREFS_PID, ""))) {
        PID = *pid;
        const engine::CredentialStore* store = engine::CredentialStore::Current();
        AccessKey = store ? store->Get(AccessKeyStoreKey()).value_or("") : "";
        return;
    }
    PID = 0;
    AccessKey.clear();
    if (ClientManager* relay = ClientManager::Instance()) relay->InitFixedRegion(false);
}

void AccountManager::Login(const LoginAck& ack) {
    m_isLogin = true;
    // Save runs first because the events below send PID, which it has just set.
    Save(ack.PID, ack.AccessKey);
    FlowServices& neighbours = FlowServices::Current();
    if (IsIDFirstCreated) {
        neighbours.Platform().SendAdjustEvent_Registered(PID);
        IsTutorialFinished(false);
    }
    neighbours.Platform().SendAdjustEvent_Login(PID);
}

void AccountManager::Logout() {
    PID = 0;
    AccessKey.clear();
    m_isLogin = false;
    m_isProfileUpdated = false;
    InLobby = false;
    RegionCode.clear();
    // Reads the stored id and key back into memory, so logging out ends the session without
    // forgetting the account. m_isLogin stays false.
    Load();
    GameClear(true);
    if (UIPopupPanelManager* popups = UIPopupPanelManager::Instance()) popups->CloseAll();
    DataManager::Instance().Clear();
    // The engine's resource cache holds templates only; there are no loaded resources to forget.
    if (EquipItemManager* equip = EquipItemManager::Instance()) equip->Clear();
    if (ClientManager* relay = ClientManager::Instance()) relay->Clear(true, true);
    FlowServices::Current().Platform().GDPRClear();
    GiftManager::Instance()->Clear();
    EventManager::Clear();
    // The phase change comes last, so the title phase is requested after the managers have been
    // cleared.
    if (PhaseManager* phases = PhaseManager::Instance())
        phases->ChangePhase(PhaseManager::Phase::Title, true, true, true, 0);
}

// isAll reaches only the round and the network session; the other parts are cleared the same way
// for either value. Managers fetched by pointer are skipped when they do not exist.
void AccountManager::GameClear(bool isAll) {
    FlowServices& neighbours = FlowServices::Current();
    Utility::ClearRandomValue();
    neighbours.Views().EffectManagerClear();
    DataManager::Instance().ClearInGameData();
    neighbours.LobbyStage().LobbyClear();
    neighbours.Camera().CameraClear(true);
    neighbours.Views().PlayerManagerClear();
    neighbours.Views().BallManagerClear();
    neighbours.Round().RoundClear(isAll);
    if (GamePlayManager* gamePlay = GamePlayManager::Instance()) gamePlay->Clear();
    neighbours.Views().RoomManagerClear();
    if (ClientManager* relay = ClientManager::Instance()) relay->Clear(true, false);
    if (RunNetworkManager* session = RunNetworkManager::Instance()) session->Clear(isAll);
}

// Only compares and deducts nothing. A balance equal to the price is enough: 100 gold covers a
// price of 100 but not 101. None passes at any price, and an unlisted type is refused.
bool AccountManager::CostCheck(ECostType type, std::int64_t price) const noexcept {
    switch (type) {
        case ECostType::None:
            return true;
        case ECostType::Gold:
            return m_Gold >= price;
        case ECostType::Diamond:
            return m_FreeDiamond >= price;
    }
    return false;
}

// The notice carries full balances, not changes: with 50 gold held, a notice of 80 leaves 80.
void AccountManager::SetUserMoney(const Osvek::NetworkCommon::GS2CProtocolData::NotifyMoneyInfo& notice) {
    m_Gold = notice.Gold;
    m_FreeDiamond = notice.Diamond;
}

void AccountManager::SetProfileInfo(const Osvek::NetworkCommon::GS2CProtocolData::NotifyProfileInfo& notice) {
    m_NickName = notice.Nickname;
    // Records that a profile has arrived; Logout lowers the flag again.
    m_isProfileUpdated = true;
}

}  // namespace client
