#pragma once
// One pooled visual effect: its life time (counted in real time, so effects expire while the game
// is paused), its particle systems (advanced by hand while the time scale is about zero), its clips
// (played once per showing, flat or positional) and the entity it belongs to. The effect pool owns
// every instance; a caller may hold one while it is shown, through a handle.

#include <memory>
#include <vector>

#include "client/flow/FlowServices.h"
#include "client/foundation/MonoBehaviourObject.h"
#include "platform/engine/Color.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Ref.h"
#include "platform/lockstep/EntityRef.h"

namespace client {

class EffectLifeTime : public MonoBehaviourObject {
public:
    // Editor values of the template.
    float m_LifeTime = -1;  // seconds; negative: until it is hidden
    bool m_IsAnimationInit = false;
    bool m_Is3DSound = false;
    bool m_IsRandomSoundPlay = false;
    std::vector<AudioClipPtr> m_AudioClip;

    // Called by the pool once the instance is made: collects its particle systems and keeps the
    // template's life time.
    void OnCreate();
    void Update() override;
    std::unique_ptr<engine::Component> Clone() const override;

    void Activate(float volume, lockstep::EntityRef targetEntity);
    // Hiding returns the object under its previous parent at rest, and forgets the owner and the
    // life time set for this showing; either way the next frame counts and sounds anew.
    void SetActive(bool state) override;
    void SetLifeTime(float time, bool isParticle, bool isRoot);
    void SetParticleSize(float size);
    void SetParticleSize(engine::Vector3 size);
    void SetParticleColor(engine::Color color);
    void SetEffectPlayAudio(bool isPlayAudio) { m_isEffectShowPlayAudio = isPlayAudio; }
    void SetPrevParent(engine::Transform* parent) { m_PrevParent = parent; }
    void ResetParent(engine::Transform* parent);
    void PlayAnimation();
    void UntimeScaleParticlePlay() { m_isUntimeScalePlay = true; }
    void ParticlePlay();
    // Shown without a sound, for warming the pool up.
    void PreLoadEffect();
    void PlayAudio();
    void StopAudio();

    [[nodiscard]] lockstep::EntityRef TargetEntity() const { return m_TargetEntity; }
    [[nodiscard]] engine::Vector3 Scale() const { return m_Scale; }
    [[nodiscard]] float LifeTime() const { return m_LifeTime; }
    [[nodiscard]] float CheckTime() const { return m_CheckTime; }
    [[nodiscard]] bool IsEffectShowPlayAudio() const { return m_isEffectShowPlayAudio; }
    [[nodiscard]] bool IsUntimeScalePlay() const { return m_isUntimeScalePlay; }
    [[nodiscard]] float Volume() const { return m_volume; }
    [[nodiscard]] const std::vector<engine::Ref<engine::ParticleSystem>>& ParticleSystems() const {
        return m_listParticleSystems;
    }

private:
    void InitAnimation();
    void OnPlaySound(const AudioClipPtr& clip);

    engine::Vector3 m_Scale = engine::Vector3::One();
    bool m_isUntimeScalePlay = false;
    float m_CheckTime = 0;
    bool m_isAudioPlay = false;
    // Each system once, the object's own first; the engine's listing would name it twice and so
    // advance it twice per paused frame.
    std::vector<engine::Ref<engine::ParticleSystem>> m_listParticleSystems;
    engine::Ref<engine::Transform> m_PrevParent;
    bool m_isEffectShowPlayAudio = true;
    float m_volume = 1;
    lockstep::EntityRef m_TargetEntity;
    float m_OriLifeTime = -1;
};

}  // namespace client
