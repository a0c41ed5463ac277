#pragma once

#include <span>

#include "net/engine/CDiffieHellman.h"

namespace VRAX::Engine::NetworkCommon {

// The key pair of one connection attempt, made from the handshake's size code.
class CCryptographicKey : public CDiffieHellman {
public:
    // KS1024 -> 1024, KS512 -> 512, KS256 -> 256 bits; an undeclared code is passed on as its own
    // number, which the group choice then rejects.
    explicit CCryptographicKey(ECryptographicKeySize keySize);

    // The same as DeriveSharedKey.
    void GenerateSharedKey(std::span<const std::uint8_t> clientPublicKey) {
        DeriveSharedKey(clientPublicKey);
    }

    static int BitsOf(ECryptographicKeySize keySize);

private:
    // A fixed private value, for test vectors only (see CDiffieHellman).
    CCryptographicKey(ECryptographicKeySize keySize, std::span<const std::uint8_t> privateValue);
    friend struct KeyAgreementTestAccess;
};

}  // namespace VRAX::Engine::NetworkCommon
