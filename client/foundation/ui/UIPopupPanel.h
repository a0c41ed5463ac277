#pragma once
// The base of every screen and popup: showing and hiding with an optional intro and outro clip,
// automatic closing, focus and the hiding of an unfocused panel far off screen, and the raising of
// all its kit panels to the drawing depth the popup panel manager chooses. Screens override the
// virtual hooks, which are empty here.

#include <memory>
#include <optional>
#include <vector>

#include "client/foundation/MonoBehaviourObject.h"
#include "client/foundation/ui/UIPopupLevel.h"
#include "platform/engine/AnimationClip.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/UIPanel.h"

namespace client {

// A kit panel of a popup with its depth before the first raise (-1 until captured).
struct UIPanelChild {
    engine::Ref<ui::UIPanel> panel;
    int oridepth = -1;
};

class UIPopupPanel : public MonoBehaviourObject {
public:
    std::shared_ptr<const engine::AnimationClip> IntroAnimation;
    std::shared_ptr<const engine::AnimationClip> OutroAnimation;
    bool isAutomaticallyOut = false;
    bool isLostFocusHide = false;
    engine::Vector3 hidePosition{-100000, 0, 0};
    UIPopupLevel PopupLevel = UIPopupLevel::Bottom;

    // ---- Showing and hiding.
    void In();
    void BackIn();
    void StartPanel();
    void Out(bool isCloseAll);
    void Out(bool isFirstOut, bool isCloseAll);
    void OutNow(bool isCloseAll);
    void BackOut() { BackOut(false); }
    void BackOut(bool isFirstOut);
    void StopPanel();
    // Deactivation also drops the panel from the manager's popup stack.
    void SetActive(bool state) override;

    // ---- Focus.
    void Focus();
    void LostFocus();
    void Hide();
    void RestoreHide();

    // ---- Depth.
    ui::UIPanel* MainPanel() const;
    // The main panel's depth before any raise, captured on first use (0 without a main panel).
    int PanelDepth() const;
    void PanelDepth(int value);
    // The main panel's current depth, or PanelDepth without one; the manager sorts by it.
    int CalculatePanelDepth() const;
    // Raises every kit panel of the popup to `depth` plus its captured depth.
    void CalculationPanelDepth(int depth);
    int GetCalculateDepth(bool isOriAdd) const;
    int ResetPanelDepth();

    // ---- Other.
    bool IsIn3DCamera() const;
    bool IsIn() const { return m_isIn; }
    bool IsFirstOut() const { return m_isFirstOut; }
    bool IsFocus() const { return m_isFocus; }
    bool IsHide() const { return m_isHide; }
    bool IsOut() const { return m_isOut; }
    bool IsInOrOutAnimationPlaying() const;
    bool IsStopAnimation() const;
    void InitAnimation();
    void InitAnimation(const std::shared_ptr<const engine::AnimationClip>& clip, float time);
    void PlayAnimation(const std::shared_ptr<const engine::AnimationClip>& clip);
    const std::vector<UIPanelChild>& Children() const { return m_children; }

    // ---- Hooks for the screens.
    virtual void OnUpdate() {}
    virtual void OnIn(bool /*isFirstCall*/) {}
    virtual void OnOut(bool /*isCloseAll*/) {}
    virtual void OnFocus() {}
    virtual void OnLostFocus() {}
    virtual void OnBackButton() {}

    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void CameraCheck() const;
    void CaptureOriginalDepth() const;
    engine::Routine IntroRoutine(std::shared_ptr<const engine::AnimationClip> clip);

    bool m_isIn = false;
    bool m_isFirstOut = false;
    bool m_isOut = false;
    mutable bool m_isCameraCheck = false;
    mutable bool m_isIn3DCamera = false;
    bool m_isFocus = false;
    bool m_isHide = false;
    engine::Vector3 m_lastHidePosition;
    std::vector<UIPanelChild> m_children;
    mutable engine::Ref<ui::UIPanel> m_uiPanel;
    // Kept apart from the value: a main panel of depth 0 is captured like any other.
    mutable std::optional<int> m_originalDepth;
    engine::RoutineId m_introRoutine = 0;
};

// Closes its panel (and the sub panels) with the outro after `delayTime` once the back key is
// pressed while the panel has the focus and the input-blocking overlay is down.
class UIPopupPanelOutFromBackButton final : public engine::Behaviour {
public:
    engine::Ref<UIPopupPanel> outPopupPanel;
    std::vector<engine::Ref<UIPopupPanel>> outSubPopupPanel;
    float delayTime = 0;
    bool isFirstOut = false;

    void Start() override;
    void Update() override;
    void DoOut();
    float OutTime() const { return m_fOutTime; }

private:
    float m_fOutTime = 0;
};

// Closes its panel (and the sub panels) at once `delayTime` after a click on its object, or by
// itself `delayAutoTime` after it is enabled when `bIsDelayAutoOut`.
class UIPopupPanelOutFromButton final : public engine::Behaviour {
public:
    bool bIsDelayAutoOut = false;
    engine::Ref<UIPopupPanel> outPopupPanel;
    std::vector<engine::Ref<UIPopupPanel>> outSubPopupPanel;
    float delayAutoTime = 0;
    float delayTime = 0;
    bool isFirstOut = false;

    void Start() override;
    void OnEnable() override;
    void Update() override;
    bool OnMessage(std::string_view name, const std::any& argument) override;
    void DoOut();
    float OutTime() const { return m_fOutTime; }

private:
    float m_fOutTime = 0;
};

}  // namespace client
