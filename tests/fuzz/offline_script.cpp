// The desktop host's settings file: what the offline plug-ins answer (ads results, the Facebook
// log-in and Graph answers), read by `OfflineScript::parseJson`. A script that reads is put in
// place and played through the paths the game runs: the ads manager shows and hides its banner
// and a full-screen ad, the Facebook agent logs in and asks for "/me", all answered on the main
// thread from the script.
//
// Invariants: nothing crashes; a refused file gives a reason and leaves the script in place as it
// was; with an accepted one, the ads' answers settle (nothing stays queued for ever), every
// callback comes on the main thread (unless the script asks for the worker), the log-in answers
// with the scripted code (or a failure when none is scripted), and the Graph answer is the
// scripted one for "/me" while logged in.
#include <string>
#include <thread>

#include "AdsManager.h"
#include "FuzzSupport.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/io/UserDefault.h"
#include "plugins/FacebookAgent.h"
#include "plugins/OfflineScript.h"
#include "plugins/PluginManager.h"

namespace {

// A script that no accepted or refused text can be mistaken for.
plugin::OfflineScript sentinel() {
    plugin::OfflineScript script;
    script.addAdsResult("show", "sentinel", 7, "kept");
    plugin::OfflineScript::FacebookLogin login;
    login.code = 12345;
    login.userId = "sentinel";
    script.setFacebookLogin(login);
    return script;
}

bool isSentinel(const plugin::OfflineScript& script) {
    const auto results = script.getAdsResults("show", "sentinel");
    return results.size() == 1 && results[0].code == 7 && results[0].message == "kept" && script.getFacebookLogin() &&
           script.getFacebookLogin()->code == 12345 && script.getFacebookLogin()->userId == "sentinel";
}

void frames(int count) {
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    for (int i = 0; i < count; ++i) scheduler->update(1.f / 60.f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpEngineOnce();
    const std::string text(reinterpret_cast<const char*>(data), size);
    plugin::OfflineScript script = sentinel();
    std::string error;
    if (!plugin::OfflineScript::parseJson(text, script, error)) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(isSentinel(script));
        return 0;
    }
    FUZZ_CHECK(!isSentinel(script));

    plugin::PluginManager* plugins = plugin::PluginManager::getInstance();
    plugins->setScript(script);
    const std::thread::id mainThread = std::this_thread::get_id();
    const bool onWorker = script.getFacebookCallbacksOnWorkerThread();

    // Ads: the banner and a full-screen ad, as the screens ask for them.
    engine::UserDefault::getInstance()->setBoolForKey("kUDUserHasAds", true);
    AdsManager* ads = AdsManager::getInstance();
    ads->init();
    ads->showBannerAd();
    ads->preloadFullScreenAd();
    ads->showFullScreenAd();
    frames(3);
    ads->hideBannerAd();
    frames(3);
    // Every answer the script gives has come, and what the game does about it has settled.
    FUZZ_CHECK(engine::Director::getInstance()->getScheduler()->pendingMainThreadFunctions() == 0);

    // Facebook: log in, then the profile.
    plugin::FacebookAgent* agent = plugin::FacebookAgent::getInstance();
    int loginCode = -1, graphCode = -1, calls = 0;
    std::string graphJson;
    bool wrongThread = false;
    agent->login("public_profile", [&](int code, const std::string&) {
        loginCode = code;
        ++calls;
        wrongThread = wrongThread || (!onWorker && std::this_thread::get_id() != mainThread);
    });
    agent->waitForWorkers();
    frames(2);
    const int expectedLogin =
        script.getFacebookLogin() ? script.getFacebookLogin()->code : plugin::FacebookAgent::kFailed;
    FUZZ_CHECK(calls == 1 && loginCode == expectedLogin);
    agent->api("/me", plugin::FacebookAgent::Get, plugin::FacebookAgent::FBInfo(), [&](int code, const std::string& json) {
        graphCode = code;
        graphJson = json;
        ++calls;
        wrongThread = wrongThread || (!onWorker && std::this_thread::get_id() != mainThread);
    });
    agent->waitForWorkers();
    frames(2);
    FUZZ_CHECK(calls == 2);
    FUZZ_CHECK(!wrongThread);
    const auto answer = script.getGraphAnswer("/me", plugin::FacebookAgent::Get);
    if (agent->isLoggedIn() && answer) {
        FUZZ_CHECK(graphCode == answer->code && graphJson == answer->json);
    } else {
        FUZZ_CHECK(graphCode == plugin::FacebookAgent::kFailed);
    }

    agent->logout();
    plugin::FacebookAgent::destroyInstance();
    plugins->setScript(plugin::OfflineScript());
    ads->init();
    frames(2);
    // The record of plug-in calls is for diagnostics; millions of inputs would fill it.
    plugins->getCallRecorder().clear();
    fuzz::drainAutorelease();
    return 0;
}
