/*
 * Funnels the four severity calls into Write, which stores the message in the current world, if
 * there is one, and may echo it to standard error.
 */
#include "platform/engine/Log.h"

#include <cstdio>

#include "platform/engine/World.h"

namespace engine {

void Log::Write(LogType type, std::string_view message) {
    // Indexed by LogType, so the order must match the enum.
    static constexpr const char* kPrefix[] = {"", "warning: ", "error: ", "exception: "};
    World* world = World::CurrentOrNull();
    if (world) {
        auto& entries = world->GetLog().m_entries;
        // Dropping half at once keeps the costly front erase rare: 4096 entries become 2048, then
        // 2049 with the new one.
        if (entries.size() >= kMaxEntries) entries.erase(entries.begin(), entries.begin() + kMaxEntries / 2);
        entries.push_back({type, std::string(message)});
    }
    // With no world there is nowhere to store the message, so it is printed regardless. The
    // explicit length is needed because a string_view need not end in a null.
    if (!world || world->GetLog().m_echo)
        std::fprintf(stderr, "%s%.*s\n", kPrefix[static_cast<int>(type)], static_cast<int>(message.size()),
                     message.data());
}

void Log::Info(std::string_view message) {
    Write(LogType::Info, message);
}
void Log::Warning(std::string_view message) {
    Write(LogType::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(LogType::Error, message);
}
void Log::Exception(std::string_view message) {
    Write(LogType::Exception, message);
}

}  // namespace engine
