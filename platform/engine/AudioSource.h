#pragma once
// A sound source on a scene object, played through the world's audio backend. Its clip plays in
// real time (the time scale does not slow it) at `pitch`; a clip that does not loop ends after
// length / |pitch| seconds. A paused source does not count as playing. The gain handed to the
// backend is volume x distance x listener volume x the mixer group's gain, where the distance gain
// is 1 within `minDistance` of the listener and minDistance / distance beyond (held from
// `maxDistance` on), blended with 1 by `spatialBlend` (0 = flat, 1 = fully 3D).
//
// Disabling or deactivating the source stops it; enabling it plays it again with `playOnAwake`.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/AudioBackend.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/AudioMixerGroup.h"
#include "platform/engine/Behaviour.h"

namespace engine {

class AudioSource final : public EvaluatedBehaviour {
public:
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;
    float pitch = 1;
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;
    int priority = 128;
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;

    float volume() const { return m_volume; }
    // Kept within [0, 1]; NaN counts as 0.
    void volume(float value);

    // Plays the clip from its start (a playing source starts over); nothing without a clip.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Plays `oneShot` once beside the clip, at volume x `volumeScale`; Stop ends it too.
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1);
    bool isPlaying() const;
    // Seconds into the clip.
    float time() const { return m_time; }
    // The gain the backend plays the clip with now.
    float EffectiveGain() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    std::unique_ptr<Component> Clone() const override;

private:
    struct Voice {
        std::uint64_t id = 0;
        std::shared_ptr<const AudioClip> clip;
        float time = 0;
        float scale = 1;  // volume scale of a one-shot
        float sentGain = -1;
        float sentPitch = 0;
    };

    void Evaluate() override;
    void StopVoices();
    Voice StartVoice(std::shared_ptr<const AudioClip> c, float scale, bool oneShot, bool looping);

    float m_volume = 1;
    bool m_playing = false;
    bool m_paused = false;
    float m_time = 0;
    Voice m_main;
    std::vector<Voice> m_oneShots;
};

// The ears of the scene: distances are measured from the first live listener. A scene without one
// hears every source flat.
class AudioListener final : public Behaviour {
public:
    static float volume();
    static void volume(float value);
    static bool pause();
    static void pause(bool paused);

    std::unique_ptr<Component> Clone() const override {
        auto copy = std::make_unique<AudioListener>();
        CopyEnabledTo(*copy);
        return copy;
    }
};

}  // namespace engine
