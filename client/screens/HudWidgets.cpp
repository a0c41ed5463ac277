/*
 * Ties each HUD template name to the static function that builds it, so that loading the name from
 * the engine's resources runs that builder on a root object. Registration itself builds nothing.
 */
#include "client/screens/HudWidgets.h"

#include <string>

#include "client/screens/PanelInGameResult.h"
#include "client/screens/UIInGameHPBar.h"
#include "client/screens/UIInGameItemEquipSlot.h"
#include "client/screens/UIInGameItemValueNoti.h"
#include "client/screens/UIMinimap.h"
#include "client/screens/UIViewResultSlot.h"
#include "platform/engine/Resources.h"

namespace client {
namespace {

void RegisterTemplate(std::string_view name, void (*build)(engine::GameObject&)) {
    // Both parts are turned into std::string because string views can't be joined with +. The
    // lambda captures only a function pointer by value, so it stays usable after this call
    // returns.
    engine::Resources::Register(std::string(kHudWidgetFolder) + std::string(name),
                                [build](engine::GameObject& root) { build(root); });
}

}  // namespace

void RegisterHudWidgets() {
    RegisterTemplate(UIInGameHPBar::kName, &UIInGameHPBar::BuildTemplate);
    RegisterTemplate(UIInGameItemEquipSlot::kName, &UIInGameItemEquipSlot::BuildTemplate);
    RegisterTemplate(UIInGameItemValueNoti::kName, &UIInGameItemValueNoti::BuildTemplate);
    RegisterTemplate(UIMinimap::kName, &UIMinimap::BuildTemplate);
    RegisterTemplate(UIViewResultSlot::kName, &UIViewResultSlot::BuildTemplate);
    RegisterTemplate(PanelInGameResult::kName, &PanelInGameResult::BuildTemplate);
}

}  // namespace client
