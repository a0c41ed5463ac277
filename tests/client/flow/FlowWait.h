#pragma once
// Waits for the client's flow in tests: frames are stepped on the headless driver while the sockets
// of the local peers run in real time, so every wait has a wall-clock deadline.

#include <chrono>
#include <functional>
#include <thread>

#include "platform/engine/HeadlessDriver.h"

namespace client::test {

/// Steps frames (then `each`, when given) until `done` holds; false when `seconds` pass first.
template <class F>
bool StepUntil(engine::HeadlessDriver& driver, F&& done, int seconds = 10,
               const std::function<void()>& each = {}) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        driver.Step();
        if (each) each();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace client::test
