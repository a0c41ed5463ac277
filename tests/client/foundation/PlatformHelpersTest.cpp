/*
 * Tests the small platform helpers for vibration, sharing, URLs, strings, the quit flag and
 * hierarchy searches without a device. Android calls end up in AndroidBridge's recorded list,
 * where the tests check target, method and arguments by position. What the bridge answers is
 * steered by setting its system services or a responder.
 */
#include <gtest/gtest.h>

#include "client/foundation/AppUtility.h"
#include "client/foundation/ApplicationUtil.h"
#include "client/foundation/ArrayUtility.h"
#include "client/foundation/FileLog.h"
#include "client/foundation/StringUtility.h"
#include "client/foundation/Utility.h"
#include "client/foundation/Vibrator.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/Rigidbody.h"

namespace client {
namespace {

using engine::AndroidBridge;
using engine::AndroidValue;

class PlatformHelpersTest : public ::testing::Test {
protected:
    engine::HeadlessDriver driver;
};

TEST_F(PlatformHelpersTest, VibratorUsesTheServiceElseTheDefaultVibration) {
    Vibrator withService;
    withService.Vibrate(40);
    withService.Vibrate({0, 100, 50}, -1);
    withService.Cancel();
    // This is a reference to the live list, so the later size check also sees calls made after
    // this line.
    const auto& calls = AndroidBridge::Calls();
    // One service lookup followed by three uses: the vibrator fetches the service once and keeps
    // it.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].method, "getSystemService");
    EXPECT_EQ(calls[1].method, "vibrate");
    EXPECT_EQ(calls[1].arguments[0], AndroidValue(std::int64_t{40}));
    // For a pattern the second argument is the repeat index, and -1 plays it once.
    EXPECT_EQ(calls[2].arguments[1], AndroidValue(std::int64_t{-1}));
    EXPECT_EQ(calls[3].method, "cancel");

    // With no service on offer, the second vibrator adds one call in all, the one to Handheld. Its
    // Cancel has nothing to cancel and records nothing.
    AndroidBridge::SetSystemServices({});
    Vibrator without;
    without.Vibrate(40);
    without.Cancel();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls.back().target, "Handheld");
}

TEST_F(PlatformHelpersTest, ShareSheetAndInstalledAppQuestion) {
    Utility::Share("Invite", "join me");
    const auto& calls = AndroidBridge::Calls();
    ASSERT_FALSE(calls.empty());
    // The fixed indexes tie the test to the order of the bridge calls, so an added or moved call
    // in Share shifts them.
    EXPECT_EQ(calls[1].arguments[0], AndroidValue(std::string("text/plain")));
    EXPECT_EQ(calls[4].arguments[0], AndroidValue(std::string("Share Via")));
    EXPECT_FALSE(AppUtility::IsAppInstalled("com.example")) << "no answer is no";
    // The declared return type turns the bool into an AndroidValue. at(1) raises if a call has
    // fewer than two arguments, so this responder suits only calls that have them.
    AndroidBridge::SetResponder([](const engine::AndroidCall& c) -> AndroidValue {
        const auto* package = std::get_if<std::string>(&c.arguments.at(1));
        return c.target == "zid.ariruzodo.doradur.Odivudi" && package && *package == "com.example";
    });
    EXPECT_TRUE(AppUtility::IsAppInstalled("com.example"));
    EXPECT_EQ(AppUtility::GetSystemLanguage(), "English");
}

TEST_F(PlatformHelpersTest, SmallHelpers) {
    ApplicationUtil::OpenURL("");
    EXPECT_TRUE(engine::Application::OpenedURLs().empty());
    ApplicationUtil::OpenURL("https://example.invalid");
    EXPECT_EQ(engine::Application::OpenedURLs().size(), 1u);

    std::string text = "name \t\n";
    // The text is trimmed in place and the same pointer is returned, which is why null goes in and
    // comes out.
    EXPECT_EQ(*StringUtility::TrimEnd(&text), "name");
    EXPECT_EQ(StringUtility::TrimEnd(nullptr), nullptr);
    EXPECT_TRUE(StringUtility::IsEqual("", ""));
    EXPECT_FALSE(StringUtility::IsEqual("a", "A"));

    engine::GameObject* a = engine::GameObject::Create("a");
    engine::GameObject* b = engine::GameObject::Create("b");
    engine::Object::DestroyImmediate(b);
    // The list mixes a live object, a null and a destroyed one; only the live one may be touched.
    // No frame has been stepped since the destruction, so b's memory is not yet released.
    engine::GameObject* list[] = {a, nullptr, b};
    ArrayUtility::SetActives(list, false);
    EXPECT_FALSE(a->ActiveSelf());

    EXPECT_EQ(FileLog::fileUrl(), engine::Application::TemporaryCachePath() + "/log.txt");
    Utility::OnAppQuit();
    EXPECT_TRUE(Utility::IsApplicationQuit());
    EXPECT_TRUE(engine::Application::QuitRequested());
    // The accessor returns a reference to the flag itself. Without this reset, later tests in the
    // same process would see the application as quitting.
    Utility::IsApplicationQuit() = false;
}

TEST_F(PlatformHelpersTest, HierarchySearches) {
    engine::Transform* root = engine::GameObject::Create("Root")->GetTransform();
    engine::Transform* panel = engine::GameObject::Create("PanelHome")->GetTransform();
    engine::Transform* button = engine::GameObject::Create("ButtonStart")->GetTransform();
    panel->SetParent(root);
    button->SetParent(panel);
    button->GetGameObject()->SetActive(false);
    // Parents come before their children, and the inactive button is included.
    EXPECT_EQ(Utility::Traverse(root), (std::vector<engine::Transform*>{root, panel, button}));
    EXPECT_EQ(Utility::FindChildByName(root, "buttonstart", StringConverts::Lower, StringCompares::Equals),
              button);
    EXPECT_EQ(Utility::FindChildByName(root, "Start", StringConverts::None, StringCompares::Contains),
              button);
    // This search leaves out the starting transform, while the recursive form below tests it too.
    // An empty name gives the starting transform back.
    EXPECT_EQ(Utility::FindChildByName(root, "Root", StringConverts::None, StringCompares::Equals), nullptr);
    EXPECT_EQ(Utility::FindChildByNameRecursive(root, "Root", StringConverts::None, StringCompares::Equals),
              root);
    EXPECT_EQ(Utility::FindChildByName(root, "", StringConverts::None, StringCompares::Equals), root);
    EXPECT_EQ(Utility::FindRootTransform(button), root);
    engine::Rigidbody* body = root->GetGameObject()->AddComponent<engine::Rigidbody>();
    // The button has no body of its own yet, so the search climbs two levels to the root.
    EXPECT_EQ(Utility::FindInParents<engine::Rigidbody>(button->GetGameObject()), body);
    std::vector<engine::Rigidbody*> all;
    button->GetGameObject()->AddComponent<engine::Rigidbody>();
    Utility::GetAllComponents(all, root->GetGameObject());
    EXPECT_EQ(all.size(), 2u) << "inactive objects included";
    EXPECT_TRUE(Utility::IsOutOfArray(all, 2));
    EXPECT_TRUE(Utility::IsOutOfRange(all, -1));
}

}  // namespace
}  // namespace client
