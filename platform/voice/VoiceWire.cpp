/*
 * Builds and parses the audio datagrams and checks channel names. EncodeAudio writes three 32-bit
 * fields and then the frame; DecodeAudio checks size and magic before it reads the same fields
 * back.
 */
#include "platform/voice/VoiceWire.h"

namespace voice::wire {

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // Lowest byte first, whatever the host's byte order: kAudioMagic 0x31584F56 goes out as 56 4F
    // 58 31, which reads "VOX1".
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Does no bounds check: the caller must make sure that four bytes exist from `at` on.
std::uint32_t GetU32(std::span<const std::uint8_t> in, std::size_t at) noexcept {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | in[at + static_cast<std::size_t>(i)];
    return v;
}

bool IsNameOf(std::string_view name, bool lowerToo) noexcept {
    if (name.empty() || name.size() > kMaxChannelName) return false;
    for (const char c : name) {
        const bool ok =
            (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (lowerToo && c >= 'a' && c <= 'z');
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeAudio(std::uint32_t id, std::uint32_t sequence,
                                      std::span<const std::uint8_t> frame) {
    std::vector<std::uint8_t> out;
    out.reserve(kAudioHeaderSize + frame.size());
    PutU32(out, kAudioMagic);
    PutU32(out, id);
    PutU32(out, sequence);
    out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

std::optional<AudioPacket> DecodeAudio(std::span<const std::uint8_t> datagram) noexcept {
    // This must come first, since the reads below reach byte 11. A datagram of exactly 12 bytes
    // passes and yields an empty frame.
    if (datagram.size() < kAudioHeaderSize || datagram.size() > kMaxDatagram) return std::nullopt;
    if (GetU32(datagram, 0) != kAudioMagic) return std::nullopt;
    return AudioPacket{GetU32(datagram, 4), GetU32(datagram, 8), datagram.subspan(kAudioHeaderSize)};
}

bool IsValidGroupChannelName(std::string_view name) noexcept {
    return IsNameOf(name, false);
}
bool IsValidEchoChannelName(std::string_view name) noexcept {
    return IsNameOf(name, true);
}

}  // namespace voice::wire
