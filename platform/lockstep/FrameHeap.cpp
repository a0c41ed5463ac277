/*
 * Hands out zeroed blocks from one byte arena, reusing a freed block of the same size class before
 * raising the high-water mark. Each free list runs through the first bytes of its freed payloads,
 * with its head in the arena's header. Freed blocks are neither split nor merged, and Free does
 * not lower the mark.
 */
#include "platform/lockstep/FrameHeap.h"

#include <algorithm>
#include <cstring>

#include "platform/lockstep/Log.h"

namespace lockstep {

namespace {
constexpr uint32_t kLive = FrameHeap::kLiveMark;
constexpr uint32_t kFree = 0x46524545;  // "FREE"
}  // namespace

FrameHeap::FrameHeap(size_t capacityBytes)
    : m_capacity(std::clamp<size_t>(capacityBytes, sizeof(Header) + 256, size_t{1} << 31)) {
    m_bytes = std::make_unique<uint8_t[]>(m_capacity);
    Clear();
}

void FrameHeap::Clear() noexcept {
    // Old payloads keep their bytes; the lowered Top makes their offsets resolve to null until
    // that space is allocated again.
    std::memset(m_bytes.get(), 0, sizeof(Header));
    Head().Top = static_cast<uint32_t>((sizeof(Header) + kAlignment - 1) / kAlignment * kAlignment);
}

uint32_t FrameHeap::Allocate(size_t bytes) noexcept {
    uint32_t sizeClass = 0;
    // 40 bytes gives class 2, a 64-byte block. Classes from 28 up wrap to 0 bytes, so a request
    // above 2^31 runs out of classes.
    while (sizeClass < kClasses && ClassBytes(sizeClass) < bytes)
        ++sizeClass;
    if (sizeClass >= kClasses || ClassBytes(sizeClass) > m_capacity) {
        Log::Error("Frame heap: a block of {0} bytes is larger than the heap", bytes);
        return 0;
    }
    Header& h = Head();
    uint32_t payload = h.FreeHeads[sizeClass];
    if (payload != 0) {
        // Pops the block: its first four bytes hold the next free offset, or 0 at the end of the
        // list.
        std::memcpy(&h.FreeHeads[sizeClass], m_bytes.get() + payload, sizeof(uint32_t));
    } else {
        size_t need = sizeof(BlockHeader) + ClassBytes(sizeClass);
        // Top stays at or below the capacity, so this subtraction cannot wrap.
        if (need > m_capacity - h.Top) {
            Log::Error("Frame heap full: {0} of {1} bytes used, {2} more asked", h.Top, m_capacity, need);
            return 0;
        }
        payload = h.Top + static_cast<uint32_t>(sizeof(BlockHeader));
        h.Top += static_cast<uint32_t>(need);
    }
    auto* block = reinterpret_cast<BlockHeader*>(m_bytes.get() + payload - sizeof(BlockHeader));
    block->SizeClass = sizeClass;
    block->State = kLive;
    std::memset(m_bytes.get() + payload, 0, ClassBytes(sizeClass));
    h.LiveBlocks += 1;
    h.LiveBytes += sizeof(BlockHeader) + ClassBytes(sizeClass);
    return payload;
}

void FrameHeap::Free(uint32_t offset) noexcept {
    if (offset == 0) return;
    const BlockHeader* found = Block(offset);
    if (found == nullptr) {
        Log::Error("Frame heap: free of an offset that is not a live block: {0}", offset);
        return;
    }
    auto* block = const_cast<BlockHeader*>(found);
    Header& h = Head();
    // From here Block rejects the offset, so a second Free is logged instead of linking the block
    // twice.
    block->State = kFree;
    std::memcpy(m_bytes.get() + offset, &h.FreeHeads[block->SizeClass], sizeof(uint32_t));
    h.FreeHeads[block->SizeClass] = offset;
    h.LiveBlocks -= 1;
    h.LiveBytes -= sizeof(BlockHeader) + ClassBytes(block->SizeClass);
}

void FrameHeap::CopyFrom(const FrameHeap& source) noexcept {
    if (&source == this) return;
    // A cut copy would keep the source's high-water mark past this arena's end.
    const size_t used = source.UsedBytes();
    if (used > m_capacity) {
        Log::Error("Frame heap copy refused: {0} bytes used in the source, {1} here", used, m_capacity);
        return;
    }
    // The header lies within these bytes, so the mark, counters and free lists arrive with the
    // blocks.
    std::memcpy(m_bytes.get(), source.m_bytes.get(), used);
}

size_t FrameHeap::UsedBytes() const noexcept {
    return Head().Top;
}
size_t FrameHeap::LiveBytes() const noexcept {
    return Head().LiveBytes;
}
uint32_t FrameHeap::LiveBlocks() const noexcept {
    return Head().LiveBlocks;
}

}  // namespace lockstep
