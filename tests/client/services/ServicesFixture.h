#pragma once
// A headless world with its own settings store, a fresh SDK log and the account's PID 42.

#include <gtest/gtest.h>

#include <memory>

#include "client/flow/AccountManager.h"
#include "client/foundation/MainThreadDispatcher.h"
#include "platform/engine/Application.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/SettingsStore.h"
#include "platform/sdk/SdkRecorder.h"
#include "tests/platform/engine/TempDir.h"

namespace client::testing {

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        OpenStore();
        sdk::SdkRecorder::Reset();
        engine::Application::Device().temporaryCachePath = (dir.Path() / "cache").string();
        MainThreadDispatcher::Instance();
        AccountManager::Instance()->PID = 42;
    }
    void TearDown() override {
        sdk::SdkRecorder::Reset();
        engine::SettingsStore::SetCurrent(nullptr);
    }
    // Opens the store file again, as a new start of the app would.
    void OpenStore() {
        engine::SettingsStore::SetCurrent(nullptr);
        store = std::make_unique<engine::SettingsStore>(dir.Path() / "prefs.db");
        engine::SettingsStore::SetCurrent(store.get());
    }
    template <class T>
    T* Make(const char* name = "service") {
        return engine::GameObject::Create(name)->AddComponent<T>();
    }

    engine::HeadlessDriver driver;
    engine::testing::TempDir dir;
    std::unique_ptr<engine::SettingsStore> store;
};

}  // namespace client::testing
