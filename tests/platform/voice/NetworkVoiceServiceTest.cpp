/*
 * Runs voice clients against a VoiceServer started for each test and judges the sound that comes
 * out by its level and frequency. The service calls back from outside the test thread, so results
 * pass through promises and played samples through a buffer guarded by a lock. Client gives a test
 * a service that is connected and logged in; the test then joins channels, turns transmission on
 * and waits for enough sound to measure. The last two tests need no server and cover the audio
 * devices and raw sample files.
 */
#include "platform/voice/NetworkVoiceService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <future>

#include "platform/voice/AudioMeasure.h"
#include "platform/voice/VoiceWire.h"
#include "servers/voice/VoiceServer.h"

namespace voice {
namespace {

// The longest any single wait may take. Waits end as soon as their condition holds, so this costs
// time only when something fails.
constexpr auto kDeadline = std::chrono::seconds(10);

// Keeps what the service plays, for the test thread to wait on.
class CapturedOutput final : public IAudioOutput {
public:
    // Held by both the test and the output, because the output itself is moved into the service
    // and is out of the test's reach afterwards.
    struct Shared {
        std::mutex lock;
        std::condition_variable changed;
        std::vector<std::int16_t> samples;
    };
    explicit CapturedOutput(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
    // Wakes the waiting thread after every frame; WaitHeard decides whether there are enough
    // samples yet.
    void Write(std::span<const std::int16_t> frame) override {
        std::lock_guard lock(m_shared->lock);
        m_shared->samples.insert(m_shared->samples.end(), frame.begin(), frame.end());
        m_shared->changed.notify_all();
    }

private:
    std::shared_ptr<Shared> m_shared;
};

VoiceResult Await(const std::function<void(VoiceCompletion)>& op) {
    // Shared with the callback, because after a timeout this function returns while the operation
    // may still complete later and set the value.
    auto promise = std::make_shared<std::promise<VoiceResult>>();
    auto future = promise->get_future();
    op([promise](const VoiceResult& r) { promise->set_value(r); });
    if (future.wait_for(kDeadline) != std::future_status::ready) return VoiceResult::Fail("timed out");
    return future.get();
}

class NetworkVoiceServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(server.Start(error)) << error;
        std::printf("%s\n", server.ListeningLine().c_str());
    }

    // Input and output may be null. Without `heard` the settings keep their own default output.
    std::unique_ptr<NetworkVoiceService> Client(const std::string& name, std::unique_ptr<IAudioInput> input,
                                                const std::shared_ptr<CapturedOutput::Shared>& heard) {
        NetworkVoiceSettings settings;
        settings.controlPort = server.ControlPort();
        settings.input = std::move(input);
        if (heard) settings.output = std::make_unique<CapturedOutput>(heard);
        auto client = std::make_unique<NetworkVoiceService>(std::move(settings));
        EXPECT_TRUE(Await([&](auto done) { client->InitializeVoice(done); }));
        EXPECT_TRUE(Await([&](auto done) { client->Login({name}, done); }));
        EXPECT_TRUE(client->IsLoggedIn());
        return client;
    }

    // Waits until `heard` holds at least `samples` samples after `from`; the stretch, or empty.
    static std::vector<std::int16_t> WaitHeard(CapturedOutput::Shared& heard, std::size_t from,
                                               std::size_t samples) {
        // The lock is held while the stretch is copied out, since a Write in between could move
        // the samples to new storage.
        std::unique_lock lock(heard.lock);
        if (!heard.changed.wait_for(lock, kDeadline, [&] { return heard.samples.size() >= from + samples; }))
            return {};
        return {heard.samples.begin() + static_cast<std::ptrdiff_t>(from),
                heard.samples.begin() + static_cast<std::ptrdiff_t>(from + samples)};
    }

    static std::size_t HeardSoFar(CapturedOutput::Shared& heard) {
        // Even reading the size needs the lock, as the service may be appending at that moment.
        std::lock_guard lock(heard.lock);
        return heard.samples.size();
    }

