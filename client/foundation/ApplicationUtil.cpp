/*
 * Passes a URL to the engine to open, ignoring an empty one.
 */
#include "client/foundation/ApplicationUtil.h"

#include "platform/engine/Application.h"

namespace client {

void ApplicationUtil::OpenURL(std::string_view url) {
    if (!url.empty()) engine::Application::OpenURL(std::string(url));
}

}  // namespace client
