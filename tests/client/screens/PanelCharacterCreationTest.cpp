/*
 * Drives the character creation panel by clicks over a small customisation table, then compares
 * the listed parts, the marked slots, the choice of each tab and the shapes that reached the
 * stage. SetUp registers the rows and the stage before it fetches and opens the panel. The helpers
 * Tab, Colour and Pick click a widget and step frames, so the checks after them see the updated
 * screen. ListedParts and MarkedParts describe the current tab only, so a test switches tab before
 * it reads them.
 */
#include "client/screens/PanelCharacterCreation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "client/content/CReferenceManager.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/screens/PanelCharacterCreationStage.h"
#include "platform/engine/Random.h"
#include "platform/ui/UIEventListener.h"
#include "tests/client/screens/StartupScreensFixture.h"

namespace client {
namespace {

using VRAX::ReferenceTable::CRefCustomizeCharacter;
using VRAX::ReferenceTable::CReferenceManager;
using Tab = PanelCreate::CustomizeTabType;
using Colour = PanelCreate::CustomizeColorType;

// Matches the toggle's own index, not its position in the list, and skips empty entries. Tab and
// Colour use the result unchecked, so they need a value that has a toggle.
UIObjectToggle* ToggleOf(const UIObjectToggleController& controller, int index) {
    for (const auto& toggle : controller.m_listToggles)
        if (toggle && toggle->ToggleIndex() == index) return toggle.Get();
    return nullptr;
}

// Rows that share an ID within a tab are colour variants of one style: ID 3 is part 2002 in black
// (2) and 2003 in blonde (3). Variation 0 means no colour. The thousands digit of the part repeats
// the tab, which the tests use to recognise a part's kind.
std::shared_ptr<const CRefCustomizeCharacter> Row(int id, int colour, int tab, int part) {
    auto row = std::make_shared<CRefCustomizeCharacter>();
    row->ID = id;
    row->ColorVariation = static_cast<std::uint8_t>(colour);
    row->Tab = static_cast<std::uint8_t>(tab);
    row->CustomizePartsID = part;
    row->IconName = "Icon_" + std::to_string(part);
    return row;
}

// Bodies without and with a variant; hair style 3 in black and blonde, style 4 in black only, style
// 5 without variants; one face; a beard in no colour and black.
class PanelCreateTest : public ::testing::Test, public test::StartupScreensFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(CReferenceManager::Instance().Register<CRefCustomizeCharacter>(
            {Row(1, 0, 1, 1001), Row(2, 2, 1, 1015), Row(3, 2, 2, 2002), Row(3, 3, 2, 2003),
             Row(4, 2, 2, 2004), Row(5, 0, 2, 2005), Row(6, 0, 3, 3001), Row(7, 0, 4, 4001),
             Row(7, 2, 4, 4002)}));
        CreationStage::Set(&stage);
        // A fixed seed makes the random starting look the same in every run. The tests still avoid
        // naming that look and either read it from the panel or pick a part themselves.
        engine::Random::InitState(7);
        panel = PrefabManager::Get<PanelCreate>(IPanelCreate::kName);
        ASSERT_NE(panel, nullptr);
        UIPopupPanelManager::PlayPopup(panel, false, UIPopupLevel::Bottom, true);
        driver.StepFrames(3);
    }
    // Runs while the stage member is still alive, so the global pointer never outlives it.
    void TearDown() override { CreationStage::Set(nullptr); }

    void Tab(Tab tab) {
        Click(ToggleOf(*panel->scriptToggleShapeType, static_cast<int>(tab))->GetGameObject());
        driver.StepFrames(3);
    }
    void Colour(Colour colour) {
        Click(ToggleOf(*panel->scriptToggleColorType, static_cast<int>(colour))->GetGameObject());
        driver.StepFrames(3);
    }
    UIObjectCreateSlot* SlotOf(int part) {
        // A slot may have no item or be switched off, so both are checked before it counts as
        // showing a part. A part outside the current list gives null.
        for (UIObjectCreateSlot* slot : panel->Slots(panel->CurrentTab()))
            if (slot->Item() && slot->Item()->CustomizePartsID == part && slot->GetGameObject()->ActiveSelf())
                return slot;
        return nullptr;
    }
    void Pick(int part) {
        UIObjectCreateSlot* slot = SlotOf(part);
        // This ends only the helper on failure; the printed part number tells which pick went
        // wrong.
        ASSERT_NE(slot, nullptr) << part;
        Click(slot->GetGameObject());
        driver.Step();
    }
    std::vector<int> ListedParts() const {
        std::vector<int> parts;
        for (const auto& row : panel->ListData())
            parts.push_back(row->CustomizePartsID);
        return parts;
    }
    // Reads the slots on screen, whereas ListedParts reads the panel's data, so the two together
    // show whether the slots follow the data.
    std::vector<int> MarkedParts() {
        std::vector<int> parts;
        for (UIObjectCreateSlot* slot : panel->Slots(panel->CurrentTab()))
            if (slot->Item() && slot->GetGameObject()->ActiveSelf() && slot->objSelected->ActiveSelf())
                parts.push_back(slot->Item()->CustomizePartsID);
        return parts;
    }
    // Degrees about the vertical axis. It needs a loaded model, so it cannot be called once the
    // panel has closed.
    float Turn() const { return stage.Model()->GetTransform()->LocalRotation().EulerAngles().y; }

