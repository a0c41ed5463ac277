// Feeds arbitrary bytes to the frame parser and the receive path (with and without a shared key), over
// the frame tests' module and the engine's bulk message. Parsing never fails on a non-empty input, the
// wire form of a parsed frame parses back to itself, and turning it into a message object either
// succeeds or throws; it never crashes or allocates without bound.
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "net/engine/CMessage.h"
#include "tests/net/engine/FrameTestProtocol.h"

using VRAX::Engine::NetworkCommon::CMessage;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)frame_test::InitializeFrameTestRegistry();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const std::vector<std::uint8_t> key(24, 0x33);
    const CMessage message({data, size});
    const std::vector<std::uint8_t> wire = message.ToArray();
    if (CMessage(wire).ToArray() != wire) std::abort();
    if (wire.size() > size + 17) std::abort();
    for (const std::span<const std::uint8_t> sharedKey :
         {std::span<const std::uint8_t>(key), std::span<const std::uint8_t>()}) {
        try {
            (void)message.ToProtocolData(*frame_test::InitializeFrameTestRegistry(), sharedKey);
        } catch (const std::exception&) {
            // Refusals are the expected outcome for most inputs.
        }
    }
    return 0;
}
