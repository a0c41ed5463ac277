#include "net/engine/CMessage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "net/engine/CBinaryWriter.h"

#include "net/engine/CBinaryConverter.h"
#include "net/engine/CCompressor.h"
#include "net/engine/CEncryptor.h"
#include "net/engine/CPreparedType.h"
#include "net/engine/CProtocolMethod.h"
#include "net/engine/CProtocolMethodManager.h"

namespace VRAX::Engine::NetworkCommon {

namespace {

static_assert(std::endian::native == std::endian::little,
              "the frame header is copied as little-endian values");

template <class T>
void Put(std::uint8_t* out, T value) {
    std::memcpy(out, &value, sizeof value);
}

// Reads a `T` at `offset` when all its bytes are there; a cut-off field reads as 0 and, since the
// fields after it are cut off too, ends the header.
template <class T>
T Take(std::span<const std::uint8_t> data, std::size_t& offset) {
    if (data.size() - offset < sizeof(T)) {
        offset = data.size();
        return 0;
    }
    T value;
    std::memcpy(&value, data.data() + offset, sizeof value);
    offset += sizeof value;
    return value;
}

// Buffers of the thread's frames kept from message to message, so that encoding, decryption and
// decompression neither allocate nor clear memory for every frame. One larger than this is let go
// after use, so that a single huge message does not hold its memory for the life of the thread.
constexpr std::size_t kKeptBufferBytes = std::size_t{1} << 20;

void LetGoIfLarge(std::vector<std::uint8_t>& buffer) {
    if (buffer.capacity() > kKeptBufferBytes) std::vector<std::uint8_t>().swap(buffer);
}

struct ThreadBuffers {
    CBinaryWriter Encoded;
    std::vector<std::uint8_t> Compressed;
    std::vector<std::uint8_t> Decrypted;
    std::vector<std::uint8_t> Decompressed;
};

ThreadBuffers& Buffers() {
    thread_local ThreadBuffers buffers;
    return buffers;
}

// Frame buffers let go on a thread, kept for the next frames made on it. The main thread lets a sent
// frame go once the server has acknowledged it and a received one once it has been handled, and a
// message of about 1 KiB gives a frame just above the allocator's per-thread cache, so without this
// every frame would cost a malloc and a free through the heap's locks. A kept buffer keeps its
// length too, so that a frame written over it clears nothing first. At most kKeptFrames buffers of
// at most kKeptFrameBytes each are kept; a buffer let go while they are all in use is freed.
constexpr std::size_t kKeptFrames = 8;
constexpr std::size_t kKeptFrameBytes = std::size_t{16} << 10;

// Set when the thread's kept frame buffers are destroyed at its exit; frames destroyed after that
// free their buffers as usual.
thread_local bool t_FrameBuffersGone = false;

class FrameBuffers {
public:
    FrameBuffers() = default;
    FrameBuffers(const FrameBuffers&) = delete;
    FrameBuffers& operator=(const FrameBuffers&) = delete;
    ~FrameBuffers() { t_FrameBuffersGone = true; }

    // A buffer of `length` bytes whose contents are unspecified: a kept one that fits without holding
    // much more memory than the frame needs (the one let go last when it does, as its bytes are the
    // likeliest to be in the cache, else the smallest), or a new one.
    std::vector<std::uint8_t> Take(std::size_t length) {
        std::size_t best = m_Count;
        if (m_Count != 0 && Fits(m_Kept[m_Count - 1], length)) {
            best = m_Count - 1;
        } else {
            for (std::size_t i = 0; i < m_Count; ++i)
                if (Fits(m_Kept[i], length) &&
                    (best == m_Count || m_Kept[i].capacity() < m_Kept[best].capacity()))
                    best = i;
        }
        std::vector<std::uint8_t> buffer;
        if (best != m_Count) {
            buffer.swap(m_Kept[best]);
            m_Kept[best].swap(m_Kept[--m_Count]);
        }
        buffer.resize(length);
        return buffer;
    }

    void Give(std::vector<std::uint8_t>& buffer) noexcept {
        const std::size_t capacity = buffer.capacity();
        if (m_Count == kKeptFrames || capacity < CMessage::FrameOverhead || capacity > kKeptFrameBytes)
            return;
        m_Kept[m_Count++].swap(buffer);
    }

private:
    static bool Fits(const std::vector<std::uint8_t>& buffer, std::size_t length) {
        return buffer.capacity() >= length && buffer.capacity() <= 2 * length + 64;
    }

