#pragma once
// Questions to the platform about the device and installed apps.

#include <array>
#include <string>
#include <string_view>

namespace client {

class AppUtility {
public:
    // Asks the maker's Android helper whether the package is installed.
    static bool IsAppInstalled(std::string_view checkAppString);
    static std::string GetSystemLanguage() { return "English"; }
    static std::array<float, 4> GetEdgeInsets() { return {0, 0, 0, 0}; }
};

}  // namespace client
