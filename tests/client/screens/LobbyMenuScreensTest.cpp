#include "client/screens/LobbyMenuScreens.h"

#include <gtest/gtest.h>

#include <string>

#include "client/flow/FlowScreens.h"
#include "client/foundation/ui/PrefabManager.h"
#include "client/screens/PanelMail.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/Resources.h"

namespace client {
namespace {

// The menu templates take their names before the flow's bare ones, which then leave them alone.
TEST(LobbyMenuScreensTest, TheRealTemplatesWinOverTheFlowsBareOnes) {
    engine::HeadlessDriver driver;
    RegisterLobbyMenuScreens();
    FlowScreens::RegisterTemplates();
    engine::GameObject::Create("Managers")->AddComponent<PrefabManager>();
    const std::string folder(PrefabManager::kPrefabFolder);
    EXPECT_TRUE(engine::Resources::Load(folder + PanelMail::kName));
    EXPECT_NE(PrefabManager::Get<PanelMail>(PanelMail::kName), nullptr);
}

}  // namespace
}  // namespace client
