#pragma once
// A particle system: it emits particles over its duration (a rate per second and bursts at set
// times) from a sphere around its object, moves and ages them, and lets them go at the end of their
// lifetime. The world advances playing systems once a frame after the routines (in scaled time, or
// real time with `useUnscaledTime`); its ParticleSystemRenderer draws them.
//
// Play, Stop, Pause, Clear and Simulate act on the system and, with `withChildren`, on every system
// below its object. Simulate fast-forwards by a time in steps of at most 1/60 s (restarting first
// when `restart`) and leaves the system paused. A non-looping system stops emitting at the end of
// its duration; it stops once its last particle is gone.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/Math.h"

namespace engine {

struct Particle {
    Vector3 position;  // in the system's local space, or the world with SimulationSpace::World
    Vector3 velocity;
    float startLifetime = 0;
    float remainingLifetime = 0;
    Color color;
    float size = 1;
};

class ParticleSystem final : public EvaluatedBehaviour {
public:
    enum class SimulationSpace { Local, World };
    struct Burst {
        float time = 0;
        int count = 0;
    };

    // Main settings.
    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 5;  // seconds
    float startSpeed = 5;     // units per second, in a random direction
    float startSize = 1;
    Color startColor = Color::White();
    float gravityModifier = 0;
    int maxParticles = 1000;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    bool useUnscaledTime = false;
    // Emission and shape.
    float rateOverTime = 10;
    std::vector<Burst> bursts;
    float shapeRadius = 1;
    // The seed of the particles' random draws; 0 draws one from the engine's random at each start.
    std::uint32_t randomSeed = 0;

    void Play(bool withChildren = true);
    // Stops emitting; with `clear` the particles go at once too.
    void Stop(bool withChildren = true, bool clear = false);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    void Simulate(float t, bool withChildren = true, bool restart = true);

    bool isPlaying() const { return m_state == State::Playing || m_state == State::Stopping; }
    bool isEmitting() const { return m_state == State::Playing && (loop || m_time < duration); }
    bool isPaused() const { return m_state == State::Paused; }
    bool isStopped() const { return m_state == State::Stopped; }
    // Seconds into the current turn of the duration.
    float time() const { return m_time; }
    int particleCount() const { return static_cast<int>(m_particles.size()); }
    const std::vector<Particle>& particles() const { return m_particles; }
    // Whether the system (or, with `withChildren`, one below it) is emitting or has particles.
    bool IsAlive(bool withChildren = true) const;

    void OnEnable() override;
    std::unique_ptr<Component> Clone() const override;

private:
    enum class State { Stopped, Playing, Stopping, Paused };

    void Evaluate() override;
    std::vector<ParticleSystem*> Targets(bool withChildren);
    void Restart();
    void Advance(float dt);
    void Step(float dt);
    void Emit(int count);
    int BurstsIn(float from, float to) const;  // the particles of the bursts at times in [from, to)
    float Draw();                              // in [0, 1)

    State m_state = State::Stopped;
    float m_time = 0;
    float m_emitDebt = 0;
    std::uint32_t m_rng = 1;
    std::vector<Particle> m_particles;
};

}  // namespace engine
