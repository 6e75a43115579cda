/*
 * Launches the whole game through HostLaunch and checks the state it leaves behind: the resource
 * set and view, the first screen, the back-end requests, the store, the sounds and the settings.
 * The fixture starts a loopback back end, resets the process-wide services and writes a settings
 * file pointing at that back end. A test then stores whatever an earlier run would have left, such
 * as a finished tutorial, a session or store balances, and calls start(), which reads it. Requests
 * are checked twice, in the client's call log and as arrivals at the back end, because the client
 * may hold back a call it has logged. Tests that launch more than once drop the old launch before
 * the next reset.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "Constants.h"
#include "GameApp.h"
#include "IAPEventHandler.h"
#include "PennivoAssets.h"
#include "Scenes/GameScene.h"
#include "Scenes/LoginScene.h"
#include "Scenes/StartScene.h"
#include "TestBackend.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/director/TransitionFade.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Scene.h"
#include "engine/testing/FrameDriver.h"
#include "store/StoreInfo.h"
#include "store/StoreInventory.h"

using apptest::HostLaunch;

namespace {

// Distinctive texts, so that finding one of them in the log can only mean that the setting itself
// was written there.
const char* const kSecret = "store-secret-0123456789-abcdefghijklmnopqrstuvwxyz-ABCDEFGHIJK";
const char* const kGameKey = "11111111-2222-3333-4444-555555555555";
const char* const kEnvironmentKey = "66666666-7777-8888-9999-000000000000";

// The first layer of the running scene (the screen's root layer), or null.
engine::Node* runningScreen() {
    // While a fade runs, the running scene is the transition, so the new screen is found here only
    // after the fade has ended.
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildrenCount() == 0) return nullptr;
    return scene->getChildren().front();
}

class GameAppTest : public ::testing::Test {
protected:
    // The requests that reached the back end, as "METHOD target", sorted (transfers run side
    // by side, so their order of arrival is not fixed). Waits for at least `count` of them and
    // a little longer, so that an unexpected extra one is seen too.
    std::vector<std::string> arrivals(size_t count) {
        backend.waitForRequests(count, std::chrono::seconds(5));
        // When nothing unexpected is sent this wait runs its full 200 ms. An extra request ends it
        // early and then appears in the returned list, where the comparison fails.
        backend.waitForRequests(count + 1, std::chrono::milliseconds(200));
        std::vector<std::string> seen;
        for (const testbackend::RecordedRequest& request : backend.requests()) {
            seen.push_back(request.method + " " + request.target);
        }
        // Expected lists must be written in this same text order, where "GET /api/users/3" comes
        // before "GET /api/users/3/games?p=1".
        std::sort(seen.begin(), seen.end());
        return seen;
    }

    void SetUp() override {
        ASSERT_FALSE(dir.folder().empty());
        // Whatever the client sends goes to a loopback back end, never out of the machine.
        ASSERT_TRUE(backend.start());
        apiBaseUrl = backend.baseUrl() + "/api";
        // Clears the configuration and the services before the launch. The settings file written
        // next is not loaded here; the launch reads it through options.settingsFile.
        apptest::resetGameServices(dir.folder());
        testsupport::writeFile(dir / "settings.json",
                           apptest::settingsJson({{"apiBaseUrl", apiBaseUrl},
                                                  {"storeSecret", kSecret},
                                                  {"storeGameKey", kGameKey},
                                                  {"storeEnvironmentKey", kEnvironmentKey},
                                                  {"adBannerUnitId", "ca-app-pub-0000000000000000/1111111111"}}));
        options.writablePath = dir.folder();
        options.resourceRoot = PENNIVO_RESOURCE_DIR;
        options.settingsFile = dir / "settings.json";
    }
    void TearDown() override {
        // The launch goes first, while the client and the store still exist, because the app
        // unregisters from both when it is destroyed. The HTTP worker is stopped before the client
        // is destroyed, so no late answer can reach it.
        launch.reset();
        engine::network::HttpClient::destroyInstance();
        store::StoreService::destroyInstance();
        ApiManager::destroyInstance();
        engine::AutoreleasePool::getInstance()->clear();
    }

    // Without this flag a launch opens the tutorial whether or not a session is stored, so a test
    // about the home or log-in screen calls it before start().
    void finishTutorial() {
        engine::UserDefault::getInstance()->setBoolForKey(kUDTutorialFinished, true);
        engine::UserDefault::getInstance()->flush();
    }
    // The returned app belongs to `launch` and dies with it. Call launch.reset() before starting
    // again: the assignment builds the new launch before it destroys the old one, whose destructor
    // resets the Director that both share.
    GameApp* start() {
        launch = std::make_unique<HostLaunch>(options);
        EXPECT_EQ(launch->result(), 0);
        return dynamic_cast<GameApp*>(launch->app());
    }

    // Declared first and so destroyed last, which keeps the folder in place until the launch and
    // the back end that use it are gone.
    testsupport::TempDir dir{"app"};
    testbackend::TestBackend backend;
    std::string apiBaseUrl;
    host::DesktopOptions options;
    std::unique_ptr<HostLaunch> launch;
};

// --- window, resource set, design resolution -------------------------------------------------

struct ResourceCase {
    int width;
    int height;
    const char* folder;
    // Expected ratio of the set's art to the 512-unit design height: 4.0 stands for art 2048 high,
    // 1.875 for art 960 high.
    float contentScale;
};

// Joins the launch fixture with the frame-size cases, so SetUp and TearDown run around every case.
class GameAppResourceTest : public GameAppTest, public ::testing::WithParamInterface<ResourceCase> {};

TEST_P(GameAppResourceTest, FrameWidthPicksTheResourceSet) {
    const ResourceCase& c = GetParam();
    options.width = c.width;
    options.height = c.height;
    start();

    engine::Director* director = engine::Director::getInstance();
    EXPECT_FLOAT_EQ(director->getContentScaleFactor(), c.contentScale);
    // The list holds exactly one folder, so a picture missing from the chosen set is not quietly
    // taken from the other.
    EXPECT_EQ(engine::FileUtils::getInstance()->getSearchResolutionsOrder(), std::vector<std::string>{c.folder});
    // Stored and flushed: a restart reads the folder back.
    engine::UserDefault::resetForTests();
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey(kUDResourcePath), c.folder);

    std::vector<std::string> paths = engine::FileUtils::getInstance()->getSearchPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_NE(paths.front().find("PVResources/"), std::string::npos) << paths.front();

    engine::GLView* view = director->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::FIXED_HEIGHT);
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().height, 512.f);
    // With a fixed design height the vertical scale follows the frame alone: a 960-high frame
    // gives 1.875 and a 2732-high one about 5.34, although the latter uses the same art as a
    // 2048-high frame.
    EXPECT_FLOAT_EQ(view->getScaleY(), c.height / 512.f);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.f / 60.f);
}

// The first two frames differ by one pixel in width and share their height, which pins the switch
// at 1536 and shows that the width decides. The others lie further out on both sides.
INSTANTIATE_TEST_SUITE_P(Frames, GameAppResourceTest,
                         ::testing::Values(ResourceCase{1536, 2048, "resources-ipadhd", 4.0f},
                                           ResourceCase{1535, 2048, "resources-iphonehd", 1.875f},
                                           ResourceCase{2048, 2732, "resources-ipadhd", 4.0f},
                                           ResourceCase{640, 960, "resources-iphonehd", 1.875f},
                                           ResourceCase{768, 1024, "resources-iphonehd", 1.875f}));

TEST_F(GameAppTest, PicturesResolveInTheChosenSetOnly) {
    struct Case {
        int width;
        const char* folder;
    };
    for (const Case& c : {Case{1536, "/resources-ipadhd/"}, Case{1535, "/resources-iphonehd/"}}) {
        SCOPED_TRACE(c.folder);
        // Each width needs a clean start, because the search order and the Director's view are
        // process-wide and would carry over from the round before.
        apptest::resetGameServices(dir.folder());
        options.width = c.width;
        options.height = 2048;
        start();
        const std::string found = engine::FileUtils::getInstance()->fullPathForFilename("images/ui/btn_tab.png");
        EXPECT_NE(found.find(c.folder), std::string::npos) << found;
        launch.reset();
    }
}

TEST_F(GameAppTest, ContextAttributesAreHandedToTheView) {
    // The attributes are static, so they could still hold the values of an earlier launch. Zeroing
    // them first proves that this launch sets them.
    engine::GLContextAttrs blank{0, 0, 0, 0, 0, 0};
    engine::GLView::setGLContextAttrs(blank);
    start();
    engine::GLContextAttrs attrs = engine::GLView::getGLContextAttrs();
    EXPECT_EQ(attrs.redBits, 8);
    EXPECT_EQ(attrs.greenBits, 8);
    EXPECT_EQ(attrs.blueBits, 8);
    EXPECT_EQ(attrs.alphaBits, 8);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
}

TEST_F(GameAppTest, WithoutAViewTheLaunchMakesTheWindow) {
    // Set by hand because HostLaunch sets the frame size only when it creates the view itself. The
    // width of 1536 selects the larger set, hence the scale of 4.0 below.
    engine::GLView::setDefaultFrameSize(engine::Size(1536.f, 2048.f));
    launch = std::make_unique<HostLaunch>(options, /*withView=*/false);
    ASSERT_EQ(launch->result(), 0);
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewName(), "Pennivo");
    EXPECT_FLOAT_EQ(engine::Director::getInstance()->getContentScaleFactor(), 4.0f);
}

