#pragma once
// Shared by the content tests: a scratch folder per test and a pump loop with a deadline.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

namespace content_test {

// A fresh folder below the system's temporary folder, removed with the object.
class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device device;
        m_path = std::filesystem::temp_directory_path() /
                 ("content-test-" + std::to_string(device()) + "-" + std::to_string(device()));
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Calls `step` until `done` holds or `seconds` of wall time pass; false on the deadline.
inline bool RunUntil(const std::function<void()>& step, const std::function<bool()>& done,
                     double seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        step();
    }
    return true;
}

inline std::filesystem::path ContentDir() {
    return GAME_CONTENT_DIR;
}

}  // namespace content_test
