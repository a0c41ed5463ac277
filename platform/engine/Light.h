#pragma once
// A light of the view side. The placeholder backend lights the lit shaders with the directional
// lights that are on (ambient light alone when none is); point and spot lights are kept for
// inspection.

#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"

namespace engine {

class Light final : public Behaviour {
public:
    enum class Type { Directional, Point, Spot };

    Type type = Type::Directional;
    Color color = Color::White();
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;

    std::unique_ptr<Component> Clone() const override {
        auto copy = std::make_unique<Light>();
        CopyEnabledTo(*copy);
        copy->type = type;
        copy->color = color;
        copy->intensity = intensity;
        copy->range = range;
        copy->spotAngle = spotAngle;
        return copy;
    }
};

}  // namespace engine
