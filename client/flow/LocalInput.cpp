/*
 * Builds the input for one simulation tick at the moment it is polled. Direction and camera facing
 * are read afresh through the hooks, while button presses wait in the latch members until a poll
 * takes them. When the match is active and the player is not a spectator, the poll packs
 * everything into one word and empties the latches, so several presses between two polls count as
 * one.
 */
#include "client/flow/LocalInput.h"

#include "client/flow/FlowHooks.h"

#include <cfloat>
#include <cmath>

#include "platform/engine/Input.h"
#include "platform/lockstep/FP.h"
#include "platform/lockstep/FPVector2.h"
#include "platform/lockstep/FPVector3.h"
#include "simulation/Input.h"

namespace client {

LocalInput::Hooks& LocalInput::hooks() noexcept {
    return FlowHooks::Current().Input;
}

namespace {

bool Is(const std::function<bool()>& hook) {
    return hook && hook();
}

lockstep::FP Fixed(float value) {
    return lockstep::FP::FromFloat(value);
}

}  // namespace

void LocalInput::Clear() noexcept {
    m_isJump = m_isAttack = m_isSkill = false;
    m_isInteraction = 0;
}

bool LocalInput::PollInput(lockstep::PlayerTickInput& out) {
    if (!Is(hooks().IsActiveGame)) return false;
    sim::Input input;
    out = lockstep::PlayerTickInput{};
    out.Flags = lockstep::InputFlags::Repeatable;
    if (Is(hooks().IsSpectate)) {
        out.Input = input.ToWord();
        return true;
    }
    float h = 0, v = 0;
    // With the overlay up only the direction is held at zero; camera and buttons are still sent.
    if (!Is(hooks().IsActiveInputDefence)) {
        h = engine::Input::GetAxis("Horizontal");
        v = engine::Input::GetAxis("Vertical");
        // FLT_TRUE_MIN is the smallest positive float, so the pad is asked only when both key axes
        // are zero.
        if (std::fabs(h) < FLT_TRUE_MIN && std::fabs(v) < FLT_TRUE_MIN) {
            h = v = 0;
            if (hooks().GetVirtualPadAxis) hooks().GetVirtualPadAxis(h, v);
        }
    }
    engine::Vector3 camera;
    if (Is(hooks().IsTopView)) {
        if (hooks().LocalPlayerForward)
            if (auto forward = hooks().LocalPlayerForward()) camera = *forward;
    } else if (hooks().CameraForward) {
        camera = hooks().CameraForward();
    }
    const engine::Vector3 right = hooks().CameraRight ? hooks().CameraRight() : engine::Vector3();
    const engine::Vector3 forward = hooks().CameraForward ? hooks().CameraForward() : engine::Vector3();
    // The camera's y is dropped and the length is not restored: forward (0, -0.6, 0.8) with v = 1
    // gives x = 0, z = 0.8.
    const float x = right.x * h + forward.x * v;
    const float z = right.z * h + forward.z * v;
    // The setters in this order: the direction clears the button bits it shares a byte with.
    input.Direction3D(lockstep::FPVector2(Fixed(x), Fixed(z)));
    input.Jump(m_isJump);
    input.Attack(m_isAttack);
    input.CamDirection(lockstep::FPVector3(Fixed(camera.x), Fixed(camera.y), Fixed(camera.z)));
    input.Skill(m_isSkill);
    input.UseInGameInteraction = m_isInteraction;
    m_isSkill = false;
    m_isInteraction = 0;
    m_isJump = false;
    m_isAttack = false;
    out.Input = input.ToWord();
    return true;
}

}  // namespace client
