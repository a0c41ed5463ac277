#pragma once
// Position 8 of the tick: the tutorial match's steps.

#include "platform/lockstep/SystemBase.h"

namespace sim {

class TutorialSystem final : public lockstep::SystemMainThread {
public:
    TutorialSystem() : SystemMainThread("TutorialSystem") {}
    void OnInit(lockstep::Frame& f) override;
    void Update(lockstep::Frame& f) override;
};

}  // namespace sim
