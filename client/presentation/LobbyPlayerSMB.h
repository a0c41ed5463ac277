#pragma once
// The state behaviour of the lobby idle: on each entry it picks the next lobby animation, half of
// the time the plain idle (0), else one of the idle variations 1 to LobbyIdleCount - 1.

#include <cstdint>
#include <string_view>

#include "platform/engine/Animator.h"
#include "platform/engine/Ref.h"
#include "platform/engine/StateMachineBehaviour.h"

namespace client {

class RunPlayerModel;

class LobbyPlayerSMB : public engine::StateMachineBehaviour {
public:
    static constexpr std::string_view LobbyNextAnimation = "LobbyNextAnimation";

    explicit LobbyPlayerSMB(std::int32_t idleCount = 4) : LobbyIdleCount(idleCount) {}

    std::int32_t LobbyIdleCount = 4;

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;

private:
    engine::Ref<RunPlayerModel> m_script;
};

}  // namespace client
