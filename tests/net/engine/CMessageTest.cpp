#include "net/engine/CMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "net/engine/ByteList.h"
#include "net/engine/C2SSystemProtocolData.h"
#include "net/engine/CBinaryConverter.h"
#include "net/engine/CCompressor.h"
#include "net/engine/CEncryptor.h"
#include "tests/net/engine/FrameTestProtocol.h"
#include "tests/net/engine/TestBytes.h"

using namespace frame_test;
using VRAX::Engine::NetworkCommon::CCompressor;
using VRAX::Engine::NetworkCommon::CEncryptor;
using VRAX::Engine::NetworkCommon::CMessage;
using EOption = CMessage::EOption;

namespace {

const std::vector<std::uint8_t> kKey(24, 0x33);
const std::vector<std::uint8_t> kNoKey;

class CMessageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { (void)InitializeFrameTestRegistry(); }

    template <class M>
    static std::unique_ptr<M> Decode(const CMessage& message, std::span<const std::uint8_t> key = {}) {
        std::unique_ptr<IProtocolData> data = message.ToProtocolData(*InitializeFrameTestRegistry(), key);
        auto* typed = dynamic_cast<M*>(data.get());
        if (typed == nullptr) return nullptr;
        (void)data.release();
        return std::unique_ptr<M>(typed);
    }

    static std::string ErrorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
};

BlobMessage BlobOfEncodedSize(std::size_t encodedSize) {
    BlobMessage blob;
    blob.Bytes.assign(encodedSize - 5, 0xAB);  // null flag + int32 count + the bytes
    return blob;
}

}  // namespace

TEST_F(CMessageTest, FrameImageOfANumberedMessage) {
    SmallMessage small;
    small.Value = 1;
    CMessage message;
    message.FromProtocolData(&small, kNoKey);
    message.SetSequenceNum(5);
    EXPECT_EQ(message.ToArray(), HexBytes("05 00 00 00 00 00 00 00 10 27 00 00 00 02 00 00 00 00 01"));
    EXPECT_EQ(message.Size(), 19);
    EXPECT_EQ(InitializeFrameTestRegistry()->FindProtocolName(message.ProtocolID()), "FrameTest.Small");

    const CMessage parsed(message.ToArray());
    EXPECT_EQ(parsed.SequenceNum(), 5);
    EXPECT_EQ(parsed.ProtocolID(), FrameDefiner::Small);
    EXPECT_EQ(parsed.Option(), EOption::None);
    EXPECT_EQ(parsed.Data(), HexBytes("00 01"));
    const auto decoded = Decode<SmallMessage>(parsed);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->Value, 1);
    EXPECT_FALSE(decoded->IsDataMissing());
}

TEST_F(CMessageTest, FrameImageOfAFrameWithoutData) {
    const CMessage message(EProtocolID{101});
    EXPECT_EQ(message.ToArray(), HexBytes("00 00 00 00 00 00 00 80 65 00 00 00 04 00 00 00 00"));
    EXPECT_EQ(message.SequenceNum(), CMessage::UnsequencedNum);
    EXPECT_EQ(message.Size(), 17);
    EXPECT_EQ(message.ToProtocolData(*InitializeFrameTestRegistry(), kNoKey), nullptr);
    // A numbered id waits for the reliability layer with 0.
    EXPECT_EQ(CMessage(FrameDefiner::Numbered).SequenceNum(), 0);
}

TEST_F(CMessageTest, EmptyFrameHasAZeroHeader) {
    const CMessage message;
    EXPECT_EQ(message.ToArray(), std::vector<std::uint8_t>(17, 0));
    EXPECT_EQ(message.Option(), EOption::None);
    EXPECT_EQ(InitializeFrameTestRegistry()->FindProtocolName(message.ProtocolID()), "");
}

