/*
 * Drives the UI components through a game object and checks what they store, clamp and report.
 * Most tests add a component to the fixture's object, then set its properties directly or send it
 * named messages through UICamera::Notify, and compare the resulting values. Event handlers append
 * to a log held by the fixture, so the order of events is checked along with their content. The
 * last two tests clone an object and check which state the copy shares, which it keeps and which
 * it lacks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/HeadlessDriver.h"
#include "platform/ui/UIAtlasComponent.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIEventListener.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITexture.h"

namespace ui {
namespace {

using engine::GameObject;
using engine::Vector2;

// gtest builds a new fixture for each test, so a test starts with its own object and an empty log.
// The driver is declared first because members are initialised in declaration order: it already
// exists when the object is created, and it is destroyed last.
class WidgetTest : public ::testing::Test {
protected:
    engine::HeadlessDriver driver;
    GameObject* go = GameObject::Create("Button");
    std::vector<std::string> log;
};

TEST_F(WidgetTest, TheInputsLimitCountsAFlawAsOneCharacterAsTheLabelDrawsIt) {
    UIInput* input = go->AddComponent<UIInput>();
    input->characterLimit = 3;
    struct Case {
        std::string given, kept;
    };
    // Some literals are split in two because a hex escape swallows every hex digit after it: c and
    // d would be read as part of \x80, and b as part of \x8B. With the limit at 3, a, b and the
    // stray byte use up the three characters and "cd" is dropped. The third case keeps nine bytes,
    // since the limit counts characters and not bytes.
    const Case cases[] = {
        {"abcd", "abc"},
        {"ab\x80"
         "cd",
         "ab\x80"},  // a lone continuation byte is one character
        {"\xEB\x8B\x89\xEB\x84\xA4\xEB\x8B\x89z", "\xEB\x8B\x89\xEB\x84\xA4\xEB\x8B\x89"},
        {"a\xEB\x8B"
         "bc",
         "a\xEB\x8B"
         "b"},  // a cut sequence is one character
    };
    for (const Case& c : cases) {
        input->value(c.given);
        EXPECT_EQ(input->value(), c.kept);
        input->value("");
    }
}

// Get returns the listener the object already has and adds one only if there is none, so callers
// can use it freely to reach the handlers.
TEST_F(WidgetTest, TheListenerIsAddedOnceAndOnlyToALiveObject) {
    UIEventListener* l = UIEventListener::Get(go);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(UIEventListener::Get(go), l);
    EXPECT_EQ(go->GetComponents<UIEventListener>().size(), 1u);
    EXPECT_EQ(UIEventListener::Get(nullptr), nullptr);
    GameObject* gone = GameObject::Create("Gone");
    // The pointer is still non-null after this, so the check below covers a destroyed object
    // separately from the null case above.
    engine::Object::DestroyImmediate(gone);
    EXPECT_EQ(UIEventListener::Get(gone), nullptr);
}

// Notify picks the handler by the message name together with the type of the argument, and its
// result tells whether something handled the message. The log has to match in full, so a missing,
// doubled or reordered event fails the test.
TEST_F(WidgetTest, EventsReachTheirHandlersWithTheObject) {
    UIEventListener* l = UIEventListener::Get(go);
    l->onClick.Set([&](GameObject* o) { log.push_back("click " + o->Name()); });
    l->onPress.Set([&](GameObject*, bool down) { log.push_back(down ? "press" : "release"); });
    l->onHover.Set([&](GameObject*, bool over) { log.push_back(over ? "hover" : "leave"); });
    // Only x is recorded, and it is cast to int so that to_string gives "12" and not "12.000000".
    l->onDrag.Set(
        [&](GameObject*, Vector2 d) { log.push_back("drag " + std::to_string(static_cast<int>(d.x))); });
    l->onDragStart.Set([&](GameObject*) { log.push_back("drag start"); });
    l->onDragEnd.Set([&](GameObject*) { log.push_back("drag end"); });
    l->onDragOver.Set([&](GameObject* o) { log.push_back("over " + o->Name()); });
    l->onDragOut.Set([&](GameObject*) { log.push_back("out"); });
    GameObject* dragged = GameObject::Create("Item");

    EXPECT_TRUE(UICamera::Notify(go, "OnPress", true));
    UICamera::Notify(go, "OnDragStart");
    UICamera::Notify(go, "OnDrag", Vector2{12, 0});
    // The dragged item is the argument, but the handler is given the object that was notified;
    // hence "over Button" in the expected log and not "over Item".
    UICamera::Notify(go, "OnDragOver", dragged);
    UICamera::Notify(go, "OnDragOut", dragged);
    UICamera::Notify(go, "OnDragEnd");
    UICamera::Notify(go, "OnPress", false);
    UICamera::Notify(go, "OnClick");
    UICamera::Notify(go, "OnHover", true);
    UICamera::Notify(go, "OnHover", false);
    EXPECT_EQ(log, (std::vector<std::string>{"press", "drag start", "drag 12", "over Button", "out",
                                             "drag end", "release", "click Button", "hover", "leave"}));
    // An argument of the wrong kind, an unknown event or an inactive object is not handled.
    log.clear();
    EXPECT_FALSE(UICamera::Notify(go, "OnPress"));
    EXPECT_FALSE(UICamera::Notify(go, "OnDrag", 3));
    EXPECT_FALSE(UICamera::Notify(go, "OnScroll"));
    // The click handler is still set, so the refusal that follows comes from the inactive state
    // alone.
    go->SetActive(false);
    EXPECT_FALSE(UICamera::Notify(go, "OnClick"));
    EXPECT_FALSE(UICamera::Notify(nullptr, "OnClick"));
    EXPECT_TRUE(log.empty());
}

// Set drops whatever was subscribed before and Add appends, with handlers run in the order they
// were subscribed. Here "first" is replaced by "second", then "also" joins it. Setting a null
// handler leaves the event with no targets.
TEST_F(WidgetTest, SetReplacesTheHandlersAndAddSubscribesMore) {
    UIEventListener* l = UIEventListener::Get(go);
    l->onClick.Set([&](GameObject*) { log.push_back("first"); });
    l->onClick.Set([&](GameObject*) { log.push_back("second"); });
    l->onClick.Add([&](GameObject*) { log.push_back("also"); });
    UICamera::Notify(go, "OnClick");
    EXPECT_EQ(log, (std::vector<std::string>{"second", "also"}));
    l->onClick.Set(nullptr);
    EXPECT_FALSE(l->onClick.HasTargets());
}

TEST_F(WidgetTest, AButtonClicksOnlyWhileEnabled) {
    auto* button = go->AddComponent<UIButton>();
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    UICamera::Notify(go, "OnClick");
    button->isEnabled = false;
    UICamera::Notify(go, "OnClick");
    // Turned back on first, so that the third click is held back by SetEnabled(false) alone. Of
    // the three clicks only the first counts.
    button->isEnabled = true;
    button->SetEnabled(false);
    UICamera::Notify(go, "OnClick");
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, ProgressBarValuesStayInRangeAndSnapToSteps) {
    auto* bar = go->AddComponent<UIProgressBar>();
    int changes = 0;
    bar->onChange.Add([&] { ++changes; });
    struct Case {
        float in, out;
    };
    // Input is clamped to 0..1 and NaN becomes 0. The order matters for the count of notices: the
    // stored values run 0.5, 0, 1, 0, 0.25, each different from the one before, so five calls
    // raise five. Placing NaN right after -1 would store 0 twice and lose one.
    const Case free[] = {{0.5f, 0.5f}, {-1, 0}, {2, 1}, {std::nanf(""), 0}, {0.25f, 0.25f}};
    for (const Case& c : free) {
        bar->value(c.in);
        EXPECT_FLOAT_EQ(bar->value(), c.out) << c.in;
    }
    EXPECT_EQ(changes, 5);
    bar->value(0.25f);
    EXPECT_EQ(changes, 5) << "no change, no notice";
    // Five steps are five positions a quarter apart, and a value goes to the nearest: 0.6 lies 0.1
    // from 0.5 and 0.15 from 0.75, so it becomes 0.5, while 0.9 becomes 1.
    bar->numberOfSteps(5);  // 0, 0.25, 0.5, 0.75, 1
    bar->value(0.6f);
    EXPECT_FLOAT_EQ(bar->value(), 0.5f);
    bar->value(0.9f);
    EXPECT_FLOAT_EQ(bar->value(), 1.0f);
}

// A drag adds its distance along the slider's axis divided by the length: 0.5 + 50/200 = 0.75,
// then, once vertical, 0.75 - 100/200 = 0.25. The 999 on the other axis would push the value to an
// end if it were counted.
TEST_F(WidgetTest, ASliderFollowsDrags) {
    auto* slider = go->AddComponent<UISlider>();
    slider->length = 200;
    slider->value(0.5f);
    UICamera::Notify(go, "OnDrag", Vector2{50, 999});
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    slider->horizontal = false;
    UICamera::Notify(go, "OnDrag", Vector2{999, -100});
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    // Dividing by this length is impossible, so the drag has to be refused and the value kept.
    slider->length = 0;
    EXPECT_FALSE(UICamera::Notify(go, "OnDrag", Vector2{10, 10})) << "a bar of no length does not move";
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
}

TEST_F(WidgetTest, SpritesAndWidgets) {
    auto* sprite = go->AddComponent<UISprite>();
    sprite->spriteName("icon_gold");
    EXPECT_FALSE(sprite->isValid()) << "no atlas";
    auto atlas = std::make_shared<UIAtlas>("Common");
    atlas->AddSprite("icon_gold");
    sprite->atlas = atlas;
    EXPECT_TRUE(sprite->isValid());
    // Validity follows the current name: the atlas is still set, but it holds only "icon_gold".
    sprite->spriteName("icon_gem");
    EXPECT_FALSE(sprite->isValid());
    sprite->fillAmount(1.5f);
    EXPECT_FLOAT_EQ(sprite->fillAmount(), 1);
    sprite->fillAmount(-0.5f);
    EXPECT_FLOAT_EQ(sprite->fillAmount(), 0);
    sprite->fillAmount(0.3f);
    EXPECT_FLOAT_EQ(sprite->fillAmount(), 0.3f);
    // Alpha is stored in the colour itself, and setting it leaves the other channels alone.
    sprite->alpha(0.5f);
    EXPECT_FLOAT_EQ(sprite->color.a, 0.5f);
    EXPECT_FLOAT_EQ(sprite->color.r, 1);
}

TEST_F(WidgetTest, AnAtlasComponentBuildsOneAtlasThatItsCopiesShare) {
    auto* holder = go->AddComponent<UIAtlasComponent>();
    holder->atlasName = "Common";
    holder->spriteNames = {"icon_gold", "icon_gem"};
    const auto atlas = holder->Atlas();
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->Name(), "Common");
    EXPECT_TRUE(atlas->HasSprite("icon_gold"));
    EXPECT_TRUE(atlas->HasSprite("icon_gem"));
    EXPECT_FALSE(atlas->HasSprite("icon_ruby"));
    EXPECT_EQ(holder->Atlas(), atlas);  // built once, then kept

    // The atlas has been built by now, so this covers copying a holder that already has one.
    // Instantiate hands back a more general pointer, hence the cast.
    auto* copy = dynamic_cast<GameObject*>(engine::Object::Instantiate(*go, nullptr));
    ASSERT_TRUE(copy);
    auto* copied = copy->GetComponent<UIAtlasComponent>();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->Atlas(), atlas);

    auto other = std::make_shared<UIAtlas>("Other");
    // Holder and copy share the atlas object but each has its own reference to it, so replacing
    // one leaves the other on the old atlas.
    holder->SetAtlas(other);
    EXPECT_EQ(holder->Atlas(), other);
    EXPECT_EQ(copied->Atlas(), atlas);
}

TEST_F(WidgetTest, ClonedWidgetsKeepTheirValuesButNotTheHandlers) {
    auto* label = go->AddComponent<UILabel>();
    label->text("Play");
    label->color = engine::Color(1, 0, 0, 0.5f);
    label->depth = 7;
    auto* texture = go->AddComponent<UITexture>();
    texture->mainTexture = std::make_shared<engine::Texture>("banner", 256, 128);
    auto* sprite = go->AddComponent<UISprite>();
    sprite->spriteName("frame");
    sprite->type = UISprite::Type::Filled;
    sprite->fillAmount(0.4f);
    auto* bar = go->AddComponent<UIProgressBar>();
    bar->value(0.3f);
    auto* button = go->AddComponent<UIButton>();
    button->isEnabled = false;
    // This handler writes to the test's log. The click sent to the copy at the end must leave the
    // log empty, which shows that cloning did not carry the subscription over.
    UIEventListener::Get(go)->onClick.Set([&](GameObject*) { log.push_back("click"); });

    auto* copy = dynamic_cast<GameObject*>(engine::Object::Instantiate(*go));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetComponent<UILabel>(), nullptr);
    EXPECT_EQ(copy->GetComponent<UILabel>()->text(), "Play");
    EXPECT_EQ(copy->GetComponent<UILabel>()->color, engine::Color(1, 0, 0, 0.5f));
    EXPECT_EQ(copy->GetComponent<UILabel>()->depth, 7);
    EXPECT_EQ(copy->GetComponent<UITexture>()->mainTexture->Name(), "banner");
    EXPECT_EQ(copy->GetComponent<UISprite>()->spriteName(), "frame");
    EXPECT_EQ(copy->GetComponent<UISprite>()->type, UISprite::Type::Filled);
    EXPECT_FLOAT_EQ(copy->GetComponent<UISprite>()->fillAmount(), 0.4f);
    EXPECT_FLOAT_EQ(copy->GetComponent<UIProgressBar>()->value(), 0.3f);
    EXPECT_FALSE(copy->GetComponent<UIButton>()->isEnabled);
    EXPECT_EQ(copy->GetComponent<UIEventListener>(), nullptr);
    UICamera::Notify(copy, "OnClick");
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace ui
