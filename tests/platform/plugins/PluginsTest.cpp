/*
 * Runs the ads plug-in and the FacebookAgent against an OfflineScript that supplies their answers,
 * with no network or real SDK. A script goes into the PluginManager first; a call then produces a
 * result that waits in the scheduler's main-thread queue until pump runs a frame. Facebook calls
 * also pass through a worker, so those tests call waitForWorkers before pump, except where the
 * script asks for callbacks on the worker itself. The manager, the agent and the scheduler are
 * shared by the whole process, so the fixture resets them around each test. Calls are also
 * recorded, which lets tests check what was asked as well as what came back.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "plugins/AdsAdmob.h"
#include "plugins/AdsListener.h"
#include "plugins/FacebookAgent.h"
#include "plugins/PluginManager.h"

using plugin::AdsInfo;
using plugin::FacebookAgent;
using plugin::OfflineScript;
using plugin::PluginManager;
using plugin::ProtocolAds;

namespace {

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

/// Remembers each result and the thread it arrived on.
class RecordingListener : public plugin::AdsListener {
public:
    // A null message is stored as a marker text, since building a std::string from a null pointer
    // is undefined. The vectors have no lock, which is enough as long as results arrive on the
    // main thread.
    void onAdsResult(int code, const char* message) override {
        results.emplace_back(code, message ? message : "<null>");
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::pair<int, std::string>> results;
    std::vector<std::thread::id> threads;
};

class PluginsTest : public ::testing::Test {
protected:
    // Destroys both singletons before emptying the queue, so callbacks left by an earlier test run
    // now and not in the middle of this one.
    void SetUp() override {
        PluginManager::destroyInstance();
        FacebookAgent::destroyInstance();
        scheduler()->runFunctionsFromMainThreadQueue();
        // The thread that runs the test is also the one that calls pump, so it plays the part of
        // the main thread.
        mainThread = std::this_thread::get_id();
    }
    // The agent goes first, and whatever it leaves in the queue runs while the manager still
    // exists. The fixture's listener is a member and is still alive here.
    void TearDown() override {
        FacebookAgent::destroyInstance();
        scheduler()->runFunctionsFromMainThreadQueue();
        PluginManager::destroyInstance();
    }
    // Loads the plug-in and attaches the fixture's listener. Tests that use a script set it before
    // this call.
    ProtocolAds* loadAds() {
        auto* ads = dynamic_cast<ProtocolAds*>(PluginManager::getInstance()->loadPlugin("AdsAdmob"));
        EXPECT_NE(ads, nullptr);
        if (ads) ads->setAdsListener(&listener);
        return ads;
    }
    /// Runs `frames` frames of `dt` seconds on the main thread.
    void pump(int frames = 1, float dt = 1.f / 60.f) {
        // Each update both runs the queued functions and moves scheduled time on by dt, so pump(3,
        // 0.1f) stands for 0.3 s.
        for (int i = 0; i < frames; ++i) scheduler()->update(dt);
    }

    RecordingListener listener;
    std::thread::id mainThread;
};

TEST_F(PluginsTest, OnlyKnownPluginsLoadAndEachLoadsOnce) {
    auto* manager = PluginManager::getInstance();
    // An unknown name gives null instead of a stub.
    EXPECT_EQ(manager->loadPlugin("AdsFlurry"), nullptr);
    plugin::PluginProtocol* ads = manager->loadPlugin("AdsAdmob");
    ASSERT_NE(ads, nullptr);
    // A second load returns the same object, so listeners and settings made on it remain in force.
    EXPECT_EQ(manager->loadPlugin("AdsAdmob"), ads);
    EXPECT_EQ(ads->getPluginName(), "AdsAdmob");
}

TEST_F(PluginsTest, WithoutAScriptNoAdArrivesAndEveryCallIsRecorded) {
    ProtocolAds* ads = loadAds();
    ads->setDebugMode(true);
    ads->configDeveloperInfo({{"AdmobID", "ca-app-pub-0000000000000000/0000000000"}});
    ads->showAds({{"AdmobType", "1"}, {"AdmobSizeEnum", "6"}}, ProtocolAds::kPosBottom);
    ads->preloadAds({{"AdmobType", "2"}});
    ads->hideAds({{"AdmobType", "1"}});
    // Ten frames give an unwanted result ample time to arrive before the listener is checked.
    pump(10);

    EXPECT_TRUE(listener.results.empty());
    const auto calls = PluginManager::getInstance()->getCallRecorder().getCalls();
    // Fatal because the lines below index the five calls, which are recorded in the order they
    // were made.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].method, "setDebugMode");
    // The recorder keeps flags and positions in one numeric field: true is stored as 1 here, and
    // kPosBottom as 4 for showAds below.
    EXPECT_EQ(calls[0].number, 1);
    EXPECT_EQ(calls[1].method, "configDeveloperInfo");
    EXPECT_EQ(calls[1].params.at("AdmobID"), "ca-app-pub-0000000000000000/0000000000");
    EXPECT_EQ(calls[2].method, "showAds");
    EXPECT_EQ(calls[2].params, (AdsInfo{{"AdmobType", "1"}, {"AdmobSizeEnum", "6"}}));
    EXPECT_EQ(calls[2].number, 4);
    EXPECT_EQ(calls[3].method, "preloadAds");
    EXPECT_EQ(calls[4].method, "hideAds");
    EXPECT_EQ(calls[4].params, (AdsInfo{{"AdmobType", "1"}}));
}

TEST_F(PluginsTest, AdIdsAreNeverLogged) {
    engine::LogCapture log;
    ProtocolAds* ads = loadAds();
    ads->setDebugMode(true);
    ads->configDeveloperInfo({{"AdmobID", "ca-app-pub-1234567890123456/9876543210"}});
    ads->showAds({{"AdmobType", "1"}}, ProtocolAds::kPosBottom);
    EXPECT_FALSE(log.contains("1234567890123456")) << log.text();
    // Proves that calls were logged at all; with an empty log the check for the id would pass for
    // the wrong reason.
    EXPECT_TRUE(log.contains("AdsAdmob:")) << "debug mode logs the calls";
}

// One ad call and the result codes it should produce, in order; an empty list means that nothing
// may arrive. The call is show, preload or hide, and the type is passed on as AdmobType.
struct AdsCase {
    const char* name;
    const char* call;
    const char* type;
    std::vector<int> expectedCodes;
};

class ScriptedAds : public PluginsTest, public ::testing::WithParamInterface<AdsCase> {};

TEST_P(ScriptedAds, ResultsReachTheListenerOnTheMainThreadOnALaterFrame) {
    OfflineScript script;
    // Rules are matched by call and type. Two rules for the same pair both fire, in the order
    // added, and "*" matches any type.
    script.addAdsResult("show", "1", plugin::AdsListener::kAdsReceived, "banner received");
    script.addAdsResult("show", "2", plugin::AdsListener::kAdsShown);
    script.addAdsResult("show", "2", plugin::AdsListener::kAdsDismissed);
    script.addAdsResult("preload", "*", plugin::AdsListener::kAdsReceived);
    PluginManager::getInstance()->setScript(script);
    ProtocolAds* ads = loadAds();
    const AdsCase& c = GetParam();
    const AdsInfo info{{"AdmobType", c.type}};

    if (std::string(c.call) == "show") ads->showAds(info, ProtocolAds::kPosCenter);
    if (std::string(c.call) == "preload") ads->preloadAds(info);
    if (std::string(c.call) == "hide") ads->hideAds(info);
    EXPECT_TRUE(listener.results.empty()) << "never inside the call";

    // A single frame must deliver all queued results, even the two of the full-screen case.
    pump();

    std::vector<int> codes;
    for (const auto& result : listener.results) codes.push_back(result.first);
    // For full_screen, showing type 2 matches the shown and dismissed rules, so the codes are 1
    // and then 2.
    EXPECT_EQ(codes, c.expectedCodes);
    for (std::thread::id id : listener.threads) EXPECT_EQ(id, mainThread);
    pump(5);
    EXPECT_EQ(listener.results.size(), c.expectedCodes.size()) << "each result arrives once";
}

// The codes are written as plain numbers, which also pins the values behind the listener's
// constants. The hide case has no matching rule and so expects nothing.
INSTANTIATE_TEST_SUITE_P(Calls, ScriptedAds,
                         ::testing::Values(AdsCase{"banner", "show", "1", {0}},
                                           AdsCase{"full_screen", "show", "2", {1, 2}},
                                           AdsCase{"preload_any_type", "preload", "2", {0}},
                                           AdsCase{"hide_unscripted", "hide", "1", {}}),
                         [](const ::testing::TestParamInfo<AdsCase>& info) { return std::string(info.param.name); });

TEST_F(PluginsTest, AResultGoesToTheListenerSetWhenItIsDelivered) {
    OfflineScript script;
    script.addAdsResult("show", "1", 0, "banner received");
    PluginManager::getInstance()->setScript(script);
    ProtocolAds* ads = loadAds();
    ads->showAds({{"AdmobType", "1"}}, ProtocolAds::kPosBottom);
    RecordingListener later;
    // Swapped while the result is still queued: the listener is looked up on delivery, not
    // remembered from the time of the call.
    ads->setAdsListener(&later);
    pump();
    EXPECT_TRUE(listener.results.empty());
    ASSERT_EQ(later.results.size(), 1u);
    EXPECT_EQ(later.results[0].second, "banner received");

    ads->showAds({{"AdmobType", "1"}}, ProtocolAds::kPosBottom);
    // Unloads the plug-in between the call and the frame that would deliver its result.
    PluginManager::getInstance()->unloadPlugin("AdsAdmob");
    pump();  // the queued result finds the plug-in gone and is dropped
    EXPECT_EQ(later.results.size(), 1u);
}

TEST_F(PluginsTest, FacebookLogInFailsClearlyWithoutAScript) {
    auto* agent = FacebookAgent::getInstance();
    // -1 means that the callback has not run; the tests use it to tell "not called" from both
    // success (0) and failure.
    int code = -1;
    std::string message;
    agent->login({"public_profile"}, [&](int c, const std::string& m) {
        code = c;
        message = m;
    });
    // After this the worker is done, but its result is only queued, so the callback still needs a
    // pump.
    agent->waitForWorkers();
    EXPECT_EQ(code, -1) << "handed to the main thread, not called on the worker";
    pump();
    EXPECT_NE(code, 0);
    EXPECT_NE(message.find("not available"), std::string::npos) << message;
    EXPECT_FALSE(agent->isLoggedIn());
    EXPECT_EQ(agent->getUserID(), "");
}

TEST_F(PluginsTest, AFacebookCallbackFromTheWorkerIsHandedToTheMainThread) {
    OfflineScript script;
    OfflineScript::FacebookLogin login;
    login.code = 0;
    login.userId = "1000123";
    login.accessToken = "test-access-token";
    script.setFacebookLogin(login);
    PluginManager::getInstance()->setScript(script);
    auto* agent = FacebookAgent::getInstance();

    int calls = 0;
    std::thread::id callbackThread;
    std::string userIdInCallback;
    agent->login("public_profile", [&](int c, const std::string&) {
        ++calls;
        EXPECT_EQ(c, 0);
        callbackThread = std::this_thread::get_id();
        // Read inside the callback to show that the session is already updated when the caller is
        // told.
        userIdInCallback = FacebookAgent::getInstance()->getUserID();
    });
    agent->waitForWorkers();
    EXPECT_EQ(calls, 0);
    // The finished login is waiting in the queue, which shows it was handed over and not lost.
    EXPECT_GE(scheduler()->pendingMainThreadFunctions(), 1u);
    EXPECT_FALSE(agent->isLoggedIn()) << "the session changes with the callback, on the main thread";

    pump();

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(callbackThread, mainThread);
    EXPECT_EQ(userIdInCallback, "1000123");
    EXPECT_TRUE(agent->isLoggedIn());
    EXPECT_EQ(agent->getAccessToken(), "test-access-token");
    // Filters the recorded calls by method; the requested permission is kept as the call's text.
    const auto logins = PluginManager::getInstance()->getCallRecorder().getCalls("login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].text, "public_profile");
}

TEST_F(PluginsTest, WithTheWorkerSwitchTheCallbackComesOnTheWorkerThread) {
    OfflineScript script;
    OfflineScript::FacebookLogin login;
    login.code = 0;
    login.userId = "7";
    script.setFacebookLogin(login);
    script.setFacebookCallbacksOnWorkerThread(true);
    PluginManager::getInstance()->setScript(script);

    // The callback runs on another thread, so the thread id travels through a promise instead of a
    // plain variable.
    std::promise<std::thread::id> arrived;
    FacebookAgent::getInstance()->login([&](int, const std::string&) { arrived.set_value(std::this_thread::get_id()); });
    auto future = arrived.get_future();
    // The time limit turns a missing callback into a failed test instead of a hang.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_NE(future.get(), mainThread);
    // Ends the worker before the session is read and before the promise it refers to goes out of
    // scope. No pump follows: in this mode the session changes without a frame.
    FacebookAgent::getInstance()->waitForWorkers();
    EXPECT_TRUE(FacebookAgent::getInstance()->isLoggedIn());
    EXPECT_EQ(FacebookAgent::getInstance()->getUserID(), "7");
}

TEST_F(PluginsTest, AUserIdThatArrivesLaterAppearsAfterItsDelay) {
    OfflineScript script;
    OfflineScript::FacebookLogin login;
    login.code = 0;
    login.userId = "555";
    login.userIdDelay = 0.5f;
    script.setFacebookLogin(login);
    PluginManager::getInstance()->setScript(script);
    auto* agent = FacebookAgent::getInstance();

    // Starts as a text that is no possible answer, so an empty id seen in the callback differs
    // from a callback that never ran.
    std::string idInCallback = "unset";
    agent->login([&](int, const std::string&) { idInCallback = FacebookAgent::getInstance()->getUserID(); });
    agent->waitForWorkers();
    // Delivers the login itself. It succeeds without an id, which follows after the scripted 0.5
    // s.
    pump();
    EXPECT_EQ(idInCallback, "");
    // Three frames of 0.1 s stay below the 0.5 s delay; the next three bring the total to 0.6 s
    // and pass it.
    pump(3, 0.1f);
    EXPECT_EQ(agent->getUserID(), "") << "0.3 s in";
    pump(3, 0.1f);
    EXPECT_EQ(agent->getUserID(), "555") << "0.6 s in";
}

TEST_F(PluginsTest, LogOutEndsTheSessionAndAPendingLogInHearsAFailure) {
    OfflineScript script;
    OfflineScript::FacebookLogin login;
    login.code = 0;
    login.userId = "1";
    login.accessToken = "token";
    script.setFacebookLogin(login);
    PluginManager::getInstance()->setScript(script);
    auto* agent = FacebookAgent::getInstance();
    agent->login([](int, const std::string&) {});
    agent->waitForWorkers();
    pump();
    // A real session is needed first, or the empty values at the end would prove nothing.
    ASSERT_TRUE(agent->isLoggedIn());

    int code = -1;
    agent->login([&](int c, const std::string&) { code = c; });
    // Comes before the second login's result has been delivered. The script would let that login
    // succeed, so the failure it reports is caused by the log-out.
    agent->logout();
    agent->waitForWorkers();
    pump();

    EXPECT_NE(code, -1) << "the caller is never left waiting";
    EXPECT_NE(code, 0);
    EXPECT_FALSE(agent->isLoggedIn());
    EXPECT_EQ(agent->getUserID(), "");
    EXPECT_EQ(agent->getAccessToken(), "");
}

TEST_F(PluginsTest, GraphRequestsAnswerFromTheScriptWithJsonText) {
    OfflineScript script;
    OfflineScript::FacebookLogin login;
    login.code = 0;
    login.userId = "1000";
    script.setFacebookLogin(login);
    script.setGraphAnswer("/me", FacebookAgent::Get, {0, R"({"id":"1000","first_name":"Ana"})"});
    PluginManager::getInstance()->setScript(script);
    auto* agent = FacebookAgent::getInstance();

    std::vector<std::pair<int, std::string>> answers;
    auto collect = [&](int c, const std::string& json) { answers.emplace_back(c, json); };
    // Answers of separate requests come from separate workers in no fixed order, so each
    // request is answered before the next one is made.
    auto ask = [&](const std::string& path, const FacebookAgent::FBInfo& params) {
        // One full round trip: the worker finishes, then a frame passes the answer to collect.
        // This keeps answers[i] matched to the i-th request.
        agent->api(path, FacebookAgent::Get, params, collect);
        agent->waitForWorkers();
        pump();
    };
    ask("/me", {});  // not logged in yet
    agent->login([](int, const std::string&) {});
    agent->waitForWorkers();
    pump();
    ask("/me", {{"fields", "id,first_name"}});
    // No answer is scripted for this path. Its quotation marks must be escaped if they appear in
    // the error text, or the JSON would not parse below.
    ask("/me/\"friends\"", {});

    ASSERT_EQ(answers.size(), 3u);
    EXPECT_NE(answers[0].first, 0);
    EXPECT_EQ(answers[1], (std::pair<int, std::string>{0, R"({"id":"1000","first_name":"Ana"})"}));
    EXPECT_NE(answers[2].first, 0);
    // The first request failed for want of a login and the third for want of an answer. Both must
    // still give valid JSON with an error message, so callers can parse failures like any other
    // reply.
    for (size_t i : {0u, 2u}) {
        rapidjson::Document error;
        error.Parse(answers[i].second.c_str());
        ASSERT_FALSE(error.HasParseError()) << answers[i].second;
        EXPECT_TRUE(error["error"]["message"].IsString());
    }
    const auto requests = PluginManager::getInstance()->getCallRecorder().getCalls("api");
    // Requests that failed are recorded too, so all three are listed, and the text, params and
    // number fields hold path, parameters and method.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].text, "/me");
    EXPECT_EQ(requests[1].params.at("fields"), "id,first_name");
    EXPECT_EQ(requests[1].number, FacebookAgent::Get);
}

// Adds a temporary folder for the settings files.
class ScriptFileTest : public PluginsTest {
protected:
    testsupport::TempDir dir{"plugins"};
};

TEST_F(ScriptFileTest, TheDesktopHostLoadsAScriptFromASettingsFile) {
    const std::string path = dir.write("plugins.json", R"({
        "ads": [{"call": "show", "type": "1", "results": [{"code": 0, "message": "banner"}]}],
        "facebook": {"login": {"code": 0, "userId": "42", "accessToken": "t"},
                     "graph": [{"path": "/me", "json": {"id": "42"}}]}
    })");
    ASSERT_TRUE(PluginManager::getInstance()->loadScriptFromFile(path));

    ProtocolAds* ads = loadAds();
    ads->showAds({{"AdmobType", "1"}}, ProtocolAds::kPosBottom);
    std::string graph;
    auto* agent = FacebookAgent::getInstance();
    agent->login([](int, const std::string&) {});
    agent->waitForWorkers();
    pump();
    // The file's graph entry names no method, and a Post request is answered from it.
    agent->api("/me", FacebookAgent::Post, {}, [&](int, const std::string& json) { graph = json; });
    agent->waitForWorkers();
    pump();

    ASSERT_EQ(listener.results.size(), 1u);
    EXPECT_EQ(listener.results[0], (std::pair<int, std::string>{0, "banner"}));
    EXPECT_EQ(agent->getUserID(), "42");
    // The JSON object from the file is written out again without spaces, so the text differs in
    // layout from the file.
    EXPECT_EQ(graph, R"({"id":"42"})");
}

TEST_F(ScriptFileTest, AMalformedOrMissingFileIsRefusedAndTheScriptIsKept) {
    OfflineScript kept;
    kept.addAdsResult("show", "*", 0, "kept");
    // Installed first, so the end of the test can tell a kept script from one that was cleared or
    // half replaced.
    PluginManager::getInstance()->setScript(kept);
    // Each text breaks one rule: invalid JSON, a root that is no object, ads that are no list, an
    // unknown call, a code that is text, a result without a code, a login without a code, a
    // negative delay, a graph entry without a path, and a switch that is not a boolean.
    const char* malformed[] = {
        "{not json",
        "[]",
        R"({"ads": {}})",
        R"({"ads": [{"call": "click", "results": []}]})",
        R"({"ads": [{"call": "show", "results": [{"code": "0"}]}]})",
        R"({"ads": [{"call": "show", "results": [{"message": "no code"}]}]})",
        R"({"facebook": {"login": {"userId": "1"}}})",
        R"({"facebook": {"login": {"code": 0, "userIdDelay": -1}}})",
        R"({"facebook": {"graph": [{"json": {}}]}})",
        R"({"facebook": {"callbacksOnWorkerThread": "yes"}})",
    };
    int index = 0;
    for (const char* text : malformed) {
        // A new capture for each file, so an earlier refusal cannot satisfy this file's check.
        engine::LogCapture log;
        const std::string path = dir.write(std::to_string(index++), text);
        EXPECT_FALSE(PluginManager::getInstance()->loadScriptFromFile(path)) << text;
        EXPECT_TRUE(log.contains("refused")) << text;
    }
    EXPECT_FALSE(PluginManager::getInstance()->loadScriptFromFile(dir / "missing.json"));

    ProtocolAds* ads = loadAds();
    ads->showAds({{"AdmobType", "1"}}, ProtocolAds::kPosBottom);
    pump();
    // After ten malformed files and a missing one, the first script still answers: its "*" rule
    // matches type 1 and gives exactly one result.
    ASSERT_EQ(listener.results.size(), 1u);
    EXPECT_EQ(listener.results[0].second, "kept");
}

}  // namespace
