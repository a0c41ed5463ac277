// The movement pad under scripted touches: the knob follows the touch on the drag plane and is
// clamped to the radius, the axes are the offset over the radius, a press on the area brings the
// pad under the finger, and releases, hiding and touches that miss the plane behave as the HUD
// relies on.
#include <gtest/gtest.h>

#include <cmath>

#include "client/flow/TouchPad.h"
#include "client/flow/UIMoveVirtualPad.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/ui/UICamera.h"

namespace client {
namespace {

using engine::Vector2;
using engine::Vector3;

class PadFixture : public ::testing::Test {
protected:
    engine::HeadlessDriver driver;
    std::optional<TouchRay> touch;
    UIMoveVirtualPad* pad = nullptr;
    engine::GameObject *area = nullptr, *knobButton = nullptr, *marker = nullptr;
    engine::Transform *base = nullptr, *knob = nullptr;

    void SetUp() override {
        TouchPad::Touch().CurrentRay = [this] { return touch; };
        TouchPad::Touch().LastHit = [] { return Vector3(0, 0, 0); };
        engine::GameObject* root = engine::GameObject::Create("pad");
        root->SetActive(false);  // fields first, then the awake on activation
        root->GetTransform()->SetPosition(Vector3(100, 50, 0));
        pad = root->AddComponent<UIMoveVirtualPad>();
        engine::GameObject* baseObject = engine::GameObject::Create("base");
        baseObject->GetTransform()->SetParent(root->GetTransform());
        engine::GameObject* knobObject = engine::GameObject::Create("knob");
        knobObject->GetTransform()->SetParent(baseObject->GetTransform());
        baseObject->GetTransform()->SetLocalPosition(Vector3());
        knobObject->GetTransform()->SetLocalPosition(Vector3());
        area = engine::GameObject::Create("area");
        knobButton = knobObject;
        marker = engine::GameObject::Create("pressed");
        marker->SetActive(false);
        base = baseObject->GetTransform();
        knob = knobObject->GetTransform();
        pad->m_objArea = area;
        pad->m_btnJoystick = knobButton;
        pad->m_objPress = marker;
        pad->m_trPad = base;
        pad->m_trCenter = knob;
        root->SetActive(true);
        pad->SetEnable(true);
    }
    void TearDown() override { TouchPad::Touch() = TouchPad::TouchSource{}; }
    // A touch seen straight from in front of the UI plane.
    void TouchAt(float x, float y) { touch = TouchRay{Vector3(x, y, -10), Vector3(0, 0, 1)}; }
    void Press(engine::GameObject* go, bool pressed) { ui::UICamera::Notify(go, "OnPress", pressed); }
    void Drag(engine::GameObject* go) { ui::UICamera::Notify(go, "OnDrag", Vector2(1, 1)); }
};

TEST_F(PadFixture, TheKnobIsClampedToTheRadiusAndTheAxesAreItsOffsetOverTheRadius) {
    struct Case {
        float x, y;  // the touch, relative to the pad's centre
        bool horizontal, vertical;
        Vector3 knob;
        float h, v;
    } cases[] = {
        {30, 40, true, true, {30, 40, 0}, 0.5f, 0.6667f},  {120, 0, true, true, {60, 0, 0}, 1, 0},
        {90, 120, true, true, {36, 48, 0}, 0.6f, 0.8f},    {30, 40, true, false, {30, 0, 0}, 0.5f, 0},
        {-30, -40, false, true, {0, -40, 0}, 0, -0.6667f},
    };
    for (const Case& c : cases) {
        pad->SetAxisCtrl(c.horizontal, c.vertical);
        Press(knobButton, true);
        TouchAt(100 + c.x, 50 + c.y);
        Drag(knobButton);
        EXPECT_NEAR(knob->LocalPosition().x, c.knob.x, 1e-3) << c.x << "," << c.y;
        EXPECT_NEAR(knob->LocalPosition().y, c.knob.y, 1e-3) << c.x << "," << c.y;
        EXPECT_EQ(knob->LocalPosition().z, 0);
        EXPECT_NEAR(pad->Horizontal(), c.h, 1e-3) << c.x << "," << c.y;
        EXPECT_NEAR(pad->Vertical(), c.v, 1e-3) << c.x << "," << c.y;
        EXPECT_TRUE(marker->ActiveSelf());
        Press(knobButton, false);
        EXPECT_EQ(pad->Horizontal(), 0);
        EXPECT_FALSE(marker->ActiveSelf());
    }
}

TEST_F(PadFixture, TouchesThatMissThePlaneAndDragsWithoutAPressChangeNothing) {
    Press(knobButton, true);
    TouchAt(130, 90);
    Drag(knobButton);
    ASSERT_NEAR(pad->Horizontal(), 0.5f, 1e-3);
    const TouchRay missing[] = {
        {Vector3(0, 0, -10), Vector3(1, 0, 0)},   // parallel to the plane
        {Vector3(0, 0, -10), Vector3(0, 0, -1)},  // meets it behind the camera
    };
    for (const TouchRay& ray : missing) {
        touch = ray;
        Drag(knobButton);
        EXPECT_NEAR(pad->Horizontal(), 0.5f, 1e-3);
        EXPECT_NEAR(knob->LocalPosition().x, 30, 1e-3);
    }
    touch.reset();
    Drag(knobButton);
    EXPECT_NEAR(pad->Horizontal(), 0.5f, 1e-3) << "no touch at all";
    pad->InitPad();  // the finger is still down, the pad was reset
    TouchAt(190, 50);
    Drag(knobButton);
    EXPECT_EQ(pad->Horizontal(), 0);
    Drag(marker);  // not one of the pad's targets
    EXPECT_EQ(pad->Horizontal(), 0);
}

TEST_F(PadFixture, APressOnTheAreaBringsThePadUnderTheFingerAndHidingResetsIt) {
    TouchAt(300, 200);
    Press(area, true);
    EXPECT_NEAR(pad->GetTransform()->Position().x, 300, 1e-3);
    EXPECT_NEAR(pad->GetTransform()->Position().y, 200, 1e-3);
    EXPECT_TRUE(pad->IsPressed());
    TouchAt(330, 200);
    Drag(area);
    EXPECT_NEAR(pad->Horizontal(), 0.5f, 1e-3);
    Press(area, false);
    EXPECT_NEAR(pad->GetTransform()->Position().x, 100, 1e-3) << "back to rest";
    EXPECT_FALSE(marker->ActiveSelf());

    Press(knobButton, true);
    TouchAt(130, 90);
    Drag(knobButton);
    ASSERT_NE(pad->Vertical(), 0);
    pad->SetEnable(false);
    EXPECT_EQ(pad->Horizontal(), 0);
    EXPECT_EQ(pad->Vertical(), 0);
    EXPECT_FALSE(pad->IsPressed());
    EXPECT_EQ(knob->LocalPosition().x, 0);
}

TEST(TouchPad, TheDragPlaneFacesItsReferenceAndHitsOnlyInFront) {
    const DragPlane plane = DragPlane::Through(Vector3(0, 0, 5), engine::Quaternion());
    EXPECT_EQ(plane.Normal.z, -1);
    const auto hit = plane.Hit({Vector3(1, 2, 0), Vector3(0, 0, 1)});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->z, 5, 1e-5);
    EXPECT_FALSE(plane.Hit({Vector3(1, 2, 10), Vector3(0, 0, 1)})) << "behind";
    const PadClamp c = TouchPad::Clamp(Vector3(0, 30, 40), 25);
    EXPECT_NEAR(c.Local.y, 15, 1e-4) << "clamped by the 3D length, z dropped";
    EXPECT_EQ(c.Local.z, 0);
    EXPECT_NEAR(c.Y, 0.6f, 1e-4);
}

}  // namespace
}  // namespace client

