/*
 * Wraps the Opus encoder and decoder for mono voice, one 20 ms frame at a time. Each object owns
 * its codec state for life, and creation failures throw. Later failures are returned as an empty
 * frame or false, so callers must check.
 */
#include "platform/voice/OpusCodec.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include <opus.h>

#include "platform/voice/VoiceWire.h"

namespace voice {

OpusFrameEncoder::OpusFrameEncoder() {
    int error = OPUS_OK;
    m_encoder = opus_encoder_create(wire::kSampleRate, 1, OPUS_APPLICATION_VOIP, &error);
    if (error != OPUS_OK || !m_encoder)
        throw std::runtime_error("opus encoder: " + std::string(opus_strerror(error)));
    // 32 kbit/s comes to about 80 bytes per 20 ms frame.
    opus_encoder_ctl(m_encoder, OPUS_SET_BITRATE(32000));
}

OpusFrameEncoder::~OpusFrameEncoder() {
    opus_encoder_destroy(m_encoder);
}

std::vector<std::uint8_t> OpusFrameEncoder::Encode(std::span<const std::int16_t> pcm) {
    // Opus would read a full frame whatever the span holds, so any other length is refused.
    if (pcm.size() != static_cast<std::size_t>(wire::kFrameSamples)) return {};
    std::vector<std::uint8_t> out(wire::kMaxOpusFrame);
    const opus_int32 n = opus_encode(m_encoder, pcm.data(), wire::kFrameSamples, out.data(),
                                     static_cast<opus_int32>(out.size()));
    if (n < 0) return {};
    // The buffer starts at the largest allowed size and is cut to the bytes written.
    out.resize(static_cast<std::size_t>(n));
    return out;
}

OpusFrameDecoder::OpusFrameDecoder() {
    int error = OPUS_OK;
    m_decoder = opus_decoder_create(wire::kSampleRate, 1, &error);
    if (error != OPUS_OK || !m_decoder)
        throw std::runtime_error("opus decoder: " + std::string(opus_strerror(error)));
}

OpusFrameDecoder::~OpusFrameDecoder() {
    opus_decoder_destroy(m_decoder);
}

bool OpusFrameDecoder::Decode(std::span<const std::uint8_t> packet, std::span<std::int16_t> pcm) {
    if (packet.empty() || packet.size() > wire::kMaxOpusFrame ||
        pcm.size() < std::size_t{wire::kFrameSamples})
        return false;
    // A packet may announce more than 20 ms; it is refused before it can touch the decoder's state.
    const int samples =
        opus_packet_get_nb_samples(packet.data(), static_cast<opus_int32>(packet.size()), wire::kSampleRate);
    if (samples <= 0 || samples > wire::kFrameSamples) return false;
    std::array<opus_int16, wire::kFrameSamples> out{};
    const int n = opus_decode(m_decoder, packet.data(), static_cast<opus_int32>(packet.size()), out.data(),
                              wire::kFrameSamples, 0);
    if (n <= 0) return false;
    std::copy(out.begin(), out.begin() + n, pcm.begin());
    // A packet shorter than a frame is padded with silence, so pcm holds a full frame whenever
    // true is returned.
    std::fill(pcm.begin() + n, pcm.begin() + wire::kFrameSamples, std::int16_t{0});
    return true;
}

void OpusFrameDecoder::Conceal(std::span<std::int16_t> pcm) {
    if (pcm.size() < std::size_t{wire::kFrameSamples}) return;
    // A null packet makes Opus fill the gap from its earlier frames; if that fails, the frame is
    // silence.
    if (opus_decode(m_decoder, nullptr, 0, pcm.data(), wire::kFrameSamples, 0) <= 0)
        std::fill(pcm.begin(), pcm.begin() + wire::kFrameSamples, std::int16_t{0});
}

}  // namespace voice
