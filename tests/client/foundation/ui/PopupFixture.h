/*
 * Builds a complete UI scene around a test and withdraws its global hooks afterwards. The
 * constructor sets the screen, the store and the fakes, then loads terms and templates, then
 * creates the camera and the managers, and calls Init last. The fakes are plain members handed to
 * ClientSeams as pointers, so a test steers them by changing their fields and reads back what they
 * recorded. Panels from RegisterTestPanel write to one shared log, which keeps the order of hooks
 * across several panels.
 */
#pragma once
// The scene of the screen framework for tests: a UI root with its camera on a 1280 x 720 screen, the
// managers (panel registry, fonts, popup panel manager, display queue) with the framework's
// templates registered, English and Korean terms, a settings store in a fresh folder and a fixed
// server clock that tests move.

#include <memory>
#include <string>
#include <vector>

#include "client/foundation/ui/ClientSeams.h"
#include "client/foundation/ui/DisplayPopupManager.h"
#include "client/foundation/ui/FontManager.h"
#include "client/foundation/ui/FoundationTemplates.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "client/foundation/ui/UIUtility.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SettingsStore.h"
#include "platform/localization/LocalizationManager.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIRoot.h"
#include "tests/platform/engine/TempDir.h"

namespace client::test {

// A panel that records its hooks as "<name> <hook>" lines.
class TestPanel : public UIPopupPanel {
public:
    // Not owned. Null means nothing is recorded, which suits templates that add a TestPanel
    // without setting a log.
    std::vector<std::string>* log = nullptr;
    // The overrides do not call the base hooks; they just record. The first showing is told apart
    // from later ones, so a panel named Shop logs "Shop OnIn(first)" and then "Shop OnIn".
    void OnIn(bool isFirstCall) override { Write(isFirstCall ? "OnIn(first)" : "OnIn"); }
    void OnOut(bool isCloseAll) override { Write(isCloseAll ? "OnOut(all)" : "OnOut"); }
    void OnFocus() override { Write("OnFocus"); }
    void OnLostFocus() override { Write("OnLostFocus"); }
    void OnBackButton() override { Write("OnBackButton"); }

private:
    void Write(const std::string& hook) {
        if (log) log->push_back(GetGameObject()->Name() + " " + hook);
    }
};

// Time stands still until a test assigns now, so results that depend on elapsed time can be
// checked exactly.
class FixedServerTime final : public IServerTimeSource {
public:
    engine::DateTime now{2026, 1, 1, 12, 0, 0};
    engine::DateTime ServerTime() const override { return now; }
};

class MapConfig final : public ICommonConfigSource {
public:
    // std::less<> lets find take the string_view directly, without building a std::string for each
    // lookup.
    std::map<std::string, std::string, std::less<>> values;
    std::optional<std::string> GetCommonConfig(std::string_view key) const override {
        auto it = values.find(key);
        // A missing key gives nullopt, while a key stored with an empty text gives an empty
        // string. The optional type is spelled out because nullopt and a string have no common
        // type for the ?: operator.
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
};

class RecordingFlow final : public IGameFlowSource {
public:
    int disconnects = 0;
    bool mainMenu = false;
    // Empty by default, which stands for no known user limit and differs from a limit of 0.
    std::optional<std::uint8_t> maxUsers;
    void OnDisconnectOk() override { ++disconnects; }
    bool IsMainMenu() const override { return mainMenu; }
    std::optional<std::uint8_t> CurrMatchMaxUserCount() const override { return maxUsers; }
};

class RecordingAudio final : public IAudioSink {
public:
    std::vector<std::string> played;
    void PlayAudioClip(const std::shared_ptr<const engine::AudioClip>& clip, AudioType type) override {
        // One entry is the clip name, a space and the number of the audio type. A null clip with a
        // type of value 0 is recorded as "none 0".
        played.push_back((clip ? clip->name : std::string("none")) + " " +
                         std::to_string(static_cast<int>(type)));
    }
};

// Meant to be inherited next to ::testing::Test. The members are public, and the managers among
// them are raw pointers to components on scene objects, which dangle once a test destroys those
// objects.
class PopupFixture {
public:
    PopupFixture() {
        // The screen size is set before the UI root exists, so the root never sees another size.
        engine::Application::Device().screenWidth = 1280;
        engine::Application::Device().screenHeight = 720;
        store = std::make_unique<engine::SettingsStore>(dir.Path() / "prefs.db");
        // The current store is a borrowed pointer; the fixture keeps ownership through store.
        engine::SettingsStore::SetCurrent(store.get());
        ClientSeams::SetServerTime(&clock);
        ClientSeams::SetCommonConfig(&config);
        ClientSeams::SetGameFlow(&flow);
        ClientSeams::SetAudio(&audio);
        localization::LocalizationManager::ImportCsv(Terms());
        UIUtility::ResetCulture();
        FoundationTemplates::Register();

        root = engine::GameObject::Create("UI Root");
        root->AddComponent<ui::UIRoot>();
        camera = ui::build::Child(*root, "Camera");
        camera->AddComponent<engine::Camera>();
        camera->AddComponent<ui::UICamera>();
        // The managers share one object, so destroying it takes away the panel registry, the
        // fonts, the popup manager and the display queue together.
        managers = engine::GameObject::Create("Managers");
        prefabs = managers->AddComponent<PrefabManager>();
        // Fetched panels are parented under this camera, so it has to exist before the managers
        // are wired.
        prefabs->UI2DCamera = camera->GetComponent<engine::Camera>();
        fonts = managers->AddComponent<FontManager>();
        manager = managers->AddComponent<UIPopupPanelManager>();
        auto openSound = std::make_shared<engine::AudioClip>();
        openSound->name = "PopupOpen";
        openSound->length = 0.3f;
        manager->m_PopupOpenSound = openSound;
        display = managers->AddComponent<DisplayPopupManager>();
        // Comes last, when the sound is set and the other managers are on the object.
        manager->Init();
    }
    ~PopupFixture() {
        // Runs before the members are destroyed, so no global pointer to the fakes or the store
        // outlives them.
        ClientSeams::Reset();
        localization::LocalizationManager::Reset();
        UIUtility::ResetCulture();
        engine::SettingsStore::SetCurrent(nullptr);
    }

