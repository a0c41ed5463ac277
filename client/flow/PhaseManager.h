#pragma once
// The client's top-level phase: start-up initialisation, the title sequence, character creation, the
// lobby, the ready room, the match and the result stage. PhaseManager owns the current phase and is
// the one way to move it; each phase is a component of its own in the scene "Main", active only
// while it is current. A change runs the old phase's leave step, optionally stops the effect sounds
// and closes every panel, switches the phase's music and back panel and runs the new phase's enter
// step.

#include <map>
#include <vector>

#include "client/flow/FlowServices.h"
#include "client/foundation/MonoObjectSingletonInScene.h"
#include "client/foundation/ui/UIPopupPanel.h"
#include "platform/engine/Ref.h"

namespace client {

class PhaseBase;

class PhaseManager : public MonoObjectSingletonInScene<PhaseManager> {
public:
    enum class Phase : int {
        None = -1,
        Initialize = 0,
        Title = 1,
        Create = 2,
        Main = 3,
        InGameReady = 4,
        InGame = 5,
        InGameResult = 6,
    };

    /// One record per phase: its music (may be none) with a volume factor, and a back panel shown for
    /// as long as the phase lasts (may be none).
    struct PhaseInfo {
        Phase phase = Phase::None;
        AudioClipPtr bgmAudioClip;
        float bgmVol = 1;
        engine::Ref<UIPopupPanel> backPanel;
    };

    std::vector<PhaseInfo> phaseInfo;

    // ---- Queries.
    [[nodiscard]] Phase CurrentPhase() const noexcept { return m_currentPhase; }
    [[nodiscard]] Phase LastPhase() const noexcept { return m_lastPhase; }
    [[nodiscard]] const AudioClipPtr& LastBGMClip() const noexcept { return m_lastBGMClip; }
    [[nodiscard]] bool IsTitle() const noexcept { return m_currentPhase == Phase::Title; }
    [[nodiscard]] bool IsMainMenu() const noexcept { return m_currentPhase == Phase::Main; }
    [[nodiscard]] bool IsInGameReady() const noexcept { return m_currentPhase == Phase::InGameReady; }
    [[nodiscard]] bool CheckPhase(Phase p) const noexcept { return m_currentPhase == p; }
    [[nodiscard]] bool IsLastPhase(Phase p) const noexcept { return m_lastPhase == p; }
    [[nodiscard]] bool IsLastPhaseMain() const noexcept { return m_lastPhase == Phase::Main; }
    /// The ready room or the match; the result stage never counts, whatever `excludeResult` says.
    [[nodiscard]] bool IsInGamePhase(bool excludeResult = false, bool excludeReady = false,
                                     bool excludeInGame = false) const noexcept;
    [[nodiscard]] bool IsInGameLastPhase(bool excludeResult = false, bool excludeReady = false,
                                         bool excludeInGame = false) const noexcept;
    [[nodiscard]] PhaseBase* GetPhaseBase(Phase phase) const;

    // ---- Changes.
    void ChangePhase(Phase phase, bool isSound, bool isEffectSoundStop, bool close_all_panels,
                     float BGMfadeOut);
    /// Replaces the phase record's clip (first match only) when one is given, then changes without sound.
    void ChangePhase(Phase phase, const AudioClipPtr& bgm_clip);
    void MovePhaseMain() { ChangePhase(Phase::Main, true, true, true, 0); }
    void MovePhaseInGameReady(bool isSound, bool isEffectSoundStop, bool close_all_panels) {
        ChangePhase(Phase::InGameReady, isSound, isEffectSoundStop, close_all_panels, 0);
    }
    void MovePhaseInGame(bool isSound, bool isEffectSoundStop, bool close_all_panels);
    void MovePhaseInGameResult(bool isSound, bool isEffectSoundStop, bool close_all_panels) {
        ChangePhase(Phase::InGameResult, isSound, isEffectSoundStop, close_all_panels, 0);
    }

    // ---- Music.
    void PlayInGameBGM(const AudioClipPtr& clip);
    void StopLastBGM();
    void PlayLastBGM();
    void BGMMute(bool isMute);

    /// Ignores a missing component and a phase already registered; deactivates the component.
    void RegisterPhase(Phase phase, PhaseBase* component);

    void OnAwake() override;
    virtual void InitPhase();

private:
    void StartGame();
    void PlayPhaseInfo(Phase phase, bool isSound, float BGMfadeOut);
    void StopMusic(float BGMfadeOut);

    std::map<Phase, engine::Ref<PhaseBase>> m_dictPhase;
    std::vector<Phase> m_registrationOrder;
    Phase m_lastPhase = Phase::None;
    Phase m_currentPhase = Phase::None;
    engine::Ref<UIPopupPanel> m_lastPanelBackPanel;
    AudioClipPtr m_lastBGMClip;
    float m_lastMuteVolume = 0;
};

[[nodiscard]] const char* EnumName(PhaseManager::Phase phase) noexcept;

// The base of the seven phases.
class PhaseBase : public MonoBehaviourObject {
public:
    using Phase = PhaseManager::Phase;

    virtual void OnInit() {}
    virtual void OnEnter(Phase /*prevPhase*/) {}
    virtual void OnLeave(Phase /*nextPhase*/) {}
    [[nodiscard]] virtual bool IsBackButton() { return true; }

    [[nodiscard]] bool IsEnter() const noexcept { return m_isEnter; }
    void Init() { OnInit(); }
    void Enter(Phase prev) {
        m_isEnter = true;
        OnEnter(prev);
    }
    void Leave(Phase next) {
        OnLeave(next);
        m_isEnter = false;
    }

private:
    friend class PhaseManager;
    bool m_isEnter = false;
};

}  // namespace client
