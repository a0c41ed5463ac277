#pragma once
// What the roster and the character model read of an agent view (the component that shows one
// simulated agent): its entity, PID, state and room. The agent view derives from it.

#include <cstdint>

#include "client/foundation/MonoBehaviourObject.h"
#include "platform/lockstep/EntityRef.h"
#include "simulation/Enums.h"

namespace client {

class RunPlayerBase : public MonoBehaviourObject {
public:
    [[nodiscard]] virtual lockstep::EntityRef Entity() const = 0;
    [[nodiscard]] virtual std::int64_t PID() const = 0;
    [[nodiscard]] virtual sim::QAgentState AgentState() const = 0;
    [[nodiscard]] virtual std::uint8_t RoomID() const = 0;
    [[nodiscard]] virtual bool IsGrounded() const = 0;
    [[nodiscard]] virtual bool IsFailed() const = 0;
    [[nodiscard]] virtual bool IsSuccess() const = 0;
    [[nodiscard]] virtual bool IsActive() const = 0;
};

}  // namespace client
