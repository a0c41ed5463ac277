#pragma once
// The client's side of voice chat: a session machine over the voice service that logs the player in
// under the PID, joins the friendly room's channel (or an echo channel for a self-test), keeps its
// participants in a roster, leaves and logs out again, and recovers by logging in again after a
// failure. It owns the player's voice options, asks for the microphone permission before the first
// connection and lowers the game's sound while a channel runs.
//
// The machine changes state only on the main thread. The service completes its work on its own
// threads; every completion hands the next step to the main thread through the main-thread
// dispatcher. Those hand-overs are also kept here until run, so that one dropped from the
// dispatcher when the game loses focus is applied when it regains focus.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "client/flow/FlowServices.h"
#include "client/foundation/MonoSingleton.h"
#include "client/services/VoiceChatRoster.h"
#include "client/services/VoiceChatSessionState.h"
#include "client/services/VoiceChatVolumeDuck.h"
#include "platform/engine/Event.h"
#include "platform/voice/VoiceService.h"

namespace client {

class VoiceChatManager : public MonoSingleton<VoiceChatManager>, public IVoiceChat {
public:
    enum class VoiceChatConnectingState : std::int32_t { Disconnected = 0, InConnecting = 1, Connected = 2 };

    static constexpr std::int32_t VolumeMin = -50;
    static constexpr std::int32_t VolumeMax = 0;
    static constexpr float VolumeRange = 50.0f;

    static constexpr std::string_view kMicMuteKey = "voicechat.micmute";
    static constexpr std::string_view kSpkMuteKey = "voicechat.spkmute";
    static constexpr std::string_view kMicVolumeKey = "voicechat.micvolume";
    static constexpr std::string_view kSpkVolumeKey = "voicechat.spkvolume";
    static constexpr std::string_view kAutoLoginKey = "voicechat.autologin";
    static constexpr std::string_view kOtherSoundVolumeConfig = "FriendlyMatchOtherSoundVolume";

    /// A failed step is retried after this long, doubling per failure up to the cap.
    static constexpr double kReloginFirstDelay = 1.0;
    static constexpr double kReloginMaxDelay = 30.0;

    VoiceChatManager();

    /// The service the machine runs on; set before Init. The machine keeps it alive.
    void SetVoiceService(std::shared_ptr<voice::IVoiceService> service) { m_service = std::move(service); }
    [[nodiscard]] voice::IVoiceService* Service() const noexcept { return m_service.get(); }
    /// Where the game's sound is lowered while a channel runs; may be null (nothing is lowered).
    void SetVolumeDuck(IVoiceChatVolumeDuck* duck) noexcept { m_duck = duck; }

    // --- requests --------------------------------------------------------------------------------
    void Init();
    void SetupAccountInfo(std::int64_t pid);
    void SetupReservedChannel(const std::string& channelName);
    void StartVoiceChating(bool echoChannel) override;
    void VoicChatStandbyMode();
    void EndVoiceChatting() override;
    void VoiceInit() override { Init(); }

    /// The auto-start option ("voicechat.autologin", 1 = on, default on).
    bool IsOptionAutoEanbleVoiceChat() const override { return OptionAutoEanbleVoiceChat(); }
    [[nodiscard]] static bool OptionAutoEanbleVoiceChat();
    static void SetOptionAutoEanbleVoiceChat(bool value);

    // --- options ---------------------------------------------------------------------------------
    [[nodiscard]] bool IsMicMkuted() const noexcept { return micMute; }
    void SetIsMicMkuted(bool value);
    [[nodiscard]] bool IsSpkMkuted() const noexcept { return spkMute; }
    void SetIsSpkMkuted(bool value);
    [[nodiscard]] float MicVolumeRate() const noexcept { return micVolumeRate; }
    void SetMicVolumeRate(float value);
    [[nodiscard]] float SpkVolumeRate() const noexcept { return spkVolumeRate; }
    void SetSpkVolumeRate(float value);

    [[nodiscard]] VoiceChatConnectingState ConnectState() const noexcept { return connectState; }
    [[nodiscard]] SessionState CurrentSessionState() const noexcept;
    bool IsPermissoinGranted = false;