    std::array<std::vector<std::uint8_t>, kKeptFrames> m_Kept;
    std::size_t m_Count = 0;
};

FrameBuffers& KeptFrames() {
    thread_local FrameBuffers frames;
    return frames;
}

std::vector<std::uint8_t> TakeFrameBuffer(std::size_t length) {
    if (t_FrameBuffersGone) return std::vector<std::uint8_t>(length);
    return KeptFrames().Take(length);
}

// Keeps the memory of `buffer` for a later frame of this thread when there is room; `buffer` is left
// empty or as it was.
void KeepFrameBuffer(std::vector<std::uint8_t>& buffer) noexcept {
    if (!t_FrameBuffersGone && buffer.capacity() != 0) KeptFrames().Give(buffer);
}

bool IsUnsequencedId(EProtocolID id) {
    return IsSystemProtocolID(id);
}

// The wire form of a frame without a header of its own: every field 0, no data.
constexpr std::uint8_t kDefaultFrame[CMessage::FrameOverhead] = {};

// How many of the received bytes a frame keeps: the header, and the data as far as its length says
// and the bytes go.
std::size_t KeptLength(std::span<const std::uint8_t> data) {
    if (data.size() < CMessage::FrameOverhead) return data.size();  // the length is cut off: no data
    std::size_t offset = CMessage::CHeader::Size;
    const auto length = Take<std::int32_t>(data, offset);
    if (length <= 0) return offset;
    return offset + std::min(static_cast<std::size_t>(length), data.size() - offset);
}

// The received bytes a frame keeps, copied into a buffer of the thread's.
std::vector<std::uint8_t> KeptCopy(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> kept = TakeFrameBuffer(KeptLength(data));
    if (!kept.empty()) std::memcpy(kept.data(), data.data(), kept.size());
    return kept;
}

}  // namespace

CMessage::CMessage(std::span<const std::uint8_t> data) : CMessage(KeptCopy(data)) {}

CMessage::CMessage(std::vector<std::uint8_t>&& data) : m_Data(std::move(data)) {
    if (m_Data.empty()) throw std::invalid_argument("data is null or empty");
    const std::span<const std::uint8_t> bytes = m_Data;
    std::size_t offset = 0;
    m_Header.SequenceNum = Take<std::int64_t>(bytes, offset);
    m_Header.ProtocolID = static_cast<EProtocolID>(Take<std::int32_t>(bytes, offset));
    m_Header.Option = static_cast<EOption>(Take<std::uint8_t>(bytes, offset));
    // A whole frame, the usual case, keeps its bytes as they came: its header says what was read.
    if (bytes.size() >= FrameOverhead &&
        Take<std::int32_t>(bytes, offset) == static_cast<std::int64_t>(bytes.size() - FrameOverhead))
        return;
    // Else the kept bytes, then a header that says what was read: cut-off fields as 0 and the length
    // of the data that is there.
    m_Data.resize(std::max(KeptLength(bytes), static_cast<std::size_t>(FrameOverhead)));
    WriteHeader();
}

CMessage::CMessage(EProtocolID protocolID) {
    m_Header.ProtocolID = protocolID;
    m_Header.Option = EOption::NoData;
    m_Header.SequenceNum = IsUnsequencedId(protocolID) ? UnsequencedNum : 0;
    WriteHeader();
}

CMessage::~CMessage() {
    KeepFrameBuffer(m_Data);
}

void CMessage::SetSequenceNum(std::int64_t sequenceNum) {
    m_Header.SequenceNum = IsUnsequencedId(m_Header.ProtocolID) ? UnsequencedNum : sequenceNum;
    WriteHeader();
}

void CMessage::WriteHeader() {
    if (m_Data.size() < FrameOverhead) m_Data.resize(FrameOverhead);
    std::uint8_t* header = m_Data.data();
    Put(header, m_Header.SequenceNum);
    Put(header + 8, ToInt(m_Header.ProtocolID));
    header[12] = static_cast<std::uint8_t>(m_Header.Option);
    Put(header + 13, static_cast<std::uint32_t>(m_Data.size() - FrameOverhead));
}

void CMessage::FromProtocolData(const IProtocolData* protocolData, std::span<const std::uint8_t> sharedKey) {
    if (protocolData == nullptr) return;
    // Checked first so that a refused message leaves the frame as it was.
    if (protocolData->IsEncrypt() && sharedKey.empty())
        throw std::runtime_error("Failed ProtocolData to Message - Invalid SharedKey");

    ThreadBuffers& buffers = Buffers();
    CBinaryWriter& writer = buffers.Encoded;
    writer.Clear();
    CBinaryConverter::Serialize(*protocolData, writer);
    const std::span<const std::uint8_t> encoded = writer.Bytes();
    CHeader header = m_Header;
    header.ProtocolID = protocolData->ProtocolID();
    // The data bits describe the new data only; bits left from earlier data would corrupt it.
    header.RemoveOption(static_cast<EOption>(static_cast<std::uint8_t>(EOption::Encrypt) |
                                             static_cast<std::uint8_t>(EOption::Compress) |
                                             static_cast<std::uint8_t>(EOption::ProtoBuf)));
    if (IsUnsequencedId(header.ProtocolID)) header.SequenceNum = UnsequencedNum;
    if (protocolData->IsEncrypt()) header.AddOption(EOption::Encrypt);
    if (protocolData->IsProtoBuf()) header.AddOption(EOption::ProtoBuf);
    // The decision to compress is taken on the encoded size.
    const std::uint32_t threshold = protocolData->CompressibleSize();
    if (threshold != 0 && encoded.size() >= threshold) header.AddOption(EOption::Compress);

    // The wire form is made in one buffer: the header's room, then the data, compressed and encrypted
    // from the thread's buffers straight into it.
    std::span<const std::uint8_t> data = encoded;
    if (header.IsExistOption(EOption::Compress)) data = CCompressor::Compress(data, buffers.Compressed);
    const bool encrypt = header.IsExistOption(EOption::Encrypt);
    const std::size_t dataLength = encrypt ? CEncryptor::EncryptedSize(data.size()) : data.size();
    if (dataLength > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - FrameOverhead))
        throw std::length_error("Failed ProtocolData to Message - data is too large for a frame");
    // Every byte of the frame is written below: the header by WriteHeader, the data here.
    std::vector<std::uint8_t> frame = TakeFrameBuffer(FrameOverhead + dataLength);
    const std::span<std::uint8_t> room = std::span(frame).subspan(FrameOverhead);
    if (encrypt) {
        // A kept buffer holds an earlier frame's bytes: the cipher text must cover the whole room.
        if (CEncryptor::Encrypt(sharedKey, data, room) != dataLength)
            throw std::logic_error("Failed ProtocolData to Message - cipher text of an unexpected length");
    } else if (!data.empty()) {
        std::memcpy(room.data(), data.data(), data.size());
    }
    if (encoded.size() > kKeptBufferBytes) writer = CBinaryWriter();
    LetGoIfLarge(buffers.Compressed);

