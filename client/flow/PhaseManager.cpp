/*
 * Moves the client from one top-level phase to the next and keeps music and back panel in step
 * with it. On awake the phase components found in the world are registered, initialised and
 * switched off, and then Initialize is entered. After that ChangePhase does the work for the other
 * Move methods: it leaves the old phase, moves the current and last phase, and enters the new one.
 * PlayPhaseInfo looks up the phase's record in between, and m_lastBGMClip remembers the clip that
 * the music methods later stop, resume or mute.
 */
#include "client/flow/PhaseManager.h"

#include "client/flow/ClientPhases.h"
#include "client/flow/PhaseTitle.h"
#include "client/foundation/TimeHelper.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "platform/engine/World.h"

namespace client {

const char* EnumName(PhaseManager::Phase phase) noexcept {
    switch (phase) {
        case PhaseManager::Phase::None:
            return "None";
        case PhaseManager::Phase::Initialize:
            return "Initialize";
        case PhaseManager::Phase::Title:
            return "Title";
        case PhaseManager::Phase::Create:
            return "Create";
        case PhaseManager::Phase::Main:
            return "Main";
        case PhaseManager::Phase::InGameReady:
            return "InGameReady";
        case PhaseManager::Phase::InGame:
            return "InGame";
        case PhaseManager::Phase::InGameResult:
            return "InGameResult";
    }
    // Reached only by a value that is not one of the enumerators, such as a cast integer.
    return "?";
}

namespace {

// Each flag takes one phase out of the test; with both set the answer is false for any phase.
bool InGameTest(PhaseManager::Phase phase, bool excludeReady, bool excludeInGame) {
    return (phase == PhaseManager::Phase::InGameReady && !excludeReady) ||
           (phase == PhaseManager::Phase::InGame && !excludeInGame);
}

template <class T>
T* FindPhase() {
    engine::World* world = engine::World::CurrentOrNull();
    return world ? world->FindObjectOfType<T>() : nullptr;
}

}  // namespace

bool PhaseManager::IsInGamePhase(bool, bool excludeReady, bool excludeInGame) const noexcept {
    return InGameTest(m_currentPhase, excludeReady, excludeInGame);
}

bool PhaseManager::IsInGameLastPhase(bool, bool excludeReady, bool excludeInGame) const noexcept {
    return InGameTest(m_lastPhase, excludeReady, excludeInGame);
}

// Null for a phase that was not registered, such as None before the first change; callers then
// skip that phase's steps.
PhaseBase* PhaseManager::GetPhaseBase(Phase phase) const {
    const auto it = m_dictPhase.find(phase);
    return it == m_dictPhase.end() ? nullptr : it->second.Get();
}

void PhaseManager::OnAwake() {
    // The shader-variant collection is a resource of the app package; the headless client has none,
    // so its warm-up is skipped.
    InitPhase();
    StartGame();
}

// A component absent from the world comes back null and is not registered. Changing to its phase
// still moves the current phase, but no enter step runs.
void PhaseManager::InitPhase() {
    RegisterPhase(Phase::Initialize, FindPhase<PhaseInitialize>());
    RegisterPhase(Phase::Title, FindPhase<PhaseTitle>());
    RegisterPhase(Phase::Create, FindPhase<PhaseCreate>());
    RegisterPhase(Phase::Main, FindPhase<PhaseMain>());
    RegisterPhase(Phase::InGameReady, FindPhase<PhaseInGameReady>());
    RegisterPhase(Phase::InGame, FindPhase<PhaseInGame>());
    RegisterPhase(Phase::InGameResult, FindPhase<PhaseInGameResult>());
}

void PhaseManager::RegisterPhase(Phase phase, PhaseBase* component) {
    if (!component || m_dictPhase.contains(phase)) return;
    m_dictPhase.emplace(phase, engine::Ref<PhaseBase>(component));
    // Kept beside the map because the map iterates by enum value, while StartGame initialises in
    // the order of registration.
    m_registrationOrder.push_back(phase);
    component->SetActive(false);
}

void PhaseManager::StartGame() {
    // All phases are initialised before the first is entered. Each is switched off again
    // afterwards, so one that OnInit activated does not stay active.
    for (const Phase phase : m_registrationOrder) {
        if (PhaseBase* base = GetPhaseBase(phase)) {
            base->OnInit();
            base->SetActive(false);
        }
    }
    ChangePhase(Phase::Initialize, true, true, true, 0);
}

void PhaseManager::ChangePhase(Phase phase, bool isSound, bool isEffectSoundStop, bool close_all_panels,
                               float BGMfadeOut) {
    TimeHelper::Reset();
    if (PhaseBase* current = GetPhaseBase(m_currentPhase)) {
        // The leave step runs before the current phase moves, so queries made inside it still
        // report the old phase.
        current->OnLeave(phase);
        current->m_isEnter = false;
        current->SetActive(false);
    }
    if (isEffectSoundStop) FlowServices::Current().Audio().StopEffectSounds();
    if (close_all_panels)
        if (UIPopupPanelManager* popups = UIPopupPanelManager::Instance()) popups->CloseAll();
    // Both are moved before the enter step, so a query or a further change made from OnEnter
    // starts from the new phase.
    m_lastPhase = m_currentPhase;
    m_currentPhase = phase;
    if (PhaseBase* next = GetPhaseBase(phase)) {
        // The component is active, its music and panel are switched and it counts as entered by
        // the time OnEnter runs.
        next->SetActive(true);
        PlayPhaseInfo(phase, isSound, BGMfadeOut);
        next->m_isEnter = true;
        next->OnEnter(m_lastPhase);
    }
    // The full garbage collection that ends a change has no counterpart here.
}

void PhaseManager::ChangePhase(Phase phase, const AudioClipPtr& bgm_clip) {
    if (bgm_clip) {
        // The clip is written into the record, so later changes to this phase use it as well.
        // Without a record for the phase the clip is dropped.
        for (PhaseInfo& info : phaseInfo) {
            if (info.phase == phase) {
                info.bgmAudioClip = bgm_clip;
                break;
            }
        }
    }
    ChangePhase(phase, false, true, true, 0);
}

void PhaseManager::MovePhaseInGame(bool isSound, bool isEffectSoundStop, bool close_all_panels) {
    ChangePhase(Phase::InGame, isSound, isEffectSoundStop, close_all_panels, 0);
    // Comes after the change, when the match phase's enter step has already run.
    FlowServices::Current().Camera().CameraPlayRoundAnimation();
}

void PhaseManager::StopMusic(float BGMfadeOut) {
    FlowServices::Current().Audio().StopFadeBGM(BGMfadeOut);
}

void PhaseManager::PlayPhaseInfo(Phase phase, bool isSound, float BGMfadeOut) {
    const PhaseInfo* info = nullptr;
    for (const PhaseInfo& candidate : phaseInfo) {
        if (candidate.phase == phase) {
            info = &candidate;
            break;
        }
    }
    // A phase without a record counts as having no clip and no back panel, so the old music stops
    // and the old panel goes out.
    const AudioClipPtr clip = info ? info->bgmAudioClip : nullptr;
    const float volume = info ? info->bgmVol : 1.0f;
    UIPopupPanel* backPanel = info ? info->backPanel.Get() : nullptr;
    FlowServices& audio = FlowServices::Current();

    // A phase without music stops the BGM even when isSound is false, and forgets the clip so that
    // PlayLastBGM has nothing to resume.
    if (!clip) {
        m_lastBGMClip = nullptr;
        StopMusic(BGMfadeOut);
    } else if (clip != m_lastBGMClip) {
        if (isSound) {
            StopMusic(BGMfadeOut);
            audio.Audio().PlayBGMClip(clip, true, volume);
        }
        // Remembered even when isSound is false and nothing was started, so PlayLastBGM can start
        // it later.
        m_lastBGMClip = clip;
    } else if (isSound) {
        // The same clip carries on across the change without a restart and only takes this phase's
        // volume; if it has stopped, it is started again.
        if (audio.Audio().IsBGMPlaying(clip)) {
            audio.Audio().SetBGMVolume(clip, volume);
        } else {
            StopMusic(BGMfadeOut);
            audio.Audio().PlayBGMClip(clip, true, volume);
        }
    }

    // Two phases that share a back panel keep it up without closing and reopening it. Otherwise
    // the old one goes out before the new one comes in.
    if (backPanel != m_lastPanelBackPanel.Get()) {
        if (UIPopupPanel* old = m_lastPanelBackPanel.Get()) old->OutNow(false);
        if (backPanel) backPanel->In();
        m_lastPanelBackPanel = engine::Ref<UIPopupPanel>(backPanel);
    }
}

// A null clip stops the remembered music and forgets it. The clip already remembered is left as it
// is, playing or not.
void PhaseManager::PlayInGameBGM(const AudioClipPtr& clip) {
    if (clip == m_lastBGMClip) return;
    FlowServices& audio = FlowServices::Current();
    if (m_lastBGMClip && audio.Audio().IsBGMPlaying(m_lastBGMClip)) audio.Audio().StopBGM();
    if (clip && !audio.Audio().IsBGMPlaying(clip)) audio.Audio().PlayBGMClip(clip, true, 1);
    m_lastBGMClip = clip;
}

// The clip stays remembered, which is what lets PlayLastBGM start it again.
void PhaseManager::StopLastBGM() {
    if (m_lastBGMClip && FlowServices::Current().Audio().IsBGMPlaying(m_lastBGMClip))
        FlowServices::Current().Audio().StopBGM();
}

void PhaseManager::PlayLastBGM() {
    if (m_lastBGMClip && !FlowServices::Current().Audio().IsBGMPlaying(m_lastBGMClip))
        FlowServices::Current().Audio().PlayBGMClip(m_lastBGMClip, true, 1);
}

void PhaseManager::BGMMute(bool isMute) {
    FlowServices& audio = FlowServices::Current();
    // The clip keeps playing while muted, only at volume 0: muting at 0.7 stores 0.7, and unmuting
    // sets 0.7 again.
    if (!m_lastBGMClip || !audio.Audio().IsBGMPlaying(m_lastBGMClip)) return;
    if (isMute) {
        m_lastMuteVolume = audio.Audio().GetVolume(m_lastBGMClip);
        audio.Audio().SetBGMVolume(m_lastBGMClip, 0);
    } else {
        audio.Audio().SetBGMVolume(m_lastBGMClip, m_lastMuteVolume);
    }
}

}  // namespace client
