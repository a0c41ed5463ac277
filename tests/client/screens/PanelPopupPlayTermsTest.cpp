/*
 * Takes the terms popup through its consent page and its legal-text page, with and without GDPR
 * mode. Init chooses the mode and the end callback, PlayPopup shows the popup, and clicks flip the
 * consents or change the page. Closing it calls the callback, and GDPRManager then holds the
 * under-16 answer. The manager outlives an opening, so an answer can still be there at the next
 * one. Legal texts come from the fixture, which delivers them only after some polls.
 */
#include "client/screens/PanelPopupPlayTerms.h"

#include <gtest/gtest.h>

#include "client/foundation/ui/PrefabManager.h"
#include "client/services/GDPRManager.h"
#include "tests/client/screens/StartupScreensFixture.h"

namespace client {
namespace {

using State = PanelPopupPlayTerms::State;

class PanelPopupPlayTermsTest : public ::testing::Test, public test::StartupScreensFixture {
protected:
    void SetUp() override {
        // The popup builds its legal addresses from this host, and the detail test registers its
        // texts under the same prefix. The settings are shared, so TearDown returns them to their
        // defaults.
        GDPRManager::Settings().ContentHost = "https://legal.test";
        popup = PrefabManager::Get<PanelPopupPlayTerms>(PanelPopupPlayTerms::kName);
        ASSERT_NE(popup, nullptr);
    }
    void TearDown() override { GDPRManager::Settings() = {}; }
    void Open(bool gdpr) {
        popup->Init(gdpr, [this] { ++ends; });
        UIPopupPanelManager::PlayPopup(popup, true, UIPopupLevel::Bottom, true);
        driver.Step();
    }
    // The start buttons as the player sees them: confirm, its disabled look, agree-to-all.
    std::string Buttons() const {
        // Joins three visibilities into one text that a table can compare. "- notstart all" means
        // the confirm button is hidden while its disabled look and agree-to-all are shown.
        return std::string(Shown(popup->buttonStart) ? "start" : "-") + " " +
               (Shown(popup->objectNotStart) ? "notstart" : "-") + " " +
               (Shown(popup->buttonAllStart) ? "all" : "-");
    }