    // Registers "UI/Prefabs/<name>": a TestPanel with a main kit panel at `depth` and a child
    // panel at `depth + 1`, and a button "Btn" that records its clicks.
    void RegisterTestPanel(const std::string& name, int depth = 2, bool hideOnLostFocus = true) {
        // Registering stores the builder, which runs later, when the panel is first fetched. It
        // captures this to reach log, so it must not run after the fixture is gone. With the
        // default depth of 2 the child panel gets 3.
        engine::Resources::Register(std::string(PrefabManager::kPrefabFolder) + name,
                                    [this, depth, hideOnLostFocus](engine::GameObject& go) {
                                        ui::build::Panel(go, depth);
                                        ui::build::Panel(*ui::build::Child(go, "Scroll"), depth + 1);
                                        auto* panel = go.AddComponent<TestPanel>();
                                        panel->log = &log;
                                        panel->isLostFocusHide = hideOnLostFocus;
                                        ui::build::Button(go, "Btn", {0, 0, 0}, 200, 100, 1);
                                    });
    }
    TestPanel* Panel(const std::string& name) {
        // Registers the name with default settings just when no template has it. A test that needs
        // another depth or hide rule must call RegisterTestPanel first.
        if (!engine::Resources::Load(std::string(PrefabManager::kPrefabFolder) + name))
            RegisterTestPanel(name);
        return PrefabManager::Get<TestPanel>(name);
    }

    static std::string Terms() {
        // The header gives the key column and one column per language. Names and texts go in
        // unquoted, so a term containing a comma would shift the columns.
        std::string csv = "Keys,English [en],Korean [ko]\n";
        for (const char* term : {"PopupCommon_Title",
                                 "NoticeType_PatchFail",
                                 "NoticeType_PatchFailTitle",
                                 "NoticeType_BtnPatchFail",
                                 "NoticeType_ErrorLabel",
                                 "NoticeType_ErrorTitle",
                                 "NoticeType_NetworkUnstable",
                                 "NoticeType_NetworkUnstableTitle",
                                 "NoticeType_QuantumUnstable",
                                 "NoticeType_QuantumUnstableTitle",
                                 "NoticeType_NeedMoreCurrency",
                                 "Error_113",
                                 "Error_114",
                                 "DualDeviceLoginDesc1",
                                 "PartyRoom_KickMemberDesc",
                                 "PartyRoom_KickMember",
                                 "PartyRoom_KickMemberBtn",
                                 "PartyRoom_KickedDesc",
                                 "PartyRoom_Kicked",
                                 "WorldEvent_JoinLeave",
                                 "Common_Ok",
                                 "Common_Cancel",
                                 "Common_Exit",
                                 "Common_Stay",
                                 "ResourceError_7",
                                 "PublicTime1Day",
                                 "ADayAgo",
                                 "AMonthAgo",
                                 "AYearAgo",
                                 "AnHourAgo",
                                 "AMinutesAgo",
                                 "FewSecondsAgo"})
            csv += std::string(term) + ",en:" + term + ",ko:" + term + "\n";
        // These take one argument: PublicTimeDays becomes "PublicTimeDays {0}" in English and "ko
        // PublicTimeDays {0}" in Korean. A check can thus see the language, the term and the
        // inserted number.
        for (const char* term : {"PublicTimeDays", "PublicTimeD", "PublicTimeH", "PublicTimeM", "PublicTimeS",
                                 "FewDaysAgo", "FewMonthAgo", "FewYearsAgo", "FewHoursAgo", "FewMinutesAgo"})
            csv += std::string(term) + "," + term + " {0},ko " + term + " {0}\n";
        for (const char* term : {"PublicTimeDH", "PublicTimeHM", "PublicTimeMS"})
            csv += std::string(term) + "," + term + " {0} {1},ko " + term + " {0} {1}\n";
        csv += "Error_57,,\n";  // known, but translated nowhere
        return csv;
    }

    // Declared first, so it exists before the constructor body creates any object, and it is
    // destroyed last.
    engine::HeadlessDriver driver;
    engine::testing::TempDir dir;
    // Declared after dir and so destroyed before it, which means the store is gone when the folder
    // object is torn down.
    std::unique_ptr<engine::SettingsStore> store;
    FixedServerTime clock;
    MapConfig config;
    RecordingFlow flow;
    RecordingAudio audio;
    engine::GameObject* root = nullptr;
    engine::GameObject* camera = nullptr;
    engine::GameObject* managers = nullptr;
    PrefabManager* prefabs = nullptr;
    FontManager* fonts = nullptr;
    UIPopupPanelManager* manager = nullptr;
    DisplayPopupManager* display = nullptr;
    std::vector<std::string> log;
};

}  // namespace client::test