TEST_F(CMessageTest, OnlyResendableIdsTakeASequenceNumber) {
    struct Case {
        EProtocolID id;
        std::int64_t expected;
    };
    const Case cases[] = {
        {EProtocolID{202}, CMessage::UnsequencedNum},  // system
        {EProtocolID{101}, CMessage::UnsequencedNum},  // system
        {FrameDefiner::Quiet, 7},  // the registry's answer for it is the numbering side's to ask
        {FrameDefiner::Numbered, 7},
        {EProtocolID{1000000}, 7},  // the bulk message is numbered as a whole
    };
    for (const Case& c : cases) {
        CMessage message(c.id);
        message.SetSequenceNum(7);
        EXPECT_EQ(message.SequenceNum(), c.expected) << ToInt(c.id);
    }
    VRAX::Engine::NetworkCommon::C2SSystemProtocolData::CNotifyPingInfo ping;  // a system id
    CMessage fromObject;
    fromObject.SetSequenceNum(9);
    fromObject.FromProtocolData(&ping, kNoKey);
    EXPECT_EQ(fromObject.SequenceNum(), CMessage::UnsequencedNum);
}

TEST_F(CMessageTest, CompressionStartsAtTheEncodedThreshold) {
    struct Case {
        std::size_t encodedSize;
        bool compressed;
    };
    for (const Case c : {Case{9999, false}, Case{10000, true}, Case{30000, true}}) {
        const BlobMessage blob = BlobOfEncodedSize(c.encodedSize);
        CMessage message;
        message.FromProtocolData(&blob, kNoKey);
        EXPECT_EQ(message.Header().IsExistOption(EOption::Compress), c.compressed) << c.encodedSize;
        if (c.compressed) {
            EXPECT_LT(message.Data().size(), c.encodedSize);
        } else {
            EXPECT_EQ(message.Data().size(), c.encodedSize);
        }
        const auto back = Decode<BlobMessage>(CMessage(message.ToArray()));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Bytes, blob.Bytes) << c.encodedSize;
    }
}

TEST_F(CMessageTest, TheBulkMessageCompressesFromTenThousandEncodedBytes) {
    for (const auto& [encodedSize, compressed] : {std::pair{9999u, false}, std::pair{10000u, true}}) {
        // Null flag, list count, then one entry: its count and its bytes.
        CPData_NotifyMessages bulk;
        bulk.Datas.push_back(Array<std::uint8_t>(std::vector<std::uint8_t>(encodedSize - 9, 0x11)));
        CMessage message;
        message.FromProtocolData(&bulk, kNoKey);
        EXPECT_EQ(message.ProtocolID(), EProtocolID{1000000});
        EXPECT_EQ(message.Header().IsExistOption(EOption::Compress), compressed) << encodedSize;
        EXPECT_EQ(message.Data().size() == encodedSize, !compressed) << encodedSize;
        const auto back = Decode<CPData_NotifyMessages>(CMessage(message.ToArray()));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Datas, bulk.Datas);
    }
}

TEST_F(CMessageTest, AFrameFilledAgainDescribesOnlyItsNewData) {
    CMessage message;
    const BlobMessage big = BlobOfEncodedSize(20000);
    message.FromProtocolData(&big, kNoKey);
    ASSERT_TRUE(message.Header().IsExistOption(EOption::Compress));
    const BlobMessage small = BlobOfEncodedSize(100);
    message.FromProtocolData(&small, kNoKey);
    EXPECT_FALSE(message.Header().IsExistOption(EOption::Compress));
    const auto back = Decode<BlobMessage>(CMessage(message.ToArray()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Bytes, small.Bytes);
}

TEST_F(CMessageTest, EncryptedMessagesNeedTheSharedKeyBothWays) {
    SecretMessage secret;
    secret.Text = "access";
    secret.Number = -42;

    CMessage refused;
    EXPECT_EQ(ErrorOf([&] { refused.FromProtocolData(&secret, kNoKey); }),
              "Failed ProtocolData to Message - Invalid SharedKey");
    EXPECT_EQ(refused.ToArray(), CMessage().ToArray()) << "a refused message must leave the frame alone";

    CMessage message;
    message.FromProtocolData(&secret, kKey);
    EXPECT_TRUE(message.Header().IsExistOption(EOption::Encrypt));
    EXPECT_EQ(message.Data().size() % 16, 0u);
    const CMessage received(message.ToArray());
    EXPECT_EQ(ErrorOf([&] { (void)received.ToProtocolData(*InitializeFrameTestRegistry(), kNoKey); }),
              "Failed Message to ProtocolData - Invalid SecretKey");
    const auto back = Decode<SecretMessage>(received, kKey);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Text, "access");
    EXPECT_EQ(back->Number, -42);
    // Decoding leaves the frame as it was: it decodes again to the same object.
    EXPECT_EQ(Decode<SecretMessage>(received, kKey)->Text, "access");

    // A frame without the bit needs no key.
    SmallMessage small;
    CMessage plain;
    plain.FromProtocolData(&small, kNoKey);
    EXPECT_NE(Decode<SmallMessage>(CMessage(plain.ToArray()), kNoKey), nullptr);
}

