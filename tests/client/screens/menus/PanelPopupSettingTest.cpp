#include "client/screens/PanelPopupSetting.h"

#include "client/content/ClientVersion.h"
#include "client/content/CommonDefine.h"
#include "client/flow/ClientManager.h"
#include "client/screens/LobbyMenuWidgets.h"
#include "client/services/VibrationManager.h"
#include "platform/engine/Application.h"
#include "platform/localization/LocalizationManager.h"
#include "tests/client/screens/menus/MenuFixture.h"

namespace client::test {
namespace {

using localization::LocalizationManager;

// The audio manager as the settings see it, recording every call.
class RecordingSettingsAudio final : public ILobbyMenuAudio {
public:
    // Both volumes start at full, so the popup first shows its sound switches as on.
    float bgm = 1, effect = 1;
    std::vector<std::string> calls;
    float GetBGMVolume() const override { return bgm; }
    float GetEffectVolume() const override { return effect; }
    // The value is stored before the call is recorded, so the getters return what was last set.
    // The text has the form "SetBGMVolume 50".
    void SetBGMVolume(float v) override { bgm = v, calls.push_back("SetBGMVolume " + Num(v)); }
    void SetEffectVolume(float v) override { effect = v, calls.push_back("SetEffectVolume " + Num(v)); }
    // A switch is kept as a volume of 1 or 0, so after switching off, the getter reports 0.
    void EffectOnOff(bool on) override {
        effect = on ? 1.0f : 0.0f, calls.push_back(std::string("EffectOnOff ") + (on ? "on" : "off"));
    }
    void BGMOnOff(bool on) override {
        bgm = on ? 1.0f : 0.0f, calls.push_back(std::string("BGMOnOff ") + (on ? "on" : "off"));
    }
    void SaveVolume() override { calls.push_back("SaveVolume"); }
    // The suffix is added for looping sounds alone, so a plain "PlaySound 2" also shows that no
    // loop was asked for.
    void PlaySound(CommonDefine::UISoundType type, bool loop) override {
        calls.push_back("PlaySound " + std::to_string(static_cast<int>(type)) + (loop ? " loop" : ""));
    }
    // Turns a volume into whole percent, 0.5 into "50". The cast cuts off fractions, so tests
    // should use volumes that come out exact.
    static std::string Num(float v) { return std::to_string(static_cast<int>(v * 100)); }
};

// The setter keeps the choice even without a gyroscope, while the getter then reports off. A test
// can thus remove the sensor and leave the stored choice as it was.
class RecordingGyro final : public ISettingsGyro {
public:
    bool hasGyroscope = true;
    bool enabled = false;
    float sensitivity = 0.3f;
    bool OptEnabled() const override { return hasGyroscope && enabled; }
    void OptEnabled(bool v) override { enabled = v; }
    float OptSensitivityValue() const override { return sensitivity; }
    void OptSensitivityValue(float v) override { sensitivity = v; }
};

class PanelPopupSettingTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        ILobbyMenuAudio::Set(&audio);
        PanelPopupSetting::SetGyro(&gyro);
        // The confirmation texts take the translated name in place of {0}, and region names are
        // looked up as "Region_" plus the code. The column order, English then Korean, is also the
        // order in which the language test reads the popup's list.
        LocalizationManager::ImportCsv(
            "Keys,English [en],Korean [ko]\nEnglish,English,영어\nKorean,Korean,한국어\n"
            "Setting_ChangeLanguage_Confirm,Change to {0}?,{0}(으)로 바꿀까요?\n"
            "Setting_ChangeLocation_Confirm,Move to {0}?,{0}(으)로 옮길까요?\nRegion_US,Region US,지역 US\n"
            "Region_BestRegion,Region BestRegion,지역 BestRegion\n");
        relay = engine::GameObject::Create("ClientManager")->AddComponent<ClientManager>();
    }
    void TearDown() override {
        // Both registered addresses point into this fixture, which is destroyed after the test, so
        // they are cleared before the base class tears down the rest.
        ILobbyMenuAudio::Set(nullptr);
        PanelPopupSetting::SetGyro(nullptr);
        MenuFixture::TearDown();
    }
    PanelPopupSetting* OpenSettings() { return Open<PanelPopupSetting>(); }
    // Asks for the state in the hierarchy, so a mark inside a hidden view counts as hidden even if
    // it is active itself. An empty reference counts as hidden too.
    bool Shown(const engine::Ref<engine::GameObject>& o) const { return o && o->ActiveInHierarchy(); }
    // Confirms (or cancels) the common notice that a choice opened.
    void Answer(bool ok) {
        // A fatal assertion leaves just this helper, not the test that called it, but it keeps the
        // next line from using a missing notice.
        ASSERT_NE(Notice(), nullptr) << "a confirmation shows";
        Tap(ok ? Notice()->m_RightOkBtn.Get() : Notice()->m_LeftCancel.Get());
        driver.StepFrames(3);
    }
    // Entries that are switched off are passed over, so a leftover with the same code is not
    // returned. The result is null if no visible entry has the code.
    PanelPopupSetting_Region* RegionEntry(PanelPopupSetting* popup, const std::string& code) {
        for (const auto& entry : popup->m_listRegion)
            if (entry && entry->GetGameObject()->ActiveSelf() && entry->Region() == code) return entry.Get();
        return nullptr;
    }