    server::VoiceServer server;
};

TEST_F(NetworkVoiceServiceTest, AToneSpokenByOneClientIsPlayedByTheOtherAtItsFrequency) {
    auto heard = std::make_shared<CapturedOutput::Shared>();
    auto a = Client("1001", std::make_unique<ToneInput>(660, 0.5), nullptr);
    auto b = Client("1002", std::make_unique<SilenceInput>(), heard);

    std::promise<void> speaking, arrived;
    bool once = false;
    // Connected before either client joins, and the listener joins first, so the speaker's arrival
    // cannot be missed.
    b->ParticipantAddedToChannel.Connect([&](const std::string&, const ParticipantPtr& p) {
        if (p->DisplayName() != "1001") return;
        arrived.set_value();
        // Captures a plain pointer: a shared one, stored in the participant's own signal, would
        // keep the participant alive for good.
        p->SpeechDetectedChanged.Connect([&, raw = p.get()] {
            // Speech may start and stop several times, but a promise can be set only once; a
            // second set_value would throw.
            if (raw->SpeechDetected() && !once) {
                once = true;
                speaking.set_value();
            }
        });
    });
    ASSERT_TRUE(Await([&](auto done) { b->JoinGroupChannel("ROOM7", ChatCapability::AudioOnly, done); }));
    ASSERT_TRUE(Await([&](auto done) { a->JoinGroupChannel("ROOM7", ChatCapability::AudioOnly, done); }));
    ASSERT_EQ(arrived.get_future().wait_for(kDeadline), std::future_status::ready);
    ASSERT_EQ(b->GetActiveChannels().at("ROOM7").size(), 2u);
    ASSERT_TRUE(a->SetTransmission("ROOM7"));

    // Half a second of playback well after the start.
    const auto played = WaitHeard(*heard, HeardSoFar(*heard) + wire::kSampleRate / 2, wire::kSampleRate / 2);
    ASSERT_FALSE(played.empty());
    // A sine of amplitude 0.5 has a level of 20*log10(0.5/sqrt(2)), about -9 dBFS. The bound of
    // -15 leaves 6 dB for what the codec and the start of playback take away.
    EXPECT_GT(LevelDbfs(played), -15);
    EXPECT_NEAR(DominantFrequency(played, wire::kSampleRate, 200, 2000, 10), 660, 10);
    EXPECT_EQ(speaking.get_future().wait_for(kDeadline), std::future_status::ready) << "speech detected";

    // A locally muted speaker is not played.
    const ActiveChannels channels = b->GetActiveChannels();
    // The map is a copy, but its participants are pointers to the service's own, so muting them
    // here affects playback.
    for (const auto& p : channels.at("ROOM7"))
        if (p->DisplayName() == "1001") p->SetLocalMute(true);
    // Skips a tenth of a second after muting, so that sound already on its way is not measured,
    // then takes a quarter of a second.
    const auto quiet = WaitHeard(*heard, HeardSoFar(*heard) + wire::kSampleRate / 10, wire::kSampleRate / 4);
    ASSERT_FALSE(quiet.empty());
    EXPECT_LT(LevelDbfs(quiet), -90);
}

TEST_F(NetworkVoiceServiceTest, AMutedMicrophoneSendsNothing) {
    auto a = Client("1001", std::make_unique<ToneInput>(660, 0.5), nullptr);
    ASSERT_TRUE(Await([&](auto done) { a->JoinGroupChannel("ROOM7", ChatCapability::AudioOnly, done); }));
    // Muted before transmission is turned on; the other way round, a frame could leave in between.
    ASSERT_TRUE(a->MuteInputDevice(true));
    ASSERT_TRUE(a->SetTransmission("ROOM7"));
    // A second client's join is a round trip through the server, which has by then seen any frame
    // sent before it; several of them cover several audio ticks.
    auto b = Client("1002", std::make_unique<SilenceInput>(), nullptr);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(Await([&](auto done) { b->JoinGroupChannel("ROOM7", ChatCapability::AudioOnly, done); }));
        ASSERT_TRUE(Await([&](auto done) { b->LeaveChannel("ROOM7", done); }));
    }
    // Checked at both ends: the client sent no frame and the server counted none.
    EXPECT_EQ(a->FramesSent(), 0u);
    EXPECT_EQ(server.Stats().Frames, 0u);
}

