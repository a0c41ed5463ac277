#pragma once
// Shows a long list through a fixed pool of children (the ones with a collider) under a scroll view.
// When the clipping moves, a child that has drifted more than half the pool's length from the centre
// wraps around to the far end, is renamed to the index of the entry now under it, and the screen fills
// it again. The pool never grows or shrinks.

#include <functional>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIScrollView.h"

namespace client {

class CustomUIWrapContent : public engine::Behaviour {
public:
    enum class WrapContentMoveTypes { Center = 0, LeftorTop = 1, RightorBottom = 2 };
    static constexpr float kSpringStrength = 8;

    std::function<void()> onMoveItem;
    int itemSize = 100;
    int minIndex = 0;
    int maxIndex = 0;
    std::function<void(engine::GameObject*, int, int)> onInitializeItem;  // (item, wrapIndex, realIndex)
    engine::Event<> onWrappedContent;
    bool IsLoop = false;
    int columnLimit = 0;
    int otherItemSize = 0;
    float mAddOffsetValue = 0;

    void ResetContents(int max_count, int move_index, WrapContentMoveTypes type,
                       std::function<void()> callback, bool isSpring, float strength, float scroll_delay);
    void RefreshContents(int max_count);
    void ResetPosition();
    void WrapContent();
    void WrapContentMove(int realIndex, int MaxCount, WrapContentMoveTypes type);
    void StartScrollMoveSpring(int center_index, WrapContentMoveTypes type, std::function<void()> callback,
                               float strength, float scroll_delay);
    engine::GameObject* SetCenter(int max_count, int data_index, bool reset);
    engine::GameObject* SetCenter(int data_index, bool reset);
    // Null for an empty pool.
    engine::GameObject* GetCenterItem() const;
    int GetRealIndex(engine::Vector3 pos) const;
    bool IsInIndexRange(int index) const { return IsLoop || (minIndex <= index && index < maxIndex); }
    void UpdateItemForRefresh();
    void HideChildItem();
    void SetLoop(bool loop) { IsLoop = loop; }
    bool IsScrollStarted() const;
    bool IsScrollCompleted() const;
    void ResetChildPositions(const std::vector<engine::Transform*>& list, int target_start_index);
    void CalcAnchorPos();

    // The live children of the pool, in layout order.
    std::vector<engine::Transform*> Pool() const;
    ui::UIScrollView* ScrollView() const { return mScroll.Get(); }
    ui::UIPanel* Panel() const { return mPanel.Get(); }
    bool IsHorizontal() const { return mHorizontal; }
    float ColumnLimitedHalfSize() const { return mColumnLimitedHalfSize; }
    engine::Vector3 DefaultPos() const { return mDefaultPos; }

    void Awake() override;
    void Start() override { Awaken(true); }
    virtual void OnMove(ui::UIPanel* panel);
    virtual void UpdateItem(bool isUpdate, engine::Transform* item, int index);

private:
    void Awaken(bool is_first);
    bool CacheScrollView();
    void SortBasedOnScrollMovement();
    void CheckItem(engine::Transform* item, engine::Vector3 pos, int index, bool& moved);
    std::vector<engine::Transform*> CollidedChildren() const;
    void RebuildPool();
    bool Flips() const;
    bool CentresRows() const;
    int Pivot() const;
    float Along(engine::Vector3 v) const { return mHorizontal ? v.x : v.y; }
    float ViewAlong() const;
    engine::Routine ScrollModifier(int move_index, WrapContentMoveTypes type, std::function<void()> callback,
                                   bool isSpring, float scroll_delay);
    engine::Routine ScrollToMove(int center_index, std::function<void()> callback, WrapContentMoveTypes type,
                                 engine::Vector3 oriPos);
    engine::Routine ScrollToMoveSpring(int center_index, WrapContentMoveTypes type,
                                       std::function<void()> callback, float scroll_delay);

    engine::Ref<engine::Transform> mTrans;
    engine::Ref<ui::UIPanel> mPanel;
    engine::Ref<ui::UIScrollView> mScroll;
    bool mHorizontal = false;
    bool mFirstTime = true;
    std::vector<engine::Ref<engine::Transform>> mChildren;
    engine::Ref<engine::Transform> mTransWrapContent;
    int mCenterIndex = -1;
    float mColumnLimitedHalfSize = 0;
    engine::Vector3 mDefaultPos;
    engine::Vector2 mDefaultOffset;
    engine::Vector3 mOriPos;
    engine::RoutineId m_ScrollMoveCoroutine = 0;
    engine::RoutineId m_ScrollModifier = 0;
    engine::Delegate<void(ui::UIPanel*)> m_onMove;
};

}  // namespace client
