/*
 * Builds a small certificate chain in memory, a self-signed CA and a server certificate signed by
 * it, and writes both certificates and the server's key as PEM files to a temporary folder. The
 * constructor does all the work in one pass and stops at the first failure, leaving a reason and
 * an object that is not valid. The destructor removes the folder in either case.
 */
#include "TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace testbackend {

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

bool addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    // The context gives OpenSSL both certificates, from which it works out values such as "hash"
    // and "keyid:always". The public key must therefore be set before these extensions are added.
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (ext == nullptr) return false;
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// A certificate for `key` named `commonName`; self-signed when `issuer` is null.
CertPtr makeCertificate(EVP_PKEY* key, const std::string& commonName, long serial, X509* issuer,
                        EVP_PKEY* issuerKey, bool isCa, const std::string& subjectAltNames) {
    CertPtr cert(X509_new(), X509_free);
    if (!cert) return cert;
    X509* x = cert.get();
    // X.509 counts versions from zero, so 2 means version 3, the one that allows extensions.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
    // Valid from an hour ago, which allows for slightly different clocks, until 2 * 24 * 3600 =
    // 172800 seconds, or two days, from now.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 2L * 24 * 3600);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Pennivo tests"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                               -1, -1, 0);
    X509* signer = issuer ? issuer : x;
    X509_set_issuer_name(x, X509_get_subject_name(signer));

    bool ok = true;
    if (isCa) {
        ok = ok && addExtension(x, signer, NID_basic_constraints, "critical,CA:TRUE");
        ok = ok && addExtension(x, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        ok = ok && addExtension(x, signer, NID_subject_key_identifier, "hash");
    } else {
        ok = ok && addExtension(x, signer, NID_basic_constraints, "critical,CA:FALSE");
        ok = ok && addExtension(x, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        ok = ok && addExtension(x, signer, NID_ext_key_usage, "serverAuth");
        ok = ok && addExtension(x, signer, NID_subject_key_identifier, "hash");
        // Copies the key identifier of the issuer, so the CA must already carry its own.
        ok = ok && addExtension(x, signer, NID_authority_key_identifier, "keyid:always");
        if (!subjectAltNames.empty()) ok = ok && addExtension(x, signer, NID_subject_alt_name, subjectAltNames);
    }
    // Signing comes last because the signature covers the fields and extensions set above.
    if (!ok || X509_sign(x, issuerKey ? issuerKey : key, EVP_sha256()) == 0) cert.reset();
    return cert;
}

bool writeCertificate(X509* cert, const std::string& path) {
    BIO* bio = BIO_new_file(path.c_str(), "w");
    if (bio == nullptr) return false;
    bool ok = PEM_write_bio_X509(bio, cert) == 1;
    BIO_free(bio);
    return ok;
}

bool writeKey(EVP_PKEY* key, const std::string& path) {
    BIO* bio = BIO_new_file(path.c_str(), "w");
    if (bio == nullptr) return false;
    // No cipher and no passphrase are given, so the server can load the key without being asked
    // for one.
    bool ok = PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    BIO_free(bio);
    return ok;
}

}  // namespace

TestCertificates::TestCertificates(const std::vector<std::string>& dnsNames,
                                   const std::vector<std::string>& ipAddresses) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pennivo-tls-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        _error = "cannot create a temporary folder";
        return;
    }
    // Set only once the folder exists, so the destructor cleans up after later failures too and
    // removes nothing when mkdtemp failed. By now mkdtemp has written the real name over the X's
    // in `pattern`.
    _dir = pattern;
    _caCertPath = _dir + "/ca.pem";
    _serverCertPath = _dir + "/server.pem";
    _serverKeyPath = _dir + "/server-key.pem";

    std::string altNames;
    // Joins the names in OpenSSL's extension syntax: {"one", "two"} gives "DNS:one,DNS:two".
    for (const auto& dns : dnsNames) altNames += (altNames.empty() ? "" : ",") + std::string("DNS:") + dns;
    for (const auto& ip : ipAddresses) altNames += (altNames.empty() ? "" : ",") + std::string("IP:") + ip;

    KeyPtr caKey(EVP_EC_gen("P-256"), EVP_PKEY_free);
    KeyPtr serverKey(EVP_EC_gen("P-256"), EVP_PKEY_free);
    if (!caKey || !serverKey) {
        _error = "key generation failed";
        return;
    }
    // The CA key stays in memory and is freed when the constructor ends, so this CA signs no
    // further certificate.
    CertPtr ca = makeCertificate(caKey.get(), "Pennivo test CA", 1, nullptr, nullptr, true, "");
    if (!ca) {
        _error = "CA certificate failed";
        return;
    }
    CertPtr server = makeCertificate(serverKey.get(), "Pennivo test server", 2, ca.get(), caKey.get(), false, altNames);
    if (!server) {
        _error = "server certificate failed";
        return;
    }
    if (!writeCertificate(ca.get(), _caCertPath) || !writeCertificate(server.get(), _serverCertPath) ||
        !writeKey(serverKey.get(), _serverKeyPath)) {
        _error = "writing the PEM files failed";
        return;
    }
    _valid = true;
}

TestCertificates::~TestCertificates() {
    if (!_dir.empty()) {
        // With an error code, remove_all reports a failed removal there instead of throwing out of
        // the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(_dir, ignored);
    }
}

}  // namespace testbackend
