#pragma once
// Answers the simulation's input poll for the own player: a direction from the keys or the on-screen pad,
// the camera's facing, and the button presses that the HUD holds until the next poll. A press made
// before the match is active is held and sent with the first poll of the active match.

#include <cstdint>
#include <functional>
#include <optional>

#include "client/foundation/ClientSlots.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/lockstep/TickInput.h"

namespace client {

class LocalInput : public engine::Behaviour {
public:
    /// What the poll reads from other parts of the client; unset hooks read as no, zero or none.
    struct Hooks {
        std::function<bool()> IsActiveGame;
        std::function<bool()> IsSpectate;
        /// The touch-blocking overlay is up.
        std::function<bool()> IsActiveInputDefence;
        /// The in-game screen's pad axes.
        std::function<void(float& horizontal, float& vertical)> GetVirtualPadAxis;
        std::function<bool()> IsTopView;
        /// The forward direction of the own player's transform; none without a local player.
        std::function<std::optional<engine::Vector3>()> LocalPlayerForward;
        std::function<engine::Vector3()> CameraForward;
        std::function<engine::Vector3()> CameraRight;
    };
    /// The current client's hooks (FlowHooks).
    [[nodiscard]] static Hooks& hooks() noexcept;
    /// The input component the simulation's poll reaches (the last one created).
    static LocalInput* Current() noexcept { return current(); }

    bool m_isJump = false;
    bool m_isAttack = false;
    bool m_isSkill = false;
    int16_t m_isInteraction = 0;

    void Jump() noexcept { m_isJump = true; }
    void Attack() noexcept { m_isAttack = true; }
    void Skill() noexcept { m_isSkill = true; }
    void Interaction(int16_t id) noexcept { m_isInteraction = id; }
    void Clear() noexcept;

    /// Answers the poll: false (no answer) while the match is not active; otherwise the input,
    /// marked Repeatable, and the latches are cleared (a spectator answers zero and keeps them).
    bool PollInput(lockstep::PlayerTickInput& out);

    void Awake() override { current() = this; }
    void OnDestroy() override {
        if (current() == this) current() = nullptr;
    }

private:
    struct Registered {
        LocalInput* Input = nullptr;
    };
    static LocalInput*& current() noexcept { return CurrentSlot<Registered>().Input; }
};

}  // namespace client
