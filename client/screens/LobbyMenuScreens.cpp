/*
 * Fills the engine's resources with builders for the lobby menu panels. Each entry pairs a panel's
 * name, placed under the prefab folder, with that class's static template function, which runs
 * only when the resource is built. To add a menu panel, include its header and add one
 * registration line below.
 */
#include "client/screens/LobbyMenuScreens.h"

#include <string>

#include "client/foundation/ui/PrefabManager.h"
#include "client/screens/PanelEffectDirection.h"
#include "client/screens/PanelMail.h"
#include "client/screens/PanelPopupCheatKey.h"
#include "client/screens/PanelPopupCustomize.h"
#include "client/screens/PanelPopupRanking.h"
#include "client/screens/PanelPopupSetting.h"
#include "client/screens/PanelPopupSkill.h"
#include "platform/engine/Resources.h"

namespace client {
namespace {

// The builder is a plain function pointer, so only a static function or a lambda without captures
// can be passed. The wrapping lambda copies that pointer and owns nothing else.
void RegisterTemplate(const std::string& name, void (*build)(engine::GameObject&)) {
    engine::Resources::Register(std::string(PrefabManager::kPrefabFolder) + name,
                                [build](engine::GameObject& root) { build(root); });
}

}  // namespace

void RegisterLobbyMenuScreens() {
    RegisterTemplate(PanelMail::kName, &PanelMail::BuildTemplate);
    RegisterTemplate(PanelEffectDirection::kName, &PanelEffectDirection::BuildTemplate);
    RegisterTemplate(PanelPopupCheatKey::kName, &PanelPopupCheatKey::BuildTemplate);
    RegisterTemplate(PanelPopupSkill::kName, &PanelPopupSkill::BuildTemplate);
    RegisterTemplate(PanelPopupCustomize::kName, &PanelPopupCustomize::BuildTemplate);
    RegisterTemplate(PanelPopupSetting::kName, &PanelPopupSetting::BuildTemplate);
    RegisterTemplate(PanelPopupRanking::kName, &PanelPopupRanking::BuildTemplate);
    RegisterTemplate(PanelPopupDailyRankingReward::kName, &PanelPopupDailyRankingReward::BuildTemplate);
}

}  // namespace client
