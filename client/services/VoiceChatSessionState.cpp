/*
 * Drives the voice service through start-up, login, joining, running, leaving and logout. Entering
 * a state usually starts a service call whose completion holds a HandOver instead of the manager:
 * success asks the machine to sync and failure asks for a relogin, except in start-up, where a
 * failure only clears the busy flag. NextState then picks the following state from the two wishes,
 * so a wish changed during a pending call counts once that call ends. Roster entries are filled in
 * Runtime, survive a leave and rejoin, and are dropped in None.
 */
#include "client/services/VoiceChatSessionState.h"

#include "client/flow/AccountManager.h"
#include "client/services/VoiceChatManager.h"

namespace client {

namespace {

using Service = std::shared_ptr<voice::IVoiceService>;
using HandOver = VoiceChatManager::HandOver;

// Ends an awaited step: the machine moves on, or takes the relogin path after a failure.
voice::VoiceCompletion Ends(const HandOver& handOver) {
    // The completion owns a copy of the hand-over and refers to neither state nor manager, so it
    // may arrive after both are gone.
    return [handOver](const voice::VoiceResult& result) {
        if (result)
            handOver.Sync();
        else
            handOver.Relogin();
    };
}

}  // namespace

// --- Initialize ----------------------------------------------------------------------------------

void VoiceChatSessionInitialize::OnEnter(VoiceChatSessionStateSharedData& data) {
    VoiceChatSessionState::OnEnter(data);
    // Entering again while the chain below is pending, or after it succeeded, must not start it a
    // second time.
    if (*initializing || *initialized) return;
    const Service service = data.OwnerManager().ServicePtr();
    if (!service) return;
    *initializing = true;
    const HandOver handOver = data.OwnerManager().MakeHandOver();
    // The start-up is tried once; a failure leaves the machine here, quietly.
    auto busy = initializing;
    auto done = initialized;
    // Each step starts only when the one before it succeeded: platform, anonymous sign-in, then
    // voice. The flags are captured as shared pointers rather than through this, so a late
    // completion still finds them alive.
    service->InitializePlatform([service, handOver, busy, done](const voice::VoiceResult& platform) {
        if (!platform) return void(*busy = false);
        service->SignInAnonymously([service, handOver, busy, done](const voice::VoiceResult& signIn) {
            if (!signIn) return void(*busy = false);
            service->InitializeVoice([handOver, busy, done](const voice::VoiceResult& voice) {
                // done is set before busy is cleared, so another entry never finds both false
                // after a success. The sync comes last because NextState leaves Initialize only
                // once done is true.
                if (voice) *done = true;
                *busy = false;
                if (voice) handOver.Sync();
            });
        });
    });
}

SessionState VoiceChatSessionInitialize::NextState(bool, bool) const {
    return *initialized ? SessionState::None : SessionState::Initialize;
}

// --- None ----------------------------------------------------------------------------------------

void VoiceChatSessionNone::OnEnter(VoiceChatSessionStateSharedData& data) {
    VoiceChatSessionState::OnEnter(data);
    // Ends the life of the per-player volume and mute choices, apart from entries someone else
    // still holds.
    data.rosterHash.clear();
    // No service call runs here, so nothing else would move the machine on when a connection is
    // already wanted. Without that wish the machine rests in this state.
    if (data.ToConnect) data.OwnerManager().DispatchMainThreadSync();
}

SessionState VoiceChatSessionNone::NextState(bool toConnect, bool) const {
    return toConnect ? SessionState::Login : SessionState::None;
}

// --- Login ---------------------------------------------------------------------------------------

void VoiceChatSessionLogin::OnEnter(VoiceChatSessionStateSharedData& data) {
    VoiceChatSessionState::OnEnter(data);
    VoiceChatManager& manager = data.OwnerManager();
    const Service service = manager.ServicePtr();
    const HandOver handOver = manager.MakeHandOver();
    if (!service) return handOver.Relogin();
    // An existing login is reused; the option refresh and echo cancellation below are then not
    // repeated.
    if (service->IsLoggedIn()) return handOver.Sync();
    const AccountManager* account = AccountManager::Instance_noneCreate();
    // The account's PID wins and the shared one is used only while no AccountManager exists. It is
    // sent as decimal text, the form GetRosterUserID can turn back into a number.
    const std::int64_t pid = account ? account->PID : data.PID;
    service->Login({std::to_string(pid), false}, [service, handOver](const voice::VoiceResult& result) {
        // A successful result alone is not enough: the service must also report itself logged in,
        // or JoinChannel would start without a session.
        if (!result || !service->IsLoggedIn()) return handOver.Relogin();
        // The options live on the main thread; they are applied there, just before moving on.
        handOver.Run([](VoiceChatManager& m) {
            m.RefershLocalUserOptionValue();
            if (m.Service()) (void)m.Service()->EnableAcousticEchoCancellation();
            m.SyncTranslateState();
        });
    });
}

SessionState VoiceChatSessionLogin::NextState(bool toConnect, bool keepConnecting) const {
    // The wish to connect outranks the wish to stay logged in. If toConnect was withdrawn during
    // the login, keepConnecting parks the session in WatingDisconnect; with neither set it is
    // logged out.
    return toConnect        ? SessionState::JoinChannel
           : keepConnecting ? SessionState::WatingDisconnect
                            : SessionState::Logout;
}

// --- JoinChannel ---------------------------------------------------------------------------------

void VoiceChatSessionJoinChannel::OnEnter(VoiceChatSessionStateSharedData& data) {
    VoiceChatSessionState::OnEnter(data);
    const Service service = data.OwnerManager().ServicePtr();
    const HandOver handOver = data.OwnerManager().MakeHandOver();
    if (!service) return handOver.Relogin();
    // Name and echo flag are copied because join may run inside the completion of
    // LeaveAllChannels, possibly off the main thread, where the shared data must not be read.
    auto join = [service, handOver, name = data.ChannelName, echo = data.JoinEchoChannel] {
        if (echo)
            service->JoinEchoChannel(name, voice::ChatCapability::AudioOnly, Ends(handOver));
        else
            service->JoinGroupChannel(name, voice::ChatCapability::AudioOnly, Ends(handOver));
    };
    if (service->GetActiveChannels().empty()) return join();
    // Any channel still active is left first, and the join starts only after that is confirmed, so
    // a leftover channel never overlaps the new one.
    service->LeaveAllChannels([handOver, join](const voice::VoiceResult& result) {
        if (!result) return handOver.Relogin();
        join();
    });
}

SessionState VoiceChatSessionJoinChannel::NextState(bool toConnect, bool) const {
    // A wish withdrawn while the join was pending goes through LeaveChannel, since the channel has
    // been joined by then.
    return toConnect ? SessionState::Runtime : SessionState::LeaveChannel;
}

// --- Runtime -------------------------------------------------------------------------------------

void VoiceChatSessionRuntime::OnEnter(VoiceChatSessionStateSharedData& data) {
    VoiceChatSessionState::OnEnter(data);
    VoiceChatManager& manager = data.OwnerManager();
    voice::IVoiceService* service = manager.Service();
    if (!service) return manager.TryToReloginAsync();
    manager.ResetReloginBackoff();
    (void)service->SetTransmission(data.ChannelName);
    const voice::ActiveChannels channels = service->GetActiveChannels();
    if (const auto it = channels.find(data.ChannelName); it != channels.end()) {
        // Those already in the channel get the same update as those who join later: their volume
        // from the roster, their mute as the service reports it, and their speech.
        for (const voice::ParticipantPtr& participant : it->second) {
            const std::int64_t id = VoiceChatExtention::GetRosterUserID(participant.get());
            // Names that are no PID give 0 and are skipped, as they have no roster entry to keep.
            if (id != 0) manager.FindRoster(id)->UpdtaeParticipant(participant);
        }
    }
    // Detaching first means that entering again cannot leave two sets of handlers connected.
    Detach();
    Attach();
    manager.ApplyVolumeDuck(VoiceChatManager::OtherSoundVolume());
}

void VoiceChatSessionRuntime::OnExit() {
    VoiceChatManager& manager = sharedData->OwnerManager();
    // Runs before the roster is emptied below, so events still queued cannot put a participant
    // back into an entry.
    Detach();
    manager.ApplyVolumeDuck(1.0f);
    // A missing service counts as not stopped, which leads to the relogin request at the end.
    const bool stopped = manager.Service() && manager.Service()->SetTransmission(std::nullopt);
    // Only the participant links are cut; the entries stay in the map with their volume rates, so
    // a rejoin by way of LeaveChannel and JoinChannel finds them again.
    for (auto& [id, roster] : sharedData->rosterHash)
        roster->SetParticipant(nullptr);
    if (!stopped) manager.TryToReloginAsync();
}

SessionState VoiceChatSessionRuntime::NextState(bool toConnect, bool) const {
    return toConnect ? SessionState::Runtime : SessionState::LeaveChannel;
}

void VoiceChatSessionRuntime::Attach() {
    VoiceChatManager& manager = sharedData->OwnerManager();
    voice::IVoiceService* service = manager.Service();
    if (!service) return;
    const HandOver handOver = manager.MakeHandOver();
    // Numbers this attachment so that old queued events can be told apart. On the first entry
    // Detach makes it 1 and Attach 2; leaving makes it 3, so an event still carrying 2 is dropped.
    const int generation = ++*m_generation;
    const std::weak_ptr<int> current = m_generation;
    // The service raises these on its thread; the roster is changed on the main thread only.
    auto handOverEvent = [this, handOver, generation, current](const voice::ParticipantPtr& participant,
                                                               bool added) {
        handOver.Run([this, generation, current, participant, added](VoiceChatManager&) {
            // Checked on the main thread, before this is touched: a failed lock means the state
            // object itself is gone.
            const auto now = current.lock();
            if (!now || *now != generation) return;
            if (added)
                onParticipantAddedToChannel(participant);
            else
                onParticipantRemovedFromChannel(participant);
        });
    };
    m_added = service->ParticipantAddedToChannel.Connect(
        [handOverEvent](const std::string&, const voice::ParticipantPtr& p) { handOverEvent(p, true); });
    m_removed = service->ParticipantRemovedFromChannel.Connect(
        [handOverEvent](const std::string&, const voice::ParticipantPtr& p) { handOverEvent(p, false); });
}

void VoiceChatSessionRuntime::Detach() {
    // Raised even without a service, because disconnecting stops new signals but not the events
    // already handed over.
    ++*m_generation;
    // sharedData is null until the first OnEnter.
    voice::IVoiceService* service = sharedData ? sharedData->OwnerManager().Service() : nullptr;
    if (service) {
        service->ParticipantAddedToChannel.Disconnect(m_added);
        service->ParticipantRemovedFromChannel.Disconnect(m_removed);
    }
    m_added = m_removed = 0;
}

void VoiceChatSessionRuntime::onParticipantAddedToChannel(const voice::ParticipantPtr& participant) {
    const std::int64_t id = VoiceChatExtention::GetRosterUserID(participant.get());
    if (id == 0) return;
    sharedData->OwnerManager().FindRoster(id)->UpdtaeParticipant(participant);
}

void VoiceChatSessionRuntime::onParticipantRemovedFromChannel(const voice::ParticipantPtr& participant) {
    const std::int64_t id = VoiceChatExtention::GetRosterUserID(participant.get());
    if (id == 0) return;
    // Looks the entry up without FindRoster, which would create one for a player never seen. The
    // entry stays in the map, so its volume rate is applied again if the player returns.
    if (const auto it = sharedData->rosterHash.find(id); it != sharedData->rosterHash.end())
        it->second->UpdtaeParticipant(nullptr);
}

// --- LeaveChannel --------------------------------------------------------------------------------

void VoiceChatSessionLeaveChannel::OnEnter(VoiceChatSessionStateSharedData& data) {
    VoiceChatSessionState::OnEnter(data);
    const Service service = data.OwnerManager().ServicePtr();
    const HandOver handOver = data.OwnerManager().MakeHandOver();
    if (!service) return handOver.Relogin();
    // The service settles a leave shortly after confirming it; the machine waits that long without
    // holding the main thread.
    constexpr double settle = dealyToLeaveCompleteExecution / 1000.0;
    // With no channel to leave, the same pause still applies before moving on: 100 ms / 1000.0 =
    // 0.1 s. The double divisor matters, as integer division would give 0.
    if (service->GetActiveChannels().empty()) return handOver.SyncAfter(settle);
    service->LeaveChannel(data.ChannelName, [handOver](const voice::VoiceResult& result) {
        if (!result) return handOver.Relogin();
        handOver.SyncAfter(settle);
    });
}

SessionState VoiceChatSessionLeaveChannel::NextState(bool toConnect, bool keepConnecting) const {
    return toConnect        ? SessionState::JoinChannel
           : keepConnecting ? SessionState::WatingDisconnect
                            : SessionState::Logout;
}

// --- WatingDisconnect ----------------------------------------------------------------------------

void VoiceChatSessionWaitingDisconnect::OnEnter(VoiceChatSessionStateSharedData& data) {
    VoiceChatSessionState::OnEnter(data);
    // Asks for a sync only when the wishes already lead elsewhere. Otherwise the machine stays
    // here, logged in but in no channel, until something else triggers a sync.
    if (data.ToConnect || !data.KeepConnecting) data.OwnerManager().DispatchMainThreadSync();
}

SessionState VoiceChatSessionWaitingDisconnect::NextState(bool toConnect, bool keepConnecting) const {
    return toConnect        ? SessionState::JoinChannel
           : keepConnecting ? SessionState::WatingDisconnect
                            : SessionState::Logout;
}

// --- Logout --------------------------------------------------------------------------------------

void VoiceChatSessionLogout::OnEnter(VoiceChatSessionStateSharedData& data) {
    VoiceChatSessionState::OnEnter(data);
    const Service service = data.OwnerManager().ServicePtr();
    const HandOver handOver = data.OwnerManager().MakeHandOver();
    // Nothing to log out of counts as success, so the machine moves on instead of asking for a
    // relogin.
    if (!service || !service->IsLoggedIn()) return handOver.Sync();
    // A failed logout takes the relogin path like every other step, so the machine never sticks here.
    auto logout = [service, handOver] { service->Logout(Ends(handOver)); };
    if (service->GetActiveChannels().empty()) return logout();
    // Channels are left before the logout, which starts only after the leave is confirmed.
    service->LeaveAllChannels([handOver, logout](const voice::VoiceResult& result) {
        if (!result) return handOver.Relogin();
        logout();
    });
}

SessionState VoiceChatSessionLogout::NextState(bool toConnect, bool) const {
    // A connection wanted again during the logout needs a fresh login, since the session has
    // ended; the other states go straight to JoinChannel.
    return toConnect ? SessionState::Login : SessionState::None;
}

}  // namespace client
