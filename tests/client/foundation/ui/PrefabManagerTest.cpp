/*
 * Checks how panels are fetched from templates and kept, and how the fonts of their labels follow
 * the language. RegisterCounted stores a template that is built on the first fetch, and builds
 * counts those runs. PrefabManager::Get returns the kept panel or null, and labels in a new panel
 * receive a FontChanger that applies the manager's font data. For a language switch to show, the
 * font list must be in place and the panel fetched, shown with In and stepped once.
 */
#include <gtest/gtest.h>

#include "client/foundation/Utility.h"
#include "tests/client/foundation/ui/PopupFixture.h"

namespace client {
namespace {

using engine::GameObject;
using test::TestPanel;

class PanelCreate : public UIPopupPanel {};

class PrefabManagerTest : public ::testing::Test, public test::PopupFixture {
protected:
    int builds = 0;
    // The labels cover three cases: Title takes font changes from size 30, Fixed refuses them and
    // keeps its default size, and Hidden/Deep lies under an inactive object, where a search of
    // active children would miss it.
    void RegisterCounted(const std::string& name) {
        engine::Resources::Register(std::string(PrefabManager::kPrefabFolder) + name, [this](GameObject& go) {
            ++builds;
            ui::build::Panel(go, 1);
            go.AddComponent<TestPanel>();
            ui::build::Label(go, "Title", {}, 100, 30, 1)->fontSize = 30;
            ui::build::Label(go, "Fixed", {}, 100, 30, 1)->ignoreFontChange = true;
            ui::build::Child(go, "Hidden")->SetActive(false);
            ui::build::Label(*go.GetTransform()->Find("Hidden")->GetGameObject(), "Deep", {}, 100, 30, 1)
                ->fontSize = 20;
        });
    }
    // path is relative to the panel, with slashes between levels. The result of Find is used
    // unchecked, so the path must exist.
    ui::UILabel* LabelOf(UIPopupPanel* panel, const char* path) {
        return panel->GetTransform()->Find(path)->GetGameObject()->GetComponent<ui::UILabel>();
    }
};

TEST_F(PrefabManagerTest, APanelIsLoadedOnceInactiveUnderTheUICamera) {
    RegisterCounted("TestPanel");
    TestPanel* first = PrefabManager::Get<TestPanel>();  // the class name is the default name
    ASSERT_NE(first, nullptr);
    // The explicit name equals the default one, so both calls share one entry and the builder runs
    // once.
    EXPECT_EQ(PrefabManager::Get<TestPanel>("TestPanel"), first);
    EXPECT_EQ(builds, 1);
    EXPECT_FALSE(first->GetGameObject()->ActiveSelf());
    EXPECT_EQ(first->GetTransform()->Parent(), camera->GetTransform());
    EXPECT_EQ(prefabs->Panels().size(), 1u);
}

TEST_F(PrefabManagerTest, ACallerNamesATemplateWhoseNameIsNotTheClass) {
    // The builder is registered under a name that differs from the class, so the default lookup
    // has nothing to find.
    engine::Resources::Register("UI/Prefabs/PanelCharacterCreation",
                                [](GameObject& go) { go.AddComponent<PanelCreate>(); });
    EXPECT_EQ(PrefabManager::Get<PanelCreate>(), nullptr) << "no template \"PanelCreate\"";
    EXPECT_NE(PrefabManager::Get<PanelCreate>("PanelCharacterCreation"), nullptr);
}

TEST_F(PrefabManagerTest, AnInstanceWithoutTheClassIsDestroyedAndAnotherTypeGivesNothing) {
    // The reference turns false when its object is destroyed, where a raw pointer would dangle and
    // prove nothing.
    engine::Ref<GameObject> built;
    engine::Resources::Register("UI/Prefabs/NotAPanel", [&](GameObject& go) { built = &go; });
    EXPECT_EQ(PrefabManager::Get<TestPanel>("NotAPanel"), nullptr);
    EXPECT_FALSE(built) << "no stray instance";
    EXPECT_TRUE(prefabs->Panels().empty());

    RegisterCounted("Counted");
    ASSERT_NE(PrefabManager::Get<TestPanel>("Counted"), nullptr);
    // The kept instance is a TestPanel, so asking for another type gives null rather than a wrong
    // cast or a second instance.
    EXPECT_EQ(PrefabManager::Get<PanelPopupCommon>("Counted"), nullptr) << "registered as another type";
    EXPECT_EQ(PrefabManager::Get<TestPanel>("Missing"), nullptr);
}

TEST_F(PrefabManagerTest, NothingIsFetchedOnceTheManagerIsGone) {
    RegisterCounted("Counted");
    // Destroyed at once rather than at the end of a frame, since the checks follow without a step.
    // builds stays 0 because Get gives up before it builds anything.
    engine::Object::DestroyImmediate(managers);
    EXPECT_TRUE(PrefabManager::IsOnDestroyed());
    EXPECT_EQ(PrefabManager::Get<TestPanel>("Counted"), nullptr);
    EXPECT_EQ(builds, 0);
}

TEST_F(PrefabManagerTest, LabelsGetAFontChangerUnlessTheyIgnoreFontChanges) {
    RegisterCounted("Counted");
    TestPanel* panel = PrefabManager::Get<TestPanel>("Counted");
    EXPECT_NE(LabelOf(panel, "Title")->GetGameObject()->GetComponent<FontChanger>(), nullptr);
    EXPECT_NE(LabelOf(panel, "Hidden/Deep")->GetGameObject()->GetComponent<FontChanger>(), nullptr)
        << "inactive labels too";
    EXPECT_EQ(LabelOf(panel, "Fixed")->GetGameObject()->GetComponent<FontChanger>(), nullptr);
}

TEST_F(PrefabManagerTest, FontSizesAreTheOriginalTimesTheFactorRoundedUp) {
    struct Case {
        int original;
        float factor;
        int expected;
    };
    // The product is rounded up: 30 x 0.95 = 28.5 gives 29, 25 x 1.1 = 27.5 gives 28, and 1 x 0.5
    // gives 1, so a label never shrinks to size 0 here.
    const Case cases[] = {{30, 0.95f, 29}, {30, 0.9f, 27}, {20, 1.0f, 20}, {25, 1.1f, 28}, {1, 0.5f, 1}};
    const auto font = std::make_shared<ui::TrueTypeFont>(ui::TrueTypeFont{"NotoSans"});
    for (const Case& c : cases) {
        GameObject* go = engine::GameObject::Create("Label");
        auto* label = go->AddComponent<ui::UILabel>();
        label->fontSize = c.original;
        auto* changer = go->AddComponent<FontChanger>();
        changer->AddChangeFont(label);
        const FontData data{c.factor, font};
        changer->ChangeFontData(&data);
        // If the second call started from the changed size, 29 x 0.95 = 27.55 would give 28
        // instead of 29.
        changer->ChangeFontData(&data);  // never compounds
        EXPECT_EQ(label->fontSize, c.expected) << c.original << " x " << c.factor;
        EXPECT_EQ(label->trueTypeFont, font);
    }
    GameObject* go = engine::GameObject::Create("NoFont");
    auto* label = go->AddComponent<ui::UILabel>();
    label->fontSize = 30;
    auto* changer = go->AddComponent<FontChanger>();
    changer->AddChangeFont(label);
    // Data without a font is ignored as a whole: the factor of 2 would otherwise make the size 60.
    // A null pointer is ignored too.
    const FontData noFont{2.0f, nullptr};
    changer->ChangeFontData(&noFont);
    changer->ChangeFontData(nullptr);
    EXPECT_EQ(label->fontSize, 30);
}

TEST_F(PrefabManagerTest, TheFirstEntryOfALanguageWinsAndTheDefaultCoversTheRest) {
    const auto first = std::make_shared<ui::TrueTypeFont>(ui::TrueTypeFont{"First"});
    const auto second = std::make_shared<ui::TrueTypeFont>(ui::TrueTypeFont{"Second"});
    const auto fallback = std::make_shared<ui::TrueTypeFont>(ui::TrueTypeFont{"Default"});
    GameObject* go = engine::GameObject::Create("Fonts");
    // Kept inactive while the list is filled, so the entries are there when the component wakes.
    go->SetActive(false);
    auto* fm = go->AddComponent<FontManager>();
    fm->listLanguageData = {
        {"English", {0.9f, first}}, {"English", {1.2f, second}}, {"Korean", {1.0f, second}}};
    go->SetActive(true);
    ASSERT_NE(fm->GetFontData("English"), nullptr);
    EXPECT_EQ(fm->GetFontData("English")->font, first);
    EXPECT_EQ(fm->GetFontData("Thai"), nullptr) << "no default entry";
    // Set after activation, and the next lookup already uses it. Languages with an entry of their
    // own do not reach it.
    fm->defaultData = LanguageData{"", {1.0f, fallback}};
    EXPECT_EQ(fm->GetFontData("Thai")->font, fallback);
}

TEST_F(PrefabManagerTest, ALanguageChangeAppliesItsFontOnceAndSwitchingBackReappliesIt) {
    using localization::LocalizationManager;
    const auto en = std::make_shared<ui::TrueTypeFont>(ui::TrueTypeFont{"Latin"});
    const auto ko = std::make_shared<ui::TrueTypeFont>(ui::TrueTypeFont{"Hangul"});
    fonts->listLanguageData = {{"English", {1.0f, en}}, {"Korean", {0.9f, ko}}};
    // The fixture added this manager before the list was set, so it is woken by hand to take the
    // list in.
    fonts->OnAwake();
    RegisterCounted("Counted");
    TestPanel* panel = PrefabManager::Get<TestPanel>("Counted");
    panel->In();  // the changers start with the panel's first showing
    driver.Step();
    ui::UILabel* title = LabelOf(panel, "Title");
    ui::UILabel* fixed = LabelOf(panel, "Fixed");
    EXPECT_EQ(title->trueTypeFont, en);
    EXPECT_EQ(title->fontSize, 30);
    LocalizationManager::SetCurrentLanguage("Korean");
    EXPECT_EQ(title->trueTypeFont, ko);
    // 30 x 0.9 = 27. Going back to English gives 30 x 1.0 = 30, and the second switch to Korean
    // must give 27 again, not 25 from 27 x 0.9 = 24.3.
    EXPECT_EQ(title->fontSize, 27);
    LocalizationManager::SetCurrentLanguage("English");
    EXPECT_EQ(title->trueTypeFont, en);
    EXPECT_EQ(title->fontSize, 30);
    LocalizationManager::SetCurrentLanguage("Korean");
    EXPECT_EQ(title->fontSize, 27) << "no compounding";
    // No font and the default size of 16 show that the label was left alone through all the
    // switches.
    EXPECT_EQ(fixed->trueTypeFont, nullptr);
    EXPECT_EQ(fixed->fontSize, 16);
}

TEST_F(PrefabManagerTest, TheClientsFontsDrawKoreanInNanumGothicAndEveryOtherLanguageInDejaVu) {
    using localization::LocalizationManager;
    SetClientFonts(*fonts);
    RegisterCounted("Counted");
    TestPanel* panel = PrefabManager::Get<TestPanel>("Counted");
    panel->In();
    driver.Step();
    ui::UILabel* title = LabelOf(panel, "Title");
    // Reads the font anew on each call and gives "(none)" for a label without one, so a failed
    // check prints a name instead of crashing.
    const auto fontName = [title] { return title->trueTypeFont ? title->trueTypeFont->name : "(none)"; };
    EXPECT_EQ(fontName(), "DejaVuSans");
    LocalizationManager::SetCurrentLanguage("Korean");
    EXPECT_EQ(fontName(), "NanumGothic");
    EXPECT_EQ(title->fontSize, 30) << "at the label's own size";
    LocalizationManager::SetCurrentLanguage("English");
    EXPECT_EQ(fontName(), "DejaVuSans") << "switching back leaves the Korean font";
    EXPECT_EQ(LabelOf(panel, "Fixed")->trueTypeFont, nullptr);
}

TEST_F(PrefabManagerTest, TheNotchOffsetIsReadOnceAndStoredUnderItsKey) {
    Utility::TrySetFloat("playerprefs_notch_offset", 24.0f);
    // This first read fills the kept value, so nothing may have read the offset earlier. The 50
    // written to the store next goes unseen for that reason.
    EXPECT_FLOAT_EQ(PrefabManager::NotchOffset(), 24.0f);
    Utility::TrySetFloat("playerprefs_notch_offset", 50.0f);
    EXPECT_FLOAT_EQ(PrefabManager::NotchOffset(), 24.0f) << "kept after the first read";
    // The setter changes both the kept value and the store, which the two checks below confirm
    // separately.
    PrefabManager::NotchOffset(12.5f);
    EXPECT_FLOAT_EQ(PrefabManager::NotchOffset(), 12.5f);
    EXPECT_FLOAT_EQ(Utility::TryGetFloat("playerprefs_notch_offset", 0), 12.5f);
}

TEST_F(PrefabManagerTest, TheUICameraComponentIsFoundOnTheCamera) {
    EXPECT_EQ(PrefabManager::UICamera(), camera->GetComponent<ui::UICamera>());
    manager->SetUIMultiTouch(false);
    // The manager's setting lands on the very component that the static accessor returns.
    EXPECT_FALSE(PrefabManager::UICamera()->allowMultiTouch);
}

}  // namespace
}  // namespace client
