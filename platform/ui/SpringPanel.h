#pragma once
// Spring movers. SpringPanel moves a panel's local position toward a target, moving its clip offset
// the other way, so the content scrolls under a fixed view; SpringPosition moves any object's local
// position. Each frame the remaining way shrinks by the spring factor of the frame (strength per
// second, see README.md); within 0.1 units the mover snaps to the target, disables itself and runs
// onFinished once.

#include <functional>

#include "platform/engine/Behaviour.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace ui {

class UIPanel;
class UIScrollView;

// The share of the way a spring of `strength` covers in `deltaTime` seconds (at most one second).
float SpringFactor(float strength, float deltaTime);
// The way a momentum of `velocity` covers in `deltaTime` seconds while it decays at `strength`;
// `velocity` becomes what is left of it.
engine::Vector3 SpringDampen(engine::Vector3& velocity, float strength, float deltaTime);

class SpringPanel final : public engine::Behaviour {
public:
    engine::Vector3 target;
    float strength = 10;
    bool ignoreTimeScale = false;
    std::function<void()> onFinished;

    // The mover of `go` (added when it has none), aimed at `pos` and enabled.
    static SpringPanel* Begin(engine::GameObject* go, engine::Vector3 pos, float strength);
    static SpringPanel* Stop(engine::GameObject* go);

    void Update() override;
    // Moves one step of `deltaTime`; the scroll view's bars follow.
    void AdvanceTowardsPosition(float deltaTime);
};

class SpringPosition final : public engine::Behaviour {
public:
    engine::Vector3 target;
    float strength = 10;
    bool ignoreTimeScale = false;
    std::function<void()> onFinished;

    static SpringPosition* Begin(engine::GameObject* go, engine::Vector3 pos, float strength);
    void Update() override;
};

}  // namespace ui
