/*
 * Runs the particles of an emitter as a small state machine: Stopped, Playing, Stopping (no more
 * emission, particles still ageing) and Paused. Evaluate passes the frame's time to Advance, which
 * cuts it into steps; each Step ages and moves the particles, emits new ones while playing, and
 * then settles the state. Simulate drives the same Advance by hand. The clock, the emission debt
 * and the random state live across steps and are reset together by Restart.
 */
#include "platform/engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"

namespace engine {

namespace {
constexpr float kSimulateStep = 1.0f / 60.0f;
constexpr float kGravity = 9.81f;
}  // namespace

std::vector<ParticleSystem*> ParticleSystem::Targets(bool withChildren) {
    if (!withChildren) return {this};
    return GetGameObject()->GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::Restart() {
    m_particles.clear();
    m_time = 0;
    m_emitDebt = 0;
    // The state must not be zero: xorshift would then return 0 forever, and the rejection loop in
    // Emit would never end. Setting the lowest bit of the engine's draw rules that out.
    m_rng = randomSeed != 0 ? randomSeed : (static_cast<std::uint32_t>(Random::Range(1, 0x7fffffff)) | 1u);
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* p : Targets(withChildren)) {
        if (p->m_state == State::Playing) continue;
        // Only a stopped system starts afresh. A paused one goes on from where it was, and a
        // stopping one starts its clock again but keeps the particles still in flight.
        if (p->m_state == State::Stopped) p->Restart();
        if (p->m_state == State::Stopping) p->m_time = 0;
        p->m_state = State::Playing;
    }
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    for (ParticleSystem* p : Targets(withChildren)) {
        if (clear) p->m_particles.clear();
        // With particles left the system has to keep stepping so that they can die, and this holds
        // for a paused one as well; Step makes the final move to Stopped.
        p->m_state = p->m_particles.empty() ? State::Stopped : State::Stopping;
    }
}

void ParticleSystem::Pause(bool withChildren) {
    for (ParticleSystem* p : Targets(withChildren))
        if (p->m_state != State::Stopped) p->m_state = State::Paused;
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* p : Targets(withChildren)) {
        p->m_particles.clear();
        if (p->m_state == State::Stopping) p->m_state = State::Stopped;
    }
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
    for (ParticleSystem* p : Targets(withChildren)) {
        if (restart || p->m_state == State::Stopped) p->Restart();
        // Advance does nothing in the Stopped and Paused states, so the system has to count as
        // playing for the length of the call.
        p->m_state = State::Playing;
        p->Advance(std::max(0.0f, t));
        p->m_state = State::Paused;
    }
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    auto alive = [](const ParticleSystem& p) { return p.isEmitting() || !p.m_particles.empty(); };
    if (!withChildren) return alive(*this);
    for (const ParticleSystem* p : GetGameObject()->GetComponentsInChildren<ParticleSystem>(true))
        if (alive(*p)) return true;
    return false;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play(false);
}

