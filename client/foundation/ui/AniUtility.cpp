/*
 * Puts animator calls behind a liveness check and builds the rewind, play and pose operations of
 * legacy clips out of Play, Sample and Stop. The clip functions mostly follow one path: find the
 * state by name, set its time and speed, play it, and sample before stopping where a pose has to
 * show at once. Nothing is stored between calls; the results live in the component's own states,
 * so the order of the steps decides what is left there.
 */
#include "client/foundation/ui/AniUtility.h"

namespace client {
namespace {

// A non-null pointer is not enough: the object must also report itself alive.
bool Present(const engine::Object* o) {
    return o && o->IsAlive();
}

// Empty when there is no default clip, which SafePlay takes as nothing to play.
std::string DefaultClipName(const engine::Animation* anim) {
    return anim->clip ? anim->clip->name : std::string();
}

// Plays one clip from its state's time and speed; the other clips stop.
void PlayState(engine::Animation* anim, const engine::AnimationState* state) {
    anim->Play(state->Name());
}

}  // namespace

void AniUtility::SafePlay(engine::Animator* animator, int stateNameHash) {
    if (Present(animator)) animator->Play(stateNameHash);
}
void AniUtility::SafePlay(engine::Animator* animator, std::string_view name) {
    if (Present(animator)) animator->Play(name);
}
// The engine's animator enters the state at once; the blend over the fraction of its length is a
// drawn backend's matter.
void AniUtility::SafeCrossFade(engine::Animator* animator, int stateNameHash,
                               float /*normalizedTransitionDuration*/) {
    if (Present(animator)) animator->Play(stateNameHash);
}
void AniUtility::SafeCrossFade(engine::Animator* animator, std::string_view stateName,
                               float /*normalizedTransitionDuration*/) {
    if (Present(animator)) animator->Play(stateName);
}
void AniUtility::SafeSetTrigger(engine::Animator* animator, std::string_view name) {
    if (Present(animator)) animator->SetTrigger(name);
}
void AniUtility::SafeResetTrigger(engine::Animator* animator, std::string_view name) {
    if (Present(animator)) animator->ResetTrigger(name);
}
void AniUtility::SafeSetInteger(engine::Animator* animator, std::string_view name, int value) {
    if (Present(animator)) animator->SetInteger(name, value);
}
void AniUtility::SafeSetInteger(engine::Animator* animator, int id, int value) {
    if (Present(animator)) animator->SetInteger(id, value);
}
void AniUtility::SafeSetFloat(engine::Animator* animator, std::string_view name, float value) {
    if (Present(animator)) animator->SetFloat(name, value);
}
void AniUtility::SafeSetBool(engine::Animator* animator, std::string_view name, bool value) {
    if (Present(animator)) animator->SetBool(name, value);
}

float AniUtility::SafePlay(engine::Animation* anictrl,
                           const std::shared_ptr<const engine::AnimationClip>& clip) {
    // Only the clip's name is passed on and the clip is not added to the component, so when no
    // state has that name the overload below falls back to the default clip.
    if (!clip) return 0;
    return SafePlay(anictrl, clip->name);
}

float AniUtility::SafePlay(engine::Animation* anictrl, std::string_view ani_name) {
    if (!Present(anictrl)) return 0;
    // An unknown name is replaced by the default clip's, and the returned length is then that of
    // the default clip. The length is not divided by the state's speed.
    const std::string name = anictrl->GetState(ani_name) ? std::string(ani_name) : DefaultClipName(anictrl);
    engine::AnimationState* state = name.empty() ? nullptr : anictrl->GetState(name);
    if (!state) return 0;
    ResetPlay(anictrl, name, true);
    return state->Length();
}

// Shows the first or last frame at once, then plays on from it. Only the sign of the speed is
// forced: a state at speed -2 plays forward at 2, and one at 2 plays backward at -2.
void AniUtility::ResetPlay(engine::Animation* anictrl, std::string_view ani_name, bool is_forward) {
    if (!Present(anictrl)) return;
    engine::AnimationState* state = anictrl->GetState(ani_name);
    if (!state) return;
    if (is_forward) {
        state->time = 0;
        PlayState(anictrl, state);
        // Sampling applies the pose now; the clip has to be playing for it, hence the Play before
        // and the Stop after.
        anictrl->Sample();
        anictrl->Stop();
        state->speed = std::abs(state->speed);
    } else {
        anictrl->Stop(ani_name);
        PlayState(anictrl, state);
        state->time = state->Length();
        anictrl->Sample();
        anictrl->Stop(ani_name);
        // Stopping has rewound the clip, so the end time is set a second time. Without it, playing
        // at a negative speed would start from 0 with nothing left to run through.
        state->time = state->Length();
        state->speed = -std::abs(state->speed);
    }
    PlayState(anictrl, state);
    // The culling switch (renderer-based and back) only matters to a drawn backend.
}

void AniUtility::ResetPlay(engine::Animation* anictrl) {
    if (Present(anictrl) && anictrl->clip && !anictrl->clip->name.empty())
        ResetPlay(anictrl, anictrl->clip->name, true);
}

void AniUtility::SafeStop(engine::Animation* anictrl) {
    if (Present(anictrl)) anictrl->Stop();
}

std::string AniUtility::GetPlayingAniClipName(const engine::Animation* anictrl) {
    if (!Present(anictrl)) return "";
    // When several clips play together, the first in the order of StateNames is returned.
    for (const std::string& name : anictrl->StateNames())
        if (anictrl->IsPlaying(name)) return name;
    return "";
}

void AniUtility::Reset(engine::Animation* anictrl) {
    if (!Present(anictrl)) return;
    anictrl->Stop();  // stopping rewinds every clip
    // Play answers false when it could start nothing, and then no pose is sampled.
    if (!anictrl->Play()) return;
    anictrl->Sample();
    anictrl->Stop();
}

void AniUtility::Reset(engine::Animation* anictrl, std::string_view ani_name) {
    if (!Present(anictrl) || !anictrl->GetState(ani_name)) return;
    // The time is set before Play so that the sample takes the first frame; the state's speed
    // stays as it was.
    anictrl->GetState(ani_name)->time = 0;
    anictrl->Play(ani_name);
    anictrl->Sample();
    anictrl->Stop();
}

// Freezes the clip at `time`, which is not clamped here. Unlike the other forms it also leaves the
// state's speed at 1, whatever it was before.
void AniUtility::Reset(engine::Animation* anictrl, std::string_view clip_name, float time) {
    if (!Present(anictrl) || clip_name.empty()) return;
    engine::AnimationState* state = anictrl->GetState(clip_name);
    if (!state) return;
    anictrl->Stop(clip_name);
    anictrl->Play(clip_name);
    state->speed = 1;
    state->time = time;
    anictrl->Sample();
    anictrl->Stop(clip_name);
}

void AniUtility::KeepEndFrame(engine::Animation* anictrl) {
    if (!Present(anictrl) || !anictrl->clip) return;
    if (engine::AnimationState* state = anictrl->GetState(anictrl->clip->name)) {
        state->time = state->Length();
        // Poses the object straight from the clip, without playing the state; the state's time
        // stays at the end.
        anictrl->clip->SampleAnimation(anictrl->GetGameObject(), state->time);
    }
}

void AniUtility::SetPlay(engine::Animation* anictrl, std::string_view clip_name, bool is_forward) {
    if (!Present(anictrl)) return;
    engine::AnimationState* state = anictrl->GetState(clip_name);
    if (!state) return;
    anictrl->Stop();
    state->speed = is_forward ? 1.0f : -1.0f;
    // Backward play starts just short of the end, at 1.98 s of a 2 s clip. The speed becomes
    // exactly 1 or -1, where ResetPlay keeps its magnitude, and nothing is sampled here.
    state->SetNormalizedTime(is_forward ? 0.0f : 0.99f);
    PlayState(anictrl, state);
}

void AniUtility::SetPlay(engine::Animation* anictrl, bool is_forward) {
    if (Present(anictrl) && anictrl->clip) SetPlay(anictrl, anictrl->clip->name, is_forward);
}

}  // namespace client
