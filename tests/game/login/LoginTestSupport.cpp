#include "LoginTestSupport.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "AdsManager.h"
#include "ApiManager.h"
#include "GameConfig.h"
#include "GameManager.h"
#include "SoundManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/FontResolver.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "plugins/FacebookAgent.h"
#include "plugins/PluginManager.h"
#include "store/StoreAssets.h"
#include "store/StoreEventDispatcher.h"
#include "store/StoreService.h"
#include "store/VirtualCurrency.h"

using namespace std::chrono_literals;

namespace logintest {

namespace {

// The chips currency alone: what the chip counter reads and the balance event reports.
class ChipsAssets : public store::StoreAssets {
public:
    ChipsAssets() {
        currencies.push_back(store::VirtualCurrency::create("Chips", "", "currency_chips"));
        for (auto* item : currencies) item->retain();
    }
    ~ChipsAssets() override {
        for (auto* item : currencies) item->release();
    }
    int getVersion() const override { return 1; }
    const std::vector<store::VirtualCurrency*>& getCurrencies() const override { return currencies; }
    const std::vector<store::VirtualGood*>& getGoods() const override { return goods; }
    const std::vector<store::VirtualCurrencyPack*>& getCurrencyPacks() const override { return packs; }
    const std::vector<store::VirtualCategory*>& getCategories() const override { return categories; }

private:
    std::vector<store::VirtualCurrency*> currencies;
    std::vector<store::VirtualGood*> goods;
    std::vector<store::VirtualCurrencyPack*> packs;
    std::vector<store::VirtualCategory*> categories;
};

void resetCaches() {
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();
    engine::FontResolver::getInstance()->reset();
}

}  // namespace

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pennivo-login-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) _path = std::string(buffer.data()) + "/";
}

TempDir::~TempDir() {
    std::error_code error;
    if (!_path.empty()) std::filesystem::remove_all(_path, error);
}

void MenuTest::SetUp() {
    ASSERT_FALSE(dir.path().empty());
    ASSERT_TRUE(backend.start());

    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(PENNIVO_RESOURCE_DIR);
    files->setSearchPaths({"PVResources"});
    files->setSearchResolutionsOrder({"resources-iphonehd"});
    files->setWritablePath(dir.path() + "writable/");
    engine::Director::getInstance()->setContentScaleFactor(1.875f);
    engine::UserDefault::resetForTests();
    resetCaches();

    auto recorder = std::make_unique<engine::NullAudioBackend>();
    audio = recorder.get();
    engine::AudioEngine::getInstance()->setBackend(std::move(recorder));
    SoundManager::getInstance()->loadData();

    ASSERT_TRUE(GameConfig::getInstance()->loadFromString(
        "{\"apiBaseUrl\": \"" + backend.baseUrl() + "/api\", \"resultSigningSecret\": \"test-signing\"}", "login test"));

    plugin::FacebookAgent::destroyInstance();
    plugin::PluginManager::destroyInstance();
    AdsManager::getInstance()->init();

    store::StoreService::destroyInstance();
    ChipsAssets assets;
    store::StoreService::getInstance()->startStoreService(&assets);
    store::StoreService::getInstance()->getEventDispatcher()->addEventHandler(&storeBridge);

    ApiManager::destroyInstance();
    GameManager::getInstance()->reset();
}

void MenuTest::TearDown() {
    engine::Director::getInstance()->resetForTests();
    backend.stop();
    engine::network::HttpClient::destroyInstance();
    ApiManager::waitForListWorkers(5s);
    plugin::FacebookAgent::destroyInstance();
    // Answers still queued for the main thread run now, against the old client.
    engine::Director::getInstance()->getScheduler()->runFunctionsFromMainThreadQueue();
    ApiManager::destroyInstance();
    store::StoreService::getInstance()->getEventDispatcher()->removeEventHandler(&storeBridge);
    store::StoreService::destroyInstance();
    GameConfig::getInstance()->resetToDefaults();
    GameManager::getInstance()->reset();
    engine::UserDefault::resetForTests();
    engine::AutoreleasePool::getInstance()->clear();
    resetCaches();
    engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::NullAudioBackend>());
    audio = nullptr;
    engine::Clock::setAutomatic();
}

void MenuTest::signIn(int userId) {
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setStringForKey("PennivoUDApiAccessToken", "access-token");
    settings->setStringForKey("PennivoUDApiRefreshToken", "refresh-token");
    settings->setIntegerForKey("PennivoUDApiUserId", userId);
    settings->flush();
    ApiManager::destroyInstance();
    ApiManager::getInstance();
}

void MenuTest::runScene(engine::Scene* scene) {
    engine::Director::getInstance()->runWithScene(scene);
    frames.step();
}

engine::Scene* MenuTest::runInScene(engine::Node* layer) {
    engine::Scene* scene = engine::Scene::create();
    if (layer) scene->addChild(layer);
    runScene(scene);
    return scene;
}

bool MenuTest::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        frames.step();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

void MenuTest::pumpFor(std::chrono::milliseconds wall) {
    const auto until = std::chrono::steady_clock::now() + wall;
    while (std::chrono::steady_clock::now() < until) {
        frames.step();
        std::this_thread::sleep_for(2ms);
    }
}

engine::Node* MenuTest::runningRoot() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return scene->getChildren().front();
}

size_t MenuTest::effectPlays(const std::string& name) const {
    size_t count = 0;
    for (const auto& call : audio->calls()) {
        if (call.name == "playEffect" && call.path == "audio/ogg/" + name + ".ogg") ++count;
    }
    return count;
}

std::vector<testbackend::RecordedRequest> MenuTest::requestsTo(const std::string& method, const std::string& path) const {
    std::vector<testbackend::RecordedRequest> out;
    for (const auto& request : backend.requests()) {
        if (request.method == method && request.path == path) out.push_back(request);
    }
    return out;
}

}  // namespace logintest
