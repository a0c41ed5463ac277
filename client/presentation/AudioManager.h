#pragma once
// The one owner of sound playback: fixed pools of sound sources per channel (3 music, 20 flat
// effect and 20 positional effect sources; ambience and voice have none), the relative volume each
// source was last started with, a channel volume on top, on/off switches, music and ambience fades,
// and the music and effect volumes kept in the settings store.
//
// A source started here plays at channel volume x relative volume x the voice-chat duck. The duck
// is a factor of its own so that lowering the game's sound during a voice channel never changes the
// player's volumes, and so never reaches the settings store.
//
// Pools never grow: a request finding every source of its channel busy is dropped, and a playing
// sound is never cut for it. Fades are routines on the manager's object, advanced once a frame.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "client/content/CommonDefine.h"
#include "client/flow/FlowServices.h"
#include "client/foundation/MonoObjectSingletonInScene.h"
#include "client/foundation/ui/ClientSeams.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Ref.h"

namespace client {

class AudioManager : public MonoObjectSingletonInScene<AudioManager>, public IMatchAudio {
public:
    // One pooled source and the clip last assigned to it, which stays after the source stops.
    class AudioSourceClip {
    public:
        AudioSourceClip(engine::AudioSource* _src, AudioClipPtr _clip) : src(_src), clip(std::move(_clip)) {}
        engine::Ref<engine::AudioSource> src;
        AudioClipPtr clip;
    };
    using SourceList = std::vector<AudioSourceClip>;
    using VolumeMap = std::map<const engine::AudioSource*, float>;

    static constexpr int sameTimePlayBGMCount = 3;
    static constexpr int sameTimePlayEffectCount = 20;
    static constexpr int SameTimePlay3DEffectCount = 20;
    static constexpr int sameTimePlayAMBCount = 0;
    static constexpr int sameTimePlayVoiceCount = 0;
    static constexpr const char* playerprefs_bgmvolume = "playerprefs_bgmvolume";
    static constexpr const char* playerprefs_effectvolume = "playerprefs_effectvolume";

    // Editor content: the game and interface clip lists, indexed by the sound enums.
    std::vector<AudioClipPtr> m_listGameAudioClip;
    std::vector<AudioClipPtr> m_listUIAudioClip;
    // Editor content: the template object of a positional effect source.
    engine::Ref<engine::GameObject> m_baseEffectSound3D;

    // Whether a room is drawn, for the room-bound play. Unset: every room is drawn.
    std::function<bool(std::uint8_t roomID)> isRenderRoom;

    void OnAwake() override;
    void OnDestroy() override;

    // ---- Playing by clip. Each returns the started source, or null when nothing started.
    engine::AudioSource* PlayAudioClip(const AudioClipPtr& clip, bool isLoop, AudioType eAudioType,
                                       float volume, float pitch);
    engine::AudioSource* PlayAudioClip(const AudioClipPtr& clip, AudioType eAudioType);
    engine::AudioSource* PlayAudioClip(const AudioClipPtr& clip, float volume, AudioType eAudioType);
    engine::AudioSource* PlayAudioClip(const AudioClipPtr& clip, bool isLoop, AudioType eAudioType);
    engine::AudioSource* PlayAudioClip(const AudioClipPtr& clip, bool isLoop, AudioType eAudioType,
                                       float volume);
    // Plays only while the room is drawn.
    engine::AudioSource* PlayAudioClip(const AudioClipPtr& clip, AudioType eAudioType, std::uint8_t roomID);
    void PlayBGMClip(const AudioClipPtr& clip, bool isLoop, float volume) override;
    void PlayAMBClip(const AudioClipPtr& clip, bool isLoop, float volume);
    engine::AudioSource* PlayAudioClip3D(const AudioClipPtr& clip, engine::Vector3 pos, float volume,
                                         float minDistance, float maxDistance, float pitch, bool isLoop);

