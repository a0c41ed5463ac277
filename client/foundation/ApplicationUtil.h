#pragma once
// Opening addresses on the platform.

#include <string_view>

namespace client {

class ApplicationUtil {
public:
    static void OpenURL(std::string_view url);
};

}  // namespace client
