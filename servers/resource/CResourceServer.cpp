/*
 * Answers the client's check request over HTTPS. Start makes a TLS server from the PEM texts,
 * registers the POST handler, binds the port and only then serves, either on a thread of its own
 * or on the caller's loop. The handler collects the body under a size limit and passes it to
 * Answer, which takes the MSG field, decrypts it, checks that it parses, and returns the
 * configured result encrypted with the same pass phrase. The configured answer, the raw override
 * and the kept request texts are shared between the handler and the public setters and getters, so
 * m_Mutex guards them. Stop must end the serving before the server object is released.
 */
#include "servers/resource/CResourceServer.h"

#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <stdexcept>

#include "net/engine/CEncryptor.h"
#include "net/engine/JsonConvert.h"
#include "servers/content/CHttpConnections.h"

namespace servers::resource {

namespace {

using VRAX::Engine::NetworkCommon::CEncryptor;
using VRAX::Engine::NetworkCommon::CResultResourceServer;
using VRAX::Engine::NetworkCommon::EResourceErrorCode;
using VRAX::Engine::Utility::JsonConvert;

// Gives 0 to 15 for a hex digit in either case and -1 for anything else; FormField uses the
// negative value to tell a real escape from a plain '%'.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of a form field from a raw form body. The client sends its Base64 text without
// percent-encoding, so '+' must stay a '+' here (a standard form decoder would make it a space);
// percent escapes, as a standard encoder writes them, are decoded.
std::optional<std::string> FormField(std::string_view body, std::string_view name) {
    while (true) {
        // Without another '&', find returns npos and the minimum makes the pair run to the end of
        // the body.
        const std::size_t end = std::min(body.find('&'), body.size());
        const std::string_view pair = body.substr(0, end);
        // The '=' must follow the name directly, so looking for MSG passes over "MSGX=1" and a
        // bare "MSG". The first match wins.
        if (pair.size() > name.size() && pair.substr(0, name.size()) == name && pair[name.size()] == '=') {
            const std::string_view raw = pair.substr(name.size() + 1);
            std::string value;
            value.reserve(raw.size());
            for (std::size_t i = 0; i < raw.size(); ++i) {
                // Both digits must be present: "%2B" becomes 2 * 16 + 11 = 43, a '+', while "%zz"
                // or a '%' in the last two places stays as it is.
                if (raw[i] == '%' && i + 2 < raw.size() && HexDigit(raw[i + 1]) >= 0 &&
                    HexDigit(raw[i + 2]) >= 0) {
                    value += static_cast<char>(HexDigit(raw[i + 1]) * 16 + HexDigit(raw[i + 2]));
                    i += 2;
                } else {
                    value += raw[i];
                }
            }
            return value;
        }
        // The pair just checked was the last one. A body that ends in '&' leaves an empty rest,
        // which also ends here.
        if (end == body.size()) return std::nullopt;
        body.remove_prefix(end + 1);
    }
}

}  // namespace

std::unique_ptr<httplib::Server> MakeTlsServer(const std::string& certificatePem, const std::string& keyPem) {
    auto server = std::make_unique<httplib::SSLServer>([certificatePem, keyPem](SSL_CTX& context) {
        // A memory BIO reads the captured strings in place and remembers its position, so the
        // reads below take the leaf first and then the certificates after it.
        BIO* certificates = BIO_new_mem_buf(certificatePem.data(), static_cast<int>(certificatePem.size()));
        BIO* key = BIO_new_mem_buf(keyPem.data(), static_cast<int>(keyPem.size()));
        bool ok = certificates != nullptr && key != nullptr;
        if (ok) {
            X509* leaf = PEM_read_bio_X509(certificates, nullptr, nullptr, nullptr);
            ok = leaf != nullptr && SSL_CTX_use_certificate(&context, leaf) == 1;
            // SSL_CTX_use_certificate takes its own reference, so the local one is released either
            // way; freeing null does nothing.
            X509_free(leaf);
            while (ok) {  // the rest of the chain, if any
                X509* next = PEM_read_bio_X509(certificates, nullptr, nullptr, nullptr);
                if (next == nullptr) break;
                // Unlike the leaf, a chain certificate passes to the context when this succeeds,
                // so it is freed here only on failure.
                if (SSL_CTX_add0_chain_cert(&context, next) != 1) {
                    X509_free(next);
                    ok = false;
                }
            }
            EVP_PKEY* privateKey = PEM_read_bio_PrivateKey(key, nullptr, nullptr, nullptr);
            // The key must also belong to the leaf certificate. This can only be checked once both
            // are in the context.
            ok = ok && privateKey != nullptr && SSL_CTX_use_PrivateKey(&context, privateKey) == 1 &&
                 SSL_CTX_check_private_key(&context) == 1;
            EVP_PKEY_free(privateKey);
            SSL_CTX_set_min_proto_version(&context, TLS1_2_VERSION);
        }
        BIO_free(certificates);
        BIO_free(key);
        return ok;
    });
    // The setup callback runs inside the SSLServer constructor and cannot report why it failed;
    // its false result shows up here as an invalid server.
    if (!server->is_valid()) throw std::runtime_error("the TLS certificate or key is not usable");
    return server;
}

CResourceServer::CResourceServer(CResourceServerSettings settings) : m_Settings(std::move(settings)) {}

CResourceServer::~CResourceServer() {
    Stop();
}

void CResourceServer::Start() {
    // A second Start while serving changes nothing.
    if (m_Server) return;
    try {
        m_Server = MakeTlsServer(m_Settings.CertificatePem, m_Settings.PrivateKeyPem);
    } catch (const std::runtime_error&) {
        throw std::runtime_error("resource server: the certificate or key is not usable");
    }
    // Stays null when the server runs on its own thread. Otherwise it points at the object
    // m_Server owns, to reach the calls that httplib::Server does not have.
    content::CHttpConnections* onLoop = nullptr;
    if (m_Settings.Loop != nullptr) {
        // The loop's connection layer serves with the TLS context of the server just made, within
        // the bounds that server keeps: the same quiet times, and room for the largest check.
        content::CHttpConnectionLimits limits;
        // 16 KiB above the 64 KiB body limit set below, so that a body of the largest size still
        // fits together with the rest of its request.
        limits.MaxRequestBytes = 80 * 1024;
        limits.RequestDeadline = std::chrono::seconds(10);
        limits.ReadTimeout = std::chrono::seconds(10);
        limits.KeepAliveTimeout = std::chrono::seconds(5);
        limits.WriteTimeout = std::chrono::seconds(10);
        auto connections = std::make_unique<content::CHttpConnections>(
            limits, static_cast<httplib::SSLServer&>(*m_Server).ssl_context());
        onLoop = connections.get();
        m_Server = std::move(connections);
    }
    // A check request is a few hundred bytes; refuse anything far larger before reading it.
    m_Server->set_payload_max_length(64 * 1024);
    m_Server->set_read_timeout(10, 0);
    m_Server->set_write_timeout(10, 0);
    m_Server->Post("/CheckClient.aspx", [this](const httplib::Request&, httplib::Response& response,
                                               const httplib::ContentReader& reader) {
        // The payload limit covers declared lengths only; a chunked body is counted while it is read.
        constexpr std::size_t kMaxBody = 64 * 1024;
        std::string body;
        // A body of exactly 65536 bytes passes and one byte more stops the reader, which then
        // returns false.
        const bool whole = reader([&body](const char* data, std::size_t length) {
            if (body.size() + length > kMaxBody) return false;
            body.append(data, length);
            return true;
        });
        if (!whole) {
            response.status = 413;
            // The rest of the refused body may still be on its way, so the connection cannot be
            // reused for another request.
            response.set_header("Connection", "close");
            return;
        }
        response.set_content(Answer(body), "text/plain; charset=utf-8");
    });

    if (onLoop != nullptr)
        m_Port = onLoop->Listen(m_Settings.Host, m_Settings.Port);
    else
        m_Port = m_Settings.Port == 0
                     ? m_Server->bind_to_any_port(m_Settings.Host)
                     : (m_Server->bind_to_port(m_Settings.Host, m_Settings.Port) ? m_Settings.Port : -1);
    // Failed binds end up as -1 on the httplib paths. Dropping the server lets a later Start try
    // again.
    if (m_Port <= 0) {
        m_Server.reset();
        throw std::runtime_error("resource server: cannot bind " + m_Settings.Host);
    }
    if (onLoop != nullptr) return onLoop->ServeOn(*m_Settings.Loop);
    // The thread holds a plain pointer, so m_Server must outlive it; Stop joins before it resets.
    m_Thread = std::thread([server = m_Server.get()] { server->listen_after_bind(); });
}

void CResourceServer::Stop() {
    if (!m_Server) return;
    // The type of the server object tells which way Start took. Calling Stop again, or without a
    // Start, returns above.
    if (auto* onLoop = dynamic_cast<content::CHttpConnections*>(m_Server.get()))
        onLoop->Shutdown();
    else
        m_Server->stop();
    if (m_Thread.joinable()) m_Thread.join();
    m_Server.reset();
}

std::string CResourceServer::CheckUrl(const std::string& host) const {
    // The port is the one really bound, also when the settings asked for 0; before Start it is
    // still 0.
    return "https://" + (host.empty() ? m_Settings.Host : host) + ":" + std::to_string(m_Port) +
           "/CheckClient.aspx";
}

void CResourceServer::SetAnswer(const CResultResourceServer& answer) {
    // The new answer applies from the next call of Answer; one already being built keeps its own
    // copy.
    std::lock_guard lock(m_Mutex);
    m_Settings.Answer = answer;
}

void CResourceServer::SetRawAnswerBody(std::optional<std::string> body) {
    // An empty optional brings the encrypted answer back.
    std::lock_guard lock(m_Mutex);
    m_RawAnswerBody = std::move(body);
}

std::vector<std::string> CResourceServer::RequestTexts() const {
    std::lock_guard lock(m_Mutex);
    return {m_RequestTexts.begin(), m_RequestTexts.end()};
}

std::string CResourceServer::Answer(const std::string& body) {
    std::lock_guard lock(m_Mutex);
    // The override comes before any reading of the request, so requests answered this way are not
    // added to the kept texts.
    if (m_RawAnswerBody) return *m_RawAnswerBody;

    CResultResourceServer answer = m_Settings.Answer;
    try {
        const std::optional<std::string> message = FormField(body, "MSG");
        if (!message) throw std::runtime_error("no MSG field");
        const std::string json = CEncryptor::Decrypt(*message, m_Settings.PassPhrase);
        // The parsed object is not used; parsing only decides whether the request is accepted.
        if (!JsonConvert::TryDeserialize<Osvek::NetworkCommon::CResourceRequestInfo>(json))
            throw std::runtime_error("the request is not JSON");
        m_RequestTexts.push_back(json);
        // With a limit of 64, the 65th text pushes out the first; a limit of 0 keeps none.
        while (m_RequestTexts.size() > m_Settings.RequestTextsKept)
            m_RequestTexts.pop_front();
    } catch (const std::exception&) {
        // Starts from an empty result, so a request that could not be read gets none of the
        // configured values. It is still encrypted below like a normal answer.
        answer = CResultResourceServer{};
        answer.ErrorCode = EResourceErrorCode::INVALID;
    }
    return CEncryptor::Encrypt(*JsonConvert::Serialize(answer), m_Settings.PassPhrase);
}

}  // namespace servers::resource
