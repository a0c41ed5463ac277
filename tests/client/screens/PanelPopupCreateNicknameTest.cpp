/*
 * Checks the nickname popup: which names it accepts while typing, how its change button refuses
 * bad words, and how it closes after a confirmed change, a cancel or the back key. SetUp prepares
 * the network session, the current nickname and the word list before opening the popup. The tests
 * then type, press buttons and read the error type, the label and the visible buttons. Whether a
 * change was sent is read from the input defence, which has to be closed again between cases.
 */
#include "client/screens/PanelPopupCreateNickname.h"

#include <gtest/gtest.h>

#include "client/content/CommonDefine.h"
#include "client/flow/AccountManager.h"
#include "client/flow/PhaseManager.h"
#include "client/flow/RunNetworkManager.h"
#include "client/foundation/ui/NoticePopups.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/services/BadWordFilter.h"
#include "tests/client/screens/StartupScreensFixture.h"

namespace client {
namespace {

using Error = PanelPopupCreateNickname::eErrorMsgType;

class PanelPopupCreateNicknameTest : public ::testing::Test, public test::StartupScreensFixture {
protected:
    void SetUp() override {
        // The session exists before the popup opens, so the popup can listen to its nickname
        // event. The success test later calls that event by hand.
        session = engine::GameObject::Create("RunNetworkManager")->AddComponent<RunNetworkManager>();
        AccountManager::Instance()->SetNickName("Current");
        // "ab" is found in "xAbx" and "bad" in "myBADname", so the table below also covers
        // matching without regard to case.
        BadWordFilter::SetWords({"bad", "바보", "ab"});
        popup = PrefabManager::Get<PanelPopupCreateNickname>(PanelPopupCreateNickname::kName);
        ASSERT_NE(popup, nullptr);
        UIPopupPanelManager::PlayPopup(popup, true, UIPopupLevel::Bottom, true);
        driver.Step();
    }
    // The word list and the input defence do not belong to the popup, so they are put back here
    // and do not leak into the next test.
    void TearDown() override {
        BadWordFilter::Reset();
        manager->CloseTouchDefence();
    }
    // Steps a frame after setting the text, so the checks see the popup once it has dealt with the
    // input.
    void Type(const std::string& text) {
        popup->m_inputNickName->value(text);
        driver.Step();
    }
    // Infers a sent request from the input being blocked while the answer is awaited. It stays
    // true until CloseTouchDefence, so a case that follows a sent one must close it first.
    bool Sent() const { return UIPopupPanelManager::IsActiveInputDefence(); }