TEST_F(NetworkVoiceServiceTest, EchoChannelPlaysOnesOwnVoice) {
    auto heard = std::make_shared<CapturedOutput::Shared>();
    auto a = Client("1001", std::make_unique<ToneInput>(440, 0.5), heard);
    ASSERT_TRUE(Await([&](auto done) { a->JoinEchoChannel("Lobby", ChatCapability::AudioOnly, done); }));
    ASSERT_TRUE(a->SetTransmission("Lobby"));
    // Leaves out the first half second and measures the quarter after it, so the start of the
    // stream does not blur the frequency.
    const auto played = WaitHeard(*heard, HeardSoFar(*heard) + wire::kSampleRate / 2, wire::kSampleRate / 4);
    ASSERT_FALSE(played.empty());
    EXPECT_NEAR(DominantFrequency(played, wire::kSampleRate, 200, 2000, 10), 440, 10);
}

TEST_F(NetworkVoiceServiceTest, RefusalsAndALostServerFailTheCalls) {
    auto a = Client("1001", nullptr, nullptr);
    // Small letters break the rule for group names, so this is refused even though the client is
    // logged in.
    EXPECT_EQ(Await([&](auto done) { a->JoinGroupChannel("room7", ChatCapability::AudioOnly, done); }).error,
              "invalid channel name");
    EXPECT_FALSE(a->SetTransmission("NOTJOINED"));
    EXPECT_EQ(Await([&](auto done) { a->LeaveChannel("NOTJOINED", done); }).error, "not in channel");
    // Losing the server has to fail the next join and also clear the login state.
    server.Stop();
    const VoiceResult afterStop =
        Await([&](auto done) { a->JoinGroupChannel("ROOM7", ChatCapability::AudioOnly, done); });
    EXPECT_FALSE(afterStop);
    EXPECT_FALSE(a->IsLoggedIn());
}

TEST(SdlAudioDevices, OpenOnTheDummyDriverAndMoveFrames) {
    // SDL reads this variable when its audio starts, so it must be set before a device is opened.
    // The dummy driver needs no sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto input = MakeAudioInput("device", error);
    ASSERT_TRUE(input) << error;
    auto output = MakeAudioOutput("device", error);
    ASSERT_TRUE(output) << error;
    // Filled with a non-zero value, so that silence after Read shows that the frame was really
    // overwritten.
    std::vector<std::int16_t> frame(wire::kFrameSamples, 1234);
    input->Read(frame);
    EXPECT_EQ(LevelDbfs(frame), -120) << "the dummy capture device is silent";
    output->Write(frame);

    // Refused in turn: a tone of zero frequency, an unknown kind of input, and a file output with
    // no path after the colon.
    EXPECT_FALSE(MakeAudioInput("tone:0", error));
    EXPECT_FALSE(MakeAudioInput("microphone", error));
    EXPECT_FALSE(MakeAudioOutput("file:", error));
}

TEST(AudioFiles, AFileOutputReadsBackAsAFileInput) {
    // The process id keeps test runs at the same time from writing to one file.
    const auto path =
        std::filesystem::temp_directory_path() / ("voice-file-" + std::to_string(::getpid()) + ".raw");
    {
        ToneInput tone(1000, 0.25);
        // The inner scope ends the output's life, so the file is complete before it is read back.
        FileOutput out(path);
        std::vector<std::int16_t> frame(wire::kFrameSamples);
        for (int i = 0; i < 5; ++i) {
            tone.Read(frame);
            out.Write(frame);
        }
    }
    const auto samples = ReadRawSamples(path);
    ASSERT_EQ(samples.size(), std::size_t{5} * wire::kFrameSamples);
    EXPECT_NEAR(DominantFrequency(samples, wire::kSampleRate, 500, 1500, 10), 1000, 10);
    // The level of a sine is its amplitude over the square root of 2: for 0.25 that is about
    // 0.177, or -15 dBFS, and half a decibel either way is accepted.
    EXPECT_NEAR(LevelDbfs(samples), 20 * std::log10(0.25 / std::sqrt(2.0)), 0.5);
    FileInput in(path);
    std::vector<std::int16_t> frame(wire::kFrameSamples);
    in.Read(frame);
    // The first frame read through FileInput must equal the start of the file, sample for sample.
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), samples.begin()));
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace voice
