#pragma once
// Two debug components: a chest that toggles and logs on a mouse click on its collider, and an
// on-screen text holder.

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Event.h"

namespace client {

class ChestController : public engine::Behaviour {
public:
    bool printDebugInformation = false;
    engine::Event<> onOpen;
    engine::Event<> onClose;

    std::string LogIdentifier() const;
    static std::string GetStateString(bool isOpen) { return isOpen ? "opened" : "closed"; }
    bool IsOpen() const { return m_isOpen; }
    // A mouse click on the collider ("OnMouseDown").
    void OnMouseDown();
    bool OnMessage(std::string_view name, const std::any& argument) override;

private:
    bool m_isOpen = true;
};

class DebugDisplay : public engine::Behaviour {
public:
    std::string style;
    struct Rect {
        float x = 0, y = 0, width = 0, height = 0;
    } rect;
    std::string text;
};

}  // namespace client
