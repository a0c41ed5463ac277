#pragma once
// The recycling list the ranking rows use. It builds its own pool (the view's rows plus two), arranges
// it in rows of `groupSize`, and as the view scrolls moves a row that went out of sight to the other end
// with its new number, for the screen to fill.
// Its scroll bar is a sprite cut down to the share of the list in view.

#include <functional>
#include <vector>

#include "client/foundation/MonoBehaviourObject.h"
#include "platform/ui/SpringPanel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISprite.h"

namespace client {

class ScrollerItem : public engine::Behaviour {
public:
    float Position = 0;
    int Index = 0;
    engine::GameObject* Object() const { return m_object.Get(); }
    engine::Transform* Transform() const { return m_transform.Get(); }
    void Initialize();

private:
    engine::Ref<engine::GameObject> m_object;
    engine::Ref<engine::Transform> m_transform;
};

class InfiniteScrollbar : public engine::Behaviour {
public:
    engine::Ref<ui::UISprite> Background;
    engine::Ref<ui::UISprite> Foreground;
    // Shows the part [min, max] of the content as the visible part of the foreground.
    void Draw(bool isVertical, float min, float max, float cur, float size);
};

class InfiniteScroller : public MonoBehaviourObject {
public:
    engine::Ref<ui::UIScrollView> ScrollView;
    engine::Ref<ui::SpringPanel> Springer;
    engine::Ref<engine::GameObject> Prefab;
    std::function<ScrollerItem*()> Instantiator;
    engine::Ref<InfiniteScrollbar> Scrollbar;
    std::function<void(ScrollerItem*)> OnItemUpdate;
    engine::Vector2 ItemSize{100, 100};

    void Initialize(int totalSize, std::function<void(ScrollerItem*)> handler);
    void SetTotalSize(int total);
    void SetGroupSize(int group);
    void RebuildItems();
    void ResetPosition();
    void UpdateItems();
    void UpdateItem(ScrollerItem* item);
    void FocusOnChild(int index);
    float GetPanelSize() const;
    bool IsNegativeSortDirection() const;
    float GetGroupSortOffset() const;
    void ResetBoundPositions();
    void IncrementBoundPositions(float signDirection, bool increaseBoundIndex);
    void SetFirstItemToLast(float signDirection);
    void SetLastItemToFirst(float signDirection);
    void UpdateScrollbar();

    const std::vector<engine::Ref<ScrollerItem>>& Items() const { return items; }
    int BoundIndex() const { return boundIndex; }
    int TotalSize() const { return totalSize; }

    void Awake() override;
    void Update() override;

private:
    bool Vertical() const;
    float Along(engine::Vector3 v) const { return Vertical() ? v.y : v.x; }
    engine::Vector3 WithAlong(engine::Vector3 v, float a) const;

    engine::Ref<ui::UIPanel> panel;
    engine::Ref<engine::Transform> panelTransform;
    int totalSize = 0;
    int boundIndex = 0;
    int groupSize = 1;
    float itemSizeToMoveDir = 0;
    float originPosition = 0;
    float lastPosition = 0;
    float boundPositions[2] = {0, 0};
    float groupSortOffset = 0;
    bool isNegativeSortDir = false;
    std::vector<engine::Ref<ScrollerItem>> items;
    std::vector<engine::Ref<ScrollerItem>> firstItems;
    std::vector<engine::Ref<ScrollerItem>> lastItems;
};

}  // namespace client
