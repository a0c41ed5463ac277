#pragma once
// The common part of the on-screen pads. Pressing sets a plane in the UI's 3D space; each drag follows
// the touch's ray from the UI camera to that plane and moves the knob there, kept within the pad's
// radius. The axes are the knob's offset divided by the radius.
//
// The widget kit does not route touches by ray yet, so the current touch's ray and the UI's last
// ray hit come through `TouchPad::Touch`, which the UI camera (or a test) sets.

#include <functional>
#include <optional>

#include "client/foundation/ClientSlots.h"
#include "platform/engine/Math.h"

namespace client {

struct TouchRay {
    engine::Vector3 Origin;
    engine::Vector3 Direction;
};

struct DragPlane {
    engine::Vector3 Normal;
    float Distance = 0;  // Dot(Normal, p) + Distance = 0 on the plane

    /// The plane through `point` facing `reference` applied to (0, 0, -1); a normal of length at
    /// most 0.00001 becomes the zero vector.
    static DragPlane Through(engine::Vector3 point, engine::Quaternion reference);
    /// Where the ray meets the plane: none when it is parallel or meets it at t <= 0.
    [[nodiscard]] std::optional<engine::Vector3> Hit(const TouchRay& ray) const;
};

struct PadClamp {
    engine::Vector3 Local;  // the knob's clamped local position (z is 0)
    float X = 0;            // the axis values
    float Y = 0;
};

class TouchPad {
public:
    struct TouchSource {
        /// The ray from the UI camera through the current touch's screen position; none without one.
        std::function<std::optional<TouchRay>()> CurrentRay;
        /// The world point where the UI's last ray hit.
        std::function<engine::Vector3()> LastHit;
    };
    /// The current client's touch source.
    [[nodiscard]] static TouchSource& Touch() noexcept { return CurrentSlot<TouchSource>(); }

    /// The knob's local offset clamped to `radius` by its length in 3D, z dropped.
    [[nodiscard]] static PadClamp Clamp(engine::Vector3 local, float radius);
    /// The current touch on `plane`; none without a touch or a hit.
    [[nodiscard]] static std::optional<engine::Vector3> CastTouch(const DragPlane& plane);
    [[nodiscard]] static engine::Vector3 LastHit() {
        return Touch().LastHit ? Touch().LastHit() : engine::Vector3();
    }
};

}  // namespace client
