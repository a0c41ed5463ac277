#pragma once
// The pools of a match's visual effects. Showing an effect reuses a hidden instance of its kind
// (the first in creation order) or makes one from the kind's template; hiding parks it under the
// manager again; nothing is destroyed before Clear. An effect bound to a room that is not drawn is
// not shown at all and takes nothing from the pool.
//
// Ordinary effects come from the template list by QEffectTypes value; skill effects from the skill
// effect templates by asset name, with a level's name falling back to its base name. Every show
// returns a handle to the instance, which reads as none once Clear has destroyed it.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/foundation/MonoObjectSingletonInScene.h"
#include "client/presentation/EffectLifeTime.h"
#include "platform/engine/Ref.h"
#include "platform/lockstep/EventBase.h"
#include "simulation/Enums.h"
#include "simulation/Events.h"

namespace client {

class EffectManager : public MonoObjectSingletonInScene<EffectManager> {
public:
    using Effect = engine::Ref<EffectLifeTime>;
    using QEffectTypes = sim::QEffectTypes;
    using QSkillTypes = sim::QSkillTypes;
    using EntityRef = lockstep::EntityRef;
    using Vector3 = engine::Vector3;
    using Quaternion = engine::Quaternion;

    // What the effect events need of the agent view of an entity: where it is, and its running skill.
    struct EffectOwner {
        engine::Ref<engine::Transform> transform;
        std::optional<std::int32_t> skillID;  // none without skill info
        std::int32_t skillLevel = 1;
    };

    // Editor content: entry i is the template of the effect kind i.
    std::vector<Effect> m_Effects;
    Vector3 m_HidePosition{0, -10000, 0};

    // Whether a room is drawn. Unset: every room is drawn.
    std::function<bool(std::uint8_t roomID)> isRenderRoom;
    // The agent view of an entity, for the effect events. Unset: none is found.
    std::function<std::optional<EffectOwner>(EntityRef entity)> findRunPlayer;
    // A new copy of the skill effect template of that name, or null. Unset: the "SkillEffect"
    // resources of the content.
    std::function<engine::GameObject*(const std::string& name)> instantiateSkillEffect;

    void OnDestroy() override;
    // Handles the simulation's effect events from now on (until destroyed).
    void Subscribe(lockstep::EventDispatcher& events);

    // ---- Ordinary effects.
    Effect ShowEffect(QEffectTypes type, engine::Transform* parent, EntityRef entity, std::uint8_t roomID,
                      bool isSoundPlay);
    Effect ShowEffect(QEffectTypes type, engine::Transform* parent, Vector3 pos, Vector3 scale,
                      Quaternion rot, EntityRef entity, std::uint8_t roomID);
    Effect ShowEffect(QEffectTypes type, engine::Transform* parent, Vector3 pos, Quaternion rot,
                      EntityRef entity, std::uint8_t roomID);
    Effect ShowEffect(QEffectTypes type, Vector3 pos, Vector3 scale, EntityRef entity, std::uint8_t roomID,
                      bool isSoundPlay);
    Effect ShowEffect(QEffectTypes type, Vector3 pos, EntityRef entity, std::uint8_t roomID,
                      bool isSoundPlay);
    Effect ShowEffect(QEffectTypes type, Vector3 pos, Quaternion rot, EntityRef entity, std::uint8_t roomID);
    Effect ShowEffect(QEffectTypes type, float volume, Vector3 scale, Vector3 pos, EntityRef entity,
                      std::uint8_t roomID);

