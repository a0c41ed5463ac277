/*
 * Compresses and inflates whole gzip streams in memory through zlib. Compression makes one deflate
 * call into a buffer of the largest size needed; inflation grows its output in chunks, since the
 * final size is unknown, and stops once it passes the caller's cap. Both end the zlib stream
 * before they judge the result, so failure frees its state too.
 */
#include "platform/bytes/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace bytes {

namespace {
constexpr int kGzipWindowBits = 15 + 16;  // zlib's window with a gzip header
constexpr size_t kChunk = 64 * 1024;
}  // namespace

std::optional<std::vector<uint8_t>> GzipCompress(std::span<const uint8_t> data) {
    // zlib counts input in a 32-bit field, so a longer size would be cut short.
    if (data.size() > UINT32_MAX) return std::nullopt;
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (result != Z_STREAM_END) return std::nullopt;
    return out;
}

std::optional<std::vector<uint8_t>> GzipDecompress(std::span<const uint8_t> data, size_t maxBytes) {
    if (data.empty() || data.size() > maxBytes || data.size() > UINT32_MAX) return std::nullopt;
    z_stream z{};
    if (inflateInit2(&z, kGzipWindowBits) != Z_OK) return std::nullopt;
    std::vector<uint8_t> out;
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    int result = Z_OK;
    while (result == Z_OK) {
        const size_t have = out.size();
        // One byte of room beyond the cap tells a stream that ends at the cap from one that goes on.
        if (have > maxBytes) break;
        // With maxBytes 100 the first step offers 101 bytes: a stream of 100 ends below that, a
        // longer one fills all 101 and is refused.
        const size_t grow = std::min(kChunk, maxBytes + 1 - have);
        out.resize(have + grow);
        z.next_out = out.data() + have;
        z.avail_out = static_cast<uInt>(grow);
        result = inflate(&z, Z_NO_FLUSH);
        // Drops the unused room, so the size counts only bytes really written.
        out.resize(have + (grow - z.avail_out));
        if (result == Z_BUF_ERROR && z.avail_in == 0) break;  // input ended before the stream did
    }
    const bool complete = result == Z_STREAM_END && z.avail_in == 0 && out.size() <= maxBytes;
    inflateEnd(&z);
    if (!complete) return std::nullopt;
    return out;
}

}  // namespace bytes
