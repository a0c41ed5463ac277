#pragma once
// Null-safe helpers for the two animation systems: animator state machines (by hash or name) and
// legacy clip animation (forms that rewind, play, sample and stop clips). Each does nothing when its
// component or clip is missing.

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Animation.h"
#include "platform/engine/Animator.h"

namespace client {

class AniUtility {
public:
    // ---- Animator.
    static void SafePlay(engine::Animator* animator, int stateNameHash);
    static void SafePlay(engine::Animator* animator, std::string_view name);
    static void SafeCrossFade(engine::Animator* animator, int stateNameHash,
                              float normalizedTransitionDuration);
    static void SafeCrossFade(engine::Animator* animator, std::string_view stateName,
                              float normalizedTransitionDuration);
    static void SafeSetTrigger(engine::Animator* animator, std::string_view name);
    static void SafeResetTrigger(engine::Animator* animator, std::string_view name);
    static void SafeSetInteger(engine::Animator* animator, std::string_view name, int value);
    static void SafeSetInteger(engine::Animator* animator, int id, int value);
    static void SafeSetFloat(engine::Animator* animator, std::string_view name, float value);
    static void SafeSetBool(engine::Animator* animator, std::string_view name, bool value);

    // ---- Legacy animation. The played state's length, or 0.
    static float SafePlay(engine::Animation* anictrl,
                          const std::shared_ptr<const engine::AnimationClip>& clip);
    static float SafePlay(engine::Animation* anictrl, std::string_view ani_name);
    static void ResetPlay(engine::Animation* anictrl, std::string_view ani_name, bool is_forward);
    static void ResetPlay(engine::Animation* anictrl);
    static void SafeStop(engine::Animation* anictrl);
    static std::string GetPlayingAniClipName(const engine::Animation* anictrl);
    static void Reset(engine::Animation* anictrl);
    static void Reset(engine::Animation* anictrl, std::string_view ani_name);
    static void Reset(engine::Animation* anictrl, std::string_view clip_name, float time);
    static void KeepEndFrame(engine::Animation* anictrl);
    static void SetPlay(engine::Animation* anictrl, std::string_view clip_name, bool is_forward);
    static void SetPlay(engine::Animation* anictrl, bool is_forward);
};

}  // namespace client
