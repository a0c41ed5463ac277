// Cost of framing a 1 KiB and a 64 KiB message (encode, then compress or encrypt, then the wire form;
// and back) and of the frame's compression, encryption and decryption steps, beside the bare liblz4
// and OpenSSL calls on the same bytes. After the table, every engine benchmark is printed as a ratio of its time
// over the bare call it builds on, measured in the same run.
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/net_frame/BenchPayload.h"
#include "bench/net_frame/BenchProtocol.h"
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

void BareEncrypt(benchmark::State& state) {
    const auto data = BenchPayload(static_cast<std::size_t>(state.range(0)));
    std::vector<std::uint8_t> out(data.size() + 16);
    static constexpr unsigned char kIv[16] = {};
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int written = 0;
        int last = 0;
        EVP_EncryptInit_ex(context, EVP_aes_192_cbc(), nullptr, BenchKey().data(), kIv);
        EVP_EncryptUpdate(context, out.data(), &written, data.data(), static_cast<int>(data.size()));
        EVP_EncryptFinal_ex(context, out.data() + written, &last);
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(context);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BareDecrypt(benchmark::State& state) {
    const auto data = CEncryptor::Encrypt(BenchKey(), BenchPayload(static_cast<std::size_t>(state.range(0))));
    std::vector<std::uint8_t> out(data.size());
    static constexpr unsigned char kIv[16] = {};
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int written = 0;
        int last = 0;
        EVP_DecryptInit_ex(context, EVP_aes_192_cbc(), nullptr, BenchKey().data(), kIv);
        EVP_DecryptUpdate(context, out.data(), &written, data.data(), static_cast<int>(data.size()));
        EVP_DecryptFinal_ex(context, out.data() + written, &last);
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(context);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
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

// Send path: message object to wire bytes.
template <class M>
void SendFrame(benchmark::State& state) {
    const M message = BlobOf<M>(state.range(0));
    for (auto _ : state) {
        CMessage frame;
        frame.FromProtocolData(&message, BenchKey());
        frame.SetSequenceNum(1);
        benchmark::DoNotOptimize(frame.ToArray());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// Receive path: wire bytes to message object.
template <class M>
void ReceiveFrame(benchmark::State& state) {
    const M message = BlobOf<M>(state.range(0));
    CMessage sent;
    sent.FromProtocolData(&message, BenchKey());
    const std::vector<std::uint8_t> wire = sent.ToArray();
    for (auto _ : state) {
        const CMessage frame(wire);
        benchmark::DoNotOptimize(frame.ToProtocolData(BenchKey()));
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

// Collects the time per iteration of every run, then prints each engine/bare pair as a ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_Ns[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        std::printf(
            "\nratios to the bare library call on the same bytes (lower is better, 1.00 = no overhead)\n");
        for (const BenchPair& pair : BenchPairs()) {
            for (const char* size : {"1024", "65536"}) {
                const auto e = m_Ns.find(pair.Engine + "/" + size);
                const auto b = m_Ns.find(pair.Bare + "/" + size);
                if (e == m_Ns.end() || b == m_Ns.end() || b->second <= 0) continue;
                const double ratio = e->second / b->second;
                std::printf("  %-28s over %-16s %6s B: %6.2f", pair.Engine.c_str(), pair.Bare.c_str(), size,
                            ratio);
                if (pair.Goal > 0) std::printf("  (goal %.2f: %s)", pair.Goal, ratio <= pair.Goal ? "met" : "NOT met");
                std::printf("\n");
            }
        }
    }

private:
    std::map<std::string, double> m_Ns;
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
    bench_protocol::InitializeBenchRegistry();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
