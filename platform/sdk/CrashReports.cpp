/*
 * Keeps one process-wide flag that decides how an uncaught exception is labelled in the SDK log.
 * The flag is read at report time, so lines already recorded keep their label.
 */
#include "platform/sdk/CrashReports.h"

#include "platform/sdk/SdkRecorder.h"

namespace sdk {
namespace {
bool s_fatal = false;
}

void CrashReports::SetReportUncaughtExceptionsAsFatal(bool value) {
    s_fatal = value;
    SdkRecorder::Record(std::string("crash.fatal_uncaught ") + (value ? "true" : "false"));
}

bool CrashReports::ReportUncaughtExceptionsAsFatal() noexcept {
    return s_fatal;
}

void CrashReports::ReportUncaught(const std::string& what) {
    SdkRecorder::Record((s_fatal ? "crash.fatal " : "crash.nonfatal ") + what);
}

void CrashReports::Reset() {
    s_fatal = false;
}

}  // namespace sdk
