/*
 * Passes game events to the attribution, analytics and social SDKs. Attribution events go through
 * one helper that attaches the player's PID, while analytics events wait for a dependency check
 * whose result arrives later. Replies from the SDKs reach the managers through Refs, so one that
 * comes after its manager is gone is ignored.
 */
#include "client/services/AnalyticsManagers.h"

#include <string>

#include "client/flow/AccountManager.h"
#include "client/flow/RunNetworkManager.h"
#include "client/foundation/MainThreadDispatcher.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/CrashReports.h"
#include "platform/sdk/Social.h"

namespace client {
namespace {

void Track(std::string_view token, std::int64_t pid) {
    sdk::AttributionEvent event{std::string(token)};
    event.AddCallbackParameter("user_id", std::to_string(pid));
    sdk::Attribution::TrackEvent(event);
}

// Read at each call, so an event without an explicit PID carries the one the account holds at that
// moment.
std::int64_t AccountPID() {
    return AccountManager::Instance()->PID;
}

}  // namespace

void AdjustManager::InitializeAdjust() {
    sdk::Attribution::Start({std::string(kAppToken), sdk::AttributionEnvironment::Production});
}

void AdjustManager::SendAdjustEvent_Registered() {
    SendAdjustEvent_Registered(AccountPID());
}
void AdjustManager::SendAdjustEvent_Login() {
    SendAdjustEvent_Login(AccountPID());
}
void AdjustManager::SendAdjustEvent_TutorialCompleted() {
    SendAdjustEvent_TutorialCompleted(AccountPID());
}
void AdjustManager::SendAdjustEvent_Registered(std::int64_t pid) {
    Track(kEventRegistered, pid);
}
void AdjustManager::SendAdjustEvent_Login(std::int64_t pid) {
    Track(kEventLogin, pid);
}
void AdjustManager::SendAdjustEvent_TutorialCompleted(std::int64_t pid) {
    Track(kEventTutorialCompleted, pid);
}

void FirebaseManager::InitializeFirebaseAndStartGame() {
    engine::Ref<FirebaseManager> self(this);
    // A real SDK answers from a worker thread; the result is applied in a later main-thread drain.
    sdk::Analytics::CheckAndFixDependenciesAsync([self](sdk::DependencyStatus status) {
        // The manager is looked up and m_hasApp written inside the dispatched call, so both happen
        // on the main thread.
        MainThreadDispatcher::DispatchMethod([self, status] {
            FirebaseManager* manager = self.Get();
            // Any status but Available leaves m_hasApp false, and analytics events are then
            // skipped.
            if (!manager || status != sdk::DependencyStatus::Available) return;
            if (!sdk::Analytics::DefaultInstance()) return;
            manager->m_hasApp = true;
            sdk::CrashReports::SetReportUncaughtExceptionsAsFatal(true);
        });
    });
}

void FirebaseManager::SendFirebaseEvent_TutorialCompleted() {
    if (m_hasApp) sdk::Analytics::LogEvent("tutorial_complete");
}

// Activates at once if the SDK is already initialised; otherwise activation waits for the callback
// of Init.
void FacebookManager::Start() {
    if (sdk::Social::IsInitialized())
        sdk::Social::ActivateApp();
    else
        sdk::Social::Init([self = engine::Ref<FacebookManager>(this)] {
            if (FacebookManager* manager = self.Get()) manager->FacebookInitCallback();
        });
}

void FacebookManager::FacebookInitCallback() {
    // Checked again because the callback alone does not show that initialisation succeeded.
    if (sdk::Social::IsInitialized()) sdk::Social::ActivateApp();
}

// Hands the PID on as given, without reading the account.
void AttributionPlatformServices::SendAdjustEvent_Registered(std::int64_t pid) {
    AdjustManager::Instance()->SendAdjustEvent_Registered(pid);
}

void AttributionPlatformServices::SendAdjustEvent_Login(std::int64_t pid) {
    AdjustManager::Instance()->SendAdjustEvent_Login(pid);
}

void InstallTutorialCompletedReport() {
    // Assigning replaces any hook set before. The PID is read when the hook runs, not when it is
    // installed, and the attribution event is sent even if analytics is unavailable.
    RunNetworkManager::roomHooks().SendTutorialCompleted = [] {
        AdjustManager::Instance()->SendAdjustEvent_TutorialCompleted();
        FirebaseManager::Instance()->SendFirebaseEvent_TutorialCompleted();
    };
}

}  // namespace client
