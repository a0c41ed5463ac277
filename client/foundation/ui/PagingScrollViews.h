#pragma once
// Two scroll views that step between the children centred by the kit's centre-on-child component,
// one child per step: UIScrollViewSmooth turns each drag gesture into one step; the other keeps the
// kit's free dragging. Both give the screens' buttons moves to the next or previous child, by an
// index relative to the centred child, and to an absolute index. A move through a hook clears the
// scroll-enabled flag; the end of the centring sets it again.

#include <vector>

#include "platform/ui/UICenterOnChild.h"
#include "platform/ui/UIScrollView.h"

namespace client {

class PagingScrollView : public ui::UIScrollView {
public:
    engine::GameObject* CenteredObject() const;
    void CenterOn(bool isNext);
    int GetValidIndex(int index) const;
    void OnMoveScroll(bool isNext) override;
    void OnMoveScroll(int index, bool isForce) override;
    void OnIndexMoveScroll(int index, bool isForce) override;

protected:
    virtual ui::UICenterOnChild* Centre() const = 0;
    // The centre component's children, by world x (or in sibling order).
    std::vector<engine::Transform*> Children(bool byWorldX) const;
    // The place of the centred child by name, or `none`.
    int CurrentIndex(const std::vector<engine::Transform*>& children, int none) const;
    virtual bool SortsAbsoluteByX() const = 0;
};

class UICenterOnChildScrollView : public PagingScrollView {
public:
    engine::Ref<ui::UICenterOnChild> m_CenterOnChild;
    void Press(bool pressed) override;
    void Drag(engine::Vector2 delta) override;

protected:
    ui::UICenterOnChild* Centre() const override { return m_CenterOnChild.Get(); }
    bool SortsAbsoluteByX() const override { return true; }
};

class UIScrollViewSmooth : public PagingScrollView {
public:
    engine::Ref<ui::UICenterOnChild> m_centerOnChild;
    ui::UICenterOnChild* CenterOnChild() const { return m_centerOnChild.Get(); }
    int DragCount() const { return m_dragCount; }
    void Press(bool pressed) override;
    void Drag(engine::Vector2 delta) override;

protected:
    ui::UICenterOnChild* Centre() const override { return m_centerOnChild.Get(); }
    bool SortsAbsoluteByX() const override { return false; }

private:
    int m_dragCount = 0;
    int m_dragId = -10;  // the touch that owns the drag; -10 is none
};

}  // namespace client
