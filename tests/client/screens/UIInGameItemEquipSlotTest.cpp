/*
 * Checks the slot that offers an item and marks it as better than, worse than or equal to what the
 * own player holds. Offer and Hold write the two items into the fake match, InitItem makes the
 * slot read them, and Marks reports the result. Both items name an effect group whose rows SetUp
 * registers, so the expected marks follow from comparing those groups.
 */
#include "client/screens/UIInGameItemEquipSlot.h"

#include "client/content/CReferenceManager.h"
#include "tests/client/screens/HudFixture.h"

namespace client::test {
namespace {

using VRAX::ReferenceTable::CReferenceManager;
using VRAX::ReferenceTable::CRefIngameItem;
using VRAX::ReferenceTable::CRefItemEffectGroup;

constexpr std::int32_t kWeapon = 1;

std::shared_ptr<const CRefItemEffectGroup> Effect(std::int32_t group, std::uint8_t type, std::int32_t value) {
    auto row = std::make_shared<CRefItemEffectGroup>();
    row->ID = group;
    row->Type = type;
    row->Value1 = value;
    return row;
}

class UIInGameItemEquipSlotTest : public ::testing::Test, public HudFixture {
protected:
    void SetUp() override {
        // The reference manager is one shared instance, so registering has to succeed again before
        // each test.
        ASSERT_TRUE(CReferenceManager::Instance().RegisterRefItemEffectGroup({
            Effect(1, 1, 10), Effect(1, 2, 5),  // attack 10, health 5
            Effect(2, 2, 8),                    // health 8
            Effect(3, 3, 1),                    // attack wait 1
            Effect(4, 1, 10),                   // attack 10
            Effect(5, 1, 5), Effect(5, 2, 20),  // attack 5, health 20
        }));
        slot = Instantiate<UIInGameItemEquipSlot>(UIInGameItemEquipSlot::kName);
        ASSERT_NE(slot, nullptr);
        own = AddPlayer(42);
        match.ownPid = 42;
    }
    // Item index 1 of the match: a weapon of that rarity whose effects are the group.
    void Offer(std::int32_t group, std::uint8_t rarity = 1) {
        // The slot is given index 1 and reaches the data through item ID 500, so both tables have
        // to be filled. A second Offer replaces the first.
        match.items[1] = {1, 500, 0};
        Osvek::NetworkCommon::CIngameItemData row;
        row.ID = 500;
        row.Type = kWeapon;
        row.Rarity = rarity;
        row.ItemEffectGroupID = group;
        match.itemData[500] = row;
    }
    void Hold(std::optional<std::int32_t> group) {
        own->heldItems.clear();
        if (!group) return;
        auto held = std::make_shared<CRefIngameItem>();
        held->Type = kWeapon;
        held->ItemEffectGroupID = *group;
        own->heldItems[kWeapon] = held;
    }
    std::string Marks() const {
        // The names are joined, so two marks shown at once read as "updown" or similar and match
        // no expected value.
        return std::string(Shown(slot->m_objUp) ? "up" : "") + (Shown(slot->m_objDown) ? "down" : "") +
               (Shown(slot->m_objSame) ? "same" : "");
    }

    UIInGameItemEquipSlot* slot = nullptr;
    FakeRunPlayer* own = nullptr;
};

TEST_F(UIInGameItemEquipSlotTest, TheMarkComparesTheLastCommonEffectOfTheHeldItem) {
    struct Case {
        const char* what;
        std::optional<std::int32_t> held;
        std::int32_t offered;
        const char* marks;
    };
    // Group 1 (attack 10, health 5) against group 5 (attack 5, health 20) shows that the later
    // type decides: attack alone would say down, health says up. With an item held but no type in
    // common, up is expected; with nothing held, no mark is.
    const Case cases[] = {
        {"nothing of that kind held", std::nullopt, 1, ""},
        {"health 5 against 8", 1, 2, "up"},
        {"health 8 against 5", 2, 1, "down"},
        {"attack 10 against 10", 4, 1, "same"},
        {"no effect type in common", 3, 1, "up"},
        {"the last common type decides: health 5 against 20, not attack 10 against 5", 1, 5, "up"},
        {"the offered item's effects are missing", 1, 99, "up"},
        {"the held item's effects are missing", 99, 1, "up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three marks start switched on, so one that InitItem fails to clear shows up in the
        // result.
        for (auto* mark : {&slot->m_objUp, &slot->m_objDown, &slot->m_objSame})
            (*mark)->SetActive(true);
        Offer(c.offered);
        Hold(c.held);
        slot->InitItem(1);
        EXPECT_EQ(Marks(), c.marks);
    }
}

TEST_F(UIInGameItemEquipSlotTest, RarityFramesFollowTheItemsRarity) {
    // 0, 1 and 5 lie outside the framed rarities 2 to 4 and must show no frame.
    for (std::uint8_t rarity = 0; rarity <= 5; ++rarity) {
        SCOPED_TRACE(static_cast<int>(rarity));
        Offer(1, rarity);
        slot->InitItem(1);
        EXPECT_EQ(Shown(slot->m_objRare), rarity == 2);
        EXPECT_EQ(Shown(slot->m_objEpic), rarity == 3);
        EXPECT_EQ(Shown(slot->m_objLegendary), rarity == 4);
    }
}

TEST_F(UIInGameItemEquipSlotTest, AnUnknownItemOrAMissingOwnViewChangesNoMark) {
    slot->m_objSame->SetActive(true);
    slot->InitItem(3);
    EXPECT_EQ(slot->m_ItemIndex, 3);
    EXPECT_EQ(Marks(), "same") << "no such item in the match";
    Offer(1, 4);
    // No player 1 was added, so the own view cannot be found.
    match.ownPid = 1;
    slot->InitItem(1);
    EXPECT_TRUE(Shown(slot->m_objLegendary)) << "the frame is set before the own view is needed";
    EXPECT_EQ(Marks(), "same") << "without the own view the marks stay";
}

TEST_F(UIInGameItemEquipSlotTest, APressTakesTheItemOnlyForAPositiveIndex) {
    Offer(1);
    // Index 1 comes last and must be the whole record, which shows that the presses at 0 and -1
    // sent nothing.
    for (std::int16_t index : {std::int16_t{0}, std::int16_t{-1}, std::int16_t{1}}) {
        slot->InitItem(index);
        Tap(slot->m_btnPickUp.Get());
    }
    EXPECT_EQ(match.interactions, (std::vector<std::int16_t>{1}));
}

}  // namespace
}  // namespace client::test
