#pragma once
// The application and the device it runs on: folders, device facts, the quit request, opened
// addresses and the run settings that the start-up sets. Facts are plain values that the host (or a
// test) fills in.

#include <string>
#include <vector>

namespace engine {

struct DeviceFacts {
    std::string platform = "Android";
    std::string deviceModel = "headless";
    std::string operatingSystem = "headless";
    std::string deviceUniqueIdentifier = "00000000000000000000000000000000";
    int systemMemorySize = 4096;  // MB
    std::string systemLanguage = "English";
    std::string temporaryCachePath = "/tmp/partygame/cache";
    std::string persistentDataPath = "/tmp/partygame/data";
    // The screen in pixels; headless it keeps a phone's landscape size, never 0.
    int screenWidth = 1920;
    int screenHeight = 1080;
};

class Application {
public:
    static DeviceFacts& Device();
    static const std::string& TemporaryCachePath();
    static const std::string& PersistentDataPath();
    static bool IsPlaying();
    static bool IsFocused();
    // Asks the host to quit after the current frame; the request is only recorded headless.
    static void Quit();
    static bool QuitRequested();
    // Asks the platform to open an address; headless, the address is recorded.
    static void OpenURL(std::string url);
    static const std::vector<std::string>& OpenedURLs();

    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
    static bool RunInBackground();
    static void SetRunInBackground(bool run);

    DeviceFacts m_device;
    bool m_focused = true;
    bool m_quitRequested = false;
    std::vector<std::string> m_openedUrls;  // the latest few
    static constexpr std::size_t kMaxOpenedUrls = 64;
    int m_targetFrameRate = -1;
    bool m_runInBackground = false;
};

}  // namespace engine