    // ---- Playing by sound index, on the effect channel. An index outside its list does nothing.
    void PlaySound(CommonDefine::UISoundType type, bool isLoop);
    void PlaySound(CommonDefine::SoundTypes type, bool isLoop, float volume);
    void PlaySound3D(CommonDefine::SoundTypes type, engine::Vector3 pos, float volume, float minDistance,
                     float maxDistance, float pitch, bool isLoop);
    bool IsPlaying(CommonDefine::UISoundType type) const;
    void PlaySoundChangeLoop(CommonDefine::UISoundType type);
    void StopPlaySound(CommonDefine::UISoundType type);
    void StopPlaySound(CommonDefine::SoundTypes type);
    void FadeOutSound(CommonDefine::UISoundType type);
    void FadeOutSound(CommonDefine::SoundTypes type);
    // Raises the sound's volume from 0 to 1 over `time` seconds of game time, then stops it.
    void FadeOutSound(CommonDefine::SoundTypes type, float time);

    // ---- Stopping and querying.
    void StopAudioClip(const AudioClipPtr& clip, AudioType type);
    void StopAudioClip(AudioType type);
    void StopAllAudioClip() override;
    void Initialize();
    bool IsPlaying(const AudioClipPtr& clip, AudioType type) const;
    AudioSourceClip* FindAudioSource(const AudioClipPtr& clip, AudioType type);
    const AudioSourceClip* FindAudioSource(const AudioClipPtr& clip, AudioType type) const;
    void FindAudioSource(const AudioClipPtr& clip, engine::AudioSource*& outSrc);
    AudioClipPtr FindPlayingBGMClip() const;
    float GetVolume(const AudioClipPtr& clip) const override;
    void SetVolume(AudioType type, const AudioClipPtr& clip, float volume);
    bool IsOnAudioType(AudioType type) const;

    // ---- Channel volumes.
    void SetBGMVolume(float volume);
    void SetEffectVolume(float volume);
    void BGMOnOff(bool isOn);
    void EffectOnOff(bool isOn);
    void VoiceOnOff(bool isOn);
    void SaveVolume();
    void BGMPitch(float pitch);
    float EffectVolume() const { return m_EffectVolume; }
    float BGMVolume() const { return m_BGMVolume; }

    // Lowers every channel by `factor` (0 to 1) while a voice channel runs; the player's volumes and
    // what SaveVolume stores stay as they are. ClearVoiceChatDuck brings the player's sound back.
    void SetVoiceChatDuck(float factor);
    void ClearVoiceChatDuck() { SetVoiceChatDuck(1); }
    float VoiceChatDuck() const { return m_VoiceChatDuck; }

    // ---- Music and ambience.
    void StopBGM() override;
    void StopFadeBGM(float time) override;
    void ResumeFadeBGM();
    void PlayFadeOutFadeInBGM(const AudioClipPtr& nextBGM, float time);
    void PauseBGM();
    void PauseBGM(const AudioClipPtr& clip);
    void ResumeBGM();
    void ResumeBGM(const AudioClipPtr& clip);
    void StopFadeBgmCoroutine();
    void StopResumeFadeCoroutine();
    void StopPlayFadeOutFadeInBGMCoroutine();
    void PlayFadeAMB(const AudioClipPtr& clip, bool isLoop, float time);
    void StopFadeAMB(float time);
    void StopAMB();
    void StopFadeAmbCoroutine();

    void PlayFadeInAudioClip(const AudioClipPtr& clip, AudioType eAudioType, float time);
    void PlayFadeOutAudioClip(const AudioClipPtr& clip, AudioType eAudioType, float time);

    // ---- The game flow's calls.
    bool IsBGMPlaying(const AudioClipPtr& clip) const override { return IsPlaying(clip, AudioType::BGM); }
    // The flow's volume of one music clip (a mute and its restore), not the music channel's.
    void SetBGMVolume(const AudioClipPtr& clip, float volume) override {
        SetVolume(AudioType::BGM, clip, volume);
    }
    void StopEffectSounds() override { StopAudioClip(AudioType::Effect); }
    void InitializeAudio() override { Initialize(); }

    // Pools, for inspection.
    const SourceList& BGMSources() const { return m_vBGMAudioSource; }
    const SourceList& EffectSources() const { return m_vEffectAudioSources; }
    const SourceList& Effect3DSources() const { return m_vEffect3DAudioSources; }
    engine::Vector3 RestPosition3D() const { return m_InitPos3DEffectSound; }

private:
    struct Channel {
        SourceList* pool;
        VolumeMap* volumes;
        float* volume;
    };
    // The screen framework's effect plays and its read of the effect volume, installed while the
    // manager lives (its play returns nothing, so it cannot be one of the manager's own overloads).
    class UISink final : public IAudioSink {
    public:
        explicit UISink(AudioManager& owner) : m_owner(owner) {}
        void PlayAudioClip(const std::shared_ptr<const engine::AudioClip>& clip, AudioType type) override {
            m_owner.PlayAudioClip(clip, type);
        }
        std::optional<float> EffectVolume() const override { return m_owner.m_EffectVolume; }

