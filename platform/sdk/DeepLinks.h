#pragma once
// The deep-link package: handlers subscribe to the app's link activations by a token. Activate()
// stands in for the platform opening the app by a link.

#include <cstdint>
#include <functional>
#include <string>

namespace sdk {

class DeepLinks {
public:
    using Handler = std::function<void(const std::string& url)>;
    using Token = std::uint64_t;
    /// Records "deeplinks.subscribe"; the token removes the handler again.
    static Token Subscribe(Handler handler);
    /// Records "deeplinks.unsubscribe"; an unknown token is ignored.
    static void Unsubscribe(Token token);
    /// Records "deeplinks.activate <url>" and calls every handler, in subscription order.
    static void Activate(const std::string& url);
    [[nodiscard]] static std::size_t HandlerCount() noexcept;
    static void Reset();
};

}  // namespace sdk
