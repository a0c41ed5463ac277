/*
 * Defines three messages with the same content and the registry that the framing benchmark needs
 * to turn received frames back into objects. The identifiers in BenchDefiner tie the parts
 * together: each is used by one message's attribute and by one handler entry.
 * InitializeBenchRegistry gathers definer, messages and handler into an assembly and creates the
 * registry from it, which the receive path then passes to the frame.
 */
#pragma once

// The benchmark's messages: one blob of bytes sent plain, compressed from its first byte, or encrypted.

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "net/engine/ByteList.h"
#include "net/engine/CProtocolAssembly.h"
#include "net/engine/CProtocolData.h"
#include "net/engine/CProtocolMethodManager.h"

namespace bench_protocol {

using namespace VRAX::Engine::NetworkCommon;

struct BenchDefiner {
    static constexpr std::string_view Name = "Bench";
    static constexpr EProtocolID Plain{10000};
    static constexpr EProtocolID Compressed{10001};
    static constexpr EProtocolID Encrypted{10002};
    static constexpr std::array Constants{
        CProtocolConstant{"Plain", Plain},
        CProtocolConstant{"Compressed", Compressed},
        CProtocolConstant{"Encrypted", Encrypted},
    };
};

// Self is the concrete message, so the three share one field list and still remain separate types.
template <class Self>
struct Blob : CProtocolDataOf<Self> {
    ByteList Bytes;
    static constexpr auto Fields() { return std::tuple{Field("Bytes", &Self::Bytes)}; }
};

struct PlainBlob : Blob<PlainBlob> {
    static constexpr std::string_view FullName = "Bench+PlainBlob";
    static constexpr ProtocolDataAttribute ProtocolData{BenchDefiner::Plain};
};
struct CompressedBlob : Blob<CompressedBlob> {
    static constexpr std::string_view FullName = "Bench+CompressedBlob";
    static constexpr ProtocolDataAttribute ProtocolData{BenchDefiner::Compressed, false, 1};
};
struct EncryptedBlob : Blob<EncryptedBlob> {
    static constexpr std::string_view FullName = "Bench+EncryptedBlob";
    static constexpr ProtocolDataAttribute ProtocolData{BenchDefiner::Encrypted, true};
};

// The bodies are empty because the benchmark stops at the decoded object and does not call them;
// they only give each identifier a method to register.
struct BenchContentsHandler : IContentsProtocolHandler {
    void OnPlain(std::unique_ptr<PlainBlob>) {}
    void OnCompressed(std::unique_ptr<CompressedBlob>) {}
    void OnEncrypted(std::unique_ptr<EncryptedBlob>) {}
    static std::vector<CMethodInfo> ProtocolMethods() {
        return {
            ProtocolMethod(BenchDefiner::Plain, "OnPlain", &BenchContentsHandler::OnPlain),
            ProtocolMethod(BenchDefiner::Compressed, "OnCompressed", &BenchContentsHandler::OnCompressed),
            ProtocolMethod(BenchDefiner::Encrypted, "OnEncrypted", &BenchContentsHandler::OnEncrypted),
        };
    }
};

inline const CProtocolMethodManager::Ptr& InitializeBenchRegistry() {
    // Both statics are built once, on the first call. The assembly is declared before the registry
    // made from it and is therefore destroyed after it.
    static const CProtocolAssembly assembly{
        "Bench",
        {
            CProtocolClass::Definer<BenchDefiner>(),
            CProtocolClass::Message<PlainBlob>(),
            CProtocolClass::Message<CompressedBlob>(),
            CProtocolClass::Message<EncryptedBlob>(),
            CProtocolClass::ContentsHandler<BenchContentsHandler>("BenchContentsHandler"),
        },
        {}};
    static const CProtocolMethodManager::Ptr registry = CProtocolMethodManager::Create(assembly);
    return registry;
}

}  // namespace bench_protocol
