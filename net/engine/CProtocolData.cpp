#include "net/engine/CProtocolData.h"

#include <array>
#include <cstring>
#include <new>

#include "net/engine/CPreparedType.h"
#include "net/engine/CProtocolMethodManager.h"

namespace VRAX::Engine::NetworkCommon {

CProtocolData::CProtocolData(const CPreparedType* preparedType) noexcept {
    if (preparedType == nullptr || !preparedType->ProtocolOption()) return;
    const CProtocolOption& option = *preparedType->ProtocolOption();
    m_ProtocolID = option.ProtocolID;
    m_IsEncrypt = option.IsEncrypt;
    m_CompressibleSize = option.CompressibleSize;
    m_IsProtoBuf = option.IsProtoBuf;
}

namespace {

// Each block starts with its usable size, in a header that keeps the object as aligned as operator
// new would.
constexpr std::size_t kHeader = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
// Blocks kept per thread, and the sizes kept: from just below the allocator's per-thread cache up to
// the size of a bulk message.
constexpr std::size_t kKeptBlocks = 8;
constexpr std::size_t kKeptMin = 1024;
constexpr std::size_t kKeptMax = std::size_t{16} << 10;

// Set when the thread's kept blocks are destroyed at its exit; blocks freed after that go back to
// the allocator.
thread_local bool t_BlocksGone = false;

class KeptBlocks {
public:
    KeptBlocks() = default;
    KeptBlocks(const KeptBlocks&) = delete;
    KeptBlocks& operator=(const KeptBlocks&) = delete;
    ~KeptBlocks() {
        t_BlocksGone = true;
        for (std::size_t i = 0; i < m_Count; ++i)
            ::operator delete(m_Blocks[i]);
    }

    // A kept block (its header) of at least `size` bytes that holds not much more, or null. The one
    // let go last is tried first: its bytes are the likeliest to be in the cache.
    void* Take(std::size_t size) noexcept {
        for (std::size_t i = m_Count; i-- > 0;) {
            const std::size_t capacity = SizeOf(m_Blocks[i]);
            if (capacity >= size && capacity <= 2 * size + 64) {
                void* block = m_Blocks[i];
                m_Blocks[i] = m_Blocks[--m_Count];
                return block;
            }
        }
        return nullptr;
    }

    // Keeps the block when there is room; false when the caller frees it.
    bool Give(void* block) noexcept {
        if (m_Count == kKeptBlocks) return false;
        m_Blocks[m_Count++] = block;
        return true;
    }

    static std::size_t SizeOf(void* block) noexcept {
        std::size_t size = 0;
        std::memcpy(&size, block, sizeof size);
        return size;
    }

private:
    std::array<void*, kKeptBlocks> m_Blocks{};
    std::size_t m_Count = 0;
};

KeptBlocks& Kept() {
    thread_local KeptBlocks blocks;
    return blocks;
}

}  // namespace

void* CProtocolData::AllocateBlock(std::size_t size) {
    void* block = nullptr;
    if (size >= kKeptMin && size <= kKeptMax && !t_BlocksGone) block = Kept().Take(size);
    if (block == nullptr) {
        block = ::operator new(kHeader + size);
        std::memcpy(block, &size, sizeof size);
    }
    return static_cast<std::byte*>(block) + kHeader;
}

void CProtocolData::FreeBlock(void* object) noexcept {
    if (object == nullptr) return;
    void* block = static_cast<std::byte*>(object) - kHeader;
    const std::size_t size = KeptBlocks::SizeOf(block);
    if (size >= kKeptMin && size <= kKeptMax && !t_BlocksGone && Kept().Give(block)) return;
    ::operator delete(block);
}

const CPreparedType* CProtocolData::FindPreparedType(std::string_view fullName) {
    return CProtocolMethodManager::FindPreparedType(fullName);
}

}  // namespace VRAX::Engine::NetworkCommon
