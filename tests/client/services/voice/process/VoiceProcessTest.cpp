// Two client processes in one friendly room of a devserver join the room's voice channel: a tone
// fed to one client's capture is heard in the other's playback at its level and frequency, and a
// client whose microphone is muted sends nothing. Every wait has a deadline.

#include <gtest/gtest.h>

#include "platform/voice/AudioIo.h"
#include "platform/voice/AudioMeasure.h"
#include "platform/voice/VoiceWire.h"
#include "tests/e2e/MatchProcesses.h"

namespace {

using namespace match_process;

// Must equal the number in the master's "tone:700" argument, which is written out separately in
// VoiceRoom::Run.
constexpr double kToneHz = 700;

// The defaults stand for silence: a recording with no full window, or none above -120, keeps them.
// Such a result fails the tone test and would pass the muted test's level check.
struct Heard {
    double level = -120;
    double frequency = 0;
};

// The loudest half second of a raw playback file, measured.
Heard Loudest(const fs::path& playback) {
    const std::vector<std::int16_t> samples = voice::ReadRawSamples(playback);
    const std::size_t window = voice::wire::kSampleRate / 2;
    Heard best;
    // Windows overlap by half, so a tone that straddles two of them still fills most of another.
    // One second of samples gives windows at 0, 0.25 and 0.5 s; less than half a second gives
    // none.
    for (std::size_t at = 0; at + window <= samples.size(); at += window / 2) {
        const std::span<const std::int16_t> part(samples.data() + at, window);
        const double level = voice::LevelDbfs(part);
        if (level > best.level)
            best = {level, voice::DominantFrequency(part, voice::wire::kSampleRate, 200, 2000, 5)};
    }
    return best;
}

// The master makes a friendly room and speaks; the guest joins it by its code and listens.
struct VoiceRoom {
    explicit VoiceRoom(const std::string& name) : match(name, 2) {}

    // Starts the master first, because the guest's script needs the code from the master's log.
    // False means that the setup, a start or the wait for the code failed. True does not mean that
    // the clients succeeded: the tests check the exit codes themselves.
    bool Run(const std::vector<std::string>& masterVoice) {
        if (!match.Ready() || !match.CreateAccounts()) return false;
        Player& master = *match.Players[0];
        Player& guest = *match.Players[1];
        const std::string voiceServer = match.Server().Listening["voice"];
        playback = master.Data.parent_path() / "guest-playback.raw";
        // A log left from an earlier run could satisfy the wait below with an old room code.
        fs::remove(master.Log);
        if (!master.Process.Start(
                With({CLIENT_EXE},
                     With(match.Server().ClientArgs(master.Data),
                          With({"--log", master.Log.string(), "--voice", voiceServer, "--voice-capture",
                                "tone:700", "--script",
                                std::string("wait-phase Main; request create-friendly; "
                                            "wait-phase InGameReady; expect-label PlayerCount 2[75c5fd]/; "
                                            "expect-log voice Runtime; wait 6; quit")},
                               masterVoice)))))
            return false;
        if (!master.WaitForLog(" code ", 60s)) return false;
        const std::string room = ValueOf(master.Read(), "room ");
        // The marker " code " is six characters long, so a value ending in " code AB12CD" yields
        // "AB12CD".
        code = room.substr(room.find(" code ") + 6);
        fs::remove(guest.Log);
        if (!guest.Process.Start(
                With({CLIENT_EXE},
                     With(match.Server().ClientArgs(guest.Data),
                          {"--log", guest.Log.string(), "--voice", voiceServer, "--voice-playback",
                           "file:" + playback.string(), "--script",
                           "wait-phase Main; request join-friendly " + code +
                               "; wait-phase InGameReady; expect-log voice Runtime; wait 3; quit"}))))
            return false;
        // The guest's script ends sooner, 3 s after its voice reaches Runtime against the master's
        // 6 s, so it is waited for first.
        guestCode = guest.Process.Wait(In(90s));
        masterCode = master.Process.Wait(In(60s));
        // Read after both processes have ended, so that the closing frame counts are in the logs.
        masterLog = master.Read();
        guestLog = guest.Read();
        return true;
    }

    Match match;
    fs::path playback;
    std::string code;
    // -1 differs from a clean exit, so a client that was not waited for cannot pass the tests'
    // check for 0.
    int guestCode = -1, masterCode = -1;
    Lines masterLog, guestLog;
};

TEST(VoiceProcess, AToneSpokenInAFriendlyRoomIsHeardByTheOtherPlayer) {
    VoiceRoom room("voice-tone");
    ASSERT_TRUE(room.Run({}));
    ASSERT_EQ(room.guestCode, 0) << Joined(room.guestLog) << Joined(room.masterLog);
    ASSERT_EQ(room.masterCode, 0) << Joined(room.masterLog);
    for (const Lines* log : {&room.masterLog, &room.guestLog})
        EXPECT_TRUE(InOrder(*log, {"phase InGameReady", "voice Login", "voice JoinChannel", "voice Runtime"}))
            << Joined(*log);
    // The voice channel carries the room's code as its name, which is what brings both clients
    // together.
    EXPECT_TRUE(Has(room.guestLog, "voice channel " + room.code)) << Joined(room.guestLog);
    const Heard heard = Loudest(room.playback);
    EXPECT_GT(heard.level, -20) << "the guest's playback carries the tone";
    // Accepts 690 to 710 Hz.
    EXPECT_NEAR(heard.frequency, kToneHz, 10);
    EXPECT_FALSE(Has(room.masterLog, "voice frames sent 0 ")) << Joined(room.masterLog);
}

TEST(VoiceProcess, AMutedMicrophoneSendsNothing) {
    VoiceRoom room("voice-muted");
    // The master still captures the 700 Hz tone, so silence at the guest comes from the mute and
    // not from a missing source.
    ASSERT_TRUE(room.Run({"--voice-mute"}));
    ASSERT_EQ(room.guestCode, 0) << Joined(room.guestLog) << Joined(room.masterLog);
    ASSERT_EQ(room.masterCode, 0) << Joined(room.masterLog);
    EXPECT_TRUE(Has(room.masterLog, "voice Runtime")) << Joined(room.masterLog);
    EXPECT_TRUE(Has(room.guestLog, "voice Runtime")) << Joined(room.guestLog);
    EXPECT_TRUE(Has(room.masterLog, "voice frames sent 0 ")) << Joined(room.masterLog);
    const std::string guestFrames = ValueOf(room.guestLog, "voice frames ");
    EXPECT_TRUE(guestFrames.ends_with(" received 0")) << guestFrames;
    const std::vector<std::int16_t> samples = voice::ReadRawSamples(room.playback);
    // Without this an empty playback file would pass the level check below, since Loudest then
    // returns -120.
    EXPECT_GT(samples.size(), std::size_t{voice::wire::kSampleRate}) << "the guest played for over a second";
    EXPECT_LT(Loudest(room.playback).level, -90);
}

}  // namespace
