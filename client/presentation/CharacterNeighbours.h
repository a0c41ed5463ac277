#pragma once
// What the roster and the character model ask of the presentation's other managers (the camera, the
// effect pool, the audio manager and the ball views), in one installable object. Every call has a
// default that does nothing, so the models run on their own; the client installs the object that
// forwards to the real managers.

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/engine/AudioClip.h"
#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"
#include "platform/lockstep/EntityRef.h"
#include "simulation/Enums.h"

namespace client {

class RunPlayerBase;

class CharacterNeighbours {
public:
    virtual ~CharacterNeighbours() = default;

    // The installed object, or the default one.
    static CharacterNeighbours& Get();
    // Null puts the default back; the owner keeps its object alive while it is installed.
    static void Set(CharacterNeighbours* neighbours);

    // Camera: whether it follows this entity; whether it follows some player view; follow a view.
    [[nodiscard]] virtual bool CameraIsTarget(lockstep::EntityRef /*entity*/) const { return false; }
    [[nodiscard]] virtual bool CameraIsTargetPlayer() const { return false; }
    virtual void CameraSetTarget(RunPlayerBase* /*player*/) {}

    // Audio: a clip on the effect channel, for a room.
    virtual void PlayEffectClip(const std::shared_ptr<const engine::AudioClip>& /*clip*/,
                                std::uint8_t /*roomID*/) {}

    // Effect pool: hide the shown effects of a kind that belong to one entity; show one attached to
    // a parent at a local pose.
    virtual void DisableEffect(sim::QEffectTypes /*type*/, lockstep::EntityRef /*entity*/) {}
    virtual void ShowEffect(sim::QEffectTypes /*type*/, engine::Transform* /*parent*/,
                            engine::Vector3 /*localPosition*/, engine::Vector3 /*localEuler*/,
                            lockstep::EntityRef /*entity*/, std::uint8_t /*roomID*/) {}

    // Ball views: the entity that the ball of this agent's room flies at; none when the room has no
    // ball view or its ball has no component.
    [[nodiscard]] virtual std::optional<lockstep::EntityRef> RoomBallTarget(
        lockstep::EntityRef /*agent*/) const {
        return std::nullopt;
    }
};

}  // namespace client
