#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/protocol/CResourceRequestInfo.h"
#include "net/protocol/CResourceServerCheck.h"
#include "net/protocol/CResultResourceServer.h"

namespace httplib {
class Server;
}

namespace boost::asio {
class io_context;
}

namespace servers::resource {

struct CResourceServerSettings {
    std::string Host = "127.0.0.1";
    int Port = 0;  // 0: a free port chosen by the system
    std::string PassPhrase =
        std::string(VRAX::Engine::NetworkCommon::CResourceCheckSettings::DefaultPassPhrase);
    std::string CertificatePem;  // the server's certificate (its chain may follow)
    std::string PrivateKeyPem;
    // What every check is answered with: server group, game-server address, table and asset
    // locations, localisation file, maintenance and update notices.
    VRAX::Engine::NetworkCommon::CResultResourceServer Answer;
    // How many request texts are kept for RequestTexts; older ones are dropped, so that a server
    // that runs long does not grow with every check.
    size_t RequestTextsKept = 64;
    // When set, the server serves on this loop, whose thread the caller runs, and starts no thread of
    // its own; Start and Stop are then called from that thread. The answers are the same bytes.
    boost::asio::io_context* Loop = nullptr;
};

// The local resource server: answers "CheckClient.aspx" over HTTPS in the client's form (the
// encrypted JSON of a CResultResourceServer). A request it cannot read is answered with INVALID.
// An HTTPS server that presents the PEM certificate chain and key (TLS 1.2 at least); throws
// std::runtime_error when they are not usable. The local peers that speak HTTPS share it.
[[nodiscard]] std::unique_ptr<httplib::Server> MakeTlsServer(const std::string& certificatePem,
                                                             const std::string& keyPem);

class CResourceServer {
public:
    explicit CResourceServer(CResourceServerSettings settings);
    ~CResourceServer();
    CResourceServer(const CResourceServer&) = delete;
    CResourceServer& operator=(const CResourceServer&) = delete;

    // Binds and starts serving on a thread of its own (or on the given loop once it runs); returns
    // once the port is bound.
    void Start();
    void Stop();

    [[nodiscard]] int Port() const { return m_Port; }
    // "https://<host>:<port>/CheckClient.aspx"; `host` defaults to the bound address.
    [[nodiscard]] std::string CheckUrl(const std::string& host = {}) const;

    void SetAnswer(const VRAX::Engine::NetworkCommon::CResultResourceServer& answer);
    // Sends this body as it stands instead of the encrypted answer (to exercise a client's failures).
    void SetRawAnswerBody(std::optional<std::string> body);

    // The decrypted JSON of the requests read so far, in arrival order: the latest RequestTextsKept.
    [[nodiscard]] std::vector<std::string> RequestTexts() const;

    // The answer body to one request body, as the HTTP handler sends it.
    std::string Answer(const std::string& body);

private:
    CResourceServerSettings m_Settings;
    std::unique_ptr<httplib::Server> m_Server;
    std::thread m_Thread;
    int m_Port = 0;
    mutable std::mutex m_Mutex;
    std::optional<std::string> m_RawAnswerBody;
    std::deque<std::string> m_RequestTexts;
};

}  // namespace servers::resource