    private:
        AudioManager& m_owner;
    };

    Channel ChannelOf(AudioType type);
    float ChannelVolume(AudioType type) const;
    float Gain(float channelVolume) const { return channelVolume * m_VoiceChatDuck; }
    static AudioSourceClip* FirstFree(SourceList& pool, bool skipMissing);
    void Create3DEffectSound();
    void StopPool(SourceList& pool, bool onlyPlaying, bool park);
    void RecordVolume(VolumeMap& volumes, const engine::AudioSource* src, float volume);
    float RelativeVolume(const VolumeMap& volumes, const engine::AudioSource* src) const;
    const AudioClipPtr* SoundClip(CommonDefine::UISoundType type) const;
    const AudioClipPtr* SoundClip(CommonDefine::SoundTypes type) const;
    void ClearSlot(engine::RoutineId& slot);

    engine::Routine BGMFadeOut(float time);
    engine::Routine BGMFadeIn();
    engine::Routine PlayFadeOutFadeInBGMCoroutine(AudioClipPtr nextBGM, float time);
    engine::Routine PlayFadeInAmbCorotine(AudioClipPtr clip, bool isLoop, float time);
    engine::Routine AMBFadeOut(float time);
    engine::Routine FadeInAudioClip(engine::Ref<engine::AudioSource> src, float base, float time);
    engine::Routine FadeOutAudioClip(engine::Ref<engine::AudioSource> src, float base, float time);
    engine::Routine FadeOutSoundCoroutine(engine::Ref<engine::AudioSource> src);
    engine::Routine FadeOutSoundTimeCoroutine(engine::Ref<engine::AudioSource> src, float time);
    void StartFadeOfClip(const AudioClipPtr& clip, AudioType eAudioType, float time, bool fadeIn);

    SourceList m_vAMBAudioSource;
    SourceList m_vBGMAudioSource;
    SourceList m_vEffectAudioSources;
    SourceList m_vVoiceAudioSources;
    VolumeMap m_dictABMAudioSourceVolume;
    VolumeMap m_dictBGMAudioSourceVolume;
    VolumeMap m_dictEffectAudioSourceVolume;
    VolumeMap m_dictVoiceAudioSourceVolume;
    float m_AMBVolume = 1;
    float m_BGMVolume = 1;
    float m_EffectVolume = 1;
    float m_VoiceVolume = 1;
    engine::RoutineId m_StopFadeBgmCoroutine = 0;
    engine::RoutineId m_ResumeFadeBgmCoroutine = 0;
    engine::RoutineId m_PlayFadeOutFadeInBGM = 0;
    engine::RoutineId m_StopFadeAmbCoroutine = 0;
    engine::RoutineId m_PlayFadeInAmbCorotine = 0;
    engine::RoutineId m_PlayFadeInAudioClip = 0;
    engine::RoutineId m_PlayFadeOutAudioClip = 0;
    SourceList m_vEffect3DAudioSources;
    VolumeMap m_dictEffect3DAudioSourceVolume;
    engine::Vector3 m_InitPos3DEffectSound{0, -10000, 0};

    float m_VoiceChatDuck = 1;
    UISink m_uiSink{*this};
    // The music sources that the last music fade-out stopped, with the clip each then held: a
    // fade-in resumes only these, never a source left holding an older clip.
    std::vector<AudioSourceClip> m_fadedOutBGM;
};

// Plays its clip when an animation event set in the editor calls PlayAudio.
class AnimationEventAudio : public engine::Behaviour {
public:
    AudioClipPtr eventAudioClip;
    void PlayAudio();
    // Clip events reach the object as messages by name.
    bool OnMessage(std::string_view name, const std::any& argument) override;
};

// Plays its clip when its object is hit by a collider whose object carries `checktag`.
class CollisionAudio : public engine::Behaviour {
public:
    AudioClipPtr audioClip;
    std::string checktag = "ball";
    // The start of a physics contact with `collider` (none: a contact without a collider).
    void OnCollisionEnter(const engine::Collider* collider);
};

}  // namespace client
