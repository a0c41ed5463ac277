#pragma once
// The frame heap: an arena of bytes inside the frame, addressed by 32-bit offsets (0 is none), so that
// a frame copy is a plain copy of the used bytes and every reference stays valid in the copy. The arena
// is never relocated. Blocks come in power-of-two size classes with a free list per class; all
// bookkeeping lives inside the arena, so it is copied and rolled back with the frame.
//
// Allocation never throws: a full heap answers 0 and logs. Offsets are checked before use, so a stale
// or corrupt reference resolves to nothing instead of touching memory outside the arena.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace lockstep {

/// A reference into the frame heap (a list or dictionary block); 0 is none.
struct Ptr {
    uint32_t Offset = 0;

    [[nodiscard]] constexpr bool IsNone() const noexcept { return Offset == 0; }
    friend constexpr bool operator==(Ptr a, Ptr b) noexcept = default;
};

class FrameHeap {
public:
    static constexpr uint32_t kAlignment = 8;
    static constexpr int kClasses = 32;

    /// An arena of `capacityBytes` (at least a few hundred bytes, at most 2^31).
    explicit FrameHeap(size_t capacityBytes);
    FrameHeap(const FrameHeap&) = delete;
    FrameHeap& operator=(const FrameHeap&) = delete;

    /// A zero-filled block of at least `bytes`; 0 when the heap is full.
    [[nodiscard]] uint32_t Allocate(size_t bytes) noexcept;
    /// Returns a block to its free list; 0 and invalid offsets are ignored (invalid ones are logged).
    void Free(uint32_t offset) noexcept;
    /// The block's memory, or null for 0 or an offset that is not a live block.
    [[nodiscard]] uint8_t* Resolve(uint32_t offset) noexcept {
        return Block(offset) ? m_bytes.get() + offset : nullptr;
    }
    [[nodiscard]] const uint8_t* Resolve(uint32_t offset) const noexcept {
        return Block(offset) ? m_bytes.get() + offset : nullptr;
    }
    /// Usable bytes of the live block at `offset` (0 when it is not one).
    [[nodiscard]] size_t BlockSize(uint32_t offset) const noexcept {
        const BlockHeader* b = Block(offset);
        return b ? ClassBytes(b->SizeClass) : 0;
    }

    /// Empties the heap.
    void Clear() noexcept;
    /// Makes this heap an exact copy of `source` (same capacity), copying only the used bytes. A source
    /// using more bytes than this heap holds is refused (logged) and this heap is left as it was.
    void CopyFrom(const FrameHeap& source) noexcept;

    [[nodiscard]] size_t Capacity() const noexcept { return m_capacity; }
    /// Bytes from the start of the arena to its high-water mark (what a copy moves).
    [[nodiscard]] size_t UsedBytes() const noexcept;
    /// Bytes in live blocks, headers included.
    [[nodiscard]] size_t LiveBytes() const noexcept;
    [[nodiscard]] uint32_t LiveBlocks() const noexcept;

    /// The mark of a live block, and the usable bytes of a size class.
    static constexpr uint32_t kLiveMark = 0x4C495645;  // "LIVE"
    [[nodiscard]] static constexpr uint32_t ClassBytes(uint32_t sizeClass) noexcept {
        return 16u << sizeClass;
    }

private:
    // The arena's own bookkeeping at its start, and the header before every block. They are here,
    // not in the source, so that resolving a reference (on every list access of a tick) is inline.
    struct Header {
        uint32_t Top;
        uint32_t LiveBlocks;
        uint64_t LiveBytes;
        uint32_t FreeHeads[kClasses];
    };
    struct BlockHeader {
        uint32_t SizeClass;
        uint32_t State;  // live or free
    };
    Header& Head() noexcept { return *reinterpret_cast<Header*>(m_bytes.get()); }
    const Header& Head() const noexcept { return *reinterpret_cast<const Header*>(m_bytes.get()); }
    // The live block whose memory starts at `offset`, or null when there is none.
    const BlockHeader* Block(uint32_t offset) const noexcept {
        const Header& h = Head();
        if (offset < sizeof(Header) + sizeof(BlockHeader) || offset >= h.Top || offset % kAlignment != 0)
            return nullptr;
        const auto* block =
            reinterpret_cast<const BlockHeader*>(m_bytes.get() + offset - sizeof(BlockHeader));
        if (block->State != kLiveMark || block->SizeClass >= kClasses) return nullptr;
        if (ClassBytes(block->SizeClass) > h.Top - offset) return nullptr;
        return block;
    }

    std::unique_ptr<uint8_t[]> m_bytes;
    size_t m_capacity;
};

}  // namespace lockstep
