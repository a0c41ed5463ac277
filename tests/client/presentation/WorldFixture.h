/*
 * Gives view tests a complete scene without a running game. Construction goes from the match state
 * (context, frame, dispatcher, scripted world) to the scene, then publishes the world as the
 * global source, and only then creates the managers. A test then writes components into the frame
 * and rows into the scripted maps, creates views, and steps the scene so that they read both.
 * Simulation events reach the views through RaiseEvent, which dispatches one at a time. On the way
 * out the global source is cleared first, then the scene goes, then the match state.
 */
#pragma once
// The scene "Main" of the world views' tests: the camera rig of CameraFixture, the effect pool with
// a template per effect kind and per named skill effect, the ball register and the roster; a
// simulation frame the test fills by hand as the newest predicted frame; and a scripted world
// source (rooms drawn, configuration, rows, registers, the restricted-area warning).

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/presentation/BallManager.h"
#include "client/presentation/EffectManager.h"
#include "client/presentation/PlayerManager.h"
#include "client/presentation/SkillLineObject.h"
#include "client/presentation/WorldViewSource.h"
#include "simulation/SimulationSetup.h"
#include "tests/client/presentation/CameraFixture.h"
#include "tests/simulation/MatchFixture.h"

namespace client::testing {

// Answers every query from public members that a test sets directly. It owns none of the objects
// it points to. An unknown id gives an empty optional or null, so a missing row is the default and
// each test adds just the rows it needs.
class ScriptedWorld : public WorldViewSource {
public:
    sim::Frame* frame = nullptr;
    lockstep::EventDispatcher* events = nullptr;
    // Lists the exceptions: a room is drawn unless it is in here.
    std::set<std::uint8_t> hiddenRooms;
    // The transparent comparator lets a string_view key be looked up without building a string.
    std::map<std::string, float, std::less<>> config;
    bool topView = false;
    std::map<std::int32_t, int> chestRarity;
    std::map<std::int32_t, int> itemTypes;
    std::map<int, engine::GameObject*> dropTemplates;
    std::map<std::int32_t, std::string> skillNames;
    int warnings = 0;
    std::vector<ItemBoxObj*> chests;
    std::vector<InGameItem*> items;
    RestrictedAreaObject* area = nullptr;

    sim::Frame* FramePredicted() const override { return frame; }
    lockstep::EventDispatcher* Events() const override { return events; }
    bool IsRenderRoom(std::uint8_t room) const override { return !hiddenRooms.contains(room); }
    void AddItemBoxObject(ItemBoxObj* chest) override { chests.push_back(chest); }
    // Removing a chest that is not registered does nothing.
    void RemoveItemBoxObject(ItemBoxObj* chest) override { std::erase(chests, chest); }
    void AddDropInGameItemObject(InGameItem* item) override { items.push_back(item); }
    void RemoveDropInGameItemObject(InGameItem* item) override { std::erase(items, item); }
    bool IsTopView() const override { return topView; }
    float InGameConfigFloat(std::string_view key) const override {
        const auto it = config.find(key);
        // A missing key reads as 0 and cannot be told from a configured 0.
        return it == config.end() ? 0 : it->second;
    }
    void SetObjRestrictedArea(RestrictedAreaObject* a) override { area = a; }
    RestrictedAreaObject* ObjRestrictedArea() const override { return area; }
    void ShowRestrictedArea() override { ++warnings; }
    std::optional<int> ChestRarity(std::int32_t id) const override {
        const auto it = chestRarity.find(id);
        return it == chestRarity.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<int> IngameItemType(std::int32_t id) const override {
        const auto it = itemTypes.find(id);
        return it == itemTypes.end() ? std::nullopt : std::optional(it->second);
    }
    engine::GameObject* InstantiateDropItem(int type, engine::Transform* parent) const override {
        const auto it = dropTemplates.find(type);
        if (it == dropTemplates.end()) return nullptr;
        // Instantiate returns the base object type, so the copy is cast back.
        auto* copy = dynamic_cast<engine::GameObject*>(engine::Object::Instantiate(*it->second, parent));
        return copy;
    }
    std::optional<std::string> SkillEffectName(std::int32_t id) const override {
        const auto it = skillNames.find(id);
        return it == skillNames.end() ? std::nullopt : std::optional(it->second);
    }
};

// What the scene's views hold on to: it outlives the scene, which goes first.
struct WorldMatchState {
    WorldMatchState()
        : context(simtest::MatchContext(simtest::TestConfig(), 4, simtest::Settings(4))),
          frame(simtest::MakeFrame(*context)) {}
    // Declared before the frame that is built from it. Members are destroyed in reverse order, so
    // the frame goes first.
    std::unique_ptr<lockstep::FrameContext> context;
    std::unique_ptr<sim::Frame> frame;
    lockstep::EventDispatcher events;
    ScriptedWorld world;
};

// The order of the bases matters: the match state is built before the scene and destroyed after
// it, so views torn down with the scene still have frame and dispatcher.
class WorldFixture : public WorldMatchState, public CameraFixture {
public:
    // One template is made for each index from 0 to 41, and its position in m_Effects is its kind.
    static constexpr int kEffectKinds = 42;