    RunNetworkManager* session = nullptr;
    PanelPopupCreateNickname* popup = nullptr;
};

TEST_F(PanelPopupCreateNicknameTest, OpensWithTheCurrentNicknameAndSendsNothingForIt) {
    EXPECT_EQ(popup->m_inputNickName->value(), "Current");
    EXPECT_TRUE(popup->m_inputNickName->defaultText.empty());
    EXPECT_EQ(popup->ErrorType(), Error::NoChange);
    EXPECT_EQ(popup->m_inputNickName->characterLimit, CommonDefine::NicknameMaxCount);
    Click(popup->m_BtnOK);
    EXPECT_FALSE(Sent());
    EXPECT_FALSE(popup->m_labelError->supportEncoding) << "the typed name is shown as typed";
}

// Every rule of a name, the bad-word test of the change button and the masking, in one table.
TEST_F(PanelPopupCreateNicknameTest, NamesAreCheckedInOrderAndBadWordsRefusedOnTheButton) {
    struct Case {
        std::string typed;
        Error typing;       // while typing
        std::string label;  // the label after the change button
        bool sent;
    };
    // Names pass two stages: the typing column is the answer of Validate, and rows with None meet
    // the word list only when the button is pressed. The mask has one star for each code point,
    // not each byte: "myBADname" becomes "my***name", and the two Korean letters of six bytes
    // become two stars.
    const Case cases[] = {
        {"", Error::MinCount, "From 2 to 10 letters", false},
        {"a", Error::MinCount, "From 2 to 10 letters", false},
        {"가", Error::MinCount, "From 2 to 10 letters", false},  // one code point, three bytes
        {"Current", Error::NoChange, "Same as now", false},
        {" Lead", Error::Space, "No blanks at the ends", false},
        {"Trail ", Error::Space, "No blanks at the ends", false},
        {"Tab\tin", Error::Invalid, "Not allowed", false},
        {"bell\x07", Error::Invalid, "Not allowed", false},
        {"c1\xC2\x85x", Error::Invalid, "Not allowed", false},       // U+0085, a C1 control
        {"half\xED\xA0\x80", Error::Invalid, "Not allowed", false},  // a surrogate on its own
        {"cut\xE2\x82", Error::Invalid, "Not allowed", false},
        {"Two words", Error::None, "Use 2 to 10 letters", true},
        {"가나다라마바사아자차", Error::None, "Use 2 to 10 letters", true},  // ten code points, 30 bytes
        {"😀😀", Error::None, "Use 2 to 10 letters", true},
        {"myBADname", Error::None, "my***name is not allowed", false},
        {"xAbx", Error::None, "x**x is not allowed", false},
        {"나는바보다", Error::None, "나는**다 is not allowed", false},
        {"[f00]bad", Error::None, "[f00]*** is not allowed", false},
        {"Fine", Error::None, "Use 2 to 10 letters", true},
        {"elevenchars", Error::None, "Use 2 to 10 letters", true},  // the input keeps ten of them
    };
    for (const Case& c : cases) {
        manager->CloseTouchDefence();
        Type(c.typed);
        // The input cuts the eleven letters to its limit of ten, so the popup and Validate both
        // get "elevenchar". Validate would refuse the whole text as too long.
        const std::string kept = c.typed == "elevenchars" ? "elevenchar" : c.typed;
        EXPECT_EQ(popup->NickName(), kept);
        EXPECT_EQ(popup->ErrorType(), c.typing) << c.typed;
        // The static check and the popup must agree on the same name, so the rules cannot drift
        // apart.
        EXPECT_EQ(PanelPopupCreateNickname::Validate(kept, "Current"), c.typing) << c.typed;
        // The change button and its disabled look are two objects that take turns; only a name
        // without an error shows the first.
        const bool enabled = c.typing == Error::None;
        EXPECT_EQ(Shown(popup->m_BtnOK), enabled) << c.typed;
        EXPECT_EQ(Shown(popup->m_BtnDisible), !enabled) << c.typed;
        EXPECT_EQ(popup->m_labelError->color, enabled ? PanelPopupCreateNickname::kEnabledColor
                                                      : PanelPopupCreateNickname::kDisabledColor)
            << c.typed;
        // Calls the handler directly, because the change button is hidden for a refused name. The
        // handler itself must still refuse and send nothing.
        popup->OnClickFuntion(popup->m_BtnOK.Get());
        EXPECT_EQ(popup->m_labelError->text(), c.label) << c.typed;
        EXPECT_EQ(Sent(), c.sent) << c.typed;
        // These rows were valid while typing, so the press found a bad word. It turns the error
        // from None to BadWord and takes the button away.
        if (!c.sent && c.typing == Error::None) {
            EXPECT_EQ(popup->ErrorType(), Error::BadWord);
            EXPECT_FALSE(Shown(popup->m_BtnOK));
        }
    }
}

TEST_F(PanelPopupCreateNicknameTest, TheLengthLimitsFollowTheConfiguration) {
    // The limits are shared by the whole program, so they are saved here and restored at the end.
    // The checks in between use EXPECT, which does not leave the test, so a failed one cannot skip
    // the restoring.
    const int min = CommonDefine::NicknameMinCount, max = CommonDefine::NicknameMaxCount;
    CommonDefine::NicknameMinCount = 4;
    CommonDefine::NicknameMaxCount = 5;
    EXPECT_EQ(PanelPopupCreateNickname::Validate("abc", ""), Error::MinCount);
    EXPECT_EQ(PanelPopupCreateNickname::Validate("abcd", ""), Error::None);
    EXPECT_EQ(PanelPopupCreateNickname::Validate("abcde", ""), Error::None);
    // MinCount stands for both bounds: six letters over a maximum of five give the same error as
    // three under a minimum of four. That is why the label names both limits.
    EXPECT_EQ(PanelPopupCreateNickname::Validate("abcdef", ""), Error::MinCount);
    Type("abc");
    EXPECT_EQ(popup->m_labelError->text(), "From 4 to 5 letters");
    CommonDefine::NicknameMinCount = min;
    CommonDefine::NicknameMaxCount = max;
}

// A confirmed change shows the fading message in the lobby only; the popup closes in every phase.
TEST_F(PanelPopupCreateNicknameTest, SuccessClosesThePopupAndThanksOnlyInTheLobby) {
    auto* phases = engine::GameObject::Create("PhaseManager")->AddComponent<PhaseManager>();
    // Fills each phase that has none yet with an empty one, so that ChangePhase finds an object
    // for it. The loop relies on the phase values running from 0 to InGameResult.
    for (int p = 0; p <= static_cast<int>(PhaseManager::Phase::InGameResult); ++p)
        if (!phases->GetPhaseBase(static_cast<PhaseManager::Phase>(p)))
            phases->RegisterPhase(static_cast<PhaseManager::Phase>(p),
                                  engine::GameObject::Create("Phase")->AddComponent<PhaseBase>());
    // Create comes before Main, since a message still showing from the Main pass could be taken
    // for one of the Create pass.
    for (PhaseManager::Phase phase : {PhaseManager::Phase::Create, PhaseManager::Phase::Main}) {
        phases->ChangePhase(phase, false, false, false, 0);
        UIPopupPanelManager::PlayPopup(popup, true, UIPopupLevel::Bottom, true);
        driver.Step();
        session->OnNickNameChangeEventDelegate();
        EXPECT_FALSE(popup->GetGameObject()->ActiveSelf());
        PanelPopupCommonFadeOut* fade = manager->panelPopupCommonFadeOut();
        // The message popup may not have been created yet; null counts as no message.
        const bool thanked = fade && fade->GetGameObject()->ActiveSelf();
        EXPECT_EQ(thanked, phase == PhaseManager::Phase::Main);
        if (thanked) {
            EXPECT_EQ(fade->m_LabelTextInfo->text(), "Changed");
        }
    }
    // Closed, it no longer listens.
    session->OnNickNameChangeEventDelegate();
    Click(popup->m_BtnClose);
}

TEST_F(PanelPopupCreateNicknameTest, CloseAndTheBackKeySendNothing) {
    // A new and valid name is typed first, so a change could be sent and only the way of closing
    // prevents it.
    Type("Another");
    Click(popup->m_BtnClose);
    EXPECT_FALSE(popup->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(Sent());
    UIPopupPanelManager::PlayPopup(popup, true, UIPopupLevel::Bottom, true);
    driver.Step();
    popup->OnBackButton();
    EXPECT_FALSE(popup->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(Sent());
}

}  // namespace
}  // namespace client
