/*
 * Runs small UI components frame by frame and compares what they do to widgets, materials,
 * transforms and the log with worked values. Many tests build an object, switch it off, give the
 * component its fields and only then switch it on, so that enabling finds the fields complete.
 * Time passes through the fixture's driver, while clicks and other messages are sent to an object
 * by name. The curve test is different: it calls the arithmetic directly and uses none of the
 * scene.
 */
#include <gtest/gtest.h>

#include "client/foundation/ui/Curves.h"
#include "client/foundation/ui/DebugComponents.h"
#include "client/foundation/ui/DecorationWidgets.h"
#include "client/foundation/ui/ToolTips.h"
#include "platform/ui/UIDrawCall.h"
#include "platform/ui/UIEventListener.h"
#include "tests/client/foundation/ui/PopupFixture.h"

namespace client {
namespace {

using engine::GameObject;
using engine::Vector3;

// PopupFixture brings the camera and the driver used below. GoogleTest makes a new fixture object
// for each test, so every test starts with its own panel.
class DecorationTest : public ::testing::Test, public test::PopupFixture {
protected:
    GameObject* panel = nullptr;
    void SetUp() override {
        panel = ui::build::Child(*camera, "Panel");
        ui::build::Panel(*panel, 1);
    }
    // Sends the message straight to the given object. No pointer position is involved, so the
    // sizes and places of the widgets do not decide who gets the click.
    static void Click(GameObject* go) { ui::UICamera::Notify(go, "OnClick"); }
};

// Follows one click through its whole life: full alpha for 2 s, then a linear fade over 1 s. The
// checks sit just before and after each limit, because a frame can end a little to either side of
// it.
TEST_F(DecorationTest, AnActiveToolTipShowsTwoSecondsAndFadesOverOne) {
    GameObject* go = ui::build::Button(*panel, "Help", {}, 40, 40, 1);
    GameObject* target = ui::build::Child(*panel, "Tip");
    ui::UIWidget* widget = target->AddComponent<ui::UIWidget>();
    // The target and the widget must be set before the component is enabled, since enabling is
    // what hides the target.
    go->SetActive(false);
    auto* tip = go->AddComponent<UIActiveToolTip>();
    tip->m_objActiveTarget = target;
    tip->m_widget = widget;
    go->SetActive(true);
    EXPECT_FALSE(target->ActiveSelf()) << "hidden when enabled";

    Click(go);
    EXPECT_TRUE(target->ActiveSelf());
    driver.RunFor(1.95);
    EXPECT_FLOAT_EQ(widget->alpha(), 1.0f);
    // 1.95 + 0.55 = 2.5 s after the click, so 0.5 s of the 1 s fade is over and alpha is about 1 -
    // 0.5.
    driver.RunFor(0.55);
    EXPECT_NEAR(widget->alpha(), 0.5f, 0.05f) << "half way through the fade";
    Click(go);  // during the fade: full alpha again for another 2 s
    EXPECT_FLOAT_EQ(widget->alpha(), 1.0f);
    // Counted from the second click: at 2.9 s the fade is nearly done but the target is still
    // active, and at 3.05 s it is switched off with alpha at 0.
    driver.RunFor(2.9);
    EXPECT_TRUE(target->ActiveSelf());
    driver.RunFor(0.15);
    EXPECT_FALSE(target->ActiveSelf());
    EXPECT_FLOAT_EQ(widget->alpha(), 0.0f);
}

// With m_ActiveTime at 0 the tooltip still gets a second on screen: it is there 0.9 s after
// OnActive() and gone at 1.1 s.
TEST_F(DecorationTest, AToolTipButtonWithNoTimeShowsForOneSecond) {
    GameObject* go = ui::build::Child(*panel, "ToolTip");
    go->SetActive(false);
    auto* tip = go->AddComponent<UIToolTipButton>();
    tip->m_ActiveTime = 0;
    tip->m_Deactivation = 0;
    tip->m_TargerLabel = ui::build::Label(*go, "Text", {}, 100, 20, 1);
    tip->m_TargetLabelTitle = ui::build::Label(*go, "Title", {}, 100, 20, 1);
    go->SetActive(true);
    // Enabling hides the label's own object, while the tooltip object around it stays active;
    // OnActive() brings the label back together with its text.
    EXPECT_FALSE(tip->m_TargerLabel->GetGameObject()->ActiveSelf());
    tip->OnActive("Use it to jump", "Jump");
    EXPECT_EQ(tip->m_TargerLabel->text(), "Use it to jump");
    EXPECT_TRUE(tip->m_TargerLabel->GetGameObject()->ActiveSelf());
    driver.RunFor(0.9);
    EXPECT_TRUE(go->ActiveSelf());
    driver.RunFor(0.2);
    EXPECT_FALSE(go->ActiveSelf()) << "without a button the tooltip hides itself";
}

// A click sets a time to play at instead of playing at once, and a later click replaces that time.
// The component also has to join the click listeners already there, which the counter proves.
TEST_F(DecorationTest, TheParticleButtonKeepsOtherHandlersAndPlaysOnceAfterTheLastClick) {
    GameObject* go = ui::build::Button(*panel, "Buy", {}, 100, 40, 1);
    int other = 0;
    ui::UIEventListener::Get(go)->onClick.Add([&](GameObject*) { ++other; });
    auto* fx = ui::build::Child(*go, "Fx")->AddComponent<engine::ParticleSystem>();
    // The effect must be silent to begin with, or isPlaying() below would say nothing about the
    // button.
    fx->playOnAwake = false;
    fx->Stop(true, true);
    auto* button = go->AddComponent<NGUIButtonParticle>();
    button->delayTime = 0.5f;
    button->particles = {fx};
    driver.Step();
    Click(go);
    driver.RunFor(0.3);
    Click(go);
    EXPECT_EQ(other, 2);
    // 0.7 s after the first click and 0.4 s after the second. Timed from the first click the
    // effect would have started at 0.5 s; timed from the second it is due at 0.8 s.
    driver.RunFor(0.4);
    EXPECT_FALSE(fx->isPlaying()) << "the second click moved the time on";
    driver.RunFor(0.15);
    EXPECT_TRUE(fx->isPlaying());
    // PlayTime() is back at 0 once the effect has started, so nothing is left waiting to play it
    // again.
    EXPECT_EQ(button->PlayTime(), 0);
}

// The offset grows by 1 per second along x only. After 0.5 s it is about 0.5; after 1.02 s it is
// about 0.02 and not 1.02.
TEST_F(DecorationTest, TheUVFlowWrapsAfterOneSecond) {
    GameObject* go = ui::build::Child(*panel, "Water");
    go->SetActive(false);
    go->AddComponent<ui::UITexture>();
    auto* flow = go->AddComponent<FlowNGUITexture>();
    flow->m_MoveType = FlowNGUITextureType::XMove;
    go->SetActive(true);
    auto* texture = go->GetComponent<ui::UITexture>();
    driver.RunFor(0.5);
    EXPECT_NEAR(texture->uvRect.x, 0.5f, 0.02f);
    EXPECT_EQ(texture->uvRect.y, 0.0f);
    driver.RunFor(0.52);
    EXPECT_LT(texture->uvRect.x, 0.05f) << "past 1 it starts again at 0";
}

// Enabling gives the renderer's material the queue 3000, ChangeRenderQueue() replaces it, and
// InitRenderQueue() goes back to the queue the component was set up with.
TEST_F(DecorationTest, TheRenderQueueChangerAppliesAndRestoresItsQueue) {
    GameObject* go = engine::GameObject::Create("Effect");
    go->SetActive(false);
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    renderer->sharedMaterial(std::make_shared<engine::Material>(engine::Shader::Find("Unlit")));
    auto* changer = go->AddComponent<RenderQueueChanger>();
    go->SetActive(true);
    EXPECT_EQ(renderer->material()->renderQueue, 3000);
    EXPECT_EQ(renderer->sharedMaterial()->renderQueue, 3000) << "the renderer's own instance";
    changer->ChangeRenderQueue(3100);
    EXPECT_EQ(renderer->material()->renderQueue, 3100);
    // Writing 42 behind the changer's back makes a skipped write visible. The changer compares the
    // request with the value it last applied, 3100, and not with the material, so the 42 survives.
    renderer->material()->renderQueue = 42;
    changer->ChangeRenderQueue(3100);
    EXPECT_EQ(renderer->material()->renderQueue, 42) << "the current value changes nothing";
    changer->InitRenderQueue();
    EXPECT_EQ(renderer->material()->renderQueue, 3000);
}

// Zero and negative numbers are real queues here, not marks for "unset". Each is applied on
// enabling and is also what InitRenderQueue() returns to after a change to 3100.
TEST_F(DecorationTest, TheRenderQueueChangerTakesAQueueOfZeroOrLessAsItStands) {
    for (const int queue : {0, -5}) {
        GameObject* go = engine::GameObject::Create("Effect");
        go->SetActive(false);
        auto* renderer = go->AddComponent<engine::MeshRenderer>();
        renderer->sharedMaterial(std::make_shared<engine::Material>(engine::Shader::Find("Unlit")));
        auto* changer = go->AddComponent<RenderQueueChanger>();
        // Set while the object is inactive, because the queue to restore is taken when the
        // component is set up.
        changer->renderQueue = queue;
        go->SetActive(true);  // set up once, not again and again
        EXPECT_EQ(renderer->material()->renderQueue, queue);
        changer->ChangeRenderQueue(3100);
        EXPECT_EQ(renderer->material()->renderQueue, 3100);
        changer->InitRenderQueue();
        EXPECT_EQ(renderer->material()->renderQueue, queue);
    }
}

// Depths 0, 1 and 2 put the particle widget between two sprites. That splits them into three draw
// calls, and the particles take the queue of the middle one, so they draw over "Back" and under
// "Front".
TEST_F(DecorationTest, ARendererInTheUITakesItsDrawCallsQueue) {
    ui::build::Sprite(*panel, "Back", {}, 100, 100, 0);
    GameObject* go = ui::build::Child(*panel, "Sparkle");
    go->SetActive(false);
    auto* renderer = go->AddComponent<engine::ParticleSystemRenderer>();
    renderer->sharedMaterial(std::make_shared<engine::Material>(engine::Shader::Find("Particles")));
    auto* widget = go->AddComponent<UIParticle>();
    widget->depth = 1;
    go->SetActive(true);
    ui::build::Sprite(*panel, "Front", {}, 100, 100, 2);
    const std::vector<ui::UIDrawCall> calls = ui::UIDrawCall::Rebuild();
    // A fatal check, because the lines below index calls[1] and calls[2].
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].widgets.front(), widget);
    EXPECT_EQ(widget->LastRenderQueue(), 3001);
    EXPECT_EQ(renderer->material()->renderQueue, 3001);
    EXPECT_EQ(calls[2].renderQueue, 3002);
}

