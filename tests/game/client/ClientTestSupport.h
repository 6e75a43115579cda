#pragma once

// The fixture of the back-end client's tests: a loopback test back end, a fresh writable
// directory and stored settings, a small store catalogue, the engine clock frozen at a fixed
// time, and the HTTP client's answers delivered through the test's own scheduler.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ApiManager.h"
#include "TestBackend.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Value.h"

namespace engine {
namespace network {
class HttpResponse;
}  // namespace network
}  // namespace engine

namespace clienttest {

/// The wall clock the tests start at (2026-01-01 00:00:00 UTC).
constexpr std::time_t kStartTime = 1767225600;
/// The marker every token of the tests holds: it must never reach the log.
constexpr const char* kSecretMarker = "SECRET";

/// The log of the whole test program, captured from its start (see ClientTestSupport.cpp).
engine::LogCapture& suiteLog();

/// One callback as a delegate saw it.
struct DelegateCall {
    std::string name;
    bool success = false;
    bool hadResponse = false;
    long status = -1;
    bool errorIsNull = true;
    std::string error;
    double chips = 0;
    std::thread::id thread;
};

/// A delegate that records every callback in order.
class RecordingDelegate : public ApiManagerDelegate {
public:
    void didLogOut() override { add("didLogOut"); }
    void didCreateUser(engine::network::HttpResponse* response, bool success, const char* error) override;
    void didUpdateUser(engine::network::HttpResponse* response, bool success, const char* error) override;
    void didLoginUser(engine::network::HttpResponse* response, bool success, const char* error) override;
    void didParseProducts() override { add("didParseProducts"); }
    void didParseGames() override { add("didParseGames"); }
    void didParseRanking() override { add("didParseRanking"); }
    void didUpdateUserChips(double chips) override;

    /// The names of the callbacks so far, in order.
    std::vector<std::string> names() const;
    /// How many callbacks of that name came.
    int count(const std::string& name) const;

    std::vector<DelegateCall> calls;
    /// Run inside every callback after it was recorded (to add or remove delegates).
    std::function<void()> onCall;

private:
    void add(const std::string& name);
    void addAccount(const std::string& name, engine::network::HttpResponse* response, bool success, const char* error);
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

/// The fixture: see the top of this file. `api()` is the client under test; `backend` answers.
class ClientTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ApiManager* api() { return ApiManager::getInstance(); }
    /// The API base the client is configured with ("http://127.0.0.1:<port>/api").
    std::string apiBase() const { return backend.baseUrl() + "/api"; }

    /// Stores a session in the settings and makes a fresh client read it.
    void signIn(const std::string& access, const std::string& refresh, int userId);
    /// Simulates a restart of the game: a new client reads the stored session and files.
    void restartClient();

    /// Runs frames (scheduler updates) until `done` holds; false after `limit`.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));
    /// Runs frames until at least `count` requests reached the back end and every answer
    /// that can come has been delivered (the back end idle for a short while).
    bool pumpUntilRequests(size_t count);
    /// Runs frames for a while so that anything still on its way arrives.
    void settle(std::chrono::milliseconds duration = std::chrono::milliseconds(300));

    /// The log lines written since the test started.
    std::vector<std::string> logLines() const;
    bool logContains(const std::string& text) const;

    /// The client's own header lines of a recorded request (Content-Type, Authorization,
    /// X-Security), in arrival order.
    static std::vector<std::string> clientHeaders(const testbackend::RecordedRequest& request);

    /// Store balance of an item.
    static int balance(const std::string& itemId);
    /// The whole content of a file in the writable directory, as a value map.
    engine::ValueMap readPlist(const std::string& name) const;
    std::string writable(const std::string& name) const { return dir.path() + name; }

    TempDir dir;
    testbackend::TestBackend backend;
    engine::Scheduler* scheduler = nullptr;
    RecordingDelegate recorder;
    std::thread::id mainThread;

private:
    size_t _logStart = 0;
};

}  // namespace clienttest
