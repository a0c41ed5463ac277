/*
 * Shows, reuses and hides visual effects on request from views and from simulation events. A show
 * call looks for a hidden instance in the pool of its type, creates one if none is free, and
 * passes it with a Placement to Show, which positions and activates it. Ordinary effects are
 * cloned from templates in m_Effects, while skill effects are instantiated by name and kept in a
 * separate map. An instance counts as free when its object is inactive, so hiding it is all that
 * returns it to the pool. Clear destroys both sets of pools.
 */
#include "client/presentation/EffectManager.h"

#include "client/content/DataManager.h"
#include "client/content/ObjectDocument.h"
#include "client/content/ResourceManager.h"
#include "client/foundation/UtilCoroutine.h"
#include "client/presentation/SimConversion.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/World.h"

namespace client {

namespace {
// Upper bound of the preload loop, which casts 0 to 41 to effect types; it has to follow the enum
// when types are added.
constexpr int kEffectTypeCount = 42;  // StepOn to PlayerDead

}  // namespace

// The handlers capture this object, so they must be removed before it goes away.
void EffectManager::OnDestroy() {
    if (m_events) m_events->Unsubscribe(this);
    m_events = nullptr;
}

void EffectManager::Subscribe(lockstep::EventDispatcher& events) {
    // Leaves the earlier dispatcher first, so events are not handled twice. The new one is kept by
    // pointer and must stay alive until the next Subscribe or OnDestroy.
    if (m_events) m_events->Unsubscribe(this);
    m_events = &events;
    events.Subscribe<sim::EventEffectEvent>(this,
                                            [this](const sim::EventEffectEvent& e) { OnEffectEvent(e); });
    events.Subscribe<sim::EventSkillEffectEvent>(
        this, [this](const sim::EventSkillEffectEvent& e) { OnSkillEffect(e); });
}

// ---- Obtaining instances ------------------------------------------------------------------------------

bool EffectManager::RoomShown(std::uint8_t roomID) const {
    // Room 0 passes for everyone, and so does any room while no isRenderRoom callback is set.
    return roomID == 0 || !isRenderRoom || isRenderRoom(roomID);
}

void EffectManager::SetParticleSortingOrder(engine::GameObject* object, bool onlyUnset) {
    // With onlyUnset, an order of 0 becomes 1 and an order of 5 stays 5; without it, both become
    // 1.
    for (engine::ParticleSystemRenderer* r :
         object->GetComponentsInChildren<engine::ParticleSystemRenderer>(true))
        if (!onlyUnset || r->sortingOrder == 0) r->sortingOrder = 1;
}

// Returns a hidden copy at rest under the manager, or null. It is not added to a pool here; that
// is up to the caller.
EffectLifeTime* EffectManager::CloneEffect(const EffectLifeTime& origin) {
    auto* copy = static_cast<engine::GameObject*>(
        engine::World::Current().Clone(*origin.GetGameObject(), _transform()));
    if (!copy) return nullptr;
    engine::Transform* t = copy->GetTransform();
    t->SetLocalPosition(Vector3::Zero());
    t->SetLocalRotation(Quaternion::Identity());
    t->SetLocalScale(Vector3::One());
    // Inactive marks the copy as free until Show activates it.
    copy->SetActive(false);
    auto* effect = copy->GetComponent<EffectLifeTime>();
    if (!effect) {
        // Without the component nothing could track or hide the copy, so it is removed at once.
        engine::Object::DestroyImmediate(copy);
        return nullptr;
    }
    effect->SetPrevParent(_transform());
    // Needed on each copy, because cloning leaves out the list of particle systems.
    effect->OnCreate();
    return effect;
}

EffectLifeTime* EffectManager::GetReUseOrCreate(QEffectTypes type, std::uint8_t roomID) {
    // A room that is not shown yields null before anything is created, and Show passes that null
    // on to its caller.
    if (!RoomShown(roomID)) return nullptr;
    // Taking an instance does not reserve it: until it is activated, a second call can return the
    // same one. References to destroyed instances are skipped.
    if (auto it = m_EffectUse.find(static_cast<int>(type)); it != m_EffectUse.end())
        for (const Effect& e : it->second)
            if (e && !e->GetGameObject()->ActiveSelf()) return e.Get();
    return EffectCreate(type);
}

EffectLifeTime* EffectManager::EffectCreate(QEffectTypes type) {
    // The enum value is the index into m_Effects. A negative value would wrap to a huge index and
    // fail the range test below.
    const auto index = static_cast<std::size_t>(type);
    if (m_Effects.empty() || index >= m_Effects.size()) return nullptr;
    const EffectLifeTime* origin = m_Effects[index].Get();
    EffectLifeTime* effect = origin ? CloneEffect(*origin) : nullptr;
    if (!effect) return nullptr;
    // Pooled at creation, so later requests and the DisableEffect overloads for this type can find
    // it.
    m_EffectUse[static_cast<int>(type)].emplace_back(effect);
    SetParticleSortingOrder(effect->GetGameObject(), true);
    return effect;
}

engine::GameObject* EffectManager::InstantiateSkillEffect(const std::string& name) const {
    // When this callback is set it replaces the resource lookup completely, even if it returns
    // null.
    if (instantiateSkillEffect) return instantiateSkillEffect(name);
    const engine::AssetHandle asset = VRAXAssets::ResourceManager::GetSkillEffect(name);
    return asset ? VRAXAssets::ObjectDocument::Instantiate(asset, nullptr, true) : nullptr;
}

EffectLifeTime* EffectManager::GetReUseOrCreate(QSkillTypes type, int level, const std::string& name,
                                                std::uint8_t roomID) {
    if (!RoomShown(roomID)) return nullptr;
    EffectLifeTime* effect = nullptr;
    if (auto it = m_SkillEffectUse.find(static_cast<int>(type)); it != m_SkillEffectUse.end())
        for (const Effect& e : it->second)
            if (e && !e->GetGameObject()->ActiveSelf() && e->GetGameObject()->Name() == name) {
                effect = e.Get();
                break;
            }
    if (!effect) effect = EffectCreate(type, level, name);
    // Applied to reused instances as well, and overrides any order the asset came with.
    if (effect) SetParticleSortingOrder(effect->GetGameObject(), false);
    return effect;
}

// Tries the exact name first and the base name second, and gives null when neither yields an
// object carrying the effect component.
EffectLifeTime* EffectManager::EffectCreate(QSkillTypes type, int level, const std::string& name) {
    engine::GameObject* object = InstantiateSkillEffect(name);
    if (!object) {
        // A level's own effect may be missing: the base name (up to the last "_") stands in for it.
        if (level < 2) return nullptr;
        const std::size_t cut = name.rfind('_');
        // A name such as "Dash_3" is cut to "Dash". A name without "_", or with its only one at
        // the front, has no base to try.
        if (cut == std::string::npos || cut == 0) return nullptr;
        object = InstantiateSkillEffect(name.substr(0, cut));
        if (!object) return nullptr;
    }
    auto* effect = object->GetComponent<EffectLifeTime>();
    if (!effect) {
        engine::Object::DestroyImmediate(object);
        return nullptr;
    }
    // The object is instantiated without a parent; this is where hiding will put it.
    effect->SetPrevParent(_transform());
    // Stores the requested name even if the base effect stood in for it. The reuse search compares
    // against this name, so keeping the base name would create a new instance on each request.
    object->SetName(name);
    effect->OnCreate();
    m_SkillEffectUse[static_cast<int>(type)].emplace_back(effect);
    return effect;
}

// ---- Showing ----------------------------------------------------------------------------------------------

EffectManager::Effect EffectManager::Show(EffectLifeTime* instance, const Placement& p, EntityRef entity) {
    // Accepts null so that the overloads can pass on a failed lookup without a check of their own.
    if (!instance) return nullptr;
    engine::Transform* t = instance->GetTransform();
    // Comes first because the local values below are relative to the new parent. Without setParent
    // the instance stays under its current one, and a null parent with setParent detaches it.
    if (p.setParent) t->SetParent(p.parent, false);
    if (p.localPosition) t->SetLocalPosition(*p.localPosition);
    if (p.worldPosition) t->SetPosition(*p.worldPosition);
    if (p.localRotation) t->SetLocalRotation(*p.localRotation);
    if (p.worldRotation) t->SetRotation(*p.worldRotation);
    if (p.sound) instance->SetEffectPlayAudio(*p.sound);
    // Activate resets the state of the last showing before it stores this volume and entity.
    instance->Activate(p.volume, entity);
    // Goes through SetParticleSize so that the stored Scale matches the transform.
    if (p.scale) instance->SetParticleSize(*p.scale);
    return instance;
}

// Every overload names only how it places the effect; `Show` does the rest.

EffectManager::Effect EffectManager::ShowEffect(QEffectTypes type, engine::Transform* parent,
                                                EntityRef entity, std::uint8_t roomID, bool isSoundPlay) {
    return Show(GetReUseOrCreate(type, roomID), AtOrigin(parent, isSoundPlay), entity);
}

EffectManager::Effect EffectManager::ShowEffect(QEffectTypes type, engine::Transform* parent, Vector3 pos,
                                                Vector3 scale, Quaternion rot, EntityRef entity,
                                                std::uint8_t roomID) {
    // The position is relative to the parent but the rotation is in world space, so the parent's
    // facing at this moment does not turn the effect. The overload without a scale uses a local
    // rotation instead.
    return Show(
        GetReUseOrCreate(type, roomID),
        {.setParent = true, .parent = parent, .localPosition = pos, .worldRotation = rot, .scale = scale},
        entity);
}

EffectManager::Effect EffectManager::ShowEffect(QEffectTypes type, engine::Transform* parent, Vector3 pos,
                                                Quaternion rot, EntityRef entity, std::uint8_t roomID) {
    return Show(GetReUseOrCreate(type, roomID),
                {.setParent = true, .parent = parent, .localPosition = pos, .localRotation = rot}, entity);
}

EffectManager::Effect EffectManager::ShowEffect(QEffectTypes type, Vector3 pos, Vector3 scale,
                                                EntityRef entity, std::uint8_t roomID, bool isSoundPlay) {
    // No parent is set, so the effect stays at this world position and does not follow anyone.
    return Show(GetReUseOrCreate(type, roomID), {.worldPosition = pos, .sound = isSoundPlay, .scale = scale},
                entity);
}

EffectManager::Effect EffectManager::ShowEffect(QEffectTypes type, Vector3 pos, EntityRef entity,
                                                std::uint8_t roomID, bool isSoundPlay) {
    return Show(GetReUseOrCreate(type, roomID), {.worldPosition = pos, .sound = isSoundPlay}, entity);
}

EffectManager::Effect EffectManager::ShowEffect(QEffectTypes type, Vector3 pos, Quaternion rot,
                                                EntityRef entity, std::uint8_t roomID) {
    return Show(GetReUseOrCreate(type, roomID), {.worldPosition = pos, .worldRotation = rot, .sound = true},
                entity);
}

EffectManager::Effect EffectManager::ShowEffect(QEffectTypes type, float volume, Vector3 scale, Vector3 pos,
                                                EntityRef entity, std::uint8_t roomID) {
    // The one overload that passes a volume; the others use the default of Placement.
    return Show(GetReUseOrCreate(type, roomID),
                {.worldPosition = pos, .sound = true, .volume = volume, .scale = scale}, entity);
}

EffectManager::Effect EffectManager::ShowEffect(QSkillTypes type, int level, const std::string& name,
                                                engine::Transform* parent, Vector3 pos, Vector3 scale,
                                                Quaternion rot, EntityRef entity, std::uint8_t roomID) {
    return Show(
        GetReUseOrCreate(type, level, name, roomID),
        {.setParent = true, .parent = parent, .localPosition = pos, .worldRotation = rot, .scale = scale},
        entity);
}

EffectManager::Effect EffectManager::ShowEffect(QSkillTypes type, int level, const std::string& name,
                                                Vector3 pos, Vector3 scale, EntityRef entity,
                                                std::uint8_t roomID, bool isSoundPlay) {
    return Show(GetReUseOrCreate(type, level, name, roomID),
                {.worldPosition = pos, .sound = isSoundPlay, .scale = scale}, entity);
}

EffectManager::Effect EffectManager::ShowEffect(QSkillTypes type, int level, const std::string& name,
                                                Vector3 pos, EntityRef entity, std::uint8_t roomID,
                                                bool isSoundPlay) {
    return Show(GetReUseOrCreate(type, level, name, roomID), {.worldPosition = pos, .sound = isSoundPlay},
                entity);
}

EffectManager::Effect EffectManager::ShowEffect(QSkillTypes type, int level, const std::string& name,
                                                engine::Transform* parent, Vector3 pos, Quaternion rot,
                                                EntityRef entity, std::uint8_t roomID) {
    return Show(
        GetReUseOrCreate(type, level, name, roomID),
        {.setParent = true, .parent = parent, .localPosition = pos, .worldRotation = rot, .sound = true},
        entity);
}

EffectManager::Effect EffectManager::ShowEffect(QSkillTypes type, int level, const std::string& name,
                                                Vector3 pos, Quaternion rot, EntityRef entity,
                                                std::uint8_t roomID) {
    return Show(GetReUseOrCreate(type, level, name, roomID),
                {.worldPosition = pos, .worldRotation = rot, .sound = true}, entity);
}

// Clones a template supplied by the caller. The copy joins no pool, so the calls by type and Clear
// do not reach it; hide it through the returned handle.
EffectManager::Effect EffectManager::CreateEffect(engine::GameObject* origin, engine::Transform* parent,
                                                  bool isSoundPlay) {
    const EffectLifeTime* template_ = origin ? origin->GetComponent<EffectLifeTime>() : nullptr;
    EffectLifeTime* effect = template_ ? CloneEffect(*template_) : nullptr;
    return Show(effect, AtOrigin(parent, isSoundPlay), EntityRef::None);
}

EffectManager::Placement EffectManager::AtOrigin(engine::Transform* parent, bool isSoundPlay) {
    // Sets scale as well as position and rotation, so nothing of an earlier placement remains.
    return {.setParent = true,
            .parent = parent,
            .localPosition = Vector3::Zero(),
            .localRotation = Quaternion::Identity(),
            .sound = isSoundPlay,
            .scale = Vector3::One()};
}

// ---- Hiding -----------------------------------------------------------------------------------------------

bool EffectManager::IsShowEffect(QEffectTypes type) const {
    const std::vector<Effect>* pool = Pool(type);
    if (!pool) return false;
    for (const Effect& e : *pool)
        if (e && e->GetGameObject()->ActiveSelf()) return true;
    return false;
}

void EffectManager::DisableEffect(QEffectTypes type) {
    if (auto it = m_EffectUse.find(static_cast<int>(type)); it != m_EffectUse.end())
        for (const Effect& e : it->second)
            DisableEffect(e.Get());
}

// Accepts null and destroyed instances, which lets the pool loops pass their entries without a
// test. SetActive(false) comes last and moves the effect to its previous parent, if it has one, in
// the same rest pose.
void EffectManager::DisableEffect(EffectLifeTime* effect) {
    if (!effect || !effect->IsAlive()) return;
    engine::Transform* t = effect->GetTransform();
    t->SetParent(_transform(), false);
    t->SetLocalPosition(Vector3::Zero());
    t->SetLocalRotation(Quaternion::Identity());
    t->SetLocalScale(Vector3::One());
    effect->SetActive(false);
}

void EffectManager::DisableEffect(QEffectTypes type, engine::Transform* parent) {
    auto it = m_EffectUse.find(static_cast<int>(type));
    if (it == m_EffectUse.end()) return;
    // Stops after the first match, unlike the skill overloads, which hide each match. A null
    // parent matches any instance.
    for (const Effect& e : it->second)
        if (e && (!parent || e->GetTransform()->Parent() == parent)) {
            DisableEffect(e.Get());
            return;
        }
}

void EffectManager::DisableEffect(QEffectTypes type, EntityRef targetEntity) {
    auto it = m_EffectUse.find(static_cast<int>(type));
    if (it == m_EffectUse.end()) return;
    // Hiding forgets the owner, so an instance hidden earlier no longer matches its old entity.
    for (const Effect& e : it->second)
        if (e && (targetEntity == EntityRef::None || e->TargetEntity() == targetEntity)) {
            DisableEffect(e.Get());
            return;
        }
}

void EffectManager::DisableEffect(QSkillTypes type, engine::Transform* parent) {
    auto it = m_SkillEffectUse.find(static_cast<int>(type));
    if (it == m_SkillEffectUse.end()) return;
    // Matches by type alone, so instances of differing names and levels are hidden together. The
    // loop is safe from reordering, since hiding does not change the pool vector.
    for (const Effect& e : it->second)
        if (e && (!parent || e->GetTransform()->Parent() == parent)) DisableEffect(e.Get());
}

void EffectManager::DisableEffect(QSkillTypes type, EntityRef targetEntity) {
    auto it = m_SkillEffectUse.find(static_cast<int>(type));
    if (it == m_SkillEffectUse.end()) return;
    for (const Effect& e : it->second)
        if (e && (targetEntity == EntityRef::None || e->TargetEntity() == targetEntity))
            DisableEffect(e.Get());
}

// ---- Preload and clear
// --------------------------------------------------------------------------------------

void EffectManager::PreLoadEffect() {
    UtilCoroutine::PlayCoroutine(m_PreLoadCoroutine, PreLoadRoutine(), this);
}

void EffectManager::PreLoadEffect(QEffectTypes type, Vector3 pos) {
    // Room 0 is used because it passes the room test, so warming up does not depend on which room
    // is shown.
    EffectLifeTime* effect = GetReUseOrCreate(type, 0);
    if (!effect) return;
    // Moved to the hide position before it is activated.
    effect->GetTransform()->SetPosition(pos);
    effect->PreLoadEffect();
}

// Creates one instance for each type that has no pool yet, leaves them shown for a frame and then
// hides them.
engine::Routine EffectManager::PreLoadRoutine() {
    std::vector<QEffectTypes> loaded;
    for (int i = 0; i < kEffectTypeCount; ++i) {
        // A type that already has a pool is skipped and not listed, so the hiding step below does
        // not touch its instances.
        if (m_EffectUse.contains(i)) continue;
        PreLoadEffect(static_cast<QEffectTypes>(i), m_HidePosition);
        loaded.push_back(static_cast<QEffectTypes>(i));
    }
    // Gives the warmed effects a frame in the shown state; hiding them straight away would defeat
    // the purpose.
    co_await engine::NextFrame();
    for (QEffectTypes type : loaded)
        DisableEffect(type);
    // Marks the routine as finished, so the stored handle does not refer to it any longer.
    m_PreLoadCoroutine = 0;
}

void EffectManager::DestroyPools(std::map<int, std::vector<Effect>>& pools) {
    for (auto& [type, list] : pools) {
        for (Effect& e : list) {
            if (EffectLifeTime* effect = e.Get()) {
                // Hides first, which takes the object out from under the character or other parent
                // it was attached to.
                effect->SetActive(false);
                // At once, so that a view still holding the instance finds none from now on.
                engine::Object::DestroyImmediate(effect->GetGameObject());
            }
            e = nullptr;
        }
        list.clear();
    }
    pools.clear();
}

void EffectManager::Clear() {
    DestroyPools(m_EffectUse);
    // Stops a preload that is still waiting for its next frame, whose pools have just been
    // destroyed.
    UtilCoroutine::ClearCoroutine(m_PreLoadCoroutine, this);
    ClearSkill();
}

// Drops only the skill effects and leaves the ordinary pools, including preloaded ones, in place.
void EffectManager::ClearSkill() {
    DestroyPools(m_SkillEffectUse);
}

// Null means that no instance of the type was ever pooled since the last Clear. The pointer refers
// to the live map entry, so it must not be kept across Clear, and entries can be dead references.
const std::vector<EffectManager::Effect>* EffectManager::Pool(QEffectTypes type) const {
    const auto it = m_EffectUse.find(static_cast<int>(type));
    return it == m_EffectUse.end() ? nullptr : &it->second;
}

const std::vector<EffectManager::Effect>* EffectManager::Pool(QSkillTypes type) const {
    const auto it = m_SkillEffectUse.find(static_cast<int>(type));
    return it == m_SkillEffectUse.end() ? nullptr : &it->second;
}

// ---- Simulation events ----------------------------------------------------------------------------------

void EffectManager::OnEffectEvent(const sim::EventEffectEvent& e) {
    // Used in two ways: as an offset from the player when the effect follows, and as a world
    // position when it does not.
    const Vector3 pos = ToVector3(e.TargetPos);
    if (e.IsFollow) {
        const std::optional<EffectOwner> owner = findRunPlayer ? findRunPlayer(e.TargetEntity) : std::nullopt;
        engine::Transform* parent = owner ? owner->transform.Get() : nullptr;
        // A following effect is dropped when its player cannot be found or no lookup callback is
        // set.
        if (!parent) return;
        ShowEffect(e.Type, parent, pos, Vector3::One(), Quaternion::Identity(), e.TargetEntity, e.RoomID);
        return;
    }
    ShowEffect(e.Type, pos, e.TargetEntity, e.RoomID, true);
}

void EffectManager::OnSkillEffect(const sim::EventSkillEffectEvent& e) {
    const std::optional<EffectOwner> owner = findRunPlayer ? findRunPlayer(e.UseEntity) : std::nullopt;
    engine::Transform* transform = owner ? owner->transform.Get() : nullptr;
    // A non-null transform proves that owner holds a value, so reading skillID after it is valid;
    // the order of the two tests matters.
    if (!transform || !owner->skillID) return;
    const auto row = DataManager::Instance().GetSkillRef(*owner->skillID);
    if (!row) return;
    const std::string effectName = row->EffectName.value_or("");
    std::string name;
    // SuperJump gets a name built from the base name, the skill level and "Landing", while the
    // three types below it use the table's name unchanged.
    switch (e.Type) {
        case QSkillTypes::SuperJump:
            name = DataManager::GetSkillEffectName(effectName, owner->skillLevel, "Landing");
            break;
        case QSkillTypes::HealthIncrease:
        case QSkillTypes::PurpleZoneResistance:
        case QSkillTypes::Teleport:
            name = effectName;
            break;
        default:
            break;
    }
    // A following effect sits at the player's origin and moves along. Otherwise it stays where the
    // player stood when the event was handled, though the player still counts as its owner.
    if (e.IsFollow)
        ShowEffect(e.Type, owner->skillLevel, name, transform, Vector3::Zero(), Vector3::One(),
                   Quaternion::Identity(), e.UseEntity, e.RoomID);
    else
        ShowEffect(e.Type, owner->skillLevel, name, transform->Position(), e.UseEntity, e.RoomID, true);
}

}  // namespace client
