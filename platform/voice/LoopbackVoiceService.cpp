/*
 * Runs voice services inside one process: those sharing a hub see each other's joins, leaves,
 * speech and mute state. Asynchronous operations go through Complete, which logs the call and, as
 * its script says, fails it, runs it at once or queues it for Pump. Work on channels goes on to
 * the hub, which updates the members' lists and then raises their signals. Locks are taken hub
 * first, then service; completions and the hub's participant signals run after they are released.
 */
#include "platform/voice/LoopbackVoiceService.h"

#include <algorithm>

#include "platform/voice/VoiceWire.h"

namespace voice {

namespace {

void Raise(const VoiceSignal<std::string, ParticipantPtr>& signal,
           const std::vector<std::pair<std::string, ParticipantPtr>>& list) {
    for (const auto& [channel, participant] : list)
        signal(channel, participant);
}

}  // namespace

// --- hub ---------------------------------------------------------------------------------------

void LoopbackVoiceHub::Join(LoopbackVoiceService& service, const std::string& channel, bool echo) {
    // Each member holds its own participant objects. When a third service joins a group of two,
    // each existing member gets one for the newcomer, and the newcomer gets one for each of them
    // and one for itself: five objects with five source numbers. The caller must have checked that
    // the service is not in the channel yet.
    std::vector<std::pair<LoopbackVoiceService*, ParticipantPtr>> toOthers;
    std::vector<std::pair<std::string, ParticipantPtr>> toSelf;
    {
        std::lock_guard lock(m_lock);
        std::lock_guard own(service.m_lock);
        std::vector<ParticipantPtr>& mine = service.m_channels[channel];
        service.m_echo[channel] = echo;
        // An echo channel has no group: the service meets only itself there, even if others use
        // the same name.
        if (!echo) {
            auto& members = m_groups[channel];
            for (LoopbackVoiceService* other : members) {
                std::lock_guard theirs(other->m_lock);
                auto joined = std::make_shared<VoiceParticipant>(service.m_displayName, ++m_nextSource);
                other->m_channels[channel].push_back(joined);
                toOthers.emplace_back(other, joined);
                auto existing = std::make_shared<VoiceParticipant>(other->m_displayName, ++m_nextSource);
                existing->ReportMuted(other->m_inputMuted);
                mine.push_back(existing);
            }
            // Added after the loop, which would otherwise lock the newcomer a second time and
            // introduce it to itself.
            members.push_back(&service);
        }
        auto self = std::make_shared<VoiceParticipant>(service.m_displayName, ++m_nextSource);
        self->ReportMuted(service.m_inputMuted);
        mine.push_back(self);
        for (const auto& p : mine)
            toSelf.emplace_back(channel, p);
    }
    // Raised with no lock held, so that handlers may call the hub or a service. The newcomer hears
    // of the existing members, then of itself; the others hear of the newcomer last.
    Raise(service.ParticipantAddedToChannel, toSelf);
    for (const auto& [other, participant] : toOthers)
        other->ParticipantAddedToChannel(channel, participant);
}

void LoopbackVoiceHub::Leave(LoopbackVoiceService& service, const std::string& channel) {
    std::vector<std::pair<LoopbackVoiceService*, ParticipantPtr>> removed;
    {
        std::lock_guard lock(m_lock);
        std::lock_guard own(service.m_lock);
        service.DropChannel(channel);
        service.m_echo.erase(channel);
        auto group = m_groups.find(channel);
        // An echo channel ends here: its own entry is already dropped and no other service has to
        // hear of it.
        if (group == m_groups.end()) return;
        // Must precede the loop, which locks each remaining member while the leaver's lock is
        // already held.
        std::erase(group->second, &service);
        for (LoopbackVoiceService* other : group->second) {
            std::lock_guard theirs(other->m_lock);
            auto& list = other->m_channels[channel];
            for (auto it = list.begin(); it != list.end(); ++it)
                if ((*it)->DisplayName() == service.m_displayName) {
                    // Keeps the participant alive for the signal after the list lets go of it. One
                    // entry goes per remaining member, the first with the leaver's display name.
                    removed.emplace_back(other, *it);
                    list.erase(it);
                    break;
                }
        }
        if (group->second.empty()) m_groups.erase(group);
    }
    for (const auto& [other, participant] : removed)
        other->ParticipantRemovedFromChannel(channel, participant);
}

void LoopbackVoiceHub::Detach(LoopbackVoiceService& service) {
    // Names are collected first because Leave takes the hub lock itself and may erase the group
    // being walked.
    std::vector<std::string> channels;
    {
        std::lock_guard lock(m_lock);
        for (const auto& [name, members] : m_groups)
            if (std::find(members.begin(), members.end(), &service) != members.end())
                channels.push_back(name);
    }
    for (const std::string& name : channels)
        Leave(service, name);
    std::lock_guard lock(m_lock);
    m_services.erase(&service);
}

void LoopbackVoiceHub::ReportSpeech(const std::string& displayName, bool speaking) {
    // A speaker has a separate participant in each member's list, its own included, so every one
    // with the name is gathered. They are told after the locks are released, and the shared
    // pointers keep them alive until then.
    std::vector<ParticipantPtr> found;
    {
        std::lock_guard lock(m_lock);
        for (LoopbackVoiceService* service : m_services) {
            std::lock_guard own(service->m_lock);
            for (const auto& [channel, list] : service->m_channels)
                for (const auto& p : list)
                    if (p->DisplayName() == displayName) found.push_back(p);
        }
    }
    for (const auto& p : found)
        p->ReportSpeech(speaking);
}

void LoopbackVoiceHub::ReportMuted(const std::string& displayName, bool muted) {
    std::lock_guard lock(m_lock);
    for (LoopbackVoiceService* service : m_services) {
        std::lock_guard own(service->m_lock);
        for (const auto& [channel, list] : service->m_channels)
            for (const auto& p : list)
                if (p->DisplayName() == displayName) p->ReportMuted(muted);
    }
}

std::vector<std::string> LoopbackVoiceHub::Members(const std::string& channel) const {
    std::lock_guard lock(m_lock);
    std::vector<std::string> out;
    if (auto it = m_groups.find(channel); it != m_groups.end())
        for (const LoopbackVoiceService* s : it->second)
            out.push_back(s->m_displayName);
    return out;
}

// --- service -----------------------------------------------------------------------------------

LoopbackVoiceService::LoopbackVoiceService(LoopbackVoiceHub& hub) : m_hub(hub) {
    // The hub keeps a plain pointer until the destructor detaches it, so the hub must outlive the
    // service.
    std::lock_guard lock(hub.m_lock);
    hub.m_services.insert(this);
}

LoopbackVoiceService::~LoopbackVoiceService() {
    m_hub.Detach(*this);
}

void LoopbackVoiceService::Script(VoiceOp op, VoiceScript script) {
    std::lock_guard lock(m_lock);
    m_scripts[op] = std::move(script);
}

void LoopbackVoiceService::SetDefaultScript(VoiceScript script) {
    std::lock_guard lock(m_lock);
    m_default = std::move(script);
}

void LoopbackVoiceService::SetLoginLeavesLoggedOut(bool value) {
    std::lock_guard lock(m_lock);
    m_loginLeavesLoggedOut = value;
}

int LoopbackVoiceService::Pump() {
    int ran = 0;
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(m_lock);
            if (m_deferred.empty()) return ran;
            // Taken off the queue before it runs, and run unlocked, so a step may queue more or
            // call Pump itself. Steps queued meanwhile run in the same call: a deferred login
            // whose completion starts a deferred join makes Pump return 2.
            next = std::move(m_deferred.front());
            m_deferred.pop_front();
        }
        next();
        ++ran;
    }
}

