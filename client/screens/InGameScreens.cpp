/*
 * Registers the match screens as builders in the engine's resources, each keyed by the prefab
 * folder followed by the panel's own name. The screens are made later, when a builder is given its
 * root.
 */
#include "client/screens/InGameScreens.h"

#include <string>

#include "client/foundation/ui/PrefabManager.h"
#include "client/screens/PanelInGame.h"
#include "client/screens/PanelPopupIngameSetting.h"
#include "platform/engine/Resources.h"

namespace client {
namespace {

void RegisterTemplate(const std::string& name, void (*build)(engine::GameObject&)) {
    // The key must match the path a panel is opened by, so the folder prefix is added here once
    // for all four screens.
    engine::Resources::Register(std::string(PrefabManager::kPrefabFolder) + name,
                                [build](engine::GameObject& root) { build(root); });
}

}  // namespace

void RegisterInGameScreens() {
    RegisterTemplate(PanelInGame::kName, &PanelInGame::BuildTemplate);
    RegisterTemplate(PanelPopupIngameSetting::kName, &PanelPopupIngameSetting::BuildTemplate);
    RegisterTemplate(PanelPopupIngameCustomSetting::kName, &PanelPopupIngameCustomSetting::BuildTemplate);
    RegisterTemplate(PanelPopupExit::kName, &PanelPopupExit::BuildTemplate);
}

}  // namespace client
