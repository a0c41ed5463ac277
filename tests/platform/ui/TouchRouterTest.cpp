/*
 * Checks which object a touch or the mouse reaches and which messages it then gets. Input is
 * injected at screen points and handled when the driver steps a frame; the fixture's buttons write
 * each message they receive to one shared log, so the expected lines also fix the order across
 * objects. Raycast asks for the object under a point directly, without a frame.
 */
#include <gtest/gtest.h>

#include "tests/platform/ui/UIFixture.h"

namespace ui {
namespace {

using engine::GameObject;
using Lines = std::vector<std::string>;

class TouchRouterTest : public ::testing::Test, public test::UIFixture {
protected:
    // Steps a frame after the press and another after the release, so that the two are handled
    // apart.
    void Tap(float x, float y) {
        UICamera::InjectPress(Screen(x, y));
        driver.Step();
        UICamera::InjectRelease(Screen(x, y));
        driver.Step();
    }
};

TEST_F(TouchRouterTest, ATapPressesReleasesAndClicksTheObjectUnderIt) {
    GameObject* panel = Panel("P", 1);
    Button("Ok", panel, {100, 0, 0}, 50, 50);
    Button("Cancel", panel, {-100, 0, 0}, 50, 50);
    // Ok covers x from 75 to 125 and y from -25 to 25, so the point is off its centre but inside.
    Tap(110, 10);
    // Selection follows the press, and the click comes last, after the release.
    EXPECT_EQ(log, (Lines{"Ok OnPress true", "Ok OnSelect true", "Ok OnPress false", "Ok OnClick"}));
    log.clear();
    Tap(0, 0);  // nothing there: only the selection leaves
    EXPECT_EQ(log, (Lines{"Ok OnSelect false"}));
    EXPECT_EQ(UICamera::Raycast(Screen(-100, 0))->Name(), "Cancel");
}

TEST_F(TouchRouterTest, TheHighestInDrawOrderTakesTheTouch) {
    struct Case {
        int panelA, widgetA, panelB, widgetB;
        const char* winner;
    };
    const Case cases[] = {
        {1, 0, 2, 0, "B"},  // deeper panel
        {2, 0, 1, 9, "A"},  // panel depth before widget depth
        {1, 5, 1, 3, "A"},  // same panel depth: widget depth
        {1, 3, 1, 3, "B"},  // a tie: the later in the hierarchy
    };
    for (const Case& c : cases) {
        GameObject* pa = Panel("PA", c.panelA);
        GameObject* pb = Panel("PB", c.panelB);
        // Both buttons cover the same square, so depth and hierarchy order alone decide the
        // winner.
        Button("A", pa, {}, 100, 100, c.widgetA);
        Button("B", pb, {}, 100, 100, c.widgetB);
        GameObject* hit = UICamera::Raycast(Screen(0, 0));
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->Name(), c.winner)
            << c.panelA << "/" << c.widgetA << " vs " << c.panelB << "/" << c.widgetB;
        // Destroyed at once, because the panels of this case would otherwise still take the
        // raycast of the next.
        engine::Object::DestroyImmediate(pa);
        engine::Object::DestroyImmediate(pb);
    }
}

TEST_F(TouchRouterTest, AClippedPanelOnlyTakesTouchesInsideItsRegion) {
    GameObject* panel = Panel("List", 1);
    auto* p = panel->GetComponent<UIPanel>();
    p->clipping = UIPanel::Clipping::SoftClip;
    p->baseClipRegion = {0, 0, 100, 100};
    Button("Row", panel, {0, 0, 0}, 300, 40);
    EXPECT_NE(UICamera::Raycast(Screen(40, 0)), nullptr);
    // The row reaches x = 150, but the region ends at 50, so the clipping is what refuses this
    // point.
    EXPECT_EQ(UICamera::Raycast(Screen(120, 0)), nullptr);
    // A disabled collider or an inactive object takes nothing.
    panel->GetTransform()->GetChild(0)->GetGameObject()->GetComponent<engine::BoxCollider>()->enabled = false;
    EXPECT_EQ(UICamera::Raycast(Screen(40, 0)), nullptr);
}

TEST_F(TouchRouterTest, MovingPastTheThresholdDragsAndCancelsTheClick) {
    GameObject* panel = Panel("P", 1);
    Button("Item", panel, {0, 0, 0}, 200, 200);
    Button("Slot", panel, {300, 0, 0}, 200, 200);
    UICamera::InjectPress(Screen(0, 0));
    driver.Step();
    // No message is sent for this move, but its distance is not lost: the first OnDrag below
    // reports 50, counted from the press, not 20.
    UICamera::InjectMove(Screen(30, 0));  // below the threshold of 40
    driver.Step();
    UICamera::InjectMove(Screen(50, 0));
    driver.Step();
    // Slot begins at x = 200, so this move leaves Item and enters Slot. Item keeps getting the
    // drag, here 200 further, while Slot hears of the dragged object.
    UICamera::InjectMove(Screen(250, 0));
    driver.Step();
    UICamera::InjectRelease(Screen(250, 0));
    driver.Step();
    // The drop reaches Slot before Item's drag ends and its press is released, and no click
    // follows.
    EXPECT_EQ(log, (Lines{"Item OnPress true", "Item OnSelect true", "Item OnDragStart", "Item OnDrag 50,0",
                          "Item OnDragOut Item", "Slot OnDragOver Item", "Item OnDrag 200,0",
                          "Slot OnDrop Item", "Item OnDragEnd", "Item OnPress false"}));
}

TEST_F(TouchRouterTest, WithoutMultiTouchASecondFingerIsIgnored) {
    GameObject* panel = Panel("P", 1);
    Button("Left", panel, {-200, 0, 0}, 100, 100);
    Button("Right", panel, {200, 0, 0}, 100, 100);
    uiCamera->allowMultiTouch = false;
    UICamera::InjectPress(Screen(-200, 0), 0);
    // Both presses arrive in the same frame; the second finger leaves no line, although it is over
    // Right.
    UICamera::InjectPress(Screen(200, 0), 1);
    driver.Step();
    EXPECT_EQ(log, (Lines{"Left OnPress true", "Left OnSelect true"}));
    log.clear();
    uiCamera->allowMultiTouch = true;
    // Reports the first finger as still down, so the new press comes as a second touch beside it.
    UICamera::InjectTouch(0, Screen(-200, 0), engine::TouchPhase::Stationary);
    UICamera::InjectPress(Screen(200, 0), 2);
    driver.Step();
    // Right is pressed before the selection moves, and Left loses the selection before Right gets
    // it.
    EXPECT_EQ(log, (Lines{"Right OnPress true", "Left OnSelect false", "Right OnSelect true"}));
}

TEST_F(TouchRouterTest, TheMouseHoversAndScrolls) {
    GameObject* panel = Panel("P", 1);
    Button("A", panel, {0, 0, 0}, 100, 100);
    UICamera::InjectMouse(Screen(0, 0), false);
    driver.Step();
    UICamera::InjectScroll(2.5f);
    // A ends at x = 50, so the pointer leaves it and nothing is hovered any more.
    UICamera::InjectMouse(Screen(300, 0), false);
    driver.Step();
    EXPECT_EQ(log, (Lines{"A OnHover true", "A OnHover false"}));
    EXPECT_EQ(UICamera::hoveredObject(), nullptr);
}

TEST_F(TouchRouterTest, TheBackKeyReadsAsPressedForOneFrame) {
    UICamera::InjectBackKey();
    driver.Step();
    EXPECT_TRUE(UICamera::BackKeyPressed());
    // No release is injected: the next frame clears the key by itself.
    driver.Step();
    EXPECT_FALSE(UICamera::BackKeyPressed());
}

}  // namespace
}  // namespace ui
