#pragma once
// The voice service's wire, spoken by platform/voice's network service and servers/voice.
//
// Control: one TCP connection per client carrying JSON objects, one per line ('\n'), each line at
// most kMaxControlLine bytes. Requests carry "id" and "op"; every request gets one reply
// {"re": id, "ok": bool, "error": text} with the op's own members. Events carry "ev".
//   login     {"name"}                      -> {"token", "udp"}       the name is the display name
//   join      {"channel", "echo"}           -> {"participants": [...]} each
//   {"name","source","muted","speaking"} leave     {"channel"}                   -> {} leaveAll  {} -> {}
//   transmit  {"channel" or null}           -> {}
//   mute      {"muted"}                     -> {}                     the sender's own input
//   logout    {}                            -> {}
//   events    added / removed {"channel","name","source","muted"}; speech {"channel","name","speaking"};
//             muted {"channel","name","muted"}
//
// Audio: UDP datagrams, little-endian:
//   u32 magic "VOX1" | u32 id | u32 sequence | Opus frame (0..kMaxOpusFrame bytes)
// From a client the id is its login token (a packet with no frame only tells the server where the
// client listens); from the server it is the source number of the participant who spoke. Frames are
// 20 ms of 48 kHz mono.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace voice::wire {

inline constexpr std::uint32_t kAudioMagic = 0x31584F56;  // "VOX1"
inline constexpr std::size_t kAudioHeaderSize = 12;
inline constexpr std::size_t kMaxOpusFrame = 1275;
inline constexpr std::size_t kMaxDatagram = kAudioHeaderSize + kMaxOpusFrame;
inline constexpr std::size_t kMaxControlLine = 4096;
inline constexpr int kSampleRate = 48000;
inline constexpr int kFrameSamples = 960;
inline constexpr std::size_t kMaxChannelName = 16;

struct AudioPacket {
    std::uint32_t id = 0;
    std::uint32_t sequence = 0;
    std::span<const std::uint8_t> frame;
};

/// The datagram of one frame; the frame must be at most kMaxOpusFrame bytes.
[[nodiscard]] std::vector<std::uint8_t> EncodeAudio(std::uint32_t id, std::uint32_t sequence,
                                                    std::span<const std::uint8_t> frame);
/// The packet a datagram holds, or none when it is too short, too long or not ours. The frame views
/// the datagram.
[[nodiscard]] std::optional<AudioPacket> DecodeAudio(std::span<const std::uint8_t> datagram) noexcept;

/// A group channel is named by a friendly room code: 1 to 16 of A-Z and 0-9.
[[nodiscard]] bool IsValidGroupChannelName(std::string_view name) noexcept;
/// An echo channel reaches only its own member; its name may also hold lower-case letters.
[[nodiscard]] bool IsValidEchoChannelName(std::string_view name) noexcept;
[[nodiscard]] inline bool IsValidChannelName(std::string_view name, bool echo) noexcept {
    return echo ? IsValidEchoChannelName(name) : IsValidGroupChannelName(name);
}

}  // namespace voice::wire