TEST_F(CMessageTest, ServerFramesMayBeCompressedAndEncrypted) {
    // The server may set both bits on any message: compressed first, then encrypted.
    SmallMessage small;
    small.Value = 9;
    CMessage encoded;
    encoded.FromProtocolData(&small, kNoKey);
    const auto data = CEncryptor::Encrypt(kKey, CCompressor::Compress(encoded.Data()));
    std::vector<std::uint8_t> frame = HexBytes("01 00 00 00 00 00 00 00 10 27 00 00 03");
    const auto length = static_cast<std::uint32_t>(data.size());
    for (int i = 0; i < 4; ++i)
        frame.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    frame.insert(frame.end(), data.begin(), data.end());
    const auto back = Decode<SmallMessage>(CMessage(frame), kKey);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Value, 9);

    // A corrupt compressed block is refused with the compressor's error.
    const CMessage corrupt(
        HexBytes("01 00 00 00 00 00 00 00 10 27 00 00 02 0a 00 00 00 ff ff 00 00 09 00 00 00 00 01"));
    EXPECT_EQ(ErrorOf([&] { (void)corrupt.ToProtocolData(*InitializeFrameTestRegistry(), kNoKey); }),
              "inputBuffer size is invalid or has been corrupted");
}

TEST_F(CMessageTest, ParsingToleratesCutAndOverlongFrames) {
    EXPECT_EQ(ErrorOf([] { CMessage message(std::span<const std::uint8_t>{}); }), "data is null or empty");

    struct Case {
        const char* name;
        const char* bytes;
        std::int64_t sequence;
        std::int32_t id;
        std::uint8_t option;
        const char* data;
    };
    const Case cases[] = {
        {"one byte", "05", 0, 0, 0, ""},
        {"cut in the id", "05 00 00 00 00 00 00 00 10 27", 5, 0, 0, ""},
        {"cut in the length", "05 00 00 00 00 00 00 00 10 27 00 00 02 05 00", 5, 10000, 2, ""},
        {"no data", "05 00 00 00 00 00 00 00 10 27 00 00 00 00 00 00 00", 5, 10000, 0, ""},
        {"negative length", "05 00 00 00 00 00 00 00 10 27 00 00 00 ff ff ff ff 00 01", 5, 10000, 0, ""},
        {"length past the end", "05 00 00 00 00 00 00 00 10 27 00 00 00 ff ff ff 7f 00 01", 5, 10000, 0,
         "00 01"},
        {"trailing bytes", "05 00 00 00 00 00 00 00 10 27 00 00 00 01 00 00 00 00 01 02", 5, 10000, 0, "00"},
    };
    for (const Case& c : cases) {
        const CMessage message(HexBytes(c.bytes));
        EXPECT_EQ(message.SequenceNum(), c.sequence) << c.name;
        EXPECT_EQ(ToInt(message.ProtocolID()), c.id) << c.name;
        EXPECT_EQ(static_cast<int>(message.Option()), c.option) << c.name;
        EXPECT_EQ(message.Data(), HexBytes(c.data)) << c.name;
    }
}

TEST_F(CMessageTest, AProtocolBuffersFrameIsRefused) {
    const CMessage frame(HexBytes("01 00 00 00 00 00 00 00 10 27 00 00 08 02 00 00 00 00 01"));
    const std::string error =
        ErrorOf([&] { (void)frame.ToProtocolData(*InitializeFrameTestRegistry(), kNoKey); });
    EXPECT_NE(error.find("Failed to deserialize"), std::string::npos) << error;
}