// --- the first screen ----------------------------------------------------------------------

TEST_F(GameAppTest, FirstStartOpensTheTutorialSignedOutOrIn) {
    // Signed out goes first: both rounds share one folder, and flushed settings are read back
    // after a reset, so a session stored earlier could leak into the other round.
    for (bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        apptest::resetGameServices(dir.folder());
        if (signedIn) apptest::storeSession("token-a", 7);
        start();
        auto* game = dynamic_cast<GameScene*>(runningScreen());
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->getWorld(), "tutorial");
        EXPECT_EQ(game->getLevel(), 0);
        EXPECT_EQ(GameManager::getInstance()->getGameMode(), GameModeTutorial);
        // The first scene runs without a transition, as a physics scene.
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        EXPECT_EQ(dynamic_cast<engine::TransitionScene*>(scene), nullptr);
        EXPECT_NE(scene->getPhysicsWorld(), nullptr);
        launch.reset();
    }
}

TEST_F(GameAppTest, AStoredSessionOpensTheHomeScreen) {
    finishTutorial();
    apptest::storeSession("token-b", 12);
    start();
    // Needs both the finished tutorial and the session: without the first the tutorial opens,
    // without the second the log-in screen.
    EXPECT_NE(dynamic_cast<StartScene*>(runningScreen()), nullptr);
    EXPECT_EQ(GameManager::getInstance()->getGameMode(), GameModeSingle);
}

