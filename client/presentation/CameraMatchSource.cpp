/*
 * Answers the match camera's questions by asking the phase, round, client and popup panel managers
 * afresh on every call, with nothing cached. Every manager is tested for null first, so a call
 * made before one exists gets the interface's default answer: false, null, no value, or no action.
 */
#include "client/presentation/CameraMatchSource.h"

#include "client/flow/ClientManager.h"
#include "client/flow/PhaseManager.h"
#include "client/flow/RoundManager.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "simulation/Frame.h"

namespace client {

bool FlowCameraMatchSource::IsInGamePhase() const {
    const PhaseManager* phases = PhaseManager::Instance();
    return phases && phases->CheckPhase(PhaseManager::Phase::InGame);
}

bool FlowCameraMatchSource::IsTopView() const {
    const RoundManager* round = RoundManager::Instance();
    return round && round->IsTopView;
}

std::shared_ptr<const engine::AnimationClip> FlowCameraMatchSource::RoundCamAni() const {
    const RoundManager* round = RoundManager::Instance();
    return round ? round->GetRoundCamAni() : nullptr;
}

std::optional<int> FlowCameraMatchSource::PredictedGamePlayState() const {
    const ClientManager* client = ClientManager::Instance();
    lockstep::Frame* frame = client ? client->GetFramePredicted() : nullptr;
    if (!frame) return std::nullopt;
    // The cast is unchecked, so it relies on the client's predicted frames being sim::Frame
    // objects.
    return static_cast<int>(static_cast<sim::Frame*>(frame)->Global->GamePlayState);
}

void FlowCameraMatchSource::SetVisibleCameraAni(bool isVisible) {
    if (UIPopupPanelManager* panels = UIPopupPanelManager::Instance()) panels->SetVisibleCameraAni(isVisible);
}

}  // namespace client
