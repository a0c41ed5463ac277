#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "net/protocol/CResourceRequestInfo.h"
#include "net/protocol/CResultResourceServer.h"

namespace VRAX::Engine::NetworkCommon {

// Where and how the resource-server check is made. The pass phrase is shared with the resource
// server; it is a credential of sorts and is never written to a log or an error text.
struct CResourceCheckSettings {
    static constexpr std::string_view DefaultPassPhrase = "Pq7Lr2Vx9Kd4Wm6T";

    std::string Url;  // https address of the check page, ending in "CheckClient.aspx"
    std::string PassPhrase = std::string(DefaultPassPhrase);
    std::string CaFile;  // trusted CA certificates (PEM file); empty: the system's store
    std::string CaPem;   // trusted CA certificates as PEM text; used instead of CaFile when set
    long ConnectTimeoutMs = 10000;
    long TimeoutMs = 30000;  // the whole exchange; the call blocks the title phase meanwhile
    std::size_t MaxAnswerBytes = 1024 * 1024;
    // Called over and over while the exchange waits for the server, instead of sleeping in the
    // network library: for a caller whose own loop serves the check (a whole match in one process).
    std::function<void()> WhileWaiting;
};

// The start-up question to the resource server: one HTTPS form POST of "MSG=" and the encrypted
// JSON request, answered with the encrypted JSON of the result.
class CResourceServerCheck {
public:
    using ExceptionHandler = std::function<void(const std::exception&)>;
    using ResultHandler = std::function<void(const CResultResourceServer&)>;

    // Runs the exchange on the caller's thread. `onResult` is called exactly once, after
    // `onException` when a step failed; every failure ends in ErrorCode INVALID with the other fields
    // at their defaults. Nothing escapes the call.
    static void Check(const CResourceCheckSettings& settings,
                      const Osvek::NetworkCommon::CResourceRequestInfo& request,
                      const ExceptionHandler& onException, const ResultHandler& onResult);

    // The request body: "MSG=" and the Base64 text as produced (not percent-encoded).
    static std::string RequestBody(const Osvek::NetworkCommon::CResourceRequestInfo& request,
                                   std::string_view passPhrase);

    // Decrypts and maps an answer body. An empty body or one that is not a JSON object gives
    // INVALID; a body that cannot be decrypted or does not fit the result throws.
    static CResultResourceServer ReadAnswer(std::string_view body, std::string_view passPhrase);
};

}  // namespace VRAX::Engine::NetworkCommon
