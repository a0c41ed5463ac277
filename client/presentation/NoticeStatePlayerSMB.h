#pragma once
// A state behaviour of the character controller that tells the model which state it entered.

#include "platform/engine/Animator.h"
#include "platform/engine/Ref.h"
#include "platform/engine/StateMachineBehaviour.h"

namespace client {

class RunPlayerModel;

class NoticeStatePlayerSMB : public engine::StateMachineBehaviour {
public:
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override;

private:
    engine::Ref<RunPlayerModel> m_script;
};

}  // namespace client
