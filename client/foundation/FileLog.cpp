/*
 * Builds the path in a function-local static, whose first initialisation C++ makes thread-safe.
 */
#include "client/foundation/FileLog.h"

#include "platform/engine/Application.h"

namespace client {

const std::string& FileLog::fileUrl() {
    static const std::string url = engine::Application::TemporaryCachePath() + "/log.txt";
    return url;
}

}  // namespace client
