// The match presentation's pools: showing and hiding a pooled effect against cloning and destroying
// its template each time (the baseline), and a play through the audio manager's pool against a bare
// source (the baseline), so that the ratios show what pooling saves and what the manager costs.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/RatioReporter.h"
#include "client/presentation/AudioManager.h"
#include "client/presentation/EffectManager.h"
#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/World.h"

namespace {

using client::EffectLifeTime;
using client::EffectManager;

// An effect template as the content makes them: a life time, particles and their renderer, and
// two children with particles of their own.
EffectLifeTime* MakeTemplate() {
    engine::GameObject* go = engine::GameObject::Create("Hit");
    go->SetActive(false);
    auto* life = go->AddComponent<EffectLifeTime>();
    life->m_LifeTime = 1;
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* part = i == 0 ? go : engine::GameObject::Create("Part");
        if (i) part->GetTransform()->SetParent(go->GetTransform(), false);
        part->AddComponent<engine::ParticleSystem>()->playOnAwake = false;
        part->AddComponent<engine::ParticleSystemRenderer>();
    }
    return life;
}

void BM_EffectCloneAndDestroyEachTime(benchmark::State& state) {
    engine::HeadlessDriver driver;
    EffectLifeTime* origin = MakeTemplate();
    for (auto _ : state) {
        engine::Object* copy = engine::World::Current().Clone(*origin->GetGameObject());
        auto* go = static_cast<engine::GameObject*>(copy);
        go->SetActive(true);
        engine::Object::DestroyImmediate(go);
    }
}
BENCHMARK(BM_EffectCloneAndDestroyEachTime);

void BM_EffectShowAndHidePooled(benchmark::State& state) {
    engine::HeadlessDriver driver;
    auto* effects = engine::GameObject::Create("EffectManager")->AddComponent<EffectManager>();
    effects->m_Effects.emplace_back(MakeTemplate());
    const lockstep::EntityRef owner{1, 1};
    for (auto _ : state) {
        auto shown =
            effects->ShowEffect(sim::QEffectTypes::StepOn, engine::Vector3{1, 0, 1}, owner, 0, false);
        effects->DisableEffect(shown.Get());
    }
}
BENCHMARK(BM_EffectShowAndHidePooled);

std::shared_ptr<engine::AudioClip> Clip() {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "sfx";
    clip->length = 1;
    return clip;
}

void BM_AudioBareSourcePlayStop(benchmark::State& state) {
    engine::HeadlessDriver driver;
    auto* src = engine::GameObject::Create("src")->AddComponent<engine::AudioSource>();
    src->playOnAwake = false;
    src->clip = Clip();
    for (auto _ : state) {
        src->Play();
        src->Stop();
    }
}
BENCHMARK(BM_AudioBareSourcePlayStop);

void BM_AudioManagerPlayStop(benchmark::State& state) {
    engine::HeadlessDriver driver;
    auto* audio = engine::GameObject::Create("AudioManager")->AddComponent<client::AudioManager>();
    const auto clip = Clip();
    for (auto _ : state) {
        audio->PlayAudioClip(clip, client::AudioType::Effect);
        audio->StopAudioClip(clip, client::AudioType::Effect);
    }
}
BENCHMARK(BM_AudioManagerPlayStop);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_EffectShowAndHidePooled", "BM_EffectCloneAndDestroyEachTime");
    reporter.PrintRatio("BM_AudioManagerPlayStop", "BM_AudioBareSourcePlayStop");
    benchmark::Shutdown();
    return 0;
}