TEST_F(CMessageTest, DataCutShortDecodesAsAMessageMarkedMissing) {
    NumberedMessage numbered;
    numbered.A = 1;
    numbered.B = 2;
    numbered.C = "three";
    CMessage message;
    message.FromProtocolData(&numbered, kNoKey);
    std::vector<std::uint8_t> frame = message.ToArray();
    frame.resize(frame.size() - 7);  // ends inside B's successor, the text

    const auto back = Decode<NumberedMessage>(CMessage(frame));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsDataMissing());
    EXPECT_EQ(back->A, 1);
    EXPECT_EQ(back->B, 2);
    EXPECT_EQ(back->C, "");
}

TEST_F(CMessageTest, HeaderOptionBits) {
    CMessage::CHeader header;
    header.AddOption(EOption::Encrypt);
    header.AddOption(EOption::Compress);
    EXPECT_EQ(static_cast<int>(header.Option), 3);
    EXPECT_TRUE(header.IsExistOption(EOption::Encrypt));
    EXPECT_TRUE(header.IsExistOption(static_cast<EOption>(3)));
    EXPECT_FALSE(header.IsExistOption(static_cast<EOption>(7)));  // every bit must be set
    EXPECT_FALSE(header.IsExistOption(EOption::All));
    EXPECT_TRUE(header.IsExistOption(EOption::None));
    header.RemoveOption(EOption::Encrypt);
    EXPECT_EQ(header.Option, EOption::Compress);
    header.AddOption(EOption::All);
    EXPECT_TRUE(header.IsExistOption(EOption::All));
    header.RemoveOption(EOption::All);
    EXPECT_EQ(header.Option, EOption::None);
    EXPECT_EQ(CMessage::CHeader::Size, 13);
}

TEST_F(CMessageTest, FramesPackBackToBackIntoOneBuffer) {
    SmallMessage first;
    first.Value = 1;
    QuietMessage second;
    second.Value = 0x01020304;
    CMessage a;
    a.FromProtocolData(&first, kNoKey);
    a.SetSequenceNum(1);
    CMessage b;
    b.FromProtocolData(&second, kNoKey);
    std::vector<std::uint8_t> buffer;
    a.AppendTo(buffer);
    b.AppendTo(buffer);
    std::vector<std::uint8_t> expected = a.ToArray();
    const auto tail = b.ToArray();
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(buffer, expected);
}

TEST_F(CMessageTest, AFrameWhoseDataIsEmptyOnceUnpackedIsRefused) {
    // Compressed empty data (eight zero bytes), alone and then encrypted: nothing is left to decode,
    // which is an error naming "bytes", never a zeroed message handed on as if it had arrived.
    const std::vector<std::uint8_t> packed = CCompressor::Compress({});
    ASSERT_EQ(packed, std::vector<std::uint8_t>(8, 0));
    const std::vector<std::uint8_t> sealed = CEncryptor::Encrypt(kKey, packed);
    const struct {
        std::uint8_t option;
        std::vector<std::uint8_t> data;
    } cases[] = {{2, packed}, {3, sealed}};
    // Both for a message decoded from the thread's buffer and for one whose byte list holds its data.
    for (const std::uint8_t id : {std::uint8_t{0x10}, std::uint8_t{0x15}}) {
        for (const auto& c : cases) {
            std::vector<std::uint8_t> frame = HexBytes("01 00 00 00 00 00 00 00 10 27 00 00");
            frame[8] = id;
            frame.push_back(c.option);
            const auto length = static_cast<std::uint32_t>(c.data.size());
            for (int i = 0; i < 4; ++i)
                frame.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
            frame.insert(frame.end(), c.data.begin(), c.data.end());
            const std::string error =
                ErrorOf([&] { (void)CMessage(frame).ToProtocolData(*InitializeFrameTestRegistry(), kKey); });
            EXPECT_NE(error.find("'bytes'"), std::string::npos)
                << int{id} << " " << int{c.option} << ": " << error;
        }
    }
}

