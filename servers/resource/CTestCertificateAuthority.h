#pragma once

#include <memory>
#include <string>
#include <vector>

namespace servers::resource {

// A certificate and its private key, both as PEM text.
struct CIssuedCertificate {
    std::string CertificatePem;
    std::string PrivateKeyPem;
};

// A throw-away certificate authority for local peers and tests, made in memory when it is
// constructed: nothing of it is stored, so no private key ever lands in the repository. Clients are
// configured to trust CertificatePem(); servers present a certificate issued by it.
class CTestCertificateAuthority {
public:
    explicit CTestCertificateAuthority(const std::string& commonName = "Party Game Test CA");
    ~CTestCertificateAuthority();
    CTestCertificateAuthority(const CTestCertificateAuthority&) = delete;
    CTestCertificateAuthority& operator=(const CTestCertificateAuthority&) = delete;

    // The CA's own certificate, to be trusted by clients.
    [[nodiscard]] const std::string& CertificatePem() const { return m_CertificatePem; }

    // A server certificate for the given DNS names and IP addresses (subjectAltName), valid for a day.
    [[nodiscard]] CIssuedCertificate IssueServerCertificate(
        const std::vector<std::string>& dnsNames, const std::vector<std::string>& ipAddresses) const;

private:
    struct CState;
    std::unique_ptr<CState> m_State;
    std::string m_CertificatePem;
};

}  // namespace servers::resource