void ParticleSystem::Evaluate() {
    if (m_state != State::Playing && m_state != State::Stopping) return;
    Advance(useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

void ParticleSystem::Advance(float dt) {
    // Long spans go in short steps so that emission and motion do not depend on the frame rate.
    while (dt > 0 && (m_state == State::Playing || m_state == State::Stopping)) {
        // A frame of 0.04 s runs as two steps of 1/60 s and one of about 0.0067 s.
        const float step = std::min(dt, kSimulateStep);
        Step(step);
        dt -= step;
    }
}

void ParticleSystem::Step(float dt) {
    for (Particle& p : m_particles) {
        p.remainingLifetime -= dt;
        // Velocity changes before position, so the move already uses the new speed. Particles
        // emitted further down are first moved and aged in the next step.
        p.velocity.y -= kGravity * gravityModifier * dt;
        p.position = p.position + p.velocity * dt;
    }
    std::erase_if(m_particles, [](const Particle& p) { return p.remainingLifetime <= 0; });

    if (m_state == State::Playing) {
        const float from = m_time;
        const float to = m_time + dt;
        const bool emitting = loop || from < duration;
        if (emitting) {
            // The debt carries fractions of a particle between steps. At 10 per second a step of
            // 1/60 s adds about 0.167, so one particle comes out every sixth step. A non-looping
            // system is charged only for the part of the step before its end.
            m_emitDebt += rateOverTime * (loop ? dt : std::min(dt, duration - from));
            // The small allowance keeps a rate that should give whole particles from losing one to
            // rounding over many short steps.
            const int whole = static_cast<int>(m_emitDebt + 1e-4f);
            m_emitDebt -= static_cast<float>(whole);
            int burst = BurstsIn(from, std::min(to, duration));
            // A looping step that crosses the end also covers the start of the next turn. With a
            // duration of 5, a step from 4.99 to 5.006 takes the bursts in [4.99, 5) and in [0,
            // 0.006).
            if (loop && duration > 0 && to >= duration) burst += BurstsIn(0, to - duration);
            Emit(whole + burst);
        }
        m_time = to;
        if (loop && duration > 0 && m_time >= duration) m_time = std::fmod(m_time, duration);
        if (!loop && m_time >= duration) {
            m_time = duration;
            m_state = State::Stopping;
        }
    }
    if (m_state == State::Stopping && m_particles.empty()) m_state = State::Stopped;
}

int ParticleSystem::BurstsIn(float from, float to) const {
    int count = 0;
    for (const Burst& b : bursts)
        if (b.time >= from && b.time < to) count += b.count;
    return count;
}

float ParticleSystem::Draw() {
    // xorshift32
    m_rng ^= m_rng << 13;
    m_rng ^= m_rng >> 17;
    m_rng ^= m_rng << 5;
    // A float holds 24 bits exactly, so dropping the low 8 keeps the quotient from rounding up to
    // 1.
    return static_cast<float>(m_rng >> 8) / 16777216.0f;
}

void ParticleSystem::Emit(int count) {
    // This goes negative when `maxParticles` has been lowered below the current count; the loop
    // then does not run.
    count = std::min(count, maxParticles - particleCount());
    const Transform* t = GetTransform();
    for (int i = 0; i < count; ++i) {
        // A direction from a normal-ish draw of three coordinates, and a start inside the sphere.
        Vector3 d;
        // Points outside the unit ball are drawn again, as they would favour the cube's corners;
        // very short ones are too, as their direction is unreliable.
        do {
            const float x = Draw() * 2 - 1;
            const float y = Draw() * 2 - 1;
            const float z = Draw() * 2 - 1;
            d = {x, y, z};
        } while (d.SqrMagnitude() > 1 || d.SqrMagnitude() < 1e-4f);
        const Vector3 dir = d.Normalized();
        // The cube root spreads the starts evenly over the volume: half the radius holds an eighth
        // of it, and a draw of 0.125 gives 0.5.
        const float r = shapeRadius * std::cbrt(Draw());
        Particle p;
        p.position = dir * r;
        p.velocity = dir * startSpeed;
        if (simulationSpace == SimulationSpace::World) {
            p.position = t->TransformPoint(p.position);
            p.velocity = t->Rotation() * p.velocity;
        }
        p.startLifetime = p.remainingLifetime = startLifetime;
        p.color = startColor;
        p.size = startSize;
        m_particles.push_back(p);
    }
}

std::unique_ptr<Component> ParticleSystem::Clone() const {
    // Only settings are copied. The clone has no particles and is Stopped, so its first Play goes
    // through Restart.
    auto copy = std::make_unique<ParticleSystem>();
    CopyEnabledTo(*copy);
    copy->duration = duration;
    copy->loop = loop;
    copy->playOnAwake = playOnAwake;
    copy->startLifetime = startLifetime;
    copy->startSpeed = startSpeed;
    copy->startSize = startSize;
    copy->startColor = startColor;
    copy->gravityModifier = gravityModifier;
    copy->maxParticles = maxParticles;
    copy->simulationSpace = simulationSpace;
    copy->useUnscaledTime = useUnscaledTime;
    copy->rateOverTime = rateOverTime;
    copy->bursts = bursts;
    copy->shapeRadius = shapeRadius;
    copy->randomSeed = randomSeed;
    return copy;
}

}  // namespace engine