    RecordingSettingsAudio audio;
    RecordingGyro gyro;
    ClientManager* relay = nullptr;
};

TEST_F(PanelPopupSettingTest, SoundSwitchesGoThroughTheAudioManagerAndTheVolumesAreSavedOnClose) {
    PanelPopupSetting* popup = OpenSettings();
    EXPECT_TRUE(Shown(popup->objSFXOn));
    Tap(popup->btnSFX.Get());  // off: no sound
    Tap(popup->btnSFX.Get());  // on: the OK sound once
    Tap(popup->btnBGM.Get());
    popup->sliderBGM->value(0.5f);
    // The order matters: the OK sound comes after the effects are switched on, and switching them
    // off plays none. Moving the slider reaches the audio manager even while the music switch is
    // off.
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"EffectOnOff off", "EffectOnOff on", "PlaySound 2",
                                                     "BGMOnOff off", "SetBGMVolume 50"}));
    EXPECT_TRUE(Shown(popup->objBGMOff)) << "a slider leaves the switch marks alone";
    audio.calls.clear();
    // The back key from the language view returns to the settings view; the next one closes.
    Tap(popup->buttonLanguage.Get());
    EXPECT_EQ(popup->m_viewType, PanelPopupSetting::ViewType::Language);
    ui::UICamera::InjectBackKey();
    driver.Step();
    EXPECT_EQ(popup->m_viewType, PanelPopupSetting::ViewType::Setting);
    // Going back one view saves nothing yet; SaveVolume is expected once, when the popup itself
    // closes.
    EXPECT_TRUE(audio.calls.empty());
    ui::UICamera::InjectBackKey();
    ASSERT_TRUE(StepUntil([&] { return !popup->GetGameObject()->ActiveSelf(); }, 5));
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"SaveVolume"}));
}

TEST_F(PanelPopupSettingTest, NicknameVibrationAndGyroscopeAreStoredAndReadBackAtTheNextStart) {
    PanelPopupSetting* popup = OpenSettings();
    ASSERT_TRUE(CommonDefine::IsPlayerNickActive());
    Tap(popup->btnPlayerNick.Get());
    Tap(popup->buttonVibrationOff.Get());
    Tap(popup->buttonGyroOn.Get());
    popup->sliderGyroSensitivty->value(0.8f);
    EXPECT_FALSE(Shown(popup->objNickOn));
    EXPECT_TRUE(Shown(popup->objectCheckVibrationOff));
    EXPECT_TRUE(Shown(popup->objGyroOn));
    EXPECT_FLOAT_EQ(gyro.sensitivity, 0.8f);
    // The default of -1 differs from both stored states, so a missing key fails instead of passing
    // as off.
    EXPECT_EQ(Utility::TryGetInt(CommonDefine::playerprefs_PlayerNickActive, -1), 0);
    EXPECT_EQ(Utility::TryGetInt(VibrationManager::VIBRATION_ONOFF, -1), 0);

    // A new start: the stored values come back from the settings store.
    popup->OutNow(false);
    driver.Step();
    // Destroying the manager drops its value in memory, so the vibration mark checked below has to
    // come from the store.
    engine::GameObject::DestroyImmediate(VibrationManager::Instance()->GetGameObject());
    // Memory is set to on and the store to 0 afterwards, so the two disagree. Initialize must
    // bring the stored 0 back for the nickname mark to show off.
    CommonDefine::SetPlayerNickActive(true);
    Utility::TrySetInt(CommonDefine::playerprefs_PlayerNickActive, 0);
    CommonDefine::Initialize();
    // The tap above left the gyroscope switched on, so the off reading below comes from the absent
    // sensor.
    gyro.hasGyroscope = false;
    // Reopens the same popup object, which is why the checks below still go through the first
    // `popup` pointer.
    Open<PanelPopupSetting>();
    EXPECT_FALSE(Shown(popup->objNickOn));
    EXPECT_TRUE(Shown(popup->objNickOff));
    EXPECT_TRUE(Shown(popup->objectCheckVibrationOff));
    EXPECT_FALSE(Shown(popup->objGyroOn)) << "without a gyroscope the switch reads off";
}

