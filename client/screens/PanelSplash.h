#pragma once
// The splash of the application's first scene: once started it waits 1.5 s of game time and loads
// the scene "Main" in place of the current one.

#include "platform/engine/Behaviour.h"
#include "platform/engine/Routine.h"

namespace client {

class PanelSplash : public engine::Behaviour {
public:
    static constexpr float kWaitSeconds = 1.5f;
    static constexpr const char* kMainScene = "Main";

    void Start() override;

private:
    engine::Routine LoadMain();
};

}  // namespace client
