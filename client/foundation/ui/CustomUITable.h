#pragma once
// A table of cells of their own sizes, laid out only when asked (repositionNow) and only from the
// children that have a collider.

#include <functional>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIWidget.h"
#include "platform/ui/UIWidgetContainer.h"

namespace client {

class CustomUITable : public ui::UIWidgetContainer {
public:
    enum class Direction { Down = 0, Up = 1 };
    enum class Sorting { None = 0, Alphabetic = 1, Horizontal = 2, Vertical = 3, Custom = 4 };

    int columns = 0;
    Direction direction = Direction::Down;
    Sorting sorting = Sorting::None;
    ui::UIWidget::Pivot pivot = ui::UIWidget::Pivot::TopLeft;
    ui::UIWidget::Pivot cellAlignment = ui::UIWidget::Pivot::TopLeft;
    bool hideInactive = true;
    bool keepWithinPanel = false;
    engine::Vector2 padding;
    std::function<void()> onReposition;
    std::function<bool(engine::Transform*, engine::Transform*)> onCustomSort;

    // Lays the table out at the end of this frame.
    void repositionNow(bool value);
    virtual void Sort(std::vector<engine::Transform*>& list);
    virtual void Init();
    virtual void Reposition();
    std::vector<engine::Transform*> GetChildList();
    void RepositionVariableSize(const std::vector<engine::Transform*>& children);

    void Start() override {}
    void LateUpdate() override;

private:
    engine::Ref<ui::UIPanel> mPanel;
    bool mInitDone = false;
    bool mReposition = false;
};

}  // namespace client
