/*
 * Moves objects toward a target by closing a fixed share of the way left in each millisecond, so
 * the path hardly depends on how time is cut into frames. A static Begin finds or adds the mover,
 * aims it and enables it; Update then steps it until it snaps to the target and disables itself.
 * SpringDampen applies the same decay to a velocity.
 */
#include "platform/ui/SpringPanel.h"

#include <cmath>

#include "platform/engine/Time.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIScrollView.h"

namespace ui {

float SpringFactor(float strength, float deltaTime) {
    if (deltaTime > 1) deltaTime = 1;
    const int ms = static_cast<int>(std::lround(deltaTime * 1000));
    // Each millisecond covers `strength` thousandths of what is left.
    const float step = 0.001f * strength;
    // At strength 10 and 0.016 seconds, step is 0.01 and the result is 1 - 0.99^16, about 0.149.
    // From strength 1000 on, the base would be zero or negative, so the whole way is covered at
    // once.
    return step >= 1 ? 1.0f : 1.0f - std::pow(1.0f - step, static_cast<float>(ms));
}

engine::Vector3 SpringDampen(engine::Vector3& velocity, float strength, float deltaTime) {
    if (deltaTime > 1) deltaTime = 1;
    const float dampening = 1.0f - strength * 0.001f;
    const int ms = static_cast<int>(std::lround(deltaTime * 1000));
    const float total = std::pow(dampening, static_cast<float>(ms));
    // Sums the decaying velocity over the milliseconds as an integral, which needs a strength
    // above 0 and below 1000. At strength 9 and 16 ms, a velocity of 1 keeps about 0.865 and
    // yields a way of about 14.9 * 0.06 = 0.89.
    const engine::Vector3 spent = velocity * ((total - 1.0f) / std::log(dampening));
    velocity = velocity * total;
    return spent * 0.06f;
}

namespace {

// Both springs start the same way: found or added on the object, aimed, with no finish callback.
template <class Spring>
Spring* BeginSpring(engine::GameObject* go, engine::Vector3 pos, float strength) {
    if (!go || !go->IsAlive()) return nullptr;
    Spring* sp = go->GetComponent<Spring>();
    if (!sp) sp = go->AddComponent<Spring>();
    sp->target = pos;
    sp->strength = strength;
    // A callback from an earlier run is dropped, so callers set onFinished after Begin returns.
    sp->onFinished = nullptr;
    sp->SetEnabled(true);
    return sp;
}

}  // namespace

SpringPanel* SpringPanel::Begin(engine::GameObject* go, engine::Vector3 pos, float strength) {
    return BeginSpring<SpringPanel>(go, pos, strength);
}

SpringPanel* SpringPanel::Stop(engine::GameObject* go) {
    SpringPanel* sp = go ? go->GetComponent<SpringPanel>() : nullptr;
    if (sp) sp->SetEnabled(false);
    return sp;
}

void SpringPanel::Update() {
    AdvanceTowardsPosition(ignoreTimeScale ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime());
}

void SpringPanel::AdvanceTowardsPosition(float deltaTime) {
    engine::Transform* t = GetTransform();
    const engine::Vector3 before = t->LocalPosition();
    const float f = SpringFactor(strength, deltaTime);
    engine::Vector3 after = before + (target - before) * f;
    bool finished = false;
    // The decay alone would only creep closer; the limit is a squared distance, 0.1 * 0.1.
    if ((after - target).SqrMagnitude() < 0.01f) {
        after = target;
        SetEnabled(false);
        finished = true;
    }
    t->SetLocalPosition(after);
    if (UIPanel* panel = GetComponent<UIPanel>()) {
        // Taken after the snap, so the clip offset also makes up for the last jump.
        const engine::Vector3 moved = after - before;
        panel->clipOffset({panel->clipOffset().x - moved.x, panel->clipOffset().y - moved.y});
    }
    if (UIScrollView* sv = GetComponent<UIScrollView>()) sv->UpdateScrollbars(false);
    if (finished && onFinished) {
        // The callback may call Begin on this object, which clears onFinished; the copy keeps the
        // running function alive.
        const std::function<void()> callback = onFinished;
        callback();
    }
}

SpringPosition* SpringPosition::Begin(engine::GameObject* go, engine::Vector3 pos, float strength) {
    return BeginSpring<SpringPosition>(go, pos, strength);
}

void SpringPosition::Update() {
    const float dt = ignoreTimeScale ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime();
    engine::Transform* t = GetTransform();
    const engine::Vector3 before = t->LocalPosition();
    engine::Vector3 after = before + (target - before) * SpringFactor(strength, dt);
    bool finished = false;
    if ((after - target).SqrMagnitude() < 0.01f) {
        after = target;
        // Disabled before the callback runs, so a Begin inside it can enable the mover again.
        SetEnabled(false);
        finished = true;
    }
    t->SetLocalPosition(after);
    if (finished && onFinished) {
        const std::function<void()> callback = onFinished;
        callback();
    }
}

}  // namespace ui