std::size_t LoopbackVoiceService::DeferredCount() const {
    std::lock_guard lock(m_lock);
    return m_deferred.size();
}

std::vector<std::string> LoopbackVoiceService::Calls() const {
    return Locked(m_calls);
}

void LoopbackVoiceService::ClearCalls() {
    std::lock_guard lock(m_lock);
    m_calls.clear();
}

bool LoopbackVoiceService::Initialized() const {
    return Locked(m_initialized);
}
std::optional<std::string> LoopbackVoiceService::Transmission() const {
    return Locked(m_transmission);
}
bool LoopbackVoiceService::InputMuted() const {
    return Locked(m_inputMuted);
}
bool LoopbackVoiceService::OutputMuted() const {
    return Locked(m_outputMuted);
}
int LoopbackVoiceService::InputVolume() const {
    return Locked(m_inputVolume);
}
int LoopbackVoiceService::OutputVolume() const {
    return Locked(m_outputVolume);
}

void LoopbackVoiceService::LoseChannel(const std::string& name) {
    // Drops only this service's own entry: the hub's group and the other members' lists stay as
    // they are, and no signal is raised. LeaveChannel for the name then fails with "not in
    // channel".
    std::lock_guard lock(m_lock);
    m_channels.erase(name);
}

// The caller holds m_lock. A positive times counts down, so a script with 2 serves two calls and
// is then erased; with 0 it stays until replaced. The copy is made first because the erase
// destroys the original.
std::optional<VoiceScript> LoopbackVoiceService::TakeScript(VoiceOp op) {
    auto it = m_scripts.find(op);
    if (it == m_scripts.end()) return std::nullopt;
    VoiceScript script = it->second;
    if (it->second.times > 0 && --it->second.times == 0) m_scripts.erase(it);
    return script;
}

