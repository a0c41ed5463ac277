// A headless run of the screen framework: a lobby screen, a shop popup over it and a confirmation
// notice over both, closed one after the other with the back key, with the overlay blocking the key
// in between. The popup stack is printed at each step; the run fails (exit 1) if a step does not
// end as it should.
//
//   popup_demo [--help]

#include <cstdio>
#include <string>

#include "apps/common/CommandLine.h"
#include "client/foundation/ui/FoundationTemplates.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/Resources.h"
#include "platform/localization/LocalizationManager.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIRoot.h"

namespace {

using client::UIPopupLevel;
using client::UIPopupPanelManager;

// The frame number shows which callbacks fall into the same frame and which wait for the next one.
void Say(const std::string& line) {
    std::printf("[frame %3lld] %s\n", static_cast<long long>(engine::Time::FrameCount()), line.c_str());
}

// A screen that tells what happens to it; the back key closes it.
class DemoPanel : public client::UIPopupPanel {
public:
    void OnIn(bool isFirstCall) override { Say(Name() + ".OnIn(" + (isFirstCall ? "first" : "again") + ")"); }
    void OnOut(bool) override { Say(Name() + ".OnOut"); }
    void OnFocus() override { Say(Name() + ".OnFocus"); }
    void OnLostFocus() override { Say(Name() + ".OnLostFocus"); }
    void OnBackButton() override {
        Say(Name() + ".OnBackButton");
        // With the flag off the key press is only reported and the panel stays open, as the lobby
        // screen needs.
        if (closesOnBack) OutNow(false);
    }
    bool closesOnBack = true;
};

// Registers a builder under the prefab folder's path, so that PrefabManager::Get can later find
// the panel by its bare name.
void RegisterDemoPanel(const std::string& name, bool closesOnBack) {
    engine::Resources::Register(std::string(client::PrefabManager::kPrefabFolder) + name,
                                [closesOnBack](engine::GameObject& go) {
                                    // The flag is captured by value because the builder runs long
                                    // after this function has returned.
                                    ui::build::Panel(go, 2);
                                    ui::build::Panel(*ui::build::Child(go, "List"), 3);
                                    go.AddComponent<DemoPanel>()->closesOnBack = closesOnBack;
                                    // The title shows the object's own name, so each panel can be
                                    // told apart.
                                    ui::build::Label(go, "Title", {0, 300, 0}, 400, 60, 1, go.Name());
                                });
}

}  // namespace

int main(int argc, char** argv) {
    app::CommandLine cli(
        "popup_demo",
        "Opens a screen, a popup and a notice headless, closes them with the back key and prints "
        "the popup stack at each step.");
    if (const auto exit = cli.Parse(argc, argv)) return *exit;

    engine::HeadlessDriver driver;
    localization::LocalizationManager::ImportCsv(
        "Keys,English [en]\nPopupCommon_Title,Notice\nCommon_Ok,OK\nCommon_Cancel,Cancel\n");
    client::FoundationTemplates::Register();
    // Both panels must be registered before the Get calls below ask for them. Home ignores the
    // back key, the shop closes on it.
    RegisterDemoPanel("PanelDemoHome", false);
    RegisterDemoPanel("PanelDemoShop", true);

    engine::GameObject* root = engine::GameObject::Create("UI Root");
    root->AddComponent<ui::UIRoot>();
    engine::GameObject* camera = ui::build::Child(*root, "Camera");
    camera->AddComponent<engine::Camera>();
    camera->AddComponent<ui::UICamera>();
    engine::GameObject* managers = engine::GameObject::Create("Managers");
    managers->AddComponent<client::PrefabManager>();
    UIPopupPanelManager* manager = managers->AddComponent<UIPopupPanelManager>();
    manager->Init();

    // Any failed expectation clears this for good, yet the run goes on, so the whole sequence is
    // printed.
    bool ok = true;
    // Advances one frame, prints the stack and compares the current popup's name with the expected
    // one; no popup at all reads as "none".
    const auto step = [&](const std::string& what, const std::string& expectedCurrent) {
        driver.Step();
        const UIPopupPanelManager* m = UIPopupPanelManager::Instance();
        const std::string current = m->CurrentPopup() ? m->CurrentPopup()->Name() : "none";
        Say(what + ": " + m->Describe());
        if (current != expectedCurrent) {
            Say("  expected the current popup to be " + expectedCurrent);
            ok = false;
        }
    };

    auto* home = client::PrefabManager::Get<DemoPanel>("PanelDemoHome");
    auto* shop = client::PrefabManager::Get<DemoPanel>("PanelDemoShop");
    UIPopupPanelManager::Play(home, UIPopupLevel::Bottom);
    // The lobby was opened with Play at the bottom level and does not count as a popup, hence
    // "none".
    step("the lobby screen", "none");
    UIPopupPanelManager::PlayPopup(shop, true, UIPopupLevel::Middle, true);
    step("a popup over it", "PanelDemoShop(Clone)");
    // Set only by the notice's OK callback. The back key has to take the cancel path, so it must
    // still be false at the end.
    bool confirmed = false;
    manager->SetNoticePopup(
        "Leave the shop?", client::NoticeType::None, client::NoticeButtonType::CancelOk,
        [&] { confirmed = true; }, [] { Say("the notice's cancel callback runs"); }, UIPopupLevel::Top);
    step("a notice over both", "PanelPopupCommon(Clone)");

    // While this overlay is up the back key must not reach the notice, so the next step expects
    // the notice to be current still.
    manager->SetInputDefenceLoadingIcon(1.0f, 0, "Waiting for the server");
    ui::UICamera::InjectBackKey();
    step("the back key while the overlay is up", "PanelPopupCommon(Clone)");
    // Taken down before the second key press, which is the one that should close the notice.
    manager->CloseTouchDefence();

    ui::UICamera::InjectBackKey();
    // The notice is still the current popup in the frame that closes it; the shop takes over one
    // frame later. The shop closes in the same two steps.
    step("the back key closes the notice", "PanelPopupCommon(Clone)");
    step("the next frame gives the focus back", "PanelDemoShop(Clone)");
    ui::UICamera::InjectBackKey();
    step("the back key closes the popup", "PanelDemoShop(Clone)");
    step("the next frame gives the focus to the screen", "none");

    // The names alone do not prove the end state, so the objects are checked too: shop and notice
    // inactive, the lobby focused and nothing confirmed.
    if (confirmed || shop->GetGameObject()->ActiveSelf() ||
        manager->panelPopupCommon()->GetGameObject()->ActiveSelf() || !home->IsFocus())
        ok = false;
    Say(ok ? "both closed; the lobby screen has the focus" : "FAILED");
    return ok ? 0 : 1;
}
