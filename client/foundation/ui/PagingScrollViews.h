#pragma once
// Paging over centred children, one child a page. UIScrollViewSmooth makes every drag a single page
// turn; the other view drags freely as the kit does. Buttons can page forward or back, by an offset from
// the centred child, or to a given index; such a move switches scrolling off until the centring ends.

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
