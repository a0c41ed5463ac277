#pragma once
// Systems and the pipeline that runs them. A run's systems are given once, in pipeline order, as a tree
// (groups hold children); the pipeline numbers them depth first, and that number is the system's bit in
// the globals' `Systems` set. Each tick the enabled systems run their Update in pipeline order; a system
// runs only while it and all its parents are enabled.
//
// Signals are interfaces a system implements (ISignalOnPlayerDataSet, ISignalOnComponentAdded<T>, ...);
// a frame dispatches a signal to the implementing systems in pipeline order, skipping disabled ones.
// Anything a handler throws is logged and the next handler still runs, so a tick never throws.

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/lockstep/EntityRef.h"
#include "platform/lockstep/TypeKey.h"

namespace lockstep {

class Frame;

class SystemBase {
public:
    explicit SystemBase(std::string name, bool startEnabled = true)
        : m_name(std::move(name)), m_startEnabled(startEnabled) {}
    virtual ~SystemBase() = default;
    SystemBase(const SystemBase&) = delete;
    SystemBase& operator=(const SystemBase&) = delete;

    /// Once per run, on the initial (verified) frame, in pipeline order.
    virtual void OnInit(Frame&) {}
    virtual void OnEnabled(Frame&) {}
    virtual void OnDisabled(Frame&) {}
    /// Once per tick while enabled in the hierarchy.
    virtual void Update(Frame&) {}

    [[nodiscard]] const std::string& Name() const noexcept { return m_name; }
    [[nodiscard]] bool StartEnabled() const noexcept { return m_startEnabled; }
    /// Position in the pipeline (depth first) and bit in the globals' system set.
    [[nodiscard]] int RuntimeIndex() const noexcept { return m_runtimeIndex; }
    [[nodiscard]] SystemBase* Parent() const noexcept { return m_parent; }
    [[nodiscard]] const std::vector<std::unique_ptr<SystemBase>>& Children() const noexcept {
        return m_children;
    }

protected:
    /// Adds a child (for groups).
    void AddChild(std::unique_ptr<SystemBase> child) { m_children.push_back(std::move(child)); }

private:
    friend class SystemPipeline;
    std::string m_name;
    bool m_startEnabled;
    int m_runtimeIndex = -1;
    SystemBase* m_parent = nullptr;
    std::vector<std::unique_ptr<SystemBase>> m_children;
};

/// A system with per-tick logic on the simulation thread.
class SystemMainThread : public SystemBase {
public:
    using SystemBase::SystemBase;
};

/// A system that only handles signals.
class SystemSignalsOnly : public SystemBase {
public:
    using SystemBase::SystemBase;
    void Update(Frame&) final {}
};

/// A system whose only job is to hold children (switching the group switches them all).
class SystemGroup : public SystemBase {
public:
    SystemGroup(std::string name, std::vector<std::unique_ptr<SystemBase>> children, bool startEnabled = true)
        : SystemBase(std::move(name), startEnabled) {
        for (auto& c : children)
            AddChild(std::move(c));
    }
};

class SystemPipeline {
public:
    static constexpr int kMaxSystems = 1024;

    SystemPipeline() = default;
    /// Takes the root systems in pipeline order and numbers the whole tree (at most 1024 systems;
    /// further ones are logged and left out).
    explicit SystemPipeline(std::vector<std::unique_ptr<SystemBase>> roots);

    /// Every system, depth first (the update order).
    [[nodiscard]] const std::vector<SystemBase*>& All() const noexcept { return m_all; }

    /// The first system of type T, or null. Found once per type: the pipeline never changes, and the
    /// character controller asks for its collision system on every move.
    template <class T>
    [[nodiscard]] T* Find() const {
        const uint32_t key = TypeKey<T>();
        auto it = m_findCache.find(key);
        if (it != m_findCache.end()) return static_cast<T*>(it->second);
        T* found = nullptr;
        for (SystemBase* s : m_all) {
            if (auto* t = dynamic_cast<T*>(s)) {
                found = t;
                break;
            }
        }
        m_findCache.emplace(key, found);
        return found;
    }

    /// The systems implementing signal interface I, in pipeline order (computed once per interface).
    template <class I>
    const std::vector<std::pair<I*, SystemBase*>>& Implementers() const {
        uint32_t key = TypeKey<I>();
        auto it = m_signalCache.find(key);
        if (it == m_signalCache.end()) {
            auto list = std::make_shared<SignalList<I>>();
            for (SystemBase* s : m_all) {
                if (auto* i = dynamic_cast<I*>(s)) list->Items.emplace_back(i, s);
            }
            it = m_signalCache.emplace(key, list).first;
        }
        return static_cast<SignalList<I>*>(it->second.get())->Items;
    }

private:
    struct SignalListBase {
        virtual ~SignalListBase() = default;
    };
    template <class I>
    struct SignalList : SignalListBase {
        std::vector<std::pair<I*, SystemBase*>> Items;
    };
    void Number(SystemBase* s, SystemBase* parent);

    std::vector<std::unique_ptr<SystemBase>> m_roots;
    std::vector<SystemBase*> m_all;
    mutable std::unordered_map<uint32_t, std::shared_ptr<SignalListBase>> m_signalCache;
    mutable std::unordered_map<uint32_t, void*> m_findCache;
};

// The framework's signals.
struct ISignalOnPlayerDataSet {
    virtual ~ISignalOnPlayerDataSet() = default;
    virtual void OnPlayerDataSet(Frame& f, int32_t player) = 0;
};
struct ISignalOnMapChanged {
    virtual ~ISignalOnMapChanged() = default;
    virtual void OnMapChanged(Frame& f, AssetRef previousMap) = 0;
};
struct ISignalOnEntityPrototypeMaterialized {
    virtual ~ISignalOnEntityPrototypeMaterialized() = default;
    virtual void OnEntityPrototypeMaterialized(Frame& f, EntityRef entity, AssetRef prototype) = 0;
};
struct ISignalOnPlayerConnected {
    virtual ~ISignalOnPlayerConnected() = default;
    virtual void OnPlayerConnected(Frame& f, int32_t player) = 0;
};
struct ISignalOnPlayerDisconnected {
    virtual ~ISignalOnPlayerDisconnected() = default;
    virtual void OnPlayerDisconnected(Frame& f, int32_t player) = 0;
};
template <class T>
struct ISignalOnComponentAdded {
    virtual ~ISignalOnComponentAdded() = default;
    virtual void OnAdded(Frame& f, EntityRef entity, T* component) = 0;
};
template <class T>
struct ISignalOnComponentRemoved {
    virtual ~ISignalOnComponentRemoved() = default;
    virtual void OnRemoved(Frame& f, EntityRef entity, T* component) = 0;
};

}  // namespace lockstep
