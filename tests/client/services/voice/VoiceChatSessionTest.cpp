/*
 * Drives a VoiceChatManager through whole voice sessions, one table entry at a time. For each
 * entry a new fixture is arranged, started and acted on, and the states it recorded are compared
 * as a whole list, so an extra or missing transition fails even when the machine ends in the right
 * state. A last step then looks at what the session left behind in the voice service, the hub, the
 * permissions and the connecting notifications. The scenarios move time themselves through Frames
 * and Seconds, and that is how they place an expectation just before or just after a delay.
 */
#include <gtest/gtest.h>

#include <functional>

#include "client/foundation/Utility.h"
#include "tests/client/services/voice/VoiceChatFixture.h"

namespace client::test {
namespace {

using S = SessionState;
using C = VoiceChatManager::VoiceChatConnectingState;
using voice::VoiceOp;
using voice::VoiceScript;

// One key sets the authorization, scripts the dialog's answer and is expected in the recorded
// requests, so the three cannot drift apart.
const std::string kMic(PlatformPermission_Android::permissionTypeString[0]);

// The entries are initialized by position, so the order of these members is part of the table's
// format. A new member belongs at the end unless each entry is changed with it.
struct Scenario {
    const char* name;
    std::string channel = "AB12";
    // Runs before Start, so that scripted failures, permissions and a switched-off autoPump are in
    // place when start-up begins.
    std::function<void(VoiceChatFixture&)> arrange;
    // Runs once the trace has been cut back to the current state. It may hold expectations of its
    // own on states in between.
    std::function<void(VoiceChatFixture&)> act;
    // The states the machine passes through while acting, from the one it started in.
    std::vector<S> trace;
    // May be left empty, unlike arrange and act, which the test calls without asking.
    std::function<void(VoiceChatFixture&)> check;
};

// Stands in where a scenario has no step to take. An empty std::function in the place of arrange
// would throw std::bad_function_call.
void Nothing(VoiceChatFixture&) {}

const std::vector<Scenario>& Scenarios() {
    static const std::vector<Scenario> scenarios = {
        {"a request connects step by step, and a second one changes nothing",
         "AB12",
         Nothing,
         [](VoiceChatFixture& f) {
             f.manager->StartVoiceChating(false);
             // Both requests arrive before a frame has run. The second asks for echo, yet the
             // check finds one group join and one login.
             f.manager->StartVoiceChating(true);
             f.Frames(5);
         },
         {S::None, S::Login, S::JoinChannel, S::Runtime},
         [](VoiceChatFixture& f) {
             EXPECT_EQ(f.CallCount("login 1001"), 1);
             EXPECT_EQ(f.CallCount("join group AB12"), 1);
             EXPECT_EQ(f.service->Transmission(), "AB12");
             EXPECT_EQ(f.hub.Members("AB12"), std::vector<std::string>{"1001"});
             // The list was cleared after start-up, so it holds exactly one notification for each
             // change and none for the second request.
             EXPECT_EQ(f.connecting, (std::vector<C>{C::InConnecting, C::Connected}));
             EXPECT_EQ(f.CallCount("echo cancellation"), 1);
         }},
        {"ending leaves, waits for the leave to settle without holding the frame, and logs out",
         "AB12",
         Nothing,
         [](VoiceChatFixture& f) {
             f.Connect();
             f.manager->EndVoiceChatting();
             f.Frames(1);
             EXPECT_EQ(f.State(), S::LeaveChannel);
             // Half of the 100 ms wait: the machine must still be in LeaveChannel.
             f.Seconds(0.05);
             EXPECT_EQ(f.State(), S::LeaveChannel) << "the settling wait is 100 ms";
             // 0.05 s and 0.1 s make 0.15 s, which is past the wait. The frames after it carry the
             // machine through Logout to None.
             f.Seconds(0.1);
             f.Frames(3);
         },
         {S::None, S::Login, S::JoinChannel, S::Runtime, S::LeaveChannel, S::Logout, S::None},
         [](VoiceChatFixture& f) {
             EXPECT_FALSE(f.service->IsLoggedIn());
             EXPECT_EQ(f.connecting.back(), C::Disconnected);
             EXPECT_TRUE(f.hub.Members("AB12").empty());
         }},
        {"standby keeps the login; a new request goes straight to the channel",
         "AB12",
         Nothing,
         [](VoiceChatFixture& f) {
             f.Connect();
             f.manager->VoicChatStandbyMode();
             // Longer than the 100 ms settling wait, so the leave is over and the machine rests
             // with its login kept.
             f.Seconds(0.2);
             EXPECT_EQ(f.State(), S::WatingDisconnect);
             f.manager->StartVoiceChating(false);
             f.Frames(3);
             f.manager->VoicChatStandbyMode();
             f.Seconds(0.2);
             // The channel has already been left here, so ending goes straight to Logout without a
             // second LeaveChannel.
             f.manager->EndVoiceChatting();
             f.Frames(3);
         },
         {S::None, S::Login, S::JoinChannel, S::Runtime, S::LeaveChannel, S::WatingDisconnect, S::JoinChannel,
          S::Runtime, S::LeaveChannel, S::WatingDisconnect, S::Logout, S::None},
         [](VoiceChatFixture& f) { EXPECT_EQ(f.CallCount("login"), 1); }},
        {"the echo flag joins an echo channel under the given name",
         "Lobby",
         Nothing,
         [](VoiceChatFixture& f) { f.Connect(true); },
         {S::None, S::Login, S::JoinChannel, S::Runtime},
         [](VoiceChatFixture& f) {
             EXPECT_EQ(f.CallCount("join echo Lobby"), 1);
             // The hub lists members of group channels, so an echo join must leave this name
             // empty.
             EXPECT_TRUE(f.hub.Members("Lobby").empty()) << "no group channel of that name";
         }},
        {"a refused microphone mutes it and still connects",
         "AB12",
         [](VoiceChatFixture& f) {
             // Without this the permission would count as given and the scripted answer would not
             // be needed.
             f.permissions.authorized[kMic] = false;
             f.permissions.answers[kMic] = voice::RecordingPermissions::Answer::Deny;
         },
         [](VoiceChatFixture& f) { f.Connect(); },
         {S::None, S::Login, S::JoinChannel, S::Runtime},
         [](VoiceChatFixture& f) {
             EXPECT_FALSE(f.manager->IsPermissoinGranted);
             EXPECT_TRUE(f.manager->IsMicMkuted());
             // The default passed is 0, so a 1 can only come from a stored option.
             EXPECT_EQ(Utility::TryGetInt("voicechat.micmute", 0), 1);
             EXPECT_TRUE(f.service->InputMuted()) << "the stored option reached the device after login";
             EXPECT_EQ(f.permissions.requests, std::vector<std::string>{kMic});
             EXPECT_EQ(PlatformPermission_Android::stateMicrophonePermission(),
                       PlatformPermission_Android::PermissionRequestResult::Denied);
         }},
        {"a request while the permission dialog is open changes nothing",
         "AB12",
         [](VoiceChatFixture& f) {
             f.permissions.authorized[kMic] = false;
             f.permissions.answers[kMic] = voice::RecordingPermissions::Answer::Grant;
             // Keeps the dialog open: the answer arrives when Release is called, not during the
             // frames.
             f.permissions.holdAnswers = true;
         },
         [](VoiceChatFixture& f) {
             f.manager->StartVoiceChating(false);
             f.Frames(3);
             f.manager->StartVoiceChating(true);
             // Login waits for the permission, so three frames have not moved the machine.
             EXPECT_EQ(f.State(), S::None);
             // One answer is released, so the second request opened no second dialog.
             EXPECT_EQ(f.permissions.Release(), 1);
             f.Frames(5);
         },
         {S::None, S::Login, S::JoinChannel, S::Runtime},
         [](VoiceChatFixture& f) {
             EXPECT_TRUE(f.manager->IsPermissoinGranted);
             EXPECT_FALSE(f.manager->IsMicMkuted());
             EXPECT_EQ(f.CallCount("join group AB12"), 1) << "the second request did not switch to echo";
         }},
        {"a failing login is retried after 1 s, then 2 s, never every frame",
         "AB12",
         [](VoiceChatFixture& f) { f.service->Script(VoiceOp::Login, VoiceScript::Fail("down", 2)); },
         [](VoiceChatFixture& f) {
             f.manager->StartVoiceChating(false);
             f.Frames(2);
             // The first login went out in the frames above. 0.9 s stays short of the 1 s delay,
             // and the next 0.2 s crosses it at about 1.1 s.
             f.Seconds(0.9);
             EXPECT_EQ(f.CallCount("login"), 1);
             f.Seconds(0.2);
             EXPECT_EQ(f.CallCount("login"), 2);
             // The second delay counts from the second login, so the third is due at about 3 s.
             // This reaches about 2.9 s, and the 0.3 s below passes the mark.
             f.Seconds(1.8);
             EXPECT_EQ(f.CallCount("login"), 2);
             f.Seconds(0.3);
             EXPECT_EQ(f.CallCount("login"), 3);
             f.Frames(3);
         },
         {S::None, S::Login, S::JoinChannel, S::Runtime},
         Nothing},
        {"a login that leaves the service logged out counts as failed; ending stops the retries",
         "AB12",
         [](VoiceChatFixture& f) { f.service->SetLoginLeavesLoggedOut(true); },
         [](VoiceChatFixture& f) {
             f.manager->StartVoiceChating(false);
             f.Seconds(3.5);
             EXPECT_EQ(f.CallCount("login"), 3) << "at 0 s, 1 s and 3 s";
             // The service is not logged in, so the machine returns from Login to None without a
             // leave or a logout.
             f.manager->EndVoiceChatting();
             f.Frames(2);
             // Long enough for a retry left pending to show up as a fourth login.
             f.Seconds(40);
         },
         {S::None, S::Login, S::None},
         [](VoiceChatFixture& f) {
             EXPECT_EQ(f.CallCount("login"), 3);
             EXPECT_FALSE(f.manager->ReloginDueIn());
         }},
        {"ending while a join runs: the join completes, then the machine leaves and logs out",
         "AB12",
         Nothing,
         [](VoiceChatFixture& f) {
             f.manager->StartVoiceChating(false);
             f.Frames(1);
             EXPECT_EQ(f.State(), S::JoinChannel);
             // Holds back the join's completion, so that the end request meets a join still under
             // way.
             f.autoPump = false;
             f.manager->EndVoiceChatting();
             f.Frames(2);
             EXPECT_EQ(f.State(), S::JoinChannel);
             // Ending does not notify by itself; Disconnected follows with the next transition.
             EXPECT_EQ(f.connecting.back(), C::InConnecting);
             // The one completion held back is the join's.
             EXPECT_EQ(f.service->Pump(), 1);
             f.autoPump = true;
             f.Frames(1);
             EXPECT_EQ(f.connecting.back(), C::Disconnected) << "at the first transition after the wish went";
             f.Seconds(0.2);
             f.Frames(3);
         },
         {S::None, S::Login, S::JoinChannel, S::LeaveChannel, S::Logout, S::None},
         [](VoiceChatFixture& f) {
             // Connected is missing although the join succeeded, because the wish to be connected
             // was gone by then. The trace skips Runtime for the same reason.
             EXPECT_EQ(f.connecting, (std::vector<C>{C::InConnecting, C::Disconnected}));
         }},
        {"a failed logout takes the relogin path instead of sticking in Logout",
         "AB12",
         [](VoiceChatFixture& f) { f.service->Script(VoiceOp::Logout, VoiceScript::Fail("busy", 1)); },
         [](VoiceChatFixture& f) {
             f.Connect();
             f.manager->EndVoiceChatting();
             // Covers the 100 ms settling wait and the logout, which is scripted to fail once.
             f.Seconds(0.3);
             f.Frames(2);
             EXPECT_EQ(f.State(), S::None);
             f.manager->StartVoiceChating(false);
             f.Frames(5);
         },
         {S::None, S::Login, S::JoinChannel, S::Runtime, S::LeaveChannel, S::Logout, S::None, S::Login,
          S::JoinChannel, S::Runtime},
         [](VoiceChatFixture& f) {
             EXPECT_EQ(f.CallCount("login"), 1) << "still logged in after the refused logout";
         }},
        {"focus lost in Runtime stops transmission, regained resumes it",
         "AB12",
         Nothing,
         [](VoiceChatFixture& f) {
             f.Connect();
             f.driver.GetWorld().SetApplicationFocus(false);
             // Checked before a frame runs: the focus change itself stops the transmission, while
             // the state stays Runtime.
             EXPECT_EQ(f.service->Transmission(), std::nullopt);
             f.Frames(2);
             f.driver.GetWorld().SetApplicationFocus(true);
             f.Frames(2);
         },
         {S::None, S::Login, S::JoinChannel, S::Runtime},
         [](VoiceChatFixture& f) { EXPECT_EQ(f.service->Transmission(), "AB12"); }},
        {"focus regained with the channel gone rejoins it",
         "AB12",
         Nothing,
         [](VoiceChatFixture& f) {
             f.Connect();
             f.driver.GetWorld().SetApplicationFocus(false);
             f.service->LoseChannel("AB12");
             f.driver.GetWorld().SetApplicationFocus(true);
             // Regaining focus moves the machine outside a frame, so the state is recorded by hand
             // before the next frames move it on.
             f.Trace();
             f.Frames(3);
         },
         {S::None, S::Login, S::JoinChannel, S::Runtime, S::JoinChannel, S::Runtime},
         [](VoiceChatFixture& f) { EXPECT_TRUE(f.service->GetActiveChannels().contains("AB12")); }},
        {"a step completing without focus moves the machine once focus returns",
         "AB12",
         Nothing,
         [](VoiceChatFixture& f) {
             f.manager->StartVoiceChating(false);
             f.Frames(1);
             EXPECT_EQ(f.State(), S::JoinChannel);
             f.driver.GetWorld().SetApplicationFocus(false);
             f.Frames(5);
             EXPECT_EQ(f.State(), S::JoinChannel) << "the join completed in the background";
             // Nothing is left to complete, so it is the missing focus that holds the machine in
             // JoinChannel.
             EXPECT_EQ(f.service->DeferredCount(), 0u);
             f.driver.GetWorld().SetApplicationFocus(true);
             f.Trace();
             f.Frames(1);
         },
         {S::None, S::Login, S::JoinChannel, S::Runtime},
         [](VoiceChatFixture& f) { EXPECT_EQ(f.connecting.back(), C::Connected); }},
        {"no device call before the service exists; the options reach it after login",
         "AB12",
         [](VoiceChatFixture& f) { f.autoPump = false; },
         [](VoiceChatFixture& f) {
             // Start-up is still held back here, so these settings have no logged-in service to go
             // to and must be kept until there is one.
             f.manager->SetIsMicMkuted(true);
             f.manager->SetSpkVolumeRate(0.5f);
             f.manager->StartVoiceChating(false);
             f.Frames(3);
             EXPECT_EQ(f.State(), S::Initialize) << "requests only record their wishes here";
             // The test does not fix how many start-up steps were held back, so it asks for at
             // least one.
             EXPECT_GE(f.service->Pump(), 1);
             f.autoPump = true;
             f.Frames(5);
         },
         {S::Initialize, S::None, S::Login, S::JoinChannel, S::Runtime},
         [](VoiceChatFixture& f) {
             // One local copy serves begin, end and the search, so the iterators compared below
             // belong to the same vector.
             const auto calls = f.service->Calls();
             const auto login = std::find(calls.begin(), calls.end(), "login 1001");
             // A failed ASSERT returns from this lambda alone; the loop over the scenarios goes
             // on.
             ASSERT_NE(login, calls.end());
             for (auto it = calls.begin(); it != login; ++it)
                 EXPECT_EQ(it->find("volume"), std::string::npos) << *it;
             EXPECT_EQ(f.CallCount("mute input"), 1);
             // The rate of 0.5 set before login arrives as -15 on the service's scale.
             EXPECT_EQ(f.service->OutputVolume(), -15);
             EXPECT_TRUE(f.service->InputMuted());
         }},
        {"changing the channel in Runtime leaves under the new name; refused, the relogin path joins it",
         "AB12",
         Nothing,
         [](VoiceChatFixture& f) {
             f.Connect();
             f.manager->SetupReservedChannel("CD34");
             // The leave is issued inside the call above, before a frame runs, and already carries
             // the new name.
             EXPECT_EQ(f.CallCount("leave CD34"), 1);
             // Outlasts the first retry delay of 1 s, after which the machine passes through Login
             // to the new channel.
             f.Seconds(1.2);
             f.Frames(3);
         },
         {S::None, S::Login, S::JoinChannel, S::Runtime, S::LeaveChannel, S::Login, S::JoinChannel,
          S::Runtime},
         [](VoiceChatFixture& f) {
             const auto channels = f.service->GetActiveChannels();
             // The old channel must be gone as well, not just joined by the new one.
             EXPECT_EQ(channels.size(), 1u);
             EXPECT_TRUE(channels.contains("CD34"));
             EXPECT_EQ(f.service->Transmission(), "CD34");
         }},
        {"a channel name outside the room code rule is refused by the voice layer",
         "ab12",
         Nothing,
         [](VoiceChatFixture& f) {
             f.manager->StartVoiceChating(false);
             // The first join is refused at once and the second after 1 s. The next retry waits 2
             // s more, until about 3 s, so two joins are counted and one retry is still pending.
             f.Seconds(2);
         },
         {S::None, S::Login, S::JoinChannel, S::Login, S::JoinChannel},
         [](VoiceChatFixture& f) {
             EXPECT_TRUE(f.service->GetActiveChannels().empty());
             EXPECT_EQ(f.CallCount("join group ab12"), 2);
             EXPECT_TRUE(f.manager->ReloginDueIn());
         }},
        {"a failed start-up stays in Initialize for good",
         "AB12",
         [](VoiceChatFixture& f) { f.service->Script(VoiceOp::SignIn, VoiceScript::Fail("offline")); },
         [](VoiceChatFixture& f) {
             f.manager->StartVoiceChating(false);
             // Twice the first login retry delay, yet the sign-in is not tried again.
             f.Seconds(2);
         },
         {S::Initialize},
         [](VoiceChatFixture& f) {
             // Sign-in comes before the voice initialization, so its failure keeps that step from
             // being reached.
             EXPECT_EQ(f.CallCount("initialize voice"), 0);
             EXPECT_EQ(f.CallCount("sign in"), 1);
         }},
    };
    return scenarios;
}

TEST(VoiceChatSession, Scenarios) {
    for (const Scenario& scenario : Scenarios()) {
        SCOPED_TRACE(scenario.name);
        // Lives for one pass of the loop, so each fixture is destroyed before the next is built.
        auto f = std::make_unique<VoiceChatFixture>();
        scenario.arrange(*f);
        f->Start(scenario.channel);
        (void)f->TakeTrace();
        // The start-up states were dropped just above, so the trace begins with the state start-up
        // ended in: None as a rule, Initialize where start-up was held back or failed.
        f->trace.push_back(f->State());
        f->connecting.clear();
        scenario.act(*f);
        // EXPECT rather than ASSERT, so a wrong trace still lets check report the details and the
        // later scenarios run.
        EXPECT_EQ(f->TakeTrace(), scenario.trace);
        if (scenario.check) scenario.check(*f);
    }
}

}  // namespace
}  // namespace client::test