TEST_F(PanelPopupSettingTest, ALanguageIsChangedOnlyAfterTheConfirmation) {
    PanelPopupSetting* popup = OpenSettings();
    EXPECT_EQ(popup->labelLanguage->text(), "English");
    Tap(popup->buttonLanguage.Get());
    ASSERT_GE(popup->m_listLanguage.size(), 2u);
    PanelPopupSetting_Language* english = popup->m_listLanguage[0].Get();
    PanelPopupSetting_Language* korean = popup->m_listLanguage[1].Get();
    EXPECT_EQ(korean->m_language, "Korean");
    Tap(english->buttonSelect.Get());
    EXPECT_EQ(Notice(), nullptr) << "the current language asks nothing";
    Tap(korean->buttonSelect.Get());
    EXPECT_EQ(NoticeText(), "Change to Korean?");
    // Cancelling closes the notice without a change, so the entry has to be tapped again to get a
    // second one.
    Answer(false);
    EXPECT_EQ(LocalizationManager::CurrentLanguage(), "English");
    Tap(korean->buttonSelect.Get());
    Answer(true);
    EXPECT_EQ(LocalizationManager::CurrentLanguage(), "Korean");
    EXPECT_EQ(popup->m_viewType, PanelPopupSetting::ViewType::Setting);
    EXPECT_EQ(popup->labelLanguage->text(), "한국어") << "the label follows the change";
    // The region label is translated text as well, so it has to be rewritten on a language change
    // although the region stays the same.
    EXPECT_EQ(popup->labelRegion->text(), "지역 BestRegion");
}

TEST_F(PanelPopupSettingTest, ARegionIsFixedAfterTheConfirmationWhileBestRegionKeepsTheOneInUse) {
    PanelPopupSetting* popup = OpenSettings();
    EXPECT_EQ(popup->labelRegion->text(), "Region BestRegion");
    Tap(popup->buttonRegion.Get());
    ASSERT_TRUE(Shown(popup->objectRegion));
    ASSERT_NE(RegionEntry(popup, "US"), nullptr);
    Tap(RegionEntry(popup, "US")->buttonSelect.Get());
    EXPECT_EQ(NoticeText(), "Move to Region US?");
    Answer(true);
    EXPECT_EQ(relay->FixedRegion(), "US");
    // The choice is checked in the relay and in the stored preferences, because the running client
    // uses the first and a later start can read just the second.
    EXPECT_EQ(Utility::TryGetString(ClientManager::kFixedRegionKey, ""), "US");
    EXPECT_EQ(popup->labelRegion->text(), "Region US");
    EXPECT_FALSE(Shown(popup->objectRegion));

    // The fixed region is marked and asks nothing; "BestRegion" keeps it stored.
    Tap(popup->buttonRegion.Get());
    EXPECT_TRUE(RegionEntry(popup, "US")->m_isSelected);
    Tap(RegionEntry(popup, "US")->buttonSelect.Get());
    EXPECT_EQ(Notice(), nullptr);
    // An entry "BestRegion" with the popup's own choice handler.
    PanelPopupSetting_Region* best = RegionEntry(popup, "eu");
    ASSERT_NE(best, nullptr);
    best->Init("BestRegion", false, best->m_onSelect);
    Tap(best->buttonSelect.Get());
    Answer(true);
    EXPECT_EQ(relay->FixedRegion(), "US") << "the region in use stays until the best-region pick";
    EXPECT_EQ(Utility::TryGetString(ClientManager::kFixedRegionKey, ""), "US");
    EXPECT_EQ(popup->labelRegion->text(), "Region BestRegion");
}

