#pragma once
// The 3D stage of the scene "Main" on which the player's character stands outside a match: its
// anchors, the main camera's point on the home stage and its own result camera with the fixed
// presets of the ready room, the result screen, the outfit popup and the home popups.

#include "client/foundation/MonoBehaviourObject.h"
#include "platform/engine/Ref.h"

namespace client {

class ObjectLobby : public MonoBehaviourObject {
public:
    static constexpr engine::Vector3 kReadyCamPos{-6.61f, 2, 6.35f};
    static constexpr engine::Vector3 kResultCamPos{-6.09f, 2, 6.06f};
    static constexpr engine::Vector3 kCostomizeCamPos{-5.37f, 1.76f, 5.33f};

    float m_LobbyFOV = 30;
    engine::Ref<engine::GameObject> m_objLobby;
    engine::Ref<engine::Transform> m_trMainLobbyCameraPos;
    engine::Ref<engine::Transform> m_trPlayerPos;
    engine::Ref<engine::Transform> m_Left;
    engine::Ref<engine::Transform> m_Right;
    engine::Ref<engine::GameObject> m_objInGameReadyBG;
    engine::Ref<engine::GameObject> m_objResultCamera;

    void Awake() override;

    [[nodiscard]] engine::Transform* PlayerPos() const { return m_trPlayerPos.Get(); }
    [[nodiscard]] engine::Transform* MainLobbyCameraPos() const { return m_trMainLobbyCameraPos.Get(); }
    [[nodiscard]] float LobbyFOV() const { return m_LobbyFOV; }
    // The result camera's transform, fetched on first use; null without a result camera.
    [[nodiscard]] engine::Transform* transResultCam();
    [[nodiscard]] engine::Vector3 LeftPos() const { return m_Left ? m_Left->Position() : engine::Vector3{}; }
    [[nodiscard]] engine::Vector3 RightPos() const {
        return m_Right ? m_Right->Position() : engine::Vector3{};
    }
    [[nodiscard]] engine::Vector3 OriginCamPos() const { return m_originCamPos; }

    void Clear();
    void SetMainLobby();
    void SetInGameReady();
    void SetInGameResult();
    void SetUIPopup();
    void SetUICostomizePopup();

private:
    // Activates the stage and switches its three objects as every mode does.
    void ShowStage();
    void TakeOriginCamPos();
    void PlaceResultCamera(engine::Vector3 localPosition);

    engine::Ref<engine::Transform> m_transResultCam;
    engine::Vector3 m_originCamPos;
    bool m_isAwaken = false;
};

}  // namespace client
