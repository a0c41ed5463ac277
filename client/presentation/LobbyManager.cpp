/*
 * Stage switches set the mode on m_objLobby, park the camera and, where the screen shows the own
 * player, place the lobby model on the anchor from TrPlayerPos. Models come from PlayerManager,
 * lobby models for the lobby screens and run models for the end of a match, and a missing manager
 * or model just skips that step. Only the ready turn spans several frames: TurnLobbyModelToReady
 * starts a routine, tracked in m_readyTurn, that eases the rotation and then calls SetInGameReady
 * on the model.
 */
#include "client/presentation/LobbyManager.h"

#include <algorithm>
#include <cmath>

#include "client/flow/AccountManager.h"
#include "client/flow/RoundManager.h"
#include "client/presentation/CameraManager.h"
#include "client/presentation/PlayerManager.h"
#include "client/presentation/RunPlayerModel.h"
#include "platform/engine/Time.h"

namespace client {

namespace {

engine::Quaternion Slerp(engine::Quaternion a, engine::Quaternion b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // A quaternion and its negative are the same rotation, so flipping b takes the shorter way
    // round.
    if (dot < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    float wa = 1 - t, wb = t;
    // Near-equal rotations keep the linear weights, because sin(theta) would be close to zero as a
    // divisor. For rotations 90 degrees apart, dot is 0.707 and theta 0.785, so at t = 0.5 both
    // weights are 0.383 / 0.707 = 0.541.
    if (dot < 0.9995f) {
        const float theta = std::acos(dot);
        const float s = std::sin(theta);
        wa = std::sin((1 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    engine::Quaternion q{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return n > 0 ? engine::Quaternion{q.x / n, q.y / n, q.z / n, q.w / n} : b;
}

RunPlayerModel* LobbyMy() {
    PlayerManager* players = PlayerManager::Instance();
    return players ? players->GetLobbyMyPlayerModel() : nullptr;
}

}  // namespace

void TurnAboutUp(RunPlayerModel& model, float degrees) {
    engine::Transform* t = model.GetTransform();
    // Multiplying on the right turns about the model's own up axis. The turn adds to the present
    // rotation, so calling twice turns twice.
    t->SetLocalRotation(t->LocalRotation() * engine::Quaternion::Euler({0, degrees, 0}));
}

void LobbyManager::SetLobbyRoom() {
    if (CameraManager* camera = CameraManager::Instance()) camera->SetLobbyRoom(0);
}

engine::Vector3 LobbyManager::PlayerPos() const {
    const engine::Transform* anchor = TrPlayerPos();
    return anchor ? anchor->Position() : engine::Vector3{};
}

void LobbyManager::Clear() {
    if (m_objLobby) m_objLobby->Clear();
    if (PlayerManager* players = PlayerManager::Instance()) players->ClearLobbyPlayer();
}

void LobbyManager::SetMainLobby() {
    // Unlike Clear, this leaves the lobby player in PlayerManager alone.
    if (m_objLobby) m_objLobby->Clear();
}

engine::Transform* LobbyManager::GetMainLobbyCamPos(engine::Vector3& left, engine::Vector3& right,
                                                    float& fov) const {
    if (!m_objLobby) return nullptr;
    left = m_objLobby->LeftPos();
    right = m_objLobby->RightPos();
    fov = m_objLobby->m_LobbyFOV;
    return m_objLobby->MainLobbyCameraPos();
}

void LobbyManager::SetInGameReady() {
    // Without a stage not even the camera moves, whereas SetInGameResult parks the camera in any
    // case.
    if (!m_objLobby) return;
    m_objLobby->SetInGameReady();
    SetLobbyRoom();
    if (RunPlayerModel* model = LobbyMy()) model->SetLobbyPlayerInfo(TrPlayerPos(), false, true);
}

void LobbyManager::SetInGameResult() {
    SetLobbyRoom();
    if (m_objLobby) m_objLobby->SetInGameResult();
    RunPlayerModel* model = LobbyMy();
    if (!model) return;
    model->SetLobbyPlayerInfo(TrPlayerPos(), false, true);
    // The turn is relative, so it has to follow the placing on the anchor.
    TurnAboutUp(*model, kStageTurnDegrees);
    const RoundManager* round = RoundManager::Instance();
    // Without a round or its result packet the model is placed and turned but gets no result
    // animation. With one, ranks 1 to 3 win, and any other rank, 0 included, shows defeat.
    if (!round || !round->EndGameResultPacket()) return;
    const int rank = round->EndGameResultPacket()->Rank;
    model->SetLobbyPlayerAnimation(rank >= 1 && rank <= 3 ? sim::QAnimationState::Win
                                                          : sim::QAnimationState::Defeat);
}

void LobbyManager::OpenMainUIPopup(bool IsTarget) {
    if (m_objLobby) {
        m_objLobby->SetMainLobby();
        m_objLobby->SetUIPopup();
        // With IsTarget set the own model is left untouched; SetTargetPlayerLobby places another
        // player's model on the same anchor.
        if (!IsTarget) {
            if (RunPlayerModel* model = LobbyMy()) {
                model->SetLobbyPlayerInfo(TrPlayerPos(), false, true);
                TurnAboutUp(*model, kHomeTurnDegrees);
            }
        }
    }
    SetLobbyRoom();
}

void LobbyManager::OpenCustomizeUIPopup() {
    if (m_objLobby) {
        m_objLobby->SetMainLobby();
        m_objLobby->SetUICostomizePopup();
    }
    SetLobbyRoom();
}

void LobbyManager::SetTargetPlayerLobby(std::int64_t pid, const std::vector<std::int32_t>* arr_parts) {
    PlayerManager* players = PlayerManager::Instance();
    if (!players) return;
    if (RunPlayerModel* model = players->GetLobbyTargetPlayerModel(pid, arr_parts))
        model->SetLobbyPlayerInfo(TrPlayerPos(), false, true);
}

void LobbyManager::CloseMainUIPopup(bool isTargetClear) {
    if (!isTargetClear) return;
    if (PlayerManager* players = PlayerManager::Instance()) players->ClearLobbyTargetPlayer();
}

RunPlayerModel* LobbyManager::SetPlayerGameResult(bool isReward) {
    PlayerManager* players = PlayerManager::Instance();
    const AccountManager* account = AccountManager::Instance();
    RunPlayerModel* model = players && account ? players->GetRunPlayerModel(account->PID) : nullptr;
    if (!model) return nullptr;
    model->SetGameEndResult(TrPlayerPos(), false, isReward);
    return model;
}

RunPlayerModel* LobbyManager::SetPlayerFinalWinner(std::int64_t pid) {
    PlayerManager* players = PlayerManager::Instance();
    RunPlayerModel* model = players ? players->GetRunPlayerModel(pid) : nullptr;
    if (!model) return nullptr;
    model->SetGameEndResult(TrPlayerPos(), true, true);
    return model;
}

engine::Rect LobbyManager::GetRenderTexture(std::int32_t width, std::int32_t height) const {
    // A missing or empty texture gives the full viewport and avoids a division by zero. A 500 by
    // 250 area in a 1000 by 500 texture gives {0.25, 0.25, 0.5, 0.5}; an area wider than the
    // texture gives a width above 1 and a negative x.
    if (!m_RenderTexture || m_RenderTexture->Width() <= 0 || m_RenderTexture->Height() <= 0)
        return {0, 0, 1, 1};
    const float w = static_cast<float>(width) / static_cast<float>(m_RenderTexture->Width());
    const float h = static_cast<float>(height) / static_cast<float>(m_RenderTexture->Height());
    return {(1 - w) / 2, (1 - h) / 2, w, h};
}

bool LobbyManager::TurnLobbyModelToReady() {
    RunPlayerModel* model = LobbyMy();
    engine::Transform* anchor = TrPlayerPos();
    if (!model || !anchor) return false;
    const engine::Quaternion to = anchor->Rotation() * engine::Quaternion::Euler({0, kStageTurnDegrees, 0});
    // A turn still running is stopped first, or two routines would write the same model's
    // rotation.
    if (m_readyTurn) StopCoroutine(m_readyTurn);
    m_readyTurn = StartCoroutine(ReadyTurnRoutine(model, model->GetTransform()->Rotation(), to));
    return true;
}

engine::Routine LobbyManager::ReadyTurnRoutine(engine::Ref<RunPlayerModel> model, engine::Quaternion from,
                                               engine::Quaternion to) {
    float t = 0;
    while (t < 1) {
        if (!model) co_return;
        // Progress is a share of the whole turn: a frame of 0.125 s adds 0.25, so four such frames
        // finish it. The last step may pass 1, which Slerp clamps to the exact target.
        t += engine::Time::DeltaTime() * (1 / kReadyTurnSeconds);
        model->GetTransform()->SetRotation(Slerp(from, to, t));
        // Leaving before the wait lets SetInGameReady run in the same frame as the final rotation.
        if (t >= 1) break;
        co_await engine::NextFrame();
    }
    if (model) model->SetInGameReady();
    m_readyTurn = 0;
}

}  // namespace client
