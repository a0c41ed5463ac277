// The content half of the title sequence, headless, against local peers: a resource server (HTTPS,
// with a throw-away test certificate authority) answers the check with the addresses of a content
// host, and each run fetches the localisation archive, the table file and the asset lists, caches
// them under their versions and loads the tables. A second run over the same cache fetches nothing.
//
//   content_run [--cache DIR] [--runs N] [--content DIR] [--app DIR]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include <unistd.h>

#include "apps/common/CommandLine.h"
#include "apps/common/DataFolders.h"
#include "client/content/ClientVersion.h"
#include "client/content/ContentRun.h"
#include "client/content/DataManager.h"
#include "net/protocol/CResourceServerCheck.h"
#include "platform/content/ContentContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/SettingsStore.h"
#include "platform/localization/LocalizationManager.h"
#include "servers/content/CContentHost.h"
#include "servers/resource/CResourceServer.h"
#include "servers/resource/CTestCertificateAuthority.h"

namespace {

using VRAX::Engine::NetworkCommon::CResourceCheckSettings;
using VRAX::Engine::NetworkCommon::CResourceServerCheck;
using VRAX::Engine::NetworkCommon::CResultResourceServer;
using VRAX::Engine::NetworkCommon::EResourceErrorCode;

}  // namespace

