/*
 * Both directions of the cipher go through one OpenSSL routine, which checks the sizes, sets up a
 * new context for the call, feeds the whole input in one step and cuts the buffer to the bytes
 * produced. No state is kept between calls.
 */
#include "client/foundation/TripleDES.h"

#include <openssl/evp.h>

#include <climits>
#include <memory>

namespace client {

namespace {

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

std::optional<std::vector<std::uint8_t>> Run(bool encrypt, std::span<const std::uint8_t> key,
                                             std::span<const std::uint8_t> iv,
                                             std::span<const std::uint8_t> data) {
    if (key.size() != TripleDES::KeySize || iv.size() != TripleDES::BlockSize) return std::nullopt;
    // OpenSSL takes the length as an int and padding adds up to one block, so the limit leaves 8
    // bytes of room below INT_MAX.
    if (data.size() > static_cast<std::size_t>(INT_MAX) - TripleDES::BlockSize) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    if (EVP_CipherInit_ex(ctx.get(), EVP_des_ede3_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) !=
        1)
        return std::nullopt;
    // The spare block holds the padding: 16 bytes of input encrypt to 24.
    std::vector<std::uint8_t> out(data.size() + TripleDES::BlockSize);
    int written = 0;
    int finalWritten = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, data.data(), static_cast<int>(data.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + written, &finalWritten) != 1)
        return std::nullopt;
    // The update holds back what does not fill a block and the final step writes it with the
    // padding: 13 plain bytes give 8 + 8 = 16.
    out.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(finalWritten));
    return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> TripleDES::Encrypt(std::span<const std::uint8_t> key,
                                                            std::span<const std::uint8_t> iv,
                                                            std::span<const std::uint8_t> data) const {
    return Run(true, key, iv, data);
}

std::optional<std::vector<std::uint8_t>> TripleDES::Decrypt(std::span<const std::uint8_t> key,
                                                            std::span<const std::uint8_t> iv,
                                                            std::span<const std::uint8_t> data) const {
    return Run(false, key, iv, data);
}

}  // namespace client