    // ---- Skill effects.
    Effect ShowEffect(QSkillTypes type, int level, const std::string& name, engine::Transform* parent,
                      Vector3 pos, Vector3 scale, Quaternion rot, EntityRef entity, std::uint8_t roomID);
    Effect ShowEffect(QSkillTypes type, int level, const std::string& name, Vector3 pos, Vector3 scale,
                      EntityRef entity, std::uint8_t roomID, bool isSoundPlay);
    Effect ShowEffect(QSkillTypes type, int level, const std::string& name, Vector3 pos, EntityRef entity,
                      std::uint8_t roomID, bool isSoundPlay);
    Effect ShowEffect(QSkillTypes type, int level, const std::string& name, engine::Transform* parent,
                      Vector3 pos, Quaternion rot, EntityRef entity, std::uint8_t roomID);
    Effect ShowEffect(QSkillTypes type, int level, const std::string& name, Vector3 pos, Quaternion rot,
                      EntityRef entity, std::uint8_t roomID);

    // ---- Other operations.
    // A shown copy of any template object outside the pools, without room check.
    Effect CreateEffect(engine::GameObject* origin, engine::Transform* parent, bool isSoundPlay);
    [[nodiscard]] bool IsShowEffect(QEffectTypes type) const;
    void DisableEffect(QEffectTypes type);
    void DisableEffect(EffectLifeTime* effect);
    // The first instance under `parent`, or simply the first instance when `parent` is none.
    void DisableEffect(QEffectTypes type, engine::Transform* parent);
    // The first instance of `targetEntity`, or simply the first instance when it is none.
    void DisableEffect(QEffectTypes type, EntityRef targetEntity);
    // Every matching skill instance.
    void DisableEffect(QSkillTypes type, engine::Transform* parent);
    void DisableEffect(QSkillTypes type, EntityRef targetEntity);
    // Makes and shows silently, off screen, one instance of every kind not yet pooled, and parks
    // them all the next frame.
    void PreLoadEffect();
    void PreLoadEffect(QEffectTypes type, Vector3 pos);
    // Destroys every pooled instance; the templates stay.
    void Clear();
    void ClearSkill();

    void OnEffectEvent(const sim::EventEffectEvent& e);
    void OnSkillEffect(const sim::EventSkillEffectEvent& e);

    // The pools, for inspection.
    [[nodiscard]] const std::vector<Effect>* Pool(QEffectTypes type) const;
    [[nodiscard]] const std::vector<Effect>* Pool(QSkillTypes type) const;
    [[nodiscard]] bool IsPreLoading() const { return m_PreLoadCoroutine != 0; }

private:
    struct Placement {
        bool setParent = false;
        engine::Transform* parent = nullptr;
        std::optional<Vector3> localPosition{}, worldPosition{};
        std::optional<Quaternion> localRotation{}, worldRotation{};
        std::optional<bool> sound{};
        float volume = 1;
        std::optional<Vector3> scale{};
    };
    Effect Show(EffectLifeTime* instance, const Placement& p, EntityRef entity);
    // Under `parent` at its origin, unrotated and at scale one.
    static Placement AtOrigin(engine::Transform* parent, bool isSoundPlay);
    bool RoomShown(std::uint8_t roomID) const;
    EffectLifeTime* GetReUseOrCreate(QEffectTypes type, std::uint8_t roomID);
    EffectLifeTime* GetReUseOrCreate(QSkillTypes type, int level, const std::string& name,
                                     std::uint8_t roomID);
    EffectLifeTime* EffectCreate(QEffectTypes type);
    EffectLifeTime* EffectCreate(QSkillTypes type, int level, const std::string& name);
    EffectLifeTime* CloneEffect(const EffectLifeTime& origin);
    engine::GameObject* InstantiateSkillEffect(const std::string& name) const;
    static void SetParticleSortingOrder(engine::GameObject* object, bool onlyUnset);
    static void DestroyPools(std::map<int, std::vector<Effect>>& pools);
    engine::Routine PreLoadRoutine();

    std::map<int, std::vector<Effect>> m_EffectUse;       // by QEffectTypes value
    std::map<int, std::vector<Effect>> m_SkillEffectUse;  // by QSkillTypes value
    engine::RoutineId m_PreLoadCoroutine = 0;
    lockstep::EventDispatcher* m_events = nullptr;
};

}  // namespace client
