/*
 * Runs one showing of a pooled effect, from Activate through the per-frame Update to the hide that
 * makes it reusable. Update starts the sound, drives the particles by hand while game time stands
 * still, and hides the effect once its real-time deadline has passed. SetActive resets the
 * per-showing state in both directions, so values meant for a showing have to be set after it.
 */
#include "client/presentation/EffectLifeTime.h"

#include <algorithm>

#include "client/foundation/TimeHelper.h"
#include "client/presentation/AudioManager.h"
#include "client/presentation/CameraManager.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"

namespace client {

namespace {
// A time scale below this counts as paused, so the test does not depend on an exact zero.
constexpr float kPausedTimeScale = 0.01f;
constexpr float kSoundMinDistance = 1;
constexpr float kSoundMaxDistance = 80;
}  // namespace

void EffectLifeTime::OnCreate() {
    m_listParticleSystems.clear();
    for (engine::ParticleSystem* ps : GetGameObject()->GetComponentsInChildren<engine::ParticleSystem>(true))
        m_listParticleSystems.emplace_back(ps);
    // Hiding restores this value, so a SetLifeTime call affects one showing only.
    m_OriLifeTime = m_LifeTime;
}

// Copies the template's settings but not its particle list, whose references point at the
// template's own children. OnCreate must run on the copy to collect its systems.
std::unique_ptr<engine::Component> EffectLifeTime::Clone() const {
    auto copy = std::make_unique<EffectLifeTime>();
    CopyEnabledTo(*copy);
    copy->m_LifeTime = m_LifeTime;
    copy->m_IsAnimationInit = m_IsAnimationInit;
    copy->m_Is3DSound = m_Is3DSound;
    copy->m_IsRandomSoundPlay = m_IsRandomSoundPlay;
    copy->m_AudioClip = m_AudioClip;
    copy->m_OriLifeTime = m_LifeTime;
    return copy;
}

void EffectLifeTime::Activate(float volume, lockstep::EntityRef targetEntity) {
    SetActive(true);
    // Set after SetActive, which puts the volume back to 1.
    m_volume = volume;
    m_TargetEntity = targetEntity;
}

void EffectLifeTime::SetActive(bool state) {
    engine::Transform* t = GetTransform();
    if (!state) {
        // Without a previous parent the object stays where it is and keeps its scale.
        if (engine::Transform* prev = m_PrevParent.Get()) {
            t->SetParent(prev, false);
            t->SetLocalScale(engine::Vector3::One());
            t->SetLocalPosition(engine::Vector3::Zero());
            t->SetLocalRotation(engine::Quaternion::Identity());
            m_Scale = engine::Vector3::One();
        }
        m_TargetEntity = lockstep::EntityRef::None;
        m_LifeTime = m_OriLifeTime;
    }
    // Zero means that no deadline is set yet; the next Update computes it.
    m_CheckTime = 0;
    m_volume = 1;
    m_isAudioPlay = false;
    m_isUntimeScalePlay = false;
    if (m_IsAnimationInit) InitAnimation();
    MonoBehaviourObject::SetActive(state);
}

void EffectLifeTime::Update() {
    if (m_isEffectShowPlayAudio && !m_isAudioPlay) PlayAudio();
    if (engine::Time::TimeScale() < kPausedTimeScale) {
        m_isUntimeScalePlay = true;
        const float dt = engine::Time::UnscaledDeltaTime();
        // Uses the unscaled step, since the scaled one is close to zero here.
        for (auto& ps : m_listParticleSystems)
            if (ps) ps->Simulate(dt, false, false);
    } else if (m_isUntimeScalePlay) {
        // Runs once on the first frame after a pause, because ParticlePlay clears the flag.
        ParticlePlay();
    }
    if (m_LifeTime >= 0) {
        const float now = TimeHelper::realtimeSinceStartup();
        // The first Update only sets the deadline. With a life time of 2 and a first Update at
        // 10.0 the deadline is 12.0, and the first Update later than that hides the effect.
        if (m_CheckTime <= 0)
            m_CheckTime = now + m_LifeTime;
        else if (m_CheckTime < now)
            SetActive(false);
    }
}

void EffectLifeTime::SetLifeTime(float time, bool isParticle, bool isRoot) {
    m_LifeTime = time;
    // Counts from this call, not from the next Update. A negative time clears the deadline, and
    // Update then leaves the effect shown.
    m_CheckTime = time >= 0 ? TimeHelper::realtimeSinceStartup() + time : 0;
    if (!isParticle) return;
    for (auto& ps : m_listParticleSystems) {
        if (ps) ps->startLifetime = time;
        // With isRoot set, only the first entry of the list is changed.
        if (isRoot) break;
    }
}

void EffectLifeTime::SetParticleSize(float size) {
    SetParticleSize(engine::Vector3{size, size, size});
}

void EffectLifeTime::SetParticleSize(engine::Vector3 size) {
    m_Scale = size;
    GetTransform()->SetLocalScale(size);
}

void EffectLifeTime::SetParticleColor(engine::Color color) {
    for (auto& ps : m_listParticleSystems)
        if (ps) ps->startColor = color;
}

void EffectLifeTime::ResetParent(engine::Transform* parent) {
    engine::Transform* prev = m_PrevParent.Get();
    engine::Transform* t = GetTransform();
    // Moves the effect back only if it is still shown under the given parent, so one that has
    // since been hidden or attached elsewhere is left alone.
    if (prev && GetGameObject()->ActiveSelf() && t->Parent() == parent) t->SetParent(prev);
}

void EffectLifeTime::InitAnimation() {
    engine::Animation* animation = _animation();
    if (!animation || !animation->clip) return;
    animation->Stop();
    animation->SampleAt(animation->clip->name, 0);
}

void EffectLifeTime::PlayAnimation() {
    engine::Animation* animation = _animation();
    if (!animation || !animation->clip) return;
    animation->Stop();
    animation->Play();
}

void EffectLifeTime::ParticlePlay() {
    m_isUntimeScalePlay = false;
    for (auto& ps : m_listParticleSystems)
        if (ps) ps->Play(true);
}

void EffectLifeTime::PreLoadEffect() {
    SetActive(true);
    // Marks the sound as already played so that Update stays silent; it must follow SetActive,
    // which clears the mark.
    m_isAudioPlay = true;
    m_volume = 1;
}

void EffectLifeTime::PlayAudio() {
    if (m_IsRandomSoundPlay) {
        if (!m_AudioClip.empty()) {
            const int i = engine::Random::Range(0, static_cast<int>(m_AudioClip.size()));
            if (const AudioClipPtr& clip = m_AudioClip[static_cast<std::size_t>(i)]) OnPlaySound(clip);
        }
    } else {
        for (const AudioClipPtr& clip : m_AudioClip)
            if (clip) OnPlaySound(clip);
    }
    m_isAudioPlay = true;
    // The volume given to Activate serves one playback, then returns to 1.
    m_volume = 1;
}

void EffectLifeTime::OnPlaySound(const AudioClipPtr& clip) {
    AudioManager* audio = AudioManager::Instance();
    if (!audio) return;
    // The followed player's own effects are heard flat, never attenuated by the camera's distance.
    const CameraManager* camera = CameraManager::Instance();
    const bool own =
        camera && camera->GetCameraState() == CameraState::InGame && m_TargetEntity == camera->TargetEntity();
    if (!m_Is3DSound || own) {
        audio->PlayAudioClip(clip, m_volume, AudioType::Effect);
        return;
    }
    audio->PlayAudioClip3D(clip, GetTransform()->Position(), m_volume, kSoundMinDistance, kSoundMaxDistance,
                           1, false);
}

void EffectLifeTime::StopAudio() {
    if (AudioManager* audio = AudioManager::Instance())
        for (const AudioClipPtr& clip : m_AudioClip)
            audio->StopAudioClip(clip, AudioType::None);
    // Marked as played so that Update does not start the clips again during this showing.
    m_isAudioPlay = true;
    m_volume = 1;
}

}  // namespace client
