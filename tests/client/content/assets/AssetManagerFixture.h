#pragma once
// An asset manager in a headless world with a content context, optionally against a content host
// serving the sample bundles. Frames are stepped by the headless driver; the content pump waits a
// little for network activity in each, and every wait has a deadline.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <utility>

#include "client/content/AssetManager.h"
#include "platform/content/ContentContext.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessDriver.h"
#include "servers/content/CContentHost.h"

namespace content_test {

inline std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

class AssetManagerFixture : public ::testing::Test {
protected:
    AssetManagerFixture() {
        std::random_device device;
        m_scratch = std::filesystem::temp_directory_path() /
                    ("asset-manager-test-" + std::to_string(device()) + std::to_string(device()));
        std::filesystem::create_directories(m_scratch);
    }
    ~AssetManagerFixture() override {
        m_manager = nullptr;
        m_driver.reset();
        m_context.reset();
        m_host.Stop();
        std::error_code error;
        std::filesystem::remove_all(m_scratch, error);
    }

    // A new run: a fresh world and context over the same cache folder.
    void StartRun(engine::HttpSettings http = {}) {
        m_manager = nullptr;
        m_driver.reset();
        m_context.reset();
        engine::ContentSettings settings;
        settings.appFolder = GAME_APP_DIR;
        settings.temporaryCacheFolder = m_scratch / "cache";
        settings.http = std::move(http);
        settings.wallClock = [this] { return ++m_wallTime; };
        m_context = std::make_unique<engine::ContentContext>(settings);
        m_driver = std::make_unique<engine::HeadlessDriver>();
        engine::GameObject* pump = engine::GameObject::Create("ContentPump");
        pump->AddComponent<engine::ContentPump>()->waitMs = 2;
        engine::GameObject* go = engine::GameObject::Create("AssetManager");
        m_manager = go->AddComponent<VRAXAssets::AssetManager>();
    }

    void StartHost() {
        m_host.Start();
        std::printf("content host listening on %s\n", m_host.BaseUrl().c_str());
    }

    // The sample lists as the title sequence hands them in: the attached list, then the download.
    void LoadSampleLists(bool downloaded = true) {
        ASSERT_TRUE(m_manager->LoadAssetList(true, ReadContent("av/3.av")));
        if (downloaded) {
            ASSERT_TRUE(m_manager->LoadAssetList(false, ReadContent("av/5.av")));
        }
        m_manager->SetBaseUrl(m_host.BaseUrl() + "/bundles");
        m_manager->LoadLookupTable();
    }

    static std::optional<std::vector<std::uint8_t>> ReadContent(const std::string& relative) {
        return engine::ReadWholeFile(std::filesystem::path(GAME_CONTENT_DIR) / relative, 64u << 20);
    }

    // Steps frames until `done` holds; false after `seconds` of wall time.
    bool StepUntil(const std::function<bool()>& done, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            m_driver->Step();
        }
        return true;
    }
    // Steps until no download is queued or in flight and nothing waits to load.
    bool StepUntilIdle(double seconds = 20) {
        return StepUntil([this] { return m_manager->IsIdle(); }, seconds);
    }

    std::filesystem::path m_scratch;
    double m_wallTime = 1000;
    servers::content::CContentHost m_host{{"127.0.0.1", 0, GAME_CONTENT_DIR}};
    std::unique_ptr<engine::ContentContext> m_context;
    std::unique_ptr<engine::HeadlessDriver> m_driver;
    VRAXAssets::AssetManager* m_manager = nullptr;
};

}  // namespace content_test
