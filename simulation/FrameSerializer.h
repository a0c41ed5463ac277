#pragma once
// Writes or reads the frame's state through a bit stream, field by field in each type's field list:
// byte and byte enumerations 8 bits, int16 16, int32, int32 enumerations and bool32 32, int64 and FP
// 64, entity as index then version, asset as its id, vectors component by component, fixed arrays
// element by element, and frame-heap lists and dictionaries by content (a 32-bit count, then the
// elements, or the keys and values, in order). The checksum and the snapshot use exactly this stream.

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/lockstep/BitStream.h"
#include "platform/lockstep/FPQuaternion.h"
#include "platform/lockstep/RNGSession.h"
#include "simulation/BitSet.h"
#include "simulation/FieldTypes.h"
#include "simulation/Fields.h"
#include "simulation/FrameHeap.h"

namespace sim {

class FrameSerializer {
public:
    // Largest element count a heap collection may declare on reading.
    static constexpr int32_t MAX_COLLECTION_COUNT = 1 << 20;

    FrameSerializer(BitStream& stream, FrameHeap& heap) : m_Stream(stream), m_Heap(heap) {}

    BitStream& Stream() { return m_Stream; }
    bool IsWriting() const { return m_Stream.IsWriting(); }

    template <class T>
    void Value(T& v) {
        if constexpr (std::is_enum_v<T>) {
            SerializeEnum(m_Stream, v);
        } else if constexpr (std::is_same_v<T, Bool32>) {
            m_Stream.Serialize(v.Value);
        } else if constexpr (std::is_same_v<T, PlayerSlot>) {
            m_Stream.Serialize(v.Index);
        } else if constexpr (std::is_same_v<T, lockstep::RNGSession>) {
            v.Serialize(m_Stream);
        } else if constexpr (IsBitSetType<T>::value) {
            for (uint64_t& w : v.Bits)
                m_Stream.Serialize(w);
        } else if constexpr (IsStdArray<T>::value) {
            for (auto& e : v)
                Value(e);
        } else if constexpr (IsListPtr<T>::value) {
            List(v);
        } else if constexpr (IsDictPtr<T>::value) {
            Dictionary(v);
        } else if constexpr (std::is_same_v<T, HeapPtr>) {
            m_Stream.Serialize(v.Offset);
        } else if constexpr (HasFields<T>) {
            T::Fields(v, [this](std::string_view, auto& field) { Value(field); });
        } else {
            m_Stream.Serialize(v);
        }
    }

private:
    template <class T>
    struct IsListPtr : std::false_type {};
    template <class T>
    struct IsListPtr<ListPtr<T>> : std::true_type {};
    template <class T>
    struct IsDictPtr : std::false_type {};
    template <class K, class V>
    struct IsDictPtr<DictPtr<K, V>> : std::true_type {};
    template <class T>
    struct IsBitSetType : std::false_type {};
    template <int N, int32_t C>
    struct IsBitSetType<BitSet<N, C>> : std::true_type {};

    // A none reference is written as count -1, so that it reads back as none rather than empty.
    template <class T>
    void List(ListPtr<T>& ptr) {
        if (IsWriting()) {
            int32_t count = ptr.IsNone() ? -1 : static_cast<int32_t>(m_Heap.List(ptr).size());
            m_Stream.Serialize(count);
            for (T& e : m_Heap.List(ptr))
                Value(e);
            return;
        }
        int32_t count = 0;
        m_Stream.Serialize(count);
        ptr = ListPtr<T>{};
        if (count < 0) return;
        if (count > MAX_COLLECTION_COUNT) {
            m_Stream.SetError();
            return;
        }
        ptr = m_Heap.AllocateList<T>(count);
        for (int32_t i = 0; i < count && !m_Stream.Error(); ++i) {
            T e{};
            Value(e);
            m_Heap.ListAdd(ptr, e);
        }
    }

    template <class K, class V>
    void Dictionary(DictPtr<K, V>& ptr) {
        if (IsWriting()) {
            int32_t count = ptr.IsNone() ? -1 : static_cast<int32_t>(m_Heap.Dictionary(ptr).size());
            m_Stream.Serialize(count);
            for (auto& e : m_Heap.Dictionary(ptr)) {
                Value(e.Key);
                Value(e.Value);
            }
            return;
        }
        int32_t count = 0;
        m_Stream.Serialize(count);
        ptr = DictPtr<K, V>{};
        if (count < 0) return;
        if (count > MAX_COLLECTION_COUNT) {
            m_Stream.SetError();
            return;
        }
        ptr = m_Heap.AllocateDictionary<K, V>(count);
        for (int32_t i = 0; i < count && !m_Stream.Error(); ++i) {
            K key{};
            V value{};
            Value(key);
            Value(value);
            m_Heap.DictionarySet(ptr, key, value);
        }
    }

    BitStream& m_Stream;
    FrameHeap& m_Heap;
};

}  // namespace sim