namespace {

TEST_F(CMessageTest, FramesOfEverySizeInTurnOnOneThreadDecodeToWhatWasSent) {
    // The frames of a thread share their encoding, decryption and decompression buffers; a large frame
    // before a small one, or one beyond what is kept, must leave nothing behind in the next.
    struct Step {
        std::size_t EncodedSize;  // 0: the encrypted message
        std::uint8_t Fill;
    };
    const Step steps[] = {{70000, 1}, {0, 0}, {200, 2}, {(std::size_t{1} << 20) + 4096, 3},
                          {12000, 4}, {0, 0}, {6, 5}};
    for (const Step& step : steps) {
        CMessage sent;
        BlobMessage blob;
        SecretMessage secret;
        if (step.EncodedSize == 0) {
            secret.Text = "turn";
            secret.Number = 7;
            sent.FromProtocolData(&secret, kKey);
        } else {
            blob.Bytes.assign(step.EncodedSize - 5, step.Fill);
            blob.Bytes.back() = 0xEE;
            sent.FromProtocolData(&blob, kKey);
        }
        const CMessage received(sent.ToArray());
        if (step.EncodedSize == 0) {
            const auto back = Decode<SecretMessage>(received, kKey);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->Text, "turn");
            EXPECT_EQ(back->Number, 7);
        } else {
            EXPECT_EQ(received.Header().IsExistOption(EOption::Compress), step.EncodedSize >= 10000);
            const auto back = Decode<BlobMessage>(received, kKey);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->Bytes, blob.Bytes) << step.EncodedSize;
        }
        // The frame's plain data is the encoded message, whichever path made it.
        EXPECT_EQ(received.PlainData(kKey), sent.PlainData(kKey));
    }
}

}  // namespace

TEST_F(CMessageTest, AFrameThatTakesOverItsBufferReadsAsOneThatCopiesIt) {
    // Whole, cut, overlong and padded frames: taking the buffer over gives the very frame that copying
    // it gives, and a frame with a whole header keeps the buffer instead of copying it.
    const char* const frames[] = {
        "05",
        "05 00 00 00 00 00 00 00 10 27",
        "05 00 00 00 00 00 00 00 10 27 00 00 02 05 00",
        "05 00 00 00 00 00 00 00 10 27 00 00 00 00 00 00 00",
        "05 00 00 00 00 00 00 00 10 27 00 00 00 ff ff ff ff 00 01",
        "05 00 00 00 00 00 00 00 10 27 00 00 00 ff ff ff 7f 00 01",
        "05 00 00 00 00 00 00 00 10 27 00 00 00 01 00 00 00 00 01 02",
        "07 00 00 00 00 00 00 00 10 27 00 00 00 02 00 00 00 00 01",
    };
    for (const char* hex : frames) {
        const std::vector<std::uint8_t> bytes = HexBytes(hex);
        const CMessage copied{std::span<const std::uint8_t>(bytes)};
        std::vector<std::uint8_t> handed = bytes;
        const std::uint8_t* const buffer = handed.data();
        const CMessage taken(std::move(handed));
        EXPECT_EQ(taken.ToArray(), copied.ToArray()) << hex;
        EXPECT_EQ(taken.SequenceNum(), copied.SequenceNum()) << hex;
        EXPECT_EQ(taken.ProtocolID(), copied.ProtocolID()) << hex;
        EXPECT_EQ(taken.Option(), copied.Option()) << hex;
        EXPECT_EQ(taken.Size(), copied.Size()) << hex;
        if (bytes.size() >= 17) {
            EXPECT_EQ(taken.Wire().data(), buffer) << hex;
        }
    }
    EXPECT_EQ(ErrorOf([] { CMessage message(std::vector<std::uint8_t>{}); }), "data is null or empty");
}

