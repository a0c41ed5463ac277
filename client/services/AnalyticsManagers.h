#pragma once
// The client's side of the attribution, analytics (with its crash reporter) and social SDKs: each
// starts its SDK on its first frame, and the game flow reports registration, login and the finished
// tutorial match through them. The SDK layers record and send nothing off the device.

#include <cstdint>
#include <string_view>

#include "client/flow/FlowServices.h"
#include "client/foundation/MonoSingleton.h"

namespace client {

class AdjustManager : public MonoSingleton<AdjustManager> {
public:
    static constexpr std::string_view kAppToken = "k7qmw3tdp5ra";
    static constexpr std::string_view kEventRegistered = "p9dx2e";
    static constexpr std::string_view kEventLogin = "m4tz7b";
    static constexpr std::string_view kEventTutorialCompleted = "w6ck3r";

    void Start() override { InitializeAdjust(); }
    void InitializeAdjust();
    // Each tracks its event with "user_id" = the account's PID in decimal.
    void SendAdjustEvent_Registered();
    void SendAdjustEvent_Login();
    void SendAdjustEvent_TutorialCompleted();
    // The same events for a PID the caller already holds.
    void SendAdjustEvent_Registered(std::int64_t pid);
    void SendAdjustEvent_Login(std::int64_t pid);
    void SendAdjustEvent_TutorialCompleted(std::int64_t pid);
};

class FirebaseManager : public MonoSingleton<FirebaseManager> {
public:
    void Start() override { InitializeFirebaseAndStartGame(); }
    /// Starts the dependency check; its result is applied on the main thread.
    void InitializeFirebaseAndStartGame();
    /// Logs "tutorial_complete" once analytics is available, else nothing.
    void SendFirebaseEvent_TutorialCompleted();
    /// Whether the check reported the dependencies available (the SDK's default app is kept).
    [[nodiscard]] bool HasApp() const noexcept { return m_hasApp; }

private:
    bool m_hasApp = false;
};

class FacebookManager : public MonoSingleton<FacebookManager> {
public:
    void Start() override;
    void FacebookInitCallback();
};

// The flow's attribution calls, served by AdjustManager.
class AttributionPlatformServices : public IPlatformServices {
public:
    void SendAdjustEvent_Registered(std::int64_t pid) override;
    void SendAdjustEvent_Login(std::int64_t pid) override;
};

/// Sets the room flow's tutorial-completed hook to the attribution event, then the analytics event.
void InstallTutorialCompletedReport();

}  // namespace client
