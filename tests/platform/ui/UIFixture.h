#pragma once
// A UI hierarchy for tests: a root with its UI camera at the origin, on a 1280 x 720 screen, so that
// virtual pixels are screen pixels and the screen centre (640, 360) is the world origin.

#include <any>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Collider.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIWidget.h"

namespace ui::test {

// Records the kit's events that reach its object.
class EventRecorder final : public engine::Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    bool OnMessage(std::string_view name, const std::any& argument) override {
        std::string line = GetGameObject()->Name() + " " + std::string(name);
        if (const auto* b = std::any_cast<bool>(&argument)) line += *b ? " true" : " false";
        if (const auto* v = std::any_cast<engine::Vector2>(&argument))
            line +=
                " " + std::to_string(static_cast<int>(v->x)) + "," + std::to_string(static_cast<int>(v->y));
        if (const auto* g = std::any_cast<engine::GameObject*>(&argument))
            line += " " + (*g ? (*g)->Name() : "none");
        log->push_back(line);
        return true;
    }
};

class UIFixture {
public:
    UIFixture() {
        engine::Application::Device().screenWidth = 1280;
        engine::Application::Device().screenHeight = 720;
        root = engine::GameObject::Create("UI Root");
        root->AddComponent<UIRoot>();
        camera = engine::GameObject::Create("Camera");
        camera->GetTransform()->SetParent(root->GetTransform(), false);
        camera->AddComponent<engine::Camera>();
        uiCamera = camera->AddComponent<UICamera>();
    }

    engine::GameObject* Panel(std::string name, int depth, engine::GameObject* parent = nullptr) {
        engine::GameObject* go = engine::GameObject::Create(std::move(name));
        go->GetTransform()->SetParent((parent ? parent : camera)->GetTransform(), false);
        go->AddComponent<UIPanel>()->depth(depth);
        return go;
    }
    engine::GameObject* Child(std::string name, engine::GameObject* parent) {
        engine::GameObject* go = engine::GameObject::Create(std::move(name));
        go->GetTransform()->SetParent(parent->GetTransform(), false);
        return go;
    }
    // A widget with a box collider of its size at a local position, recording its events.
    engine::GameObject* Button(std::string name, engine::GameObject* parent, engine::Vector3 pos, int w,
                               int h, int depth = 0) {
        engine::GameObject* go = engine::GameObject::Create(std::move(name));
        go->GetTransform()->SetParent(parent->GetTransform(), false);
        go->GetTransform()->SetLocalPosition(pos);
        auto* widget = go->AddComponent<UIWidget>();
        widget->width = w;
        widget->height = h;
        widget->depth = depth;
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->size = {static_cast<float>(w), static_cast<float>(h), 0};
        go->AddComponent<EventRecorder>()->log = &log;
        return go;
    }
    // The screen point of a world point.
    static engine::Vector2 Screen(float x, float y) { return {x + 640, y + 360}; }

    engine::HeadlessDriver driver;
    engine::GameObject* root = nullptr;
    engine::GameObject* camera = nullptr;
    UICamera* uiCamera = nullptr;
    std::vector<std::string> log;
};

}  // namespace ui::test