TEST_F(PanelPopupSettingTest, TheVersionLabelNamesTheServerGroup) {
    // The build text is shared static state. It is saved here and put back as soon as the label
    // has been read, before the checks.
    const std::string build = ClientVersion::BuildVersionDetailString();
    ClientVersion::CurrServer = ClientVersion::EServerGroupType::Release;
    ClientVersion::SetBuildVersionDetailString("1.0.0 (7)");
    PanelPopupSetting* popup = OpenSettings();
    const std::string text = popup->labelVersion->text();
    ClientVersion::SetBuildVersionDetailString(build);
    EXPECT_NE(text.find("\nS : Release P : "), std::string::npos) << text;
    EXPECT_NE(text.find("  A : "), std::string::npos) << "two blanks on the first line";
    EXPECT_NE(text.find("\nC : 1.0.0 (7) "), std::string::npos) << text;
    // Reached even if a check above fails, since those are non-fatal; an ASSERT there would leave
    // the group at Release for later tests.
    ClientVersion::CurrServer = ClientVersion::EServerGroupType::Review;
}

TEST_F(PanelPopupSettingTest, TheInquiryMailCarriesEveryBlankAsPercent20) {
    // The name holds a blank and a plus to tell the two apart: the blank must become %20 and the
    // plus %2B. In a mailto address a bare plus stands for itself, so it cannot replace a blank.
    AccountManager::Instance()->SetNickName("Kim Lee+1");
    engine::Application::Device().deviceModel = "Pixel 8";
    engine::Application::Device().operatingSystem = "Android OS 14 / API-34";
    PanelPopupSetting::SupportMailAddress() = "help@tarvik.test";
    PanelPopupSetting* popup = OpenSettings();
    Tap(popup->m_btnInquire.Get());
    ASSERT_FALSE(engine::Application::OpenedURLs().empty());
    const std::string url = engine::Application::OpenedURLs().back();
    // Searching backwards from position 0 can match just at the start, so this checks the prefix
    // of the address.
    EXPECT_EQ(url.rfind("mailto:help@tarvik.test?subject=%EB%AC%B8%EC%9D%98%EC%82%AC%ED%95%AD&body=", 0), 0u)
        << url;
    EXPECT_EQ(url.find(' '), std::string::npos);
    EXPECT_EQ(url.find('+'), std::string::npos) << "a plus in the nickname is encoded too";
    EXPECT_NE(url.find("NickName%20%3A%20Kim%20Lee%2B1"), std::string::npos) << url;
    EXPECT_NE(url.find("Pixel%208"), std::string::npos);
    // %0A is a line feed: four of them leave room for the player's text above a line of 52 dashes,
    // and the account data follows.
    EXPECT_NE(url.find("%0A%0A%0A%0A" + std::string(52, '-') + "%0APID%20%3A%20"), std::string::npos) << url;
}

TEST_F(PanelPopupSettingTest, PagesOpenOnlyOverHttps) {
    const std::pair<const char*, bool> cases[] = {
        {"https://tarvik.test/policy", true},
        {"http://tarvik.test/policy", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"HTTPS-not", false},
        {"", false},
    };
    for (const auto& [url, opens] : cases) {
        // The list of opened addresses grows over the rows, so each row compares its length before
        // and after the call.
        const auto before = engine::Application::OpenedURLs().size();
        EXPECT_EQ(PanelPopupSetting::OpenPageUrl(url), opens) << url;
        EXPECT_EQ(engine::Application::OpenedURLs().size() - before, opens ? 1u : 0u) << url;
    }
}

}  // namespace
}  // namespace client::test
