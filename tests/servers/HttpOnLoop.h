#pragma once
// A bare HTTP client on a test's I/O loop, plain or over TLS (trusting one authority and checking the
// host): it sends the request bytes it is given and keeps every byte of the answer until the server
// closes the connection.

#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <memory>
#include <optional>
#include <string>

namespace servers_test {

class HttpOnLoop {
public:
    /// `authorityPem` empty: plain HTTP.
    HttpOnLoop(boost::asio::io_context& loop, int port, std::string request,
               const std::string& authorityPem = {})
        : m_request(std::move(request)) {
        namespace ssl = boost::asio::ssl;
        if (!authorityPem.empty()) {
            m_tls.emplace(ssl::context::tls_client);
            m_tls->add_certificate_authority(boost::asio::buffer(authorityPem));
            m_tls->set_verify_mode(ssl::verify_peer);
            m_secure.emplace(loop, *m_tls);
            m_secure->set_verify_callback(ssl::host_name_verification("127.0.0.1"));
        } else {
            m_plain.emplace(loop);
        }
        Socket().async_connect(
            {boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)},
            [this](const boost::system::error_code& error) {
                if (error) return Fail(error);
                if (!m_secure) return Send();
                m_secure->async_handshake(boost::asio::ssl::stream_base::client,
                                          [this](const boost::system::error_code& shaken) {
                                              if (shaken) return Fail(shaken);
                                              Send();
                                          });
            });
    }
    HttpOnLoop(const HttpOnLoop&) = delete;
    HttpOnLoop& operator=(const HttpOnLoop&) = delete;

    /// The answer's bytes so far; Closed once the server has closed the connection.
    std::string Answer;
    bool Closed = false;
    boost::system::error_code Error;

    /// The body of a complete answer (after the empty line).
    [[nodiscard]] std::string Body() const {
        const std::size_t at = Answer.find("\r\n\r\n");
        return at == std::string::npos ? std::string() : Answer.substr(at + 4);
    }

private:
    boost::asio::ip::tcp::socket& Socket() { return m_secure ? m_secure->next_layer() : *m_plain; }
    void Fail(const boost::system::error_code& error) {
        Error = error;
        Closed = true;
    }
    void Send() {
        auto done = [this](const boost::system::error_code& error, std::size_t) {
            if (error) return Fail(error);
            Read();
        };
        if (m_secure)
            boost::asio::async_write(*m_secure, boost::asio::buffer(m_request), done);
        else
            boost::asio::async_write(*m_plain, boost::asio::buffer(m_request), done);
    }
    void Read() {
        auto done = [this](const boost::system::error_code& error, std::size_t n) {
            Answer.append(m_chunk.data(), n);
            if (error) {
                // The end of the answer: a closed connection (over TLS, possibly without a notice).
                Closed = true;
                return;
            }
            Read();
        };
        if (m_secure)
            m_secure->async_read_some(boost::asio::buffer(m_chunk), done);
        else
            m_plain->async_read_some(boost::asio::buffer(m_chunk), done);
    }

    std::string m_request;
    std::optional<boost::asio::ssl::context> m_tls;
    std::optional<boost::asio::ip::tcp::socket> m_plain;
    std::optional<boost::asio::ssl::stream<boost::asio::ip::tcp::socket>> m_secure;
    std::array<char, 4096> m_chunk{};
};

}  // namespace servers_test
