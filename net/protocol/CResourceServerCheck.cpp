/*
 * Carries out one encrypted question and answer over HTTPS with libcurl. Check builds the form
 * body with RequestBody, sends it with Post and hands the returned text to ReadAnswer, using the
 * same pass phrase in both directions. The helpers in the unnamed namespace report trouble by
 * throwing or by a curl code that Post turns into an exception, and Check turns those exceptions
 * into an INVALID result. Nothing is kept between calls apart from libcurl's one-time global
 * set-up, which Post triggers before it creates a handle.
 */
#include "net/protocol/CResourceServerCheck.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <stdexcept>

#include "net/engine/CEncryptor.h"
#include "net/engine/JsonConvert.h"

namespace VRAX::Engine::NetworkCommon {

namespace {

using Utility::JsonConvert;

// The global set-up must be finished before a handle is created; call_once makes concurrent first
// callers wait for it and lets later calls pass straight through.
void InitialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlFree {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct AnswerBuffer {
    std::string body;
    std::size_t limit = 0;
    bool overflow = false;
};

// Curl may deliver the body in several pieces, so the limit is tested against the total. With a
// limit of 1048576 and 1048000 bytes held, a piece of 576 bytes is taken and one of 577 is refused
// whole.
std::size_t CollectAnswer(char* data, std::size_t size, std::size_t count, void* user) {
    auto* answer = static_cast<AnswerBuffer*>(user);
    const std::size_t bytes = size * count;
    if (answer->body.size() + bytes > answer->limit) {
        answer->overflow = true;
        return 0;  // makes curl stop with a write error
    }
    answer->body.append(data, bytes);
    return bytes;
}

// Curl reports a refused option only through its return code; if that were ignored, the transfer
// would run without the setting, for instance without the HTTPS restriction.
void Require(CURLcode code, const char* what) {
    if (code != CURLE_OK) throw std::runtime_error(std::string(what) + ": " + curl_easy_strerror(code));
}

// The transfer moved on by hand, with `whileWaiting` called between the library's steps: it never
// waits for the network itself. The transfer's own time-outs still bound it.
CURLcode PerformWhileWaiting(CURL* handle, const std::function<void()>& whileWaiting) {
    struct MultiFree {
        void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
    };
    std::unique_ptr<CURLM, MultiFree> multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), handle) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    // Starts at 1 so that the first step is made; curl then writes the number of unfinished
    // transfers, which is 0 once this single one has ended.
    for (int running = 1; running > 0;) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
        int left = 0;
        // The return code of curl_multi_perform covers only the multi handle; the transfer's own
        // outcome, such as a time-out, arrives as a message and has to be fetched here.
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &left))
            if (message->msg == CURLMSG_DONE) result = message->data.result;
        if (running > 0) whileWaiting();
    }
    // Detached before the multi handle is destroyed; the easy handle still belongs to Post, which
    // reads the HTTP status from it afterwards.
    curl_multi_remove_handle(multi.get(), handle);
    return result;
}

// Posts the body and returns the answer text; throws on transport failures and HTTP error statuses.
std::string Post(const CResourceCheckSettings& settings, const std::string& body) {
    InitialiseCurl();
    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) throw std::runtime_error("resource check: cannot create an HTTP client");
    CURL* handle = curl.get();

    std::unique_ptr<curl_slist, SlistFree> headers(
        curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded"));
    // Curl keeps plain pointers to the answer, the error text, the header list and the body, so
    // all of them must outlive the transfer.
    AnswerBuffer answer;
    answer.limit = settings.MaxAnswerBytes;
    char errorText[CURL_ERROR_SIZE] = {};

    Require(curl_easy_setopt(handle, CURLOPT_URL, settings.Url.c_str()), "resource check URL");
    // The check is HTTPS only, and the answer must come from the page asked.
    Require(curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https"), "resource check protocols");
    Require(curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L), "resource check redirects");
    Require(curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L), "resource check verification");
    Require(curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L), "resource check verification");
    if (!settings.CaPem.empty()) {
        curl_blob blob{const_cast<char*>(settings.CaPem.data()), settings.CaPem.size(), CURL_BLOB_COPY};
        Require(curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &blob), "resource check CA");
    } else if (!settings.CaFile.empty()) {
        Require(curl_easy_setopt(handle, CURLOPT_CAINFO, settings.CaFile.c_str()), "resource check CA");
    }
    Require(curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, settings.ConnectTimeoutMs),
            "resource check time-out");
    Require(curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, settings.TimeoutMs), "resource check time-out");
    Require(curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L), "resource check signals");
    Require(curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get()), "resource check header");
    Require(curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.c_str()), "resource check body");
    Require(curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size())),
            "resource check body");
    Require(curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CollectAnswer), "resource check answer");
    Require(curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer), "resource check answer");
    Require(curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText), "resource check errors");

    const CURLcode result = settings.WhileWaiting ? PerformWhileWaiting(handle, settings.WhileWaiting)
                                                  : curl_easy_perform(handle);
    // Tested before the curl result, because a refused piece also surfaces there as a general
    // write error that would hide the real cause.
    if (answer.overflow) throw std::runtime_error("resource check: the answer exceeds the size limit");
    if (result != CURLE_OK) {
        std::string message = "resource check failed: ";
        message += curl_easy_strerror(result);
        if (errorText[0] != '\0') message += std::string(" (") + errorText + ")";
        throw std::runtime_error(message);
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // Curl counts a delivered error page as a successful transfer, so the status needs its own
    // test. A 302 throws because redirects are not followed; a 204 passes, and its empty body
    // becomes INVALID in ReadAnswer.
    if (status < 200 || status >= 300)
        throw std::runtime_error("resource check failed: HTTP status " + std::to_string(status));
    return std::move(answer.body);
}

// The code has to be set explicitly, since a default-constructed result says SUCCESS.
CResultResourceServer Invalid() {
    CResultResourceServer result;
    result.ErrorCode = EResourceErrorCode::INVALID;
    return result;
}

}  // namespace

std::string CResourceServerCheck::RequestBody(const Osvek::NetworkCommon::CResourceRequestInfo& request,
                                              std::string_view passPhrase) {
    return "MSG=" + CEncryptor::Encrypt(*JsonConvert::Serialize(request), passPhrase);
}

CResultResourceServer CResourceServerCheck::ReadAnswer(std::string_view body, std::string_view passPhrase) {
    if (body.empty()) return Invalid();
    const std::string json = CEncryptor::Decrypt(body, passPhrase);
    const auto parsed = JsonConvert::Parse(json);
    // Parse marks malformed text with a discarded value, while valid JSON of another kind, such as
    // an array, fails the object test.
    if (parsed.is_discarded() || !parsed.is_object()) return Invalid();
    CResultResourceServer result;
    JsonConvert::DeserializeImpl(parsed, result);
    return result;
}

void CResourceServerCheck::Check(const CResourceCheckSettings& settings,
                                 const Osvek::NetworkCommon::CResourceRequestInfo& request,
                                 const ExceptionHandler& onException, const ResultHandler& onResult) {
    CResultResourceServer result;
    try {
        result = ReadAnswer(Post(settings, RequestBody(request, settings.PassPhrase)), settings.PassPhrase);
    } catch (const std::exception& e) {
        // Replaces whatever the result held, so a failure in any step leaves the same INVALID
        // answer.
        result = Invalid();
        if (onException) {
            try {
                onException(e);
            } catch (...) {
                // A failing handler must not keep the result handler from being called.
            }
        }
    }
    if (onResult) onResult(result);
}

}  // namespace VRAX::Engine::NetworkCommon
