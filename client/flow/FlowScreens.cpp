/*
 * Registers a bare panel for each listed screen class, under the prefab folder path plus the
 * class's kName, so opening a screen by name finds a template.
 */
#include "client/flow/FlowScreens.h"

#include <string>

#include "client/foundation/ui/PrefabManager.h"
#include "client/foundation/ui/ScreenSeams.h"
#include "platform/engine/Resources.h"
#include "platform/ui/UIBuilder.h"

namespace client {
namespace {

template <class T>
void RegisterBare() {
    const std::string path = std::string(PrefabManager::kPrefabFolder) + T::kName;
    // A path that already loads keeps its template; a bare panel would otherwise stand in for a
    // real screen registered earlier.
    if (engine::Resources::Load(path)) return;
    engine::Resources::Register(path, [](engine::GameObject& root) {
        ui::build::Panel(root, 2);
        root.AddComponent<T>();
    });
}

}  // namespace

void FlowScreens::RegisterTemplates() {
    RegisterBare<IPanelTitle>();
    RegisterBare<IPanelIntroVideo>();
    RegisterBare<IPanelCreate>();
    RegisterBare<IPanelHome>();
    RegisterBare<IPanelInGame>();
    RegisterBare<IPanelInGameResult>();
    RegisterBare<IPanelPopupInGameReady_Normal>();
    RegisterBare<IPanelPopupInGameReady_FriendlyMatch>();
    RegisterBare<IPanelPopupFriendlyMatchPlayerList>();
    RegisterBare<IPanelPopupDailyRankingReward>();
}

}  // namespace client
