/*
 * Installs the start-up templates and the first scene, and runs that scene's opening sequence.
 * Register stores the settings in the current client's slot; when the scene is built later,
 * StartupSequence reads them to decide whether the terms popup comes first. Both routes end in
 * BeginSplash, which adds the component that waits and loads the next scene.
 */
#include "client/screens/StartupScreens.h"

#include <memory>

#include "client/foundation/ClientSlots.h"
#include "client/foundation/ui/FontManager.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "client/screens/PanelCharacterCreation.h"
#include "client/screens/PanelIntroVideo.h"
#include "client/screens/PanelPopupCreateNickname.h"
#include "client/screens/PanelPopupPlayTerms.h"
#include "client/screens/PanelSplash.h"
#include "client/screens/PanelTitle.h"
#include "client/screens/StartupWidgets.h"
#include "client/services/GDPRManager.h"
#include "client/services/HttpsLegalTextDownloads.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/sdk/LegalTextDownloads.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIRoot.h"

namespace client {

using namespace startup;

namespace {

// The start-up screens' state in the current client.
struct Startup {
    // May be empty, in which case StartupScreens::Log drops the line.
    std::function<void(const std::string&)> Log;
    // Owned here, while sdk::LegalTexts is handed a plain pointer to it, so that pointer has to be
    // cleared before this object is replaced.
    std::unique_ptr<HttpsLegalTextDownloads> Downloads;
    StartupSettings Settings;
};

Startup& State() {
    return CurrentSlot<Startup>();
}

// The folder prefix makes the key, so the title panel is registered as "UI/Prefabs/PanelTitle".
void RegisterPanel(const char* name, void (*build)(engine::GameObject&)) {
    engine::Resources::Register(std::string(PrefabManager::kPrefabFolder) + name, build);
}

// The first scene's own script: the terms popup first when asked, then the splash's wait.
class StartupSequence : public engine::Behaviour {
public:
    void Start() override {
        StartupScreens::Log("splash");
        auto* terms = State().Settings.askConsent
                          ? PrefabManager::Get<PanelPopupPlayTerms>(PanelPopupPlayTerms::kName)
                          : nullptr;
        // Reached both when consent is not asked for and when the popup could not be obtained, so
        // the splash goes ahead in either case.
        if (!terms) {
            BeginSplash();
            return;
        }
        // The popup keeps this callback until it closes. Capturing a Ref instead of a bare pointer
        // lets the callback do nothing if the sequence has been destroyed by then.
        terms->Init(false, [self = engine::Ref<StartupSequence>(this)] {
            if (StartupSequence* sequence = self.Get()) sequence->BeginSplash();
        });
        UIPopupPanelManager::PlayPopup(terms, true, UIPopupLevel::Bottom, true);
        StartupScreens::Log("terms shown");
    }

private:
    void BeginSplash() {
        // The check keeps a second call from adding another splash, which would start a second
        // wait and scene load.
        if (!GetGameObject()->GetComponent<PanelSplash>()) GetGameObject()->AddComponent<PanelSplash>();
    }
};

void BuildStartupScene(engine::Scene&) {
    engine::GameObject* root = engine::GameObject::Create("UI Root");
    root->AddComponent<ui::UIRoot>();
    engine::GameObject* camera = ui::build::Child(*root, "Camera");
    camera->AddComponent<engine::Camera>();
    camera->AddComponent<ui::UICamera>();
    engine::GameObject* splash = ui::build::Child(*camera, "Splash");
    ui::build::Panel(*splash, 0);
    Rect(*splash, "Background", {}, kScreenWidth, kScreenHeight, 0, colours::kBackdrop);
    Text(*splash, "Logo", {0, 40, 0}, 700, 140, 1, colours::kLightText, 96)->text("TARVIK");
    engine::GameObject* managers = engine::GameObject::Create("Managers");
    // The prefab manager needs the UI camera, so the camera object is built first.
    managers->AddComponent<PrefabManager>()->UI2DCamera = camera->GetComponent<engine::Camera>();
    managers->AddComponent<FontManager>();
    managers->AddComponent<UIPopupPanelManager>();
    // Its Start uses the prefab and popup managers, which is why they are created above.
    engine::GameObject::Create("Startup")->AddComponent<StartupSequence>();
}

}  // namespace

void StartupScreens::Register(const StartupSettings& settings) {
    // Copied, because the scene reads the settings after this call has returned.
    State().Settings = settings;
    RegisterPanel(IPanelTitle::kName, PanelTitle::BuildTemplate);
    RegisterPanel(IPanelIntroVideo::kName, PanelIntroVideo::BuildTemplate);
    RegisterPanel(IPanelCreate::kName, PanelCreate::BuildTemplate);
    RegisterPanel(PanelPopupPlayTerms::kName, PanelPopupPlayTerms::BuildTemplate);
    RegisterPanel(PanelPopupCreateNickname::kName, PanelPopupCreateNickname::BuildTemplate);
    engine::SceneManager::Register(kStartupScene, BuildStartupScene);

    GDPRManager::Settings().ContentHost = settings.legalTextHost;
    LegalTextHttpSettings http;
    http.caFile = settings.legalTextCaFile;
    // Assigning Downloads below destroys the previous object on a repeated call; clearing the
    // pointer first means LegalTexts does not point at a destroyed object in between.
    sdk::LegalTexts::Set(nullptr);
    State().Downloads = std::make_unique<HttpsLegalTextDownloads>(http);
    sdk::LegalTexts::Set(State().Downloads.get());
}

void StartupScreens::SetLog(std::function<void(const std::string&)> log) {
    State().Log = std::move(log);
}

void StartupScreens::Log(const std::string& line) {
    if (const auto& log = State().Log) log(line);
}

}  // namespace client
