/*
 * Checks the roster entries that stand for players in a voice channel, first alone and then in a
 * running session. An entry belongs to a PID, parsed from the participant's display name, and is
 * handed a participant when the player joins and null when the player goes. It raises joined, mute
 * and speech events and holds the listener's own mute and volume for that player. In the session
 * tests a second member acts on the shared hub, and a frame has to be stepped before the manager's
 * entries show it.
 */
#include <gtest/gtest.h>

#include <utility>

#include "tests/client/services/voice/VoiceChatFixture.h"

namespace client::test {
namespace {

using S = SessionState;

TEST(VoiceChatExtention, DisplayNamesParseAsDecimalPids) {
    // The whole name has to be a number: trailing text as in 12a, or a value too large for 64
    // bits, gives 0, while the largest 64-bit value still parses. An id of 0 therefore means no
    // PID.
    const std::vector<std::pair<std::string, std::int64_t>> cases = {
        {"12345", 12345},
        {"abc", 0},
        {"", 0},
        {"12a", 0},
        {"99999999999999999999", 0},
        {"9223372036854775807", INT64_MAX},
    };
    for (const auto& [name, id] : cases) {
        const voice::VoiceParticipant participant(name, 1);
        EXPECT_EQ(VoiceChatExtention::GetRosterUserID(&participant), id) << name;
    }
    EXPECT_EQ(VoiceChatExtention::GetRosterUserID(nullptr), 0);
}

// Logs an entry's three events as text in one list, so their order across kinds can be checked
// too.
struct RosterEvents {
    explicit RosterEvents(VoiceChatRoster& roster) {
        roster.onVoiceChatJoined.Add(
            [this](bool v) { log.push_back(std::string("joined ") + (v ? "1" : "0")); });
        roster.onMuteStateChanged.Add(
            [this](bool v) { log.push_back(std::string("mute ") + (v ? "1" : "0")); });
        roster.onSpeechStateDectect.Add(
            [this](bool v) { log.push_back(std::string("speech ") + (v ? "1" : "0")); });
    }
    // Empties the log as it hands it over, so the next check sees just what happened since.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
    std::vector<std::string> log;
};

TEST(VoiceChatRoster, LocalMuteAndVolumeMoveTogether) {
    auto roster = std::make_shared<VoiceChatRoster>(1002);
    RosterEvents events(*roster);
    auto participant = std::make_shared<voice::VoiceParticipant>("1002", 7);
    roster->UpdtaeParticipant(participant);
    EXPECT_EQ(events.Take(), std::vector<std::string>{"joined 1"});
    // 0 on the service scale is full volume, the match of the entry's initial rate of 1.
    EXPECT_EQ(participant->LocalVolume(), 0);

    roster->SetIsMute(true);
    // Muting acts on the participant twice, through its mute flag and through the lowest volume,
    // and the entry's own rate then reads 0.
    EXPECT_EQ(participant->LocalVolume(), -50);
    EXPECT_TRUE(participant->IsLocallyMuted());
    EXPECT_FLOAT_EQ(roster->VolumeRate(), 0.0f);
    roster->SetIsMute(true);
    EXPECT_EQ(events.Take(), std::vector<std::string>{"mute 1"}) << "the same value raises nothing";
    roster->SetIsMute(false);
    EXPECT_EQ(participant->LocalVolume(), 0);
    EXPECT_FLOAT_EQ(roster->VolumeRate(), 1.0f);
    EXPECT_EQ(events.Take(), std::vector<std::string>{"mute 0"});

    // A rate of 0.5 becomes -15. It raises no event, since the mute does not change; the two
    // events taken at the end come from going to 0 and back up.
    roster->SetVolumeRate(0.5f);
    EXPECT_EQ(participant->LocalVolume(), -15);
    roster->SetVolumeRate(0);
    EXPECT_TRUE(roster->IsMute());
    EXPECT_FLOAT_EQ(roster->VolumeRate(), 0.0f);
    roster->SetVolumeRate(0.4f);
    EXPECT_FALSE(roster->IsMute());
    EXPECT_FLOAT_EQ(roster->VolumeRate(), 1.0f) << "a raise from 0 unmutes and lands on 1";
    EXPECT_EQ(participant->LocalVolume(), 0);
    EXPECT_EQ(events.Take(), (std::vector<std::string>{"mute 1", "mute 0"}));
}

TEST(VoiceChatRoster, AParticipantThatWentNoLongerRaisesSpeech) {
    auto roster = std::make_shared<VoiceChatRoster>(1002);
    RosterEvents events(*roster);
    auto first = std::make_shared<voice::VoiceParticipant>("1002", 7);
    roster->UpdtaeParticipant(first);
    first->ReportSpeech(true);
    // Null means the player has gone. The entry drops its speech handler and its UserID falls to 0
    // until a new participant brings the PID back.
    roster->UpdtaeParticipant(nullptr);
    EXPECT_EQ(roster->UserID, 0);
    first->ReportSpeech(false);
    first->ReportSpeech(true);
    auto second = std::make_shared<voice::VoiceParticipant>("1002", 8);
    roster->UpdtaeParticipant(second);
    EXPECT_EQ(roster->UserID, 1002);
    first->ReportSpeech(false);
    second->ReportSpeech(true);
    // Of the five speech reports two are logged: the one first made while attached and the one
    // from second. The reports first made after it was let go, before and after second arrived,
    // leave no trace.
    EXPECT_EQ(events.Take(),
              (std::vector<std::string>{"joined 1", "speech 1", "joined 0", "joined 1", "speech 1"}));
    EXPECT_FALSE(first->SpeechDetectedChanged.HasHandlers());
}

TEST(VoiceChatRoster, ParticipantsKeepTheirMuteFromTheServiceOnJoining) {
    auto roster = std::make_shared<VoiceChatRoster>(1002);
    auto muted = std::make_shared<voice::VoiceParticipant>("1002", 7);
    // The mute is set before the entry gets the participant; attaching must not overwrite it with
    // the entry's own unmuted state.
    muted->ReportMuted(true);
    roster->UpdtaeParticipant(muted);
    EXPECT_TRUE(muted->IsLocallyMuted());
    EXPECT_FALSE(roster->IsMute()) << "the entry's own mute is the listener's choice";
}

class VoiceRosterInChannel : public VoiceChatFixture, public ::testing::Test {
protected:
    void SetUp() override {
        Start();
        Connect();
        ASSERT_EQ(State(), S::Runtime);
    }
    // Logs a further member in and puts it into the fixture's channel. The deferred script is set
    // on the fixture's own service alone, so this member's callbacks have run by the time the
    // function returns. The join's result replaces the login's.
    voice::VoiceResult Join(voice::LoopbackVoiceService& member, const std::string& name) {
        voice::VoiceResult result;
        member.Login({name}, [&](voice::VoiceResult r) { result = std::move(r); });
        member.JoinGroupChannel("AB12", voice::ChatCapability::AudioOnly,
                                [&](voice::VoiceResult r) { result = std::move(r); });
        return result;
    }
};

TEST_F(VoiceRosterInChannel, APlayerLeavingAndRejoiningKeepsTheLocalSettingsAndEventsReachTheListener) {
    voice::LoopbackVoiceService other(hub);
    ASSERT_TRUE(Join(other, "1002"));
    // The join is done on the hub at once, but the manager's roster takes it in on the next frame.
    Frames(1);
    std::shared_ptr<VoiceChatRoster> entry = manager->FindRoster(1002);
    ASSERT_TRUE(entry->IsJoinVoiceChat());
    RosterEvents events(*entry);
    // Chosen before the player leaves; the same 0.5 must show as -15 on the participant after the
    // rejoin.
    entry->SetVolumeRate(0.5f);

    hub.ReportSpeech("1002", true);
    EXPECT_TRUE(events.Take().empty()) << "speech reaches the listener on the main thread";
    Frames(1);
    EXPECT_EQ(events.Take(), std::vector<std::string>{"speech 1"});

    bool left = false;
    other.LeaveChannel("AB12", [&](const voice::VoiceResult& r) { left = r.ok; });
    ASSERT_TRUE(left);
    Frames(1);
    EXPECT_EQ(events.Take(), std::vector<std::string>{"joined 0"});
    EXPECT_EQ(manager->FindRoster(1002), entry) << "the entry stays for the session";

    other.JoinGroupChannel("AB12", voice::ChatCapability::AudioOnly, [](const voice::VoiceResult&) {});
    Frames(1);
    EXPECT_EQ(events.Take(), std::vector<std::string>{"joined 1"});
    ASSERT_TRUE(entry->Participant());
    EXPECT_EQ(entry->Participant()->LocalVolume(), -15) << "the volume chosen before is applied again";

    manager->EndVoiceChatting();
    // One frame after the end is asked for, the participants are already cleared. The entries
    // themselves are gone once the machine is back in None.
    Frames(1);
    EXPECT_EQ(events.Take(), std::vector<std::string>{"joined 0"})
        << "leaving Runtime clears every participant";
    Seconds(0.3);
    EXPECT_EQ(State(), S::None);
    EXPECT_TRUE(SharedData().rosterHash.empty());
}

TEST_F(VoiceRosterInChannel, ThoseAlreadyInTheChannelAreInTheRosterFromTheStart) {
    EXPECT_TRUE(manager->FindRoster(kPid)->IsJoinVoiceChat()) << "oneself";
    voice::LoopbackVoiceService other(hub);
    ASSERT_TRUE(Join(other, "1002"));
    Frames(1);
    // A second machine joining now would find both; here the first one leaves and comes back.
    manager->SetupReservedChannel("AB12");
    // Gives the machine time to leave the channel, come back and reach Runtime again.
    Seconds(1.3);
    ASSERT_EQ(State(), S::Runtime);
    hub.ReportSpeech("1002", true);
    Frames(1);
    EXPECT_TRUE(manager->FindRoster(1002)->Participant()->SpeechDetected());
    // Listening starts after the first speech report, so the log holds only the change back to
    // silence.
    RosterEvents events(*manager->FindRoster(1002));
    hub.ReportSpeech("1002", false);
    Frames(1);
    EXPECT_EQ(events.Take(), std::vector<std::string>{"speech 0"});
}

TEST_F(VoiceRosterInChannel, ParticipantsWhoseNameIsNoPidShareNoEntry) {
    // Neither guest nor visitor parses as a number, so both members have the id 0.
    voice::LoopbackVoiceService guest(hub), other(hub);
    ASSERT_TRUE(Join(guest, "guest"));
    ASSERT_TRUE(Join(other, "visitor"));
    Frames(1);
    // An entry stored under 0 would be shared by every participant without a PID, and muting one
    // would mute the others.
    EXPECT_FALSE(SharedData().rosterHash.contains(0));
    // Looking up 0 twice gives two separate entries, so the mute set on a does not show on b.
    const auto a = manager->FindRoster(0);
    const auto b = manager->FindRoster(0);
    a->SetIsMute(true);
    EXPECT_NE(a, b);
    EXPECT_FALSE(b->IsMute());
}

}  // namespace
}  // namespace client::test
