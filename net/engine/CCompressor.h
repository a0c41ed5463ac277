#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace VRAX::Engine::NetworkCommon {

// LZ4 block compression behind the engine's own 8-byte header:
//   offset 0  uint32 LE  uncompressed length
//   offset 4  uint32 LE  stored length
//   offset 8  an LZ4 block when stored < uncompressed, else the uncompressed bytes themselves.
// Stateless; failures are thrown as std::runtime_error with the engine's texts.
class CCompressor {
public:
    static constexpr std::size_t HeaderSize = 8;
    // Largest uncompressed length a received block may declare. The largest legal frame is a bulk
    // message of at most 255 KiB, so this leaves ample room while refusing a 4 GiB allocation.
    static constexpr std::uint32_t MaxDecompressedLength = 16u * 1024u * 1024u;
    // LZ4's own input limit (LZ4_MAX_INPUT_SIZE), which a block's lengths may not pass.
    static constexpr std::uint32_t MaxLz4Length = 0x7E000000u;

    // A received block, its header checked: the payload, and whether it is an LZ4 block of the
    // declared length rather than the stored bytes themselves. A receiver that sizes its buffer
    // before decompressing reads the header once through this.
    struct CBlock {
        std::span<const std::uint8_t> Payload;
        std::uint32_t Uncompressed = 0;
        bool IsLz4 = false;

        // The length that the block decompresses to.
        [[nodiscard]] std::size_t Size() const noexcept { return IsLz4 ? Uncompressed : Payload.size(); }
    };

    // Compresses in the fast mode; data that does not get shorter is stored raw.
    static std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> data);
    // The same into `out`, which is only ever grown, so that a buffer kept from message to message is
    // neither reallocated nor cleared; the answer is the block's part of `out`.
    static std::span<const std::uint8_t> Compress(std::span<const std::uint8_t> data,
                                                  std::vector<std::uint8_t>& out);

    // Undoes Compress. A block must decode to exactly its declared length, which may not exceed
    // maxLength.
    static std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> data,
                                                std::uint32_t maxLength = MaxDecompressedLength);
    // The same into `out`, which is only ever grown, so that a buffer kept from message to message is
    // neither reallocated nor cleared; the answer is the result's part of `out` (for a stored block,
    // the part of `data` that holds it).
    static std::span<const std::uint8_t> Decompress(std::span<const std::uint8_t> data,
                                                    std::vector<std::uint8_t>& out,
                                                    std::uint32_t maxLength = MaxDecompressedLength);
    // The length that Decompress gives for `data`, its header checked as Decompress checks it.
    static std::size_t DecompressedSize(std::span<const std::uint8_t> data,
                                        std::uint32_t maxLength = MaxDecompressedLength);
    // Decompress into `out`, which must hold DecompressedSize(data) bytes (std::invalid_argument
    // otherwise), so that the result lands in a buffer of the caller's own; the answer is its length.
    static std::size_t DecompressInto(std::span<const std::uint8_t> data, std::span<std::uint8_t> out,
                                      std::uint32_t maxLength = MaxDecompressedLength);

    // The header of `data`, checked as Decompress checks it. Inline: a receiver reads it on every
    // frame, and a block handed back through memory costs more than the checks.
    static CBlock ParseBlock(std::span<const std::uint8_t> data,
                             std::uint32_t maxLength = MaxDecompressedLength) {
        if (data.size() < HeaderSize) ThrowShortBlock();
        const std::uint32_t uncompressed = LoadUInt32(data.data());
        const std::uint32_t stored = LoadUInt32(data.data() + 4);
        const std::span<const std::uint8_t> payload = data.subspan(HeaderSize);
        if (stored > payload.size()) ThrowCutBlock();
        if (stored >= uncompressed) return {payload.first(stored), uncompressed, false};
        if (uncompressed > maxLength || uncompressed > MaxLz4Length) ThrowBlockTooLarge();
        return {payload.first(stored), uncompressed, true};
    }
    // Decompresses a parsed block into `out`, which must hold block.Size() bytes (std::invalid_argument
    // otherwise); the answer is its length.
    static std::size_t DecompressInto(const CBlock& block, std::span<std::uint8_t> out);

private:
    static std::uint32_t LoadUInt32(const std::uint8_t* in) noexcept {
        return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
               static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
    }
    [[noreturn]] static void ThrowShortBlock();
    [[noreturn]] static void ThrowCutBlock();
    [[noreturn]] static void ThrowBlockTooLarge();
};

}  // namespace VRAX::Engine::NetworkCommon
