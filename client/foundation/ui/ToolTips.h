#pragma once
// Three tooltips: one shown by a click on its own object (UIActiveToolTip), one shown by a button or
// by a call (UIToolTipButton), and one that plays its animation and hides (UIToolTipAnimation).
// Each runs one display routine, "StartActiveOff"; restarting it starts the full display again.
// Fades take one full alpha per second of scaled time.

#include <string>

#include "client/foundation/MonoBehaviourObject.h"
#include "platform/engine/Animation.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"

namespace client {

class UIActiveToolTip : public MonoBehaviourObject {
public:
    engine::Ref<engine::GameObject> m_objActiveTarget;
    engine::Ref<ui::UIWidget> m_widget;
    float m_ActiveTime = 2;
    float m_Deactivation = 1;

    void OnClick(engine::GameObject* go);
    void Awake() override;
    void OnEnable() override;

private:
    engine::Routine StartActiveOff();
    engine::RoutineId m_routine = 0;
};

class UIToolTipButton : public MonoBehaviourObject {
public:
    engine::Ref<ui::UILabel> m_TargetLabelTitle;
    engine::Ref<ui::UILabel> m_TargerLabel;
    engine::Ref<engine::GameObject> m_btnClick;
    float m_ActiveTime = 2;
    float m_Deactivation = 1;
    engine::Ref<ui::UIPanel> m_panel;
    engine::Ref<ui::UIWidget> m_widget;

    void Clear();
    void SetText(const std::string& text, const std::string& title);
    void OnActive(const std::string& text, const std::string& title);
    void StartActiveCoroutine();
    void Awake() override;

private:
    engine::Routine StartActiveOff();
    void SetAlpha(float a);
    float Alpha() const;
    void ShowLabels(bool on);
    engine::RoutineId m_routine = 0;
};

class UIToolTipAnimation : public MonoBehaviourObject {
public:
    float m_ActiveTime = 2;
    engine::Ref<engine::Animation> m_Animation;
    engine::Ref<ui::UILabel> m_labelTitle;
    engine::Ref<ui::UILabel> m_labelMsg;

    void SetActive(bool state) override;
    void StartActiveCoroutine();
    void SetToolTipMsg(const std::string& msg, const std::string& title);

private:
    engine::Routine StartActiveOff();
    engine::RoutineId m_routine = 0;
};

}  // namespace client
