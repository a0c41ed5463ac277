#pragma once
// The lobby stage of the scene "Main" as the client builds it: a round platform with the anchor the
// lobby models stand on, the main camera's point on the home stage with its left and right
// reference points, the two objects the stage modes switch off, a light, and the stage's own result
// camera that draws the stage over the match camera (which draws nothing in the lobby). It stands
// far from every match map, so that its camera sees nothing of a match; it is built inactive, and a
// stage mode shows it.

#include "client/presentation/ObjectLobby.h"
#include "platform/engine/Color.h"
#include "platform/engine/Math.h"

namespace client {

class LobbyStage {
public:
    static constexpr engine::Vector3 kPosition{0, 0, -1000};
    // The result camera's place as built (the home popups' preset) and where it looks, above the
    // anchor.
    static constexpr engine::Vector3 kCameraPos{-6.3f, 2, 6.2f};
    static constexpr float kLookHeight = 1.1f;
    static constexpr float kCameraFOV = 30;
    static constexpr float kCameraDepth = 0.5f;
    static constexpr float kCameraFar = 60;
    // The anchor faces the camera, so that the lobby models show their front.
    static constexpr float kAnchorYaw = -35;
    static constexpr engine::Color kBackground{0.24f, 0.2f, 0.3f, 1};
    static constexpr engine::Color kPlatform{0.42f, 0.36f, 0.5f, 1};

    // Builds the stage under `parent` (at the top of the scene being built for none).
    static ObjectLobby* Create(engine::Transform* parent);
};

}  // namespace client
