#pragma once
// The simulation's log. Messages use positional "{0}" placeholders; the destination is a sink callback
// (stderr until one is set). Logging never changes the match.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lockstep {

enum class LogLevel { Info, Warn, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    /// Replaces the sink for the whole process; an empty sink restores stderr.
    static void SetSink(Sink sink);

    template <class... Args>
    static void Info(std::string_view format, const Args&... args) {
        Write(LogLevel::Info, format, {ToText(args)...});
    }
    template <class... Args>
    static void Warn(std::string_view format, const Args&... args) {
        Write(LogLevel::Warn, format, {ToText(args)...});
    }
    template <class... Args>
    static void Error(std::string_view format, const Args&... args) {
        Write(LogLevel::Error, format, {ToText(args)...});
    }

    /// Replaces "{n}" with the n-th argument; a placeholder without an argument stays as written.
    static std::string Format(std::string_view format, const std::vector<std::string>& args);

private:
    static void Write(LogLevel level, std::string_view format, const std::vector<std::string>& args);

    static std::string ToText(std::string_view s) { return std::string(s); }
    static std::string ToText(const char* s) { return s ? std::string(s) : std::string(); }
    static std::string ToText(const std::string& s) { return s; }
    static std::string ToText(bool b) { return b ? "True" : "False"; }
    template <class T>
    requires std::is_arithmetic_v<T>
    static std::string ToText(T v) { return std::to_string(v); }
};

}  // namespace lockstep
