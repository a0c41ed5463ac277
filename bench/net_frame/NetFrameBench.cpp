// Cost of framing a 1 KiB and a 64 KiB message (encode, then compress or encrypt, into the wire form
// the socket sends; and back, from the buffer the socket hands over, to the message object) and of
// the frame's compression, encryption and decryption steps, beside the bare liblz4 and OpenSSL calls
// on the same bytes. The paired benchmarks time each framing path and its bare calls in alternation;
// after the table their ratios are printed with the goals.
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/net_frame/BenchPayload.h"
#include "bench/net_frame/BenchProtocol.h"
#include "bench/support/MeasureAgainst.h"
#include "net/engine/CBinaryConverter.h"
#include "net/engine/CCompressor.h"
#include "net/engine/CEncryptor.h"
#include "net/engine/CMessage.h"

using VRAX::Engine::NetworkCommon::CCompressor;
using VRAX::Engine::NetworkCommon::CEncryptor;
using VRAX::Engine::NetworkCommon::CMessage;
using VRAX::Engine::NetworkCommon::CProtocolMethodManager;

namespace {

void BareCompress(benchmark::State& state) {
    const auto data = BenchPayload(static_cast<std::size_t>(state.range(0)));
    std::vector<char> out(data.size());
    for (auto _ : state) {
        const int n = LZ4_compress_default(reinterpret_cast<const char*>(data.data()), out.data(),
                                           static_cast<int>(data.size()), static_cast<int>(out.size()));
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void EngineCompress(benchmark::State& state) {
    const auto data = BenchPayload(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CCompressor::Compress(data));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BareDecompress(benchmark::State& state) {
    const auto data = BenchPayload(static_cast<std::size_t>(state.range(0)));
    const auto block = CCompressor::Compress(data);
    std::vector<char> out(data.size());
    for (auto _ : state) {
        const int n = LZ4_decompress_safe(reinterpret_cast<const char*>(block.data() + 8), out.data(),
                                          static_cast<int>(block.size() - 8), static_cast<int>(out.size()));
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void EngineDecompress(benchmark::State& state) {
    const auto block = CCompressor::Compress(BenchPayload(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(CCompressor::Decompress(block));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// One bare cipher pass over `input` per call, as a careful caller of the library makes it: the key
// set up once, each message starting again from the zero IV.
std::function<void()> BareCipher(std::vector<std::uint8_t> input, bool encrypt) {
    static constexpr unsigned char kIv[16] = {};
    std::shared_ptr<EVP_CIPHER_CTX> context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    EVP_CipherInit_ex(context.get(), EVP_aes_192_cbc(), nullptr, BenchKey().data(), kIv, encrypt ? 1 : 0);
    auto in = std::make_shared<const std::vector<std::uint8_t>>(std::move(input));
    auto out = std::make_shared<std::vector<std::uint8_t>>(in->size() + 16);
    return [context, in, out, encrypt] {
        int written = 0;
        int last = 0;
        EVP_CipherInit_ex(context.get(), nullptr, nullptr, nullptr, kIv, encrypt ? 1 : 0);
        EVP_CipherUpdate(context.get(), out->data(), &written, in->data(), static_cast<int>(in->size()));
        EVP_CipherFinal_ex(context.get(), out->data() + written, &last);
        benchmark::DoNotOptimize(out->data());
    };
}

void BareCipherBench(benchmark::State& state, bool encrypt) {
    const auto data = BenchPayload(static_cast<std::size_t>(state.range(0)));
    const std::function<void()> call =
        BareCipher(encrypt ? data : CEncryptor::Encrypt(BenchKey(), data), encrypt);
    for (auto _ : state)
        call();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BareEncrypt(benchmark::State& state) {
    BareCipherBench(state, true);
}

void BareDecrypt(benchmark::State& state) {
    BareCipherBench(state, false);
}

void EngineDecrypt(benchmark::State& state) {
    const auto data = CEncryptor::Encrypt(BenchKey(), BenchPayload(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(CEncryptor::Decrypt(BenchKey(), data));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void EngineEncrypt(benchmark::State& state) {
    const auto data = BenchPayload(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CEncryptor::Encrypt(BenchKey(), data));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BareCopy(benchmark::State& state) {
    const auto data = BenchPayload(static_cast<std::size_t>(state.range(0)));
    std::vector<std::uint8_t> out(data.size() + 17);
    for (auto _ : state) {
        std::memcpy(out.data() + 17, data.data(), data.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// A blob message whose encoded form has exactly `size` bytes (null flag, count, bytes).
template <class M>
M BlobOf(std::int64_t size) {
    M message;
    message.Bytes = BenchPayload(static_cast<std::size_t>(size) - 5);
    return message;
}

// Received frames as the socket hands them over: a buffer of its own for each frame, which the frame
// (or a bare caller) takes over and lets go. Filling them is the socket's work, so it is done between
// the timed calls.
class ReceivedBuffers {
public:
    ReceivedBuffers(std::vector<std::uint8_t> wire, std::size_t count)
        : m_Wire(std::move(wire)), m_Buffers(count) {
        Refill();
    }

    void Refill() {
        for (std::vector<std::uint8_t>& buffer : m_Buffers)
            buffer.assign(m_Wire.begin(), m_Wire.end());
        m_Next = 0;
    }
    [[nodiscard]] bool UsedUp() const { return m_Next == m_Buffers.size(); }
    std::vector<std::uint8_t>&& Next() { return std::move(m_Buffers[m_Next++]); }

private:
    std::vector<std::uint8_t> m_Wire;
    std::vector<std::vector<std::uint8_t>> m_Buffers;
    std::size_t m_Next = 0;
};

// The wire form of `message` as it arrives.
template <class M>
std::vector<std::uint8_t> WireOf(const M& message) {
    CMessage sent;
    sent.FromProtocolData(&message, BenchKey());
    return sent.ToArray();
}

// Send path: message object to the wire bytes that the socket writes.
template <class M>
void SendOne(const M& message) {
    CMessage frame;
    frame.FromProtocolData(&message, BenchKey());
    frame.SetSequenceNum(1);
    benchmark::DoNotOptimize(frame.Wire().data());
}

// Receive path: the socket's buffer to the message object, with the registry at hand as the client
// has it.
void ReceiveOne(ReceivedBuffers& received, const CProtocolMethodManager& registry,
                std::span<const std::uint8_t> key) {
    const CMessage frame(received.Next());
    benchmark::DoNotOptimize(frame.ToProtocolData(registry, key));
}

template <class M>
void SendFrame(benchmark::State& state) {
    const M message = BlobOf<M>(state.range(0));
    for (auto _ : state)
        SendOne(message);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

template <class M>
void ReceiveFrame(benchmark::State& state) {
    // As many buffers as the paired runs use per batch: more large ones at once would make their frees
    // hand memory back to the system, a cost the socket's one buffer at a time never has.
    ReceivedBuffers received(WireOf(BlobOf<M>(state.range(0))), state.range(0) <= 1024 ? 32 : 1);
    const CProtocolMethodManager& registry = *bench_protocol::InitializeBenchRegistry();
    const std::span<const std::uint8_t> key = BenchKey();
    for (auto _ : state) {
        if (received.UsedUp()) {
            state.PauseTiming();
            received.Refill();
            state.ResumeTiming();
        }
        ReceiveOne(received, registry, key);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void SendPlain(benchmark::State& state) {
    SendFrame<bench_protocol::PlainBlob>(state);
}
void SendCompressed(benchmark::State& state) {
    SendFrame<bench_protocol::CompressedBlob>(state);
}
void SendEncrypted(benchmark::State& state) {
    SendFrame<bench_protocol::EncryptedBlob>(state);
}
void ReceivePlain(benchmark::State& state) {
    ReceiveFrame<bench_protocol::PlainBlob>(state);
}
void ReceiveCompressed(benchmark::State& state) {
    ReceiveFrame<bench_protocol::CompressedBlob>(state);
}
void ReceiveEncrypted(benchmark::State& state) {
    ReceiveFrame<bench_protocol::EncryptedBlob>(state);
}

// One call of a named operation on `size` bytes, its inputs prepared once: the bare library calls and
// the engine's paths that the goals compare. A receive also has the untimed step that hands it the
// next `batch` received buffers. The bare calls work on the very bytes that the engine's frames carry:
// they compress and encrypt the encoded message, and decompress and decrypt the data of its frame.
struct Operation {
    std::function<void()> Call;
    std::function<void()> Prepare = [] {};
};

// The encoded form of the blob message that the engine's frames carry.
template <class M>
std::vector<std::uint8_t> EncodedOf(std::size_t size) {
    return VRAX::Engine::NetworkCommon::CBinaryConverter::Serialize(
        BlobOf<M>(static_cast<std::int64_t>(size)));
}

// The data part of the frame of the blob message, as it travels.
template <class M>
std::vector<std::uint8_t> FrameDataOf(std::size_t size) {
    const std::vector<std::uint8_t> wire = WireOf(BlobOf<M>(static_cast<std::int64_t>(size)));
    return {wire.begin() + CMessage::FrameOverhead, wire.end()};
}

// The data part of a frame's wire form.
std::span<const std::uint8_t> DataOfWire(std::span<const std::uint8_t> wire) {
    return wire.subspan(CMessage::FrameOverhead);
}

// The bare LZ4 call on the block of the compressed frame, into a buffer of its declared length.
int BareDecompressInto(std::span<const std::uint8_t> block, std::vector<std::uint8_t>& out) {
    return LZ4_decompress_safe(reinterpret_cast<const char*>(block.data() + CCompressor::HeaderSize),
                               reinterpret_cast<char*>(out.data()),
                               static_cast<int>(block.size() - CCompressor::HeaderSize),
                               static_cast<int>(out.size()));
}

// One bare decryption of the data of each received frame, the cipher text `length` bytes long, as
// BareCipher makes it.
std::function<void()> BareCipherOfReceived(const std::shared_ptr<ReceivedBuffers>& received,
                                           std::size_t length) {
    static constexpr unsigned char kIv[16] = {};
    std::shared_ptr<EVP_CIPHER_CTX> context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    EVP_CipherInit_ex(context.get(), EVP_aes_192_cbc(), nullptr, BenchKey().data(), kIv, 0);
    auto out = std::make_shared<std::vector<std::uint8_t>>(length + 16);
    return [context, received, out, length] {
        const std::vector<std::uint8_t> buffer = received->Next();
        int written = 0;
        int last = 0;
        EVP_CipherInit_ex(context.get(), nullptr, nullptr, nullptr, kIv, 0);
        EVP_CipherUpdate(context.get(), out->data(), &written, buffer.data() + CMessage::FrameOverhead,
                         static_cast<int>(length));
        EVP_CipherFinal_ex(context.get(), out->data() + written, &last);
        benchmark::DoNotOptimize(out->data());
    };
}

Operation MakeOperation(const std::string& name, std::size_t size, int batch) {
    using bench_protocol::CompressedBlob;
    using bench_protocol::EncryptedBlob;
    if (name == "BareCompress") {
        const auto data = std::make_shared<const std::vector<std::uint8_t>>(EncodedOf<CompressedBlob>(size));
        auto out = std::make_shared<std::vector<std::uint8_t>>(data->size());
        return {[data, out] {
            benchmark::DoNotOptimize(LZ4_compress_default(
                reinterpret_cast<const char*>(data->data()), reinterpret_cast<char*>(out->data()),
                static_cast<int>(data->size()), static_cast<int>(data->size())));
        }};
    }
    // The bare receives take the same received buffers as the engine's and let them go as it does:
    // one LZ4 or cipher call on the frame's data, into a buffer kept from call to call.
    if (name == "BareDecompress") {
        auto received = std::make_shared<ReceivedBuffers>(WireOf(BlobOf<CompressedBlob>(size)), batch);
        auto out = std::make_shared<std::vector<std::uint8_t>>(
            CCompressor::DecompressedSize(FrameDataOf<CompressedBlob>(size)));
        return {[received, out] {
                    const std::vector<std::uint8_t> buffer = received->Next();
                    benchmark::DoNotOptimize(BareDecompressInto(DataOfWire(buffer), *out));
                },
                [received] { received->Refill(); }};
    }
    if (name == "BareEncrypt") return {BareCipher(EncodedOf<EncryptedBlob>(size), true)};
    if (name == "BareDecrypt") {
        auto received = std::make_shared<ReceivedBuffers>(WireOf(BlobOf<EncryptedBlob>(size)), batch);
        return {BareCipherOfReceived(received, FrameDataOf<EncryptedBlob>(size).size()),
                [received] { received->Refill(); }};
    }
    auto send = [size](auto message) {
        auto m =
            std::make_shared<decltype(message)>(BlobOf<decltype(message)>(static_cast<std::int64_t>(size)));
        return Operation{[m] { SendOne(*m); }};
    };
    auto receive = [size, batch](auto message) {
        auto received = std::make_shared<ReceivedBuffers>(
            WireOf(BlobOf<decltype(message)>(static_cast<std::int64_t>(size))),
            static_cast<std::size_t>(batch));
        const CProtocolMethodManager* registry = bench_protocol::InitializeBenchRegistry().get();
        const std::span<const std::uint8_t> key = BenchKey();
        return Operation{[received, registry, key] { ReceiveOne(*received, *registry, key); },
                         [received] { received->Refill(); }};
    };
    if (name == "SendCompressed") return send(CompressedBlob{});
    if (name == "SendEncrypted") return send(EncryptedBlob{});
    if (name == "ReceiveCompressed") return receive(CompressedBlob{});
    if (name == "ReceiveEncrypted") return receive(EncryptedBlob{});
    std::fprintf(stderr, "bench: no operation %s\n", name.c_str());
    std::exit(1);
}

// Stops the bench when a paired receive and its bare calls do not give the same bytes: the decoded
// message's list must be the bare call's output after the encoded message's null flag and count.
template <class M>
void CheckSameReceive(std::size_t size, const std::vector<std::uint8_t>& bare) {
    ReceivedBuffers received(WireOf(BlobOf<M>(static_cast<std::int64_t>(size))), 1);
    const CMessage frame(received.Next());
    const auto object = frame.ToProtocolData(*bench_protocol::InitializeBenchRegistry(), BenchKey());
    const auto* message = dynamic_cast<const M*>(object.get());
    const std::vector<std::uint8_t> encoded = EncodedOf<M>(size);
    if (message == nullptr || bare != encoded ||
        !std::equal(message->Bytes.begin(), message->Bytes.end(), encoded.begin() + 5, encoded.end())) {
        std::fprintf(stderr, "bench: the receive of %zu bytes and its bare calls differ\n", size);
        std::exit(1);
    }
}

void CheckSameWork(std::size_t size) {
    const std::vector<std::uint8_t> block = FrameDataOf<bench_protocol::CompressedBlob>(size);
    std::vector<std::uint8_t> decompressed(CCompressor::DecompressedSize(block));
    if (BareDecompressInto(block, decompressed) != static_cast<int>(decompressed.size()))
        decompressed.clear();
    CheckSameReceive<bench_protocol::CompressedBlob>(size, decompressed);
    CheckSameReceive<bench_protocol::EncryptedBlob>(
        size, CEncryptor::Decrypt(BenchKey(), FrameDataOf<bench_protocol::EncryptedBlob>(size)));
}

// Keeps the paired ratios, to print them with their goals after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (auto it = run.counters.find("x_bare"); it != run.counters.end())
                m_Ratios[run.benchmark_name()] = it->second;
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        std::printf(
            "\nthe engine's framing over the bare library calls on the same bytes, timed side by side "
            "(medians; 1.00 = no overhead)\n");
        for (const BenchPair& pair : BenchPairs()) {
            for (const char* size : {"1024", "65536"}) {
                const auto it = m_Ratios.find("Paired/" + pair.Engine + "/" + size);
                if (it == m_Ratios.end()) continue;
                std::printf("  %-20s over %-16s %6s B: %6.2f  (goal %.2f: %s)\n", pair.Engine.c_str(),
                            pair.Bare.c_str(), size, it->second, pair.Goal,
                            it->second <= pair.Goal ? "met" : "NOT met");
            }
        }
    }

private:
    std::map<std::string, double> m_Ratios;
};

}  // namespace

BENCHMARK(BareCopy)->Arg(1024)->Arg(65536);
BENCHMARK(SendPlain)->Arg(1024)->Arg(65536);
BENCHMARK(SendCompressed)->Arg(1024)->Arg(65536);
BENCHMARK(SendEncrypted)->Arg(1024)->Arg(65536);
BENCHMARK(ReceivePlain)->Arg(1024)->Arg(65536);
BENCHMARK(ReceiveCompressed)->Arg(1024)->Arg(65536);
BENCHMARK(ReceiveEncrypted)->Arg(1024)->Arg(65536);
BENCHMARK(BareCompress)->Arg(1024)->Arg(65536);
BENCHMARK(EngineCompress)->Arg(1024)->Arg(65536);
BENCHMARK(BareDecompress)->Arg(1024)->Arg(65536);
BENCHMARK(EngineDecompress)->Arg(1024)->Arg(65536);
BENCHMARK(BareEncrypt)->Arg(1024)->Arg(65536);
BENCHMARK(EngineEncrypt)->Arg(1024)->Arg(65536);
BENCHMARK(BareDecrypt)->Arg(1024)->Arg(65536);
BENCHMARK(EngineDecrypt)->Arg(1024)->Arg(65536);

int main(int argc, char** argv) {
    (void)bench_protocol::InitializeBenchRegistry();
    for (const std::size_t size : {std::size_t{1024}, std::size_t{65536}})
        CheckSameWork(size);
    for (const BenchPair& pair : BenchPairs()) {
        for (const std::size_t size : {std::size_t{1024}, std::size_t{65536}}) {
            const int batch = size <= 1024 ? 32 : 1;
            const Operation bare = MakeOperation(pair.Bare, size, batch);
            const Operation engine = MakeOperation(pair.Engine, size, batch);
            benchmark::RegisterBenchmark(("Paired/" + pair.Engine + "/" + std::to_string(size)).c_str(),
                                         [bare, engine, batch](benchmark::State& state) {
                                             benchsupport::MeasurePaired(state, batch, "x_bare", bare.Call,
                                                                         engine.Call, bare.Prepare,
                                                                         engine.Prepare);
                                         });
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