    m_Header = header;
    m_Data.swap(frame);
    KeepFrameBuffer(frame);
    WriteHeader();
}

std::vector<std::uint8_t> CMessage::PlainData(std::span<const std::uint8_t> sharedKey) const {
    const std::span<const std::uint8_t> data = DataBytes();
    const bool encrypted = m_Header.IsExistOption(EOption::Encrypt);
    std::vector<std::uint8_t> plain;
    if (encrypted) {
        if (sharedKey.empty()) throw std::runtime_error("Failed Message to ProtocolData - Invalid SecretKey");
        plain = CEncryptor::Decrypt(sharedKey, data);
    }
    if (m_Header.IsExistOption(EOption::Compress))
        plain = CCompressor::Decompress(encrypted ? std::span<const std::uint8_t>(plain) : data);
    else if (!encrypted)
        plain.assign(data.begin(), data.end());
    return plain;
}

namespace {

// The message type that the registry's handler of `id` takes when it keeps its data (it holds byte
// lists), else null.
const CPreparedType* HoldingType(const CProtocolMethodManager& registry, EProtocolID id) {
    const CProtocolMethod* method = registry.FindProtocolMethod(id);
    if (method == nullptr) return nullptr;
    const CPreparedType* type = method->ParameterPreparedType();
    return type != nullptr && type->DecoderWithRoom() != nullptr ? type : nullptr;
}

// What a held message's storage is filled from: the frame's data, decrypted with the key, or the LZ4
// block parsed from it (from the decrypted data when the frame is both).
struct HeldSource {
    std::span<const std::uint8_t> Data;
    std::span<const std::uint8_t> SharedKey;
    CCompressor::CBlock Block;
};

std::size_t FillCopied(const void* source, std::span<std::uint8_t> room) {
    const std::span<const std::uint8_t> data = static_cast<const HeldSource*>(source)->Data;
    std::memcpy(room.data(), data.data(), data.size());
    return data.size();
}

std::size_t FillDecrypted(const void* source, std::span<std::uint8_t> room) {
    const auto* held = static_cast<const HeldSource*>(source);
    return CEncryptor::DecryptInto(held->SharedKey, held->Data, room);
}

std::size_t FillDecompressed(const void* source, std::span<std::uint8_t> room) {
    return CCompressor::DecompressInto(static_cast<const HeldSource*>(source)->Block, room);
}

// The message object of a frame with data whose handler's type keeps it: decrypted and decompressed
// straight into the object's own storage, which its byte lists refer to.
std::unique_ptr<IProtocolData> ToHoldingObject(const CPreparedType* type, std::span<const std::uint8_t> data,
                                               bool encrypted, bool compressed,
                                               std::span<const std::uint8_t> sharedKey) {
    // The last step writes straight into the object's storage: the decompression, else the
    // decryption, else a copy of the frame's data. Only a frame both encrypted and compressed goes
    // through the thread's buffer on the way.
    HeldSource source{data, sharedKey, {}};
    if (!compressed)
        return type->DecoderWithRoom()(encrypted ? CEncryptor::DecryptRoom(data.size()) : data.size(),
                                       encrypted ? &FillDecrypted : &FillCopied, &source);
    if (!encrypted) {
        source.Block = CCompressor::ParseBlock(data);
        return type->DecoderWithRoom()(source.Block.Size(), &FillDecompressed, &source);
    }
    ThreadBuffers& buffers = Buffers();
    source.Block = CCompressor::ParseBlock(CEncryptor::Decrypt(sharedKey, data, buffers.Decrypted));
    std::unique_ptr<IProtocolData> object =
        type->DecoderWithRoom()(source.Block.Size(), &FillDecompressed, &source);
    LetGoIfLarge(buffers.Decrypted);
    return object;
}

}  // namespace

