// Feeds sequences of arbitrary frames to the network client's frame intake (the socket callback and
// the receive step of the next frames): handshake answers, confirmations, pongs, rejections, numbered
// and bulk game frames. Every failure must reach the exception handler; nothing may crash.
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "fuzz/support/FrameSequence.h"
#include "net/engine/CNetClient.h"
#include "net/engine/CProtocolAssembly.h"
#include "net/engine/CProtocolMethodManager.h"

namespace {

// The network engine's own declarations only.
const VRAX::Engine::NetworkCommon::CProtocolMethodManager::Ptr& Registry() {
    static const VRAX::Engine::NetworkCommon::CProtocolAssembly module{"Fuzz", {}, {}};
    static const auto registry = VRAX::Engine::NetworkCommon::CProtocolMethodManager::Create(module);
    return registry;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)Registry();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using VRAX::Engine::NetClient::CNetClient;
    CNetClient client(Registry(), false, false, VRAX::Engine::NetworkCommon::ECryptographicKeySize::KS256);
    std::size_t delivered = 0;
    client.RecvMessageHandler = [&](const VRAX::Engine::NetworkCommon::IMessage& message) {
        delivered += message.ToArray().size();
    };
    client.ExceptionHandler = [](const std::exception&) {};
    for (auto& frame : fuzzsupport::SplitFrames(data, size)) {
        client.InjectReceivedData(std::move(frame));
        client.Update();
    }
    client.Update();
    return 0;
}
