/*
 * Drives AdsManager against scripted offline ads and checks what it asks of the plug-in, what it
 * tells its delegates and when it pauses or resumes the music. A test scripts the results of a
 * call, makes the call on AdsManager, then runs a frame with deliver(), since results arrive on a
 * later frame than the request. The outcome is read from the plug-in's call recorder, the audio
 * recorder and a journal the delegates share. These services are process-wide, so SetUp resets and
 * configures them and TearDown unregisters the delegates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "AdsManager.h"
#include "AppTestSupport.h"
#include "Constants.h"
#include "engine/base/Log.h"
#include "engine/testing/FrameDriver.h"
#include "plugins/ProtocolAds.h"

namespace {

// The two ids differ in their last part, so a recorded configDeveloperInfo call shows which kind
// of ad was configured.
const char* const kBannerId = "ca-app-pub-1111111111111111/2222222222";
const char* const kFullScreenId = "ca-app-pub-1111111111111111/3333333333";

using Params = std::map<std::string, std::string>;

// Writes what it is told into a shared journal, under its name.
class JournalDelegate : public AdsManagerDelegate {
public:
    // Keeps a reference to the journal, which must therefore outlive the delegate.
    JournalDelegate(const std::string& name, std::vector<std::string>& journal) : _name(name), _journal(journal) {}
    void didReceiveBannerAd() override {
        // Written before the callback runs, so a delegate that unregisters itself in onReceive has
        // still recorded its own receipt.
        _journal.push_back(_name + " received");
        if (onReceive) onReceive();
    }
    void didHideBannerAd() override { _journal.push_back(_name + " hidden"); }

    // Optional hook for a test that changes the registrations in the middle of a notification;
    // left empty, it is skipped.
    std::function<void()> onReceive;

private:
    std::string _name;
    std::vector<std::string>& _journal;
};

class AdsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.folder().empty());
        apptest::resetGameServices(dir.folder());
        // Has to follow the reset, which puts GameConfig back to its defaults and would wipe these
        // ids.
        GameConfig::getInstance()->loadFromString(
            apptest::settingsJson({{"adBannerUnitId", kBannerId}, {"adFullScreenUnitId", kFullScreenId}}), "test");
        ads = AdsManager::getInstance();
        ads->init();
        ASSERT_NE(ads->getAdsPlugin(), nullptr);
    }
    void TearDown() override {
        // The delegates are members of the fixture while AdsManager outlives it, so a pointer left
        // registered would dangle in the next test.
        ads->removeDelegate(&first);
        ads->removeDelegate(&second);
        ads->removeDelegate(&third);
        engine::Director::getInstance()->resetForTests();
        engine::AudioEngine::destroyInstance();
    }

    // Adds to the current script instead of replacing it, so several calls in one test build up.
    // script("show", "1", {0, 0}) gives a banner request two results, both with code 0, in that
    // order.
    void script(const char* call, const char* type, std::vector<int> codes) {
        plugin::OfflineScript current = plugin::PluginManager::getInstance()->getScript();
        for (int code : codes) current.addAdsResult(call, type, code, "scripted");
        plugin::PluginManager::getInstance()->setScript(current);
    }
    std::vector<plugin::PluginCall> pluginCalls(const std::string& method) const {
        return plugin::PluginManager::getInstance()->getCallRecorder().getCalls(method);
    }
    size_t audioCalls(const std::string& name) const {
        auto names = apptest::audioRecorder()->callNames();
        return static_cast<size_t>(std::count(names.begin(), names.end(), name));
    }
    void setAdsAllowed(bool allowed) { engine::UserDefault::getInstance()->setBoolForKey(kUDUserHasAds, allowed); }
    // Runs a single frame, which is enough for the scripted results of an earlier request to reach
    // AdsManager.
    void deliver() { engine::FrameDriver().step(1); }

    testsupport::TempDir dir{"app"};
    AdsManager* ads = nullptr;
    // Declared ahead of the delegates because they bind to it when they are constructed, and
    // members are constructed in this order.
    std::vector<std::string> journal;
    JournalDelegate first{"first", journal};
    JournalDelegate second{"second", journal};
    JournalDelegate third{"third", journal};
};

TEST_F(AdsManagerTest, InitLoadsThePluginInDebugModeAndListens) {
    auto debug = pluginCalls("setDebugMode");
    ASSERT_FALSE(debug.empty());
    EXPECT_EQ(debug.back().number, 1);
    EXPECT_EQ(ads->getAdsPlugin()->getAdsListener(), static_cast<plugin::AdsListener*>(ads));
}

TEST_F(AdsManagerTest, TheBannerIsRequestedOnceReportedOnceAndHidden) {
    script("show", "1", {0, 0});
    ads->addDelegate(&first);
    ads->addDelegate(&second);

    // False means no banner has been received yet, not that the request failed; the same call
    // returns true once the receipt is in.
    EXPECT_FALSE(ads->showBannerAd());
    auto configs = pluginCalls("configDeveloperInfo");
    ASSERT_EQ(configs.size(), 1u);
    EXPECT_EQ(configs[0].params, (Params{{"AdmobID", kBannerId}}));
    auto shows = pluginCalls("showAds");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].params, (Params{{"AdmobType", "1"}, {"AdmobSizeEnum", "6"}}));
    EXPECT_EQ(shows[0].number, plugin::ProtocolAds::kPosBottom);
    EXPECT_TRUE(journal.empty()) << "results arrive on a later frame";

    // Two receipts: the delegates hear the first only, in registration order.
    deliver();
    EXPECT_EQ(journal, (std::vector<std::string>{"first received", "second received"}));
    EXPECT_TRUE(ads->showBannerAd());
    EXPECT_EQ(pluginCalls("showAds").size(), 1u) << "a shown banner is not requested again";

    journal.clear();
    // No deliver() follows: the delegates hear of a hide during the call itself, unlike a receipt.
    ads->hideBannerAd();
    EXPECT_EQ(journal, (std::vector<std::string>{"first hidden", "second hidden"}));
    auto hides = pluginCalls("hideAds");
    ASSERT_EQ(hides.size(), 1u);
    EXPECT_EQ(hides[0].params, (Params{{"AdmobType", "1"}}));
    EXPECT_FALSE(ads->isBannerShown());
    EXPECT_FALSE(ads->isBannerReceived());
    ads->hideBannerAd();
    EXPECT_EQ(pluginCalls("hideAds").size(), 1u) << "nothing to hide the second time";

    // After a hide the next show asks again and its receipt is reported again.
    journal.clear();
    EXPECT_FALSE(ads->showBannerAd());
    EXPECT_EQ(pluginCalls("showAds").size(), 2u);
    deliver();
    EXPECT_EQ(journal, (std::vector<std::string>{"first received", "second received"}));
}

TEST_F(AdsManagerTest, WithTheAdFlagOffNothingIsShownOrPreloaded) {
    // Answers a request of any ad type with a receipt, so one that slipped past the flag would
    // show up in the journal as well as in the call recorder.
    script("show", plugin::OfflineScript::kAnyAdType, {0});
    ads->addDelegate(&first);
    SoundManager::getInstance()->playBackgroundMusic();
    setAdsAllowed(false);
    EXPECT_FALSE(ads->showBannerAd());
    ads->preloadFullScreenAd();
    ads->showFullScreenAd();
    deliver();
    EXPECT_TRUE(pluginCalls("showAds").empty());
    EXPECT_TRUE(pluginCalls("preloadAds").empty());
    EXPECT_TRUE(pluginCalls("configDeveloperInfo").empty());
    // The music must not be paused for an ad that is never shown, since no dismissal would follow
    // to resume it.
    EXPECT_EQ(audioCalls("pauseBackgroundMusic"), 0u);
    EXPECT_TRUE(journal.empty());
}

TEST_F(AdsManagerTest, HideStillHidesABannerShownBeforeTheFlagWentOff) {
    script("show", "1", {0});
    ads->addDelegate(&first);
    ads->showBannerAd();
    deliver();
    setAdsAllowed(false);
    EXPECT_FALSE(ads->showBannerAd()) << "with the flag off the banner is not reported";
    journal.clear();
    // Hiding must not depend on the flag, or a banner already on screen could not be taken down
    // after ads are switched off.
    ads->hideBannerAd();
    EXPECT_EQ(journal, std::vector<std::string>{"first hidden"});
    EXPECT_EQ(pluginCalls("hideAds").size(), 1u);
}

TEST_F(AdsManagerTest, AFullScreenAdPausesTheMusicUntilItIsDismissed) {
    script("show", "2", {1, 2});
    SoundManager::getInstance()->playBackgroundMusic();
    ads->showFullScreenAd();
    auto configs = pluginCalls("configDeveloperInfo");
    ASSERT_EQ(configs.size(), 1u);
    EXPECT_EQ(configs[0].params, (Params{{"AdmobID", kFullScreenId}}));
    auto shows = pluginCalls("showAds");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].params, (Params{{"AdmobType", "2"}}));
    EXPECT_EQ(shows[0].number, plugin::ProtocolAds::kPosCenter);
    // The pause comes with the request itself, before any result has been delivered; the resume
    // has to wait for the dismissal.
    EXPECT_EQ(audioCalls("pauseBackgroundMusic"), 1u);
    EXPECT_EQ(audioCalls("resumeBackgroundMusic"), 0u);

    deliver();
    EXPECT_EQ(audioCalls("resumeBackgroundMusic"), 1u);
    auto hides = pluginCalls("hideAds");
    ASSERT_EQ(hides.size(), 1u);
    EXPECT_EQ(hides[0].params, (Params{{"AdmobType", "2"}}));
}

// Only the full-screen ad that is up is dismissed: a plug-in that reports a dismissal again, or
// answers the hide with one, neither hides again nor loops.
TEST_F(AdsManagerTest, ADismissalWithNoFullScreenAdUpChangesNothing) {
    script("show", "2", {2, 2});
    // The hide that follows the first dismissal is answered with yet another dismissal, which
    // would start an endless hide and dismiss cycle if AdsManager acted on it.
    script("hide", "2", {2});
    SoundManager::getInstance()->playBackgroundMusic();
    ads->showFullScreenAd();
    // One frame is not enough here: the answer to the hide arrives later than the dismissal that
    // caused it, and a loop would need further frames to show.
    for (int frame = 0; frame < 5; ++frame) deliver();
    EXPECT_EQ(pluginCalls("hideAds").size(), 1u);
    EXPECT_EQ(audioCalls("resumeBackgroundMusic"), 1u);
    ads->onAdsResult(plugin::AdsListener::kAdsDismissed, "late");
    deliver();
    EXPECT_EQ(pluginCalls("hideAds").size(), 1u);
    EXPECT_EQ(audioCalls("resumeBackgroundMusic"), 1u);
}

TEST_F(AdsManagerTest, AFullScreenAdThatFailsBringsTheMusicBack) {
    for (int error : {plugin::AdsListener::kNetworkError, plugin::AdsListener::kUnknownError}) {
        SCOPED_TRACE(error);
        apptest::audioRecorder()->clearCalls();
        // script() appends, so without an empty script the second round would get the network
        // error of the first round ahead of its own unknown error.
        plugin::PluginManager::getInstance()->setScript(plugin::OfflineScript());
        script("show", "2", {error});
        SoundManager::getInstance()->playBackgroundMusic();
        ads->showFullScreenAd();
        deliver();
        EXPECT_EQ(audioCalls("resumeBackgroundMusic"), 1u);
    }
    // An error with no full-screen ad up leaves the music alone.
    apptest::audioRecorder()->clearCalls();
    ads->onAdsResult(plugin::AdsListener::kNetworkError, "banner failed");
    EXPECT_EQ(audioCalls("resumeBackgroundMusic"), 0u);
}

// onAdsResult carries a code and a message but no ad type, so a receipt has to be matched to the
// request that caused it. Taking the preload's receipt for a banner's would report a banner that
// was never asked for.
TEST_F(AdsManagerTest, APreloadsReceiptIsNotABanner) {
    script("preload", "2", {0});
    script("show", "1", {0});
    ads->addDelegate(&first);
    ads->preloadFullScreenAd();
    auto preloads = pluginCalls("preloadAds");
    ASSERT_EQ(preloads.size(), 1u);
    EXPECT_EQ(preloads[0].params, (Params{{"AdmobType", "2"}}));
    // The banner and the full-screen ad share one plug-in, so the id configured last has to be the
    // full-screen one when the preload goes out.
    EXPECT_EQ(pluginCalls("configDeveloperInfo").back().params, (Params{{"AdmobID", kFullScreenId}}));
    deliver();
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(ads->isBannerReceived());

    // The banner asked for afterwards is still reported when it arrives.
    EXPECT_FALSE(ads->showBannerAd());
    deliver();
    EXPECT_EQ(journal, std::vector<std::string>{"first received"});
    EXPECT_TRUE(ads->showBannerAd());
}

TEST_F(AdsManagerTest, DelegatesRegisteredTwiceHearTwiceAndOneRemoveDropsBoth) {
    script("show", "1", {0});
    ads->addDelegate(&first);
    ads->addDelegate(&second);
    ads->addDelegate(&first);
    ads->showBannerAd();
    deliver();
    EXPECT_EQ(journal, (std::vector<std::string>{"first received", "second received", "first received"}));
    journal.clear();
    ads->removeDelegate(&first);
    ads->hideBannerAd();
    EXPECT_EQ(journal, std::vector<std::string>{"second hidden"});
}

TEST_F(AdsManagerTest, ADelegateMayUnregisterOthersFromItsCallback) {
    script("show", "1", {0});
    // Changes the delegate list while AdsManager is going through it. The second delegate is still
    // due at that point and must be skipped, and the third must not join the round in progress.
    first.onReceive = [this] {
        ads->removeDelegate(&first);
        ads->removeDelegate(&second);
        ads->addDelegate(&third);
    };
    ads->addDelegate(&first);
    ads->addDelegate(&second);
    ads->showBannerAd();
    deliver();
    // The removed delegate is not called any more; the one added hears the next callback.
    EXPECT_EQ(journal, std::vector<std::string>{"first received"});
    journal.clear();
    ads->hideBannerAd();
    EXPECT_EQ(journal, std::vector<std::string>{"third hidden"});
}

TEST_F(AdsManagerTest, AdUnitIdsNeverReachTheLog) {
    script("show", plugin::OfflineScript::kAnyAdType, {0, 2});
    // Capture starts before the requests, because that is when the ids are handed to the plug-in.
    engine::LogCapture log;
    ads->showBannerAd();
    ads->preloadFullScreenAd();
    ads->showFullScreenAd();
    deliver();
    EXPECT_FALSE(log.contains(kBannerId));
    EXPECT_FALSE(log.contains(kFullScreenId));
    // The shared prefix also catches an id that was logged cut short.
    EXPECT_FALSE(log.contains("ca-app-pub"));
}

}  // namespace
