// Cost of framing a 1 KiB and a 64 KiB message (encode, then compress or encrypt, into the wire form
// the socket sends; and back, from the buffer the socket hands over, to the message object) and of
// the frame's compression, encryption and decryption steps, beside the bare liblz4 and OpenSSL calls
// on the same bytes. The paired benchmarks time each framing path and its bare calls in alternation;
// after the table their ratios are printed with the goals.
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <openssl/evp.h>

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
// takes over. Filling them is the socket's work (the bare caller's bytes are at hand too), so it is
// done between the timed calls.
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

// Receive path: the socket's buffer to the message object.
void ReceiveOne(ReceivedBuffers& received) {
    const CMessage frame(received.Next());
    benchmark::DoNotOptimize(frame.ToProtocolData(*bench_protocol::InitializeBenchRegistry(), BenchKey()));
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
    for (auto _ : state) {
        if (received.UsedUp()) {
            state.PauseTiming();
            received.Refill();
            state.ResumeTiming();
        }
        ReceiveOne(received);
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
// next `batch` received buffers.
struct Operation {
    std::function<void()> Call;
    std::function<void()> Prepare = [] {};
};

Operation MakeOperation(const std::string& name, std::size_t size, int batch) {
    const auto data = std::make_shared<const std::vector<std::uint8_t>>(BenchPayload(size));
    auto out = std::make_shared<std::vector<std::uint8_t>>(size + 64);
    if (name == "BareCompress")
        return {[data, out] {
            benchmark::DoNotOptimize(LZ4_compress_default(
                reinterpret_cast<const char*>(data->data()), reinterpret_cast<char*>(out->data()),
                static_cast<int>(data->size()), static_cast<int>(data->size())));
        }};
    if (name == "BareDecompress") {
        const auto block = std::make_shared<const std::vector<std::uint8_t>>(CCompressor::Compress(*data));
        return {[block, out, size] {
            benchmark::DoNotOptimize(LZ4_decompress_safe(
                reinterpret_cast<const char*>(block->data() + 8), reinterpret_cast<char*>(out->data()),
                static_cast<int>(block->size() - 8), static_cast<int>(size)));
        }};
    }
    if (name == "BareEncrypt" || name == "BareDecrypt") {
        const bool encrypt = name == "BareEncrypt";
        return {BareCipher(encrypt ? *data : CEncryptor::Encrypt(BenchKey(), *data), encrypt)};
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
        return Operation{[received] { ReceiveOne(*received); }, [received] { received->Refill(); }};
    };
    if (name == "SendCompressed") return send(bench_protocol::CompressedBlob{});
    if (name == "SendEncrypted") return send(bench_protocol::EncryptedBlob{});
    if (name == "ReceiveCompressed") return receive(bench_protocol::CompressedBlob{});
    if (name == "ReceiveEncrypted") return receive(bench_protocol::EncryptedBlob{});
    std::fprintf(stderr, "bench: no operation %s\n", name.c_str());
    std::exit(1);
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
    for (const BenchPair& pair : BenchPairs()) {
        for (const std::size_t size : {std::size_t{1024}, std::size_t{65536}}) {
            const int batch = size <= 1024 ? 32 : 1;
            const Operation bare = MakeOperation(pair.Bare, size, batch);
            const Operation engine = MakeOperation(pair.Engine, size, batch);
            benchmark::RegisterBenchmark(("Paired/" + pair.Engine + "/" + std::to_string(size)).c_str(),
                                         [bare, engine, batch](benchmark::State& state) {
                                             benchsupport::MeasurePaired(state, batch, "x_bare", bare.Call,
                                                                         engine.Call, engine.Prepare);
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
