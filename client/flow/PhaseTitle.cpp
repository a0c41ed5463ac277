/*
 * Takes the client from the title screen to a logged-in session by stepping through a list of
 * eight states. Entering a state usually starts some work, and its per-frame callback, run from
 * Update, watches for the result and calls NextState. Network answers and the content run leave
 * their results in members, which the per-frame callbacks pick up. A failed content load sends the
 * index back to the start, while an error, update or maintenance notice leaves the sequence
 * waiting in the resource check. The last state changes to the lobby or to character creation.
 */
#include "client/flow/PhaseTitle.h"

#include "client/content/ClientVersion.h"
#include "client/content/ContentRun.h"
#include "client/content/DataManager.h"
#include "client/content/VersionManager.h"
#include "client/content/WWWManager.h"
#include "client/flow/AccountManager.h"
#include "client/flow/ClientManager.h"
#include "client/flow/EquipItemManager.h"
#include "client/flow/RunNetworkManager.h"
#include "client/foundation/TimeHelper.h"
#include "client/foundation/Utility.h"
#include "client/foundation/ui/NoticePopups.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/World.h"

namespace client {
namespace {

using VRAX::Engine::NetworkCommon::CResultResourceServer;
using VRAX::Engine::NetworkCommon::EServerGroupType;

constexpr int kErrorSuccess = 0;
constexpr int kErrorNotFoundConnectInfo = 100;
constexpr int kErrorMaintenanceTime = 101;

}  // namespace

PhaseTitle::PhaseTitle() = default;
PhaseTitle::~PhaseTitle() = default;

void PhaseTitle::OnInit() {
    // The order of the rows is the order of the steps, since NextState only adds 1 to the index.
    // The title panel is given this index as progress and the numeric value of State::Complete as
    // its maximum, so rows and enum values must stay in the same order.
    m_stateData = {
        {State::TitleIntro, [this] { TitleIntro(); }, [this] { TitleIntroUpdate(); }, nullptr},
        {State::ResouceServerCheck, [this] { ResouceServerCheck(); }, [this] { ResouceServerCheckUpdate(); },
         nullptr},
        {State::QuantumConnect, [this] { QuantumConnect(); }, [this] { QuantumConnectUpdate(); }, nullptr},
        {State::GameServerLogin, [this] { GameServerLogin(); }, [this] { GameServerLoginUpdate(); }, nullptr},
        {State::QuantumRegionCheck, [this] { QuantumRegionCheck(); }, [this] { QuantumRegionCheckUpdate(); },
         nullptr},
        {State::QuantumRegionSelect, [this] { QuantumRegionSelect(); }, nullptr, nullptr},
        {State::WaitNotify, [] {}, [this] { WaitNotifyUpdate(); }, nullptr},
        {State::Complete, [this] { Complete(); }, nullptr, nullptr},
    };
    ClientVersion::Initialize(0);
    // Kept in a member because OnEnter adds this delegate and OnLeave has to remove the same one.
    m_onLogin = [this](bool isCreated) { OnLogin(isCreated); };
}

void PhaseTitle::NextState() {
    PhaseStateList::NextState();
    // The index is read after the step has finished. When an enter callback steps on by itself, as
    // QuantumRegionSelect does, both calls report the final index: going from 4, the panel gets 6
    // twice and never 5.
    if (IPanelTitle* title = m_PanelTitle.Get()) title->UpdateData(m_currentStataData);
}

void PhaseTitle::PlayTitle() {
    // Set directly, without running the first state's enter callback; its per-frame callback moves
    // on at the next Update. It stands before the m_bStart test so that a retry rewinds the index
    // while the panel stays up.
    m_currentStataData = 0;
    if (m_bStart) return;
    if (!m_PanelTitle)
        m_PanelTitle = engine::Ref<IPanelTitle>(PrefabManager::Get<IPanelTitle>(IPanelTitle::kName));
    if (IPanelTitle* title = m_PanelTitle.Get()) {
        title->m_maxStateData = static_cast<int>(State::Complete);
        UIPopupPanelManager::Play(title, UIPopupLevel::Bottom);
    }
    m_bStart = true;
}

void PhaseTitle::OnEnter(Phase) {
    // Makes PlayTitle show the panel again on each visit to this phase.
    m_bStart = false;
    RunNetworkManager::Net().Clear();
    if (RunNetworkManager* session = RunNetworkManager::Instance()) session->OnLoginDelegate.Add(m_onLogin);
    if (UIPopupPanelManager* popups = UIPopupPanelManager::Instance()) {
        popups->Init();
        popups->CloseTouchDefence();
    }
    if (WWWManager* www = WWWManager::Instance()) www->StopAllLoadWWW(true);
    // Dropped before the states restart, so a run left from an earlier visit cannot complete the
    // new resource check.
    m_contentRun.reset();
    PlayTitle();
}

void PhaseTitle::OnLeave(Phase) {
    if (RunNetworkManager* session = RunNetworkManager::Instance())
        session->OnLoginDelegate.Remove(m_onLogin);
}

void PhaseTitle::Update() {
    UpdateState();
}

// ---- States 0 and 1: the opening and the resource check with the content downloads.

void PhaseTitle::TitleIntro() {
    PlayTitle();
}

void PhaseTitle::TitleIntroUpdate() {
    NextState();
}

void PhaseTitle::ResouceServerCheck() {
    // Everything the last attempt left is cleared before the new request, because a retry comes
    // through here again.
    m_resourceResponseInfo.reset();
    m_isResouceLoading = false;
    m_isLocalFileLoadComplete = false;
    m_isResouceLoadComplete = false;
    VRAXAssets::VersionManager::CheckDownLoadVersion();
    auto& net = RunNetworkManager::Net();
    // Set before the request goes out, so the answer finds its handler.
    net.CheckResourceServerHandler = [this](const CResultResourceServer& answer) {
        OnCallbackResourceServer(answer);
    };
    net.CheckResourceServer(ClientVersion::RefVersion(), EServerGroupType::None);
}

void PhaseTitle::OnCallbackResourceServer(const CResultResourceServer& answer) {
    // The answer is only stored here; ResouceServerCheckUpdate acts on it in a later frame
    // callback.
    m_resourceResponseInfo = answer;
    m_isResouceLoading = true;
}

void PhaseTitle::ResouceServerCheckUpdate() {
    if (m_contentRun && m_contentRun->IsDone()) {
        // Copied out because the reset below destroys the run together with its result.
        const bool succeeded = m_contentRun->Result().Succeeded;
        if (OnContentRunDone) OnContentRunDone(m_contentRun->Result());
        m_contentRun.reset();
        m_isLocalFileLoadComplete = true;
        OnCallbackResouceLoad(succeeded);
    }
    // After a successful run both flags are set and the step happens in this same call. After a
    // failed one m_isResouceLoadComplete stays false, so the state waits for the player to retry.
    if (m_isResouceLoadComplete && m_isLocalFileLoadComplete)
        NextState();
    else if (m_isResouceLoading)
        LoadingResouceFiles();
}

void PhaseTitle::LoadingResouceFiles() {
    // Cleared first, so one answer is handled once and its popup is not opened again on each
    // frame.
    m_isResouceLoading = false;
    if (!m_resourceResponseInfo) return;
    const CResultResourceServer& answer = *m_resourceResponseInfo;
    UIPopupPanelManager* popups = UIPopupPanelManager::Instance();
    const int code = static_cast<int>(answer.ErrorCode);
    // The maintenance code is let through along with success, because the remaining time in the
    // answer is tested further down. Other codes show a notice and end here.
    if (code != kErrorSuccess && code != kErrorMaintenanceTime) {
        if (!popups) return;
        if (code == kErrorNotFoundConnectInfo) {
            popups->SetResourceNoticeError(
                code, NoticeButtonType::DiscordOk,
                [] {
                    const std::string& url = CommunityURL();
                    if (!url.empty() && url != "0") engine::Application::OpenURL(url);
                },
                nullptr, UIPopupLevel::Top);
        } else {
            popups->SetResourceNoticeError(
                code, NoticeButtonType::Ok, [] { Utility::OnAppQuit(); }, nullptr, UIPopupLevel::Top);
        }
        return;
    }
    // A market address means the app itself must be updated: no content run is created, so the
    // sequence stays in this state.
    if (!answer.MarketURL.empty()) {
        if (auto* update = PrefabManager::Get<PanelPopupUpdate>("PanelPopupUpdate")) {
            update->SetURL(answer.MarketURL);
            UIPopupPanelManager::PlayPopup(update, false, UIPopupLevel::Bottom, true);
        }
        return;
    }
    ClientVersion::CurrServer = answer.ServerGroupType;
    m_isRecommendUpdateApp = answer.IsRecommendUpdate;
    AccountManager::Instance()->Initialize();
    // The server group and the account manager are set up by now, but no content is loaded while
    // maintenance time remains.
    if (answer.RemainMaintenanceSec > 0) {
        ShowMaintenance();
        return;
    }
    // The localisation update, the table and asset-list downloads and the table load, in that order.
    m_contentRun = std::make_unique<ContentRun>(answer);
    // There is no completion callback; ResouceServerCheckUpdate polls IsDone on each frame.
    m_contentRun->Start();
}

void PhaseTitle::ShowMaintenance() {
    if (auto* check = PrefabManager::Get<PanelPopupCommonCheck>("PanelPopupCommonCheck")) {
        // Reads the stored answer without a test, so it may be called only once an answer has been
        // stored, as LoadingResouceFiles makes sure of.
        check->Init(m_resourceResponseInfo->RemainMaintenanceSec, m_resourceResponseInfo->MaintenanceURL);
        UIPopupPanelManager::PlayPopup(check, false, UIPopupLevel::Sky, true);
    }
}

void PhaseTitle::OnCallbackResouceLoad(bool success) {
    if (!success) {
        if (UIPopupPanelManager* popups = UIPopupPanelManager::Instance())
            popups->SetNoticePopup(
                NoticeType::PatchFail, NoticeButtonType::Ok, [this] { OnRetryNoNetwork(); }, nullptr,
                UIPopupLevel::Top);
        return;
    }
    m_isResouceLoadComplete = true;
}

void PhaseTitle::OnRetryNoNetwork() {
    // The next Update runs the first state's per-frame callback, which enters the resource check
    // afresh with cleared flags and a new request.
    m_currentStataData = 0;
    PlayTitle();
}

// ---- States 2 to 7: the relay, the login, the region and the notices.

void PhaseTitle::QuantumConnect() {
    if (ClientManager* relay = ClientManager::Instance()) relay->StartConnectToNameServer();
}

void PhaseTitle::QuantumConnectUpdate() {
    // Does not wait for the relay. The connection goes on during the login, and
    // QuantumRegionCheckUpdate waits for its region.
    NextState();
}

void PhaseTitle::GameServerLogin() {
    if (RunNetworkManager* session = RunNetworkManager::Instance())
        session->SendConnect(m_resourceResponseInfo ? m_resourceResponseInfo->ServerURL : std::string());
}

void PhaseTitle::GameServerLoginUpdate() {
    const EquipItemManager* equip = EquipItemManager::Instance();
    // Needs both the login and the skill flag of the equipment; there is no time limit on this
    // wait.
    if (AccountManager::Instance()->IsGameServerLogin() && equip && equip->IsSkill) NextState();
}

void PhaseTitle::QuantumRegionCheck() {
    // Stores a deadline, not a duration: entered at 40 s, it is 40 plus kRegionWaitSeconds.
    m_QuantumTimeCheck = TimeHelper::realtimeSinceStartup() + kRegionWaitSeconds;
}

void PhaseTitle::QuantumRegionCheckUpdate() {
    ClientManager* relay = ClientManager::Instance();
    // A missing relay or one without a region delays the sequence only until the deadline.
    if ((relay && !relay->FixedRegion().empty()) || TimeHelper::realtimeSinceStartup() > m_QuantumTimeCheck)
        NextState();
}

void PhaseTitle::QuantumRegionSelect() {
    if (ClientManager* relay = ClientManager::Instance()) {
        const DataManager& data = DataManager::Instance();
        // A region the game data accepts is kept. Otherwise the relay's best region is used, or
        // the first one in the data when there is no best.
        if (!data.ValidQuantumRegion(relay->FixedRegion())) {
            relay->InitFixedRegion(true);
            const std::string best = relay->BestRegion();
            relay->FixedRegion(!best.empty() ? best : data.GetFirstRegion());
        }
    }
    NextState();
}

void PhaseTitle::WaitNotifyUpdate() {
    const EquipItemManager* equip = EquipItemManager::Instance();
    // An account with a character waits for its costume items, one without waits only for the
    // profile.
    const bool arrived = m_isCharacterCreated ? (equip && equip->IsCostomizeItemUpdated)
                                              : AccountManager::Instance()->IsProfileUpdated();
    if (arrived) NextState();
}

void PhaseTitle::Complete() {
    // ChangePhase runs this phase's OnLeave and deactivates it before returning, while the
    // NextState call that led here is still in progress.
    if (PhaseManager* phases = PhaseManager::Instance())
        phases->ChangePhase(m_isCharacterCreated ? Phase::Main : Phase::Create, true, true, true, 0);
}

}  // namespace client
