#pragma once
// What all the frames of one run share: the run context, the asset database, the list of events
// raised by verified ticks, and the log sink.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/lockstep/EntityPrototype.h"
#include "platform/lockstep/Map.h"
#include "platform/lockstep/PhysicsLayers.h"
#include "simulation/AIConfigData.h"
#include "simulation/DynamicCreateObject.h"
#include "simulation/Events.h"
#include "simulation/GamePlaySettings.h"
#include "simulation/InGameItemData.h"
#include "simulation/RunContext.h"

namespace sim {

// A character-controller configuration as the rules read it (offset, radius, speed).
struct CharacterController3DConfig {
    int64_t Id = 0;
    FPVector3 Offset{};
    FP Radius{};
    FP MaxSpeed{};
};

// The assets of a run by 64-bit id. The game flow fills the settings assets before the run, the
// same on every peer; only their ids travel.
class AssetDatabase {
public:
    void Add(std::shared_ptr<const GamePlaySettings> a) { m_GamePlaySettings[a->Id] = std::move(a); }
    void Add(std::shared_ptr<const DynamicCreateObject> a) { m_DynamicCreateObject[a->Id] = std::move(a); }
    void Add(std::shared_ptr<const InGameItemData> a) { m_InGameItemData[a->Id] = std::move(a); }
    void Add(std::shared_ptr<const AIConfigData> a) { m_AIConfigData[a->Id] = std::move(a); }
    void Add(std::shared_ptr<const CharacterController3DConfig> a) {
        m_CharacterControllers[a->Id] = std::move(a);
    }
    void Add(std::shared_ptr<const lockstep::EntityPrototype> a) {
        m_EntityPrototypes[a->Id.Id] = std::move(a);
    }
    void Add(std::shared_ptr<const lockstep::Map> a) { m_Maps[a->Id.Id] = std::move(a); }

    const GamePlaySettings* FindGamePlaySettings(int64_t id) const { return Find(m_GamePlaySettings, id); }
    const DynamicCreateObject* FindDynamicCreateObject(int64_t id) const {
        return Find(m_DynamicCreateObject, id);
    }
    const InGameItemData* FindInGameItemData(int64_t id) const { return Find(m_InGameItemData, id); }
    const AIConfigData* FindAIConfigData(int64_t id) const { return Find(m_AIConfigData, id); }
    const CharacterController3DConfig* FindCharacterController3DConfig(int64_t id) const {
        return Find(m_CharacterControllers, id);
    }
    const lockstep::EntityPrototype* FindEntityPrototype(int64_t id) const {
        return Find(m_EntityPrototypes, id);
    }
    const lockstep::Map* FindMap(int64_t id) const { return Find(m_Maps, id); }

    // Every asset id in ascending order, for the dump's asset checksums.
    std::vector<int64_t> Ids() const;

private:
    template <class M>
    static auto Find(const M& map, int64_t id) -> decltype(map.begin()->second.get()) {
        if (id == 0) return nullptr;
        auto it = map.find(id);
        return it == map.end() ? nullptr : it->second.get();
    }

    std::map<int64_t, std::shared_ptr<const GamePlaySettings>> m_GamePlaySettings;
    std::map<int64_t, std::shared_ptr<const DynamicCreateObject>> m_DynamicCreateObject;
    std::map<int64_t, std::shared_ptr<const InGameItemData>> m_InGameItemData;
    std::map<int64_t, std::shared_ptr<const AIConfigData>> m_AIConfigData;
    std::map<int64_t, std::shared_ptr<const CharacterController3DConfig>> m_CharacterControllers;
    std::map<int64_t, std::shared_ptr<const lockstep::EntityPrototype>> m_EntityPrototypes;
    std::map<int64_t, std::shared_ptr<const lockstep::Map>> m_Maps;
};

class FrameContext {
public:
    RunContext Run;
    AssetDatabase Assets;
    // The simulation configuration's physics layer table.
    lockstep::PhysicsLayers Layers = lockstep::PhysicsLayers::CreateDefault();
    // Events of verified ticks in raise order, until the runner dispatches them.
    std::vector<std::unique_ptr<EventBase>> EventList;
    // Where the simulation's log lines go; nothing when unset.
    std::function<void(const std::string&)> LogSink;

    void LogError(const std::string& text) const {
        if (LogSink) LogSink(text);
    }
};

}  // namespace sim
