/*
 * Imitates an SDK start with two process-wide flags, one for the state and one for the scripted
 * outcome.
 */
#include "platform/sdk/Social.h"

#include "platform/sdk/SdkRecorder.h"

namespace sdk {
namespace {
bool s_initialized = false;
bool s_initSucceeds = true;
}  // namespace

bool Social::IsInitialized() noexcept {
    return s_initialized;
}

void Social::Init(const std::function<void()>& done) {
    SdkRecorder::Record("social.init");
    if (s_initSucceeds) s_initialized = true;
    // Runs after a failed start too, so the callback must ask IsInitialized for the outcome.
    if (done) done();
}

void Social::ActivateApp() {
    SdkRecorder::Record("social.activate_app");
}

void Social::SetInitSucceeds(bool value) noexcept {
    s_initSucceeds = value;
}

void Social::Reset() {
    s_initialized = false;
    s_initSucceeds = true;
}

}  // namespace sdk
