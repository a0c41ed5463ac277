/*
 * Maps the handshake's size code to a bit count before the base class is built, so choosing the
 * group, refusing a bad size, making the key pair and deriving the shared key all stay in
 * CDiffieHellman.
 */
#include "net/engine/CCryptographicKey.h"

namespace VRAX::Engine::NetworkCommon {

int CCryptographicKey::BitsOf(ECryptographicKeySize keySize) {
    switch (keySize) {
        case ECryptographicKeySize::KS1024:
            return 1024;
        case ECryptographicKeySize::KS512:
            return 512;
        case ECryptographicKeySize::KS256:
            return 256;
    }
    return static_cast<int>(keySize);
}

CCryptographicKey::CCryptographicKey(ECryptographicKeySize keySize) : CDiffieHellman(BitsOf(keySize)) {}

CCryptographicKey::CCryptographicKey(ECryptographicKeySize keySize,
                                     std::span<const std::uint8_t> privateValue)
    : CDiffieHellman(BitsOf(keySize), privateValue) {}

}  // namespace VRAX::Engine::NetworkCommon
