#pragma once
// Takes a fresh start to a logged-in account: the resource-server check, then languages, tables and asset
// lists, the relay's name server and region pings, the game-server login, the relay region, the notices
// after the login, and at last the lobby (or character creation, for an account with no character yet).
// Every state has an enter step and may have a per-frame step; after each step the title screen learns
// the step's index.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/flow/FlowScreens.h"
#include "client/flow/PhaseManager.h"
#include "client/flow/PhaseStateList.h"
#include "client/foundation/ClientSlots.h"
#include "net/protocol/CResultResourceServer.h"

namespace client {

class ContentRun;
struct ContentRunResult;

enum class PhaseTitleState : int {
    None = -1,
    TitleIntro = 0,
    QuantumConnect = 1,
    ResouceServerCheck = 2,
    GameServerLogin = 3,
    QuantumRegionCheck = 4,
    QuantumRegionSelect = 5,
    WaitNotify = 6,
    Complete = 7,
};

class PhaseTitle : public PhaseBase, public PhaseStateList<PhaseTitleState> {
public:
    using State = PhaseTitleState;
    /// The longest wait for a relay region, in seconds.
    static constexpr float kRegionWaitSeconds = 5;

    /// The community page that the "no connect info" notice opens; none when empty or "0".
    [[nodiscard]] static std::string& CommunityURL() noexcept { return CurrentSlot<Community>().Url; }

    engine::Ref<IPanelTitle> m_PanelTitle;
    /// Told of every content run that ends, with what it fetched and how long its steps took.
    std::function<void(const ContentRunResult&)> OnContentRunDone;

    PhaseTitle();
    ~PhaseTitle() override;

    void OnInit() override;
    void OnEnter(Phase prevPhase) override;
    void OnLeave(Phase nextPhase) override;
    void Update() override;

    [[nodiscard]] int CurrentIndex() const noexcept { return m_currentStataData; }
    /// Steps to the next state and tells the title screen the new index.
    void NextState();
    void ChangeState(State state) { m_currentStataData = static_cast<int>(state); }
    void OnLogin(bool isCreated) { m_isCharacterCreated = isCreated; }
    void OnCallbackResourceServer(const VRAX::Engine::NetworkCommon::CResultResourceServer& answer);

private:
    void PlayTitle();
    void TitleIntro();
    void TitleIntroUpdate();
    void ResouceServerCheck();
    void ResouceServerCheckUpdate();
    void LoadingResouceFiles();
    void ShowMaintenance();
    void OnCallbackResouceLoad(bool success);
    void OnRetryNoNetwork();
    void QuantumConnect();
    void QuantumConnectUpdate();
    void GameServerLogin();
    void GameServerLoginUpdate();
    void QuantumRegionCheck();
    void QuantumRegionCheckUpdate();
    void QuantumRegionSelect();
    void WaitNotifyUpdate();
    void Complete();

    bool m_bStart = false;
    bool m_isRecommendUpdateApp = false;
    bool m_isLocalFileLoadComplete = false;
    bool m_isResouceLoadComplete = false;
    bool m_isResouceLoading = false;
    std::optional<VRAX::Engine::NetworkCommon::CResultResourceServer> m_resourceResponseInfo;
    float m_QuantumTimeCheck = 0;
    bool m_isCharacterCreated = false;
    /// The localisation update, the table and asset-list downloads and the table load.
    std::unique_ptr<ContentRun> m_contentRun;
    engine::Delegate<void(bool)> m_onLogin;

private:
    struct Community {
        std::string Url;
    };
};

}  // namespace client