TEST_F(GameAppTest, NoSessionOpensTheLogInScreen) {
    finishTutorial();
    start();
    EXPECT_NE(dynamic_cast<LoginScene*>(runningScreen()), nullptr);
}

// --- requests at launch and on return to the foreground ----------------------------------------

TEST_F(GameAppTest, SignedOutLaunchAsksOnlyForTheProducts) {
    finishTutorial();
    start();
    // Checked in the log and at the back end: the log shows what the launch asked for, the
    // arrivals show that it was really sent and that nothing else was.
    EXPECT_EQ(apptest::requestsMade(), std::vector<std::string>{"getProducts(1, false)"});
    EXPECT_EQ(arrivals(1), std::vector<std::string>{"GET /api/products?p=1"});
}

TEST_F(GameAppTest, SignedInLaunchAsksForProfileGamesPurchasesAndRanking) {
    finishTutorial();
    apptest::storeSession("token-c", 3);
    start();
    // The home screen asks for the games as it is built; the launch's own ask is then skipped.
    EXPECT_EQ(apptest::requestsMade(),
              (std::vector<std::string>{"getGames(1, false)", "getProducts(1, false)", "getUserInfo()",
                                        "getGames(1, false)", "getPurchases(1, false)", "getRanking(1, false)"}));
    // Six calls are logged but five requests arrive, because the second getGames is logged and
    // then not sent.
    EXPECT_EQ(arrivals(5), (std::vector<std::string>{"GET /api/leaderboard?p=1", "GET /api/products?p=1",
                                                     "GET /api/users/3", "GET /api/users/3/games?p=1",
                                                     "GET /api/users/3/purchases?p=1"}));
    for (const testbackend::RecordedRequest& request : backend.requests()) {
        // The token is checked on the user's own paths, which is where the answer depends on who
        // is signed in.
        if (request.path.rfind("/api/users/", 0) == 0) {
            EXPECT_EQ(request.header("Authorization"), "Bearer token-c") << request.target;
        }
    }
}

