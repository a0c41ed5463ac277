/*
 * Draws random numbers from the generator owned by the current world. The static methods reach it
 * through Current, so they need a world to exist, and they share one stream: each draw shifts the
 * results of later ones.
 */
#include "platform/engine/Random.h"

#include <cmath>
#include <numbers>

#include "platform/engine/World.h"

namespace engine {

namespace {
Random& Current() {
    return World::Current().GetRandom();
}
}  // namespace

void Random::Seed(std::uint32_t seed) {
    // Spread the seed over the state as the usual xorshift seeding does (never all zero).
    m_x = seed;
    m_y = m_x * 1812433253u + 1;
    m_z = m_y * 1812433253u + 1;
    m_w = m_z * 1812433253u + 1;
}

std::uint32_t Random::Next() {
    const std::uint32_t t = m_x ^ (m_x << 11);
    m_x = m_y;
    m_y = m_z;
    m_z = m_w;
    m_w = m_w ^ (m_w >> 19) ^ t ^ (t >> 8);
    return m_w;
}

void Random::InitState(std::uint32_t seed) {
    Current().Seed(seed);
}

float Random::Value() {
    // 23 random bits over [0, 1], both ends reachable.
    return static_cast<float>(Current().Next() & 0x7FFFFF) / static_cast<float>(0x7FFFFF);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

int Random::Range(int min, int max) {
    // An empty range returns without drawing, so the stream does not advance.
    if (max <= min) return min;
    // The 64-bit difference avoids overflow: from -2000000000 to 2000000000 the span is
    // 4000000000, too large for int.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(Current().Next() % span));
}

Vector2 Random::InsideUnitCircle() {
    const float angle = Value() * 2.0f * std::numbers::pi_v<float>;
    // The square root spreads points evenly over the area: a draw of 0.25 gives radius 0.5, which
    // encloses a quarter of it.
    const float radius = std::sqrt(Value());
    return {std::cos(angle) * radius, std::sin(angle) * radius};
}

}  // namespace engine
