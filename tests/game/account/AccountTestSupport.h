#pragma once

// The fixture of the account, result, catalogue and store-bridge tests: a loopback test back
// end, a fresh writable directory and stored settings, the store started with the catalogue
// built from the products fixture, the engine clock frozen at a fixed time, and the HTTP
// client's answers delivered through the test's own scheduler.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "ApiManager.h"
#include "TestBackend.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"

namespace engine {
class Scheduler;
namespace network {
class HttpResponse;
}  // namespace network
}  // namespace engine

namespace accounttest {

/// The wall clock the tests start at (2026-01-01 00:00:00 UTC).
constexpr std::time_t kStartTime = 1767225600;
/// The result-signing secret of the tests' settings (30 printable characters).
constexpr const char* kSigningSecret = "0123456789abcdefghijklmnopqrst";
/// The placeholder e-mail domain of the tests' settings.
constexpr const char* kPlaceholderDomain = "nomail.pennivo.test";
/// Every token and password of the tests holds this marker: it must never reach the log.
constexpr const char* kSecretMarker = "SECRET";

/// One callback as a delegate saw it.
struct Call {
    std::string name;
    bool success = false;
    bool hadResponse = false;
    long status = -1;
    bool errorIsNull = true;
    std::string error;
    std::string itemId;
    engine::ValueMap game;
    double chips = 0;
    /// The client's call log at the time of the callback.
    std::vector<std::string> callsSoFar;
};

/// A delegate that records every callback of the client in order.
class Recorder : public ApiManagerDelegate {
public:
    void didLogOut() override { add(named("didLogOut")); }
    void didCreateUser(engine::network::HttpResponse* response, bool success, const char* error) override;
    void didUpdateUser(engine::network::HttpResponse* response, bool success, const char* error) override;
    void didLoginUser(engine::network::HttpResponse* response, bool success, const char* error) override;
    void didBuyProduct(const char* itemId, bool success) override;
    void didUpdateUserChips(double chips) override;
    void didCreateGame(engine::network::HttpResponse* response, bool success, const engine::ValueMap& game) override;
    void didUpdateGame(engine::network::HttpResponse* response, bool success) override;
    void didResetPassword(bool success) override;
    void didParseGames() override { add(named("didParseGames")); }

    std::vector<std::string> names() const;
    /// The last call of that name, or null.
    const Call* last(const std::string& name) const;
    int count(const std::string& name) const;

    std::vector<Call> calls;

private:
    static Call named(const std::string& name);
    static Call withResponse(const std::string& name, engine::network::HttpResponse* response, bool success);
    void add(Call call);
};

/// A temporary directory removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    /// The directory, ending in "/".
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

/// The path of a file of tests/game/account/data.
std::string dataFile(const std::string& name);
/// Writes the products fixture `fixture` (a JSON file of data/, {"products": [...], "version": 1})
/// to the writable directory as "ProductList.plist", as the client caches the product list.
bool installProductsFixture(const std::string& writableDir, const std::string& fixture = "products.json");
/// SHA-1 of `text` as 40 lower-case hex digits, by OpenSSL (not by the game's digest).
std::string opensslSha1Hex(const std::string& text);

/// The fixture: see the top of this file. `api()` is the client under test.
class AccountTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ApiManager* api() { return ApiManager::getInstance(); }
    /// "http://127.0.0.1:<port>/api", the base the client is configured with.
    std::string apiBase() const { return backend.baseUrl() + "/api"; }

    /// Stores a session (and, when not empty, a cached profile) and restarts the client.
    void signIn(const std::string& access, const std::string& refresh, int userId,
                const engine::ValueMap& profile = engine::ValueMap());
    /// A new client that reads the stored session and files.
    void restartClient();
    /// Loads the tests' settings (base address, placeholder domain) with `signingSecret`.
    void loadSettings(const std::string& signingSecret);

    /// Runs frames until `done` holds; false after `limit`.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));
    /// Runs frames until the recorder saw a callback named `name` (`times` in all).
    bool pumpUntilCall(const std::string& name, int times = 1);
    /// Runs frames until nothing more arrives for a while.
    void settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(300));

    /// Requests received so far whose path is `path`.
    std::vector<testbackend::RecordedRequest> requestsTo(const std::string& path) const;
    /// The client's own header lines of a request (Content-Type, Authorization, X-Security).
    static std::vector<std::string> clientHeaders(const testbackend::RecordedRequest& request);
    static int balance(const std::string& itemId);

    TempDir dir;
    testbackend::TestBackend backend;
    engine::Scheduler* scheduler = nullptr;
    engine::LogCapture log;
    Recorder recorder;
};

}  // namespace accounttest
