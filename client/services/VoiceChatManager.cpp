/*
 * Runs voice chat as a state machine. Two flags, ToConnect and KeepConnecting, hold what is
 * wanted; the current state's NextState turns them into a step, and ForceTranslateSync carries the
 * step out. Work posted through a HandOver waits in a locked mailbox until RunHandOvers takes it
 * on a focused frame. Init must come first, since connection requests made before it are ignored.
 * Mute and volume choices are stored at once and reach the device only while it can be used.
 */
#include "client/services/VoiceChatManager.h"

#include <algorithm>
#include <cmath>

#include "client/foundation/MainThreadDispatcher.h"
#include "client/foundation/Utility.h"
#include "client/foundation/ui/ClientSeams.h"
#include "client/foundation/ui/UIPopupPanelManager.h"
#include "client/services/PlatformPermission_Android.h"
#include "platform/engine/Time.h"

namespace client {

namespace {

// Both deadlines, m_syncDue and m_reloginDue, are set and compared on this one clock.
double Now() {
    return engine::Time::PreciseRealtime();
}

void Post(const std::weak_ptr<VoiceChatManager::Mailbox>& weak,
          std::function<void(VoiceChatManager&)> action) {
    // Callers hold the mailbox weakly, so a late callback neither keeps it alive nor reaches a
    // destroyed manager: the action is dropped.
    const auto mailbox = weak.lock();
    if (!mailbox) return;
    {
        std::lock_guard lock(mailbox->lock);
        mailbox->actions.push_back(std::move(action));
    }
    // The dispatched call is only a nudge. If RunHandOvers turns it away, for lack of focus or
    // because it already ran this frame, the action stays in the mailbox and a later Update runs
    // it.
    MainThreadDispatcher::DispatchMethod([weak] {
        if (weak.expired()) return;
        if (VoiceChatManager* manager = VoiceChatManager::Instance_noneCreate()) manager->RunHandOvers();
    });
}

}  // namespace

// --- hand-overs ----------------------------------------------------------------------------------

void VoiceChatManager::HandOver::Sync() const {
    Post(m_mailbox, [](VoiceChatManager& m) { m.SyncTranslateState(); });
}

void VoiceChatManager::HandOver::Relogin() const {
    Post(m_mailbox, [](VoiceChatManager& m) { m.ScheduleRelogin(); });
}

void VoiceChatManager::HandOver::SyncAfter(double seconds) const {
    Post(m_mailbox, [seconds](VoiceChatManager& m) { m.ScheduleSync(seconds); });
}

void VoiceChatManager::HandOver::Run(std::function<void(VoiceChatManager&)> action) const {
    Post(m_mailbox, std::move(action));
}

void VoiceChatManager::RunHandOvers(bool evenIfRanThisFrame) {
    if (!m_hasFocus || !m_mailbox) return;
    // Once a frame: what a hand-over posts while it runs waits for the next frame.
    const std::int64_t frame = engine::Time::FrameCount();
    if (!evenIfRanThisFrame && m_handOverFrame == frame) return;
    m_handOverFrame = frame;
    std::vector<std::function<void(VoiceChatManager&)>> due;
    {
        // The queue is swapped out under the lock and run after its release, so an action may post
        // another without waiting for a lock its own thread holds.
        std::lock_guard lock(m_mailbox->lock);
        due.swap(m_mailbox->actions);
    }
    for (auto& action : due)
        action(*this);
}

void VoiceChatManager::DispatchMainThreadSync() {
    MakeHandOver().Sync();
}
void VoiceChatManager::TryToReloginAsync() {
    MakeHandOver().Relogin();
}

void VoiceChatManager::ScheduleRelogin() {
    if (!stateSharedData) return;
    // Nobody wants the connection any more, so the machine goes to None instead of waiting for
    // another login.
    if (!stateSharedData->KeepConnecting) {
        m_reloginDue.reset();
        ForceTranslateSync(SessionState::None);
        return;
    }
    // A service that keeps refusing is asked again less and less often, never every frame.
    const double delay = std::min(kReloginFirstDelay * std::pow(2.0, m_reloginFailures), kReloginMaxDelay);
    // Counted after the delay is worked out: with no failures the wait is kReloginFirstDelay, the
    // next waits are 2 and 4 times that, until kReloginMaxDelay caps them.
    ++m_reloginFailures;
    m_reloginDue = Now() + delay;
}

void VoiceChatManager::FireRelogin() {
    // Uses stateSharedData untested: callers come here only with a relogin due, and
    // ScheduleRelogin sets that after its own null test.
    m_reloginDue.reset();
    ForceTranslateSync(stateSharedData->KeepConnecting ? SessionState::Login : SessionState::None);
}

std::optional<double> VoiceChatManager::ReloginDueIn() const {
    if (!m_reloginDue) return std::nullopt;
    // Negative once the time has passed but the relogin has not fired, as happens while the app
    // has no focus.
    return *m_reloginDue - Now();
}

void VoiceChatManager::ScheduleSync(double seconds) {
    // There is one slot, so a later call replaces a sync that is still waiting.
    m_syncDue = Now() + seconds;
}

void VoiceChatManager::Update() {
    // Without focus nothing moves, but the clock runs on: a deadline that passed in the background
    // fires in the first update after the return, unless a transition has dropped it.
    if (!m_hasFocus) return;
    RunHandOvers();
    const double now = Now();
    if (m_syncDue && now >= *m_syncDue) {
        // Cleared before the sync, so a new delay scheduled by the state being entered is not
        // wiped.
        m_syncDue.reset();
        SyncTranslateState();
    }
    if (m_reloginDue && now >= *m_reloginDue) FireRelogin();
}

// --- construction and requests -------------------------------------------------------------------

VoiceChatManager::VoiceChatManager() {
    // The fields are set directly and not through the setters, which would write the settings back
    // and raise the mute events.
    micMute = Utility::TryGetInt(kMicMuteKey, 0) == 1;
    spkMute = Utility::TryGetInt(kSpkMuteKey, 0) == 1;
    micVolumeRate = Utility::TryGetFloat(kMicVolumeKey, 1);
    spkVolumeRate = Utility::TryGetFloat(kSpkVolumeKey, 1);
}

void VoiceChatManager::OnDestroy() {
    // Hand-overs still in flight find no mailbox and are dropped.
    m_mailbox.reset();
}

void VoiceChatManager::Init() {
    stateSharedData = std::make_unique<VoiceChatSessionStateSharedData>(*this);
    sequenceStates.clear();
    // The order is fixed: ForceTranslateSync uses the SessionState value as the index into this
    // list, and IsServiceReady casts the first entry to VoiceChatSessionInitialize.
    sequenceStates.push_back(std::make_unique<VoiceChatSessionInitialize>());
    sequenceStates.push_back(std::make_unique<VoiceChatSessionNone>());
    sequenceStates.push_back(std::make_unique<VoiceChatSessionLogin>());
    sequenceStates.push_back(std::make_unique<VoiceChatSessionJoinChannel>());
    sequenceStates.push_back(std::make_unique<VoiceChatSessionRuntime>());
    sequenceStates.push_back(std::make_unique<VoiceChatSessionLeaveChannel>());
    sequenceStates.push_back(std::make_unique<VoiceChatSessionWaitingDisconnect>());
    sequenceStates.push_back(std::make_unique<VoiceChatSessionLogout>());
    currentState = sequenceStates.front().get();
    // The first state is entered directly, with no state to exit and no connecting-state event.
    currentState->OnEnter(*stateSharedData);
}

SessionState VoiceChatManager::CurrentSessionState() const noexcept {
    // None also stands for "no state yet", so code that must tell the two apart tests currentState
    // as well, as StartChatStateSync does.
    return currentState ? currentState->State() : SessionState::None;
}

bool VoiceChatManager::IsServiceReady() const noexcept {
    if (sequenceStates.empty()) return false;
    return *static_cast<const VoiceChatSessionInitialize&>(*sequenceStates.front()).initialized;
}

void VoiceChatManager::SetupAccountInfo(std::int64_t pid) {
    if (stateSharedData) stateSharedData->PID = pid;
}

void VoiceChatManager::SetupReservedChannel(const std::string& channelName) {
    if (!stateSharedData) return;
    stateSharedData->ChannelName = channelName;
    // The flags do not show a change of channel, so a running chat is sent to LeaveChannel by
    // force; in other states the name is only stored.
    if (CurrentSessionState() == SessionState::Runtime) ForceTranslateSync(SessionState::LeaveChannel);
}

void VoiceChatManager::StartVoiceChating(bool echoChannel) {
    // A repeated start is ignored, its echoChannel included, until standby or end clears
    // ToConnect. inPermissionCheck covers an end during the permission request, after which a new
    // start would ask a second time.
    if (!stateSharedData || inPermissionCheck || stateSharedData->ToConnect) return;
    stateSharedData->JoinEchoChannel = echoChannel;
    stateSharedData->ToConnect = true;
    stateSharedData->KeepConnecting = true;
    if (IsPermissoinGranted) {
        StartChatStateSync();
        return;
    }
    inPermissionCheck = true;
    if (UIPopupPanelManager* popups = UIPopupPanelManager::Instance()) popups->OpenTouchDefence(0);
    // Serves as a sign of life: OnDestroy releases the mailbox, so an answer arriving later
    // returns before it touches this object.
    const std::weak_ptr<Mailbox> alive = m_mailbox;
    PlatformPermission_Android::CheckVoiceChatPermission([this, alive](bool granted) {
        if (alive.expired()) return;
        IsPermissoinGranted = granted;
        // A refusal does not stop the chat: the microphone is muted, the mute is stored, and the
        // connection goes ahead. IsPermissoinGranted stays false, so the next start asks again.
        if (!granted) SetIsMicMkuted(true);
        if (UIPopupPanelManager* popups = UIPopupPanelManager::Instance()) popups->CloseTouchDefence();
        StartChatStateSync();
        inPermissionCheck = false;
    });
}

void VoiceChatManager::StartChatStateSync() {
    // Steps only from None or WatingDisconnect. In other states the raised flags wait for the next
    // sync to read them.
    const SessionState state = CurrentSessionState();
    if (currentState && (state == SessionState::None || state == SessionState::WatingDisconnect))
        SyncTranslateState();
}

void VoiceChatManager::VoicChatStandbyMode() {
    if (!stateSharedData) return;
    // KeepConnecting stays set, unlike in EndVoiceChatting, so a relogin that falls due during
    // standby still goes to Login.
    stateSharedData->ToConnect = false;
    if (CurrentSessionState() == SessionState::Runtime) SyncTranslateState();
}

void VoiceChatManager::EndVoiceChatting() {
    if (!stateSharedData) return;
    stateSharedData->ToConnect = false;
    stateSharedData->KeepConnecting = false;
    // The next start begins again with the shortest relogin delay.
    m_reloginFailures = 0;
    // A relogin waiting out its delay has nothing left to wait for: it now ends in None.
    if (m_reloginDue) return FireRelogin();
    const SessionState state = CurrentSessionState();
    if (currentState && (state == SessionState::Runtime || state == SessionState::WatingDisconnect))
        SyncTranslateState();
}

bool VoiceChatManager::OptionAutoEanbleVoiceChat() {
    // With no stored choice the option counts as on.
    return Utility::TryGetInt(kAutoLoginKey, 1) == 1;
}
void VoiceChatManager::SetOptionAutoEanbleVoiceChat(bool value) {
    Utility::TrySetInt(kAutoLoginKey, value ? 1 : 0);
}

// --- transitions ---------------------------------------------------------------------------------

void VoiceChatManager::SyncTranslateState() {
    if (!currentState || !stateSharedData) return;
    const SessionState next =
        currentState->NextState(stateSharedData->ToConnect, stateSharedData->KeepConnecting);
    ForceTranslateSync(next);
}

void VoiceChatManager::ForceTranslateSync(SessionState state) {
    if (!currentState || !stateSharedData) return;
    // Whatever moves the machine supersedes a relogin still waiting.
    m_reloginDue.reset();
    // There is no test for an unchanged state: naming the current one exits and enters it again,
    // which restarts its work.
    currentState->OnExit();
    currentState = sequenceStates.at(static_cast<std::size_t>(state)).get();
    currentState->OnEnter(*stateSharedData);
    // Comes after OnEnter, so listeners are told about the state already entered.
    PostSyncState();
}

void VoiceChatManager::PostSyncState() {
    if (!stateSharedData) return;
    // ToConnect outranks the state. Login with the flag set gives InConnecting and Runtime gives
    // Connected; after standby the next transition gives Disconnected, whichever state it leads
    // to.
    const VoiceChatConnectingState next = !stateSharedData->ToConnect ? VoiceChatConnectingState::Disconnected
                                          : CurrentSessionState() == SessionState::Runtime
                                              ? VoiceChatConnectingState::Connected
                                              : VoiceChatConnectingState::InConnecting;
    if (next == connectState) return;
    // Stored before the event, so a listener that causes another transition is compared with the
    // new value.
    connectState = next;
    onChangeVoiceChatConnectingState(next);
}

// --- options -------------------------------------------------------------------------------------

bool VoiceChatManager::CanUseDevices() const {
    // Before the service's start-up has finished there is no device to talk to.
    if (!m_service || !IsServiceReady()) return false;
    const SessionState state = CurrentSessionState();
    return state != SessionState::None && state != SessionState::Logout;
}

void VoiceChatManager::SetIsMicMkuted(bool value) {
    micMute = value;
    Utility::TrySetInt(kMicMuteKey, value ? 1 : 0);
    onMicMuted(value);
    // The setters keep an open microphone from going with a muted speaker: opening the microphone
    // opens the speaker too. The nested call gets false, which does not call back, so the pair
    // cannot loop.
    if (!value && spkMute) SetIsSpkMkuted(false);
    if (CanUseDevices()) (void)m_service->MuteInputDevice(value);
}

void VoiceChatManager::SetIsSpkMkuted(bool value) {
    spkMute = value;
    Utility::TrySetInt(kSpkMuteKey, value ? 1 : 0);
    onSpkMuted(value);
    // The other half of the rule: muting the speaker mutes the microphone. Opening the speaker
    // again leaves the microphone muted.
    if (value && !micMute) SetIsMicMkuted(true);
    if (CanUseDevices()) (void)m_service->MuteOutputDevice(value);
}

void VoiceChatManager::SetMicVolumeRate(float value) {
    // Clamped before it is stored, so 1.4 is kept and saved as 1.
    micVolumeRate = std::clamp(value, 0.0f, 1.0f);
    Utility::TrySetFloat(kMicVolumeKey, micVolumeRate);
    if (CanUseDevices()) (void)m_service->SetInputDeviceVolume(DeviceVolumeValue(micVolumeRate));
}

void VoiceChatManager::SetSpkVolumeRate(float value) {
    spkVolumeRate = std::clamp(value, 0.0f, 1.0f);
    Utility::TrySetFloat(kSpkVolumeKey, spkVolumeRate);
    if (CanUseDevices()) (void)m_service->SetOutputDeviceVolume(DeviceVolumeValue(spkVolumeRate));
}

void VoiceChatManager::RefershLocalUserOptionValue() {
    if (!m_service) return;
    (void)m_service->SetOutputDeviceVolume(DeviceVolumeValue(spkVolumeRate));
    (void)m_service->MuteOutputDevice(spkMute);
    (void)m_service->SetInputDeviceVolume(DeviceVolumeValue(micVolumeRate));
    (void)m_service->MuteInputDevice(micMute);
}

std::int32_t VoiceChatManager::DeviceVolumeValue(float volumeRate) noexcept {
    // Loudness follows a logarithm: a rate of 1 gives a = 1 and the top, VolumeRange - 50; 0.5
    // gives about 0.7 of the range; 0.1 gives a = 0 and -50. Smaller rates make a negative and
    // return VolumeMin.
    const float a = std::log10(volumeRate * 10.0f);
    if (!(a >= 0.0f)) return VolumeMin;  // also a rate of 0 (log10 gives -inf) and NaN
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return static_cast<std::int32_t>(std::nearbyint(std::min(a, 1.0f) * VolumeRange - 50.0f));
}

float VoiceChatManager::OtherSoundVolume() {
    // The setting is in thousandths, so 300 gives 0.3. Zero gives the default 0.5, so the setting
    // cannot ask for full silence.
    const float v = static_cast<float>(ClientSeams::GetCommonConfigInt(kOtherSoundVolumeConfig)) / 1000.0f;
    return v == 0.0f ? 0.5f : v;
}

void VoiceChatManager::ApplyVolumeDuck(float factor) {
    if (m_duck) m_duck->SetVoiceChatDuck(factor);
}

std::shared_ptr<VoiceChatRoster> VoiceChatManager::FindRoster(std::int64_t userID) {
    // The roster's poster holds the mailbox weakly, so an entry that outlives the manager posts
    // into nothing.
    auto post = [weak = std::weak_ptr<Mailbox>(m_mailbox)](std::function<void()> work) {
        Post(weak, [work = std::move(work)](VoiceChatManager&) { work(); });
    };
    // Participants whose name is no PID would otherwise all share one entry, and one mute.
    if (userID == 0 || !stateSharedData) return std::make_shared<VoiceChatRoster>(userID, 1.0f, post);
    // The lookup inserts an empty pointer for a new user, filled on the next line. Later calls for
    // that user share the entry and whatever was set on it.
    auto& entry = stateSharedData->rosterHash[userID];
    if (!entry) entry = std::make_shared<VoiceChatRoster>(userID, 1.0f, post);
    return entry;
}

// --- focus ---------------------------------------------------------------------------------------

void VoiceChatManager::OnApplicationFocus(bool hasFocus) {
    // Recorded before the early return, because Update and RunHandOvers depend on it even when the
    // service is not ready.
    m_hasFocus = hasFocus;
    if (!stateSharedData || !currentState || !m_service || !IsServiceReady()) return;
    if (hasFocus) {
        // Steps that completed in the background move the machine first.
        RunHandOvers(true);
        OnFocusRegained();
        return;
    }
    // A chat in the background stays in its channel but passes no transmission channel;
    // OnFocusRegained sets it again.
    if (stateSharedData->ToConnect && CurrentSessionState() == SessionState::Runtime)
        (void)m_service->SetTransmission(std::nullopt);
}

void VoiceChatManager::OnFocusRegained() {
    if (!stateSharedData->ToConnect) return;
    if (m_service->IsLoggedIn()) {
        // Short of Runtime the login still stands, and the step under way is left to finish.
        if (CurrentSessionState() != SessionState::Runtime) return;
        // The channel can be lost while the app is away: if it is no longer active it is joined
        // again, otherwise only transmission is restored.
        const voice::ActiveChannels channels = m_service->GetActiveChannels();
        if (!channels.contains(stateSharedData->ChannelName))
            ForceTranslateSync(SessionState::JoinChannel);
        else
            (void)m_service->SetTransmission(stateSharedData->ChannelName);
        return;
    }
    // A login under way is not started over. From other states it starts at once, and a relogin
    // still waiting out its delay is dropped by the transition.
    if (CurrentSessionState() != SessionState::Login) ForceTranslateSync(SessionState::Login);
}

}  // namespace client
