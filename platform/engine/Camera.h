#pragma once
// A camera of the view side: the values it is drawn with. The drawing backend reads them; tests
// inspect them.

#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"

namespace engine {

class Camera final : public Behaviour {
public:
    float fieldOfView = 60;  // vertical, in degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;
    int cullingMask = -1;
    Color backgroundColor;

    std::unique_ptr<Component> Clone() const override {
        auto copy = std::make_unique<Camera>();
        CopyEnabledTo(*copy);
        copy->fieldOfView = fieldOfView;
        copy->nearClipPlane = nearClipPlane;
        copy->farClipPlane = farClipPlane;
        copy->depth = depth;
        copy->cullingMask = cullingMask;
        copy->backgroundColor = backgroundColor;
        return copy;
    }
};

}  // namespace engine
