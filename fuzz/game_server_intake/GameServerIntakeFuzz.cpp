// Feeds sequences of arbitrary frames to the game server's frame intake, as one socket would send
// them: handshakes, confirmations, pings, numbered game frames and bulk messages in any order and
// shape. The server must refuse or handle each without crashing, and keep serving.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fuzz/support/FrameSequence.h"
#include "net/engine/C2SSystemProtocolData.h"
#include "net/engine/CCryptographicKey.h"
#include "net/engine/CMessage.h"
#include "net/engine/CProtocolAssembly.h"
#include "net/engine/CProtocolMethodManager.h"
#include "servers/game/CGameServer.h"

namespace {

std::unique_ptr<servers::game::CGameServer> g_Server;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static const VRAX::Engine::NetworkCommon::CProtocolAssembly module{"Fuzz", {}, {}};
    servers::game::CGameServerSettings settings;
    settings.Registry = VRAX::Engine::NetworkCommon::CProtocolMethodManager::Create(module);
    g_Server = std::make_unique<servers::game::CGameServer>(settings);
    servers::game::CGameServer::CHandlers handlers;
    handlers.Message = [](VRAX::Engine::NetworkCommon::EPeerID,
                          const VRAX::Engine::NetworkCommon::CMessage& message) { (void)message.ToArray(); };
    g_Server->SetHandlers(std::move(handlers));
    // Not started: every input is handled on the fuzzer's own thread.
    // One real handshake first, so that what the server's thread sets up once (its random
    // generator) is not taken for a leak of the first input.
    namespace NC = VRAX::Engine::NetworkCommon;
    NC::C2SSystemProtocolData::CAuthReq request;
    const std::vector<std::uint8_t> publicKey =
        NC::CCryptographicKey(NC::ECryptographicKeySize::KS256).PublicKey();
    request.MyPublicKey.assign(publicKey.begin(), publicKey.end());
    NC::CMessage frame;
    frame.FromProtocolData(&request, {});
    g_Server->InjectFrames({frame.ToArray()});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    g_Server->InjectFrames(fuzzsupport::SplitFrames(data, size));
    if (g_Server->Stats().Sessions != 0) std::abort();  // every injected session is forgotten
    return 0;
}
