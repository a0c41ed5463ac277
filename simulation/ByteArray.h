#pragma once
// The byte arrays of the run's set-up records (the runtime config, a player's join data): a record
// with a Serialize(BitStream&) that both writes and reads it, and a WRITE_CAPACITY, written to bytes
// and read back from them.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/lockstep/BitStream.h"

namespace sim {

template <class T>
std::vector<uint8_t> ToByteArrayOf(const T& record) {
    T copy = record;  // Serialize is both ways, so it is not const
    lockstep::BitStream stream(T::WRITE_CAPACITY);
    copy.Serialize(stream);
    return stream.ToArray();
}

// The record read from the bytes; nullopt where they ran short or did not read as one.
template <class T>
std::optional<T> FromByteArrayOf(std::span<const uint8_t> bytes) {
    T record;
    lockstep::BitStream stream(bytes);
    record.Serialize(stream);
    if (stream.Error()) return std::nullopt;
    return record;
}

}  // namespace sim