    WorldFixture() {
        world.frame = frame.get();
        world.events = &events;
        // Published before the managers are created, so components can find the world from the
        // start.
        WorldViewSource::Set(&world);

        effects = engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
        templates = engine::GameObject::Create("EffectTemplates");
        // Switched off before anything hangs under it. Tests may park their own templates here
        // too.
        templates->SetActive(false);
        for (int i = 0; i < kEffectKinds; ++i) {
            engine::GameObject* go = engine::GameObject::Create("Effect" + std::to_string(i));
            go->GetTransform()->SetParent(templates->GetTransform(), false);
            effects->m_Effects.emplace_back(go->AddComponent<EffectLifeTime>());
        }
        // Stands in for loading a named effect: any name gets a new object, never null, and each
        // request is counted.
        effects->instantiateSkillEffect = [this](const std::string& name) -> engine::GameObject* {
            ++skillEffectRequests[name];
            auto* go = engine::GameObject::Create(name);
            go->AddComponent<EffectLifeTime>();
            // Only the main effects "Pull" and "Swap" carry a line; names with an underscore, such
            // as "Swap_End", get the lifetime component alone. The renderer is added before the
            // line object that draws with it.
            if (name.find("Pull") == 0 || name.find("Swap") == 0) {
                if (name.find('_') == std::string::npos) {
                    go->AddComponent<engine::LineRenderer>();
                    go->AddComponent<SkillLineObject>();
                }
            }
            return go;
        };
        balls = engine::GameObject::Create("BallManager")->AddComponent<BallManager>();
        players = engine::GameObject::Create("PlayerManager")->AddComponent<PlayerManager>();
    }

    // Runs before the bases are destroyed, so the global pointer never outlives the world it
    // points to.
    ~WorldFixture() { WorldViewSource::Set(nullptr); }

    // The shown instances of an effect kind that belong to `entity` (any entity when none).
    std::vector<EffectLifeTime*> Shown(sim::QEffectTypes type, lockstep::EntityRef entity = {}) const {
        // A copy of the matches, so effects may be switched off while looping over it.
        std::vector<EffectLifeTime*> out;
        if (const auto* pool = effects->Pool(type))
            for (const auto& e : *pool)
                if (e && e->GetGameObject()->ActiveSelf() &&
                    (entity == lockstep::EntityRef{} || e->TargetEntity() == entity))
                    out.push_back(e.Get());
        return out;
    }
    std::size_t ShownCount(sim::QEffectTypes type) const { return Shown(type).size(); }

    // A camera target in a room, followed from now on.
    FakePlayerView* Follow(int index, std::uint8_t room, engine::Vector3 at = {}) {
        FakePlayerView* view = MakePlayer(index, at, room);
        camera->SetTarget(view);
        return view;
    }

    EffectManager* effects = nullptr;
    engine::GameObject* templates = nullptr;
    BallManager* balls = nullptr;
    PlayerManager* players = nullptr;
    std::map<std::string, int> skillEffectRequests;
};

}  // namespace client::testing

namespace client::testing {

// Raises one event through the fixture's dispatcher, as the simulation's dispatch does.
template <class E, class Fill>
void RaiseEvent(lockstep::EventDispatcher& events, Fill&& fill) {
    // Each combination of event type and filler has its own counter, starting at tick 1. Ticks
    // rise from call to call at one place but are not ordered between different places.
    static int tick = 0;
    lockstep::EventQueue queue;
    E* e = queue.Raise<E>(++tick);
    // Filled before the dispatch, because handlers run inside Dispatch. The event lives in the
    // local queue and is gone when this function returns.
    fill(*e);
    events.Dispatch(queue);
}

}  // namespace client::testing
