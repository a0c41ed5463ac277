#pragma once
// The analytics SDK's crash reporter: whether uncaught exceptions count as fatal, and the report of
// one. This layer records the reports and sends nothing.

#include <string>

namespace sdk {

class CrashReports {
public:
    /// Records "crash.fatal_uncaught <true|false>".
    static void SetReportUncaughtExceptionsAsFatal(bool value);
    [[nodiscard]] static bool ReportUncaughtExceptionsAsFatal() noexcept;
    /// Records "crash.fatal <what>" when uncaught exceptions are reported as fatal, else
    /// "crash.nonfatal <what>".
    static void ReportUncaught(const std::string& what);
    static void Reset();
};

}  // namespace sdk