    BareCreationStage stage;
    PanelCreate* panel = nullptr;
};

TEST_F(PanelCreateTest, OpensOnTheBodyTabWithARandomLookTurnedAway) {
    EXPECT_EQ(panel->CurrentTab(), Tab::BaseBody);
    EXPECT_TRUE(Shown(panel->objScrollRoot));
    EXPECT_FALSE(Shown(panel->objColorScrollRoot));
    EXPECT_FALSE(Shown(panel->objSelectColor));
    ASSERT_NE(panel->Choice(Tab::BaseBody), nullptr);
    EXPECT_EQ(static_cast<int>(panel->CurrentColor()), panel->Choice(Tab::BaseBody)->ColorVariation)
        << "the body tab takes its choice's own variation";
    // A body without variants lists the bodies without variants only.
    const std::vector<int> bodies = panel->Choice(Tab::BaseBody)->ColorVariation == 0
                                        ? std::vector<int>{1001}
                                        : std::vector<int>{1001, 1015};
    // The starting body may be either one, so the expectation follows the choice: 1015 has
    // variation 2 and is listed along with the colourless 1001.
    EXPECT_EQ(ListedParts(), bodies);
    // Every tab has a choice, and the parts go in the order body, hair, face, beard.
    const std::vector<std::int32_t>& parts = panel->ShapeParts();
    ASSERT_EQ(parts.size(), 4u);
    // Dividing by 1000 leaves the tab: 2002, 2003, 2004 and 2005 all give 2, so any hair passes.
    // The face has a single row and is compared exactly.
    EXPECT_EQ(parts[0] / 1000, 1);
    EXPECT_EQ(parts[1] / 1000, 2);
    EXPECT_EQ(parts[2], 3001);
    EXPECT_EQ(parts[3] / 1000, 4);
    EXPECT_EQ(stage.customizeLooks, 1);
    ASSERT_FALSE(stage.loadedShapes.empty());
    EXPECT_EQ(stage.loadedShapes.back(), parts);
    // The angle is read in the range from 0 to 360, so -25 appears as 360 - 25 = 335.
    EXPECT_NEAR(Turn(), 335.0f, 0.01f) << "turned by -25 degrees";
    EXPECT_EQ(MarkedParts(), (std::vector<int>{panel->Choice(Tab::BaseBody)->CustomizePartsID}));
}

TEST_F(PanelCreateTest, AColourChangeKeepsTheStyleWhereItHasThatColour) {
    Tab(Tab::Hair);
    EXPECT_TRUE(Shown(panel->objColorScrollRoot));
    EXPECT_TRUE(Shown(panel->objSelectColor));
    EXPECT_FALSE(Shown(panel->objScrollRoot));
    Colour(Colour::Black);
    // 2002 and 2004 are the black rows, and 2005 has no colour and so appears under each colour.
    // The blonde 2003 is left out.
    EXPECT_EQ(ListedParts(), (std::vector<int>{2002, 2004, 2005}));
    Pick(2002);
    EXPECT_EQ(panel->Choice(Tab::Hair)->CustomizePartsID, 2002);
    EXPECT_EQ(MarkedParts(), (std::vector<int>{2002}));

    // Inside a test body the name Colour finds the helper method, which hides the alias, so the
    // type is spelled out. Colour::Blonde still works because a name before :: is looked up
    // without regard to functions.
    struct Case {
        ::client::PanelCreate::CustomizeColorType colour;
        std::vector<int> listed;
        int choice;
        std::vector<int> marked;
    };
    // The cases run in order from 2002 in black: blonde moves the choice to 2003, the same ID 3,
    // and black moves it back.
    const Case cases[] = {
        {Colour::Blonde, {2003, 2005}, 2003, {2003}},  // style 3 in blonde
        {Colour::Black, {2002, 2004, 2005}, 2002, {2002}},
    };
    for (const Case& c : cases) {
        Colour(c.colour);
        EXPECT_EQ(ListedParts(), c.listed);
        EXPECT_EQ(panel->Choice(Tab::Hair)->CustomizePartsID, c.choice);
        EXPECT_EQ(MarkedParts(), c.marked);
        EXPECT_EQ(panel->ShapeParts()[1], c.choice) << "the model is reloaded";
        EXPECT_EQ(stage.loadedShapes.back()[1], c.choice);
    }
    // Style 4 has no blonde row: the choice and the model stay, and nothing in the new list is marked.
    Pick(2004);
    // Taken after the pick, so the difference below belongs to the colour change alone: one more
    // load, though with the same part 2004.
    const std::size_t loads = stage.loadedShapes.size();
    Colour(Colour::Blonde);
    EXPECT_EQ(panel->Choice(Tab::Hair)->CustomizePartsID, 2004);
    EXPECT_EQ(panel->ShapeParts()[1], 2004);
    EXPECT_EQ(stage.loadedShapes.size(), loads + 1);
    EXPECT_EQ(stage.loadedShapes.back()[1], 2004);
    // The blonde list is 2003 and 2005, so the chosen 2004 has no slot that could carry the mark.
    EXPECT_TRUE(MarkedParts().empty());
}

