#pragma once
// The field-list scheme of the simulation's value types. Every component, value type and the globals
// block declares its fields once, in serialisation order, as
//
//     template <class Self, class V> static void Fields(Self& self, V&& v) { v("Name", self.Name); ... }
//
// and the operations below are driven by that one list: the generated hash (fields folded in ordinal
// order of their names), serialisation (fields in list order, through a frame stream), pointer
// clearing and printing.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/lockstep/BitSet.h"
#include "platform/lockstep/FPQuaternion.h"
#include "platform/lockstep/FrameSerializer.h"
#include "platform/lockstep/RNGSession.h"
#include "simulation/FieldTypes.h"

namespace sim {

template <class T>
concept HasFields = requires(T& t) {
    T::Fields(t, [](std::string_view, auto&) {});
};

// Hash of one field value, by the generator's rules.
constexpr int32_t HashInt64(int64_t v) {
    uint64_t u = static_cast<uint64_t>(v);
    return static_cast<int32_t>(static_cast<uint32_t>(u) ^ static_cast<uint32_t>(u >> 32));
}
constexpr int32_t WrapMul31Add(int32_t hash, int32_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(hash) * 31u + static_cast<uint32_t>(value));
}

constexpr int32_t FieldHash(uint8_t v) {
    return v;
}
constexpr int32_t FieldHash(int16_t v) {
    uint32_t u = static_cast<uint16_t>(v);
    return static_cast<int32_t>(u | (u << 16));
}
constexpr int32_t FieldHash(int32_t v) {
    return v;
}
constexpr int32_t FieldHash(int64_t v) {
    return HashInt64(v);
}
constexpr int32_t FieldHash(Bool32 v) {
    return v.Value;
}
template <class E>
requires std::is_enum_v<E>
constexpr int32_t FieldHash(E v) {
    return static_cast<int32_t>(static_cast<std::underlying_type_t<E>>(v));
}
inline int32_t FieldHash(const FP& v) {
    return HashInt64(RawOf(v));
}
inline int32_t FieldHash(const FPVector2& v) {
    return WrapMul31Add(FieldHash(v.X), FieldHash(v.Y));
}
inline int32_t FieldHash(const FPVector3& v) {
    return WrapMul31Add(WrapMul31Add(FieldHash(v.X), FieldHash(v.Y)), FieldHash(v.Z));
}
inline int32_t FieldHash(const lockstep::FPQuaternion& q) {
    return WrapMul31Add(WrapMul31Add(WrapMul31Add(FieldHash(q.X), FieldHash(q.Y)), FieldHash(q.Z)),
                        FieldHash(q.W));
}
inline int32_t FieldHash(const EntityRef& e) {
    return static_cast<int32_t>(static_cast<uint32_t>(IndexOf(e)) * 59209u +
                                static_cast<uint32_t>(VersionOf(e)));
}
template <class P>
requires IsHeapPtr<P>
constexpr int32_t FieldHash(const P& p) {
    return static_cast<int32_t>(p.Offset);
}
constexpr int32_t FieldHash(PlayerSlot p) {
    return p.Index;
}
constexpr int32_t FieldHash(AssetId a) {
    return HashInt64(a.Id);
}
constexpr int32_t FieldHash(uint64_t v) {
    return HashInt64(static_cast<int64_t>(v));
}
template <HasFields T>
int32_t FieldHash(const T& v);

namespace detail {

struct HashEntry {
    std::string_view name;
    int32_t first;      // first element's hash
    const void* array;  // for fixed arrays: the array, folded element by element
    int32_t (*fold)(int32_t hash, const void* array);
};

template <class T, size_t N>
int32_t FoldArray(int32_t hash, const void* p) {
    const auto& a = *static_cast<const std::array<T, N>*>(p);
    for (const T& e : a)
        hash = WrapMul31Add(hash, FieldHash(e));
    return hash;
}

struct HashCollector {
    // More than any type of the game has; further fields would be left out of the hash.
    std::array<HashEntry, 96> entries{};
    size_t count = 0;