TEST_F(GameAppTest, ForegroundRefreshesSignedInAndOut) {
    struct Case {
        bool signedIn;
        std::vector<std::string> requests;
        std::vector<std::string> arrivals;
    };
    const Case cases[] = {
        // Signed out the client itself keeps the leaderboard request back (it needs a user id).
        {false, {"getProducts(1, false)", "getRanking(1, false)"}, {"GET /api/products?p=1"}},
        {true,
         {"getUserInfo()", "getGames(1, false)", "getPurchases(1, false)", "getProducts(1, false)",
          "getRanking(1, false)"},
         {"GET /api/leaderboard?p=1", "GET /api/products?p=1", "GET /api/users/5", "GET /api/users/5/games?p=1",
          "GET /api/users/5/purchases?p=1"}},
    };
    // Back from a long pause: no list the launch asked for is fresh any more.
    engine::Clock::setManual(1000000, 1798000000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signedIn ? "signed in" : "signed out");
        apptest::resetGameServices(dir.folder());
        finishTutorial();
        if (c.signedIn) apptest::storeSession("token-d", 5);
        GameApp* app = start();
        ASSERT_NE(app, nullptr);
        ApiManager::getInstance()->clearCallLog();
        // Waits for the launch's own requests, five signed in and one signed out, before the
        // record is cleared. A slow one would otherwise arrive later and be counted as a request
        // of the return to the foreground.
        arrivals(c.signedIn ? 5 : 1);
        backend.clearRequests();

        app->applicationDidEnterBackground();
        // Two hours in milliseconds, 7,200,000, passed without waiting. Without the jump the lists
        // asked for at launch could still count as fresh and would not be requested again.
        engine::Clock::advance(2 * 3600 * 1000);
        EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
        engine::LogCapture log;
        app->applicationWillEnterForeground();
        EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
        // The log keeps the order of the calls, so this list is compared unsorted, unlike the
        // arrivals below.
        EXPECT_EQ(apptest::requestsMade(), c.requests);
        EXPECT_TRUE(log.contains("Did enter foreground"));
        EXPECT_EQ(arrivals(c.arrivals.size()), c.arrivals);
        launch.reset();
        backend.clearRequests();
    }
    // The clock is shared by the whole process, so later tests need it running by itself again.
    engine::Clock::setAutomatic();
}

TEST_F(GameAppTest, BackgroundSavesTheSessionStopsTheLoopAndLeavesTheMusic) {
    finishTutorial();
    apptest::storeSession("token-e", 9);
    GameApp* app = start();
    SoundManager::getInstance()->playBackgroundMusic();
    ApiManager::getInstance()->clearCallLog();
    app->applicationDidEnterBackground();
    // Reads the raw log because requestsMade() leaves out saveData. The exact match also shows
    // that going to the background sends no request.
    EXPECT_EQ(ApiManager::getInstance()->getCallLog(), std::vector<std::string>{"saveData()"});
    EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
    EXPECT_TRUE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
    auto names = apptest::audioRecorder()->callNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "pauseBackgroundMusic"), 0);
    // While stopped the frame loop does not move.
    unsigned int frames = engine::Director::getInstance()->getTotalFrames();
    // Asks for three frames while the Director is stopped; the total must stay where it was.
    engine::FrameDriver(1.f / 60.f).step(3);
    EXPECT_EQ(engine::Director::getInstance()->getTotalFrames(), frames);
}

// --- sounds and the back-end delegate at launch --------------------------------------------------

TEST_F(GameAppTest, LaunchPreloadsTheClicksAndTheMusicAndRegistersWithTheClient) {
    GameApp* app = start();
    std::vector<std::string> preloads;
    for (const engine::AudioCall& call : apptest::audioRecorder()->calls()) {
        if (call.name == "preloadEffect" || call.name == "preloadBackgroundMusic") preloads.push_back(call.path);
    }
    // The order counts as well: the three clicks in turn, then the music.
    EXPECT_EQ(preloads, (std::vector<std::string>{"audio/ogg/click_1.ogg", "audio/ogg/click_2.ogg",
                                                  "audio/ogg/click_3.ogg", "audio/background.mp3"}));
    const auto& delegates = ApiManager::getInstance()->getDelegates();
    ASSERT_EQ(delegates.size(), 1u);
    // The cast gives the address of the app's delegate part, which is what the client stores and
    // which need not equal the address of the app object itself.
    EXPECT_EQ(delegates.front(), static_cast<ApiManagerDelegate*>(app));
}

// --- the store ---------------------------------------------------------------------------------

