// The engine demo. By default it opens a window and draws a small scene (placeholder characters on
// a floor under a camera, a label and a button of the widget kit); with --screenshot it draws the
// same scene offscreen and writes a PNG. With --headless it runs the engine and the foundation
// without drawing: the scene "Main" with its managers, a persistent dispatcher fed from a worker
// thread, routines and delayed calls under a pause and a slow-down, the settings store and a
// language change, stepped frame by frame without sleeping.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "apps/common/CommandLine.h"
#include "apps/engine_demo/scene/DemoScene.h"
#include "client/foundation/LocalizeUtility.h"
#include "client/foundation/MainThreadDispatcher.h"
#include "client/foundation/MonoObjectSingletonInScene.h"
#include "client/foundation/TimeHelper.h"
#include "client/foundation/Utility.h"
#include "client/foundation/UtilityInvoker.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/SettingsStore.h"
#include "platform/localization/LocalizationManager.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/SdlAudioBackend.h"

namespace {

using client::LocalizeUtility;
using client::Utility;

// Puts the frame number and both engine clocks before each line, so the log shows which waits
// follow scaled time and which follow real time. The casts give printf the exact types its format
// names.
void Say(const std::string& line) {
    std::printf("[frame %3lld t=%6.3f real=%6.3f] %s\n", static_cast<long long>(engine::Time::FrameCount()),
                static_cast<double>(engine::Time::ElapsedTime()),
                static_cast<double>(engine::Time::RealtimeSinceStartup()), line.c_str());
}

// A scene manager of "Main": counts its frames, runs a routine and shows a localised line.
class DemoManager : public client::MonoObjectSingletonInScene<DemoManager> {
public:
    void OnAwake() override { Say("DemoManager.OnAwake"); }
    // The callback looks the text up each time it runs instead of keeping a string, so the same
    // score reads "1,234,567 points" in English and "1,234,567점" once the language is Korean.
    void Start() override {
        Say("DemoManager.Start");
        StartCoroutine(Heartbeat());
        LocalizeUtility::ObserveLocalizeEvent(
            this, true, LocalizeUtility::Callback([] {
                Say("language: " + LocalizeUtility::LocalizeFormat("Demo_Score", 1234567));
            }));
    }
    void Update() override { ++frames; }
    // Public because RunHeadless prints it beside the number of steps when the run ends.
    int frames = 0;

private:
    // Each co_await hands control back to the engine until the wait is over. With the default 120
    // frames of 1/30 s, 29 steps or about 0.97 s have run when the pause begins, so the first beat
    // is out and the second, due at 1 s, has to wait for the resume at frame 60.
    engine::Routine Heartbeat() {
        for (int beat = 1; beat <= 3; ++beat) {
            co_await engine::WaitForSeconds(0.5f);
            Say(Utility::SafeStringFormat("heartbeat {0} (scaled seconds)", beat));
        }
        co_await engine::WaitForSecondsRealtime(0.25f);
        Say("a quarter of a real second later");
    }
};

// Sets up settings, texts and scene before the first step, then changes time and language at fixed
// frames. The order matters: the store has to be current before the run counter is read, and the
// texts have to be imported before the manager asks for one.
int RunHeadless(int frames, float dt) {
    engine::HeadlessDriver driver;
    driver.GetWorld().GetLog().m_echo = true;
    const auto folder = std::filesystem::temp_directory_path() / "engine_demo";
    // SetCurrent takes the address of this local, which is why the pointer is cleared before the
    // function returns.
    engine::SettingsStore store(folder / "prefs.db");
    engine::SettingsStore::SetCurrent(&store);
    // The store is a file that outlives the process: the first run finds nothing, falls back to 0
    // and saves 1, and the next one reads 1 and saves 2.
    const int runs = Utility::TryGetInt("demo_runs", 0) + 1;
    Utility::TrySetInt("demo_runs", runs);

    localization::LocalizationManager::ImportCsv(
        "Keys,English [en],Korean [ko]\nDemo_Score,\"{0:N0} points\",{0:N0}점\n");

    // Start-up touches the dispatcher once on the main thread, before any worker posts to it.
    client::MainThreadDispatcher::Instance();
    // Registering hands over the function that fills the scene, and LoadScene finds it by the name
    // "Main", so this has to come first.
    engine::SceneManager::Register("Main", [](engine::Scene&) {
        engine::GameObject::Create("Managers")->AddComponent<DemoManager>();
        engine::GameObject::Create("UI Root");
    });
    engine::SceneManager::LoadScene("Main");
    Say(Utility::SafeStringFormat("run {0} of this demo on this machine; store at {1}", runs,
                                  (folder / "prefs.db").string()));

    // The worker only posts; Say itself runs on the main thread when the queue is drained. Each
    // closure copies i, because the loop variable is gone by then.
    std::thread worker([] {
        for (int i = 1; i <= 3; ++i)
            client::MainThreadDispatcher::DispatchMethod(
                [i] { Say(Utility::SafeStringFormat("worker result {0}", i)); });
    });
    worker.join();  // the posts wait in the queue until the first frame drains it

    // The pointer is kept through the whole loop and read after it, so "Main" has to stay loaded
    // until the last line is printed.
    DemoManager* manager = DemoManager::Instance();
    client::UtilityInvoker::Invoke(
        manager, [] { Say("delayed call after 1 s of scaled time"); }, 1.0f, "");
    for (int f = 1; f <= frames; ++f) {
        // Integer division sets the marks: 120 frames give 30, 60 and 90. Below 4 frames the first
        // mark is 0, which f never reaches, so no pause takes place. The changes are made before
        // the step, so frame f already runs under them.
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

// An empty screenshot path selects the window. The locals are destroyed in reverse order, so audio
// goes first, then the renderer, the driver and last the GL context that the renderer was created
// on; keep the declarations in this order.
int RunDrawn(const std::string& screenshot, int width, int height, int frames) {
    std::string error;
    std::unique_ptr<render::GlContext> context;
    // Does not own the window. It keeps access to PumpEvents after the context is held through its
    // base type, and being non-null marks window mode further down.
    render::WindowContext* window = nullptr;
    if (screenshot.empty()) {
        auto w = render::WindowContext::Create("engine demo", width, height, &error);
        window = w.get();
        context = std::move(w);
    } else {
        context = render::OffscreenContext::Create(width, height, &error);
    }
    if (!context) {
        std::fprintf(stderr, "engine_demo: %s\n", error.c_str());
        return 1;
    }
    engine::HeadlessDriver driver;
    auto renderer = render::GlRenderer::Create(*context, &error);
    if (!renderer) {
        std::fprintf(stderr, "engine_demo: %s\n", error.c_str());
        return 1;
    }
    // The loops below contain no draw call: once the renderer is attached to the world, stepping
    // the driver also produces the picture.
    renderer->Attach(driver.GetWorld());
    // Sounds go to the speakers in a window; offscreen (and without a device) they are recorded.
    std::unique_ptr<render::SdlAudioBackend> audio;
    if (window) {
        std::string audioError;
        audio = render::SdlAudioBackend::Open(&audioError);
        if (audio)
            driver.GetWorld().GetAudio().SetBackend(audio.get());
        else
            std::fprintf(stderr, "engine_demo: %s; sounds are not heard\n", audioError.c_str());
    }
    // The returned handles are dropped here; the objects live on in the driver's world.
    demo::DemoScene::Build();
    std::printf("drawing with %s\n", context->RendererName().c_str());
    if (window) {
        engine::SteadyClock clock;
        double last = clock.Now();
        // A frame count of 0 means no limit, so the loop then ends when PumpEvents returns false,
        // before another frame is stepped.
        for (int f = 0; frames <= 0 || f < frames; ++f) {
            if (!window->PumpEvents()) break;
            const double now = clock.Now();
            // The cap keeps a stall from becoming one huge step: after 2 s without a frame the
            // scene moves on by 0.1 s.
            driver.Step(static_cast<float>(std::min(now - last, 0.1)));
            last = now;
        }
        // The audio backend is destroyed before the driver, so the world must let go of it first.
        driver.GetWorld().GetAudio().SetBackend(nullptr);
        return 0;
    }
    // The frame time is the driver's own, as --dt goes to the headless run alone. Only the picture
    // left after the last frame is read back.
    driver.StepFrames(frames > 0 ? frames : 30);
    if (!renderer->ReadPixels().WritePng(screenshot, &error)) {
        std::fprintf(stderr, "engine_demo: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s (%dx%d)\n", screenshot.c_str(), width, height);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Zero stands for "not given". The option accepts 1 and up, so a user cannot enter it, and
    // each mode can put its own default in its place.
    int frames = 0;
    float dt = 1.0f / 30.0f;
    bool headless = false;
    std::string screenshot;
    int width = 1280, height = 720;
    app::CommandLine cli(
        "engine_demo",
        "Draws the demo scene in a window until it is closed (or N frames); with --screenshot, "
        "draws N frames (30 by default) offscreen and writes the last one as PNG; with "
        "--headless, runs the frame loop without drawing and logs what happens.");
    cli.add_option("--screenshot", screenshot, "draws offscreen and writes the last frame to FILE as PNG")
        ->type_name("FILE");
    cli.add_option_function<std::string>(
           "--size",
           [&](const std::string& text) {
               // "1280x720" splits at index 4 into "1280" and "720". The missing x is tested first
               // because the later substr calls rely on a valid position. Width and height are
               // assigned after both parts have passed, and the limit of 8192 makes the casts to
               // int lossless.
               const size_t x = text.find('x');
               std::int64_t w = 0, h = 0;
               if (x == std::string::npos || !app::ParseDecimal(text.substr(0, x), 1, 8192, w) ||
                   !app::ParseDecimal(text.substr(x + 1), 1, 8192, h))
                   throw CLI::ValidationError(
                       "--size", "needs WIDTHxHEIGHT, each from 1 to 8192, not \"" + text + "\"");
               width = static_cast<int>(w);
               height = static_cast<int>(h);
           },
           "the window or screenshot size in pixels (1280x720 by default)")
        ->type_name("WxH");
    cli.add_flag("--headless", headless, "runs the frame loop without drawing and logs what happens");
    app::AddNumber(cli, "--frames", frames, 1, 1000000, "frames to run (the mode's default when not given)");
    cli.add_option("--dt", dt, "the frame time of the headless run in seconds")
        ->check(CLI::Range(0.0001f, 1.0f))
        ->capture_default_str()
        ->type_name("SECONDS");
    // A returned value is the exit code of a command line that ends the program here; an empty one
    // means carry on.
    if (const auto exit = cli.Parse(argc, argv)) return *exit;
    // Headless wins when --screenshot is given as well. The default of 120 frames at 1/30 s makes
    // 4 s of frame time.
    if (headless) return RunHeadless(frames > 0 ? frames : 120, dt);
    return RunDrawn(screenshot, width, height, frames);
}