// The animators hold plain fields that an animation can write; a frame has to pass before the
// values reach the sprite or texture. Hence a driver step stands between each assignment and its
// check.
TEST_F(DecorationTest, ValueAnimatorsCopyTheirFieldEachFrame) {
    GameObject* go = ui::build::Child(*panel, "Bar");
    go->SetActive(false);
    ui::UISprite* sprite = go->AddComponent<ui::UISprite>();
    sprite->type = ui::UISprite::Type::Filled;
    auto* fill = go->AddComponent<NGUIFilledSpriteFillAmountAnimation>();
    auto* colour = go->AddComponent<NGUIColorAnimation>();
    go->SetActive(true);
    fill->fillAmount = 0.25f;
    colour->color = {1, 0, 0, 0.5f};
    driver.Step();
    EXPECT_FLOAT_EQ(sprite->fillAmount(), 0.25f);
    EXPECT_EQ(sprite->color, (engine::Color{1, 0, 0, 0.5f}));

    GameObject* plain = ui::build::Child(*panel, "Plain");
    plain->SetActive(false);
    // The sprite's type is left alone here, so it is not Filled. The animator then finds no sprite
    // to drive, and its 0 must not replace the 0.7.
    plain->AddComponent<ui::UISprite>()->fillAmount(0.7f);
    auto* ignored = plain->AddComponent<NGUIFilledSpriteFillAmountAnimation>();
    plain->SetActive(true);
    ignored->fillAmount = 0;
    driver.Step();
    EXPECT_EQ(ignored->FilledSprite(), nullptr) << "a sprite that is not filled is not driven";
    EXPECT_FLOAT_EQ(plain->GetComponent<ui::UISprite>()->fillAmount(), 0.7f);

    GameObject* masked = ui::build::Child(*panel, "Masked");
    masked->AddComponent<ui::UITexture>();
    auto* sub = masked->AddComponent<UITextureSubTexture>();
    sub->subTexture = std::make_shared<engine::Texture>("AlphaMask", 64, 64);
    driver.Step();
    EXPECT_EQ(masked->GetComponent<ui::UITexture>()->material()->GetTexture("_Alpha"), sub->subTexture);
}

