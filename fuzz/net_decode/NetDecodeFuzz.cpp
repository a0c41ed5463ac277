// Fuzzes the field decoder on every message of the game protocol and the bulk message. The first two
// bytes choose the message type, the rest is its data. A decoded message must encode, and its encoding
// must decode to the same encoding again; a failure must be a reported error, never a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <span>
#include <vector>

#include "net/engine/BulkProtocol.h"
#include "net/engine/CBinaryConverter.h"
#include "tests/net/protocol/CatalogueSupport.h"

namespace {

using namespace catalogue_test;

template <class... M>
void AddIds(std::vector<EProtocolID>& ids, std::tuple<M...>*) {
    (ids.push_back(M::ProtocolData.ProtocolID), ...);
}

const std::vector<EProtocolID>& MessageIds() {
    static const std::vector<EProtocolID> ids = [] {
        (void)InitializeCatalogueRegistry();
        std::vector<EProtocolID> all;
        AddIds(all, static_cast<C2GSMessageTypes*>(nullptr));
        AddIds(all, static_cast<GS2CMessageTypes*>(nullptr));
        all.push_back(BulkProtocol::NotifyMessages);
        return all;
    }();
    return ids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto& ids = MessageIds();
    if (size < 2) return 0;
    const EProtocolID id = ids[(std::size_t{data[0]} | std::size_t{data[1]} << 8) % ids.size()];
    std::span<const uint8_t> bytes(data + 2, size - 2);

    std::unique_ptr<IProtocolData> decoded;
    try {
        decoded = CBinaryConverter::Deserialize(bytes, *InitializeCatalogueRegistry(), id, false);
    } catch (const std::exception&) {
        return 0;  // a reported decoding failure (negative array count, repeated key, bad ticks...)
    }
    if (!decoded) return 0;

    std::vector<uint8_t> encoded = CBinaryConverter::Serialize(*decoded);
    auto again = CBinaryConverter::Deserialize(encoded, *InitializeCatalogueRegistry(), id, false);
    if (!again || again->IsDataMissing() || CBinaryConverter::Serialize(*again) != encoded) std::abort();
    return 0;
}
