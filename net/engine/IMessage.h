/*
 * Declares the abstract frame that is filled from a message object with FromProtocolData, turned
 * back into one with ToProtocolData, and flattened to bytes by ToArray. Both conversions with
 * message objects take the shared key.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "net/engine/EProtocolID.h"
#include "net/engine/IProtocolData.h"

namespace VRAX::Engine::NetworkCommon {

class CProtocolMethodManager;

// One frame of the game-server connection, as the reliability layer and the client handle it.
class IMessage {
public:
    virtual ~IMessage() = default;

    [[nodiscard]] virtual std::int64_t SequenceNum() const = 0;
    [[nodiscard]] virtual EProtocolID ProtocolID() const = 0;
    virtual void SetSequenceNum(std::int64_t sequenceNum) = 0;
    virtual void FromProtocolData(const IProtocolData* protocolData,
                                  std::span<const std::uint8_t> sharedKey) = 0;
    [[nodiscard]] virtual std::unique_ptr<IProtocolData> ToProtocolData(
        const CProtocolMethodManager& registry, std::span<const std::uint8_t> sharedKey) const = 0;
    [[nodiscard]] virtual std::int32_t Size() const = 0;
    [[nodiscard]] virtual std::vector<std::uint8_t> ToArray() const = 0;

protected:
    // Protected, so that only derived classes can create or copy a frame; a copy through an
    // IMessage reference would slice off the derived part.
    IMessage() = default;
    IMessage(const IMessage&) = default;
    IMessage& operator=(const IMessage&) = default;
};

}  // namespace VRAX::Engine::NetworkCommon
