/*
 * Declares one class per session state behind a common interface, together with the data block
 * they all work on. OnEnter stores that block and starts the state's work, NextState answers where
 * the wishes lead without changing anything, and OnExit undoes what entry set up, which only
 * Runtime needs. The wishes, channel name and roster live in the shared block, so they outlast any
 * single state.
 */
#pragma once
// The eight states of the voice session machine and the data they share. A state's entry starts its
// step against the voice service; the step ends with a hand-over that lets the machine move on by
// the wishes current then (VoiceChatManager).

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "client/services/VoiceChatRoster.h"

namespace client {

// Only declared here, because the manager's header includes this one.
class VoiceChatManager;

// A plain session runs None, Login, JoinChannel, Runtime, LeaveChannel, Logout and back to None.
// No other state's NextState returns Initialize, so start-up is not repeated by that route.
enum class SessionState : std::int32_t {
    Initialize = 0,
    None = 1,
    Login = 2,
    JoinChannel = 3,
    Runtime = 4,
    LeaveChannel = 5,
    // Logged in without a channel, held by the keep-connecting wish so that the next join can skip
    // the login.
    WatingDisconnect = 6,
    Logout = 7,
};

class VoiceChatSessionStateSharedData {
public:
    // Keeps a reference, so the manager must outlive this object; it does, as it owns it through a
    // unique_ptr.
    explicit VoiceChatSessionStateSharedData(VoiceChatManager& owner) : m_owner(owner) {}

    [[nodiscard]] VoiceChatManager& OwnerManager() const noexcept { return m_owner; }
    [[nodiscard]] std::string DisplayName() const { return std::to_string(PID); }

    bool JoinEchoChannel = false;
    // JoinChannel, Runtime and LeaveChannel each read this on entry, so a change made while a
    // channel runs also changes which channel LeaveChannel names.
    std::string ChannelName;
    // The stronger wish: wherever both are weighed, it wins over KeepConnecting.
    bool ToConnect = false;
    bool KeepConnecting = false;
    // Used for the login only while there is no AccountManager instance.
    std::int64_t PID = 0;
    // Keyed by the PID parsed from the participant's name. Entries are shared, so a holder
    // elsewhere keeps its entry after None clears the map.
    std::map<std::int64_t, std::shared_ptr<VoiceChatRoster>> rosterHash;

private:
    VoiceChatManager& m_owner;
};

class VoiceChatSessionState {
public:
    virtual ~VoiceChatSessionState() = default;
    [[nodiscard]] virtual SessionState State() const = 0;
    // Overrides call this first, because OnExit and the Runtime helpers reach the manager through
    // sharedData.
    virtual void OnEnter(VoiceChatSessionStateSharedData& data) { sharedData = &data; }
    virtual void OnExit() {}
    // Depends on the wishes passed in and, in Initialize, on the finished flag. Returning the
    // state's own value means staying put.
    [[nodiscard]] virtual SessionState NextState(bool toConnect, bool keepConnecting) const = 0;

protected:
    VoiceChatSessionStateSharedData* sharedData = nullptr;
};

class VoiceChatSessionInitialize final : public VoiceChatSessionState {
public:
    SessionState State() const override { return SessionState::Initialize; }
    void OnEnter(VoiceChatSessionStateSharedData& data) override;
    SessionState NextState(bool toConnect, bool keepConnecting) const override;

    // Written by the start-up step's completions, which may run on the service's thread.
    std::shared_ptr<std::atomic<bool>> initializing = std::make_shared<std::atomic<bool>>(false);
    // Set once voice start-up succeeded and not cleared by the state. Atomic and shared, so that a
    // completion on another thread can write it even after this object is gone.
    std::shared_ptr<std::atomic<bool>> initialized = std::make_shared<std::atomic<bool>>(false);
};

class VoiceChatSessionNone final : public VoiceChatSessionState {
public:
    SessionState State() const override { return SessionState::None; }
    void OnEnter(VoiceChatSessionStateSharedData& data) override;
    SessionState NextState(bool toConnect, bool keepConnecting) const override;
};

class VoiceChatSessionLogin final : public VoiceChatSessionState {
public:
    SessionState State() const override { return SessionState::Login; }
    void OnEnter(VoiceChatSessionStateSharedData& data) override;
    SessionState NextState(bool toConnect, bool keepConnecting) const override;
};

class VoiceChatSessionJoinChannel final : public VoiceChatSessionState {
public:
    SessionState State() const override { return SessionState::JoinChannel; }
    void OnEnter(VoiceChatSessionStateSharedData& data) override;
    SessionState NextState(bool toConnect, bool keepConnecting) const override;
};

// The one state with an exit step: its handlers, the lowered game sound and the transmission all
// have to be undone when the channel ends.
class VoiceChatSessionRuntime final : public VoiceChatSessionState {
public:
    SessionState State() const override { return SessionState::Runtime; }
    void OnEnter(VoiceChatSessionStateSharedData& data) override;
    void OnExit() override;
    SessionState NextState(bool toConnect, bool keepConnecting) const override;

    // The roster upkeep, on the main thread (the service's events are handed over first).
    void onParticipantAddedToChannel(const voice::ParticipantPtr& participant);
    void onParticipantRemovedFromChannel(const voice::ParticipantPtr& participant);

private:
    // Each call connects new handlers and overwrites the handles, so Detach has to come before it.
    void Attach();
    void Detach();
    // 0 means not connected; Detach resets both handles to it.
    voice::SignalHandle m_added = 0;
    voice::SignalHandle m_removed = 0;
    // Events handed over from an earlier attachment are ignored once detached.
    std::shared_ptr<int> m_generation = std::make_shared<int>(0);
};

class VoiceChatSessionLeaveChannel final : public VoiceChatSessionState {
public:
    // Pause between a confirmed leave and the next step, also kept when there was no channel to
    // leave.
    static constexpr int dealyToLeaveCompleteExecution = 100;  // ms
    SessionState State() const override { return SessionState::LeaveChannel; }
    void OnEnter(VoiceChatSessionStateSharedData& data) override;
    SessionState NextState(bool toConnect, bool keepConnecting) const override;
};

// Starts no service call of its own; it only waits for a wish to change.
class VoiceChatSessionWaitingDisconnect final : public VoiceChatSessionState {
public:
    SessionState State() const override { return SessionState::WatingDisconnect; }
    void OnEnter(VoiceChatSessionStateSharedData& data) override;
    SessionState NextState(bool toConnect, bool keepConnecting) const override;
};

class VoiceChatSessionLogout final : public VoiceChatSessionState {
public:
    SessionState State() const override { return SessionState::Logout; }
    void OnEnter(VoiceChatSessionStateSharedData& data) override;
    SessionState NextState(bool toConnect, bool keepConnecting) const override;
};

}  // namespace client
