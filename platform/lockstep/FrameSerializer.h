#pragma once
// What the generated Serialize functions of components, value types and the globals block receive:
// the bit stream plus the frame heap, so heap collections are written by content (count, then the
// elements) and read back into freshly allocated blocks. The checksum and snapshots are computed over
// this stream, so they never depend on where the heap put a block.

#include <cstdint>

#include "platform/lockstep/BitStream.h"
#include "platform/lockstep/QDictionary.h"
#include "platform/lockstep/QList.h"

namespace lockstep {

class Frame;

class FrameSerializer {
public:
    /// Serialises one value in place (write or read, as the stream is).
    using ElementSerializer = void (*)(void* value, FrameSerializer& s);

    /// Largest element count a read collection may declare.
    static constexpr int32_t kMaxCollectionCount = 1 << 20;

    FrameSerializer(BitStream& stream, FrameHeap& heap, Frame* frame = nullptr) noexcept
        : m_stream(&stream), m_heap(&heap), m_frame(frame) {}

    [[nodiscard]] BitStream& Stream() noexcept { return *m_stream; }
    [[nodiscard]] FrameHeap& Heap() noexcept { return *m_heap; }
    /// The frame being serialised (null for a bare heap).
    [[nodiscard]] Frame* GetFrame() noexcept { return m_frame; }
    [[nodiscard]] bool IsWriting() const noexcept { return m_stream->IsWriting(); }
    [[nodiscard]] bool IsReading() const noexcept { return m_stream->IsReading(); }

    /// A heap list by content: count (-1 for none) then each element.
    template <class T>
    void SerializeList(Ptr& list, ElementSerializer element) {
        if (IsWriting()) {
            QList<T> view(*m_heap, list);
            int32_t count = view.IsNone() ? -1 : view.Count();
            m_stream->Serialize(count);
            for (T& item : view)
                element(&item, *this);
            return;
        }
        int32_t count = 0;
        m_stream->Serialize(count);
        list = Ptr{};
        if (count < 0) return;
        if (!CountFits(count, 1)) return;
        list = QList<T>::Allocate(*m_heap, count > 0 ? count : 1);
        QList<T> view(*m_heap, list);
        for (int32_t i = 0; i < count && !m_stream->Error(); ++i) {
            T item{};
            element(&item, *this);
            view.Add(item);
        }
    }

    /// A heap dictionary by content: count (-1 for none) then key and value of each entry in order.
    template <class K, class V>
    void SerializeDictionary(Ptr& dictionary, ElementSerializer key, ElementSerializer value) {
        using Entry = typename QDictionary<K, V>::Entry;
        if (IsWriting()) {
            QDictionary<K, V> view(*m_heap, dictionary);
            int32_t count = view.IsNone() ? -1 : view.Count();
            m_stream->Serialize(count);
            for (Entry& e : view) {
                key(&e.Key, *this);
                value(&e.Value, *this);
            }
            return;
        }
        int32_t count = 0;
        m_stream->Serialize(count);
        dictionary = Ptr{};
        if (count < 0) return;
        if (!CountFits(count, 2)) return;
        dictionary = QDictionary<K, V>::Allocate(*m_heap, count > 0 ? count : 1);
        QDictionary<K, V> view(*m_heap, dictionary);
        for (int32_t i = 0; i < count && !m_stream->Error(); ++i) {
            Entry e{};
            key(&e.Key, *this);
            value(&e.Value, *this);
            if (!view.Add(e.Key, e.Value)) m_stream->SetError();  // a repeated key is a corrupt stream
        }
    }

    // Element serialisers for the primitive element types.
    static void SerializeByte(void* v, FrameSerializer& s) {
        s.Stream().Serialize(*static_cast<uint8_t*>(v));
    }
    static void SerializeInt16(void* v, FrameSerializer& s) {
        s.Stream().Serialize(*static_cast<int16_t*>(v));
    }
    static void SerializeInt32(void* v, FrameSerializer& s) {
        s.Stream().Serialize(*static_cast<int32_t*>(v));
    }
    static void SerializeInt64(void* v, FrameSerializer& s) {
        s.Stream().Serialize(*static_cast<int64_t*>(v));
    }
    static void SerializeFP(void* v, FrameSerializer& s) { s.Stream().Serialize(*static_cast<FP*>(v)); }
    static void SerializeEntityRef(void* v, FrameSerializer& s) {
        s.Stream().Serialize(*static_cast<EntityRef*>(v));
    }

private:
    // Every element takes at least one bit, so a count beyond the remaining bits is a corrupt stream.
    bool CountFits(int32_t count, size_t minBitsPerElement) {
        if (count > kMaxCollectionCount ||
            static_cast<size_t>(count) * minBitsPerElement > m_stream->BitsRemaining()) {
            m_stream->SetError();
            return false;
        }
        return true;
    }

    BitStream* m_stream;
    FrameHeap* m_heap;
    Frame* m_frame;
};

}  // namespace lockstep
