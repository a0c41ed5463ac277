#pragma once
// The engine demo's small scene, built in code: a floor under a camera and a light, three
// placeholder characters (capsule bodies, sphere heads, a box sword) that idle and run through an
// animator, a ring and a ball with sparks; over it the widget kit: a title label, a button of a
// sprite and a label (a click makes it read "Started" and plays a click), and a clipping panel
// whose strip is wider than its clip region. The demo draws it; the tests look at it.

#include <string>

#include "platform/engine/Camera.h"
#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UISprite.h"

namespace demo {

struct DemoScene {
    engine::Camera* camera = nullptr;
    engine::GameObject* floor = nullptr;
    engine::GameObject* characters[3] = {};
    engine::GameObject* ball = nullptr;
    ui::UILabel* title = nullptr;
    ui::UIButton* button = nullptr;
    ui::UISprite* buttonBackground = nullptr;
    ui::UILabel* buttonLabel = nullptr;
    ui::UIPanel* clipPanel = nullptr;
    ui::UISprite* clippedStrip = nullptr;

    // The colours the scene is made of.
    static constexpr engine::Color kBackground{0.10f, 0.12f, 0.20f, 1};
    static constexpr engine::Color kFloor{0.35f, 0.45f, 0.35f, 1};
    static constexpr engine::Color kCharacterColors[3] = {
        {0.90f, 0.15f, 0.15f, 1}, {0.15f, 0.30f, 0.90f, 1}, {0.95f, 0.85f, 0.20f, 1}};
    static constexpr engine::Color kButton{0.20f, 0.70f, 0.30f, 1};
    static constexpr engine::Color kStrip{1.00f, 0.50f, 0.00f, 1};
    static constexpr engine::Color kText{1, 1, 1, 1};

    // Builds the scene in the current world's active scene.
    static DemoScene Build();
};

// A placeholder character: a capsule body on the "Player" layer with a head and a sword, an
// animator that idles and runs on its "Speed".
engine::GameObject* MakeCharacter(const std::string& name, engine::Vector3 at, engine::Color color);

}  // namespace demo
