#pragma once
// Six of the client's seven phases: start-up initialisation, character creation for a new account,
// the lobby, the ready room, the match and the result stage. The title phase has a file of its own.

#include "client/flow/PhaseManager.h"
#include "client/flow/PhaseStateList.h"
#include "platform/engine/Routine.h"

namespace client {

class PhaseInitialize : public PhaseBase {
public:
    /// Below this much system memory (MB) the quality level is lowered to 1.
    static constexpr int kLowMemoryMB = 2048;
    void OnInit() override;
    void OnEnter(Phase prevPhase) override;

private:
    engine::Routine EnterTitleNextFrame();
};

enum class PhaseCreateState : int { None = -1, ShowVideo = 0, CreateCharacter = 1, Complete = 2 };

class PhaseCreate : public PhaseBase, public PhaseStateList<PhaseCreateState> {
public:
    using State = PhaseCreateState;

    void OnInit() override;
    void OnEnter(Phase prevPhase) override;
    void Update() override { UpdateState(); }
    void ChangeState(State state) { m_currentStataData = static_cast<int>(state); }

private:
    void ShowVideo();
    void ShowVideoUpdate();
    void CreateCharacter();
    void CreateCharacterUpdate();
    void Complete();
};

class PhaseMain : public PhaseBase {
public:
    void OnEnter(Phase prevPhase) override;
    void WorldSceneLoadComplete();
    [[nodiscard]] Phase PrevPhase() const noexcept { return m_PrevPhase; }

private:
    Phase m_PrevPhase = Phase::None;
};

class PhaseInGameReady : public PhaseBase {
public:
    void OnEnter(Phase prevPhase) override;
    void OnLeave(Phase nextPhase) override;
};

class PhaseInGame : public PhaseBase {
public:
    void OnEnter(Phase prevPhase) override;
    void OnLeave(Phase nextPhase) override;
};

class PhaseInGameResult : public PhaseBase {
public:
    void OnEnter(Phase prevPhase) override;
};

}  // namespace client
