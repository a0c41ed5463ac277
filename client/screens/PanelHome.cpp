/*
 * Drives the lobby's home screen from its first wiring to the moment a random match is requested.
 * Awake connects the buttons and builds three delegates; OnIn fills the widgets from the managers
 * and subscribes those delegates to the network session, and OnOut takes them off again. While the
 * panel is shown, Update counts down to the next ranking search and a coroutine keeps restarting
 * the name-server connection. Button clicks meet in OnClickFunction, which opens a popup, a web
 * page or the matching path from OnClickMatching to StartMatch. The notice panels at the end
 * handle their own buttons and keep a reusable pool of rows.
 */
#include "client/screens/PanelHome.h"

#include <charconv>
#include <memory>

#include "client/content/AssetLoaderImage.h"
#include "client/content/DataManager.h"
#include "client/content/ResourceManager.h"
#include "client/flow/AccountManager.h"
#include "client/flow/ClientManager.h"
#include "client/flow/EquipItemManager.h"
#include "client/flow/FlowScreens.h"
#include "client/flow/FlowServices.h"
#include "client/flow/RankingManager.h"
#include "client/flow/RoundManager.h"
#include "client/flow/RunNetworkManager.h"
#include "client/foundation/ApplicationUtil.h"
#include "client/foundation/GameObjectUtility.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/ui/ClientSeams.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "client/foundation/ui/UIUtility.h"
#include "client/screens/PanelIntroVideo.h"
#include "client/screens/PanelPopupFriendlyMatch.h"
#include "client/services/VoiceChatManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/Time.h"