// Points worked out by hand, mostly at t = 0.5, where the weights are simple fractions.
TEST_F(DecorationTest, CurvesAgainstKnownPoints) {
    Bezier3 line;
    line.Set({0, 0, 0}, {10, 20, 0});
    EXPECT_EQ(line.GetVec3(0.5f), (Vector3{5, 10, 0}));
    Bezier3 curve;
    curve.Set(true, {0, 0, 0}, {10, 10, 0}, {20, 0, 0});
    // Quadratic weights at 0.5 are 1/4, 1/2 and 1/4: x = 5 + 5 = 10 and y = 10 / 2 = 5.
    // BezierCurve() gives y = 0 for the same points, so the two calls cannot stand in for each
    // other.
    EXPECT_EQ(curve.GetVec3(0.5f), (Vector3{10, 5, 0}));
    EXPECT_EQ(curve.BezierCurve(0.5f), (Vector3{10, 0, 0}));
    Bezierfloat f;
    f.Set(0, 1, 0);
    EXPECT_FLOAT_EQ(f.GetResult(0.5f), 0.5f);
    Bezier4 cubic;
    cubic.Set({0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0});
    EXPECT_EQ(cubic.GetVec3(0), (Vector3{0, 0, 0}));
    EXPECT_EQ(cubic.GetVec3(1), (Vector3{10, 0, 0}));
    // Cubic weights at 0.5 are 1/8, 3/8, 3/8 and 1/8: x = 30/8 + 10/8 = 5 and y = 30/8 + 30/8 =
    // 7.5.
    EXPECT_EQ(cubic.GetVec3(0.5f), (Vector3{5, 7.5f, 0}));
    const Vector3 p0{0, 0, 0}, p1{1, 2, 0}, p2{3, 3, 0}, p3{4, 0, 0};
    // The curve runs from p1 to p2 only; p0 and p3 shape its direction. At 0.5 the weights are
    // -1/16, 9/16, 9/16 and -1/16: x = (9 + 27 - 4) / 16 = 2 and y = (18 + 27) / 16 = 2.8125.
    EXPECT_EQ(CatmullRomSpline::PointOnCurve(p0, p1, p2, p3, 0), p1);
    EXPECT_EQ(CatmullRomSpline::PointOnCurve(p0, p1, p2, p3, 1), p2);
    const Vector3 mid = CatmullRomSpline::PointOnCurve(p0, p1, p2, p3, 0.5f);
    EXPECT_FLOAT_EQ(mid.x, 2.0f);
    EXPECT_FLOAT_EQ(mid.y, 2.8125f);
}

