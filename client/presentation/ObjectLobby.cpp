#include "client/presentation/ObjectLobby.h"

namespace client {

void ObjectLobby::Awake() {
    TakeOriginCamPos();
}

// The stage starts inactive and a mode moves the camera before it activates the stage, so the
// position as built is also taken before the first move.
void ObjectLobby::TakeOriginCamPos() {
    if (m_isAwaken) return;
    m_isAwaken = true;
    if (engine::Transform* camera = transResultCam()) m_originCamPos = camera->LocalPosition();
}

engine::Transform* ObjectLobby::transResultCam() {
    if (!m_transResultCam && m_objResultCamera) m_transResultCam = m_objResultCamera->GetTransform();
    return m_transResultCam.Get();
}

void ObjectLobby::Clear() {
    GetGameObject()->SetActive(false);
}

void ObjectLobby::ShowStage() {
    GetGameObject()->SetActive(true);
    if (m_objLobby) m_objLobby->SetActive(false);
    if (m_objResultCamera) m_objResultCamera->SetActive(true);
    if (m_objInGameReadyBG) m_objInGameReadyBG->SetActive(false);
}

void ObjectLobby::PlaceResultCamera(engine::Vector3 localPosition) {
    TakeOriginCamPos();
    if (engine::Transform* camera = transResultCam()) camera->SetLocalPosition(localPosition);
}

void ObjectLobby::SetMainLobby() {
    ShowStage();
}

void ObjectLobby::SetInGameReady() {
    PlaceResultCamera(kReadyCamPos);
    ShowStage();
}

void ObjectLobby::SetInGameResult() {
    PlaceResultCamera(kResultCamPos);
    ShowStage();
}

void ObjectLobby::SetUIPopup() {
    PlaceResultCamera(m_originCamPos);
    ShowStage();
}

void ObjectLobby::SetUICostomizePopup() {
    PlaceResultCamera(kCostomizeCamPos);
    ShowStage();
}

}  // namespace client
