#pragma once
// What the network engine needs of every message object.

#include <cstdint>

#include "net/engine/EProtocolID.h"

namespace VRAX::Engine::NetworkCommon {

class CPreparedType;

class IProtocolData {
public:
    virtual ~IProtocolData() = default;

    [[nodiscard]] virtual EProtocolID ProtocolID() const noexcept = 0;
    [[nodiscard]] virtual bool IsEncrypt() const noexcept = 0;
    [[nodiscard]] virtual uint32_t CompressibleSize() const noexcept = 0;
    /// The cached descriptor of the object's own type; null before the registry prepared it.
    [[nodiscard]] virtual const CPreparedType* PreparedType() const = 0;
    [[nodiscard]] virtual bool IsProtoBuf() const noexcept = 0;
    /// The message arrived shorter than its fields.
    [[nodiscard]] virtual bool IsDataMissing() const noexcept = 0;
    virtual void DataMissing() noexcept = 0;

protected:
    IProtocolData() = default;
    IProtocolData(const IProtocolData&) = default;
    IProtocolData& operator=(const IProtocolData&) = default;
};

}  // namespace VRAX::Engine::NetworkCommon
