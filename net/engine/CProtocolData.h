#pragma once
// The base of every message class. Its id and send options come from the descriptor that the registry
// prepared for the message's type, so a message object made before CProtocolMethodManager::Initialize has
// id 0 and no options. None of these is part of the encoded data: the frame header carries them.
//
// A message class derives from CProtocolDataOf<Self> and declares, in this order on the wire:
//
//     struct BuySkillReq : CProtocolDataOf<BuySkillReq> {
//         static constexpr std::string_view FullName = "Osvek.NetworkCommon.C2GSProtocolData+BuySkillReq";
//         static constexpr ProtocolDataAttribute ProtocolData{C2GSProtocol::BuySkillReq};
//         int32_t SkillID = 0;
//         static constexpr auto Fields() { return std::tuple{Field("SkillID", &BuySkillReq::SkillID)}; }
//     };

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <tuple>

#include "net/engine/CProtocolOption.h"
#include "net/engine/IProtocolData.h"
#include "net/engine/ProtocolDataAttribute.h"

namespace VRAX::Engine::NetworkCommon {

class CProtocolData : public IProtocolData {
public:
    [[nodiscard]] EProtocolID ProtocolID() const noexcept override { return m_ProtocolID; }
    [[nodiscard]] bool IsEncrypt() const noexcept override { return m_IsEncrypt; }
    [[nodiscard]] uint32_t CompressibleSize() const noexcept override { return m_CompressibleSize; }
    [[nodiscard]] bool IsProtoBuf() const noexcept override { return m_IsProtoBuf; }
    [[nodiscard]] bool IsDataMissing() const noexcept override { return m_IsDataMissing; }
    void DataMissing() noexcept override { m_IsDataMissing = true; }

    /// A message without fields encodes as its null flag alone; message classes with fields hide this.
    static constexpr std::tuple<> Fields() { return {}; }

    /// The memory of a message object: `size` bytes, aligned as operator new aligns. A received message
    /// is made in one block with the data it was decoded from (its byte lists refer into that data),
    /// so that one free lets go of both. Blocks of received messages larger than the allocator's
    /// per-thread cache are kept by the thread that frees them for its next messages, as the frames
    /// are; a message of 1 KiB would otherwise cost a trip through the heap's locks.
    [[nodiscard]] static void* AllocateBlock(std::size_t size);
    /// Frees a block of AllocateBlock, on any thread.
    static void FreeBlock(void* block) noexcept;

protected:
    /// Copies the options of the descriptor prepared for the type, when there is one.
    explicit CProtocolData(const CPreparedType* preparedType) noexcept;

    /// The descriptor cached under `fullName`, or null (declared here to keep the registry out of headers).
    [[nodiscard]] static const CPreparedType* FindPreparedType(std::string_view fullName);

private:
    EProtocolID m_ProtocolID = EProtocolID::None;
    bool m_IsEncrypt = false;
    uint32_t m_CompressibleSize = 0;
    bool m_IsProtoBuf = false;
    bool m_IsDataMissing = false;
};

/// The typed base: finds the descriptor of `Derived` once it has been prepared and keeps it, since the
/// descriptor cache is never cleared.
template <class Derived>
class CProtocolDataOf : public CProtocolData {
public:
    [[nodiscard]] const CPreparedType* PreparedType() const override { return CachedPreparedType(); }

    // Every message lives in a block of AllocateBlock, which may hold its received data after it.
    static void* operator new(std::size_t size) {
        static_assert(alignof(Derived) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "a block aligns as operator new");
        return AllocateBlock(size);
    }
    static void operator delete(void* block) noexcept { FreeBlock(block); }

    [[nodiscard]] static const CPreparedType* CachedPreparedType() {
        const CPreparedType* type = s_PreparedType.load(std::memory_order_acquire);
        if (type == nullptr) {
            type = FindPreparedType(Derived::FullName);
            if (type != nullptr) s_PreparedType.store(type, std::memory_order_release);
        }
        return type;
    }

protected:
    CProtocolDataOf() : CProtocolData(CachedPreparedType()) {}

private:
    static inline std::atomic<const CPreparedType*> s_PreparedType{nullptr};
};

}  // namespace VRAX::Engine::NetworkCommon
