/*
 * Checks the null-tolerant helpers that change widgets, cameras and event handlers. On a live
 * target a call must take effect; on a null pointer or a destroyed object it must do nothing.
 * Handlers are stored in one listener component per game object, whichever widget or component
 * they were set through. The tests send events by name through UICamera::Notify and compare what
 * the handlers wrote to a shared log, so the order of calls is checked too.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/foundation/GameObjectUtility.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICamera.h"

namespace client {
namespace {

using engine::GameObject;
using G = GameObjectUtility;

// A component that is not a widget, to show that the click setter accepts the project's own
// behaviour types as well.
class Panel : public MonoBehaviourObject {};

class WidgetHelpersTest : public ::testing::Test {
protected:
    // A label, a sprite, a texture and a bar on one object, and the same on a destroyed one.
    engine::HeadlessDriver driver;
    // Members are initialised in the order they are declared, so the driver is already running
    // when the object and its components are created.
    GameObject* go = GameObject::Create("Widgets");
    ui::UILabel* label = go->AddComponent<ui::UILabel>();
    ui::UISprite* sprite = go->AddComponent<ui::UISprite>();
    ui::UITexture* texture = go->AddComponent<ui::UITexture>();
    ui::UIProgressBar* bar = go->AddComponent<ui::UIProgressBar>();
    // Handlers append here and tests compare the whole list, so a missing, extra or misplaced call
    // shows up.
    std::vector<std::string> log;
};

TEST_F(WidgetHelpersTest, SettersChangeTheirWidget) {
    G::SafeText(label, "Ready");
    EXPECT_EQ(G::SafeGetText(label), "Ready");
    G::SafeTextFormat(label, "{0:N0} coins", 12345);
    EXPECT_EQ(label->text(), "12,345 coins");
    // The pattern asks for a second argument that is not given. The label is emptied and does not
    // keep the earlier "12,345 coins".
    G::SafeTextFormat(label, "{1}", 1);
    EXPECT_EQ(label->text(), "") << "a format that does not fit gives the empty text";
    G::SafeColor(sprite, engine::Color(0, 1, 0, 0.5f));
    EXPECT_EQ(sprite->color, engine::Color(0, 1, 0, 0.5f));
    G::SafeValue(bar, 0.4f);
    EXPECT_FLOAT_EQ(bar->value(), 0.4f);
    // Values above the range are held to its end, so 3 is stored as 1.
    G::SafeValue(bar, 3);
    EXPECT_FLOAT_EQ(bar->value(), 1);
    G::SafeSpriteName(sprite, "icon_gem");
    EXPECT_EQ(sprite->spriteName(), "icon_gem");
    auto banner = std::make_shared<engine::Texture>("banner", 64, 64);
    G::SafeMainTexture(texture, banner);
    EXPECT_EQ(texture->mainTexture, banner);
    G::SafeMainTexture(texture, nullptr);
    EXPECT_EQ(texture->mainTexture, banner) << "a missing texture changes nothing";
    // A widget is shown and hidden through its object.
    G::SafeSetActive(label, false);
    EXPECT_FALSE(go->ActiveSelf());
    // The bar sits on the same object as the label hidden above, so showing the bar brings back
    // everything on it.
    G::SafeSetActive(bar, true);
    EXPECT_TRUE(go->ActiveSelf());
}

TEST_F(WidgetHelpersTest, MissingWidgetsAreLeftAlone) {
    GameObject* other = GameObject::Create("Gone");
    auto* deadLabel = other->AddComponent<ui::UILabel>();
    auto* deadSprite = other->AddComponent<ui::UISprite>();
    auto* deadTexture = other->AddComponent<ui::UITexture>();
    auto* deadBar = other->AddComponent<ui::UIProgressBar>();
    // Written directly and before the object is destroyed, so that "kept" later proves SafeText
    // and SafeTextFormat changed nothing.
    deadLabel->text("kept");
    engine::Object::DestroyImmediate(other);  // the objects stay in memory until the frame ends
    // Both kinds of missing target go through the same checks. A destroyed component is not a null
    // pointer, so a plain null test in the helpers would let it through.
    for (ui::UILabel* l : {static_cast<ui::UILabel*>(nullptr), deadLabel}) {
        G::SafeText(l, "x");
        G::SafeTextFormat(l, "{0}", 1);
        EXPECT_EQ(G::SafeGetText(l), "");
    }
    EXPECT_EQ(deadLabel->text(), "kept");
    G::SafeColor(deadSprite, engine::Color::Black());
    // White, like the empty sprite name, the missing texture and the bar value of 1 below, is what
    // a new component starts with, so the calls left no trace.
    EXPECT_EQ(deadSprite->color, engine::Color::White());
    G::SafeSpriteName(deadSprite, "x");
    EXPECT_EQ(deadSprite->spriteName(), "");
    G::SafeMainTexture(deadTexture, std::make_shared<engine::Texture>("t", 1, 1));
    EXPECT_EQ(deadTexture->mainTexture, nullptr);
    G::SafeValue(deadBar, 0);
    EXPECT_FLOAT_EQ(deadBar->value(), 1);
    // Plain null pointers must be accepted too. There is nothing to read back; it is enough that
    // the calls return.
    G::SafeColor(nullptr, engine::Color::Black());
    G::SafeValue(nullptr, 0);
    G::SafeSpriteName(nullptr, "x");
    G::SafeMainTexture(nullptr, nullptr);
}

TEST_F(WidgetHelpersTest, FieldOfViewIsSetOnlyOnALiveCamera) {
    auto* cam = GameObject::Create("Cam")->AddComponent<engine::Camera>();
    G::SafeSetFOV(cam, 42.5f);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 42.5f);
    GameObject* other = GameObject::Create("GoneCam");
    auto* deadCam = other->AddComponent<engine::Camera>();
    engine::Object::DestroyImmediate(other);  // the objects stay in memory until the frame ends
    G::SafeSetFOV(deadCam, 10);
    // 60 is the value the camera had from the start, so the 10 was not applied.
    EXPECT_FLOAT_EQ(deadCam->fieldOfView, 60);
    G::SafeSetFOV(nullptr, 10);
}

TEST_F(WidgetHelpersTest, AClickHandlerIsReplacedAndRemoved) {
    GameObject* btn = GameObject::Create("Btn");
    G::SafeSetClickEvent(btn, [&](GameObject*) { log.push_back("first"); });
    // Setting a handler assigns it and does not add to the earlier one, so a click reaches only
    // the second. The handler receives the clicked object, whose name ends up in the log.
    G::SafeSetClickEvent(btn, [&](GameObject* o) { log.push_back("second " + o->Name()); });
    ui::UICamera::Notify(btn, "OnClick");
    EXPECT_EQ(log, (std::vector<std::string>{"second Btn"}));
    // An empty handler removes the current one. The listener component itself stays and is reused,
    // which is why three calls leave exactly one.
    G::SafeSetClickEvent(btn, nullptr);
    ui::UICamera::Notify(btn, "OnClick");
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(btn->GetComponents<ui::UIEventListener>().size(), 1u);
}

TEST_F(WidgetHelpersTest, WidgetsAndComponentsSetTheHandlersOfTheirObject) {
    auto* panel = go->AddComponent<Panel>();
    auto* button = go->AddComponent<ui::UIButton>();
    // Both click handlers go to the same slot, as panel and button share one object. The later
    // call wins, so "panel click" must never appear in the log.
    G::SafeSetClickEvent(panel, [&](GameObject*) { log.push_back("panel click"); });
    G::SafeSetClickEvent(button, [&](GameObject*) { log.push_back("button click"); });
    G::SafeSetPressEvent(label, [&](GameObject*, bool down) { log.push_back(down ? "down" : "up"); });
    G::SafeSetHoverEvent(sprite, [&](GameObject*, bool over) { log.push_back(over ? "over" : "off"); });
    // The vertical part is cut to an integer so that the log entry reads "drag -4" and not a long
    // decimal.
    G::SafeSetDragEvent(
        bar, [&](GameObject*, engine::Vector2 d) { log.push_back("drag " + std::to_string(int(d.y))); });
    G::SafeSetDragStartEvent(texture, [&](GameObject*) { log.push_back("start"); });
    G::SafeSetDragEndEvent(texture, [&](GameObject*) { log.push_back("end"); });
    G::SafeSetDragOverEvent(go, [&](GameObject*) { log.push_back("drag over"); });
    G::SafeSetDragOutEvent(go, [&](GameObject*) { log.push_back("drag out"); });
    // The events are sent in a different order from the one the handlers were set in, so the log
    // proves that it follows the events.
    ui::UICamera::Notify(go, "OnHover", true);
    ui::UICamera::Notify(go, "OnPress", true);
    ui::UICamera::Notify(go, "OnDragStart");
    ui::UICamera::Notify(go, "OnDrag", engine::Vector2{0, -4});
    ui::UICamera::Notify(go, "OnDragOver", go);
    ui::UICamera::Notify(go, "OnDragOut", go);
    ui::UICamera::Notify(go, "OnDragEnd");
    ui::UICamera::Notify(go, "OnPress", false);
    ui::UICamera::Notify(go, "OnClick");
    // One listener for the object; the button's handler came last. The button's own onClick is
    // a separate event and has no handler here.
    EXPECT_EQ(log, (std::vector<std::string>{"over", "down", "start", "drag -4", "drag over", "drag out",
                                             "end", "up", "button click"}));
    // Nine setter calls through six different targets have created a single listener.
    EXPECT_EQ(go->GetComponents<ui::UIEventListener>().size(), 1u);
    // The game-object forms of press, hover, drag, drag start and drag end reach the same listener.
    log.clear();
    // Empty handlers switch off events that had one until now, while drag start gets a new one. Of
    // the five events sent below, only that one may leave an entry.
    G::SafeSetPressEvent(go, nullptr);
    G::SafeSetHoverEvent(go, nullptr);
    G::SafeSetDragEvent(go, nullptr);
    G::SafeSetDragStartEvent(go, [&](GameObject*) { log.push_back("start 2"); });
    G::SafeSetDragEndEvent(go, nullptr);
    ui::UICamera::Notify(go, "OnPress", true);
    ui::UICamera::Notify(go, "OnHover", true);
    ui::UICamera::Notify(go, "OnDrag", engine::Vector2{1, 1});
    ui::UICamera::Notify(go, "OnDragStart");
    ui::UICamera::Notify(go, "OnDragEnd");
    EXPECT_EQ(log, (std::vector<std::string>{"start 2"}));
}

TEST_F(WidgetHelpersTest, EventSettersOnMissingTargetsAddNoListener) {
    // The label is added before the object is destroyed, so both the game-object and the component
    // forms can be tried on a dead target.
    GameObject* gone = GameObject::Create("Gone");
    auto* goneLabel = gone->AddComponent<ui::UILabel>();
    engine::Object::DestroyImmediate(gone);
    const G::VoidDelegate click([&](GameObject*) { log.push_back("click"); });
    G::SafeSetClickEvent(gone, click);
    G::SafeSetClickEvent(goneLabel, click);
    // The casts pick the overload: a bare nullptr would fit both the game-object and the component
    // form and would not compile.
    G::SafeSetClickEvent(static_cast<GameObject*>(nullptr), click);
    G::SafeSetClickEvent(static_cast<engine::Component*>(nullptr), click);
    G::SafeSetPressEvent(goneLabel, nullptr);
    G::SafeSetDragOverEvent(gone, click);
    G::SafeSetDragOutEvent(static_cast<GameObject*>(nullptr), click);
    // The destroyed object can still be queried because no frame has ended since. Finding no
    // listener shows that the setters stopped before creating one, and not just before storing the
    // handler.
    EXPECT_EQ(gone->GetComponent<ui::UIEventListener>(), nullptr);
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace client