TEST_F(CMessageTest, TheKeptWireFormIsTheFrameImageAfterEveryChange) {
    // Every way of making or changing a frame: the bytes the socket is handed are ToArray's, and the
    // number set last is in them.
    const auto same = [](const CMessage& message, const char* step) {
        const std::span<const std::uint8_t> wire = message.Wire();
        EXPECT_EQ(std::vector<std::uint8_t>(wire.begin(), wire.end()), message.ToArray()) << step;
        EXPECT_EQ(static_cast<std::int32_t>(wire.size()), message.Size()) << step;
    };
    CMessage message;
    same(message, "default");
    EXPECT_EQ(message.ToArray(), std::vector<std::uint8_t>(17, 0));

    SecretMessage secret;
    secret.Text = "kept";
    EXPECT_FALSE(ErrorOf([&] { message.FromProtocolData(&secret, kNoKey); }).empty());
    same(message, "refused");

    NumberedMessage numbered;
    numbered.C = "three";
    message.FromProtocolData(&numbered, kNoKey);
    same(message, "filled");
    message.SetSequenceNum(0x0102030405060708);
    same(message, "numbered");
    EXPECT_EQ(message.ToArray()[0], 0x08);
    EXPECT_EQ(message.ToArray()[7], 0x01);

    message.FromProtocolData(&secret, kKey);
    same(message, "filled again, encrypted");
    EXPECT_EQ(Decode<SecretMessage>(CMessage(message.ToArray()), kKey)->Text, "kept");

    CMessage withoutData(FrameDefiner::Numbered);
    withoutData.SetSequenceNum(3);
    same(withoutData, "no data");
    EXPECT_EQ(withoutData.ToArray(), HexBytes("03 00 00 00 00 00 00 00 18 27 00 00 04 00 00 00 00"));
}

namespace {

// The wire form of a frame made by `make` on a thread of its own, which has no frame buffers kept
// from earlier frames.
std::vector<std::uint8_t> WireOnAFreshThread(const std::function<void(CMessage&)>& make) {
    std::vector<std::uint8_t> wire;
    std::thread([&] {
        CMessage frame;
        make(frame);
        wire = frame.ToArray();
    }).join();
    return wire;
}

}  // namespace

TEST_F(CMessageTest, FramesMadeOverTheMemoryOfEarlierFramesCarryOnlyTheirOwnBytes) {
    // A frame let go leaves its memory, bytes and all, to the next frames of its thread; each must be
    // byte for byte the frame a thread without kept memory makes.
    struct Step {
        const char* Name;
        std::function<void(CMessage&)> Make;
    };
    auto blob = [](std::size_t encodedSize, std::uint8_t fill) {
        return [encodedSize, fill](CMessage& frame) {
            BlobMessage message = BlobOfEncodedSize(encodedSize);
            std::fill(message.Bytes.begin(), message.Bytes.end(), fill);
            frame.FromProtocolData(&message, kKey);
        };
    };
    auto secret = [](const std::string& text) {
        return [text](CMessage& frame) {
            SecretMessage message;
            message.Text = text;
            message.Number = 42;
            frame.FromProtocolData(&message, kKey);
        };
    };
    // A received frame of 1057 bytes of 0xCC: its memory, full of other bytes, is let go first.
    std::vector<std::uint8_t> junk(1057, 0xCC);
    const std::int32_t junkLength = 1040;
    std::memcpy(junk.data() + 13, &junkLength, sizeof junkLength);
    { const CMessage received(std::move(junk)); }
    const Step steps[] = {
        {"encrypted over the received frame", secret(std::string(1000, 's'))},
        {"plain over the received frame", blob(1030, 0x11)},
        {"shorter plain over a longer one", blob(700, 0x22)},
        {"longer plain over a shorter one", blob(1100, 0x33)},
        {"compressed over plain ones", blob(12000, 0x44)},
        {"short encrypted over a compressed one", secret("x")},
        {"the smallest plain frame", blob(6, 0x55)},
        {"a frame beyond what is kept", blob(70000, 0x66)},
        {"plain after it", blob(1000, 0x77)},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Step& step : steps) {
            CMessage frame;
            step.Make(frame);
            EXPECT_EQ(frame.ToArray(), WireOnAFreshThread(step.Make)) << step.Name << ", round " << round;
            const CMessage received(frame.ToArray());
            EXPECT_EQ(received.PlainData(kKey), frame.PlainData(kKey)) << step.Name;
        }
    }
}

