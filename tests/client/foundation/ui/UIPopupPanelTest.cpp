/*
 * Drives popup panels through showing, closing, losing focus and changing depth on a simulated
 * clock, and compares their state with what is expected. A test typically takes a panel from the
 * fixture, sends it calls such as In, Out or LostFocus, and advances frames through driver,
 * because animations and delayed closings finish only as time passes. Several tests also compare
 * log, whose lines hold the cloned object's name and the callback that ran, so both the order and
 * the number of callbacks are checked. The last two tests add companion components that close a
 * panel with a delay after a back key or a click.
 */
#include <gtest/gtest.h>

#include "platform/engine/Animation.h"
#include "tests/client/foundation/ui/PopupFixture.h"

namespace client {
namespace {

using engine::GameObject;
using engine::Vector3;
using Lines = std::vector<std::string>;
using test::TestPanel;

// The clip has a name and a length but no pose, so playing it changes nothing on the object and
// merely takes up time.
std::shared_ptr<engine::AnimationClip> Clip(std::string name, float length) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = std::move(name);
    clip->length = length;
    return clip;
}

class UIPopupPanelTest : public ::testing::Test, public test::PopupFixture {};

TEST_F(UIPopupPanelTest, IntroAndOutroPlayInOrderAndTheOutroHoldsTheDeactivation) {
    TestPanel* panel = Panel("Animated");
    auto* anim = panel->GetGameObject()->AddComponent<engine::Animation>();
    auto intro = Clip("Intro", 0.5f);
    auto outro = Clip("Outro", 0.25f);
    anim->AddClip(intro, "Intro");
    anim->AddClip(outro, "Outro");
    anim->clip = intro;
    // With automatic play off, an intro found playing after In was started by the panel and not by
    // the animation component itself.
    anim->playAutomatically = false;
    panel->IntroAnimation = intro;
    panel->OutroAnimation = outro;

    panel->In();
    EXPECT_TRUE(anim->IsPlaying("Intro")) << "the intro starts as the panel is enabled";
    // The intro lasts 0.5 s: after 0.3 s it is still running, and the next 0.3 s bring the total
    // to 0.6 s, past its end.
    driver.RunFor(0.3);
    EXPECT_TRUE(panel->IsInOrOutAnimationPlaying());
    EXPECT_FALSE(panel->IsStopAnimation());
    driver.RunFor(0.3);
    EXPECT_FALSE(panel->IsInOrOutAnimationPlaying());
    EXPECT_TRUE(panel->IsStopAnimation());

    // IsIn turns false at once, but the object must stay active until the 0.25 s outro is over:
    // still active at 0.15 s, gone at 0.35 s. IsOut is true only during that stretch.
    panel->Out(false);
    EXPECT_TRUE(anim->IsPlaying("Outro"));
    EXPECT_FALSE(panel->IsIn());
    EXPECT_TRUE(panel->IsOut());
    driver.RunFor(0.15);
    EXPECT_TRUE(panel->GetGameObject()->ActiveSelf()) << "still going out while the outro plays";
    driver.RunFor(0.2);
    EXPECT_FALSE(panel->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(panel->IsOut());
    EXPECT_EQ(log, (Lines{"Animated(Clone) OnIn(first)", "Animated(Clone) OnOut"}));
}

TEST_F(UIPopupPanelTest, OnInTellsWhetherThePanelWasShownBefore) {
    TestPanel* panel = Panel("P");
    // The "(first)" mark belongs to a showing that starts from a closed panel. The second In finds
    // the panel already shown and logs a plain OnIn, while BackIn after OutNow is marked as first
    // again. The repeated OutNow adds no line.
    panel->In();
    panel->In();
    panel->OutNow(false);
    panel->OutNow(false);  // closing twice is harmless
    panel->BackIn();
    EXPECT_EQ(log,
              (Lines{"P(Clone) OnIn(first)", "P(Clone) OnIn", "P(Clone) OnOut", "P(Clone) OnIn(first)"}));
    EXPECT_TRUE(panel->IsIn());
}

TEST_F(UIPopupPanelTest, WithoutAnimationAnAutomaticOutAndAnOutEndOnTheNextFrame) {
    TestPanel* automatic = Panel("Auto");
    // Without an animation there is nothing to wait for, so the panel is active right after In and
    // closed one frame later, with no call to Out.
    automatic->isAutomaticallyOut = true;
    automatic->In();
    EXPECT_TRUE(automatic->GetGameObject()->ActiveSelf());
    driver.Step();
    EXPECT_FALSE(automatic->GetGameObject()->ActiveSelf());

    // An outro the animation component lacks plays nothing; another clip still playing holds it.
    TestPanel* panel = Panel("Busy");
    auto* anim = panel->GetGameObject()->AddComponent<engine::Animation>();
    anim->playAutomatically = false;
    anim->AddClip(Clip("Idle", 1.0f), "Idle");
    // This clip is set on the panel but never added to the component, so it cannot delay the
    // closing. The 1 s "Idle" clip does: the panel survives the next frame and is gone after
    // another 1.1 s.
    panel->OutroAnimation = Clip("Missing", 1.0f);
    panel->In();
    anim->Play("Idle");
    panel->Out(false);
    driver.Step();
    EXPECT_TRUE(panel->GetGameObject()->ActiveSelf());
    driver.RunFor(1.1);
    EXPECT_FALSE(panel->GetGameObject()->ActiveSelf());
}

TEST_F(UIPopupPanelTest, LosingTheFocusHidesFarAwayAndFocusBringsItBack) {
    TestPanel* panel = Panel("Hider");
    panel->In();
    panel->GetTransform()->SetLocalPosition({10, 20, 0});
    panel->LostFocus();
    // Hiding replaces the whole local position, not just x: y goes from 20 to 0. The old position
    // therefore has to be remembered for Focus to restore it.
    EXPECT_EQ(panel->GetTransform()->LocalPosition(), (Vector3{-100000, 0, 0}));
    EXPECT_FALSE(panel->IsFocus());
    panel->Hide();  // a second hide keeps the first remembered position
    panel->Focus();
    EXPECT_EQ(panel->GetTransform()->LocalPosition(), (Vector3{10, 20, 0}));
    EXPECT_TRUE(panel->IsFocus());

    TestPanel* stays = Panel("Stays");
    // With hiding switched off the panel still gets its OnLostFocus callback but stays where it
    // is. RestoreHide must then leave the position alone, since no hide has stored one.
    stays->isLostFocusHide = false;
    stays->In();
    stays->GetTransform()->SetLocalPosition({5, 5, 0});
    stays->LostFocus();
    stays->RestoreHide();
    EXPECT_EQ(stays->GetTransform()->LocalPosition(), (Vector3{5, 5, 0}));
    EXPECT_EQ(log, (Lines{"Hider(Clone) OnIn(first)", "Hider(Clone) OnLostFocus", "Hider(Clone) OnFocus",
                          "Stays(Clone) OnIn(first)", "Stays(Clone) OnLostFocus"}));
}

TEST_F(UIPopupPanelTest, RaisingTheDepthKeepsEveryKitPanelAboveItsOwnCapturedDepth) {
    // A raise is added to the depth each kit panel had when captured. In the first row, main is 2
    // + 102000 = 102002 and the scroll panel, captured at 3, lands on 102003.
    // GetCalculateDepth(false) gives the raise back without the captured depth, 102000. When the
    // raise equals the captured depth, as in the third row, the result is that depth, 2, and not a
    // difference of 0.
    struct Case {
        int mainDepth;
        int raise;
        int main, scroll;  // depths after the raise
        int calculate;     // GetCalculateDepth(false)
        int reset;         // ResetPanelDepth()
    };
    const Case cases[] = {
        {2, 102000, 102002, 102003, 102000, 102000},
        {10, 102010, 102020, 102021, 102010, 102010},
        {2, 2, 2, 3, 2, 2},                 // equal to the original depth: nothing moves
        {0, 5000, 5000, 5001, 5000, 5000},  // a main panel at depth 0 is captured like any other
    };
    for (const Case& c : cases) {
        // A separate prefab name for each case keeps the depths of one case out of the next.
        const std::string name = "Depth" + std::to_string(c.mainDepth) + "_" + std::to_string(c.raise);
        RegisterTestPanel(name, c.mainDepth);
        TestPanel* panel = PrefabManager::Get<TestPanel>(name);
        ASSERT_NE(panel, nullptr);
        panel->PanelDepth(c.raise);
        panel->PanelDepth(c.raise);  // raises stay relative to the captured depths
        ui::UIPanel* scroll =
            panel->GetTransform()->Find("Scroll")->GetGameObject()->GetComponent<ui::UIPanel>();
        EXPECT_EQ(panel->MainPanel()->depth(), c.main) << name;
        EXPECT_EQ(scroll->depth(), c.scroll) << name;
        // PanelDepth() without an argument returns the captured depth even while the panel is
        // raised; GetCalculateDepth(true) returns the current one.
        EXPECT_EQ(panel->PanelDepth(), c.mainDepth) << name;
        EXPECT_EQ(panel->GetCalculateDepth(false), c.calculate) << name;
        EXPECT_EQ(panel->GetCalculateDepth(true), c.main) << name;
        // ResetPanelDepth returns the raise that was in force and puts the captured depths back,
        // so the scroll panel is again one above the main panel.
        EXPECT_EQ(panel->ResetPanelDepth(), c.reset) << name;
        EXPECT_EQ(panel->MainPanel()->depth(), c.mainDepth) << name;
        EXPECT_EQ(scroll->depth(), c.mainDepth + 1) << name;
    }
}

TEST_F(UIPopupPanelTest, APanelUnderTheUICameraIsNotIn3D) {
    TestPanel* panel = Panel("Flat");
    EXPECT_FALSE(panel->IsIn3DCamera());
    GameObject* loose = engine::GameObject::Create("Loose");
    EXPECT_TRUE(loose->AddComponent<TestPanel>()->IsIn3DCamera()) << "no camera above it";
}

TEST_F(UIPopupPanelTest, TheBackButtonCompanionClosesOnlyAFocusedPanelWithTheOverlayDown) {
    TestPanel* panel = Panel("Back");
    auto* companion =
        ui::build::Child(*panel->GetGameObject(), "BackKey")->AddComponent<UIPopupPanelOutFromBackButton>();
    companion->delayTime = 0.5f;
    companion->isFirstOut = true;  // passed on as the close-all argument
    panel->In();
    // The test never assigns outPopupPanel: after this frame the companion has found the panel
    // above it by itself.
    driver.Step();
    EXPECT_EQ(companion->outPopupPanel.Get(), panel);

    panel->LostFocus();
    ui::UICamera::InjectBackKey();
    driver.Step();
    EXPECT_EQ(companion->OutTime(), 0) << "no focus";

    // Focus is restored before the overlay is opened, so the overlay alone can be what stops the
    // second back key.
    panel->Focus();
    manager->OpenTouchDefence(0);
    ui::UICamera::InjectBackKey();
    driver.Step();
    EXPECT_EQ(companion->OutTime(), 0) << "overlay up";
    manager->CloseTouchDefence();

    // The earlier In, LostFocus and Focus calls wrote their own lines. Clearing them leaves just
    // what the accepted back key causes.
    log.clear();
    ui::UICamera::InjectBackKey();
    driver.Step();
    EXPECT_GT(companion->OutTime(), 0);
    // The delay is 0.5 s, so the panel is still in after 0.3 s and closed after 0.6 s.
    driver.RunFor(0.3);
    EXPECT_TRUE(panel->IsIn());
    driver.RunFor(0.3);
    EXPECT_FALSE(panel->GetGameObject()->ActiveSelf());
    EXPECT_EQ(log, (Lines{"Back(Clone) OnOut(all)"})) << "shown outside the manager: only the companion acts";
}

TEST_F(UIPopupPanelTest, TheButtonCompanionClosesAfterAClickOrByItselfFromTheSecondShowing) {
    TestPanel* panel = Panel("Toast");
    GameObject* btn = panel->GetTransform()->Find("Btn")->GetGameObject();
    auto* companion = btn->AddComponent<UIPopupPanelOutFromButton>();
    companion->delayTime = 0.2f;
    companion->bIsDelayAutoOut = true;
    companion->delayAutoTime = 1.0f;

    panel->In();
    // 1.5 s is longer than delayAutoTime, so a panel still active here shows that the first
    // showing has no automatic closing.
    driver.RunFor(1.5);
    EXPECT_TRUE(panel->GetGameObject()->ActiveSelf()) << "the first start clears the automatic time";

    // The click closes the panel after its own delay of 0.2 s: still active at 0.1 s, closed at
    // 0.25 s.
    ui::UICamera::Notify(btn, "OnClick");
    driver.RunFor(0.1);
    EXPECT_TRUE(panel->GetGameObject()->ActiveSelf());
    driver.RunFor(0.15);
    EXPECT_FALSE(panel->GetGameObject()->ActiveSelf());

    panel->In();
    driver.RunFor(1.1);
    EXPECT_FALSE(panel->GetGameObject()->ActiveSelf()) << "later showings close by themselves";
}

}  // namespace
}  // namespace client
