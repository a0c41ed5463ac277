/*
 * Keeps link handlers in one process-wide list of token and handler pairs. An activation is logged
 * first and then passed to the handlers.
 */
#include "platform/sdk/DeepLinks.h"

#include <utility>
#include <vector>

#include "platform/sdk/SdkRecorder.h"

namespace sdk {
namespace {
std::vector<std::pair<DeepLinks::Token, DeepLinks::Handler>>& Handlers() {
    static std::vector<std::pair<DeepLinks::Token, DeepLinks::Handler>> handlers;
    return handlers;
}
// Reset leaves this counter alone, so a token from before a reset cannot match a handler
// subscribed after it.
DeepLinks::Token s_next = 1;
}  // namespace

DeepLinks::Token DeepLinks::Subscribe(Handler handler) {
    SdkRecorder::Record("deeplinks.subscribe");
    Handlers().emplace_back(s_next, std::move(handler));
    return s_next++;
}

void DeepLinks::Unsubscribe(Token token) {
    SdkRecorder::Record("deeplinks.unsubscribe");
    std::erase_if(Handlers(), [token](const auto& entry) { return entry.first == token; });
}

void DeepLinks::Activate(const std::string& url) {
    SdkRecorder::Record("deeplinks.activate " + url);
    // A handler may unsubscribe while it runs: call over a copy.
    const auto snapshot = Handlers();
    // Because of the copy, a handler removed during this loop still runs once more, and one added
    // during it waits for the next link.
    for (const auto& [token, handler] : snapshot)
        if (handler) handler(url);
}

std::size_t DeepLinks::HandlerCount() noexcept {
    return Handlers().size();
}

void DeepLinks::Reset() {
    Handlers().clear();
}

}  // namespace sdk