TEST_F(PanelCreateTest, ATabWhoseChoiceHasNoVariantOpensInOrange) {
    Tab(Tab::Face);
    EXPECT_EQ(panel->CurrentColor(), Colour::Orange);
    EXPECT_EQ(ListedParts(), (std::vector<int>{3001}));
    // Orange is toggle index 1; this checks the button itself as well as the panel's value.
    EXPECT_TRUE(ToggleOf(*panel->scriptToggleColorType, 1)->IsToggle());
    Tab(Tab::Beard);
    Colour(Colour::Black);
    Pick(4002);
    // The visit to the face tab sets the colour to orange, so black on return can only come from
    // the chosen beard 4002.
    Tab(Tab::Face);
    Tab(Tab::Beard);
    EXPECT_EQ(panel->CurrentColor(), Colour::Black) << "a choice with a variant opens in its colour";
    EXPECT_EQ(MarkedParts(), (std::vector<int>{4002}));
}

TEST_F(PanelCreateTest, TheTurnSurvivesEveryReload) {
    ui::UIEventListener* drag = ui::UIEventListener::Get(panel->objDragCharacter.Get());
    ASSERT_TRUE(drag->onDrag.HasTargets());
    // The handler is called directly, without a touch. Dragging left raises the angle: 335 + 40 *
    // 0.5 = 355.
    drag->onDrag(panel->objDragCharacter.Get(),
                 engine::Vector2{-40, 0});  // 20 degrees at half a degree a pixel
    EXPECT_NEAR(Turn(), 355.0f, 0.01f);
    Tab(Tab::Hair);
    Colour(Colour::Black);
    Pick(2004);
    EXPECT_NEAR(Turn(), 355.0f, 0.01f);
    // No hair row is grey, so 2004 stays chosen and the turn must hold in this case too.
    Colour(Colour::Grey);
    EXPECT_NEAR(Turn(), 355.0f, 0.01f);
    // A lower bound only, so the test does not fix how often the panel places the model.
    EXPECT_GE(stage.placements, 2);
}

TEST_F(PanelCreateTest, CreateSendsThePartsInOrderAndClosingForgetsTheChoices) {
    Click(panel->btnCreate);
    ASSERT_FALSE(screenLog.empty());
    std::string expected = "create parts";
    for (std::int32_t part : panel->ShapeParts())
        expected += " " + std::to_string(part);
    // With body 1001, hair 2005, face 3001 and beard 4001 the entry would read "create parts 1001
    // 2005 3001 4001".
    EXPECT_EQ(screenLog.back(), expected);

    // Set by hand so that the check after closing proves the flag is cleared and was not merely
    // false all along.
    panel->IsCharacterCreateSuccess = true;
    panel->OutNow(false);
    EXPECT_FALSE(panel->IsCharacterCreateSuccess);
    EXPECT_EQ(panel->CurrentTab(), Tab::None);
    EXPECT_EQ(panel->Choice(Tab::BaseBody), nullptr);
    EXPECT_TRUE(panel->ListData().empty());
    EXPECT_EQ(stage.Model(), nullptr);
    EXPECT_FALSE(UIObjectCreateSlot::HasCallback()) << "the shared click callback only while shown";
}

}  // namespace
}  // namespace client
