#pragma once
// A camera of the view side: the values it is drawn with. The drawing backend draws every enabled
// camera on an object active in the hierarchy, in increasing depth, into its target texture or the
// screen, showing the renderers whose layer is in its culling mask (0 draws nothing but the clear).
// Tests inspect the values and the projection.

#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/Math.h"
#include "platform/engine/Texture.h"

namespace engine {

class Camera final : public Behaviour {
public:
    enum class ClearFlags { Skybox, SolidColor, Depth, Nothing };
    enum class Antialiasing { None, FXAA, SMAA, TAA };
    enum class AntialiasingQuality { Low, Medium, High };

    float fieldOfView = 60;  // vertical, in degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;
    int cullingMask = -1;
    ClearFlags clearFlags = ClearFlags::SolidColor;
    Color backgroundColor;
    // The part of the target drawn into, in fractions of its size.
    Rect rect{0, 0, 1, 1};
    // Drawn into this texture instead of the screen when set.
    std::shared_ptr<RenderTexture> targetTexture;
    // Post-processing settings; the placeholder backend keeps them and draws without them.
    bool renderPostProcessing = false;
    Antialiasing antialiasing = Antialiasing::None;
    AntialiasingQuality antialiasingQuality = AntialiasingQuality::High;

    // The first live camera tagged "MainCamera", or null.
    static Camera* main();

    // The target's size in pixels (the texture, else the screen) times the rect.
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // From the world into camera space: x right, y up, z forward (the camera's own axes).
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;
    // The point in the viewport: x and y from 0 to 1 across the camera's rect (outside when off
    // it), z the distance in front of the camera along its forward axis (negative behind it).
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;

    std::unique_ptr<Component> Clone() const override;
};

}  // namespace engine
