#pragma once
// Switches the lobby stage between its uses (home, ready room, result screen, outfit popup and
// character creation), places the lobby models on it and parks the camera there. It serves the game
// flow's lobby calls.

#include <cstdint>
#include <memory>
#include <vector>

#include "client/flow/FlowServices.h"
#include "client/foundation/MonoObjectSingletonInScene.h"
#include "client/presentation/ObjectLobby.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Texture.h"

namespace client {

class RunPlayerModel;

class LobbyManager : public MonoObjectSingletonInScene<LobbyManager>, public ILobbyStage {
public:
    // The own lobby model's turn on the home stage, and on the ready and result stages.
    static constexpr float kHomeTurnDegrees = -20;
    static constexpr float kStageTurnDegrees = -15;
    // How long the ready phase's turn of the own model lasts.
    static constexpr float kReadyTurnSeconds = 0.5f;

    engine::Ref<ObjectLobby> m_objLobby;
    std::shared_ptr<engine::RenderTexture> m_RenderTexture;

    [[nodiscard]] engine::Vector3 PlayerPos() const;
    [[nodiscard]] engine::Transform* TrPlayerPos() const {
        return m_objLobby ? m_objLobby->PlayerPos() : nullptr;
    }
    [[nodiscard]] engine::GameObject* ObjLobby() const {
        return m_objLobby ? m_objLobby->GetGameObject() : nullptr;
    }

    void Clear();
    void SetMainLobby();
    // None without a stage (the outputs are then left as they are).
    engine::Transform* GetMainLobbyCamPos(engine::Vector3& left, engine::Vector3& right, float& fov) const;
    void SetInGameReady();
    void SetInGameResult();
    void OpenMainUIPopup(bool IsTarget) override;
    void OpenCustomizeUIPopup();
    void SetTargetPlayerLobby(std::int64_t pid, const std::vector<std::int32_t>* arr_parts);
    void CloseMainUIPopup(bool isTargetClear);
    RunPlayerModel* SetPlayerGameResult(bool isReward);
    RunPlayerModel* SetPlayerFinalWinner(std::int64_t pid);
    // The viewport rectangle that centres a `width` by `height` area in the render texture.
    [[nodiscard]] engine::Rect GetRenderTexture(std::int32_t width, std::int32_t height) const;
    // Turns the own lobby model from where it faces to the anchor's facing turned by -15 degrees over
    // half a second, then runs it in place; false without a model or a stage.
    bool TurnLobbyModelToReady() override;

    // ---- The game flow's calls.
    void LobbySetInGameReady() override { SetInGameReady(); }
    void LobbySetInGameResult() override { SetInGameResult(); }
    void LobbyClear() override { Clear(); }

private:
    engine::Routine ReadyTurnRoutine(engine::Ref<RunPlayerModel> model, engine::Quaternion from,
                                     engine::Quaternion to);
    static void SetLobbyRoom();

    engine::RoutineId m_readyTurn = 0;
};

// Turns a model about its up axis by `degrees`.
void TurnAboutUp(RunPlayerModel& model, float degrees);

}  // namespace client