TEST_F(GameAppTest, InitStoreLeavesTheDefaultCoinAtOneFromZeroAndFromFive) {
    // The two balances lie on either side of the target: from 0 the launch has to add one coin,
    // from 5 it has to take four away. A launch that merely gave a coin would end at 6 in the
    // second round.
    for (int stored : {0, 5}) {
        SCOPED_TRACE(stored);
        apptest::resetGameServices(dir.folder());
        // The balance a earlier run left in the store's file.
        testsupport::writeFile(dir / store::StoreInventory::kFileName,
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                           "<key>balances</key><dict><key>coin_pence</key><integer>" +
                               std::to_string(stored) +
                               "</integer></dict><key>equipped</key><array/></dict></plist>\n");
        GameApp* app = start();
        ASSERT_NE(app, nullptr);
        EXPECT_TRUE(app->isStoreReady());
        EXPECT_EQ(store::StoreInventory::getInstance()->getItemBalance("coin_pence"), 1);
        // Saved: a restart of the store reads 1 back.
        store::StoreService::destroyInstance();
        // A new service with a new catalogue holds nothing from the launch in memory, so the 1 has
        // to come from the saved file.
        store::StoreService::getInstance()->startStoreService(PennivoAssets::create());
        EXPECT_EQ(store::StoreInventory::getInstance()->getItemBalance("coin_pence"), 1);
        launch.reset();
    }
}

TEST_F(GameAppTest, InitStoreHandsOverTheSettingsAndRegistersTheBridge) {
    // Starts before the launch, because the secret and the keys are handed to the store while the
    // app starts.
    engine::LogCapture log;
    GameApp* app = start();
    store::StoreService* service = store::StoreService::getInstance();
    EXPECT_TRUE(service->hasCommonParam("customSecret"));
    EXPECT_TRUE(service->isOnlineServiceStarted());
    EXPECT_TRUE(service->isStoreServiceStarted());
    EXPECT_NE(store::StoreInfo::getInstance()->getItemByItemId("currency_chips"), nullptr);
    EXPECT_TRUE(service->getEventDispatcher()->hasEventHandler(app->getStoreEventHandler()));
    // No secret or key reaches the log.
    for (const char* value : {kSecret, kGameKey, kEnvironmentKey, "ca-app-pub-0000000000000000/1111111111"}) {
        EXPECT_FALSE(log.contains(value)) << value;
    }
}

TEST_F(GameAppTest, TheChipsCountComesFromTheStoreWhenSignedIn) {
    finishTutorial();
    apptest::storeSession("token-f", 4);
    // Written before the launch so that the store finds 250 chips when it starts; the client's
    // count must then equal this balance.
    testsupport::writeFile(dir / store::StoreInventory::kFileName,
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                       "<key>balances</key><dict><key>currency_chips</key><integer>250</integer></dict>"
                       "<key>equipped</key><array/></dict></plist>\n");
    start();
    EXPECT_EQ(ApiManager::getInstance()->getUserChips(), 250);
}

TEST_F(GameAppTest, MissingStoreKeysLeaveTheOnlineServiceOffAndTheGameRunning) {
    // Replaces the file from SetUp with one that has no store keys. The back-end address stays, so
    // the client still talks to the loopback back end.
    testsupport::writeFile(dir / "settings.json", apptest::settingsJson({{"apiBaseUrl", apiBaseUrl}}));
    engine::LogCapture log;
    GameApp* app = start();
    EXPECT_FALSE(store::StoreService::getInstance()->isOnlineServiceStarted());
    EXPECT_TRUE(app->isStoreReady());
    // Said once, as information: the shipped settings are an ordinary offline start.
    EXPECT_TRUE(log.contains("app: the store runs offline"));
    EXPECT_FALSE(log.contains("ERROR"));
    EXPECT_FALSE(log.contains("online service did not start"));
    EXPECT_EQ(store::StoreInventory::getInstance()->getItemBalance("coin_pence"), 1);
}

TEST_F(GameAppTest, ParsedProductsReplaceTheCatalogueAndAskForPurchasesWhenSignedIn) {
    finishTutorial();
    apptest::storeSession("token-g", 8);
    GameApp* app = start();
    // Kept for comparing addresses only. The call below replaces the catalogue this item belongs
    // to, so it must not be dereferenced afterwards.
    store::VirtualItem* before = store::StoreInfo::getInstance()->getItemByItemId("coin_pence");
    ApiManager::getInstance()->clearCallLog();
    app->didParseProducts();
    store::VirtualItem* after = store::StoreInfo::getInstance()->getItemByItemId("coin_pence");
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before) << "a fresh catalogue was expected";
    // Balances are kept apart from the catalogue, and a new catalogue must neither lose the coin
    // nor hand out a second one.
    EXPECT_EQ(store::StoreInventory::getInstance()->getItemBalance("coin_pence"), 1);
    EXPECT_EQ(apptest::requestsMade(), std::vector<std::string>{"getPurchases(1, false)"});
}