    template <class F>
    void operator()(std::string_view name, const F& value) {
        if (count == entries.size()) return;
        if constexpr (IsStdArray<F>::value) {
            entries[count++] = {name, 0, &value, &FoldArray<typename F::value_type, std::tuple_size_v<F>>};
        } else {
            entries[count++] = {name, FieldHash(value), nullptr, nullptr};
        }
    }
};

}  // namespace detail

// The generated hash: T::HASH_START folded with each field in ordinal order of the field names.
template <HasFields T>
int32_t ComputeHash(const T& value) {
    detail::HashCollector c;
    T::Fields(value, c);
    std::sort(c.entries.begin(), c.entries.begin() + static_cast<std::ptrdiff_t>(c.count),
              [](const detail::HashEntry& a, const detail::HashEntry& b) { return a.name < b.name; });
    int32_t hash = T::HASH_START;
    for (size_t i = 0; i < c.count; ++i) {
        const detail::HashEntry& e = c.entries[i];
        hash = e.fold ? e.fold(hash, e.array) : WrapMul31Add(hash, e.first);
    }
    return hash;
}

template <HasFields T>
int32_t FieldHash(const T& v) {
    return ComputeHash(v);
}

// Sets every frame-heap reference of the value (nested values included) to none.
template <HasFields T>
void ClearPointers(T& value) {
    T::Fields(value, [](std::string_view, auto& field) {
        using F = std::remove_cvref_t<decltype(field)>;
        if constexpr (IsHeapPtr<F>) {
            field.Offset = 0;
        } else if constexpr (HasFields<F>) {
            ClearPointers(field);
        } else if constexpr (IsStdArray<F>::value) {
            if constexpr (HasFields<typename F::value_type>)
                for (auto& e : field)
                    ClearPointers(e);
        }
    });
}

namespace detail {
template <class T>
struct IsBitSet : std::false_type {};
template <int N>
struct IsBitSet<lockstep::BitSet<N>> : std::true_type {};
}  // namespace detail

// Writes or reads one value through the frame serializer: byte and byte enumerations 8 bits, int16
// 16, int32, int32 enumerations and bool32 32, int64 and FP 64, entity as index then version, asset
// as its id, vectors component by component, fixed arrays element by element, frame-heap lists and
// dictionaries by content, nested values field by field in their lists.
template <class T>
void SerializeValue(T& v, lockstep::FrameSerializer& s);

// The element serializer of T, as the frame serializer takes it for heap collections.
template <class T>
void SerializeElement(void* p, lockstep::FrameSerializer& s) {
    SerializeValue(*static_cast<T*>(p), s);
}

template <class T>
void SerializeValue(T& v, lockstep::FrameSerializer& s) {
    BitStream& stream = s.Stream();
    if constexpr (std::is_enum_v<T>) {
        SerializeEnum(stream, v);
    } else if constexpr (std::is_same_v<T, Bool32>) {
        stream.Serialize(v.Value);
    } else if constexpr (std::is_same_v<T, PlayerSlot>) {
        stream.Serialize(v.Index);
    } else if constexpr (std::is_same_v<T, lockstep::RNGSession>) {
        v.Serialize(stream);
    } else if constexpr (detail::IsBitSet<T>::value) {
        v.Serialize(stream);
    } else if constexpr (IsStdArray<T>::value || std::is_array_v<T>) {
        for (auto& e : v)
            SerializeValue(e, s);
    } else if constexpr (requires { typename T::Element; }) {
        s.template SerializeList<typename T::Element>(v, &SerializeElement<typename T::Element>);
    } else if constexpr (requires { typename T::Key; }) {
        s.template SerializeDictionary<typename T::Key, typename T::Value>(
            v, &SerializeElement<typename T::Key>, &SerializeElement<typename T::Value>);
    } else if constexpr (std::is_same_v<T, HeapPtr>) {
        stream.Serialize(v.Offset);
    } else if constexpr (HasFields<T>) {
        T::Fields(v, [&s](std::string_view, auto& field) { SerializeValue(field, s); });
    } else {
        stream.Serialize(v);
    }
}

}  // namespace sim
