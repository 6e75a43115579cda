#pragma once

// The fixture of the back-end client's tests: the back-end client's fixture (BackendTest) with
// a small store catalogue, a recorder of the client's callbacks and the log of the whole test
// program, which no token may reach.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ApiManager.h"
#include "BackendTest.h"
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

/// The wall clock the tests start at (the fixture's).
constexpr std::time_t kStartTime = testsupport::BackendTest::kStartTime;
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

/// The fixture: see the top of this file. `api()` is the client under test; `backend` answers.
class ClientTest : public testsupport::BackendTest {
protected:
    ClientTest() : BackendTest(&recorder) {}
    void SetUp() override;

    std::string settingsMembers() const override { return "\"placeholderEmailDomain\": \"users.invalid\""; }
    void startStore() override;

    /// The log lines written since the test started.
    std::vector<std::string> logLines() const;
    bool logContains(const std::string& text) const;

    RecordingDelegate recorder;
    std::thread::id mainThread;

private:
    size_t _logStart = 0;
};

}  // namespace clienttest
