#pragma once
// The field types that the simulation's value types are made of, on top of the lockstep framework's
// fixed point, vectors and entity references.

#include <array>
#include <cstdint>
#include <type_traits>

#include "platform/lockstep/BitStream.h"
#include "platform/lockstep/EntityRef.h"
#include "platform/lockstep/FP.h"
#include "platform/lockstep/FPVector2.h"
#include "platform/lockstep/FPVector3.h"
#include "platform/lockstep/FrameHeap.h"
#include "platform/lockstep/Transform3D.h"

namespace sim {

using lockstep::AssetRef;
using lockstep::BitStream;
using lockstep::EntityRef;
using lockstep::FP;
using lockstep::FPVector2;
using lockstep::FPVector3;
using lockstep::PlayerRef;
using lockstep::Transform3D;

inline int64_t RawOf(const FP& v) {
    return v.RawValue;
}
inline int32_t IndexOf(const EntityRef& e) {
    return e.Index;
}
inline int32_t VersionOf(const EntityRef& e) {
    return e.Version;
}

// The framework's 4-byte boolean.
struct Bool32 {
    int32_t Value = 0;
    constexpr Bool32() = default;
    constexpr Bool32(bool b) : Value(b ? 1 : 0) {}
    constexpr operator bool() const { return Value != 0; }
};

// An untyped asset reference (the 64-bit id; 0 means none) and a framework player slot.
using AssetId = lockstep::AssetRef;
using PlayerSlot = lockstep::PlayerRef;

// A reference into the frame heap: a 32-bit offset, 0 meaning none.
using HeapPtr = lockstep::Ptr;

// A frame-heap list of T (the field that holds it); serialised by content (count, then the elements).
template <class T>
struct ListPtr : lockstep::Ptr {
    using Element = T;
};

// A frame-heap dictionary from K to V; serialised by content in insertion order.
template <class K, class V>
struct DictPtr : lockstep::Ptr {
    using Key = K;
    using Value = V;
};

template <class T>
struct IsStdArray : std::false_type {};
template <class T, size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};

// An enumeration at the width of its underlying type.
template <class E>
requires std::is_enum_v<E>
void SerializeEnum(BitStream& s, E& v) {
    auto raw = static_cast<std::underlying_type_t<E>>(v);
    s.Serialize(raw);
    v = static_cast<E>(raw);
}

// An enumeration written as one byte whatever its underlying type.
template <class E>
requires std::is_enum_v<E>
void SerializeByteEnum(BitStream& s, E& v) {
    uint8_t raw = static_cast<uint8_t>(v);
    s.Serialize(raw);
    v = static_cast<E>(static_cast<std::underlying_type_t<E>>(raw));
}

template <class T>
inline constexpr bool IsHeapPtr = std::is_base_of_v<lockstep::Ptr, T>;

}  // namespace sim