// Everything runs in this one process: both servers are started first, then each run asks the
// resource server, loads the content and compares the content host's request counters. Each
// failure is gathered into one flag, which becomes the exit code.
int main(int argc, char** argv) {
    std::filesystem::path cache;
    // Looked up before the options are declared, so that the folders found serve as their defaults
    // and capture_default_str can show them in the help.
    const app::DataFolders folders = app::FindDataFolders();
    std::filesystem::path content = folders.Content;
    std::filesystem::path appFolder = folders.App;
    int runs = 2;
    app::CommandLine cli(
        "content_run",
        "Starts a resource server and a content host on loopback ports, asks the resource server where "
        "the content is, and runs the content half of the title sequence N times over one cache "
        "folder: the localisation archive, the table file and the asset lists are fetched, cached "
        "under their versions and loaded. Prints what each run fetched; exits 1 when a run fails "
        "or a later run fetches anything.");
    cli.add_option("--cache", cache,
                   "the temporary cache folder (default: a fresh folder, removed at the end)")
        ->type_name("DIR");
    app::AddNumber(cli, "--runs", runs, 1, 100, "how many runs")->capture_default_str();
    cli.add_option("--content", content, "what the content host serves")
        ->capture_default_str()
        ->type_name("DIR");
    cli.add_option("--app", appFolder, "the app folder with the built-in resources")
        ->capture_default_str()
        ->type_name("DIR");
    if (const auto exit = cli.Parse(argc, argv)) return *exit;
    // Must be noted before the default path is filled in, since afterwards nothing tells the two
    // cases apart. Only a folder this program chose itself is removed at the end.
    const bool ownCache = cache.empty();
    if (ownCache)
        cache = std::filesystem::temp_directory_path() / ("content_run_" + std::to_string(::getpid()));
    std::filesystem::create_directories(cache);

    try {
        // Port 0 lets the system pick a free port, so the host's address is known only after
        // Start. That is why the answer below is put together after it.
        servers::content::CContentHost host(servers::content::CContentHostSettings{"127.0.0.1", 0, content});
        host.Start();
        const servers::resource::CTestCertificateAuthority authority;
        // Names both the host name and the loopback address, so the certificate matches whichever
        // of them the check URL uses.
        const auto issued = authority.IssueServerCertificate({"localhost"}, {"127.0.0.1"});
        servers::resource::CResourceServerSettings resourceSettings;
        resourceSettings.CertificatePem = issued.CertificatePem;
        resourceSettings.PrivateKeyPem = issued.PrivateKeyPem;
        CResultResourceServer served;
        served.ServerGroupType = VRAX::Engine::NetworkCommon::EServerGroupType::Review;
        // This path and the next two are repeated in the request counts of each run; a change here
        // has to be made there as well.
        served.RefsFileName = host.BaseUrl() + "/refs/1001.refs";
        served.AvFileName = host.BaseUrl() + "/av/5.av";
        served.LocalFileName = host.BaseUrl() + "/loc/17.zip";
        served.BaseAssetURL = host.BaseUrl() + "/bundles";
        // The answer has to be complete before the resource server is built from these settings.
        resourceSettings.Answer = served;
        servers::resource::CResourceServer resource(resourceSettings);
        resource.Start();
        std::printf("content host %s, resource server %s, cache %s\n", host.BaseUrl().c_str(),
                    resource.CheckUrl().c_str(), cache.c_str());

        // Kept inside the cache folder, so the settings last exactly as long as the cached files
        // they go with.
        engine::SettingsStore store(cache / "settings.db");
        engine::SettingsStore::SetCurrent(&store);
        engine::HeadlessDriver driver;
        engine::ContentSettings contentSettings;
        contentSettings.appFolder = appFolder;
        contentSettings.temporaryCacheFolder = cache;
        engine::ContentContext context(contentSettings);
        engine::GameObject::Create("ContentPump")->AddComponent<engine::ContentPump>()->waitMs = 2;

        // Once false it stays false: a later good run does not make up for an earlier failure.
        bool ok = true;
        for (int run = 1; run <= runs; ++run) {
            CResourceCheckSettings check;
            check.Url = resource.CheckUrl();
            check.CaPem = authority.CertificatePem();
            CResultResourceServer answer;
            // Starts as a failure, so a check that only reports an exception, or never calls back,
            // is not taken for success. The value is read straight after Check, which relies on
            // the callback having run by then.
            answer.ErrorCode = EResourceErrorCode::INVALID;
            CResourceServerCheck::Check(
                check,
                {client::ClientVersion::BuildVersionDetailString(), 1, client::ClientVersion::RefVersion(),
                 0},
                [](const std::exception& e) { std::fprintf(stderr, "resource check: %s\n", e.what()); },
                [&answer](const CResultResourceServer& result) { answer = result; });
            if (answer.ErrorCode != EResourceErrorCode::SUCCESS) {
                std::fprintf(stderr, "content_run: the resource-server check failed\n");
                ok = false;
                // Leaves the loop only, so the servers are still stopped and the cache folder is
                // still cleaned up.
                break;
            }
            // The host's counters keep growing over all runs, so each run is measured by the
            // difference from here. The check above went to the other server and does not count.
            const int before = host.TotalRequests();
            std::map<std::string, int> hitsBefore;
            for (const char* path : {"/refs/1001.refs", "/av/5.av", "/loc/17.zip"})
                hitsBefore[path] = host.RequestCount(path);
            // Drops the terms and tables held in memory from the run before, so that each run has
            // to load them again and a second run really tests the cache folder.
            localization::LocalizationManager::Reset();
            client::DataManager::Instance().Clear();
            client::ContentRun contentRun(answer);
            contentRun.Start();
            // Ends when the content run is done or after 6000 frames. With the pump's wait of 2 ms
            // that is about 12 seconds of waiting if every frame uses it in full.
            for (int frame = 0; frame < 6000 && !contentRun.IsDone(); ++frame)
                driver.Step();
            const client::ContentRunResult& result = contentRun.Result();
            std::printf("run %d: %s\n", run,
                        result.Succeeded ? "loaded" : ("failed: " + result.Failure).c_str());
            // If a path stood at 1 before the run and still does, 0 is printed: it came from the
            // cache.
            for (const auto& [path, count] : hitsBefore)
                std::printf("  fetched %-16s %d time(s)\n", path.c_str(), host.RequestCount(path) - count);
            std::printf("  versions: tables %d (file \"%s\"), asset list %d, localisation %d\n",
                        client::ClientVersion::RefVersion(), client::ClientVersion::RefFileName().c_str(),
                        client::ClientVersion::ABVersion(), client::ClientVersion::LocalizationVersion());
            std::printf("  asset lists delivered: %zu (", result.AssetLists.size());
            for (std::size_t i = 0; i < result.AssetListAttached.size(); ++i)
                std::printf("%s%s", i ? ", " : "", result.AssetListAttached[i] ? "attached" : "downloaded");
            std::printf(")\n  tables: %zu loaded; terms: %zu\n", result.Tables.TablesLoaded,
                        localization::LocalizationManager::Source().TermCount());
            // IsDone is asked again because the loop may also have ended by running out of frames.
            ok = ok && result.Succeeded && contentRun.IsDone();
            // Compares the total, so a request for a path outside the three printed ones is caught
            // too. The first run is exempt because it may have to fill the cache.
            if (run > 1 && host.TotalRequests() != before) {
                std::printf("  a later run fetched again\n");
                ok = false;
            }
        }
        // The current store is a plain pointer to a local of this block, so it is cleared while
        // that object still exists.
        engine::SettingsStore::SetCurrent(nullptr);
        resource.Stop();
        host.Stop();
        if (ownCache) std::filesystem::remove_all(cache);
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        // The servers, the store and the driver were already destroyed on the way here, so the
        // folder is removed with nothing in it still in use by them.
        std::fprintf(stderr, "content_run: %s\n", e.what());
        if (ownCache) std::filesystem::remove_all(cache);
        return 1;
    }
}
