#pragma once
// Draggable widgets inside scroll views: CustomDragScrollView hands press, drag and wheel to the
// scroll view above it (and can re-centre a centre-on-child on release); CustomDragScrollViewBoth
// does it for a widget inside a vertical and a horizontal view at once, moving by default only the
// one the first drag of a press chose.

#include "platform/engine/Behaviour.h"
#include "platform/engine/Ref.h"
#include "platform/ui/UICenterOnChild.h"
#include "platform/ui/UIScrollView.h"

namespace client {

class CustomDragScrollView : public engine::Behaviour {
public:
    engine::Ref<ui::UIScrollView> scrollView;
    bool isOnlyCheckDrag = false;
    engine::Ref<ui::UICenterOnChild> centerChild;
    engine::Ref<ui::UIScrollView> draggablePanel;  // the older name of scrollView

    void FindScrollView();
    void OnPress(bool pressed);
    void OnDrag(engine::Vector2 delta);
    void OnScroll(float delta);
    bool OnMessage(std::string_view name, const std::any& argument) override;
    void OnEnable() override;
    void Start() override;

private:
    bool Usable() const { return IsActiveAndEnabled(); }
    engine::Ref<engine::Transform> mTrans;
    engine::Ref<ui::UIScrollView> mScroll;
    bool mAutoFind = false;
    bool mStarted = false;
};

class CustomDragScrollViewBoth : public engine::Behaviour {
public:
    bool isOnlyOneMove = true;
    ui::UIScrollView::Movement movementWheel = ui::UIScrollView::Movement::Vertical;
    engine::Ref<ui::UIScrollView> verticalScrollView;
    engine::Ref<ui::UIScrollView> horizontalScrollView;

    ui::UIScrollView* CurrentScroll() const { return currScroll.Get(); }
    void FindScrollView();
    void OnPress(bool pressed);
    void OnDrag(engine::Vector2 delta);
    void OnScroll(float delta);
    void OnPan(engine::Vector2 delta);
    bool OnMessage(std::string_view name, const std::any& argument) override;
    void Awake() override { mTrans = GetTransform(); }
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::Transform> mTrans;
    engine::Ref<ui::UIScrollView> currScroll;
    bool mStarted = false;
    bool mPressed = false;
};

}  // namespace client
