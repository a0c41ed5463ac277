#pragma once
// The voice session machine on the loopback voice service: the screen framework's scene (for the
// touch-blocking overlay and the settings store), the main-thread dispatcher, a recording permission
// layer, a recording volume duck, and a second loopback member to share channels with. Frames are
// stepped by hand and the machine's states are traced as they change.

#include <memory>
#include <string>
#include <vector>

#include "client/foundation/MainThreadDispatcher.h"
#include "client/services/PlatformPermission_Android.h"
#include "client/services/VoiceChatManager.h"
#include "platform/voice/DevicePermissions.h"
#include "platform/voice/LoopbackVoiceService.h"
#include "tests/client/foundation/ui/PopupFixture.h"

namespace client::test {

class RecordingDuck final : public IVoiceChatVolumeDuck {
public:
    std::vector<float> factors;
    void SetVoiceChatDuck(float factor) override { factors.push_back(factor); }
    float Current() const { return factors.empty() ? 1.0f : factors.back(); }
};

// The service outlives the scene that holds the manager.
struct VoiceHub {
    voice::LoopbackVoiceHub hub;
    std::shared_ptr<voice::LoopbackVoiceService> service = std::make_shared<voice::LoopbackVoiceService>(hub);
};

class VoiceChatFixture : public VoiceHub, public PopupFixture {
public:
    static constexpr std::int64_t kPid = 1001;

    VoiceChatFixture() {
        // Like a remote service, this one completes its work at the earliest one frame later.
        service->SetDefaultScript(voice::VoiceScript::Deferred());
        PlatformPermission_Android::Reset();
        voice::IDevicePermissions::SetCurrent(&permissions);
        permissions.authorized[std::string(PlatformPermission_Android::permissionTypeString[0])] = true;
        managers->AddComponent<MainThreadDispatcher>();
        engine::GameObject* go = engine::GameObject::Create("_VoiceChatManager");
        manager = go->AddComponent<VoiceChatManager>();
        manager->SetVoiceService(service);
        manager->SetVolumeDuck(&duck);
        manager->onChangeVoiceChatConnectingState.Add(
            [this](VoiceChatManager::VoiceChatConnectingState s) { connecting.push_back(s); });
    }
    ~VoiceChatFixture() {
        voice::IDevicePermissions::SetCurrent(nullptr);
        PlatformPermission_Android::Reset();
    }

    // Init, the start-up step and the first hand-over: the machine waits in None.
    void Start(const std::string& channel = "AB12") {
        manager->Init();
        manager->SetupAccountInfo(kPid);
        manager->SetupReservedChannel(channel);
        Frames(1);
    }

    // Steps frames, tracing the state at the start and the end of each. Before each frame the
    // service completes what it was asked, unless the test holds it.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            Trace();
            if (autoPump) service->Pump();
            driver.Step();
            Trace();
        }
    }
    void Seconds(double seconds) {
        const double end = driver.GetClock().Now() + seconds - 1e-9;
        while (driver.GetClock().Now() < end)
            Frames(1);
    }
    // States seen since the last call, as numbers, each change once.
    std::vector<SessionState> TakeTrace() {
        Trace();
        auto out = std::move(trace);
        trace.clear();
        return out;
    }
    void Trace() {
        const SessionState now = manager->CurrentSessionState();
        if (trace.empty() || trace.back() != now) trace.push_back(now);
    }
    SessionState State() const { return manager->CurrentSessionState(); }
    VoiceChatSessionStateSharedData& SharedData() const { return *manager->SharedData(); }
    int CallCount(const std::string& prefix) const {
        int n = 0;
        for (const std::string& call : service->Calls())
            if (call.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    // Reaches Runtime in the given channel by the ordinary path.
    void Connect(bool echo = false) {
        manager->StartVoiceChating(echo);
        Frames(5);
    }

    voice::RecordingPermissions permissions;
    RecordingDuck duck;
    bool autoPump = true;
    VoiceChatManager* manager = nullptr;
    std::vector<SessionState> trace;
    std::vector<VoiceChatManager::VoiceChatConnectingState> connecting;
};

}  // namespace client::test
