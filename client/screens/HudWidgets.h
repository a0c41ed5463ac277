#pragma once
// The HUD's widget templates (HP bar, pick-up entry, stat notice, minimap, death-feed entry) and the
// result panel, built in code and registered under their names in the panel folder. The HUD builds
// them into its own template through each class's BuildTemplate, or copies the registered ones.

#include <string_view>

#include "client/foundation/ui/PrefabManager.h"

namespace client {

inline constexpr std::string_view kHudWidgetFolder = PrefabManager::kPrefabFolder;

/// Registers every HUD widget template and the result panel; the HUD and the client call it once
/// their world exists, before the flow's bare templates are registered.
void RegisterHudWidgets();

}  // namespace client