TEST_F(CMessageTest, AFrameStillHeldKeepsItsMemoryWhileLaterFramesReuseTheirs) {
    // As the socket holds a sent frame until its bytes are written: frames made and let go meanwhile
    // take memory from each other, never from the frame that is held.
    std::thread([] {
        BlobMessage message = BlobOfEncodedSize(1100);
        auto held = std::make_shared<CMessage>();
        held->FromProtocolData(&message, kKey);
        const std::vector<std::uint8_t> heldBytes = held->ToArray();
        const std::uint8_t* heldMemory = held->Wire().data();

        const std::uint8_t* previous = nullptr;
        for (std::uint8_t fill = 1; fill <= 20; ++fill) {
            std::fill(message.Bytes.begin(), message.Bytes.end(), fill);
            CMessage later;
            later.FromProtocolData(&message, kKey);
            EXPECT_NE(later.Wire().data(), heldMemory);
            if (previous != nullptr) {
                EXPECT_EQ(later.Wire().data(), previous) << "a let-go frame's memory is reused";
            }
            previous = later.Wire().data();
        }
        EXPECT_EQ(held->ToArray(), heldBytes);
        EXPECT_EQ(held->Wire().data(), heldMemory);
    }).join();
}

namespace {

// Bytes that LZ4 shortens, so that a compressed frame really holds an LZ4 block.
std::vector<std::uint8_t> HeldBytes(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 7 == 0 ? i / 7 : 0x5A);
    return bytes;
}

// Sends a message with `size` bytes in its byte list and decodes its wire form from a buffer that
// the frame takes over and that is gone before the object is read.
template <class M>
std::unique_ptr<IProtocolData> HeldRoundTrip(std::size_t size, EOption expected) {
    M sent;
    sent.Bytes = HeldBytes(size);
    sent.After = 0x01020304;
    CMessage frame;
    frame.FromProtocolData(&sent, kKey);
    EXPECT_EQ(frame.Option(), expected) << size;
    std::unique_ptr<IProtocolData> data;
    {
        const CMessage received(frame.ToArray());
        data = received.ToProtocolData(*InitializeFrameTestRegistry(), kKey);
    }
    return data;
}

template <class M>
void ExpectHeldRoundTrip(EOption expected) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{1019}, std::size_t{70000}}) {
        const std::unique_ptr<IProtocolData> data = HeldRoundTrip<M>(size, expected);
        const auto* back = dynamic_cast<const M*>(data.get());
        ASSERT_NE(back, nullptr) << size;
        EXPECT_FALSE(back->IsDataMissing()) << size;
        EXPECT_EQ(back->Bytes.ToVector(), HeldBytes(size)) << size;
        EXPECT_EQ(back->After, 0x01020304) << size;
        // The list shows the object's own data instead of a copy of it.
        EXPECT_EQ(back->Bytes.IsBorrowed(), size != 0) << size;
    }
}

}  // namespace

TEST_F(CMessageTest, AReceivedByteListShowsTheObjectsOwnDataInEveryFrameForm) {
    ExpectHeldRoundTrip<HeldPlainMessage>(EOption::None);
    ExpectHeldRoundTrip<HeldPackedMessage>(EOption::Compress);
    ExpectHeldRoundTrip<HeldSecretMessage>(EOption::Encrypt);
    ExpectHeldRoundTrip<HeldPackedSecretMessage>(static_cast<EOption>(3));
}

