#pragma once
// Position 8 of the tick: the tutorial match's steps. Filled in with the tutorial.

#include "simulation/SystemBase.h"

namespace sim {

class TutorialSystem final : public SystemBase {
public:
    TutorialSystem() : SystemBase("TutorialSystem") {}
    void OnInit(Frame& f) override;
    void Update(Frame& f) override;
};

}  // namespace sim
