#pragma once
// The engine's log. Messages are kept in the current world (tests read them) and written to
// standard error unless muted.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType { Info, Warning, Error, Exception };

struct LogEntry {
    LogType type;
    std::string message;
};

class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Exception(std::string_view message);
    static void Write(LogType type, std::string_view message);

    // The latest entries; the oldest half goes once kMaxEntries are kept.
    static constexpr std::size_t kMaxEntries = 4096;
    std::vector<LogEntry> m_entries;
    bool m_echo = true;
};

}  // namespace engine