#include "client/flow/UIJoystick.h"
#include "platform/engine/Collider.h"
#include "platform/ui/SpringPanel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIWidget.h"

namespace client {
namespace {

// The joystick and the pad that comes up under the finger, driven by the kit's press and drag
// messages with scripted touch rays.
class StickFixture : public ::testing::Test {
protected:
    engine::HeadlessDriver driver;
    std::optional<TouchRay> touch;
    Vector3 lastHit;

    void SetUp() override {
        TouchPad::Touch().CurrentRay = [this] { return touch; };
        TouchPad::Touch().LastHit = [this] { return lastHit; };
    }
    void TearDown() override { TouchPad::Touch() = TouchPad::TouchSource{}; }
    void TouchAt(float x, float y) { touch = TouchRay{Vector3(x, y, -10), Vector3(0, 0, 1)}; }
    static engine::Transform* Child(engine::GameObject* parent, const char* name) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->GetTransform()->SetParent(parent->GetTransform());
        go->GetTransform()->SetLocalPosition(Vector3());
        return go->GetTransform();
    }
};

TEST_F(StickFixture, TheJoystickReportsEachDragStepAndSpringsBackOverFramesAfterTheRelease) {
    engine::GameObject* root = engine::GameObject::Create("joystick");
    auto* stick = root->AddComponent<UIJoystick>();
    stick->CenterObject = Child(root, "knob");
    std::vector<Vector2> reported;
    stick->onDragEvent.Add([&](Vector2 v) { reported.push_back(v); });

    ui::UICamera::Notify(root, "OnPress", true);
    struct Step {
        Vector2 to;
        Vector2 axes;
    };
    for (const Step& s :
         {Step{{30, 40}, {0.3f, 0.4f}}, Step{{300, 0}, {1, 0}}, Step{{-60, -80}, {-0.6f, -0.8f}}}) {
        TouchAt(s.to.x, s.to.y);
        ui::UICamera::Notify(root, "OnDrag", Vector2(1, 0));
        EXPECT_NEAR(stick->X(), s.axes.x, 1e-5f);
        EXPECT_NEAR(stick->Y(), s.axes.y, 1e-5f);
    }
    touch.reset();  // a touch off the plane changes nothing and raises nothing
    ui::UICamera::Notify(root, "OnDrag", Vector2(1, 0));
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_NEAR(reported[1].x, 1, 1e-5f);

    ui::UICamera::Notify(root, "OnPress", false);
    EXPECT_EQ(stick->X(), 0);
    EXPECT_EQ(reported.size(), 3u) << "no event for the reset";
    driver.Step();
    const float firstFrame = stick->CenterObject->LocalPosition().Magnitude();
    EXPECT_GT(firstFrame, 0) << "it springs back, it does not jump";
    EXPECT_LT(firstFrame, 100);
    int frames = 1;
    while (stick->CenterObject->LocalPosition().Magnitude() > 0 && frames < 600) {
        driver.Step();
        ++frames;
    }
    EXPECT_GT(frames, 2);
    EXPECT_EQ(stick->CenterObject->LocalPosition(), Vector3()) << "snapped home";
}

TEST_F(StickFixture, TheVirtualPadComesUpUnderTheFingerAndIgnoresDragsOffItsTouchArea) {
    engine::GameObject* root = engine::GameObject::Create("virtualpad");
    auto* pad = root->AddComponent<UIVirtualPad>();
    pad->transPad = Child(root, "base");
    pad->CenterObject = Child(pad->transPad->GetGameObject(), "knob");
    engine::GameObject* area = engine::GameObject::Create("area");
    auto* box = area->AddComponent<engine::BoxCollider>();
    box->size = Vector3(400, 400, 1);
    pad->colTouchArea = box;
    driver.Step();

    lastHit = Vector3(50, 20, 0);
    ui::UICamera::Notify(root, "OnPress", true);
    EXPECT_EQ(pad->transPad->Position(), Vector3(50, 20, 0));
    TouchAt(50 + 30, 20 + 40);
    ui::UICamera::Notify(root, "OnDrag", Vector2(1, 1));
    EXPECT_NEAR(pad->Horizontal(), 0.3f, 1e-5f);
    EXPECT_NEAR(pad->Vertical(), 0.4f, 1e-5f);

    TouchAt(900, 900);  // off the touch area
    ui::UICamera::Notify(root, "OnDrag", Vector2(1, 1));
    EXPECT_NEAR(pad->Horizontal(), 0.3f, 1e-5f);

    ui::UICamera::Notify(root, "OnPress", false);
    EXPECT_EQ(pad->Horizontal(), 0);
    EXPECT_EQ(pad->CenterObject->LocalPosition(), Vector3());
    pad->SetEnable(false);
    EXPECT_EQ(pad->Vertical(), 0);
}

// The scroll wheel's input adds up while it keeps its sign and starts again when the sign changes
// (0 counts as positive); a disabled stick takes none.
TEST_F(StickFixture, TheJoystickScrollAddsUpWhileItKeepsItsSign) {
    engine::GameObject* root = engine::GameObject::Create("joystick");
    auto* stick = root->AddComponent<UIJoystick>();
    stick->scrollWheelFactor = 10;
    struct Step {
        float delta;
        float scroll;
    };
    for (const Step& s :
         {Step{2, 20}, Step{1, 30}, Step{-1, -10}, Step{-2, -30}, Step{0, 0}, Step{0.5f, 5}}) {
        ui::UICamera::Notify(root, "OnScroll", s.delta);
        EXPECT_FLOAT_EQ(stick->Scroll(), s.scroll) << "after " << s.delta;
    }
    stick->SetEnabled(false);
    stick->OnScroll(3);
    EXPECT_FLOAT_EQ(stick->Scroll(), 5);
}

// Released, the scroll turns into momentum that moves the stick inside its panel and dies away;
// without a panel the stick stays where it is, and while pressed the scroll is dropped and the
// stick's spring-position mover held off.
TEST_F(StickFixture, TheJoystickDriftsWithTheScrollMomentumOnlyInsideAPanel) {
    struct Case {
        const char* name;
        bool inPanel;
        bool pressed;
        bool moves;
    };
    for (const Case& c : {Case{"in a panel", true, false, true}, Case{"without a panel", false, false, false},
                          Case{"pressed", true, true, false}}) {
        SCOPED_TRACE(c.name);
        engine::GameObject* root = engine::GameObject::Create("joystick");
        if (c.inPanel) root->AddComponent<ui::UIPanel>();
        auto* stick = root->AddComponent<UIJoystick>();
        stick->CenterObject = Child(root, "knob");
        stick->scale = Vector3(1, 2, 0);
        stick->scrollWheelFactor = 10;
        auto* spring = stick->CenterObject->GetGameObject()->AddComponent<ui::SpringPosition>();
        if (c.pressed) ui::UICamera::Notify(root, "OnPress", true);
        stick->OnScroll(-4);  // the momentum goes the scroll's other way: +x, twice as far in y
        driver.Step();
        const Vector3 first = stick->CenterObject->Position();
        for (int i = 0; i < 300; ++i)
            driver.Step();
        const Vector3 settled = stick->CenterObject->Position();
        if (c.moves) {
            EXPECT_GT(first.x, 0);
            EXPECT_NEAR(first.y, 2 * first.x, 1e-4f);
            EXPECT_EQ(first.z, 0);
            EXPECT_GT(settled.x, first.x) << "it keeps drifting a while";
            EXPECT_LT(stick->Momentum().Magnitude(), 0.0001f) << "and the momentum dies away";
            driver.Step();
            EXPECT_NEAR((stick->CenterObject->Position() - settled).Magnitude(), 0, 1e-3f);
        } else {
            EXPECT_EQ(settled, Vector3());
        }
        EXPECT_EQ(stick->Scroll() == 0, c.pressed || c.moves || !c.inPanel) << stick->Scroll();
        if (c.pressed) {
            EXPECT_FALSE(spring->Enabled());
        }
        engine::GameObject::Destroy(root);
        driver.Step();
    }
}

// With `restrictWithinPanel` the press finds the stick's panel and its bounds, and the release puts a
// stick dragged outside the panel's clip area back inside it before springing home; a stick with no
// panel gives the restriction up.
TEST_F(StickFixture, TheJoystickKeptWithinItsPanelComesBackInsideTheClipAreaOnRelease) {
    engine::GameObject* root = engine::GameObject::Create("panel");
    auto* panel = root->AddComponent<ui::UIPanel>();
    panel->clipping = ui::UIPanel::Clipping::ConstrainButDontClip;
    panel->baseClipRegion = {0, 0, 300, 200};
    engine::Transform* holder = Child(root, "joystick");
    auto* stick = holder->GetGameObject()->AddComponent<UIJoystick>();
    stick->CenterObject = Child(holder->GetGameObject(), "knob");
    auto* knob = stick->CenterObject->GetGameObject()->AddComponent<ui::UIWidget>();
    knob->width = 40;
    knob->height = 40;
    stick->ClampRadius = 1000;
    stick->Awake();
    stick->restrictWithinPanel = true;

    ui::UICamera::Notify(holder->GetGameObject(), "OnPress", true);
    ASSERT_EQ(stick->Panel(), panel);
    EXPECT_FLOAT_EQ(stick->Bounds().min.x, -20);
    EXPECT_FLOAT_EQ(stick->Bounds().max.x, 20);
    TouchAt(400, 0);  // far past the clip area's right edge at x = 150
    ui::UICamera::Notify(holder->GetGameObject(), "OnDrag", Vector2(1, 0));
    ASSERT_FLOAT_EQ(stick->CenterObject->LocalPosition().x, 400);
    ui::UICamera::Notify(holder->GetGameObject(), "OnPress", false);
    EXPECT_FLOAT_EQ(stick->CenterObject->LocalPosition().x, 130) << "its right edge on the clip area's";
    EXPECT_FLOAT_EQ(stick->Bounds().max.x, 150);
    EXPECT_TRUE(stick->restrictWithinPanel);

    engine::GameObject* alone = engine::GameObject::Create("alone");
    auto* loose = alone->AddComponent<UIJoystick>();
    loose->CenterObject = Child(alone, "knob");
    loose->restrictWithinPanel = true;
    ui::UICamera::Notify(alone, "OnPress", true);
    EXPECT_FALSE(loose->restrictWithinPanel);
    EXPECT_EQ(loose->Panel(), nullptr);
}

}  // namespace
}  // namespace client
