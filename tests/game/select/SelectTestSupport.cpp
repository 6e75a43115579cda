#include "SelectTestSupport.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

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
#include "engine/director/TransitionScene.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/FontResolver.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "plugins/PluginManager.h"
#include "store/LifetimeGood.h"
#include "store/PurchaseWithVirtualItem.h"
#include "store/StoreAssets.h"
#include "store/StoreService.h"
#include "store/VirtualCurrency.h"

using namespace std::chrono_literals;

namespace selecttest {

namespace {

// Chips and the two world items of the shipped level file.
class WorldAssets : public store::StoreAssets {
public:
    WorldAssets() {
        currencies.push_back(store::VirtualCurrency::create("Chips", "", "currency_chips"));
        addWorld("Science class", "Magnets and test tubes", "class_science");
        addWorld("Art class", "Brushes and clay", "class_art");
        for (auto* item : currencies) item->retain();
    }
    ~WorldAssets() override {
        for (auto* item : currencies) item->release();
        for (auto* item : goods) item->release();
    }
    int getVersion() const override { return 1; }
    const std::vector<store::VirtualCurrency*>& getCurrencies() const override { return currencies; }
    const std::vector<store::VirtualGood*>& getGoods() const override { return goods; }
    const std::vector<store::VirtualCurrencyPack*>& getCurrencyPacks() const override { return packs; }
    const std::vector<store::VirtualCategory*>& getCategories() const override { return categories; }

private:
    void addWorld(const char* name, const char* description, const char* id) {
        auto* good = store::LifetimeGood::create(
            name, description, id, store::PurchaseWithVirtualItem::create("currency_chips", 100));
        good->retain();
        goods.push_back(good);
    }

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
    std::string pattern = (std::filesystem::temp_directory_path() / "pennivo-select-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) _path = std::string(buffer.data()) + "/";
}

TempDir::~TempDir() {
    std::error_code error;
    if (!_path.empty()) std::filesystem::remove_all(_path, error);
}

void SelectTest::SetUp() {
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
        "{\"apiBaseUrl\": \"" + backend.baseUrl() + "/api\", \"resultSigningSecret\": \"test-signing\"}",
        "select test"));

    plugin::PluginManager::destroyInstance();
    AdsManager::getInstance()->init();

    store::StoreService::destroyInstance();
    WorldAssets assets;
    store::StoreService::getInstance()->startStoreService(&assets);

    ApiManager::destroyInstance();
    GameManager::getInstance()->reset();
}

void SelectTest::TearDown() {
    engine::Director::getInstance()->resetForTests();
    backend.stop();
    engine::network::HttpClient::destroyInstance();
    ApiManager::waitForListWorkers(5s);
    engine::Director::getInstance()->getScheduler()->runFunctionsFromMainThreadQueue();
    ApiManager::destroyInstance();
    store::StoreService::destroyInstance();
    GameConfig::getInstance()->resetToDefaults();
    GameManager::getInstance()->reset();
    engine::UserDefault::resetForTests();
    engine::AutoreleasePool::getInstance()->clear();
    resetCaches();
    engine::FileUtils::getInstance()->setSearchPaths({"PVResources"});
    engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::NullAudioBackend>());
    audio = nullptr;
    engine::Clock::setAutomatic();
}

void SelectTest::signIn() {
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setStringForKey("PennivoUDApiAccessToken", "access-token");
    settings->setStringForKey("PennivoUDApiRefreshToken", "refresh-token");
    settings->setIntegerForKey("PennivoUDApiUserId", 42);
    settings->flush();
    ApiManager::destroyInstance();
    ApiManager::getInstance();
}

void SelectTest::overrideLevelFile(const std::string& text) {
    const std::string folder = dir.path() + "levels/";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "LevelsConfig.json", std::ios::binary | std::ios::trunc) << text;
    engine::FileUtils::getInstance()->setSearchPaths({folder, "PVResources"});
}

std::string SelectTest::shippedLevelFile() {
    std::ifstream in(std::string(PENNIVO_RESOURCE_DIR) + "/LevelsConfig.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

engine::Scene* SelectTest::runInScene(engine::Node* layer) {
    engine::Scene* scene = engine::Scene::create();
    if (layer) scene->addChild(layer);
    return runScene(scene);
}

engine::Scene* SelectTest::runScene(engine::Scene* scene) {
    if (!scene) return nullptr;
    engine::Director* director = engine::Director::getInstance();
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    frames.step();
    return scene;
}

bool SelectTest::finishTransition() {
    // A replacement takes effect on the next frame; the fade then runs to its end.
    frames.step();
    return frames.runUntil([] {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        return scene && !dynamic_cast<engine::TransitionScene*>(scene);
    });
}

engine::Node* SelectTest::runningRoot() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return scene->getChildren().front();
}

size_t SelectTest::clickPlays() const {
    size_t count = 0;
    for (const auto& call : audio->calls()) {
        if (call.name == "playEffect" && call.path.find("audio/ogg/click_") == 0) ++count;
    }
    return count;
}

}  // namespace selecttest
