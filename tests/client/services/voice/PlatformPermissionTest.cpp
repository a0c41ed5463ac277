/*
 * Checks the Android permission flow for voice chat: which requests are made for the microphone
 * and Bluetooth, what is remembered and what the caller is told. A bridge responder plays the
 * device, and the fixture's recording permission layer plays the user's answers. The remembered
 * results are static and outlive a single check, so the table test builds a new fixture for each
 * row and sets them before it starts. Frames are stepped after a check to let answers and reports
 * through.
 */
#include <gtest/gtest.h>

#include "platform/engine/AndroidBridge.h"
#include "tests/client/services/voice/VoiceChatFixture.h"

namespace client::test {
namespace {

using P = PlatformPermission_Android;
using R = P::PermissionRequestResult;
using A = voice::RecordingPermissions::Answer;

// The order of permissionTypeString matters here: entry 0 is the microphone, entry 1 Bluetooth. As
// strings they serve as keys for the permission maps.
const std::string kMic(P::permissionTypeString[0]);
const std::string kBt(P::permissionTypeString[1]);

// Installs a bridge that knows two things: whether the support class exists and which API level
// the device has. Other class questions get false, other calls an empty value. The level is
// answered even when supportClass is false, so a version of 0 in that case is getApiVersion's own
// doing.
void SetDevice(int apiLevel, bool supportClass) {
    engine::AndroidBridge::SetResponder([=](const engine::AndroidCall& call) -> engine::AndroidValue {
        if (call.method == "<class>") return call.target == P::kSupportClass && supportClass;
        if (call.target == P::kBuildVersionClass && call.method == "GetStatic<int>")
            return std::int64_t{apiLevel};
        return {};
    });
}

TEST(PlatformPermission, ApiLevelNeedsTheSupportClass) {
    engine::HeadlessDriver driver;
    SetDevice(31, true);
    EXPECT_EQ(P::getApiVersion(), 31);
    EXPECT_TRUE(P::BluetoothPermissionRequre());
    // Bluetooth needs a permission at level 31 but not at 30, so these two values pin the limit
    // from both sides.
    SetDevice(30, true);
    EXPECT_FALSE(P::BluetoothPermissionRequre());
    SetDevice(33, false);
    EXPECT_EQ(P::getApiVersion(), 0);
    EXPECT_FALSE(P::BluetoothPermissionRequre());
}

// One row: the device and the remembered results before, the user's answers, how many checks are
// run, and what they must report, request and leave remembered.
struct PermissionCase {
    const char* name;
    int api;
    R micBefore, btBefore;
    // What the system already grants, by permission. A permission without an entry counts as not
    // granted.
    std::map<std::string, bool> authorized;
    std::map<std::string, A> answers;
    int checks;
    // One value for each check, in order. Bluetooth's outcome does not show here.
    std::vector<bool> reports;
    std::vector<std::string> requests;
    R micAfter, btAfter;
};

TEST(PlatformPermission, VoiceChatCheckFollowsTheMicrophoneAlone) {
    // Denied may be asked again, NeverUsed may not. In the second row Bluetooth starts as Denied,
    // so two checks make two Bluetooth requests, and both report true because the microphone is
    // granted. At level 30 Bluetooth is not touched and stays NotChecked.
    const std::vector<PermissionCase> cases = {
        {"microphone already granted at level 30: no request",
         30,
         R::NotChecked,
         R::NotChecked,
         {{kMic, true}},
         {},
         1,
         {true},
         {},
         R::Granted,
         R::NotChecked},
        {"level 31 with Bluetooth refused asks Bluetooth at every check",
         31,
         R::Granted,
         R::Denied,
         {},
         {{kBt, A::Deny}},
         2,
         {true, true},
         {kBt, kBt},
         R::Granted,
         R::Denied},
        {"Bluetooth refused for good is not asked again",
         31,
         R::Granted,
         R::NeverUsed,
         {},
         {},
         2,
         {true, true},
         {},
         R::Granted,
         R::NeverUsed},
        {"a granted microphone at level 31 goes on to Bluetooth",
         31,
         R::NotChecked,
         R::NotChecked,
         {},
         {{kMic, A::Grant}, {kBt, A::DenyForever}},
         1,
         {true},
         {kMic, kBt},
         R::Granted,
         R::NeverUsed},
        {"a refused microphone reports false and is asked again next time",
         30,
         R::NotChecked,
         R::NotChecked,
         {},
         {{kMic, A::Deny}},
         2,
         {false, false},
         {kMic, kMic},
         R::Denied,
         R::NotChecked},
        {"refused for good",
         30,
         R::NotChecked,
         R::NotChecked,
         {},
         {{kMic, A::DenyForever}},
         1,
         {false},
         {kMic},
         R::NeverUsed,
         R::NotChecked},
        {"a request that cannot be made counts as refused for good",
         30,
         R::NotChecked,
         R::NotChecked,
         {},
         {{kMic, A::RequestFails}},
         1,
         {false},
         {kMic},
         R::NeverUsed,
         R::NotChecked},
    };
    for (const PermissionCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = std::make_unique<VoiceChatFixture>();
        SetDevice(c.api, true);
        // The fixture's constructor grants the microphone and resets the remembered results, so
        // the row's values go in after it. Assigning the whole map also removes that grant.
        f->permissions.authorized = c.authorized;
        f->permissions.answers = c.answers;
        P::stateMicrophonePermission() = c.micBefore;
        P::stateBluetoothPermission() = c.btBefore;
        std::vector<bool> reports;
        for (int i = 0; i < c.checks; ++i) {
            P::CheckVoiceChatPermission([&](bool ok) { reports.push_back(ok); });
            f->Frames(2);
        }
        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ(f->permissions.requests, c.requests);
        EXPECT_EQ(P::stateMicrophonePermission(), c.micAfter);
        EXPECT_EQ(P::stateBluetoothPermission(), c.btAfter);
    }
}

TEST(PlatformPermission, AnAnswerThatComesLaterIsReportedOnce) {
    VoiceChatFixture f;
    SetDevice(30, true);
    // Takes back the microphone grant made by the fixture; with it no request would be needed and
    // there would be no answer to hold.
    f.permissions.authorized.clear();
    f.permissions.answers[kMic] = A::Grant;
    f.permissions.holdAnswers = true;
    int reports = 0;
    P::CheckVoiceChatPermission([&](bool ok) {
        EXPECT_TRUE(ok);
        ++reports;
    });
    f.Frames(10);
    EXPECT_EQ(reports, 0);
    // Release returns how many held answers it let go. The report follows within the next two
    // frames.
    EXPECT_EQ(f.permissions.Release(), 1);
    f.Frames(2);
    EXPECT_EQ(reports, 1);
}

TEST(PlatformPermission, RefreshReadsWithoutAskingAndTheSettingsPageGoesThroughTheSupportClass) {
    VoiceChatFixture f;
    SetDevice(31, true);
    f.permissions.authorized = {{kMic, false}, {kBt, true}};
    P::RefreshVoiceChatPermission();
    // A refresh turns a missing grant into Denied, not NotChecked, although nobody was asked.
    EXPECT_EQ(P::stateMicrophonePermission(), R::Denied);
    EXPECT_EQ(P::stateBluetoothPermission(), R::Granted);
    EXPECT_TRUE(f.permissions.requests.empty());
    P::ShowAppPropertyPage();
    const auto& calls = engine::AndroidBridge::Calls();
    ASSERT_FALSE(calls.empty());
    // Just the last call is compared, since look-ups may be logged before it.
    EXPECT_EQ(calls.back().target, P::kSupportClass);
    EXPECT_EQ(calls.back().method, "showAppOption");
}

}  // namespace
}  // namespace client::test
