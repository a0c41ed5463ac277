/*
 * Binds one protocol id to a handler method and runs that method on a handler object. Construction
 * resolves the parameter's descriptor once. Each call is checked first and then goes through the
 * stored function, whose own type checks end in the two throw helpers.
 */
#include "net/engine/CProtocolMethod.h"

#include <stdexcept>
#include <typeinfo>

#include "net/engine/CPreparedType.h"

namespace VRAX::Engine::NetworkCommon {

namespace detail {
void ThrowWrongHandler(const std::string& methodName) {
    throw std::invalid_argument("instance does not declare " + methodName);
}
void ThrowWrongParameter(const std::string& methodName, const IProtocolData& parameter) {
    const CPreparedType* type = parameter.PreparedType();
    throw std::invalid_argument("Object of type '" + (type != nullptr ? type->FullName() : std::string("?")) +
                                "' cannot be converted to the parameter of " + methodName);
}
}  // namespace detail

CProtocolMethod::CProtocolMethod(EProtocolID protocolID, const CMethodInfo* methodInfo)
    : m_ProtocolID(protocolID) {
    if (methodInfo == nullptr) throw std::invalid_argument("methodInfo is null");
    // A copy, so the method stays callable after the module's class list is gone.
    m_MethodInfo = *methodInfo;
    if (m_MethodInfo.ParameterType != nullptr) m_ParameterPreparedType = m_MethodInfo.ParameterType();
}

void CProtocolMethod::CheckInvoke(const IProtocolHandler* instance, bool hasMessage) const {
    if (instance == nullptr) throw std::invalid_argument("instance is null");
    // The overload for decoded messages passes true here, so a null message reaches the handler as
    // null.
    if (!hasMessage) throw std::invalid_argument("message is null");
    if (!m_MethodInfo.Call) throw std::invalid_argument("m_MethodInfo is null");
}

void CProtocolMethod::Invoke(IProtocolHandler* instance, std::unique_ptr<IProtocolData> parameter) const {
    CheckInvoke(instance, true);
    // A method without parameter gets null, and the unused message is destroyed with the argument.
    Call(*instance, m_ParameterPreparedType != nullptr ? std::move(parameter) : nullptr);
}

void CProtocolMethod::Call(IProtocolHandler& instance, std::unique_ptr<IProtocolData> parameter) const {
    m_MethodInfo.Call(instance, std::move(parameter));
}

}  // namespace VRAX::Engine::NetworkCommon
