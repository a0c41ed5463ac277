/*
 * Holds the login, channel, transmission and device state that concrete voice services share,
 * guarded by one recursive lock. Each setter goes through Change, which asks Allow, applies the
 * new value and then tells Changed, while both kinds of join end in the derived class's Join.
 * Queries hand out copies taken under the lock, so callers can use them after it is released.
 */
#include "platform/voice/VoiceServiceBase.h"

namespace voice {

void VoiceServiceBase::InitializePlatform(VoiceCompletion done) {
    done(VoiceResult::Ok());
}
void VoiceServiceBase::SignInAnonymously(VoiceCompletion done) {
    done(VoiceResult::Ok());
}

bool VoiceServiceBase::IsLoggedIn() const {
    return Locked(m_loggedIn);
}

ActiveChannels VoiceServiceBase::GetActiveChannels() const {
    // The map is copied but its participants are shared pointers, so later mute and speech reports
    // show through the copy.
    return Locked(m_channels);
}

void VoiceServiceBase::JoinGroupChannel(std::string name, ChatCapability, VoiceCompletion done) {
    Join(std::move(name), false, std::move(done));
}

void VoiceServiceBase::JoinEchoChannel(std::string name, ChatCapability, VoiceCompletion done) {
    Join(std::move(name), true, std::move(done));
}

VoiceResult VoiceServiceBase::Allow(DeviceSetting, const std::string&) {
    return VoiceResult::Ok();
}
void VoiceServiceBase::Changed(DeviceSetting) {}

// The lock spans all three steps, so no other thread can alter the setting between the question
// and the change. A refusal from Allow or from apply returns early, and Changed is then not told.
template <class Apply>
VoiceResult VoiceServiceBase::Change(DeviceSetting setting, const std::string& call, Apply apply) {
    std::lock_guard lock(m_lock);
    if (VoiceResult allowed = Allow(setting, call); !allowed) return allowed;
    if (VoiceResult applied = apply(); !applied) return applied;
    Changed(setting);
    return VoiceResult::Ok();
}

VoiceResult VoiceServiceBase::SetTransmission(std::optional<std::string> channel) {
    return Change(DeviceSetting::Transmission, "transmit " + channel.value_or("-"), [&] {
        // No channel passes this check and clears the transmission; Allow has then been asked
        // about "transmit -".
        if (channel && !m_channels.contains(*channel)) return VoiceResult::Fail("not in channel");
        m_transmission = std::move(channel);
        return VoiceResult::Ok();
    });
}

VoiceResult VoiceServiceBase::SetInputDeviceVolume(int dB) {
    // Allow sees the volume as requested, not as stored: 20 is asked as "input volume 20" but kept
    // as 0.
    return Change(DeviceSetting::InputVolume, "input volume " + std::to_string(dB), [&] {
        m_inputVolume = ClampVolume(dB);
        return VoiceResult::Ok();
    });
}

VoiceResult VoiceServiceBase::SetOutputDeviceVolume(int dB) {
    return Change(DeviceSetting::OutputVolume, "output volume " + std::to_string(dB), [&] {
        m_outputVolume = ClampVolume(dB);
        return VoiceResult::Ok();
    });
}

VoiceResult VoiceServiceBase::MuteInputDevice(bool muted) {
    return Change(DeviceSetting::MuteInput, muted ? "mute input" : "unmute input", [&] {
        m_inputMuted = muted;
        return VoiceResult::Ok();
    });
}

VoiceResult VoiceServiceBase::MuteOutputDevice(bool muted) {
    return Change(DeviceSetting::MuteOutput, muted ? "mute output" : "unmute output", [&] {
        m_outputMuted = muted;
        return VoiceResult::Ok();
    });
}

VoiceResult VoiceServiceBase::EnableAcousticEchoCancellation() {
    return Change(DeviceSetting::EchoCancellation, "echo cancellation", [] { return VoiceResult::Ok(); });
}

std::vector<std::string> VoiceServiceBase::ChannelNames() const {
    std::lock_guard lock(m_lock);
    std::vector<std::string> names;
    for (const auto& [name, participants] : m_channels)
        names.push_back(name);
    return names;
}

void VoiceServiceBase::DropChannel(const std::string& name) {
    std::lock_guard lock(m_lock);
    m_channels.erase(name);
    // An empty m_transmission never equals a name, so dropping a channel while sending to none
    // changes nothing here.
    if (m_transmission == name) m_transmission.reset();
}

void VoiceServiceBase::DropChannels() {
    std::lock_guard lock(m_lock);
    m_channels.clear();
    m_transmission.reset();
}

ParticipantPtr VoiceServiceBase::FindParticipant(const std::string& channel,
                                                 const std::string& displayName) const {
    std::lock_guard lock(m_lock);
    const auto it = m_channels.find(channel);
    if (it == m_channels.end()) return nullptr;
    // The returned pointer shares ownership, so the participant outlives the lock and even the
    // dropping of its channel.
    for (const auto& p : it->second)
        if (p->DisplayName() == displayName) return p;
    return nullptr;
}

}  // namespace voice
