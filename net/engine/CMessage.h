#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "net/engine/EProtocolID.h"
#include "net/engine/IMessage.h"
#include "net/engine/IProtocolData.h"

namespace VRAX::Engine::NetworkCommon {

// One frame of the game-server connection. On the wire, all integers little-endian:
//   offset  0  int64  sequence number (the unsequenced value for frames that are never numbered)
//   offset  8  int32  protocol id
//   offset 12  uint8  option bits (EOption)
//   offset 13  int32  data length, 0 when there is no data
//   offset 17  data: the encoded message, then compressed and encrypted as the option bits say
// A frame is built from a message object (encode, compress, encrypt) or parsed from received bytes,
// and turned back into a message object (decrypt, decompress, decode). It keeps its wire form in one
// buffer, so that a frame parsed from a buffer it takes over, or built for sending, is never copied
// whole. One thread changes it at a time; a frame that is only read may be read by several.
class CMessage final : public IMessage {
public:
    enum class EOption : std::uint8_t {
        None = 0,
        Encrypt = 1,
        Compress = 2,
        NoData = 4,
        ProtoBuf = 8,
        All = 255
    };

    // The sequence number given to frames outside the numbering: system messages and ids that the
    // registry says are never resent.
    static constexpr std::int64_t UnsequencedNum = std::numeric_limits<std::int64_t>::min();
    // Header and data length together.
    static constexpr std::int32_t FrameOverhead = 17;

    struct CHeader {
        static constexpr std::int32_t Size = 13;  // bytes of the header on the wire

        std::int64_t SequenceNum = 0;
        EProtocolID ProtocolID = EProtocolID::None;
        EOption Option = EOption::None;

        void AddOption(EOption option) { Option = static_cast<EOption>(Bits(Option) | Bits(option)); }
        void RemoveOption(EOption option) { Option = static_cast<EOption>(Bits(Option) & ~Bits(option)); }
        // True when every bit of `option` is set.
        [[nodiscard]] bool IsExistOption(EOption option) const {
            return (Bits(Option) & Bits(option)) == Bits(option);
        }

    private:
        static constexpr unsigned Bits(EOption option) { return static_cast<std::uint8_t>(option); }
    };

    // An empty frame: option None, sequence number 0, id 0, no data.
    CMessage() = default;
    // Parses received frame bytes. Cut-off header fields read as 0 and a data length beyond the end
    // takes what is there; throws std::invalid_argument "data is null or empty" for no bytes.
    explicit CMessage(std::span<const std::uint8_t> data);
    // The same, taking over the buffer of the received bytes instead of copying them (bytes after the
    // data are dropped from it).
    explicit CMessage(std::vector<std::uint8_t>&& data);
    // A frame without data for `protocolID` (option NoData), unsequenced when the id is not resendable.
    explicit CMessage(EProtocolID protocolID);
    CMessage(const CMessage&) = default;
    CMessage(CMessage&&) noexcept = default;
    CMessage& operator=(const CMessage&) = default;
    CMessage& operator=(CMessage&&) noexcept = default;
    // Hands the frame's buffer to the thread's few kept frame buffers, from which the next frames
    // built on this thread take their memory.
    ~CMessage() override;

    [[nodiscard]] std::int64_t SequenceNum() const override { return m_Header.SequenceNum; }
    [[nodiscard]] EProtocolID ProtocolID() const override { return m_Header.ProtocolID; }
    // Stores `sequenceNum`, except that a frame with a system id stays unsequenced. Whether a contents id
    // was declared never to be resent is the registry's answer, which the numbering side asks first.
    void SetSequenceNum(std::int64_t sequenceNum) override;

    // Fills the frame from a message object: encode, then compress when the encoded size reaches the
    // type's CompressibleSize, then encrypt when the type asks for it. Nothing happens for no object.
    // Throws "Failed ProtocolData to Message - Invalid SharedKey" when encryption has no key.
    void FromProtocolData(const IProtocolData* protocolData,
                          std::span<const std::uint8_t> sharedKey) override;

    // The message object of the frame (null for a frame without data): decrypt, decompress, decode into
    // the type that the registry's handler of the id takes.
    // The frame itself is left as it was, so it can be turned into an object again.
    // Throws "Failed Message to ProtocolData - Invalid SecretKey" for an encrypted frame without a key.
    [[nodiscard]] std::unique_ptr<IProtocolData> ToProtocolData(
        const CProtocolMethodManager& registry, std::span<const std::uint8_t> sharedKey) const override;

    // The data length plus 17.
    [[nodiscard]] std::int32_t Size() const override { return static_cast<std::int32_t>(Wire().size()); }
    // The wire form, a copy.
    [[nodiscard]] std::vector<std::uint8_t> ToArray() const override;
    // The wire form as the frame keeps it: valid, and the same bytes, until the frame is changed or
    // destroyed. The socket sends a frame from here without a copy.
    [[nodiscard]] std::span<const std::uint8_t> Wire() const noexcept;
    // Appends the wire form to `out` (several frames can share one buffer).
    void AppendTo(std::vector<std::uint8_t>& out) const;

    [[nodiscard]] EOption Option() const { return m_Header.Option; }
    [[nodiscard]] const CHeader& Header() const { return m_Header; }
    // A copy of the data bytes as they travel (encoded, then possibly compressed and encrypted).
    [[nodiscard]] std::vector<std::uint8_t> Data() const;

    // The data of a frame as the encoder produced it: decrypted and decompressed per the option bits.
    [[nodiscard]] std::vector<std::uint8_t> PlainData(std::span<const std::uint8_t> sharedKey) const;

private:
    // The data part of the wire form.
    [[nodiscard]] std::span<const std::uint8_t> DataBytes() const noexcept {
        return Wire().subspan(FrameOverhead);
    }
    // Writes m_Header and the data length into the first 17 bytes of m_Data, making room for them in
    // a frame that had no wire form yet.
    void WriteHeader();

    CHeader m_Header;
    // The wire form: the header and the data length, then the data bytes as they travel (encoded,
    // then possibly compressed and encrypted). Empty only in a frame of the default constructor that
    // was never changed, whose wire form is 17 zero bytes.
    std::vector<std::uint8_t> m_Data;
};

}  // namespace VRAX::Engine::NetworkCommon
