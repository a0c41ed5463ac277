// Content delivery end to end: a content host on loopback serving the sample bundles, an asset
// manager in a headless world taking the attached and the downloaded asset list, then fetching
// every bundle of the active list with a progress line per bundle, and a second run that is served
// from the bundle cache without a single request to the host.
//
//   content_demo [--cache DIR] [--keep-cache] [--frame-wait MS]

#include <unistd.h>
#include <cmath>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "apps/common/CommandLine.h"
#include "client/content/AssetManager.h"
#include "platform/content/ContentContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessDriver.h"
#include "servers/content/CContentHost.h"

namespace {

using VRAXAssets::AssetManager;

// One progress line per bundle: redrawn in place on a terminal, a line per quarter otherwise.
class ProgressLine {
public:
    ProgressLine() : m_terminal(isatty(STDOUT_FILENO) != 0) {}
    void Show(const std::string& bundle, float fraction) {
        if (bundle != m_bundle) {
            Finish();
            m_bundle = bundle;
            m_lastQuarter = -1;
        }
        const int percent = static_cast<int>(std::lround(fraction * 100.0f));
        if (m_terminal) {
            constexpr int kWidth = 30;
            const int filled = percent * kWidth / 100;
            std::printf("\r  %-14s [%.*s%*s] %3d%%", bundle.c_str(), filled, "##############################",
                        kWidth - filled, "", percent);
            std::fflush(stdout);
        } else if (percent / 25 != m_lastQuarter) {
            m_lastQuarter = percent / 25;
            std::printf("  %-14s %3d%%\n", bundle.c_str(), percent);
        }
    }
    void Finish() {
        if (m_terminal && !m_bundle.empty()) std::printf("\n");
        m_bundle.clear();
    }

private:
    bool m_terminal;
    std::string m_bundle;
    int m_lastQuarter = -1;
};

struct Run {
    int requested = 0;
    int held = 0;
    double seconds = 0;
};

Run FetchAll(const std::filesystem::path& cache, const std::string& baseUrl, int frameWait,
             ProgressLine& line) {
    engine::ContentSettings settings;
    settings.appFolder = GAME_APP_DIR;
    settings.temporaryCacheFolder = cache;
    engine::ContentContext context(settings);
    engine::HeadlessDriver driver;
    engine::GameObject::Create("ContentPump")->AddComponent<engine::ContentPump>()->waitMs = frameWait;
    AssetManager* manager = engine::GameObject::Create("AssetManager")->AddComponent<AssetManager>();
    manager->LoadAssetList(
        true, engine::ReadWholeFile(std::filesystem::path(GAME_CONTENT_DIR) / "av/3.av", 1u << 20));
    manager->LoadAssetList(
        false, engine::ReadWholeFile(std::filesystem::path(GAME_CONTENT_DIR) / "av/5.av", 1u << 20));
    manager->SetBaseUrl(baseUrl + "/bundles");
    manager->LoadLookupTable();

    Run run;
    const auto progress = VRAXAssets::MakeCallback<const std::string&, float>(
        [&line](const std::string& bundle, float fraction) { line.Show(bundle, fraction); });
    for (const auto& entry : manager->GetActivatedAssetData()->Entries()) {
        const std::string key = entry.Key();
        // Lines that name nothing real: a key that lower-casing never finds, or no content hash.
        if (key != AssetManager::GetBundleFileName(key) ||
            !engine::Hash128::Parse(entry.hash).value_or(engine::Hash128()).IsValid())
            continue;
        // Any request fetches and opens the whole bundle; a text request is enough.
        const std::string first = entry.lookuptable && !entry.lookuptable->empty()
                                      ? entry.lookuptable->substr(0, entry.lookuptable->find(':'))
                                      : key;
        // A base bundle's dependant is named "base@res" as a whole.
        manager->LoadScriptInfo(
            key.find('@') != std::string::npos ? key : std::string(key).append("^").append(first),
            VRAXAssets::Bits(VRAXAssets::SaveFlag::Global),
            VRAXAssets::MakeCallback<const std::optional<std::string>&>(
                [](const std::optional<std::string>&) {}),
            {.UseAsyncLoad = true}, progress);
        ++run.requested;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(60);
    while (!manager->IsIdle() && std::chrono::steady_clock::now() < deadline)
        driver.Step();
    line.Finish();
    run.held = static_cast<int>(manager->LoadedAssetBundles().size());
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path cache;
    bool keep = false;
    int frameWait = 16;
    app::CommandLine cli(
        "content_demo",
        "Starts a content host on loopback with the built sample content, downloads every bundle "
        "of the sample asset lists through the asset manager with a progress line, then runs "
        "again from the bundle cache and shows that the host saw no request.");
    cli.add_option("--cache", cache, "the temporary cache folder (default: a fresh folder under /tmp)")
        ->type_name("DIR");
    cli.add_flag("--keep-cache", keep, "leave the cache folder in place at the end");
    app::AddNumber(cli, "--frame-wait", frameWait, 0, 1000, "how long each frame waits for the network")
        ->capture_default_str()
        ->type_name("MS");
    if (const auto exit = cli.Parse(argc, argv)) return *exit;
    if (cache.empty())
        cache = std::filesystem::temp_directory_path() / ("content-demo-" + std::to_string(getpid()));

    servers::content::CContentHost host({"127.0.0.1", 0, GAME_CONTENT_DIR});
    host.Start();
    std::printf("content host listening on %s\n", host.BaseUrl().c_str());
    ProgressLine line;
    std::printf("first run (downloads):\n");
    const Run first = FetchAll(cache, host.BaseUrl(), frameWait, line);
    const int requests = host.TotalRequests();
    std::printf("  %d of %d bundles held, %d requests to the host, %.2f s\n", first.held, first.requested,
                requests, first.seconds);
    std::printf("second run (bundle cache):\n");
    const Run second = FetchAll(cache, host.BaseUrl(), frameWait, line);
    std::printf("  %d of %d bundles held, %d requests to the host, %.2f s\n", second.held, second.requested,
                host.TotalRequests() - requests, second.seconds);
    host.Stop();
    if (!keep) {
        std::error_code error;
        std::filesystem::remove_all(cache, error);
    }
    return first.held == first.requested && second.held == first.held && host.TotalRequests() == requests
               ? app::ExitCode::Ok
               : app::ExitCode::Failure;
}
