/*
 * Makes a self-signed certificate authority in memory and issues server certificates from it. The
 * constructor generates the CA key, fills in and signs its certificate, and keeps both in CState
 * with the PEM text for clients. IssueServerCertificate makes a new key for each call, builds the
 * certificate with the same helpers and signs it with the CA key. In both, names, key and
 * extensions must be in place before the signing, which covers them all. Any failed Check throws
 * std::runtime_error, and the unique_ptr deleters release what they hold by then.
 */
#include "servers/resource/CTestCertificateAuthority.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace servers::resource {

namespace {

// Deleters that let unique_ptr own OpenSSL objects, so that an exception from Check does not leak
// them.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate authority: ") + what);
}

Key NewKey() {
    Key key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key generation failed");
    return key;
}

std::string BioText(BIO* bio) {
    char* data = nullptr;
    // The pointer refers to the BIO's own memory, which has no terminating zero, so the text is
    // copied by length before the caller frees the BIO.
    const long length = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(length));
}

std::string ToPem(X509* cert) {
    Bio bio(BIO_new(BIO_s_mem()));
    Check(bio && PEM_write_bio_X509(bio.get(), cert) == 1, "cannot write a certificate");
    return BioText(bio.get());
}

std::string ToPem(EVP_PKEY* key) {
    Bio bio(BIO_new(BIO_s_mem()));
    // No cipher and no password are given, so the key is written as unencrypted PEM.
    Check(bio && PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "cannot write a key");
    return BioText(bio.get());
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context tells OpenSSL which certificates to derive values from: "hash" uses the
    // subject's public key, "keyid" the issuer's key identifier.
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    Check(extension != nullptr, "bad certificate extension");
    const int added = X509_add_ext(cert, extension, -1);
    // X509_add_ext stores a copy, so the original is freed here, before the Check that may throw.
    X509_EXTENSION_free(extension);
    Check(added == 1, "cannot add a certificate extension");
}

// A certificate for `key` named `commonName`, not yet signed; valid from an hour ago for `days`.
Cert NewCertificate(EVP_PKEY* key, const std::string& commonName, long days) {
    Cert cert(X509_new());
    Check(cert != nullptr, "cannot create a certificate");
    // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    Check(RAND_bytes(serial, sizeof serial) == 1, "no random serial");
    // With the top bit clear, the serial fits 16 bytes in DER; a first byte of 0xFF, for example,
    // becomes 0x7F. With the bit set, a zero byte would have to go in front to keep the number
    // positive.
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    Check(number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get())) != nullptr,
          "cannot set the serial");
    BN_free(number);
    // The hour in the past lets a client whose clock runs a little behind accept the certificate
    // at once.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    // Counted from now and not from the start of validity: 2 days are 172800 seconds, which makes
    // 49 hours in all.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    return cert;
}

}  // namespace

// Keeps the OpenSSL types out of the header.
struct CTestCertificateAuthority::CState {
    Key key;
    Cert certificate;
};

CTestCertificateAuthority::CTestCertificateAuthority(const std::string& commonName)
    : m_State(std::make_unique<CState>()) {
    m_State->key = NewKey();
    // Two days against the one day of a server certificate, so one issued within the first day
    // does not outlast its CA.
    m_State->certificate = NewCertificate(m_State->key.get(), commonName, 2);
    X509* cert = m_State->certificate.get();
    // Issuer and subject are the same name, as a self-signed root needs.
    X509_set_issuer_name(cert, X509_get_subject_name(cert));
    AddExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    // The server certificates' authority key identifier is taken from this one, so it must be
    // present before any is issued.
    AddExtension(cert, cert, NID_subject_key_identifier, "hash");
    // X509_sign returns the signature's length, or 0 on failure.
    Check(X509_sign(cert, m_State->key.get(), EVP_sha256()) > 0, "cannot sign the CA certificate");
    m_CertificatePem = ToPem(cert);
}

// Defined here because destroying m_State needs the complete CState.
CTestCertificateAuthority::~CTestCertificateAuthority() = default;

CIssuedCertificate CTestCertificateAuthority::IssueServerCertificate(
    const std::vector<std::string>& dnsNames, const std::vector<std::string>& ipAddresses) const {
    Key key = NewKey();
    // The first DNS name is preferred, then the first IP address, then a fixed word when both
    // lists are empty.
    const std::string commonName =
        dnsNames.empty() ? (ipAddresses.empty() ? "server" : ipAddresses[0]) : dnsNames[0];
    Cert cert = NewCertificate(key.get(), commonName, 1);
    X509* issuer = m_State->certificate.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer));

    // Builds OpenSSL's comma-separated form: the names a and b give "DNS:a,DNS:b", and addresses
    // follow as "IP:" entries. With both lists empty the extension is left out.
    std::string altNames;
    for (const std::string& name : dnsNames)
        altNames += (altNames.empty() ? "DNS:" : ",DNS:") + name;
    for (const std::string& ip : ipAddresses)
        altNames += (altNames.empty() ? "IP:" : ",IP:") + ip;
    if (!altNames.empty()) AddExtension(cert.get(), issuer, NID_subject_alt_name, altNames);
    AddExtension(cert.get(), issuer, NID_basic_constraints, "critical,CA:FALSE");
    // Signing is enough for an elliptic-curve key, as it only proves identity in the TLS handshake
    // while the session keys come from a separate exchange.
    AddExtension(cert.get(), issuer, NID_key_usage, "critical,digitalSignature");
    AddExtension(cert.get(), issuer, NID_ext_key_usage, "serverAuth");
    AddExtension(cert.get(), issuer, NID_authority_key_identifier, "keyid:always");
    Check(X509_sign(cert.get(), m_State->key.get(), EVP_sha256()) > 0, "cannot sign the server certificate");
    // Only the server's own certificate is returned, without the CA's. Its private key is not kept
    // here.
    return {ToPem(cert.get()), ToPem(key.get())};
}

}  // namespace servers::resource