TEST_F(CMessageTest, AByteListTravelsAsAListOfBytes) {
    const std::vector<std::uint8_t> bytes = {0, 1, 0xFE, 0xFF};
    EXPECT_EQ(CBinaryConverter::Encode(ByteList(bytes)), CBinaryConverter::Encode(bytes));
    EXPECT_EQ(CBinaryConverter::Encode(ByteList()), CBinaryConverter::Encode(std::vector<std::uint8_t>{}));
    // Decoded from bytes that do not stay, the list owns a copy.
    const std::vector<std::uint8_t> wire = CBinaryConverter::Encode(bytes);
    CBinaryReader reader(wire);
    ByteList decoded;
    bool missing = false;
    CBinaryConverter::ReadValue(reader, decoded, missing);
    EXPECT_FALSE(missing);
    EXPECT_FALSE(decoded.IsBorrowed());
    EXPECT_EQ(decoded.ToVector(), bytes);
    // A count beyond the data takes what is there, marked; a negative count is the empty list.
    const std::vector<std::uint8_t> cut = {9, 0, 0, 0, 1, 2};
    CBinaryReader cutReader(cut);
    CBinaryConverter::ReadValue(cutReader, decoded, missing);
    EXPECT_TRUE(missing);
    EXPECT_EQ(decoded.ToVector(), (std::vector<std::uint8_t>{1, 2}));
    const std::vector<std::uint8_t> negative = {0xFF, 0xFF, 0xFF, 0xFF, 1};
    CBinaryReader negativeReader(negative);
    missing = false;
    CBinaryConverter::ReadValue(negativeReader, decoded, missing);
    EXPECT_TRUE(decoded.empty());
}

TEST_F(CMessageTest, AByteListCopiedOrMovedOutOfItsMessageOwnsItsBytes) {
    std::unique_ptr<IProtocolData> data = HeldRoundTrip<HeldPackedMessage>(3000, EOption::Compress);
    auto* back = dynamic_cast<HeldPackedMessage*>(data.get());
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->Bytes.IsBorrowed());
    ByteList copied = back->Bytes;
    ByteList moved = std::move(back->Bytes);
    ByteList assigned;
    assigned = back->Bytes;
    data.reset();  // the message and its data are freed together; the lists taken out live on
    for (const ByteList* list : {&copied, &moved}) {
        EXPECT_FALSE(list->IsBorrowed());
        EXPECT_EQ(list->ToVector(), HeldBytes(3000));
    }
    EXPECT_FALSE(assigned.IsBorrowed());
}

TEST_F(CMessageTest, AHeldMessageFromABrokenFrameFailsAsAnyOther) {
    HeldPackedMessage sent;
    sent.Bytes = HeldBytes(5000);
    CMessage frame;
    frame.FromProtocolData(&sent, kNoKey);
    std::vector<std::uint8_t> wire = frame.ToArray();
    wire.resize(wire.size() - 10);  // the LZ4 block cut short
    EXPECT_EQ(ErrorOf([&] { (void)CMessage(wire).ToProtocolData(*InitializeFrameTestRegistry(), kNoKey); }),
              "inputBuffer size is invalid or has been corrupted");

    HeldSecretMessage secret;
    secret.Bytes = HeldBytes(100);
    frame.FromProtocolData(&secret, kKey);
    EXPECT_EQ(ErrorOf([&] { (void)frame.ToProtocolData(*InitializeFrameTestRegistry(), kNoKey); }),
              "Failed Message to ProtocolData - Invalid SecretKey");
    wire = frame.ToArray();
    wire.back() ^= 0x01;  // the padding of the last block is broken
    EXPECT_NE(ErrorOf([&] { (void)CMessage(wire).ToProtocolData(*InitializeFrameTestRegistry(), kKey); }),
              "");

    // A frame whose data is the null flag of a null message hands on no message.
    EXPECT_EQ(CMessage(HexBytes("01 00 00 00 00 00 00 00 14 27 00 00 00 01 00 00 00 01"))
                  .ToProtocolData(*InitializeFrameTestRegistry(), kNoKey),
              nullptr);

    // A plain frame whose list claims more bytes than came: what came, marked short.
    HeldPlainMessage plain;
    plain.Bytes = HeldBytes(50);
    frame.FromProtocolData(&plain, kNoKey);
    wire = frame.ToArray();
    wire.resize(wire.size() - 20);
    const auto back = Decode<HeldPlainMessage>(CMessage(wire));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsDataMissing());
    EXPECT_EQ(back->Bytes.size(), 50u - 16u);
    EXPECT_EQ(back->After, 0);
}
