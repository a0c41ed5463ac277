/*
 * Expands the placeholders of a message, then hands the text to one process-wide sink, or to
 * stderr while none is set, with a mutex guarding the stored sink.
 */
#include "platform/lockstep/Log.h"

#include <cstdio>
#include <mutex>

namespace lockstep {

namespace {
// A function-local static is built on first use, so logging works even from another file's static
// initialisers.
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
}  // namespace

void Log::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    CurrentSink() = std::move(sink);
}

// Scans once and never rescans inserted text, so an argument that itself contains "{0}" comes out
// unchanged.
std::string Log::Format(std::string_view format, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size());
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '{') {
            size_t close = format.find('}', i);
            if (close != std::string_view::npos && close > i + 1) {
                size_t index = 0;
                bool digits = true;
                for (size_t k = i + 1; k < close; ++k) {
                    // The cap on index ends a long run of digits before the multiplication could
                    // overflow.
                    if (format[k] < '0' || format[k] > '9' || index > 1000) {
                        digits = false;
                        break;
                    }
                    index = index * 10 + static_cast<size_t>(format[k] - '0');
                }
                if (digits && index < args.size()) {
                    out += args[index];
                    i = close;
                    continue;
                }
            }
        }
        out += format[i];
    }
    return out;
}

void Log::Write(LogLevel level, std::string_view format, const std::vector<std::string>& args) {
    std::string text = Format(format, args);
    // Calling a copy outside the lock lets a sink log or call SetSink itself without deadlock.
    Sink sink;
    {
        std::lock_guard lock(SinkMutex());
        sink = CurrentSink();
    }
    if (sink) {
        sink(level, text);
        return;
    }
    const char* tag = level == LogLevel::Error ? "error" : (level == LogLevel::Warn ? "warn" : "info");
    std::fprintf(stderr, "[%s] %s\n", tag, text.c_str());
}

}  // namespace lockstep
