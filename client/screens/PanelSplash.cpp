/*
 * Runs the wait as a coroutine, so frames keep being drawn until the main scene loads.
 */
#include "client/screens/PanelSplash.h"

#include "platform/engine/SceneManager.h"

namespace client {

void PanelSplash::Start() {
    StartCoroutine(LoadMain());
}

engine::Routine PanelSplash::LoadMain() {
    co_await engine::WaitForSeconds(kWaitSeconds);
    engine::SceneManager::LoadScene(kMainScene);
}

}  // namespace client
