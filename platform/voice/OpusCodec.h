#pragma once
// libopus for 20 ms frames of 48 kHz mono speech: an encoder and a decoder that own their state.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct OpusEncoder;
struct OpusDecoder;

namespace voice {

class OpusFrameEncoder {
public:
    OpusFrameEncoder();
    ~OpusFrameEncoder();
    OpusFrameEncoder(const OpusFrameEncoder&) = delete;
    OpusFrameEncoder& operator=(const OpusFrameEncoder&) = delete;

    /// One frame of wire::kFrameSamples samples into one Opus packet; empty on failure.
    [[nodiscard]] std::vector<std::uint8_t> Encode(std::span<const std::int16_t> pcm);

private:
    OpusEncoder* m_encoder = nullptr;
};

class OpusFrameDecoder {
public:
    OpusFrameDecoder();
    ~OpusFrameDecoder();
    OpusFrameDecoder(const OpusFrameDecoder&) = delete;
    OpusFrameDecoder& operator=(const OpusFrameDecoder&) = delete;

    /// Decodes one packet into `pcm` (room for wire::kFrameSamples); false when the packet is not a
    /// valid Opus frame of at most 20 ms, and then `pcm` is left as it was.
    [[nodiscard]] bool Decode(std::span<const std::uint8_t> packet, std::span<std::int16_t> pcm);
    /// Concealment for one lost frame.
    void Conceal(std::span<std::int16_t> pcm);

private:
    OpusDecoder* m_decoder = nullptr;
};

}  // namespace voice
