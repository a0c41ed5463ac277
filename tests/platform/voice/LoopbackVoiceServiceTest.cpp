/*
 * Checks a voice service whose clients meet in a shared hub, with no network between them. A test
 * creates one hub and attaches services to it, mostly through Member, which logs in and records
 * who enters and leaves the channels. Operations answer through a callback, which Complete turns
 * into a return value. The hub is declared before the services in every test, so it outlives them.
 */
#include "platform/voice/LoopbackVoiceService.h"

#include <gtest/gtest.h>

#include <utility>

namespace voice {
namespace {

// Runs an operation that completes before it returns. The result starts as a failure, so an
// operation that never calls back is seen as failed. The callback writes to a local variable, so a
// deferred operation must not go through here; the scripted login keeps its own result for that
// reason.
VoiceResult Complete(const std::function<void(VoiceCompletion)>& op) {
    VoiceResult out = VoiceResult::Fail("never completed");
    op([&](VoiceResult r) { out = std::move(r); });
    return out;
}

// The event handlers capture this, so a Member has to stay at the address where it was built.
struct Member {
    explicit Member(LoopbackVoiceHub& hub, const std::string& name) : service(hub) {
        // An EXPECT and not an ASSERT, because gtest's fatal assertions return from the function
        // and cannot be used in a constructor.
        EXPECT_TRUE(Complete([&](auto done) { service.Login({name}, done); }));
        service.ParticipantAddedToChannel.Connect(
            [this](const std::string& channel, const ParticipantPtr& p) {
                events.push_back("added " + channel + " " + p->DisplayName());
            });
        service.ParticipantRemovedFromChannel.Connect(
            [this](const std::string& channel, const ParticipantPtr& p) {
                events.push_back("removed " + channel + " " + p->DisplayName());
            });
    }
    LoopbackVoiceService service;
    std::vector<std::string> events;
};

TEST(LoopbackVoiceService, MembersOfAGroupChannelSeeEachOtherComeAndGo) {
    LoopbackVoiceHub hub;
    Member a(hub, "1001"), b(hub, "1002");
    ASSERT_TRUE(
        Complete([&](auto done) { a.service.JoinGroupChannel("AB12", ChatCapability::AudioOnly, done); }));
    ASSERT_TRUE(
        Complete([&](auto done) { b.service.JoinGroupChannel("AB12", ChatCapability::AudioOnly, done); }));
    // A member is told of its own entry too. The second to join first hears of the one already
    // there and then of itself, so both lists come out equal although they were filled at
    // different times.
    EXPECT_EQ(a.events, (std::vector<std::string>{"added AB12 1001", "added AB12 1002"}));
    EXPECT_EQ(b.events, (std::vector<std::string>{"added AB12 1001", "added AB12 1002"}));
    EXPECT_EQ(b.service.GetActiveChannels().at("AB12").size(), 2u);

    ASSERT_TRUE(Complete([&](auto done) { b.service.LeaveChannel("AB12", done); }));
    EXPECT_EQ(a.events.back(), "removed AB12 1002");
    EXPECT_EQ(a.service.GetActiveChannels().at("AB12").size(), 1u);
    // The channel disappears from the leaver's own map, while the member who stays keeps it with
    // one participant.
    EXPECT_FALSE(b.service.GetActiveChannels().contains("AB12"));
    EXPECT_FALSE(Complete([&](auto done) { b.service.LeaveChannel("AB12", done); })) << "not in it any more";
}

// Both use the same channel name, yet neither hears of the other: an echo channel is private to
// each member.
TEST(LoopbackVoiceService, EchoChannelHoldsOnlyItsMember) {
    LoopbackVoiceHub hub;
    Member a(hub, "1001"), b(hub, "1002");
    ASSERT_TRUE(
        Complete([&](auto done) { a.service.JoinEchoChannel("Lobby", ChatCapability::AudioOnly, done); }));
    ASSERT_TRUE(
        Complete([&](auto done) { b.service.JoinEchoChannel("Lobby", ChatCapability::AudioOnly, done); }));
    EXPECT_EQ(a.service.GetActiveChannels().at("Lobby").size(), 1u);
    EXPECT_EQ(a.events, (std::vector<std::string>{"added Lobby 1001"}));
}

TEST(LoopbackVoiceService, RefusesChannelNamesOutsideTheRoomCodeRule) {
    LoopbackVoiceHub hub;
    Member a(hub, "1001");
    // Group names take capitals and digits, up to 16 characters: the refused run of letters has
    // 17, and the one accepted below has 16. Echo names are looser, since "Lobby" is accepted
    // elsewhere with its small letters, but a slash is still refused.
    for (const std::string name : {"", "ab12", "AB 12", "ABCDEFGHIJKLMNOPQ", "../A", "A\nB"})
        EXPECT_EQ(Complete([&](auto done) {
                      a.service.JoinGroupChannel(name, ChatCapability::AudioOnly, done);
                  }).error,
                  "invalid channel name")
            << name;
    EXPECT_TRUE(Complete(
        [&](auto done) { a.service.JoinGroupChannel("ABCDEFGHIJKLMNOP", ChatCapability::AudioOnly, done); }));
    EXPECT_FALSE(
        Complete([&](auto done) { a.service.JoinEchoChannel("Lob/by", ChatCapability::AudioOnly, done); }));
}

TEST(LoopbackVoiceService, ScriptedCompletionsWaitFailOrLeaveTheLoginUndone) {
    LoopbackVoiceHub hub;
    LoopbackVoiceService service(hub);
    // Deferred(1) holds the login back until one Pump, and nothing of it takes effect before then.
    service.Script(VoiceOp::Login, VoiceScript::Deferred(1));
    std::optional<VoiceResult> login;
    service.Login({"7"}, [&](const VoiceResult& r) { login = r; });
    EXPECT_FALSE(login);
    EXPECT_FALSE(service.IsLoggedIn()) << "the work of a deferred call happens when it completes";
    EXPECT_EQ(service.Pump(), 1);
    ASSERT_TRUE(login);
    EXPECT_TRUE(service.IsLoggedIn());

    // The second argument limits the script to one call, so the same join succeeds the next time.
    service.Script(VoiceOp::JoinGroup, VoiceScript::Fail("refused", 1));
    EXPECT_EQ(
        Complete([&](auto done) { service.JoinGroupChannel("A1", ChatCapability::AudioOnly, done); }).error,
        "refused");
    EXPECT_TRUE(Complete([&](auto done) { service.JoinGroupChannel("A1", ChatCapability::AudioOnly, done); }))
        << "the failure was scripted for one call";

    service.Script(VoiceOp::SetTransmission, VoiceScript::Fail("gone"));
    EXPECT_FALSE(service.SetTransmission("A1"));

    LoopbackVoiceService other(hub);
    // Here the login reports success while the service stays logged out, which lets callers be
    // tested for checking IsLoggedIn and not just the result.
    other.SetLoginLeavesLoggedOut(true);
    EXPECT_TRUE(Complete([&](auto done) { other.Login({"8"}, done); }));
    EXPECT_FALSE(other.IsLoggedIn());
    EXPECT_EQ(other.Calls(), (std::vector<std::string>{"login 8"}));
}

TEST(LoopbackVoiceService, SpeechReportsReachTheParticipantsOfThatName) {
    LoopbackVoiceHub hub;
    Member a(hub, "1001"), b(hub, "1002");
    ASSERT_TRUE(
        Complete([&](auto done) { a.service.JoinGroupChannel("AB12", ChatCapability::AudioOnly, done); }));
    ASSERT_TRUE(
        Complete([&](auto done) { b.service.JoinGroupChannel("AB12", ChatCapability::AudioOnly, done); }));
    // Participants are listed in order of entry, so index 1 is the second to join.
    ParticipantPtr bAsSeenByA = a.service.GetActiveChannels().at("AB12").at(1);
    ASSERT_EQ(bAsSeenByA->DisplayName(), "1002");
    int changes = 0;
    bAsSeenByA->SpeechDetectedChanged.Connect([&] { ++changes; });
    // The hub finds participants by name and updates the view that other members hold. The
    // repeated report changes nothing, so the signal is raised once for two calls.
    hub.ReportSpeech("1002", true);
    hub.ReportSpeech("1002", true);
    EXPECT_TRUE(bAsSeenByA->SpeechDetected());
    EXPECT_EQ(changes, 1) << "only a change is raised";
    hub.ReportMuted("1002", true);
    EXPECT_TRUE(bAsSeenByA->IsMuted());
}

}  // namespace
}  // namespace voice
