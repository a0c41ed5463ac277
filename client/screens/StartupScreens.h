#pragma once
// The start-up screens as the client installs them: the templates of the title, the intro video,
// character creation, the terms popup and the nickname popup under their panel names, and the
// application's first scene with the splash (and, when asked, the terms popup before it).

#include <functional>
#include <string>

namespace client {

struct StartupSettings {
    /// The terms popup opens over the splash, which waits for it to close.
    bool askConsent = false;
    /// The HTTPS host of the legal texts (no trailing slash) and the extra certificate authority
    /// (PEM file) it is checked against; empty: the system's only.
    std::string legalTextHost;
    std::string legalTextCaFile;
};

class StartupScreens {
public:
    static constexpr const char* kStartupScene = "Startup";

    /// Registers the templates and the first scene, and installs the legal-text downloads.
    static void Register(const StartupSettings& settings);
    /// Where the screens report what they showed (a headless client's log); empty: nowhere.
    static void SetLog(std::function<void(const std::string&)> log);
    static void Log(const std::string& line);
};

/// The registration the client calls before the flow's bare templates are registered.
inline void RegisterStartupScreens(const StartupSettings& settings = {}) {
    StartupScreens::Register(settings);
}

}  // namespace client
