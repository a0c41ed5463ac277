// Feeds arbitrary bytes to both ends of the resource-server check: the first byte chooses the reader.
// 0: the client reading an answer body as it arrives; 1: the client reading an answer whose decrypted
// JSON is the input (deep nesting included); 2: the local resource server's intake of a request body;
// 3: the server's intake of a request whose decrypted JSON is the input. A refused input is an INVALID
// result or a reported failure, never a crash; the server always answers with a body the client reads.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "net/engine/CEncryptor.h"
#include "net/protocol/CResourceServerCheck.h"
#include "servers/resource/CResourceServer.h"

using VRAX::Engine::NetworkCommon::CEncryptor;
using VRAX::Engine::NetworkCommon::CResourceCheckSettings;
using VRAX::Engine::NetworkCommon::CResourceServerCheck;
using VRAX::Engine::NetworkCommon::EResourceErrorCode;

namespace {

constexpr std::string_view kPhrase = CResourceCheckSettings::DefaultPassPhrase;

servers::resource::CResourceServer& Server() {
    static servers::resource::CResourceServer server{servers::resource::CResourceServerSettings{}};
    return server;
}

void ReadAnswer(const std::string& body) {
    try {
        (void)CResourceServerCheck::ReadAnswer(body, kPhrase);
    } catch (const std::exception&) {
        // a reported failure: the check answers INVALID after the exception handler
    }
}

void ServerAnswers(const std::string& body) {
    const std::string answer = Server().Answer(body);
    // Whatever came in, the answer is one the client reads without a failure.
    try {
        (void)CResourceServerCheck::ReadAnswer(answer, kPhrase);
    } catch (const std::exception&) {
        std::abort();
    }
    if (Server().RequestTexts().size() > servers::resource::CResourceServerSettings{}.RequestTextsKept)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4) {
        case 0:
            ReadAnswer(rest);
            break;
        case 1:
            ReadAnswer(CEncryptor::Encrypt(rest, kPhrase));
            break;
        case 2:
            ServerAnswers(rest);
            break;
        case 3:
            ServerAnswers("MSG=" + CEncryptor::Encrypt(rest, kPhrase));
            break;
    }
    return 0;
}