TEST_F(GameAppTest, ParsedProductsSignedOutAskForNothing) {
    finishTutorial();
    GameApp* app = start();
    // Drops the requests of the launch itself, so that whatever is logged from here on comes from
    // didParseProducts().
    ApiManager::getInstance()->clearCallLog();
    app->didParseProducts();
    EXPECT_TRUE(apptest::requestsMade().empty());
}

TEST_F(GameAppTest, DestroyingTheAppUnregistersIt) {
    GameApp* app = start();
    // Fetched while the app still exists. After the reset the pointer serves only as a key to look
    // up in the dispatcher and is never followed.
    IAPEventHandler* bridge = app->getStoreEventHandler();
    launch.reset();
    EXPECT_TRUE(ApiManager::getInstance()->getDelegates().empty());
    EXPECT_FALSE(store::StoreService::getInstance()->getEventDispatcher()->hasEventHandler(bridge));
}

// --- log-out ---------------------------------------------------------------------------------

TEST_F(GameAppTest, LogOutFadesToTheLogInScreenInAThirdOfASecond) {
    finishTutorial();
    apptest::storeSession("token-h", 2);
    GameApp* app = start();
    ASSERT_NE(dynamic_cast<StartScene*>(runningScreen()), nullptr);

    app->didLogOut();
    engine::FrameDriver frames(1.f / 60.f);
    // The scene change takes effect on the next frame, and from then on the transition itself is
    // the running scene.
    frames.step(1);
    auto* fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.3f);
    EXPECT_EQ(fade->getFadeColor(), engine::Color3B(98, 221, 251));
    ASSERT_NE(fade->getInScene(), nullptr);
    ASSERT_GT(fade->getInScene()->getChildrenCount(), 0u);
    // The log-in screen is already built when the fade begins, so it can be checked before it
    // becomes the running scene.
    EXPECT_NE(dynamic_cast<LoginScene*>(fade->getInScene()->getChildren().front()), nullptr);

    // Plays the 0.3 seconds, 18 frames at 60 per second. The extra frame after it lets the
    // Director put the log-in scene in place of the finished transition.
    frames.advance(0.3f);
    frames.step(1);
    EXPECT_NE(dynamic_cast<LoginScene*>(runningScreen()), nullptr);
}

// --- settings ----------------------------------------------------------------------------------

TEST_F(GameAppTest, MissingOrCorruptSettingsStartWithSafeDefaults) {
    struct Case {
        const char* name;
        bool write;
        const char* text;
        const char* logLine;
    };
    const Case cases[] = {
        {"missing", false, "", "settings: cannot read"},
        {"corrupt", true, "{\"apiBaseUrl\": \"https://a", "is not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apptest::resetGameServices(dir.folder());
        // A name of its own for each case: "settings-missing.json" is never written, whereas the
        // default path would find the file that SetUp made.
        options.settingsFile = dir / (std::string("settings-") + c.name + ".json");
        if (c.write) testsupport::writeFile(options.settingsFile, c.text);
        finishTutorial();
        engine::LogCapture log;
        start();
        EXPECT_TRUE(log.contains(c.logLine));
        EXPECT_STREQ(kBaseApiUrl, "");
        EXPECT_FALSE(store::StoreService::getInstance()->isOnlineServiceStarted());
        // Bad settings must not stop the game: it still gets as far as the log-in screen, as a
        // signed-out start with a finished tutorial does.
        EXPECT_NE(dynamic_cast<LoginScene*>(runningScreen()), nullptr);
        launch.reset();
    }
}

TEST_F(GameAppTest, TheSettingsFileNamedByTheHostIsRead) {
    start();
    // The port in this address comes from the running back end, so no built-in default could match
    // it and the value must have been read from the file.
    EXPECT_EQ(std::string(kBaseApiUrl), apiBaseUrl);
    EXPECT_EQ(GameConfig::getInstance()->getAdBannerUnitId(), "ca-app-pub-0000000000000000/1111111111");
}

}  // namespace
