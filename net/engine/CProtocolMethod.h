#pragma once
// One registered handler: the id it handles, the handler method, and the descriptor of the message type
// the method takes (none for a method without parameter).

#include <memory>

#include "net/engine/CProtocolAssembly.h"
#include "net/engine/EProtocolID.h"
#include "net/engine/IProtocolData.h"
#include "net/engine/IProtocolHandler.h"

namespace VRAX::Engine::NetworkCommon {

class CPreparedType;
class CProtocolMethodManager;

class CProtocolMethod {
public:
    CProtocolMethod(EProtocolID protocolID, const CMethodInfo* methodInfo);

    [[nodiscard]] EProtocolID ProtocolID() const noexcept { return m_ProtocolID; }
    [[nodiscard]] const CMethodInfo& MethodInfo() const noexcept { return m_MethodInfo; }
    [[nodiscard]] const CPreparedType* ParameterPreparedType() const noexcept {
        return m_ParameterPreparedType;
    }

    /// Decodes `message` (a received frame: `message->ToProtocolData(registry, sharedKey)` gives its data
    /// object) and calls the handler on `instance`; a method without parameter gets no decoding. An error
    /// raised by the handler reaches the caller.
    template <class Message, class Key>
    void Invoke(IProtocolHandler* instance, const Message* message, const CProtocolMethodManager& registry,
                const Key& sharedKey) const {
        CheckInvoke(instance, message != nullptr);
        if (m_ParameterPreparedType == nullptr)
            Call(*instance, nullptr);
        else
            Call(*instance, message->ToProtocolData(registry, sharedKey));
    }

    /// Calls the handler on `instance` with an already decoded message.
    void Invoke(IProtocolHandler* instance, std::unique_ptr<IProtocolData> parameter) const;

private:
    void CheckInvoke(const IProtocolHandler* instance, bool hasMessage) const;
    void Call(IProtocolHandler& instance, std::unique_ptr<IProtocolData> parameter) const;

    EProtocolID m_ProtocolID;
    CMethodInfo m_MethodInfo;
    const CPreparedType* m_ParameterPreparedType = nullptr;
};

}  // namespace VRAX::Engine::NetworkCommon
