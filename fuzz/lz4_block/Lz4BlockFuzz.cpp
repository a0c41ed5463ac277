// Feeds arbitrary bytes to the LZ4 block decoder: it must either refuse them with an error or give
// exactly the declared length, and what it gives must survive a compress/decompress round trip.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "net/engine/CCompressor.h"

using VRAX::Engine::NetworkCommon::CCompressor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> plain;
    try {
        plain = CCompressor::Decompress({data, size}, 1u << 20);
    } catch (const std::runtime_error&) {
        return 0;
    }
    const std::uint32_t declared =
        size >= 8 ? data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24 : 0;
    const std::uint32_t stored =
        size >= 8 ? data[4] | data[5] << 8 | data[6] << 16 | static_cast<std::uint32_t>(data[7]) << 24 : 0;
    if (stored < declared && plain.size() != declared) std::abort();
    if (CCompressor::Decompress(CCompressor::Compress(plain)) != plain) std::abort();
    return 0;
}