void LoopbackVoiceService::Complete(VoiceOp op, std::string call, std::function<VoiceResult()> work,
                                    VoiceCompletion done) {
    std::optional<VoiceScript> script;
    {
        std::lock_guard lock(m_lock);
        m_calls.push_back(std::move(call));
        script = TakeScript(op);
        if (!script) script = m_default;
    }
    // The work is skipped, so a scripted failure changes no state, though the call is already
    // logged.
    if (script && script->kind == VoiceScript::Kind::Fail) {
        if (done) done(VoiceResult::Fail(script->error));
        return;
    }
    // Work checks and changes state when it runs, not when it was requested: a deferred join looks
    // at the login during Pump. It must run unlocked because it takes m_lock itself.
    auto finish = [work = std::move(work), done = std::move(done)] {
        const VoiceResult result = work ? work() : VoiceResult::Ok();
        if (done) done(result);
    };
    if (!script || script->kind == VoiceScript::Kind::Immediate) return finish();
    std::lock_guard lock(m_lock);
    m_deferred.push_back(std::move(finish));
}

// Device settings answer at once, so only a Fail script has an effect; one of another kind is used
// up and the setting is allowed. The default script is not consulted here.
VoiceResult LoopbackVoiceService::Allow(DeviceSetting setting, const std::string& call) {
    const VoiceOp op = [setting] {
        switch (setting) {
            case DeviceSetting::Transmission:
                return VoiceOp::SetTransmission;
            case DeviceSetting::InputVolume:
                return VoiceOp::InputVolume;
            case DeviceSetting::OutputVolume:
                return VoiceOp::OutputVolume;
            case DeviceSetting::MuteInput:
                return VoiceOp::MuteInput;
            case DeviceSetting::MuteOutput:
                return VoiceOp::MuteOutput;
            case DeviceSetting::EchoCancellation:
                break;
        }
        return VoiceOp::EchoCancellation;
    }();
    std::lock_guard lock(m_lock);
    m_calls.push_back(call);
    if (auto script = TakeScript(op); script && script->kind == VoiceScript::Kind::Fail)
        return VoiceResult::Fail(script->error);
    return VoiceResult::Ok();
}

void LoopbackVoiceService::InitializePlatform(VoiceCompletion done) {
    Complete(VoiceOp::InitializePlatform, "initialize platform", {}, std::move(done));
}

void LoopbackVoiceService::SignInAnonymously(VoiceCompletion done) {
    Complete(VoiceOp::SignIn, "sign in", {}, std::move(done));
}

void LoopbackVoiceService::InitializeVoice(VoiceCompletion done) {
    Complete(
        VoiceOp::InitializeVoice, "initialize voice",
        [this] {
            std::lock_guard lock(m_lock);
            m_initialized = true;
            return VoiceResult::Ok();
        },
        std::move(done));
}

void LoopbackVoiceService::Login(LoginOptions options, VoiceCompletion done) {
    const std::string name = options.displayName;
    Complete(
        VoiceOp::Login, "login " + name,
        [this, name] {
            std::lock_guard lock(m_lock);
            m_displayName = name;
            // Lets a login report success and still leave the service logged out, after which Join
            // fails with "not logged in".
            m_loggedIn = !m_loginLeavesLoggedOut;
            return VoiceResult::Ok();
        },
        std::move(done));
}

void LoopbackVoiceService::Logout(VoiceCompletion done) {
    Complete(
        VoiceOp::Logout, "logout",
        [this] {
            // Channels are left while m_lock is free, since the hub takes it, and the other
            // members hear of each departure before the login ends.
            for (const std::string& name : ChannelNames())
                m_hub.Leave(*this, name);
            std::lock_guard lock(m_lock);
            m_loggedIn = false;
            return VoiceResult::Ok();
        },
        std::move(done));
}

void LoopbackVoiceService::Join(std::string name, bool echo, VoiceCompletion done) {
    Complete(
        echo ? VoiceOp::JoinEcho : VoiceOp::JoinGroup,
        std::string(echo ? "join echo " : "join group ") + name,
        [this, name, echo] {
            {
                // This scope ends before the hub is called: the hub locks itself and then this
                // service, so holding the lock here would take it twice and reverse the order.
                std::lock_guard lock(m_lock);
                if (!m_loggedIn) return VoiceResult::Fail("not logged in");
                if (!wire::IsValidChannelName(name, echo)) return VoiceResult::Fail("invalid channel name");
                if (m_channels.contains(name)) return VoiceResult::Fail("already in channel");
            }
            m_hub.Join(*this, name, echo);
            return VoiceResult::Ok();
        },
        std::move(done));
}

void LoopbackVoiceService::LeaveChannel(std::string name, VoiceCompletion done) {
    Complete(
        VoiceOp::Leave, "leave " + name,
        [this, name] {
            {
                std::lock_guard lock(m_lock);
                if (!m_channels.contains(name)) return VoiceResult::Fail("not in channel");
            }
            m_hub.Leave(*this, name);
            return VoiceResult::Ok();
        },
        std::move(done));
}

// Having no channels counts as success, unlike LeaveChannel with a name that is not joined.
void LoopbackVoiceService::LeaveAllChannels(VoiceCompletion done) {
    Complete(
        VoiceOp::LeaveAll, "leave all",
        [this] {
            for (const std::string& name : ChannelNames())
                m_hub.Leave(*this, name);
            return VoiceResult::Ok();
        },
        std::move(done));
}

}  // namespace voice
