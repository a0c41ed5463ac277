#include "net/engine/CProtocolData.h"

#include "net/engine/CPreparedType.h"
#include "net/engine/CProtocolMethodManager.h"

namespace VRAX::Engine::NetworkCommon {

CProtocolData::CProtocolData(const CPreparedType* preparedType) noexcept {
    if (preparedType == nullptr || !preparedType->ProtocolOption()) return;
    const CProtocolOption& option = *preparedType->ProtocolOption();
    m_ProtocolID = option.ProtocolID;
    m_IsEncrypt = option.IsEncrypt;
    m_CompressibleSize = option.CompressibleSize;
    m_IsProtoBuf = option.IsProtoBuf;
}

const CPreparedType* CProtocolData::FindPreparedType(std::string_view fullName) {
    return CProtocolMethodManager::FindPreparedType(fullName);
}

}  // namespace VRAX::Engine::NetworkCommon
