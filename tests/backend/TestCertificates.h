#pragma once

#include <string>
#include <vector>

namespace testbackend {

/// A throw-away certificate authority and one server certificate signed by it, made with
/// OpenSSL's API in a fresh private temporary folder that is removed with the object.
/// Nothing here is meant to outlive a test.
class TestCertificates {
public:
    /// Makes the CA and a server certificate whose subject alternative names are exactly
    /// `dnsNames` and `ipAddresses` (e.g. {"127.0.0.1"}). Check `isValid()` afterwards.
    TestCertificates(const std::vector<std::string>& dnsNames, const std::vector<std::string>& ipAddresses);
    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    /// True when every file was written.
    bool isValid() const { return _valid; }
    /// The CA certificate (PEM): what a client must trust.
    const std::string& caCertificatePath() const { return _caCertPath; }
    /// The server certificate (PEM).
    const std::string& serverCertificatePath() const { return _serverCertPath; }
    /// The server's private key (PEM, unencrypted, in a folder only this user can read).
    const std::string& serverKeyPath() const { return _serverKeyPath; }
    /// Why generation failed ("" when it did not).
    const std::string& error() const { return _error; }

private:
    bool _valid = false;
    std::string _dir;
    std::string _caCertPath;
    std::string _serverCertPath;
    std::string _serverKeyPath;
    std::string _error;
};

}  // namespace testbackend