namespace client {

namespace NC = Osvek::NetworkCommon;
using GOU = GameObjectUtility;

namespace {

// The label shows what the next press does, so the start text belongs to the disconnected state
// and the end text to a running session.
constexpr const char* kEchoStartText = "(Echo)Start\nVoice Chat";
constexpr const char* kEchoEndText = "(Echo)End\nVoice Chat";
constexpr std::int32_t kNRUPlayButtonClick = 2;

DataManager& Data() {
    return DataManager::Instance();
}

// A missing key reads as an empty string, which IsUsableURL treats the same as an address that was
// never set.
std::string ConfigText(const char* key) {
    return Data().GetCommonConfig<std::string>(key).value_or("");
}

// A configured "0" counts as unset, just like an empty value, so either one hides the matching
// button.
bool IsUsableURL(const std::string& url) {
    return !url.empty() && url != "0";
}

// Without an account this answers false, so the player is treated as new: the tutorial indicator
// shows and the friendly match stays hidden.
bool IsTutorialFinished() {
    const AccountManager* account = AccountManager::Instance();
    return account && account->IsTutorialFinished();
}

// Gives null when the button, its "Label" child or the label component is absent.
ui::UILabel* LabelIn(engine::GameObject* button) {
    if (!button) return nullptr;
    engine::Transform* label = button->GetTransform()->Find("Label");
    return label ? label->GetGameObject()->GetComponent<ui::UILabel>() : nullptr;
}

}  // namespace

void PanelHome::Awake() {
    for (auto* developer : {&m_btnCheatKey, &m_btnChangeRegion, &m_btnTestMatching, &m_btnTestMatching1,
                            &m_btnTestMatching2, &m_btnTestVoiceChat})
        GOU::SafeSetActive(*developer, false);
    const auto onClick = [this](engine::GameObject* go) { OnClickFunction(go); };
    // These buttons share one handler; OnClickFunction tells them apart by comparing the object it
    // receives with each field.
    for (auto* button : {&m_btnMatching, &m_btnFriendlyMatch, &m_btnFriendlyMatchContent_Create,
                         &m_btnFriendlyMatchContent_Join, &m_btnFriendlyMatchContentBackBg, &m_btnSetting,
                         &m_btnSkill, &m_btnSkillIcon, &m_btnMail, &m_btnCustomize, &m_btnProfile, &m_btnNoti,
                         &m_btnRanking, &m_btnDiscord, &m_btnSurvey})
        GOU::SafeSetClickEvent(button->Get(), onClick);
    GOU::SafeSetDragEvent(m_btnCharacter.Get(),
                          [this](engine::GameObject* go, engine::Vector2 delta) { OnDragEvent(go, delta); });
    // The delegates are kept in members because OnOut has to pass Remove the same ones that OnIn
    // gave to Add.
    m_moneyHandler = [this] { SetMoney(); };
    m_skillHandler = [this](int type) { OnSkillRefresh(type); };
    m_nickHandler = [this] { SetNickName(); };
}

// Fills the widgets directly first and subscribes afterwards, so the labels are right at once and
// later changes arrive through the events. Whatever is added or started here has its counterpart
// in OnOut.
void PanelHome::OnIn(bool /*isFirstCall*/) {
    SetMoney();
    SetProfile();
    // The argument carries no meaning here, as OnSkillRefresh ignores its refresh type.
    OnSkillRefresh(0);
    SetStartNotice();
    GOU::SafeSetActive(m_btnDiscord, IsUsableURL(ConfigText("DiscordURL")));
    GOU::SafeSetActive(m_btnSurvey, IsUsableURL(ConfigText("SurveyURL")));
    // Also sets the countdown, which starts at zero; otherwise the first Update would send the
    // same two searches again.
    RefreshRanking();
    // The indicator and the friendly-match button below depend on the same test with opposite
    // results: one is for players before the tutorial, the other for those after it.
    GOU::SafeSetActive(m_objTutorialIndicatorPlayerBtn, !IsTutorialFinished());
    FlowServices::Current().LobbyStage().OpenMainUIPopup(false);
    if (RunNetworkManager* session = RunNetworkManager::Instance()) {
        session->OnNotifyMoneyInfoEventDelegate.Add(m_moneyHandler);
        session->OnSkillRefreshEventDelegate.Add(m_skillHandler);
        session->OnNickNameChangeEventDelegate.Add(m_nickHandler);
    }
    StartCheckBestRegion();
    GOU::SafeText(m_labelVersion.Get(), "");
    const AccountManager* account = AccountManager::Instance();
    // A PID of 0 stands for having no account.
    VoiceChatManager::Instance()->SetupAccountInfo(account ? account->PID : 0);
    GOU::SafeText(LabelIn(m_btnTestVoiceChat.Get()), kEchoStartText);
    GOU::SafeSetActive(m_btnFriendlyMatch, IsTutorialFinished());
}

// Mirrors OnIn. The session is looked up again and may be gone by now, in which case there is
// nothing to unsubscribe from.
void PanelHome::OnOut(bool /*isCloseAll*/) {
    if (RunNetworkManager* session = RunNetworkManager::Instance()) {
        session->OnNotifyMoneyInfoEventDelegate.Remove(m_moneyHandler);
        session->OnSkillRefreshEventDelegate.Remove(m_skillHandler);
        session->OnNickNameChangeEventDelegate.Remove(m_nickHandler);
    }
    StopCheckBestRegion();
}

void PanelHome::OnFocus() {
    UIPopupPanel::OnFocus();
}

// The empty override means that the back button does nothing on the home screen.
void PanelHome::OnBackButton() {}

// Counts down while the panel is in and searches again once the time is used up. RefreshRanking
// refills the countdown, so the early return costs one frame of counting and no more.
void PanelHome::Update() {
    UIPopupPanel::Update();
    if (!IsIn()) return;
    if (rankSearchCoolTime <= 0) {
        RefreshRanking();
        return;
    }
    // While the ranking popup is open the countdown stands still and resumes from the same value
    // after closing. A countdown that has already run out is handled above, before this test.
    auto* ranking = PrefabManager::Get<UIPopupPanel>("PanelPopupRanking");
    if (ranking && ranking->GetGameObject()->ActiveSelf()) return;
    rankSearchCoolTime -= engine::Time::DeltaTime();
}

// Serves both OnIn and the money event. Without an account the labels keep their last text.
void PanelHome::SetMoney() {
    const AccountManager* account = AccountManager::Instance();
    if (!account) return;
    GOU::SafeText(m_labelGold.Get(), UIUtility::GetNumberChange(account->Gold()));
    GOU::SafeText(m_labelDiamond.Get(), UIUtility::GetNumberChange(account->TotalDiamond()));
}

// The PID is written here alone, while the nickname goes through SetNickName because the
// name-change event needs that part by itself.
void PanelHome::SetProfile() {
    const AccountManager* account = AccountManager::Instance();
    if (!account) return;
    GOU::SafeText(m_labelPID.Get(), std::to_string(account->PID));
    SetNickName();
}

void PanelHome::SetNickName() {
    const AccountManager* account = AccountManager::Instance();
    if (account) GOU::SafeText(m_labelNickName.Get(), account->NickName());
}

// Follows the equipped skill to its data row and then to its icon texture. If any link is missing,
// the icon already on the button stays.
void PanelHome::OnSkillRefresh(int /*refreshType*/) {
    if (!m_textureSkillIcon) return;
    const EquipItemManager* equip = EquipItemManager::Instance();
    const auto* skill = equip ? equip->GetEquipSkillInfo() : nullptr;
    if (!skill) return;
    const auto row = Data().GetSkillRef(skill->SkillID);
    if (!row) return;
    auto texture = VRAXAssets::AssetLoaderImage::TextureOf(
        VRAXAssets::ResourceManager::GetSkillIcon(row->IconAsset.value_or("")));
    if (texture) GOU::SafeMainTexture(m_textureSkillIcon.Get(), std::move(texture));
}

// Shows the notice button if the feature is on, then opens the notice popup unless the stored
// opening time is still within the cool time. The stored time is read here but not written.
void PanelHome::SetStartNotice() {
    const bool enabled = Data().GetCommonConfig<int>("IsNotiPopUp") == 1;
    GOU::SafeSetActive(m_btnNoti, enabled);
    if (!enabled) return;
    const std::string stored =
        engine::SettingsStore::Current()
            ? engine::SettingsStore::Current()->GetString(kNotiOpenTimeKey).value_or("")
            : std::string();
    std::int64_t ticks = 0;
    const char* end = stored.data() + stored.size();
    // The number has to fill the whole string: "123" passes, while "123abc" stops early and fails
    // the comparison with the end. A value too large for 64 bits is reported through the error
    // code.
    const auto parsed = std::from_chars(stored.data(), end, ticks);
    // The range is checked before a DateTime is built from the ticks. A stored text that fails any
    // of these tests counts as no record, so the popup opens.
    if (!stored.empty() && parsed.ec == std::errc() && parsed.ptr == end &&
        ticks >= engine::DateTime::MinTicks && ticks <= engine::DateTime::MaxTicks) {
        const engine::DateTime next =
            engine::DateTime(ticks).AddSeconds(Data().GetCommonConfig<int>("NotiCoolTime"));
        // Compared with the server's time, not the device clock. With a stamp of 10:00 and a cool
        // time of 3600 seconds, 10:59 returns here, while exactly 11:00 goes on to open the popup.
        if (next.Ticks() > ClientSeams::ServerTime().ServerTime().Ticks()) return;
    }
    OpenPopup("PanelPopupNoti");
}

void PanelHome::RefreshRanking() {
    RankingManager::Instance()->SearchRanking(NC::ERankingType::Daily);
    RankingManager::Instance()->SearchRanking(NC::ERankingType::RankPoint);
    const int coolTime = Data().GetRankPointRankingConfig<int>("RankingReloadCooltime");
    // A configured time below 6 seconds is replaced by the default: 5 becomes 60, while 6 is kept
    // as 6.
    rankSearchCoolTime = coolTime < 6 ? kDefaultRankingCoolTime : static_cast<float>(coolTime);
}

// Does nothing while the routine is already running, so repeated calls do not stack up checks, and
// nothing while the object is inactive in the hierarchy.
void PanelHome::StartCheckBestRegion() {
    if (m_CheckBestRegion && IsRoutineRunning(m_CheckBestRegion)) return;
    if (!GetGameObject()->ActiveInHierarchy()) return;
    m_CheckBestRegion = StartCoroutine(CheckBestRegion());
}

// Zero marks that no routine is held, which makes a second call harmless, as when StartMatch stops
// the check and OnOut follows.
void PanelHome::StopCheckBestRegion() {
    if (m_CheckBestRegion) StopCoroutine(m_CheckBestRegion);
    m_CheckBestRegion = 0;
}

// Loops without an end of its own; StopCheckBestRegion is what finishes it. The wait comes first,
// so the first connection attempt follows one full interval after the start.
engine::Routine PanelHome::CheckBestRegion() {
    float interval = Data().GetCommonConfig<float>("BestPingIntervalTime");
    if (interval <= 0) interval = kDefaultBestPingInterval;
    for (;;) {
        co_await engine::WaitForSeconds(interval);
        // Holds back while a name-server connection exists, so a new one is not started on top of
        // it. A missing client ends the wait and is tested again below.
        co_await engine::WaitWhile([] {
            const ClientManager* client = ClientManager::Instance();
            return client && client->IsConnectToNameServer();
        });
        if (ClientManager* client = ClientManager::Instance()) client->StartConnectToNameServer();
    }
}

void PanelHome::OnClickFunction(engine::GameObject* button) {
    // With null ruled out here, a button field that was never assigned cannot match in the
    // comparisons below.
    if (!button) return;
    if (button == m_btnMatching.Get()) {
        OnClickMatching();
    } else if (button == m_btnFriendlyMatch.Get()) {
        // A second press closes the sub-menu again; choosing an entry or pressing its background
        // closes it too.
        GOU::SafeSetActive(m_objFriendlyMatchContent, !GOU::IsSafeActive(m_objFriendlyMatchContent));
    } else if (button == m_btnFriendlyMatchContent_Create.Get()) {
        if (UIPopupPanelManager* manager = UIPopupPanelManager::Instance())
            manager->SetInputDefenceLoadingIcon(1.0f, 0, "");
        // The sub-menu closes below whether or not there is a session to send the request.
        if (RunNetworkManager* session = RunNetworkManager::Instance())
            session->SendCreateRoomReq_FriendlyMatch();
        GOU::SafeSetActive(m_objFriendlyMatchContent, false);
    } else if (button == m_btnFriendlyMatchContent_Join.Get()) {
        OpenPopup(PanelPopupFriendlyMatchJoin::kName);
        GOU::SafeSetActive(m_objFriendlyMatchContent, false);
    } else if (button == m_btnFriendlyMatchContentBackBg.Get()) {
        GOU::SafeSetActive(m_objFriendlyMatchContent, false);
    } else if (button == m_btnSetting.Get()) {
        OpenPopup("PanelPopupSetting");
    } else if (button == m_btnSkill.Get() || button == m_btnSkillIcon.Get()) {
        OpenPopup("PanelPopupSkill");
    } else if (button == m_btnMail.Get()) {
        OpenPopup("PanelMail");
    } else if (button == m_btnCustomize.Get()) {
        OpenPopup("PanelPopupCustomize");
    } else if (button == m_btnProfile.Get()) {
        OpenPopup("PanelPopupCreateNickname");
    } else if (button == m_btnNoti.Get()) {
        OpenPopup("PanelPopupNoti");
    } else if (button == m_btnRanking.Get()) {
        OpenPopup("PanelPopupRanking");
    } else if (button == m_btnDiscord.Get()) {
        OpenConfiguredURL("DiscordURL");
    } else if (button == m_btnSurvey.Get()) {
        OpenConfiguredURL("SurveyURL");
    } else if (button == m_btnTestVoiceChat.Get()) {
        VoiceChatManager* voice = VoiceChatManager::Instance();
        // Any state but Disconnected, including one still connecting, makes the press end the
        // session.
        if (voice->ConnectState() != VoiceChatManager::VoiceChatConnectingState::Disconnected) {
            voice->EndVoiceChatting();
            GOU::SafeText(LabelIn(m_btnTestVoiceChat.Get()), kEchoStartText);
        } else {
            // The channel is named before the start call, which takes no channel itself.
            voice->SetupReservedChannel("Lobby");
            voice->StartVoiceChating(true);
            GOU::SafeText(LabelIn(m_btnTestVoiceChat.Get()), kEchoEndText);
        }
    }
}

// Puts the tutorial video in front of the first search. If the tutorial is finished, or the video
// panel or a valid video is missing, the search starts straight away.
void PanelHome::OnClickMatching() {
    if (!IsTutorialFinished()) {
        auto* video = PrefabManager::Get<IPanelIntroVideo>(IPanelIntroVideo::kName);
        if (video && PanelIntroVideo::IsValidTutorialVideo()) {
            if (RunNetworkManager* session = RunNetworkManager::Instance())
                session->NotifyWriteNRUPlayStep(kNRUPlayButtonClick);
            // The video may report both its end and a skip; the search starts once per showing.
            auto started = std::make_shared<bool>(false);
            // The callback runs later, when the panel may no longer exist, so it holds a Ref and
            // tests it instead of relying on a raw pointer.
            engine::Ref<PanelHome> self(this);
            video->Setup(PanelIntroVideo::TutorialIntro, [self, started] {
                if (*started || !self) return;
                *started = true;
                self->StartMatch();
            });
            UIPopupPanelManager::PlayPopup(video, false, UIPopupLevel::Bottom, true);
            return;
        }
    }
    StartMatch();
}

// Starts the random search if the client is able to. The region is locked and the client cleared
// before the request goes out; otherwise a notice appears and the region check keeps running.
void PanelHome::StartMatch() {
    if (RoundManager* round = RoundManager::Instance()) round->IsLocalClient = false;
    ClientManager* client = ClientManager::Instance();
    if (client && client->IsAbleQuantum()) {
        client->IsLockRegion(true);
        client->Clear(true, false);
        // Left running, the routine would start a name-server connection at its next interval, in
        // the middle of the search.
        StopCheckBestRegion();
        if (RunNetworkManager* session = RunNetworkManager::Instance())
            session->SendSearchRandomRoomReq(NC::ERoomType::Normal,
                                             LocalizeUtility::Localize("GamePlayLoading_Desc"));
        return;
    }
    if (UIPopupPanelManager* manager = UIPopupPanelManager::Instance())
        manager->SetNoticePopup(LocalizeUtility::Localize("NoticeType_QuantumUnconnected"), NoticeType::None,
                                NoticeButtonType::Ok, nullptr, nullptr, UIPopupLevel::Top);
}

void PanelHome::OpenPopup(const char* name) {
    if (auto* popup = PrefabManager::Get<UIPopupPanel>(name))
        UIPopupPanelManager::PlayPopup(popup, true, UIPopupLevel::Bottom, true);
}

// Reads the setting again at click time and repeats the usability test that decided whether the
// button is shown.
void PanelHome::OpenConfiguredURL(const char* key) {
    const std::string url = ConfigText(key);
    if (!IsUsableURL(url)) return;
    // The address comes from downloaded data: only a secure web address reaches the browser.
    if (url.rfind("https://", 0) != 0) {
        // The log names the setting, not the address it holds.
        engine::Log::Warning(std::string("home: refused to open a non-https address from ") + key);
        return;
    }
    ApplicationUtil::OpenURL(url);
}

// Turns the lobby character by the horizontal part of the drag; the vertical part is dropped.
void PanelHome::OnDragEvent(engine::GameObject* go, engine::Vector2 delta) {
    if (go && go == m_btnCharacter.Get())
        FlowServices::Current().LobbyStage().SetRotationLobbyPlayer(delta.x);
}

// Choosing the current region again returns early, so the client is not cleared for nothing. The
// new region is set before the clearing.
void PanelHome::OnPopupList_ItemSelected(const std::string& region) {
    ClientManager* client = ClientManager::Instance();
    if (!client || region == client->FixedRegion()) return;
    client->FixedRegion(region);
    client->Clear(true, false);
}

// ---- The notice panels.

void PanelNotice_Slot::Awake() {
    // The state is read at click time, so each press turns the row the other way.
    GOU::SafeSetClickEvent(buttonOpen.Get(), [this](engine::GameObject*) { SetInfoOpen(!m_isOpen); });
}

void PanelNotice_Slot::Init() {
    SetInfoOpen(false);
}

// Keeps the flag and the three objects in step; the on and off marks are always opposites.
void PanelNotice_Slot::SetInfoOpen(bool open) {
    m_isOpen = open;
    GOU::SafeSetActive(objectInfo, open);
    GOU::SafeSetActive(objectOn, open);
    GOU::SafeSetActive(objectOff, !open);
}

void PanelNotice::Awake() {
    m_listSlot.clear();
    GOU::SafeSetClickEvent(buttonClose.Get(), [this](engine::GameObject*) { Out(false); });
}

void PanelNotice::Init() {
    InitSlotList(3);
}

// Reuses rows from earlier calls. With five rows in the list and a count of 3, rows 0 to 2 are
// shown and closed again and rows 3 and 4 are hidden; with an empty list three are created.
void PanelNotice::InitSlotList(int count) {
    if (!slotOriginal || !table) return;
    const int rows = std::max(count, static_cast<int>(m_listSlot.size()));
    for (int i = 0; i < rows; ++i) {
        if (i < count) {
            if (i >= static_cast<int>(m_listSlot.size())) {
                auto* row = UIUtility::CreateObject<PanelNotice_Slot>(slotOriginal->GetGameObject(),
                                                                      table->GetGameObject()->GetTransform());
                // Stored even if creation gave null, so that list positions keep matching row
                // numbers; the test below skips such an entry.
                m_listSlot.emplace_back(row);
            }
            if (PanelNotice_Slot* row = m_listSlot[static_cast<std::size_t>(i)].Get()) {
                GOU::SafeSetActive(row, true);
                row->Init();
            }
        } else {
            GOU::SafeSetActive(m_listSlot[static_cast<std::size_t>(i)], false);
        }
    }
    // Comes last, once it is settled which rows are shown.
    table->Reposition();
}

void PanelPopupNotice::Awake() {
    GOU::SafeSetClickEvent(buttonClose.Get(), [this](engine::GameObject*) { Out(false); });
}

}  // namespace client
