#pragma once
// One game client: the state its parts share, owned in one place. The context owns the engine world
// (through its headless driver), the settings and credential stores, the content context, the
// client's protocol registry and game-server facade, and the per-client sets through which the flow
// and the screen framework call the subsystems that come after them (FlowServices, FlowHooks,
// ClientSeamSet). The parts keep reaching each other through their own facades (Instance(),
// Current()); those read the current context, which MakeCurrent switches, so that several clients
// can live in one process and be stepped in turn.
//
// A later subsystem registers its implementations on the context before the client's first frame,
// in the application's one registration function.

#include <filesystem>
#include <memory>

#include "client/flow/FlowHooks.h"
#include "client/flow/FlowServices.h"
#include "client/foundation/ClientSlots.h"
#include "client/foundation/ui/ClientSeams.h"
#include "net/engine/CProtocolMethodManager.h"
#include "net/protocol/CNetworkManager.h"
#include "platform/content/ContentContext.h"
#include "platform/engine/CredentialStore.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/SettingsStore.h"

namespace client {

struct ClientContextSettings {
    /// The data folder: "settings.db", "credentials" and the content cache ("cache").
    std::filesystem::path Data;
    /// The folder of the content that ships with the application.
    std::filesystem::path AppFolder;
    /// Stores the caller opened (and checked) itself; when empty, the context opens its own in `Data`.
    std::unique_ptr<engine::SettingsStore> SettingsStore;
    std::unique_ptr<engine::CredentialStore> CredentialStore;
    /// The game-server connection; its registry is the context's own.
    Osvek::NetworkCommon::CNetworkManagerSettings Network;
    /// The content's downloads.
    engine::HttpSettings Http;
};

class ClientContext {
public:
    /// Builds every part and makes the context the current one.
    explicit ClientContext(ClientContextSettings settings);
    /// Closes the game-server connection and ends the world and the parts' state with this context
    /// current; then the context that was current before, if another, is current again, else the
    /// process's defaults.
    ~ClientContext();
    ClientContext(const ClientContext&) = delete;
    ClientContext& operator=(const ClientContext&) = delete;

    /// Makes this context the one that the parts' facades read.
    void MakeCurrent() noexcept;
    /// The current context, or null.
    [[nodiscard]] static ClientContext* Current() noexcept;

    /// Steps one frame of the client's world with this context current.
    void Step(float frameTime = engine::HeadlessDriver::kDefaultFrameTime);

    [[nodiscard]] engine::HeadlessDriver& Driver() noexcept { return *m_Driver; }
    [[nodiscard]] engine::SettingsStore& Settings() noexcept { return *m_Settings; }
    [[nodiscard]] engine::CredentialStore& Credentials() noexcept { return *m_Credentials; }
    [[nodiscard]] engine::ContentContext& Content() noexcept { return *m_Content; }
    [[nodiscard]] const VRAX::Engine::NetworkCommon::CProtocolMethodManager& Registry() const noexcept {
        return *m_Registry;
    }
    [[nodiscard]] Osvek::NetworkCommon::CNetworkManager& Network() noexcept { return *m_Network; }
    /// Where the later subsystems register their implementations of the flow's interfaces.
    [[nodiscard]] FlowServices& Services() noexcept { return m_Services; }
    /// The match managers' calls into the round scene, the presentation and the application.
    [[nodiscard]] FlowHooks& Hooks() noexcept { return m_Hooks; }
    /// The screen framework's services (server time, configuration, game flow, audio).
    [[nodiscard]] ClientSeamSet& Seams() noexcept { return m_Seams; }
    /// The state the parts reach through their static names (singletons, installed sources).
    [[nodiscard]] ClientSlots& Slots() noexcept { return m_Slots; }

private:
    void ClearCurrent() noexcept;

    // Declared first, ended last: the world's objects reach the parts' state as they go.
    ClientSlots m_Slots;
    std::unique_ptr<engine::HeadlessDriver> m_Driver;
    std::unique_ptr<engine::SettingsStore> m_Settings;
    std::unique_ptr<engine::CredentialStore> m_Credentials;
    std::unique_ptr<engine::ContentContext> m_Content;
    std::shared_ptr<const VRAX::Engine::NetworkCommon::CProtocolMethodManager> m_Registry;
    std::unique_ptr<Osvek::NetworkCommon::CNetworkManager> m_Network;
    FlowServices m_Services;
    FlowHooks m_Hooks;
    ClientSeamSet m_Seams;
};

}  // namespace client
