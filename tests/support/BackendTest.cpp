/*
 * Runs the back-end client against a local test server, with time, storage and answer delivery
 * under the test's control. SetUp prepares the server, clock, files, settings, store and scheduler
 * before it creates the client, and TearDown takes them apart again. Answers reach the client when
 * frame() updates the scheduler, so a test must pump frames to see any effect. The engine objects
 * are singletons that outlast a fixture, which is why both ends of a test reset them.
 */
#include "BackendTest.h"

#include "FramePump.h"
#include "GameConfig.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "store/StoreInventory.h"
#include "store/StoreService.h"

using namespace std::chrono_literals;

namespace testsupport {

void BackendTest::SetUp() {
    ASSERT_FALSE(dir.path().empty());
    ASSERT_TRUE(backend.start());

    engine::Clock::setManual(0, kStartTime);
    engine::FileUtils::getInstance()->setWritablePath(dir.folder());
    engine::UserDefault::resetForTests();
    loadSettings(settingsMembers());
    // An assertion inside a helper returns from that helper only, so its failure has to be checked
    // here to stop the set-up.
    if (HasFatalFailure()) return;

    store::StoreService::destroyInstance();
    startStore();
    if (HasFatalFailure()) return;

    // The engine runs as in the game: its director gives every HTTP client the main thread's
    // scheduler, so answers still on their way when a client is destroyed reach one; this
    // client hands its answers to the test's own scheduler.
    engine::Director::getInstance();
    scheduler = new engine::Scheduler();
    engine::network::HttpClient::getInstance()->setScheduler(scheduler);

    ApiManager::destroyInstance();
    api()->addDelegate(_delegate);
}

void BackendTest::TearDown() {
    // The delegate goes first, so that it is no longer registered during the waits and clean-up
    // below.
    if (ApiManager::getInstance()) ApiManager::getInstance()->removeDelegate(_delegate);
    // An expectation and not an assertion: the remaining clean-up must run even if a worker is
    // late.
    EXPECT_TRUE(ApiManager::waitForListWorkers(10s)) << "a list worker outlived the test";
    backend.stop();
    engine::network::HttpClient::destroyInstance();
    // Still null when SetUp stopped early.
    if (scheduler) {
        // Answers still queued run against no client; the pages of lists are dropped there.
        scheduler->runFunctionsFromMainThreadQueue();
        scheduler->release();
        scheduler = nullptr;
    }
    ApiManager::destroyInstance();
    store::StoreService::destroyInstance();
    GameConfig::getInstance()->resetToDefaults();
    engine::UserDefault::resetForTests();
    engine::Clock::setAutomatic();
    engine::AutoreleasePool::getInstance()->clear();
}

void BackendTest::loadSettings(const std::string& members) {
    // The members are appended after a comma, so they must come without one at the start: "a": 1
    // yields an object with apiBaseUrl and a. Nothing is escaped.
    const std::string json =
        "{\"apiBaseUrl\": \"" + apiBase() + "\"" + (members.empty() ? "" : ", " + members) + "}";
    ASSERT_TRUE(GameConfig::getInstance()->loadFromString(json, "back-end test"));
}

void BackendTest::signIn(const std::string& access, const std::string& refresh, int userId,
                         const engine::ValueMap& profile) {
    // Session and profile must be stored before restartClient(), since the new client reads them
    // when it starts. An empty profile writes nothing and leaves an existing User.plist in place.
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setStringForKey("PennivoUDApiAccessToken", access);
    settings->setStringForKey("PennivoUDApiRefreshToken", refresh);
    settings->setIntegerForKey("PennivoUDApiUserId", userId);
    settings->flush();
    if (!profile.empty()) {
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeValueMapToFile(profile, writable("User.plist")));
    }
    restartClient();
}

void BackendTest::restartClient() {
    api()->removeDelegate(_delegate);
    ApiManager::destroyInstance();
    api()->addDelegate(_delegate);
}

void BackendTest::frame() {
    scheduler->update(1.f / 60.f);
    // Autoreleased objects last until the end of the frame; a test that needs one for longer must
    // retain it.
    engine::AutoreleasePool::getInstance()->clear();
}

bool BackendTest::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return testsupport::pumpUntil([this] { frame(); }, done, limit);
}

bool BackendTest::pumpUntilRequests(size_t count) {
    // The count is the back end's total, not the number since the last call. settle() runs even
    // after a timeout, but the result tells only whether the requests arrived.
    const bool arrived = pumpUntil([&] { return backend.requestCount() >= count; });
    settle();
    return arrived;
}

void BackendTest::settle(std::chrono::milliseconds quiet) {
    size_t seen = backend.requestCount();
    // Uses the steady clock because the engine's clock is frozen in these tests.
    auto quietSince = std::chrono::steady_clock::now();
    pumpUntil(
        [&] {
            const auto now = std::chrono::steady_clock::now();
            // Each new request restarts the quiet period. With 300 ms of quiet, a request seen
            // after 200 ms moves the earliest end to 500 ms.
            if (backend.requestCount() != seen) {
                seen = backend.requestCount();
                quietSince = now;
            }
            return now - quietSince >= quiet;
        },
        10s);
    // Workers may finish after the last pumped frame, so one more frame is needed to deliver the
    // pages they queued.
    ApiManager::waitForListWorkers(5s);
    frame();
}

std::vector<testbackend::RecordedRequest> BackendTest::requestsTo(const std::string& path) const {
    std::vector<testbackend::RecordedRequest> out;
    for (const testbackend::RecordedRequest& request : backend.requests()) {
        if (request.path == path) out.push_back(request);
    }
    return out;
}

std::vector<std::string> BackendTest::clientHeaders(const testbackend::RecordedRequest& request) {
    return request.headerLines({"Content-Type", "Authorization", "X-Security"});
}

int BackendTest::balance(const std::string& itemId) {
    return store::StoreInventory::getInstance()->getItemBalance(itemId);
}

engine::ValueMap BackendTest::readPlist(const std::string& name) const {
    return engine::FileUtils::getInstance()->getValueMapFromFile(writable(name));
}

}  // namespace testsupport
