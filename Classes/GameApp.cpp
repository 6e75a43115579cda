#include "GameApp.h"

#include <string>
#include <vector>

#include "AdsManager.h"
#include "Constants.h"
#include "GameConfig.h"
#include "GameManager.h"
#include "IAPEventHandler.h"
#include "PennivoAssets.h"
#include "Scenes/GameScene.h"
#include "Scenes/LoginScene.h"
#include "Scenes/MenuFrame.h"
#include "Scenes/StartScene.h"
#include "SoundManager.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/director/TransitionFade.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Scene.h"
#include "store/StoreInfo.h"
#include "store/StoreService.h"
#include "store/VirtualItem.h"

namespace {

const char* const kWindowTitle = "Pennivo";
const char* const kSearchPathFolder = "PVResources";
const float kFrameInterval = 1.f / 60.f;

}  // namespace

GameApp::GameApp() : storeEventHandler(new IAPEventHandler()) {}

GameApp::~GameApp() {
    ApiManager::getInstance()->removeDelegate(this);
    store::StoreService::getInstance()->getEventDispatcher()->removeEventHandler(storeEventHandler);
    delete storeEventHandler;
    storeEventHandler = nullptr;
}

void GameApp::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    engine::GLView::setGLContextAttrs(attrs);
}

bool GameApp::applicationDidFinishLaunching() {
    // The addresses, keys and ids everything below needs come from the host's settings file.
    GameConfig::getInstance()->loadFromFile(getSettingsPath());

    // The window and the frame loop.
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    if (!view) {
        view = engine::GLView::create(kWindowTitle);
        director->setOpenGLView(view);
    }
    if (!view) {
        engine::log("app: no GL view could be made; the game cannot start");
        return false;
    }
    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameInterval);

    // The resource set by the frame width: from 1536 pixels up the large set.
    const engine::Size frameSize = view->getFrameSize();
    const Resource* resource = &kResourcesIPhoneHD;
    if (frameSize.width >= kResourcesIPadHD.size.width) resource = &kResourcesIPadHD;
    director->setContentScaleFactor(resource->size.height / kDesignHeight);

    // Remember the folder, make it the only resolution folder, search PVResources first.
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setStringForKey(kUDResourcePath, resource->directory);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setSearchResolutionsOrder({resource->directory});
    std::vector<std::string> searchPaths = files->getSearchPaths();
    searchPaths.insert(searchPaths.begin(), kSearchPathFolder);
    files->setSearchPaths(searchPaths);
    settings->flush();

    // The design resolution.
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::FIXED_HEIGHT);

    // Services.
    storeReady = false;
    AdsManager::getInstance()->init();
    initStore();
    SoundManager* sound = SoundManager::getInstance();
    sound->preloadEffect("click_1");
    sound->preloadEffect("click_2");
    sound->preloadEffect("click_3");
    ApiManager* api = ApiManager::getInstance();
    api->addDelegate(this);
    sound->preloadBackgroundMusic();

    // The first screen, without a transition: the tutorial until it was finished.
    engine::Scene* first = nullptr;
    if (!settings->getBoolForKey(kUDTutorialFinished, false)) {
        GameManager::getInstance()->setGameMode(GameModeTutorial);
        first = GameScene::createScene("tutorial", 0);
    } else if (api->isLoggedIn()) {
        first = StartScene::createScene();
    } else {
        first = LoginScene::createScene();
    }
    if (first) {
        director->runWithScene(first);
    } else {
        engine::log("app: the first screen could not be made");
    }

    // The back-end data.
    api->getProducts(1, false);
    if (api->isLoggedIn()) {
        api->getUserInfo();
        api->getGames(1, false);
        if (storeReady) api->getPurchases(1, false);
        api->getRanking(1, false);
    }
    return true;
}

void GameApp::applicationDidEnterBackground() {
    ApiManager::getInstance()->saveData();
    engine::Director::getInstance()->stopAnimation();
}

void GameApp::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    requestSignedInData();
    ApiManager* api = ApiManager::getInstance();
    api->getProducts(1, false);
    api->getRanking(1, false);
    engine::log("Did enter foreground");
}

void GameApp::requestSignedInData() {
    ApiManager* api = ApiManager::getInstance();
    if (!api->isLoggedIn()) return;
    api->getUserInfo();
    api->getGames(1, false);
    if (storeReady) api->getPurchases(1, false);
}

void GameApp::didLogOut() {
    // A screen that asked for the log-in screen for this log-out already has it on its way.
    MenuFrame::replaceWithLogIn();
}

void GameApp::didParseProducts() {
    if (storeReady) {
        store::StoreService::getInstance()->replaceAssets(PennivoAssets::create());
    } else {
        initStore();
    }
    ApiManager* api = ApiManager::getInstance();
    if (api->isLoggedIn()) api->getPurchases(1, false);
}

void GameApp::initStore() {
    GameConfig* config = GameConfig::getInstance();
    store::StoreService* service = store::StoreService::getInstance();

    // The secret and the keys are settings; without them the store still runs offline.
    engine::ValueMap commonParams;
    commonParams["customSecret"] = engine::Value(config->getStoreSecret());
    service->setCommonParams(commonParams);
    // An unconfigured store (the shipped settings) is a normal offline start: said once, as
    // information. Only settings that name keys the service refuses are an error.
    if (config->getStoreGameKey().empty() && config->getStoreEnvironmentKey().empty()) {
        engine::log("app: the store runs offline (the settings name no store keys)");
    } else {
        if (config->getStoreSecret().empty()) engine::log("app: the settings hold no store secret");
        if (!service->startOnlineService(config->getStoreGameKey(), config->getStoreEnvironmentKey())) {
            engine::log("app: the store's online service did not start (game or environment key missing)");
        }
    }

    // The catalogue, the event bridge and the chips count.
    service->startStoreService(PennivoAssets::create());
    service->getEventDispatcher()->addEventHandler(storeEventHandler);
    ApiManager::getInstance()->loadScore();
    storeReady = true;

    // The default coin is always owned, exactly once.
    store::VirtualItem* coin = store::StoreInfo::getInstance()->getItemByItemId(kIAPCoinDefault);
    if (coin) {
        coin->resetBalance(1);
        coin->save();
    } else {
        engine::log("app: the catalogue has no default coin \"%s\"", kIAPCoinDefault);
    }
}
