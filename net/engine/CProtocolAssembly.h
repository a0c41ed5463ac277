#pragma once
// The declarations of one module of the program (the game's protocol module, the network engine itself)
// as the protocol registry reads them: its message types, its definers of id constants and its handler
// classes with their handler methods. A module lists them explicitly, in declaration order:
//
//     CProtocolAssembly module{"Game", {
//         CProtocolClass::Definer<GS2CProtocol>(),
//         CProtocolClass::Message<GS2CProtocolData::LoginAck>(),
//         CProtocolClass::ContentsHandler<CNetworkManager>("CNetworkManager"),
//     }};
//
// where a handler class lists its methods with `static std::vector<CMethodInfo> ProtocolMethods()`, each
// made by ProtocolMethod(id, "name", &Handler::Method).

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "net/engine/CPreparedType.h"
#include "net/engine/EProtocolID.h"
#include "net/engine/IProtocolData.h"
#include "net/engine/IProtocolHandler.h"

namespace VRAX::Engine::NetworkCommon {

/// One id constant of a definer; `UnReSendable` marks frames that are never numbered nor resent.
struct CProtocolConstant {
    std::string_view Name;
    EProtocolID Value;
    bool UnReSendable = false;
};

/// One handler method: its name, the id of its ProtocolMethod declaration, the type of its parameter
/// (none for a method without parameter) and the call on a handler object.
struct CMethodInfo {
    std::string Name;
    EProtocolID ProtocolID = EProtocolID::None;
    const CPreparedType* (*ParameterType)() = nullptr;
    std::function<void(IProtocolHandler& instance, std::unique_ptr<IProtocolData> parameter)> Call;
};

namespace detail {
[[noreturn]] void ThrowWrongHandler(const std::string& methodName);
[[noreturn]] void ThrowWrongParameter(const std::string& methodName, const IProtocolData& parameter);
}  // namespace detail

/// A handler method without parameter: its frame's data is never decoded.
template <class H>
[[nodiscard]] CMethodInfo ProtocolMethod(EProtocolID id, std::string name, void (H::*method)()) {
    std::string methodName = name;
    return CMethodInfo{std::move(name), id, nullptr,
                       [method, methodName](IProtocolHandler& instance, std::unique_ptr<IProtocolData>) {
                           H* handler = dynamic_cast<H*>(&instance);
                           if (handler == nullptr) detail::ThrowWrongHandler(methodName);
                           (handler->*method)();
                       }};
}

/// A handler method that takes the decoded message (null for a frame without data).
template <class H, ProtocolMessage M>
[[nodiscard]] CMethodInfo ProtocolMethod(EProtocolID id, std::string name,
                                         void (H::*method)(std::unique_ptr<M>)) {
    std::string methodName = name;
    return CMethodInfo{
        std::move(name), id, &CPreparedType::Prepare<M>,
        [method, methodName](IProtocolHandler& instance, std::unique_ptr<IProtocolData> parameter) {
            H* handler = dynamic_cast<H*>(&instance);
            if (handler == nullptr) detail::ThrowWrongHandler(methodName);
            std::unique_ptr<M> message;
            if (parameter) {
                M* typed = dynamic_cast<M*>(parameter.get());
                if (typed == nullptr) detail::ThrowWrongParameter(methodName, *parameter);
                (void)parameter.release();
                message.reset(typed);
            }
            (handler->*method)(std::move(message));
        }};
}

/// One class of a module, with what the registry looks for in it.
struct CProtocolClass {
    std::string Name;
    /// Set for a message type (a class that implements IProtocolData).
    const CPreparedType* (*PrepareMessageType)() = nullptr;
    bool IsDefiner = false;
    std::vector<CProtocolConstant> Constants;
    bool IsSystemHandler = false;
    bool IsContentsHandler = false;
    std::vector<CMethodInfo> Methods;

    template <ProtocolMessage T>
    [[nodiscard]] static CProtocolClass Message() {
        CProtocolClass cls;
        std::string_view fullName = T::FullName;
        cls.Name = std::string(fullName.substr(fullName.find_last_of(".+") + 1));
        cls.PrepareMessageType = &CPreparedType::Prepare<T>;
        return cls;
    }
    /// A class of id constants: `static constexpr std::string_view Name` and a `Constants` array.
    template <class D>
    [[nodiscard]] static CProtocolClass Definer() {
        CProtocolClass cls;
        cls.Name = std::string(D::Name);
        cls.IsDefiner = true;
        cls.Constants.assign(D::Constants.begin(), D::Constants.end());
        return cls;
    }
    template <class H>
    [[nodiscard]] static CProtocolClass SystemHandler(std::string name) {
        CProtocolClass cls;
        cls.Name = std::move(name);
        cls.IsSystemHandler = true;
        cls.Methods = H::ProtocolMethods();
        return cls;
    }
    template <class H>
    [[nodiscard]] static CProtocolClass ContentsHandler(std::string name) {
        CProtocolClass cls;
        cls.Name = std::move(name);
        cls.IsContentsHandler = true;
        cls.Methods = H::ProtocolMethods();
        return cls;
    }
};

/// One module: its classes in declaration order, and the failures met while listing them.
struct CProtocolAssembly {
    std::string Name;
    std::vector<CProtocolClass> Classes;
    std::vector<std::string> LoaderExceptions;
};

}  // namespace VRAX::Engine::NetworkCommon
