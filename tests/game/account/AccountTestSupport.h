#pragma once

// The fixture of the account, result, catalogue and store-bridge tests: the back-end client's
// fixture (BackendTest) with the store started with the catalogue built from the products
// fixture, the result-signing secret in the settings, a recorder of the client's callbacks, and
// a log that no secret may reach.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "ApiManager.h"
#include "BackendTest.h"
#include "TestBackend.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"

namespace engine {
namespace network {
class HttpResponse;
}  // namespace network
}  // namespace engine

namespace accounttest {

/// The wall clock the tests start at (the fixture's).
constexpr std::time_t kStartTime = testsupport::BackendTest::kStartTime;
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

/// The path of a file of tests/game/account/data.
std::string dataFile(const std::string& name);
/// Writes the products fixture `fixture` (a JSON file of data/, {"products": [...], "version": 1})
/// to the writable directory as "ProductList.plist", as the client caches the product list.
bool installProductsFixture(const std::string& writableDir, const std::string& fixture = "products.json");
/// SHA-1 of `text` as 40 lower-case hex digits, by OpenSSL (not by the game's digest).
std::string opensslSha1Hex(const std::string& text);

/// The fixture: see the top of this file. `api()` is the client under test.
class AccountTest : public testsupport::BackendTest {
protected:
    AccountTest() : BackendTest(&recorder) {}
    void TearDown() override;

    std::string settingsMembers() const override { return settingsWithSecret(kSigningSecret); }
    void startStore() override;
    /// Loads the tests' settings (base address, placeholder domain) with `signingSecret`.
    void loadSettingsWithSecret(const std::string& signingSecret) { loadSettings(settingsWithSecret(signingSecret)); }

    /// Runs frames until the recorder saw a callback named `name` (`times` in all).
    bool pumpUntilCall(const std::string& name, int times = 1);

    engine::LogCapture log;
    Recorder recorder;

private:
    static std::string settingsWithSecret(const std::string& signingSecret);
};

}  // namespace accounttest
