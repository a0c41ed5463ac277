#pragma once
// A system of the tick pipeline. The frame keeps one enabled bit per system (in its globals); a
// system runs, and hears signals, only while it and all its parents are enabled.

#include <cstdint>
#include <string>

#include "simulation/FieldTypes.h"

namespace sim {

class Frame;

// The signals that the frame dispatches to the systems that implement them, in pipeline order.
enum class Signal : uint8_t {
    PlayerDataSet,
    MapChanged,
    PlayerConnected,
    PlayerDisconnected,
    ComponentRemoved,
};

class SystemBase {
public:
    explicit SystemBase(std::string name, bool startEnabled = true)
        : m_Name(std::move(name)), m_StartEnabled(startEnabled) {}
    virtual ~SystemBase() = default;

    const std::string& Name() const { return m_Name; }
    bool StartEnabled() const { return m_StartEnabled; }
    int32_t RuntimeIndex() const { return m_RuntimeIndex; }
    SystemBase* Parent() const { return m_Parent; }
    void SetParent(SystemBase* parent) { m_Parent = parent; }
    void SetRuntimeIndex(int32_t index) { m_RuntimeIndex = index; }

    // Whether the system implements a signal (the frame gathers the implementers per signal).
    virtual bool Implements(Signal signal) const {
        (void)signal;
        return false;
    }

    // Once per run, on the first frame, in pipeline order.
    virtual void OnInit(Frame& f) { (void)f; }
    virtual void OnEnabled(Frame& f) { (void)f; }
    virtual void OnDisabled(Frame& f) { (void)f; }
    virtual void Update(Frame& f) { (void)f; }

    virtual void OnPlayerDataSet(Frame& f, int32_t player) { (void)f, (void)player; }
    virtual void OnMapChanged(Frame& f, AssetId previous) { (void)f, (void)previous; }
    virtual void OnPlayerConnected(Frame& f, int32_t player) { (void)f, (void)player; }
    virtual void OnPlayerDisconnected(Frame& f, int32_t player) { (void)f, (void)player; }
    // A component of registration id `componentId` is about to leave the entity.
    virtual void OnComponentRemoved(Frame& f, EntityRef entity, int32_t componentId) {
        (void)f, (void)entity, (void)componentId;
    }

private:
    std::string m_Name;
    bool m_StartEnabled;
    int32_t m_RuntimeIndex = -1;
    SystemBase* m_Parent = nullptr;
};

}  // namespace sim