// Two mouse downs, one with the debug flag off and one with it on, run the close actions and then
// the open ones. Both action lines are logged, while the toggling line appears just once, for the
// step from closed to opened.
TEST_F(DecorationTest, TheChestLogsAndFiresWhateverTheDebugFlag) {
    GameObject* go = engine::GameObject::Create("Gold");
    auto* chest = go->AddComponent<ChestController>();
    int opened = 0, closed = 0;
    chest->onOpen.Add([&] { ++opened; });
    chest->onClose.Add([&] { ++closed; });
    go->SendMessage("OnMouseDown");
    chest->printDebugInformation = true;
    go->SendMessage("OnMouseDown");
    const auto& entries = driver.GetWorld().GetLog().m_entries;
    std::vector<std::string> lines;
    // Keeps the messages that begin with "Chest ", so unrelated log entries cannot upset the
    // comparison.
    for (const auto& e : entries)
        if (e.message.rfind("Chest ", 0) == 0) lines.push_back(e.message);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Chest Gold: Executing close actions",
                         "Chest Gold: Toggling chest state from closed to opened and executing actions",
                         "Chest Gold: Executing open actions"}));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(opened, 1);
}

// The button starts in its off state, and each click swaps the state and then reports the new one.
// The callback is set before enabling, so the two recorded states also prove that enabling reports
// nothing.
TEST_F(DecorationTest, TheOnOffButtonFlipsAndReports) {
    GameObject* go = ui::build::Button(*panel, "Sound", {}, 60, 60, 1);
    GameObject* on = ui::build::Child(*go, "On");
    GameObject* off = ui::build::Child(*go, "Off");
    go->SetActive(false);
    auto* button = go->AddComponent<UIObjectOnOffButton>();
    button->objOn = {on};
    button->objOff = {off};
    std::vector<bool> states;
    button->SetCallback([&](UIObjectOnOffButton*, bool state) { states.push_back(state); });
    go->SetActive(true);
    EXPECT_FALSE(on->ActiveSelf());
    EXPECT_TRUE(off->ActiveSelf());
    Click(go);
    Click(go);
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

// The pin holds a world position and puts it back each frame. Without it the panel's move by 100
// would carry the object from x = 10 to x = 110.
TEST_F(DecorationTest, AWorldPinKeepsItsPlaceWhileItsParentMoves) {
    GameObject* go = ui::build::Child(*panel, "Pin", {10, 0, 0});
    auto* pin = go->AddComponent<FixWorldPostion>();
    // No frame has run since the pin was added, so the place it keeps must have been taken at that
    // moment and not on its first update.
    panel->GetTransform()->SetLocalPosition({100, 0, 0});
    driver.Step();
    EXPECT_EQ(go->GetTransform()->Position(), (Vector3{10, 0, 0}));
    pin->SetPos({1, 2, 3}, engine::Quaternion::Identity());
    driver.Step();
    EXPECT_EQ(go->GetTransform()->Position(), (Vector3{1, 2, 3}));
}

}  // namespace
}  // namespace client
