#include "client/presentation/LobbyPlayerSMB.h"

#include "client/presentation/RunPlayerModel.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"

namespace client {

void LobbyPlayerSMB::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                                  int layer) {
    engine::StateMachineBehaviour::OnStateEnter(animator, state, layer);
    if (!m_script) m_script = animator.GetGameObject()->GetComponent<RunPlayerModel>();
    const int draw = engine::Random::Range(0, 100);
    // With fewer than two idle variations there is only the plain idle to go to.
    const int next = draw < 50 || LobbyIdleCount <= 1 ? 0 : engine::Random::Range(1, LobbyIdleCount);
    animator.SetInteger(LobbyNextAnimation, next);
    if (m_script) m_script->CallOnSMBEnterLobby(state.shortNameHash, std::string(LobbyNextAnimation), next);
}

}  // namespace client
