#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Bytes shaped like encoded game messages: records of a null flag, small integers and short names,
// so that LZ4 finds about as much to remove as in a real bulk message.
inline std::vector<std::uint8_t> BenchPayload(std::size_t size) {
    std::vector<std::uint8_t> data;
    data.reserve(size);
    std::uint32_t state = 12345;
    while (data.size() < size) {
        state = state * 1103515245u + 12345u;
        const std::uint8_t record[] = {0x00, static_cast<std::uint8_t>(state >> 24),
                                       0x00, 0x00,
                                       0x00, 0x01,
                                       0x04, 0x00,
                                       0x00, 0x00,
                                       'n',  'a',
                                       'm',  static_cast<std::uint8_t>('0' + (state >> 28))};
        for (std::uint8_t b : record) {
            if (data.size() == size) break;
            data.push_back(b);
        }
    }
    return data;
}

// The AES-192 key size that the game's 256-bit key agreement gives.
inline const std::vector<std::uint8_t>& BenchKey() {
    static const std::vector<std::uint8_t> key(24, 0x42);
    return key;
}

// A framing path, the bare library benchmark it is compared with, and the most the ratio may be.
struct BenchPair {
    std::string Engine;
    std::string Bare;
    double Goal = 0;
};

inline const std::vector<BenchPair>& BenchPairs() {
    static const std::vector<BenchPair> pairs = {
        {"SendCompressed", "BareCompress", 1.1},
        {"SendEncrypted", "BareEncrypt", 1.2},
        {"ReceiveCompressed", "BareDecompress", 1.1},
        {"ReceiveEncrypted", "BareDecrypt", 1.2},
    };
    return pairs;
}
