/*
 * Computes a camera's pixel size, matrices and point projections from its public values and its
 * transform. Nothing is cached, so a change to the field of view, rect or target shows in the next
 * call. World points go through the camera matrix to viewport fractions, and from there to pixels
 * of the whole target.
 */
#include "platform/engine/Camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace engine {

Camera* Camera::main() {
    World* world = World::CurrentOrNull();
    if (!world) return nullptr;
    for (Camera* c : world->FindObjectsOfType<Camera>())
        if (c->Enabled() && c->GetGameObject()->CompareTag("MainCamera")) return c;
    return nullptr;
}

int Camera::pixelWidth() const {
    const int w = targetTexture ? targetTexture->Width() : Application::Device().screenWidth;
    // The floor of 1 pixel keeps aspect from dividing by zero when the rect is empty or tiny.
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * rect.width)));
}

int Camera::pixelHeight() const {
    const int h = targetTexture ? targetTexture->Height() : Application::Device().screenHeight;
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * rect.height)));
}

float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // The inverse of the camera's rotation and position; its scale is ignored.
    const Transform& t = *GetTransform();
    const Quaternion inv = t.Rotation().Inverse();
    const Matrix4x4 rotation = Matrix4x4::TRS({}, inv, Vector3::One());
    Matrix4x4 r = rotation;
    // Undoing a move and then a rotation gives a translation of minus the inversely rotated
    // position. An unrotated camera at (0, 0, -10) gets +10 in the z row, so the world origin
    // lands 10 units ahead.
    const Vector3 p = inv * t.Position();
    r(0, 3) = -p.x;
    r(1, 3) = -p.y;
    r(2, 3) = -p.z;
    return r;
}

Matrix4x4 Camera::projectionMatrix() const {
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 v = worldToCameraMatrix().MultiplyPoint(world);
    // Dividing by 360 rather than 180 yields half the angle in radians: 60 degrees gives tan(30°),
    // about 0.577.
    const float tanHalf = std::tan(fieldOfView * std::numbers::pi_v<float> / 360.0f);
    // Behind the camera the divide mirrors the point, as the engine's own projection does; z tells.
    const float z = std::fabs(v.z) > 1e-6f ? v.z : 1e-6f;
    const float x = v.x / (z * tanHalf * aspect());
    const float y = v.y / (z * tanHalf);
    // The divided range -1 to 1 becomes 0 to 1, so a point on the forward axis lands at 0.5. The
    // depth returned is the true one, not the substitute used for the divide.
    return {(x + 1) * 0.5f, (y + 1) * 0.5f, v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 v = WorldToViewportPoint(world);
    const float w =
        static_cast<float>(targetTexture ? targetTexture->Width() : Application::Device().screenWidth);
    const float h =
        static_cast<float>(targetTexture ? targetTexture->Height() : Application::Device().screenHeight);
    // The rect offset is added before scaling: with rect.x and width 0.5 on a 1920 pixel target,
    // viewport x 0.5 gives 0.75 * 1920 = 1440.
    return {(rect.x + v.x * rect.width) * w, (rect.y + v.y * rect.height) * h, v.z};
}

std::unique_ptr<Component> Camera::Clone() const {
    auto copy = std::make_unique<Camera>();
    CopyEnabledTo(*copy);
    copy->fieldOfView = fieldOfView;
    copy->nearClipPlane = nearClipPlane;
    copy->farClipPlane = farClipPlane;
    copy->depth = depth;
    copy->cullingMask = cullingMask;
    copy->clearFlags = clearFlags;
    copy->backgroundColor = backgroundColor;
    copy->rect = rect;
    // The pointer is copied, so both cameras draw into the same texture.
    copy->targetTexture = targetTexture;
    copy->renderPostProcessing = renderPostProcessing;
    copy->antialiasing = antialiasing;
    copy->antialiasingQuality = antialiasingQuality;
    return copy;
}

}  // namespace engine
