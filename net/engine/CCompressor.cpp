/*
 * Packs bytes into a block of two lengths and a payload, and unpacks such blocks. Compress tries
 * LZ4 and falls back to StoreRaw when nothing is gained; on the way back ParseBlock checks the
 * header, and the payload is then either used as it is or passed to DecodeLz4. No flag marks a raw
 * block: a stored length below the uncompressed one means LZ4, so both directions must keep to
 * that rule. The overloads that return vectors wrap those that fill a caller's buffer.
 */
#include "net/engine/CCompressor.h"

#include <lz4.h>

#include <cstring>
#include <limits>
#include <stdexcept>

namespace VRAX::Engine::NetworkCommon {

// Ties the header's constant to the library's limit without making users of the header include
// lz4.h.
static_assert(CCompressor::MaxLz4Length == static_cast<std::uint32_t>(LZ4_MAX_INPUT_SIZE));

namespace {

void PutUInt32(std::uint8_t* out, std::uint32_t value) {
    // Byte by byte, so the layout does not depend on the host's byte order; LoadUInt32 is the
    // inverse.
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
    out[2] = static_cast<std::uint8_t>(value >> 16);
    out[3] = static_cast<std::uint8_t>(value >> 24);
}

// The block header and the bytes themselves: data that LZ4 cannot shorten.
std::span<const std::uint8_t> StoreRaw(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out) {
    // The caller has already sized `out` for header and data. Equal lengths mark the block as raw:
    // 5 bytes become a 13-byte block with 5 in both fields.
    const auto length = static_cast<std::uint32_t>(data.size());
    PutUInt32(out.data(), length);
    PutUInt32(out.data() + 4, length);
    if (!data.empty()) std::memcpy(out.data() + CCompressor::HeaderSize, data.data(), data.size());
    return {out.data(), CCompressor::HeaderSize + data.size()};
}

}  // namespace

std::span<const std::uint8_t> CCompressor::Compress(std::span<const std::uint8_t> data,
                                                    std::vector<std::uint8_t>& out) {
    // Beyond LZ4's input limit the header's uint32 lengths can still describe raw bytes.
    if (data.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error("inputBuffer is too large to compress");
    // Room for the raw form is enough for either outcome. The resize may move the buffer, so
    // `data` must not point into `out`.
    if (out.size() < HeaderSize + data.size()) out.resize(HeaderSize + data.size());
    if (data.empty() || data.size() > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE))
        return StoreRaw(data, out);

    const int sourceSize = static_cast<int>(data.size());
    // Room for at most the uncompressed length: LZ4 reports 0 when the block does not fit.
    const int stored =
        LZ4_compress_default(reinterpret_cast<const char*>(data.data()),
                             reinterpret_cast<char*>(out.data() + HeaderSize), sourceSize, sourceSize);
    // Equal length must also go raw, because ParseBlock would take it for raw bytes. 100 bytes
    // that shrink to 60 make a 68-byte block; if they do not shrink, it is 108.
    if (stored <= 0 || stored >= sourceSize) return StoreRaw(data, out);

    PutUInt32(out.data(), static_cast<std::uint32_t>(sourceSize));
    PutUInt32(out.data() + 4, static_cast<std::uint32_t>(stored));
    return {out.data(), HeaderSize + static_cast<std::size_t>(stored)};
}

std::vector<std::uint8_t> CCompressor::Compress(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> out;
    // The inner call sizes `out` for the raw form; this trims it to the block actually written.
    out.resize(Compress(data, out).size());
    return out;
}

namespace {

// Decodes an LZ4 block into `out`, which has room for its declared length.
void DecodeLz4(const CCompressor::CBlock& block, std::uint8_t* out) {
    // The casts to int hold because ParseBlock limits an LZ4 block's uncompressed length to
    // MaxLz4Length, and its stored length is smaller still.
    const int decoded =
        LZ4_decompress_safe(reinterpret_cast<const char*>(block.Payload.data()), reinterpret_cast<char*>(out),
                            static_cast<int>(block.Payload.size()), static_cast<int>(block.Uncompressed));
    // LZ4 answers a negative number for malformed input, so this one comparison catches both that
    // and a block that decodes too short.
    if (decoded != static_cast<int>(block.Uncompressed))
        throw std::runtime_error("inputBuffer has been corrupted: the block does not decode to its length");
}

}  // namespace

void CCompressor::ThrowShortBlock() {
    throw std::runtime_error("inputBuffer size is invalid");
}

void CCompressor::ThrowCutBlock() {
    throw std::runtime_error("inputBuffer size is invalid or has been corrupted");
}

void CCompressor::ThrowBlockTooLarge() {
    throw std::runtime_error("inputBuffer declares an uncompressed size above the limit");
}

std::span<const std::uint8_t> CCompressor::Decompress(std::span<const std::uint8_t> data,
                                                      std::vector<std::uint8_t>& out,
                                                      std::uint32_t maxLength) {
    const CBlock block = ParseBlock(data, maxLength);
    // A raw payload is a view into `data`: `out` stays untouched, and the result is valid only as
    // long as `data` is.
    if (!block.IsLz4) return block.Payload;
    if (out.size() < block.Uncompressed) out.resize(block.Uncompressed);
    DecodeLz4(block, out.data());
    return {out.data(), block.Uncompressed};
}

std::size_t CCompressor::DecompressedSize(std::span<const std::uint8_t> data, std::uint32_t maxLength) {
    // Only the header is examined, so a damaged payload still gets a size and fails later, when
    // decoded.
    return ParseBlock(data, maxLength).Size();
}

std::size_t CCompressor::DecompressInto(std::span<const std::uint8_t> data, std::span<std::uint8_t> out,
                                        std::uint32_t maxLength) {
    return DecompressInto(ParseBlock(data, maxLength), out);
}

std::size_t CCompressor::DecompressInto(const CBlock& block, std::span<std::uint8_t> out) {
    const std::size_t length = block.Size();
    // Checked before anything is written; the separate exception type tells a caller's short
    // buffer from bad received data.
    if (out.size() < length) throw std::invalid_argument("the buffer has no room for the decompressed data");
    if (block.IsLz4)
        DecodeLz4(block, out.data());
    else if (length != 0)
        std::memcpy(out.data(), block.Payload.data(), length);
    return length;
}

std::vector<std::uint8_t> CCompressor::Decompress(std::span<const std::uint8_t> data,
                                                  std::uint32_t maxLength) {
    std::vector<std::uint8_t> out;
    const std::span<const std::uint8_t> plain = Decompress(data, out, maxLength);
    // A result outside `out` is a raw block still lying in `data`, so it is copied into a vector
    // of its own.
    if (plain.data() != out.data()) return {plain.begin(), plain.end()};
    out.resize(plain.size());
    return out;
}

}  // namespace VRAX::Engine::NetworkCommon
