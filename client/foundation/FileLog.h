#pragma once
// The match file log. It keeps its file name and writes nothing.

#include <cstdint>
#include <string>
#include <string_view>

namespace client {

class FileLog {
public:
    // The engine's temporary cache folder followed by "/log.txt", fixed at first use.
    static const std::string& fileUrl();
    static void Clear(std::int64_t /*pid*/) {}
    static void CreateLog(std::int64_t /*matchID*/, std::int64_t /*pid*/) {}
    static void WriteLog(std::string_view /*log*/) {}
};

}  // namespace client
