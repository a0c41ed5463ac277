/*
 * Checks emission, ageing and playback control of particle systems. Some tests move a system
 * directly to a time with Simulate, others let the driver's frames advance it, and both compare
 * particle counts with what rate, lifetime and bursts should give. Make prepares a stopped, empty
 * system with a fixed seed, so a test must call Play or Simulate before anything is emitted.
 */
#include <gtest/gtest.h>

#include "platform/engine/HeadlessDriver.h"
#include "platform/engine/ParticleSystem.h"

namespace engine {
namespace {

class ParticleSystemTest : public ::testing::Test {
protected:
    // Adds a system with the given settings to the owner. The fixed seed makes runs repeatable,
    // and the final Stop clears what the automatic start may have emitted under the default
    // settings.
    ParticleSystem* Make(GameObject* owner, float rate, float lifetime, bool loop = true) {
        auto* ps = owner->AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        ps->rateOverTime = rate;
        ps->startLifetime = lifetime;
        ps->loop = loop;
        ps->randomSeed = 42;
        ps->Stop(false, true);  // it played on being added, as playOnAwake was still set
        return ps;
    }

    HeadlessDriver driver;
    GameObject* go = GameObject::Create("effect");
};

TEST_F(ParticleSystemTest, SimulateToATimeEmitsAgesAndLetsParticlesGo) {
    ParticleSystem* ps = Make(go, 10, 1.0f);
    ps->startColor = Color(1, 0.5f, 0, 1);
    // Five particles at time 0, on top of the steady rate of 10 a second.
    ps->bursts.push_back({0, 5});
    ps->Simulate(0.5f);
    EXPECT_TRUE(ps->isPaused()) << "Simulate leaves the system paused";
    EXPECT_NEAR(ps->time(), 0.5f, 1e-4f);
    EXPECT_EQ(ps->particleCount(), 5 + 5) << "the burst and half a second of the rate";
    for (const Particle& p : ps->particles()) {
        EXPECT_EQ(p.color, Color(1, 0.5f, 0, 1));
        EXPECT_GT(p.remainingLifetime, 0.49f);
        EXPECT_LE(p.remainingLifetime, 1.0f);
    }
    // Further on, the burst's particles have gone and the rate keeps about one second's worth.
    ps->Simulate(1.0f, true, false);
    // The last call continued from 0.5 instead of restarting, so the time is 0.5 + 1.0. Particles
    // live one second, so only those born after 0.5 remain, about 10.
    EXPECT_NEAR(ps->time(), 1.5f, 1e-3f);
    EXPECT_NEAR(ps->particleCount(), 10, 1);
    for (const Particle& p : ps->particles())
        EXPECT_GT(p.remainingLifetime, 0);
    // Restarting goes back to the start.
    ps->Simulate(0.05f);
    // In 0.05 seconds the rate yields only half a particle, so just the burst is there.
    EXPECT_EQ(ps->particleCount(), 5);
    driver.StepFrames(10);
    EXPECT_EQ(ps->particleCount(), 5) << "a paused system holds";
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticles) {
    ParticleSystem* a = Make(go, 20, 2.0f);
    ParticleSystem* b = Make(GameObject::Create("twin"), 20, 2.0f);
    a->Simulate(0.7f);
    b->Simulate(0.7f);
    ASSERT_EQ(a->particleCount(), b->particleCount());
    ASSERT_GT(a->particleCount(), 0);
    for (int i = 0; i < a->particleCount(); ++i)
        EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
    // No particle can be farther out than 1 + 5 * 0.7 = 4.5, apart from rounding.
    for (const Particle& p : a->particles())
        EXPECT_LE(p.position.Magnitude(), 1.0f + 5.0f * 0.7f + 1e-3f) << "inside the shape plus the travel";
}

TEST_F(ParticleSystemTest, PlayWithChildrenAndANonLoopingSystemStopsWhenItsLastParticleGoes) {
    ParticleSystem* parent = Make(go, 10, 0.5f, false);
    // Emission ends at 1.0 and the last particles, living 0.5, are gone by about 1.5. The checks
    // at 1.05 and 1.65 fall on either side of that.
    parent->duration = 1.0f;
    GameObject* child = GameObject::Create("spark");
    child->GetTransform()->SetParent(go->GetTransform(), false);
    ParticleSystem* spark = Make(child, 10, 0.5f);
    // Without children first, so the child stays stopped; the plain Play below then reaches it
    // although the parent is already playing.
    parent->Play(false);
    EXPECT_TRUE(parent->isPlaying());
    EXPECT_FALSE(spark->isPlaying());
    parent->Play();
    EXPECT_TRUE(spark->isPlaying());
    driver.RunFor(1.05);
    EXPECT_FALSE(parent->isEmitting());
    EXPECT_TRUE(parent->IsAlive(false)) << "its last particles still live";
    driver.RunFor(0.6);
    EXPECT_TRUE(parent->isStopped());
    EXPECT_EQ(parent->particleCount(), 0);
    EXPECT_TRUE(parent->IsAlive()) << "the looping child still emits";
    // Stops the child too and clears its particles, since a looping child would otherwise keep the
    // parent's IsAlive true.
    parent->Stop(true, true);
    EXPECT_TRUE(spark->isStopped());
    EXPECT_FALSE(parent->IsAlive());
}

TEST_F(ParticleSystemTest, PausedSystemsHoldAndPlayResumesInScaledOrRealTime) {
    ParticleSystem* ps = Make(go, 10, 5.0f);
    ps->Play();
    driver.RunFor(0.5);
    // The count to hold through the pause and, later, through a time scale of 0.
    const int count = ps->particleCount();
    ps->Pause();
    driver.RunFor(0.5);
    EXPECT_EQ(ps->particleCount(), count);
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_NEAR(ps->time(), 0.5f, 0.02f) << "resumed, not restarted";
    Time::SetTimeScale(0);
    driver.RunFor(0.5);
    EXPECT_EQ(ps->particleCount(), count) << "scaled time holds while the game is paused";
    // The time scale is still 0, so the new particles can only come from unscaled time.
    ps->useUnscaledTime = true;
    driver.RunFor(0.5);
    EXPECT_GT(ps->particleCount(), count);
}

TEST_F(ParticleSystemTest, AddingOneToAnInactiveObjectGivesTheSystem) {
    // A system that has never emitted is not "alive" in the particle sense, but it exists.
    GameObject* parked = GameObject::Create("parked");
    parked->SetActive(false);
    // The component is created and can be found on an inactive object, though the system does not
    // start playing there.
    auto* ps = parked->AddComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_FALSE(ps->IsAlive());
    EXPECT_EQ(parked->GetComponent<ParticleSystem>(), ps);
}

}  // namespace
}  // namespace engine