    PanelPopupPlayTerms* popup = nullptr;
    int ends = 0;
};

TEST_F(PanelPopupPlayTermsTest, TheStartButtonNeedsBothRequiredConsents) {
    Open(false);
    EXPECT_EQ(popup->CurrentState(), State::Terms);
    EXPECT_TRUE(Shown(popup->objectTerms));
    EXPECT_FALSE(Shown(popup->objectDetail));
    struct Case {
        // The button to click before the row is checked; nullptr checks the popup as it opened.
        engine::Ref<engine::GameObject> PanelPopupPlayTerms::*button;
        const char* buttons;
        bool personal, terms, night;
    };
    // The rows build on each other, so their order matters. Personal and night push together do
    // not bring the start button; adding terms does. A second click on personal takes the consent
    // and the button away, and a third brings both back. The title button changes nothing.
    const Case cases[] = {
        {nullptr, "- notstart all", false, false, false},
        {&PanelPopupPlayTerms::buttonPersonal, "- notstart all", true, false, false},
        {&PanelPopupPlayTerms::buttonNightPush, "- notstart all", true, false, true},
        {&PanelPopupPlayTerms::buttonTerms, "start - all", true, true, true},
        {&PanelPopupPlayTerms::buttonPersonal, "- notstart all", false, true, true},
        {&PanelPopupPlayTerms::buttonPersonal, "start - all", true, true, true},
        {&PanelPopupPlayTerms::buttonTitle, "start - all", true, true, true},
    };
    for (const Case& c : cases) {
        if (c.button) Click(popup->*c.button);
        EXPECT_EQ(Buttons(), c.buttons);
        EXPECT_EQ(popup->IsCheckPersonal(), c.personal);
        EXPECT_EQ(Shown(popup->objectCheckPersonal), c.personal);
        EXPECT_EQ(popup->IsCheckTerms(), c.terms);
        EXPECT_EQ(Shown(popup->objectCheckTerms), c.terms);
        EXPECT_EQ(popup->IsCheckNightPush(), c.night);
        EXPECT_EQ(Shown(popup->objectCheckNightPush), c.night);
    }
    // Giving consents does not end the popup; the count moves only when start is clicked.
    EXPECT_EQ(ends, 0);
    Click(popup->buttonStart);
    EXPECT_EQ(ends, 1) << "closed at once";
    EXPECT_FALSE(popup->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(GDPRManager::Instance()->IsUnder16.has_value())
        << "outside GDPR mode the answer stays unset";
}

TEST_F(PanelPopupPlayTermsTest, AgreeToAllClosesAtOnceWithEveryConsentGiven) {
    for (bool gdpr : {false, true}) {
        // Removes an answer left in the manager, so that each pass shows what its own opening
        // stored.
        GDPRManager::Instance()->Clear();
        Open(gdpr);
        EXPECT_EQ(Shown(popup->buttonUnder16), gdpr);
        EXPECT_EQ(Shown(popup->objectUnder16Support), gdpr);
        Click(popup->buttonAllStart);
        EXPECT_FALSE(popup->GetGameObject()->ActiveSelf());
        EXPECT_TRUE(popup->IsCheckPersonal() && popup->IsCheckTerms() && popup->IsCheckNightPush());
        // Agree-to-all includes the under-16 declaration: GDPR mode stores true, while plain mode
        // leaves the value unset.
        EXPECT_EQ(GDPRManager::Instance()->IsUnder16, gdpr ? std::optional<bool>(true) : std::nullopt);
    }
    EXPECT_EQ(ends, 2);
}

TEST_F(PanelPopupPlayTermsTest, TheUnderSixteenDeclarationFlipsOnlyInGDPRMode) {
    Open(false);
    Click(popup->buttonUnder16);  // hidden, and without a value it does nothing even when clicked
    EXPECT_FALSE(popup->IsCheckUnder16().has_value());
    popup->OutNow(false);

    Open(true);
    // GDPR mode starts from false, not from unset. The optional thus also tells whether the
    // question was asked at all.
    EXPECT_EQ(popup->IsCheckUnder16(), std::optional<bool>(false));
    EXPECT_FALSE(Shown(popup->objectCheckUnder16));
    Click(popup->buttonUnder16);
    EXPECT_EQ(popup->IsCheckUnder16(), std::optional<bool>(true));
    EXPECT_TRUE(Shown(popup->objectCheckUnder16));
    EXPECT_TRUE(Shown(popup->objectUnder16Support));
    Click(popup->buttonUnder16);
    EXPECT_EQ(popup->IsCheckUnder16(), std::optional<bool>(false));
    EXPECT_FALSE(Shown(popup->objectCheckUnder16));
    EXPECT_FALSE(Shown(popup->objectUnder16Support));
    popup->OutNow(false);
    // Two clicks lead back to false, and the manager must hold that false as a given answer,
    // distinct from no answer.
    EXPECT_EQ(GDPRManager::Instance()->IsUnder16, std::optional<bool>(false));

    // A popup used in GDPR mode keeps its answer through a later plain opening.
    Open(false);
    popup->OutNow(false);
    EXPECT_EQ(GDPRManager::Instance()->IsUnder16, std::optional<bool>(false));
}

TEST_F(PanelPopupPlayTermsTest, TheDetailPageShowsTheLinesOfTheLegalTextAsPlainText) {
    // The fourth line carries a colour code that must appear as typed. The second text has Windows
    // line ends and a blank line: it must give three lines, with the empty one kept and no
    // carriage return left over.
    legal.texts["https://legal.test/eula_page/privacy_policy_EN.txt"] = "one\ntwo\nthree\n[ff0000]four\nfive";
    legal.texts["https://legal.test/eula_page/terms_of_service_EN.txt"] = "alpha\r\n\r\ngamma";
    // Two polls delay the text, so the loading state can be seen; the three frames stepped below
    // are enough for it to arrive.
    legal.pollsUntilDone = 2;
    Open(false);
    Click(popup->buttonPersonalDetail);
    EXPECT_EQ(popup->CurrentState(), State::Detail);
    EXPECT_FALSE(Shown(popup->objectTerms));
    EXPECT_TRUE(Shown(popup->objectDetail));
    driver.StepFrames(3);
    // Collects only the active labels, because labels left over from a longer text stay in the
    // list but are hidden.
    auto shown = [this] {
        std::vector<std::string> texts;
        for (const auto& label : popup->DetailLabels())
            if (label && label->GetGameObject()->ActiveSelf()) texts.push_back(label->text());
        return texts;
    };
    EXPECT_EQ(shown(), (std::vector<std::string>{"one", "two", "three", "[ff0000]four", "five"}));
    // Five lines make five labels. The three lines of the next text reuse three of them and leave
    // two hidden, so the count stays at five.
    ASSERT_EQ(popup->DetailLabels().size(), 5u);
    for (const auto& label : popup->DetailLabels())
        EXPECT_FALSE(label->supportEncoding) << "markup off";

    Click(popup->buttonDetailOK);
    EXPECT_EQ(popup->CurrentState(), State::Terms);
    Click(popup->buttonTermsDetail);
    EXPECT_TRUE(shown().empty()) << "every label hidden while the text loads";
    driver.StepFrames(3);
    EXPECT_EQ(shown(), (std::vector<std::string>{"alpha", "", "gamma"}));
    EXPECT_EQ(popup->DetailLabels().size(), 5u) << "labels are reused, never destroyed";
    // One request for each opened page, in order; the polls in between do not ask again.
    EXPECT_EQ(legal.requested,
              (std::vector<std::string>{"https://legal.test/eula_page/privacy_policy_EN.txt",
                                        "https://legal.test/eula_page/terms_of_service_EN.txt"}));

    // A text that fails arrives as no lines: the page stays empty and the way back still works.
    legal.texts.clear();
    // The privacy text loaded well the first time, so an empty page now shows that its old lines
    // are not brought back when the load fails.
    Click(popup->buttonDetailOK);
    Click(popup->buttonPersonalDetail);
    driver.StepFrames(3);
    EXPECT_TRUE(shown().empty());
    Click(popup->buttonDetailOK);
    EXPECT_EQ(popup->CurrentState(), State::Terms);
}

}  // namespace
}  // namespace client