std::unique_ptr<IProtocolData> CMessage::ToProtocolData(const CProtocolMethodManager& registry,
                                                        std::span<const std::uint8_t> sharedKey) const {
    const std::span<const std::uint8_t> data = DataBytes();
    if (data.empty()) return nullptr;
    const bool isProtoBuf = m_Header.IsExistOption(EOption::ProtoBuf);
    const bool encrypted = m_Header.IsExistOption(EOption::Encrypt);
    const bool compressed = m_Header.IsExistOption(EOption::Compress);
    if (encrypted && sharedKey.empty())
        throw std::runtime_error("Failed Message to ProtocolData - Invalid SecretKey");
    if (!isProtoBuf) {
        if (const CPreparedType* type = HoldingType(registry, m_Header.ProtocolID))
            return ToHoldingObject(type, data, encrypted, compressed, sharedKey);
    }
    // A plain frame decodes from its own bytes, without a copy.
    if (!encrypted && !compressed)
        return CBinaryConverter::Deserialize(data, registry, m_Header.ProtocolID, isProtoBuf);
    // Decrypted and decompressed into the thread's buffers; the decoded object copies what it keeps.
    ThreadBuffers& buffers = Buffers();
    std::span<const std::uint8_t> plain = data;
    if (encrypted) plain = CEncryptor::Decrypt(sharedKey, plain, buffers.Decrypted);
    if (compressed) plain = CCompressor::Decompress(plain, buffers.Decompressed);
    std::unique_ptr<IProtocolData> result =
        CBinaryConverter::Deserialize(plain, registry, m_Header.ProtocolID, isProtoBuf);
    LetGoIfLarge(buffers.Decrypted);
    LetGoIfLarge(buffers.Decompressed);
    return result;
}

std::span<const std::uint8_t> CMessage::Wire() const noexcept {
    if (m_Data.empty()) return kDefaultFrame;
    return m_Data;
}

std::vector<std::uint8_t> CMessage::Data() const {
    const std::span<const std::uint8_t> data = DataBytes();
    return {data.begin(), data.end()};
}

void CMessage::AppendTo(std::vector<std::uint8_t>& out) const {
    const std::span<const std::uint8_t> wire = Wire();
    out.insert(out.end(), wire.begin(), wire.end());
}

std::vector<std::uint8_t> CMessage::ToArray() const {
    const std::span<const std::uint8_t> wire = Wire();
    return {wire.begin(), wire.end()};
}

}  // namespace VRAX::Engine::NetworkCommon
