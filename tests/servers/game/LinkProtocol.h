#pragma once
// A small protocol module for the connection tests: a numbered message that carries its index, one
// that is never numbered, and the handlers that the registry requires.

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "net/engine/CProtocolAssembly.h"
#include "net/engine/CProtocolData.h"
#include "net/engine/CProtocolMethodManager.h"

namespace link_test {

using namespace VRAX::Engine::NetworkCommon;

struct LinkDefiner {
    static constexpr std::string_view Name = "LinkTest";
    static constexpr EProtocolID Echo{10000};
    static constexpr EProtocolID Quiet{10002};
    static constexpr std::array Constants{
        CProtocolConstant{"Echo", Echo},
        CProtocolConstant{"Quiet", Quiet, true},
    };
};

struct EchoMessage : CProtocolDataOf<EchoMessage> {
    static constexpr std::string_view FullName = "LinkTest.Messages+EchoMessage";
    static constexpr ProtocolDataAttribute ProtocolData{LinkDefiner::Echo};
    std::int32_t Index = 0;
    std::string Text;
    static constexpr auto Fields() {
        return std::tuple{Field("Index", &EchoMessage::Index), Field("Text", &EchoMessage::Text)};
    }
};

struct QuietMessage : CProtocolDataOf<QuietMessage> {
    static constexpr std::string_view FullName = "LinkTest.Messages+QuietMessage";
    static constexpr ProtocolDataAttribute ProtocolData{LinkDefiner::Quiet};
    std::int32_t Index = 0;
    static constexpr auto Fields() { return std::tuple{Field("Index", &QuietMessage::Index)}; }
};

struct LinkHandler : IContentsProtocolHandler {
    void OnEcho(std::unique_ptr<EchoMessage>) {}
    void OnQuiet(std::unique_ptr<QuietMessage>) {}
    static std::vector<CMethodInfo> ProtocolMethods() {
        return {ProtocolMethod(LinkDefiner::Echo, "OnEcho", &LinkHandler::OnEcho),
                ProtocolMethod(LinkDefiner::Quiet, "OnQuiet", &LinkHandler::OnQuiet)};
    }
};

inline const CProtocolMethodManager::Ptr& InitializeLinkRegistry() {
    static const CProtocolAssembly assembly{
        "LinkTest",
        {CProtocolClass::Definer<LinkDefiner>(), CProtocolClass::Message<EchoMessage>(),
         CProtocolClass::Message<QuietMessage>(),
         CProtocolClass::ContentsHandler<LinkHandler>("LinkHandler")},
        {}};
    static const CProtocolMethodManager::Ptr registry = CProtocolMethodManager::Create(assembly);
    return registry;
}

}  // namespace link_test
