/*
 * Builds one client's parts and points the process-wide current pointers at them. Construction
 * ends with MakeCurrent, Step repeats it before each frame, and the destructor uses it so that
 * code run during teardown finds this client's state.
 */
#include "client/context/ClientContext.h"

namespace client {
namespace {

ClientContext* g_current = nullptr;

}  // namespace

ClientContext::ClientContext(ClientContextSettings settings)
    : m_Driver(std::make_unique<engine::HeadlessDriver>()),
      m_Settings(settings.SettingsStore
                     ? std::move(settings.SettingsStore)
                     : std::make_unique<engine::SettingsStore>(settings.Data / "settings.db")),
      m_Credentials(settings.CredentialStore
                        ? std::move(settings.CredentialStore)
                        : std::make_unique<engine::CredentialStore>(settings.Data / "credentials")),
      m_Registry(VRAX::Engine::NetworkCommon::CProtocolMethodManager::Create(
          Osvek::NetworkCommon::CNetworkManager::ClientProtocolAssembly())) {
    engine::ContentSettings content;
    content.appFolder = settings.AppFolder;
    content.temporaryCacheFolder = settings.Data / "cache";
    content.http = settings.Http;
    m_Content = std::make_unique<engine::ContentContext>(content);
    // Must be set before the network settings are moved from; a registry supplied by the caller is
    // replaced.
    settings.Network.Registry = m_Registry;
    m_Network = std::make_unique<Osvek::NetworkCommon::CNetworkManager>(std::move(settings.Network));
    MakeCurrent();
}

ClientContext::~ClientContext() {
    ClientContext* previous = g_current != this ? g_current : nullptr;
    engine::World* previousWorld = engine::World::CurrentOrNull();
    // The earlier world is restored by hand only if it belongs to neither this context nor another
    // current one. Another context brings its own world back through MakeCurrent.
    if (previousWorld == &m_Driver->GetWorld() || previous) previousWorld = nullptr;
    MakeCurrent();
    // The order matters: the connection closes while the world still exists, and the world ends
    // before the slots its objects may use are cleared.
    m_Network->Close(true);
    m_Driver.reset();
    m_Slots.Clear();
    if (previous) {
        previous->MakeCurrent();
        return;
    }
    ClearCurrent();
    engine::World::MakeCurrent(previousWorld);
}

// Leaves the engine's current world untouched, so the destructor sets that separately.
void ClientContext::ClearCurrent() noexcept {
    g_current = nullptr;
    ClientSlots::MakeCurrent(nullptr);
    FlowServices::MakeCurrent(nullptr);
    FlowHooks::MakeCurrent(nullptr);
    ClientSeams::MakeCurrent(nullptr);
    Osvek::NetworkCommon::CNetworkManager::MakeCurrent(nullptr);
    engine::CredentialStore::SetCurrent(nullptr);
    engine::SettingsStore::SetCurrent(nullptr);
}

void ClientContext::MakeCurrent() noexcept {
    g_current = this;
    engine::World::MakeCurrent(&m_Driver->GetWorld());
    ClientSlots::MakeCurrent(&m_Slots);
    FlowServices::MakeCurrent(&m_Services);
    FlowHooks::MakeCurrent(&m_Hooks);
    ClientSeams::MakeCurrent(&m_Seams);
    Osvek::NetworkCommon::CNetworkManager::MakeCurrent(m_Network.get());
    engine::SettingsStore::SetCurrent(m_Settings.get());
    engine::CredentialStore::SetCurrent(m_Credentials.get());
}

ClientContext* ClientContext::Current() noexcept {
    return g_current;
}

void ClientContext::Step(float frameTime) {
    MakeCurrent();
    m_Driver->Step(frameTime);
}

}  // namespace client
