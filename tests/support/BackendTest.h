#pragma once

// The fixture of the suites that test the back-end client against the loopback test back end:
// a fresh writable directory and stored settings, the engine clock frozen at `kStartTime`, the
// director made as the game makes it, the HTTP client's answers delivered through the test's
// own scheduler (one frame = one update of it, 1/60 s), the store started with the suite's
// catalogue, and a fresh client (`api()`) with the suite's delegate registered.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "ApiManager.h"
#include "TempDir.h"
#include "TestBackend.h"
#include "engine/base/Value.h"

namespace engine {
class Scheduler;
}  // namespace engine

namespace testsupport {

class BackendTest : public ::testing::Test {
public:
    /// The wall clock the tests start at (2026-01-01 00:00:00 UTC).
    static constexpr std::time_t kStartTime = 1767225600;

protected:
    /// `delegate` hears the client's callbacks for the whole test (and across restarts).
    explicit BackendTest(ApiManagerDelegate* delegate) : _delegate(delegate) {}

    void SetUp() override;
    void TearDown() override;

    /// The suite's settings members after "apiBaseUrl" (JSON text, "" for none).
    virtual std::string settingsMembers() const = 0;
    /// Starts the store with the suite's catalogue (the writable directory is set by then).
    virtual void startStore() = 0;

    ApiManager* api() { return ApiManager::getInstance(); }
    /// "http://127.0.0.1:<port>/api", the base the client is configured with.
    std::string apiBase() const { return backend.baseUrl() + "/api"; }
    /// Loads the tests' settings: the base address and `members` (JSON text, "" for none).
    void loadSettings(const std::string& members);

    /// Stores a session (and, when not empty, a cached profile) and restarts the client.
    void signIn(const std::string& access, const std::string& refresh, int userId,
                const engine::ValueMap& profile = engine::ValueMap());
    /// A restart of the game: a new client reads the stored session and files.
    void restartClient();

    /// One frame: the scheduler's update, then the autorelease pool.
    void frame();
    /// Runs frames until `done` holds; false after `limit`.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));
    /// Runs frames until at least `count` requests reached the back end and everything that
    /// can still come has arrived (see `settle`).
    bool pumpUntilRequests(size_t count);
    /// Runs frames until the back end has had no new request for `quiet` (at most 10 s: a
    /// client that never stops sending ends the wait too), the list workers are done and their
    /// pages are in.
    void settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(300));

    /// Requests received so far whose path is `path`.
    std::vector<testbackend::RecordedRequest> requestsTo(const std::string& path) const;
    /// The client's own header lines of a request (Content-Type, Authorization, X-Security), in
    /// arrival order.
    static std::vector<std::string> clientHeaders(const testbackend::RecordedRequest& request);
    /// The store balance of an item.
    static int balance(const std::string& itemId);
    /// The full path of `name` in the writable directory.
    std::string writable(const std::string& name) const { return dir.folder() + name; }
    /// The whole content of a property list in the writable directory.
    engine::ValueMap readPlist(const std::string& name) const;

    TempDir dir{"backend"};
    testbackend::TestBackend backend;
    engine::Scheduler* scheduler = nullptr;

private:
    ApiManagerDelegate* _delegate;
};

}  // namespace testsupport
