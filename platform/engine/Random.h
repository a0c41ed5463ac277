#pragma once
// The engine's random generator (xorshift128), seeded per world; deterministic for a given seed.

#include <cstdint>

#include "platform/engine/Math.h"

namespace engine {

class Random {
public:
    static void InitState(std::uint32_t seed);
    // A float in [min, max], both ends included.
    static float Range(float min, float max);
    // An integer in [min, max); `min` when max <= min.
    static int Range(int min, int max);
    // A float in [0, 1].
    static float Value();
    // A point inside the unit circle.
    static Vector2 InsideUnitCircle();

    void Seed(std::uint32_t seed);
    std::uint32_t Next();

private:
    std::uint32_t m_x = 0, m_y = 0, m_z = 0, m_w = 0;
};

}  // namespace engine
