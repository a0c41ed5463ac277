// A headless run of the engine and the foundation: the scene "Main" with its managers, a persistent
// dispatcher fed from a worker thread, routines and delayed calls under a pause and a slow-down, the
// settings store and a language change, stepped frame by frame without sleeping.
//
//   engine_demo [--frames N] [--dt SECONDS]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/MainThreadDispatcher.h"
#include "client/foundation/MonoObjectSingletonInScene.h"
#include "client/foundation/TimeHelper.h"
#include "client/foundation/Utility.h"
#include "client/foundation/UtilityInvoker.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/SettingsStore.h"
#include "platform/localization/LocalizationManager.h"

namespace {

using client::LocalizeUtility;
using client::Utility;

void Say(const std::string& line) {
    std::printf("[frame %3lld t=%6.3f real=%6.3f] %s\n", static_cast<long long>(engine::Time::FrameCount()),
                static_cast<double>(engine::Time::ElapsedTime()),
                static_cast<double>(engine::Time::RealtimeSinceStartup()), line.c_str());
}

// A scene manager of "Main": counts its frames, runs a routine and shows a localised line.
class DemoManager : public client::MonoObjectSingletonInScene<DemoManager> {
public:
    void OnAwake() override { Say("DemoManager.OnAwake"); }
    void Start() override {
        Say("DemoManager.Start");
        StartCoroutine(Heartbeat());
        LocalizeUtility::ObserveLocalizeEvent(
            this, true, LocalizeUtility::Callback([] {
                Say("language: " + LocalizeUtility::LocalizeFormat("Demo_Score", 1234567));
            }));
    }
    void Update() override { ++frames; }
    int frames = 0;

private:
    engine::Routine Heartbeat() {
        for (int beat = 1; beat <= 3; ++beat) {
            co_await engine::WaitForSeconds(0.5f);
            Say(Utility::SafeStringFormat("heartbeat {0} (scaled seconds)", beat));
        }
        co_await engine::WaitForSecondsRealtime(0.25f);
        Say("a quarter of a real second later");
    }
};


constexpr const char* kUsage =
    "usage: engine_demo [options]\n"
    "  --frames N         frames to step (default 120)\n"
    "  --dt SECONDS       frame time (default 1/30)\n"
    "  --help             this text\n";

}  // namespace

int main(int argc, char** argv) {
    int frames = 120;
    float dt = 1.0f / 30.0f;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--frames") == 0 && hasValue) {
            frames = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--dt") == 0 && hasValue) {
            dt = static_cast<float>(std::atof(argv[++i]));
        } else {
            std::fprintf(stderr, "engine_demo: unknown or incomplete option %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (frames <= 0 || !(dt > 0)) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    engine::HeadlessDriver driver;
    driver.GetWorld().GetLog().m_echo = true;
    const auto folder = std::filesystem::temp_directory_path() / "engine_demo";
    engine::SettingsStore store(folder / "prefs.db");
    engine::SettingsStore::SetCurrent(&store);
    const int runs = Utility::TryGetInt("demo_runs", 0) + 1;
    Utility::TrySetInt("demo_runs", runs);

    localization::LocalizationManager::ImportCsv(
        "Keys,English [en],Korean [ko]\nDemo_Score,\"{0:N0} points\",{0:N0}점\n");

    // Start-up touches the dispatcher once on the main thread, before any worker posts to it.
    client::MainThreadDispatcher::Instance();
    engine::SceneManager::Register("Main", [](engine::Scene&) {
        engine::GameObject::Create("Managers")->AddComponent<DemoManager>();
        engine::GameObject::Create("UI Root");
    });
    engine::SceneManager::LoadScene("Main");
    Say(Utility::SafeStringFormat("run {0} of this demo on this machine; store at {1}", runs,
                                  (folder / "prefs.db").string()));

    std::thread worker([] {
        for (int i = 1; i <= 3; ++i)
            client::MainThreadDispatcher::DispatchMethod(
                [i] { Say(Utility::SafeStringFormat("worker result {0}", i)); });
    });
    worker.join();  // the posts wait in the queue until the first frame drains it

    DemoManager* manager = DemoManager::Instance();
    client::UtilityInvoker::Invoke(
        manager, [] { Say("delayed call after 1 s of scaled time"); }, 1.0f, "");
    for (int f = 1; f <= frames; ++f) {
        if (f == frames / 4) {
            client::TimeHelper::Pause();
            Say("paused: scaled waits hold, real ones go on");
        } else if (f == frames / 2) {
            client::TimeHelper::Resume();
            client::TimeHelper::SlowTime(0.5f, 0.1f, 1.0f);
            Say("resumed at half speed");
        } else if (f == 3 * frames / 4) {
            client::TimeHelper::Reset();
            localization::LocalizationManager::SetCurrentLanguage("Korean");
        }
        driver.Step(dt);
    }
    Say(Utility::SafeStringFormat("done: {0} frames, the manager updated {1} times", frames,
                                  manager->frames));
    engine::SettingsStore::SetCurrent(nullptr);
    return 0;
}