    engine::Event<VoiceChatConnectingState> onChangeVoiceChatConnectingState;
    engine::Event<bool> onMicMuted;
    engine::Event<bool> onSpkMuted;

    /// The entry of a user id, made (volume rate 1) when absent. Id 0 stands for participants whose
    /// name is no PID; they are never kept, so each gets a fresh entry of its own.
    std::shared_ptr<VoiceChatRoster> FindRoster(std::int64_t userID);
    /// The rate 0..1 on the service's dB scale.
    [[nodiscard]] static std::int32_t DeviceVolumeValue(float volumeRate) noexcept;

    // --- the machine's steps (used by the states) -------------------------------------------------
    void SyncTranslateState();
    void ForceTranslateSync(SessionState state);
    /// From any thread: moves the machine on at the next frame.
    void DispatchMainThreadSync();
    /// From any thread: after a failure, logs in again (keep-connecting wish set) or settles in None.
    void TryToReloginAsync();
    void StartChatStateSync();
    void PostSyncState();
    void RefershLocalUserOptionValue();

    // Hand-overs from any thread, run in order on the main thread by the manager that posted them.
    struct Mailbox {
        std::mutex lock;
        std::vector<std::function<void(VoiceChatManager&)>> actions;
    };
    /// What a step's completion holds to reach the machine again; copyable, safe from any thread,
    /// and harmless once the manager is gone.
    class HandOver {
    public:
        explicit HandOver(std::weak_ptr<Mailbox> mailbox) : m_mailbox(std::move(mailbox)) {}
        /// DispatchMainThreadSync.
        void Sync() const;
        /// TryToReloginAsync.
        void Relogin() const;
        /// Moves the machine on after `seconds`, without holding the main thread meanwhile.
        void SyncAfter(double seconds) const;
        void Run(std::function<void(VoiceChatManager&)> action) const;

    private:
        std::weak_ptr<Mailbox> m_mailbox;
    };
    [[nodiscard]] HandOver MakeHandOver() const { return HandOver(m_mailbox); }
    [[nodiscard]] const std::shared_ptr<voice::IVoiceService>& ServicePtr() const noexcept {
        return m_service;
    }
    /// Runs the hand-overs waiting, once a frame unless asked again, and never without focus.
    void RunHandOvers(bool evenIfRanThisFrame = false);

    /// Whether the service's start-up step has finished.
    [[nodiscard]] bool IsServiceReady() const noexcept;
    [[nodiscard]] VoiceChatSessionStateSharedData* SharedData() noexcept { return stateSharedData.get(); }
    /// The lowered volume while a channel runs: the common config value / 1000, or 0.5.
    [[nodiscard]] static float OtherSoundVolume();
    void ApplyVolumeDuck(float factor);
    /// Seconds until a scheduled relogin is due (tests); none when nothing is scheduled.
    [[nodiscard]] std::optional<double> ReloginDueIn() const;

    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnDestroy() override;

    /// A channel ran: the next failure waits the first delay again.
    void ResetReloginBackoff() noexcept { m_reloginFailures = 0; }

private:
    bool CanUseDevices() const;
    void ScheduleRelogin();
    void ScheduleSync(double seconds);
    void OnFocusRegained();
    void FireRelogin();

    std::shared_ptr<voice::IVoiceService> m_service;
    IVoiceChatVolumeDuck* m_duck = nullptr;
    std::shared_ptr<Mailbox> m_mailbox = std::make_shared<Mailbox>();
    bool m_hasFocus = true;
    std::int64_t m_handOverFrame = -1;

    VoiceChatConnectingState connectState = VoiceChatConnectingState::Disconnected;
    std::unique_ptr<VoiceChatSessionStateSharedData> stateSharedData;
    std::vector<std::unique_ptr<VoiceChatSessionState>> sequenceStates;
    VoiceChatSessionState* currentState = nullptr;
    bool inPermissionCheck = false;
    bool micMute = false;
    float micVolumeRate = 1;
    bool spkMute = false;
    float spkVolumeRate = 1;

    int m_reloginFailures = 0;
    std::optional<double> m_reloginDue;
    std::optional<double> m_syncDue;
};

}  // namespace client
