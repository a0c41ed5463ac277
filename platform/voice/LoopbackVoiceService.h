#pragma once
// The voice service inside one process, for tests: services on one hub share channels, so joining
// adds a participant to every other member and leaving removes it; an echo channel holds only its
// own member. Every operation with a completion can be scripted to complete at once, to wait until
// the test pumps it, or to fail; the calls are recorded in order. No audio moves here.

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/voice/VoiceServiceBase.h"

namespace voice {

class LoopbackVoiceService;

enum class VoiceOp {
    InitializePlatform,
    SignIn,
    InitializeVoice,
    Login,
    Logout,
    JoinGroup,
    JoinEcho,
    Leave,
    LeaveAll,
    SetTransmission,
    InputVolume,
    OutputVolume,
    MuteInput,
    MuteOutput,
    EchoCancellation,
};

/// How a scripted operation ends.
struct VoiceScript {
    enum class Kind { Immediate, Deferred, Fail };
    Kind kind = Kind::Immediate;
    std::string error;
    /// Applies to this many calls, then the operation completes at once again; negative: for good.
    int times = -1;

    static VoiceScript Immediate() { return {}; }
    static VoiceScript Deferred(int times = -1) { return {Kind::Deferred, {}, times}; }
    static VoiceScript Fail(std::string error, int times = -1) {
        return {Kind::Fail, std::move(error), times};
    }
};

class LoopbackVoiceHub {
public:
    /// Raises speech or the microphone mute of every participant of that display name, as the
    /// service would report them.
    void ReportSpeech(const std::string& displayName, bool speaking);
    void ReportMuted(const std::string& displayName, bool muted);
    /// The display names in a group channel.
    [[nodiscard]] std::vector<std::string> Members(const std::string& channel) const;

private:
    friend class LoopbackVoiceService;
    void Join(LoopbackVoiceService& service, const std::string& channel, bool echo);
    void Leave(LoopbackVoiceService& service, const std::string& channel);
    void Detach(LoopbackVoiceService& service);

    mutable std::recursive_mutex m_lock;
    std::map<std::string, std::vector<LoopbackVoiceService*>> m_groups;
    std::set<LoopbackVoiceService*> m_services;
    std::uint32_t m_nextSource = 0;
};

class LoopbackVoiceService final : public VoiceServiceBase {
public:
    explicit LoopbackVoiceService(LoopbackVoiceHub& hub);
    ~LoopbackVoiceService() override;

    void Script(VoiceOp op, VoiceScript script);
    /// How the operations with a completion end when nothing is scripted for them (at once unless
    /// set); Deferred makes the service complete only when pumped, as a remote one would, later.
    void SetDefaultScript(VoiceScript script);
    /// A login that completes while the service still reports not logged in.
    void SetLoginLeavesLoggedOut(bool value);
    /// Runs the deferred completions, oldest first (also those that deferred work queues meanwhile).
    /// Returns how many ran.
    int Pump();
    [[nodiscard]] std::size_t DeferredCount() const;
    /// The calls made, one text each ("login 1001", "join group AB12", "transmit -", ...).
    [[nodiscard]] std::vector<std::string> Calls() const;
    void ClearCalls();
    /// Whether the device calls were made before the voice service was initialised.
    [[nodiscard]] bool Initialized() const;
    [[nodiscard]] std::optional<std::string> Transmission() const;
    [[nodiscard]] bool InputMuted() const;
    [[nodiscard]] bool OutputMuted() const;
    [[nodiscard]] int InputVolume() const;
    [[nodiscard]] int OutputVolume() const;
    [[nodiscard]] const std::string& DisplayName() const { return m_displayName; }
    /// Drops a channel as a server would when the connection broke, without events.
    void LoseChannel(const std::string& name);

    void InitializePlatform(VoiceCompletion done) override;
    void SignInAnonymously(VoiceCompletion done) override;
    void InitializeVoice(VoiceCompletion done) override;
    void Login(LoginOptions options, VoiceCompletion done) override;
    void Logout(VoiceCompletion done) override;
    void LeaveChannel(std::string name, VoiceCompletion done) override;
    void LeaveAllChannels(VoiceCompletion done) override;

private:
    friend class LoopbackVoiceHub;
    // Records the call and runs `work` (which gives the result) as scripted, then `done`.
    void Complete(VoiceOp op, std::string call, std::function<VoiceResult()> work, VoiceCompletion done);
    std::optional<VoiceScript> TakeScript(VoiceOp op);
    void Join(std::string name, bool echo, VoiceCompletion done) override;
    // Records the setting's call and fails it when scripted to.
    VoiceResult Allow(DeviceSetting setting, const std::string& call) override;

    LoopbackVoiceHub& m_hub;
    std::map<VoiceOp, VoiceScript> m_scripts;
    VoiceScript m_default;
    std::deque<std::function<void()>> m_deferred;
    std::vector<std::string> m_calls;
    bool m_loginLeavesLoggedOut = false;

    bool m_initialized = false;
    std::string m_displayName;
    std::map<std::string, bool> m_echo;
};

}  // namespace voice
