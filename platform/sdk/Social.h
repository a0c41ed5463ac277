#pragma once
// The social SDK: initialised once with a completion callback, then told of the app's activation.
// This layer records the calls and sends nothing.

#include <functional>

namespace sdk {

class Social {
public:
    [[nodiscard]] static bool IsInitialized() noexcept;
    /// Records "social.init", initialises (unless initialisation is set to fail) and calls `done`.
    static void Init(const std::function<void()>& done);
    /// Records "social.activate_app".
    static void ActivateApp();
    /// Whether later Init calls succeed (tests).
    static void SetInitSucceeds(bool value) noexcept;
    static void Reset();
};

}  // namespace sdk
