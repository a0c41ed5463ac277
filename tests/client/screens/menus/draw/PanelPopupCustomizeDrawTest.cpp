#include "client/flow/EquipItemManager.h"
#include "client/screens/PanelPopupCustomize.h"
#include "tests/client/screens/menus/draw/MenuDrawFixture.h"

namespace client::test {
namespace {

constexpr engine::Color kItem{0.16f, 0.2f, 0.34f, 1};
constexpr engine::Color kLock{0.4f, 0.4f, 0.45f, 1};
constexpr engine::Color kWorn{0.25f, 0.8f, 0.3f, 1};
constexpr engine::Color kBuy{0.95f, 0.6f, 0.1f, 1};
constexpr engine::Color kEquip{0.3f, 0.75f, 0.95f, 1};
constexpr engine::Color kUsed{0.45f, 0.45f, 0.5f, 1};

class PanelPopupCustomizeDrawTest : public MenuDrawTest {
protected:
    void SetUp() override {
        MenuDrawTest::SetUp();
        equip = engine::GameObject::Create("EquipItemManager")->AddComponent<EquipItemManager>();
        const EquipItemManager::List<EquipItemManager::CCustomizeSetInfo> owned{
            EquipItemManager::CCustomizeSetInfo{2, false}};
        equip->SetCustomizeSet(&owned);
    }
    static UIObjectCustomizeSlot* ItemOf(PanelPopupCustomize* popup, std::int32_t setID) {
        for (UIObjectCustomizeSlot* slot : popup->Slots())
            if (slot->GetGameObject()->ActiveSelf() && (slot->Info() ? slot->Info()->ID : 0) == setID)
                return slot;
        return nullptr;
    }
    static engine::GameObject* Mark(const engine::Ref<engine::GameObject>& holder) {
        return holder->GetTransform()->Find("Mark")->GetGameObject();
    }
    EquipItemManager* equip = nullptr;
};

// The worn own look stands raised in the centre with its mark and the in-use sign below; the next
// item sits lower with its lock, and the buttons of other states are not drawn.
TEST_F(PanelPopupCustomizeDrawTest, TheCentreItemIsRaisedWithItsSignAndTheSideItemsSitLower) {
    auto* popup = Open<PanelPopupCustomize>();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(StepUntil([popup] { return popup->SelectedSetID() == 0; }, 5));
    Draw();
    UIObjectCustomizeSlot* own = ItemOf(popup, 0);
    UIObjectCustomizeSlot* side = ItemOf(popup, 1);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(side, nullptr);
    EXPECT_TRUE(Near(At(own->root->GetGameObject(), 60, 0), kItem))
        << Describe(At(own->root->GetGameObject(), 60, 0));
    EXPECT_TRUE(Near(At(Mark(own->objEquipped)), kWorn)) << Describe(At(Mark(own->objEquipped)));
    EXPECT_TRUE(Near(At(Mark(side->objLock)), kLock)) << Describe(At(Mark(side->objLock)));
    // 150 above each item's centre is inside the raised centre item and above the lowered side item.
    EXPECT_TRUE(Near(At(own->GetGameObject(), 40, 150), kItem))
        << Describe(At(own->GetGameObject(), 40, 150));
    EXPECT_FALSE(Near(At(side->GetGameObject(), 40, 150), kItem))
        << Describe(At(side->GetGameObject(), 40, 150));
    EXPECT_TRUE(Near(At(side->GetGameObject(), 40, -150), kItem))
        << Describe(At(side->GetGameObject(), 40, -150));
    const render::Rgba sign = At(Mark(popup->objUsed), 100, 0);
    EXPECT_TRUE(Near(sign, kUsed)) << Describe(sign);
    EXPECT_FALSE(Near(sign, kBuy));
    EXPECT_FALSE(Near(sign, kEquip));
}

// An owned set in the centre offers the equip button in the sign's place; an unowned one the buy
// button.
TEST_F(PanelPopupCustomizeDrawTest, TheButtonBelowTheCentreFollowsTheCentreSetsState) {
    auto* popup = Open<PanelPopupCustomize>();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(StepUntil([popup] { return popup->SelectedSetID() == 0; }, 5));
    const struct {
        std::int32_t set;
        engine::Color shown;
    } cases[] = {{1, kBuy}, {2, kEquip}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        UIObjectCustomizeSlot* item = ItemOf(popup, c.set);
        ASSERT_NE(item, nullptr);
        Tap(item->root->GetGameObject());
        ASSERT_TRUE(StepUntil([popup, &c] { return popup->SelectedSetID() == c.set; }, 5));
        Draw();
        const render::Rgba button = At(Mark(popup->objUsed), 100, 0);
        EXPECT_TRUE(Near(button, c.shown)) << Describe(button);
        EXPECT_FALSE(Near(button, kUsed)) << Describe(button);
    }
}

}  // namespace
}  // namespace client::test
