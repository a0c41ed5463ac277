/*
 * Hashes a byte span to 64 bits. Inputs of 32 bytes or more feed four separate accumulators, which
 * are then folded into one value; shorter inputs start from the seed plus a constant. The tail
 * goes in by steps of 8, 4 and 1 bytes before a final mix. All sums and products are unsigned and
 * wrap.
 */
#include "platform/lockstep/Checksum64.h"

#include <cstring>

namespace lockstep {

namespace {
constexpr uint64_t P1 = 11400714785074694791ULL;
constexpr uint64_t P2 = 14029467366897019727ULL;
constexpr uint64_t P3 = 1609587929392839161ULL;
constexpr uint64_t P4 = 9650029242287828579ULL;
constexpr uint64_t P5 = 2870177450012600261ULL;

uint64_t Rotl(uint64_t x, int r) {
    // Needs r from 1 to 63: with 0 the right shift would be by 64, which is undefined.
    return (x << r) | (x >> (64 - r));
}
uint64_t Read64(const uint8_t* p) {
    // Building the value by shifts reads little-endian on every host and needs no alignment.
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}
uint32_t Read32(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}
uint64_t Round(uint64_t acc, uint64_t input) {
    acc += input * P2;
    acc = Rotl(acc, 31);
    return acc * P1;
}
uint64_t Merge(uint64_t acc, uint64_t v) {
    acc ^= Round(0, v);
    return acc * P1 + P4;
}
}  // namespace

uint64_t Checksum64(std::span<const uint8_t> data, uint64_t seed) noexcept {
    const uint8_t* p = data.data();
    const uint8_t* end = p + data.size();
    uint64_t h;
    if (data.size() >= 32) {
        uint64_t v1 = seed + P1 + P2, v2 = seed + P2, v3 = seed, v4 = seed - P1;
        while (end - p >= 32) {
            v1 = Round(v1, Read64(p));
            v2 = Round(v2, Read64(p + 8));
            v3 = Round(v3, Read64(p + 16));
            v4 = Round(v4, Read64(p + 24));
            p += 32;
        }
        h = Rotl(v1, 1) + Rotl(v2, 7) + Rotl(v3, 12) + Rotl(v4, 18);
        h = Merge(Merge(Merge(Merge(h, v1), v2), v3), v4);
    } else {
        h = seed + P5;
    }
    // For 45 bytes, one 32-byte pass leaves 13, taken as one step of 8, one of 4 and one single
    // byte.
    h += static_cast<uint64_t>(data.size());
    while (end - p >= 8) {
        h ^= Round(0, Read64(p));
        h = Rotl(h, 27) * P1 + P4;
        p += 8;
    }
    if (end - p >= 4) {
        h ^= static_cast<uint64_t>(Read32(p)) * P1;
        h = Rotl(h, 23) * P2 + P3;
        p += 4;
    }
    while (p < end) {
        h ^= static_cast<uint64_t>(*p) * P5;
        h = Rotl(h, 11) * P1;
        ++p;
    }
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    h *= P3;
    h ^= h >> 32;
    return h;
}

}  // namespace lockstep
