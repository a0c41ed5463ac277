/*
 * Passes the short name hash of each animator state entered to the RunPlayerModel on the
 * animator's own game object, looking the model up once and keeping it.
 */
#include "client/presentation/NoticeStatePlayerSMB.h"

#include "client/presentation/RunPlayerModel.h"
#include "platform/engine/GameObject.h"

namespace client {

void NoticeStatePlayerSMB::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                                        int layer) {
    engine::StateMachineBehaviour::OnStateEnter(animator, state, layer);
    if (!m_script) m_script = animator.GetGameObject()->GetComponent<RunPlayerModel>();
    if (m_script) m_script->CallOnSMBEnterState(state.shortNameHash);
}

}  // namespace client
