/*
 * Plays clips through pools of audio sources: music, ambience, effects and voice, plus a pool of
 * positioned 3D effects. A play request takes an idle source from its pool, notes the clip and the
 * relative volume asked for, and sets the source to the channel's gain times that volume; the
 * rescaling methods later rebuild source volumes from those notes. OnAwake builds the pools before
 * it applies the stored volumes, and registers the manager with the services that OnDestroy
 * withdraws it from. Most fades are routines whose ids sit in slots: a non-zero slot marks a
 * running fade, several starters return when theirs is taken, and a routine zeroes its slot as its
 * last step.
 */
#include "client/presentation/AudioManager.h"

#include <algorithm>

#include "client/foundation/TimeHelper.h"
#include "client/foundation/UtilCoroutine.h"
#include "client/foundation/Utility.h"
#include "platform/engine/World.h"

namespace client {

using engine::AudioSource;

// The 2D sources sit together on one child object, so they share its place at the manager's
// origin. The 3D sources need objects of their own because each is moved to where its sound
// happens.
void AudioManager::OnAwake() {
    engine::GameObject* holder = engine::GameObject::Create("audiosource");
    holder->GetTransform()->SetParent(_transform(), false);
    holder->GetTransform()->SetLocalPosition(engine::Vector3::Zero());
    holder->GetTransform()->SetLocalRotation(engine::Quaternion::Identity());
    holder->GetTransform()->SetLocalScale(engine::Vector3::One());
    auto addSources = [holder](SourceList& pool, int count) {
        for (int i = 0; i < count; ++i) {
            AudioSource* src = holder->AddComponent<AudioSource>();
            src->playOnAwake = false;
            // An entry starts without a clip and so cannot be found by FindAudioSource, which
            // matches only non-null clips.
            pool.emplace_back(src, nullptr);
        }
    };
    addSources(m_vBGMAudioSource, sameTimePlayBGMCount);
    addSources(m_vEffectAudioSources, sameTimePlayEffectCount);
    addSources(m_vAMBAudioSource, sameTimePlayAMBCount);
    addSources(m_vVoiceAudioSources, sameTimePlayVoiceCount);
    // Comes before the volumes are applied, so that the pools are complete when the setters walk
    // through them.
    Create3DEffectSound();
    // Only two values are stored: SetBGMVolume also sets the ambience volume, and SetEffectVolume
    // also sets the voice volume.
    SetBGMVolume(Utility::TryGetFloat(playerprefs_bgmvolume, 1));
    SetEffectVolume(Utility::TryGetFloat(playerprefs_effectvolume, 1));
    // Added only when the world has no listener yet, so that a scene's own listener stays the
    // single one.
    if (!engine::World::Current().FindObjectOfType<engine::AudioListener>())
        _gameObject()->AddComponent<engine::AudioListener>();
    ClientSeams::SetAudio(&m_uiSink);
    FlowServices::Current().Register(static_cast<IMatchAudio*>(this));
}

// Withdraws each registration only while it still points at this manager. If another manager has
// registered itself meanwhile, its registration stays in place.
void AudioManager::OnDestroy() {
    if (&ClientSeams::Audio() == &m_uiSink) ClientSeams::SetAudio(nullptr);
    FlowServices& services = FlowServices::Current();
    if (&services.Audio() == this) services.Register(static_cast<IMatchAudio*>(nullptr));
}

// The base object's source becomes the first entry and clones fill the pool up to
// SameTimePlay3DEffectCount. Without a base object, or without a source on it, the pool gets no
// entries here and PlayAudioClip3D finds nothing to play on.
void AudioManager::Create3DEffectSound() {
    // The parking place, 10000 units below the origin: clones wait here, and StopPool moves
    // stopped 3D sources back to it.
    m_InitPos3DEffectSound = {0, -10000, 0};
    engine::GameObject* base = m_baseEffectSound3D.Get();
    AudioSource* baseSource = base ? base->GetComponent<AudioSource>() : nullptr;
    if (!baseSource) return;
    m_vEffect3DAudioSources.emplace_back(baseSource, nullptr);
    // Starts at 1 because the base object already counts as the first source.
    for (int i = 1; i < SameTimePlay3DEffectCount; ++i) {
        auto* clone = static_cast<engine::GameObject*>(engine::World::Current().Clone(*base, _transform()));
        if (!clone) continue;
        clone->GetTransform()->SetPosition(m_InitPos3DEffectSound);
        clone->GetTransform()->SetLocalRotation(engine::Quaternion::Identity());
        clone->GetTransform()->SetLocalScale(engine::Vector3::One());
        // A clone without an audio source is left out of the pool, which then ends up smaller than
        // the count.
        if (AudioSource* src = clone->GetComponent<AudioSource>())
            m_vEffect3DAudioSources.emplace_back(src, nullptr);
    }
}

// ---- Channels -------------------------------------------------------------------------------------

AudioManager::Channel AudioManager::ChannelOf(AudioType type) {
    // Bundles the pool, the recorded relative volumes and the channel volume of a type, so that
    // playing and stopping need no switch of their own. BGM and None both reach the default
    // branch; a caller that must not touch the music for None has to test for it first, as
    // StopAudioClip does.
    switch (type) {
        case AudioType::AMB:
            return {&m_vAMBAudioSource, &m_dictABMAudioSourceVolume, &m_AMBVolume};
        case AudioType::Voice:
            return {&m_vVoiceAudioSources, &m_dictVoiceAudioSourceVolume, &m_VoiceVolume};
        case AudioType::Effect:
            return {&m_vEffectAudioSources, &m_dictEffectAudioSourceVolume, &m_EffectVolume};
        default:
            return {&m_vBGMAudioSource, &m_dictBGMAudioSourceVolume, &m_BGMVolume};
    }
}

// None yields 1, a neutral factor, whereas ChannelOf maps None to the music channel. IsOnAudioType
// therefore has to exclude None explicitly.
float AudioManager::ChannelVolume(AudioType type) const {
    switch (type) {
        case AudioType::AMB:
            return m_AMBVolume;
        case AudioType::Voice:
            return m_VoiceVolume;
        case AudioType::Effect:
            return m_EffectVolume;
        case AudioType::BGM:
            return m_BGMVolume;
        default:
            return 1;
    }
}

// Free means not playing at this moment; the clip an entry still holds does not matter.
// skipMissing decides what a destroyed source does to the search: with the entries playing,
// destroyed, idle, true returns the third and false returns null at the second.
AudioManager::AudioSourceClip* AudioManager::FirstFree(SourceList& pool, bool skipMissing) {
    for (AudioSourceClip& entry : pool) {
        AudioSource* src = entry.src.Get();
        if (!src) {
            if (skipMissing) continue;
            return nullptr;
        }
        if (!src->isPlaying()) return &entry;
    }
    return nullptr;
}

// Keyed by source, not by clip, so the next clip played on the same source overwrites the value.
void AudioManager::RecordVolume(VolumeMap& volumes, const AudioSource* src, float volume) {
    volumes[src] = volume;
}

// A source with no record counts as full relative volume, 1.
float AudioManager::RelativeVolume(const VolumeMap& volumes, const AudioSource* src) const {
    const auto it = volumes.find(src);
    return it == volumes.end() ? 1.0f : it->second;
}

// ---- Playing ----------------------------------------------------------------------------------------

AudioSource* AudioManager::PlayAudioClip(const AudioClipPtr& clip, bool isLoop, AudioType eAudioType,
                                         float volume, float pitch) {
    // The result is null when there is no clip, when the channel volume is 0 or less, or when the
    // pool has no free source. A playing sound is not cut off to make room for a new one.
    if (!clip) return nullptr;
    const Channel channel = ChannelOf(eAudioType);
    // A request on a silenced channel is dropped, not played silently, so it will not become
    // audible when the channel is turned up again.
    if (*channel.volume <= 0) return nullptr;
    AudioSourceClip* entry = FirstFree(*channel.pool, false);
    if (!entry) return nullptr;
    AudioSource* src = entry->src.Get();
    // The volume is kept without the gain, so that RescalePool can later multiply it by a new gain
    // without accumulating earlier ones.
    RecordVolume(*channel.volumes, src, volume);
    src->clip = clip;
    // The entry keeps this clip after the sound has ended, until the source is reused;
    // FindAudioSource searches by it.
    entry->clip = clip;
    src->loop = isLoop;
    // With a gain of 0.5 and a relative volume of 0.8 the source plays at 0.4.
    src->volume(Gain(*channel.volume) * volume);
    src->pitch = pitch;
    src->Play();
    return src;
}

AudioSource* AudioManager::PlayAudioClip(const AudioClipPtr& clip, AudioType eAudioType) {
    return PlayAudioClip(clip, false, eAudioType, 1, 1);
}
AudioSource* AudioManager::PlayAudioClip(const AudioClipPtr& clip, float volume, AudioType eAudioType) {
    return PlayAudioClip(clip, false, eAudioType, volume, 1);
}
AudioSource* AudioManager::PlayAudioClip(const AudioClipPtr& clip, bool isLoop, AudioType eAudioType) {
    return PlayAudioClip(clip, isLoop, eAudioType, 1, 1);
}
AudioSource* AudioManager::PlayAudioClip(const AudioClipPtr& clip, bool isLoop, AudioType eAudioType,
                                         float volume) {
    return PlayAudioClip(clip, isLoop, eAudioType, volume, 1);
}
AudioSource* AudioManager::PlayAudioClip(const AudioClipPtr& clip, AudioType eAudioType,
                                         std::uint8_t roomID) {
    // The filter is optional: when no predicate is set, the sound plays for any room.
    if (isRenderRoom && !isRenderRoom(roomID)) return nullptr;
    return PlayAudioClip(clip, false, eAudioType, 1, 1);
}
void AudioManager::PlayBGMClip(const AudioClipPtr& clip, bool isLoop, float volume) {
    PlayAudioClip(clip, isLoop, AudioType::BGM, volume, 1);
}
void AudioManager::PlayAMBClip(const AudioClipPtr& clip, bool isLoop, float volume) {
    PlayAudioClip(clip, isLoop, AudioType::AMB, volume, 1);
}

AudioSource* AudioManager::PlayAudioClip3D(const AudioClipPtr& clip, engine::Vector3 pos, float volume,
                                           float minDistance, float maxDistance, float pitch, bool isLoop) {
    // 3D sounds have their own pool and volume records but share the effect channel's volume.
    if (!clip || m_EffectVolume <= 0) return nullptr;
    // Destroyed sources are skipped here, unlike in the 2D pools, so one lost 3D object does not
    // block the entries after it.
    AudioSourceClip* entry = FirstFree(m_vEffect3DAudioSources, true);
    if (!entry) return nullptr;
    AudioSource* src = entry->src.Get();
    RecordVolume(m_dictEffect3DAudioSourceVolume, src, volume);
    src->clip = clip;
    entry->clip = clip;
    src->loop = isLoop;
    src->volume(Gain(m_EffectVolume) * volume);
    src->pitch = pitch;
    src->minDistance = minDistance;
    src->maxDistance = maxDistance;
    // Moved before Play, because the source may still be at the parking place or where its last
    // sound happened.
    src->GetTransform()->SetPosition(pos);
    src->Play();
    return src;
}

// The enum value is used directly as an index, so the order of the clip list must match the enum.
// Outside the list the result is null; inside it the clip may itself be empty, which PlayAudioClip
// and FindAudioSource both handle.
const AudioClipPtr* AudioManager::SoundClip(CommonDefine::UISoundType type) const {
    const int i = static_cast<int>(type);
    if (i < 0 || i >= static_cast<int>(m_listUIAudioClip.size())) return nullptr;
    return &m_listUIAudioClip[static_cast<std::size_t>(i)];
}
const AudioClipPtr* AudioManager::SoundClip(CommonDefine::SoundTypes type) const {
    const int i = static_cast<int>(type);
    if (i < 0 || i >= static_cast<int>(m_listGameAudioClip.size())) return nullptr;
    return &m_listGameAudioClip[static_cast<std::size_t>(i)];
}

void AudioManager::PlaySound(CommonDefine::UISoundType type, bool isLoop) {
    if (const AudioClipPtr* clip = SoundClip(type)) PlayAudioClip(*clip, isLoop, AudioType::Effect, 1, 1);
}
void AudioManager::PlaySound(CommonDefine::SoundTypes type, bool isLoop, float volume) {
    if (const AudioClipPtr* clip = SoundClip(type))
        PlayAudioClip(*clip, isLoop, AudioType::Effect, volume, 1);
}
void AudioManager::PlaySound3D(CommonDefine::SoundTypes type, engine::Vector3 pos, float volume,
                               float minDistance, float maxDistance, float pitch, bool isLoop) {
    if (const AudioClipPtr* clip = SoundClip(type))
        PlayAudioClip3D(*clip, pos, volume, minDistance, maxDistance, pitch, isLoop);
}
bool AudioManager::IsPlaying(CommonDefine::UISoundType type) const {
    const AudioClipPtr* clip = SoundClip(type);
    return clip && IsPlaying(*clip, AudioType::Effect);
}
// Clearing the loop flag lets the current pass play to its end, where StopPlaySound would cut it
// at once.
void AudioManager::PlaySoundChangeLoop(CommonDefine::UISoundType type) {
    const AudioClipPtr* clip = SoundClip(type);
    if (!clip) return;
    if (AudioSourceClip* entry = FindAudioSource(*clip, AudioType::Effect))
        if (AudioSource* src = entry->src.Get(); src && src->isPlaying()) src->loop = false;
}
void AudioManager::StopPlaySound(CommonDefine::UISoundType type) {
    if (const AudioClipPtr* clip = SoundClip(type)) StopAudioClip(*clip, AudioType::Effect);
}
void AudioManager::StopPlaySound(CommonDefine::SoundTypes type) {
    if (const AudioClipPtr* clip = SoundClip(type)) StopAudioClip(*clip, AudioType::Effect);
}
// When no effect entry holds the clip, the routine receives a null source and ends without doing
// anything.
void AudioManager::FadeOutSound(CommonDefine::UISoundType type) {
    const AudioClipPtr* clip = SoundClip(type);
    if (!clip) return;
    AudioSourceClip* entry = FindAudioSource(*clip, AudioType::Effect);
    UtilCoroutine::PlayCoroutineValue(0, FadeOutSoundCoroutine(entry ? entry->src : nullptr), this);
}
void AudioManager::FadeOutSound(CommonDefine::SoundTypes type) {
    const AudioClipPtr* clip = SoundClip(type);
    if (!clip) return;
    AudioSourceClip* entry = FindAudioSource(*clip, AudioType::Effect);
    UtilCoroutine::PlayCoroutineValue(0, FadeOutSoundCoroutine(entry ? entry->src : nullptr), this);
}
void AudioManager::FadeOutSound(CommonDefine::SoundTypes type, float time) {
    const AudioClipPtr* clip = SoundClip(type);
    if (!clip) return;
    AudioSourceClip* entry = FindAudioSource(*clip, AudioType::Effect);
    UtilCoroutine::PlayCoroutineValue(0, FadeOutSoundTimeCoroutine(entry ? entry->src : nullptr, time), this);
}

// ---- Stopping and querying ----------------------------------------------------------------------------

void AudioManager::StopAudioClip(const AudioClipPtr& clip, AudioType type) {
    // Acts on the one entry that FindAudioSource returns; other sources holding the same clip are
    // left as they are.
    if (!clip) return;
    if (AudioSourceClip* entry = FindAudioSource(clip, type))
        if (AudioSource* src = entry->src.Get(); src && src->isPlaying()) src->Stop();
}

// onlyPlaying leaves sources that are not playing untouched, while false calls Stop on every live
// source. park is meant for the 3D pool, whose sources have objects of their own to move.
void AudioManager::StopPool(SourceList& pool, bool onlyPlaying, bool park) {
    for (AudioSourceClip& entry : pool) {
        AudioSource* src = entry.src.Get();
        if (!src || (onlyPlaying && !src->isPlaying())) continue;
        if (park) src->GetTransform()->SetPosition(m_InitPos3DEffectSound);
        src->Stop();
    }
}

void AudioManager::StopAudioClip(AudioType type) {
    // Needed because ChannelOf would turn None into the music channel and the music would stop.
    if (type == AudioType::None) return;
    StopPool(*ChannelOf(type).pool, true, false);
    // Effects are spread over two pools, and only the 2D one is reachable through ChannelOf.
    if (type == AudioType::Effect) StopPool(m_vEffect3DAudioSources, true, true);
}

void AudioManager::StopAllAudioClip() {
    // The routines go first, so that no fade keeps changing a source after it has been stopped.
    StopAllCoroutines();
    for (engine::RoutineId* slot :
         {&m_StopFadeBgmCoroutine, &m_ResumeFadeBgmCoroutine, &m_PlayFadeOutFadeInBGM,
          &m_StopFadeAmbCoroutine, &m_PlayFadeInAmbCorotine, &m_PlayFadeInAudioClip, &m_PlayFadeOutAudioClip})
        *slot = 0;
    // Forgets the music an earlier fade-out stopped, so a later ResumeFadeBGM does not bring it
    // back.
    m_fadedOutBGM.clear();
    StopPool(m_vBGMAudioSource, true, false);
    StopPool(m_vAMBAudioSource, true, false);
    StopPool(m_vEffectAudioSources, true, false);
    StopPool(m_vVoiceAudioSources, true, false);
    StopPool(m_vEffect3DAudioSources, true, true);
}

// Calls Stop on every live source, playing or not, and parks the 3D ones. Routines and their slots
// are not touched here, unlike in StopAllAudioClip.
void AudioManager::Initialize() {
    m_fadedOutBGM.clear();
    StopPool(m_vBGMAudioSource, false, false);
    StopPool(m_vAMBAudioSource, false, false);
    StopPool(m_vEffectAudioSources, false, false);
    StopPool(m_vVoiceAudioSources, false, false);
    StopPool(m_vEffect3DAudioSources, false, true);
}

// Judges by the first entry that holds the clip, so the answer is about that source alone.
bool AudioManager::IsPlaying(const AudioClipPtr& clip, AudioType type) const {
    const AudioSourceClip* entry = FindAudioSource(clip, type);
    const AudioSource* src = entry ? entry->src.Get() : nullptr;
    return src && src->isPlaying();
}

const AudioManager::AudioSourceClip* AudioManager::FindAudioSource(const AudioClipPtr& clip,
                                                                   AudioType type) const {
    // The cast only lets both overloads share one search, which changes nothing itself.
    return const_cast<AudioManager*>(this)->FindAudioSource(clip, type);
}

// Returns the first entry last given this clip, whether or not it is still playing; callers that
// care test isPlaying themselves. None searches the five pools in the order listed, so a clip held
// both as music and as an effect is found as music. Effect looks at the 2D pool before the 3D one.
AudioManager::AudioSourceClip* AudioManager::FindAudioSource(const AudioClipPtr& clip, AudioType type) {
    if (!clip) return nullptr;
    std::vector<SourceList*> order;
    switch (type) {
        case AudioType::None:
            order = {&m_vBGMAudioSource, &m_vAMBAudioSource, &m_vEffectAudioSources, &m_vVoiceAudioSources,
                     &m_vEffect3DAudioSources};
            break;
        case AudioType::Effect:
            order = {&m_vEffectAudioSources, &m_vEffect3DAudioSources};
            break;
        default:
            order = {ChannelOf(type).pool};
            break;
    }
    for (SourceList* pool : order)
        for (AudioSourceClip& entry : *pool)
            if (entry.clip == clip) return &entry;
    return nullptr;
}

void AudioManager::FindAudioSource(const AudioClipPtr& clip, AudioSource*& outSrc) {
    AudioSourceClip* entry = FindAudioSource(clip, AudioType::None);
    outSrc = entry ? entry->src.Get() : nullptr;
}

// During a crossfade two music sources play at once; the one earlier in the pool decides the
// answer.
AudioClipPtr AudioManager::FindPlayingBGMClip() const {
    for (const AudioSourceClip& entry : m_vBGMAudioSource)
        if (const AudioSource* src = entry.src.Get(); src && src->isPlaying()) return src->clip;
    return nullptr;
}

// This is the source's final volume with the gain already in it, not the recorded relative one; 0
// when no pool holds the clip.
float AudioManager::GetVolume(const AudioClipPtr& clip) const {
    const AudioSourceClip* entry = FindAudioSource(clip, AudioType::None);
    const AudioSource* src = entry ? entry->src.Get() : nullptr;
    return src ? src->volume() : 0.0f;
}

// The clip is looked for in all pools; type only chooses which channel volume to scale by. The new
// value is not recorded, so it lasts until the next rescaling sets the source from its record.
void AudioManager::SetVolume(AudioType type, const AudioClipPtr& clip, float volume) {
    AudioSourceClip* entry = FindAudioSource(clip, AudioType::None);
    AudioSource* src = entry ? entry->src.Get() : nullptr;
    if (src && src->isPlaying()) src->volume(Gain(ChannelVolume(type)) * volume);
}

bool AudioManager::IsOnAudioType(AudioType type) const {
    return type != AudioType::None && ChannelVolume(type) > 0;
}

// ---- Channel volumes ----------------------------------------------------------------------------------

namespace {
// Sets every pooled source that has a recorded relative volume to that volume times `gain`.
void RescalePool(const AudioManager::SourceList& pool, const AudioManager::VolumeMap& volumes, float gain) {
    // A source without a record has not been played through this channel and keeps its volume; it
    // gets the right one when a clip starts on it. With a recorded 0.5 and a gain of 0.4 a source
    // ends at 0.2.
    for (const AudioManager::AudioSourceClip& entry : pool) {
        AudioSource* src = entry.src.Get();
        if (!src) continue;
        const auto it = volumes.find(src);
        if (it != volumes.end()) src->volume(it->second * gain);
    }
}
}  // namespace

void AudioManager::SetBGMVolume(float volume) {
    // Music and ambience take the channel volume itself: the music's own relative volumes come back
    // only with the on/off switch.
    for (SourceList* pool : {&m_vBGMAudioSource, &m_vAMBAudioSource})
        for (AudioSourceClip& entry : *pool)
            if (AudioSource* src = entry.src.Get()) src->volume(Gain(volume));
    // The plain volume is stored, not the gain, because later calls pass it through Gain again.
    m_BGMVolume = volume;
    m_AMBVolume = volume;
}

// Voice follows the effect volume here; only VoiceOnOff sets it apart. Each source keeps its own
// relative volume, so the balance between sounds survives the change.
void AudioManager::SetEffectVolume(float volume) {
    RescalePool(m_vEffectAudioSources, m_dictEffectAudioSourceVolume, Gain(volume));
    RescalePool(m_vEffect3DAudioSources, m_dictEffect3DAudioSourceVolume, Gain(volume));
    RescalePool(m_vVoiceAudioSources, m_dictVoiceAudioSourceVolume, Gain(volume));
    m_EffectVolume = volume;
    m_VoiceVolume = volume;
}

// On means full channel volume 1, not the value held before switching off. Off stops no source: it
// rescales them and, with the channel at 0, makes PlayAudioClip refuse new music and ambience
// until the channel is raised.
void AudioManager::BGMOnOff(bool isOn) {
    const float f = isOn ? 1.0f : 0.0f;
    RescalePool(m_vBGMAudioSource, m_dictBGMAudioSourceVolume, Gain(f));
    RescalePool(m_vAMBAudioSource, m_dictABMAudioSourceVolume, Gain(f));
    m_BGMVolume = f;
    m_AMBVolume = f;
}

// Leaves the voice channel alone, unlike SetEffectVolume.
void AudioManager::EffectOnOff(bool isOn) {
    const float f = isOn ? 1.0f : 0.0f;
    RescalePool(m_vEffectAudioSources, m_dictEffectAudioSourceVolume, Gain(f));
    RescalePool(m_vEffect3DAudioSources, m_dictEffect3DAudioSourceVolume, Gain(f));
    m_EffectVolume = f;
}

void AudioManager::VoiceOnOff(bool isOn) {
    const float f = isOn ? 1.0f : 0.0f;
    RescalePool(m_vVoiceAudioSources, m_dictVoiceAudioSourceVolume, Gain(f));
    m_VoiceVolume = f;
}

// Two values are enough for OnAwake, which derives the ambience and voice volumes from them. A
// voice volume set apart by VoiceOnOff is therefore not kept.
void AudioManager::SaveVolume() {
    Utility::TrySetFloat(playerprefs_bgmvolume, m_BGMVolume);
    Utility::TrySetFloat(playerprefs_effectvolume, m_EffectVolume);
}

// Changes the sources as they are now. A clip started later brings its own pitch, as PlayAudioClip
// sets it on each play.
void AudioManager::BGMPitch(float pitch) {
    for (SourceList* pool : {&m_vBGMAudioSource, &m_vAMBAudioSource})
        for (AudioSourceClip& entry : *pool)
            if (AudioSource* src = entry.src.Get()) src->pitch = pitch;
}

// The channel volumes stay as they are, so the duck does not end up in what SaveVolume stores. The
// factor is limited to 0..1 and stored before the gains are computed, then each pool is rescaled
// from its recorded relative volumes.
void AudioManager::SetVoiceChatDuck(float factor) {
    m_VoiceChatDuck = std::clamp(factor, 0.0f, 1.0f);
    RescalePool(m_vBGMAudioSource, m_dictBGMAudioSourceVolume, Gain(m_BGMVolume));
    RescalePool(m_vAMBAudioSource, m_dictABMAudioSourceVolume, Gain(m_AMBVolume));
    RescalePool(m_vEffectAudioSources, m_dictEffectAudioSourceVolume, Gain(m_EffectVolume));
    RescalePool(m_vEffect3DAudioSources, m_dictEffect3DAudioSourceVolume, Gain(m_EffectVolume));
    RescalePool(m_vVoiceAudioSources, m_dictVoiceAudioSourceVolume, Gain(m_VoiceVolume));
}

// ---- Music and ambience -------------------------------------------------------------------------------

void AudioManager::ClearSlot(engine::RoutineId& slot) {
    UtilCoroutine::ClearCoroutine(slot, this);
}

// The three music fades are ended before the sources are stopped, so none of them can go on
// changing or restarting the music. The list of faded-out music is emptied too, which leaves a
// later ResumeFadeBGM nothing to resume.
void AudioManager::StopBGM() {
    ClearSlot(m_StopFadeBgmCoroutine);
    ClearSlot(m_ResumeFadeBgmCoroutine);
    ClearSlot(m_PlayFadeOutFadeInBGM);
    m_fadedOutBGM.clear();
    for (AudioSourceClip& entry : m_vBGMAudioSource)
        if (AudioSource* src = entry.src.Get(); src && src->clip) src->Stop();
}

void AudioManager::StopFadeBGM(float time) {
    // Exactly 0 stops at once and also cancels the other music fades; any other value goes through
    // the routine.
    if (time == 0) {
        StopBGM();
        return;
    }
    // A fade-out under way keeps its own time; the new request is ignored.
    if (m_StopFadeBgmCoroutine) return;
    UtilCoroutine::PlayCoroutine(m_StopFadeBgmCoroutine, BGMFadeOut(time), this);
}

void AudioManager::ResumeFadeBGM() {
    // A fade-out still running would pull the volume down while the fade-in raises it.
    ClearSlot(m_StopFadeBgmCoroutine);
    if (m_ResumeFadeBgmCoroutine) return;
    UtilCoroutine::PlayCoroutine(m_ResumeFadeBgmCoroutine, BGMFadeIn(), this);
}

void AudioManager::PlayFadeOutFadeInBGM(const AudioClipPtr& nextBGM, float time) {
    UtilCoroutine::PlayCoroutine(m_PlayFadeOutFadeInBGM, PlayFadeOutFadeInBGMCoroutine(nextBGM, time), this);
}

void AudioManager::PauseBGM() {
    for (AudioSourceClip& entry : m_vBGMAudioSource)
        if (AudioSource* src = entry.src.Get()) src->Pause();
}
void AudioManager::PauseBGM(const AudioClipPtr& clip) {
    for (AudioSourceClip& entry : m_vBGMAudioSource)
        if (AudioSource* src = entry.src.Get(); src && src->clip == clip) src->Pause();
}
void AudioManager::ResumeBGM() {
    for (AudioSourceClip& entry : m_vBGMAudioSource)
        if (AudioSource* src = entry.src.Get()) src->Play();
}
void AudioManager::ResumeBGM(const AudioClipPtr& clip) {
    for (AudioSourceClip& entry : m_vBGMAudioSource)
        if (AudioSource* src = entry.src.Get(); src && src->clip == clip) src->Play();
}

void AudioManager::StopFadeBgmCoroutine() {
    ClearSlot(m_StopFadeBgmCoroutine);
}
void AudioManager::StopResumeFadeCoroutine() {
    ClearSlot(m_ResumeFadeBgmCoroutine);
}
void AudioManager::StopPlayFadeOutFadeInBGMCoroutine() {
    ClearSlot(m_PlayFadeOutFadeInBGM);
}

void AudioManager::PlayFadeAMB(const AudioClipPtr& clip, bool isLoop, float time) {
    // A fade-in already under way wins: the new clip is not started either.
    if (!clip || m_PlayFadeInAmbCorotine) return;
    UtilCoroutine::PlayCoroutine(m_PlayFadeInAmbCorotine, PlayFadeInAmbCorotine(clip, isLoop, time), this);
}

void AudioManager::StopFadeAMB(float time) {
    if (m_StopFadeAmbCoroutine) return;
    UtilCoroutine::PlayCoroutine(m_StopFadeAmbCoroutine, AMBFadeOut(time), this);
}

void AudioManager::StopAMB() {
    // Ends both ambience fades first, so that neither goes on adjusting the sources.
    StopFadeAmbCoroutine();
    StopPool(m_vAMBAudioSource, false, false);
}

void AudioManager::StopFadeAmbCoroutine() {
    ClearSlot(m_StopFadeAmbCoroutine);
    ClearSlot(m_PlayFadeInAmbCorotine);
}

void AudioManager::PlayFadeInAudioClip(const AudioClipPtr& clip, AudioType eAudioType, float time) {
    StartFadeOfClip(clip, eAudioType, time, true);
}
void AudioManager::PlayFadeOutAudioClip(const AudioClipPtr& clip, AudioType eAudioType, float time) {
    StartFadeOfClip(clip, eAudioType, time, false);
}

// Makes sure the clip is playing, then fades it. A clip no pool holds is started unlooped at
// relative volume 1, and one that is held but idle is started again. Each direction has one slot
// for the whole manager, not one per clip.
void AudioManager::StartFadeOfClip(const AudioClipPtr& clip, AudioType eAudioType, float time, bool fadeIn) {
    AudioSourceClip* entry = FindAudioSource(clip, eAudioType);
    if (!entry) {
        PlayAudioClip(clip, false, eAudioType, 1, 1);
        entry = FindAudioSource(clip, eAudioType);
        // Playing fails when the clip is null, the channel is at 0 or no source is free; then
        // there is nothing to fade.
        if (!entry) return;
    } else if (AudioSource* src = entry->src.Get(); src && !src->isPlaying()) {
        src->Play();
    }
    // Read once, so the fade works towards the channel volume of this moment even if it is changed
    // meanwhile.
    const float base = ChannelVolume(eAudioType);
    engine::RoutineId& slot = fadeIn ? m_PlayFadeInAudioClip : m_PlayFadeOutAudioClip;
    // Tested after the clip was started: while another fade of this direction runs, the clip plays
    // on without a fade.
    if (slot) return;
    UtilCoroutine::PlayCoroutine(
        slot, fadeIn ? FadeInAudioClip(entry->src, base, time) : FadeOutAudioClip(entry->src, base, time),
        this);
}

// ---- Routines -----------------------------------------------------------------------------------------
// Each waits one frame per step and clears its own slot when it ends. A time of 0 or less ends a
// 1 / time ramp at once at its final level instead of dividing by it.

namespace {
// A snapshot, so sources that start later are not drawn into the fade. Refs are held because a
// source can be destroyed while the routine waits, and users test each one again after a wait.
std::vector<engine::Ref<AudioSource>> PlayingSources(const AudioManager::SourceList& pool) {
    std::vector<engine::Ref<AudioSource>> out;
    for (const AudioManager::AudioSourceClip& entry : pool)
        if (AudioSource* src = entry.src.Get(); src && src->isPlaying()) out.emplace_back(src);
    return out;
}
// The ramp's change per second: a time of 2 gives 0.5, so a frame of 0.1 seconds moves the level
// by 0.05. The 0 for a time of 0 or less would never finish a loop, so callers must handle that
// case themselves.
float Speed(float time) {
    return time > 0 ? 1.0f / time : 0.0f;
}
}  // namespace

// The volume falls by 1 per second whatever the time; time only says how long the loop runs. From
// 0.8 with a time of 0.5 the source gets down to about 0.3 and is then set to 0; with a time of 2
// it is silent after 0.8 seconds and stopped at the end.
engine::Routine AudioManager::BGMFadeOut(float time) {
    std::vector<engine::Ref<AudioSource>> taken = PlayingSources(m_vBGMAudioSource);
    // With nothing playing, the list from an earlier fade-out is kept, so a second fade-out does
    // not lose the music that is to come back.
    if (!taken.empty()) {
        while (time > 0) {
            const float d = TimeHelper::CheckDeltaTime();
            time -= d;
            for (auto& src : taken)
                if (src && src->volume() > 0) src->volume(src->volume() - d);
            co_await engine::NextFrame();
        }
        m_fadedOutBGM.clear();
        for (auto& src : taken) {
            if (!src) continue;
            src->volume(0);
            src->Stop();
            // The clip is noted with the source so that BGMFadeIn can tell whether the source has
            // been reused since.
            m_fadedOutBGM.emplace_back(src.Get(), src->clip);
        }
    }
    m_StopFadeBgmCoroutine = 0;
}

engine::Routine AudioManager::BGMFadeIn() {
    // Only the music that the fade-out stopped comes back, each with the clip it then held.
    std::vector<engine::Ref<AudioSource>> resumed;
    for (AudioSourceClip& faded : m_fadedOutBGM) {
        AudioSource* src = faded.src.Get();
        // The stopped source was free for PlayAudioClip; if it holds another clip by now, it is no
        // longer the music to resume.
        if (!src || src->clip != faded.clip) continue;
        src->volume(0);
        src->Play();
        resumed.emplace_back(src);
    }
    // Emptied before the first wait, so the same music cannot be resumed a second time from this
    // list.
    m_fadedOutBGM.clear();
    co_await engine::NextFrame();
    // Computed anew at each use, so a volume change during the fade-in moves the goal with it.
    auto target = [this](const AudioSource* src) {
        return RelativeVolume(m_dictBGMAudioSourceVolume, src) * Gain(m_BGMVolume);
    };
    // Runs for one second at 1 per second; a source with a target of 0.4 gets there after about
    // 0.4 seconds and then waits.
    for (float p = 0; p < 1;) {
        const float d = TimeHelper::CheckDeltaTime();
        p += d;
        for (auto& src : resumed)
            if (src && src->volume() < target(src.Get())) src->volume(src->volume() + d);
        co_await engine::NextFrame();
    }
    // The steps can end slightly above or below the target, so the exact value is set last.
    for (auto& src : resumed)
        if (src) src->volume(target(src.Get()));
    m_ResumeFadeBgmCoroutine = 0;
}

engine::Routine AudioManager::PlayFadeOutFadeInBGMCoroutine(AudioClipPtr nextBGM, float time) {
    // Collected before the new music starts; otherwise the incoming source would be among those
    // faded out and stopped.
    std::vector<engine::Ref<AudioSource>> outgoing = PlayingSources(m_vBGMAudioSource);
    // Stays null when the channel is at 0 or no music source is free; the old music is faded out
    // all the same.
    engine::Ref<AudioSource> incoming = PlayAudioClip(nextBGM, true, AudioType::BGM, 1, 1);
    if (incoming) incoming->volume(0);
    // Unlike Speed, a time of 0 or less gives 1, a crossfade of one second, because with a step of
    // 0 this loop would never end.
    const float s = time > 0 ? 1.0f / time : 1.0f;
    const float target =
        incoming ? RelativeVolume(m_dictBGMAudioSourceVolume, incoming.Get()) * Gain(m_BGMVolume) : 0;
    for (float e = 0; e <= 1;) {
        const float step = TimeHelper::CheckDeltaTime() * s;
        e += step;
        // The step is absolute, not a share of the starting volume: music at 0.3 is silent after
        // about a third of the time.
        for (auto& src : outgoing)
            if (src) src->volume(std::max(0.0f, src->volume() - step));
        if (incoming && incoming->volume() < target) incoming->volume(incoming->volume() + step);
        co_await engine::NextFrame();
    }
    for (auto& src : outgoing) {
        if (!src) continue;
        src->volume(0);
        src->Stop();
    }
    if (incoming) incoming->volume(target);
    m_PlayFadeOutFadeInBGM = 0;
}

engine::Routine AudioManager::PlayFadeInAmbCorotine(AudioClipPtr clip, bool isLoop, float time) {
    PlayAMBClip(clip, isLoop, 1);
    // All ambience sources go to 0, including those already playing, and rise together with the
    // new clip.
    for (AudioSourceClip& entry : m_vAMBAudioSource)
        if (AudioSource* src = entry.src.Get()) src->volume(0);
    co_await engine::NextFrame();
    const float s = Speed(time);
    // Starting at 1 skips the loop when there is no time to fade over, and the last pass sets the
    // final volumes.
    for (float p = time > 0 ? 0.0f : 1.0f; p < 1;) {
        const float step = TimeHelper::CheckDeltaTime() * s;
        p += step;
        for (AudioSourceClip& entry : m_vAMBAudioSource) {
            AudioSource* src = entry.src.Get();
            if (src && src->volume() < RelativeVolume(m_dictABMAudioSourceVolume, src) * Gain(m_AMBVolume))
                src->volume(src->volume() + step);
        }
        co_await engine::NextFrame();
    }
    for (AudioSourceClip& entry : m_vAMBAudioSource)
        if (AudioSource* src = entry.src.Get())
            src->volume(RelativeVolume(m_dictABMAudioSourceVolume, src) * Gain(m_AMBVolume));
    m_PlayFadeInAmbCorotine = 0;
}

// The step is scaled by time here, unlike in BGMFadeOut, and nothing is remembered: faded-out
// ambience has to be started again with a clip.
engine::Routine AudioManager::AMBFadeOut(float time) {
    std::vector<engine::Ref<AudioSource>> taken = PlayingSources(m_vAMBAudioSource);
    if (!taken.empty()) {
        const float s = Speed(time);
        // level only measures the progress; the sources lose the same steps from their own
        // volumes, so a quieter one falls silent before the end.
        for (float level = time > 0 ? 1.0f : 0.0f; level > 0;) {
            const float step = TimeHelper::CheckDeltaTime() * s;
            level -= step;
            for (auto& src : taken)
                if (src && src->volume() > 0) src->volume(src->volume() - step);
            co_await engine::NextFrame();
        }
        for (auto& src : taken) {
            if (!src) continue;
            src->volume(0);
            src->Stop();
        }
    }
    m_StopFadeAmbCoroutine = 0;
}

engine::Routine AudioManager::FadeInAudioClip(engine::Ref<AudioSource> src, float base, float time) {
    const float s = Speed(time);
    for (float level = 0;;) {
        // Gives up when the source is destroyed or stopped by someone else, and still frees the
        // slot below.
        if (!src || !src->isPlaying()) break;
        level = time > 0 ? level + TimeHelper::CheckDeltaTime() * s : 1.0f;
        src->volume(level * base);
        co_await engine::NextFrame();
        // Tested after the wait, so the routine holds its slot for one more frame after setting
        // the final level.
        if (level >= 1) break;
    }
    m_PlayFadeInAudioClip = 0;
}

engine::Routine AudioManager::FadeOutAudioClip(engine::Ref<AudioSource> src, float base, float time) {
    const float s = Speed(time);
    for (float level = 1;;) {
        if (!src || !src->isPlaying()) break;
        level = time > 0 ? level - TimeHelper::CheckDeltaTime() * s : 0.0f;
        src->volume(level * base);
        co_await engine::NextFrame();
        if (level <= 0) {
            // Tested again because the source may have been destroyed or stopped during the wait.
            if (src && src->isPlaying()) src->Stop();
            break;
        }
    }
    m_PlayFadeOutAudioClip = 0;
}

engine::Routine AudioManager::FadeOutSoundCoroutine(engine::Ref<AudioSource> src) {
    if (!src) co_return;
    // Starts from the present volume and loses 1 per second, so a sound at 0.5 takes about half a
    // second. The source is tested before each step because it can vanish during a wait.
    for (float v = src->volume(); v > 0 && src && src->isPlaying();) {
        v -= TimeHelper::CheckDeltaTime();
        src->volume(v);
        co_await engine::NextFrame();
    }
    if (src && src->isPlaying()) src->Stop();
}

engine::Routine AudioManager::FadeOutSoundTimeCoroutine(engine::Ref<AudioSource> src, float time) {
    if (!src) co_return;
    const float t0 = TimeHelper::time();
    while (src && src->isPlaying()) {
        const float r = time > 0 ? (TimeHelper::time() - t0) / time : 1.0f;
        if (r >= 1) {
            src->volume(1);
            break;
        }
        src->volume(r);
        co_await engine::NextFrame();
    }
    // The loop also ends when the source is gone or has stopped by itself, so both are tested once
    // more.
    if (src && src->isPlaying()) src->Stop();
}

// ---- Components ---------------------------------------------------------------------------------------

void AnimationEventAudio::PlayAudio() {
    // An event can arrive while no manager exists; the sound is then skipped.
    if (AudioManager* manager = AudioManager::Instance())
        manager->PlayAudioClip(eventAudioClip, false, AudioType::Effect, 1, 1);
}

bool AnimationEventAudio::OnMessage(std::string_view name, const std::any& /*argument*/) {
    // Only this name is handled; false tells the sender that the message was not taken here.
    if (name != "PlayAudio") return false;
    PlayAudio();
    return true;
}

void CollisionAudio::OnCollisionEnter(const engine::Collider* collider) {
    // Collisions with objects of another tag make no sound. The clip goes through the 2D effect
    // pool, so the place of the impact has no influence on it.
    if (!collider || !collider->GetGameObject()->CompareTag(checktag)) return;
    if (AudioManager* manager = AudioManager::Instance())
        manager->PlayAudioClip(audioClip, AudioType::Effect);
}

}  // namespace client
