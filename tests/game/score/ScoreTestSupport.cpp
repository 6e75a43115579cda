#include "ScoreTestSupport.h"

#include <stdlib.h>

#include <filesystem>
#include <thread>

#include "AdsManager.h"
#include "ApiManager.h"
#include "GameConfig.h"
#include "GameManager.h"
#include "STValueMapFromJSON.h"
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
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/testing/NodeFinder.h"
#include "plugins/PluginManager.h"
#include "store/PurchaseWithVirtualItem.h"
#include "store/SingleUseGood.h"
#include "store/StoreAssets.h"
#include "store/StoreInventory.h"
#include "store/StoreService.h"
#include "store/VirtualCurrency.h"

using namespace std::chrono_literals;

namespace scoretest {

namespace {

// Chips, the retry good and three power-ups. The power-ups carry back-end ids
// "<product id>_<product-type id>" as the store catalogue makes them; the magnet shield's is
// broken on purpose.
class OverlayAssets : public store::StoreAssets {
public:
    explicit OverlayAssets(int retryPrice = 50) {
        currencies.push_back(store::VirtualCurrency::create("Chips", "", "currency_chips"));
        addGood("Retry", "powerup_retry", "", retryPrice);
        addGood("Anti-sticky", "powerup_anti_sticky", "11_7", 20);
        addGood("Anti-slip", "powerup_anti_slip", "12_9", 20);
        addGood("Magnet shield", "powerup_magnet_shield", "13_", 20);
        for (auto* item : currencies) item->retain();
    }
    ~OverlayAssets() override {
        for (auto* item : currencies) item->release();
        for (auto* item : goods) item->release();
    }
    int getVersion() const override { return 1; }
    const std::vector<store::VirtualCurrency*>& getCurrencies() const override { return currencies; }
    const std::vector<store::VirtualGood*>& getGoods() const override { return goods; }
    const std::vector<store::VirtualCurrencyPack*>& getCurrencyPacks() const override { return packs; }
    const std::vector<store::VirtualCategory*>& getCategories() const override { return categories; }

private:
    void addGood(const char* name, const char* id, const char* backendId, int price) {
        auto* good = store::SingleUseGood::create(name, "", id, store::PurchaseWithVirtualItem::create("currency_chips", price));
        good->setBackendId(backendId);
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
    std::string pattern = (std::filesystem::temp_directory_path() / "pennivo-score-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) _path = std::string(buffer.data()) + "/";
}

TempDir::~TempDir() {
    std::error_code error;
    if (!_path.empty()) std::filesystem::remove_all(_path, error);
}

void OverlayTest::SetUp() {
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
        "{\"apiBaseUrl\": \"" + backend.baseUrl() + "/api\", \"resultSigningSecret\": \"test-signing\"}", "score test"));

    plugin::PluginManager::destroyInstance();
    AdsManager::getInstance()->init();

    store::StoreService::destroyInstance();
    OverlayAssets assets;
    store::StoreService::getInstance()->startStoreService(&assets);

    ApiManager::destroyInstance();
    GameManager::getInstance()->reset();
}

void OverlayTest::TearDown() {
    engine::Director::getInstance()->resetForTests();
    backend.stop();
    engine::network::HttpClient::destroyInstance();
    ApiManager::waitForListWorkers(5s);
    // Answers still queued for the main thread run now, against the old client.
    engine::Director::getInstance()->getScheduler()->runFunctionsFromMainThreadQueue();
    ApiManager::destroyInstance();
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

void OverlayTest::priceRetry(int chips) {
    store::StoreService::destroyInstance();
    OverlayAssets assets(chips);
    store::StoreService::getInstance()->startStoreService(&assets);
}

void OverlayTest::signIn() {
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setStringForKey("PennivoUDApiAccessToken", "access-token");
    settings->setStringForKey("PennivoUDApiRefreshToken", "refresh-token");
    settings->setIntegerForKey("PennivoUDApiUserId", kUserId);
    settings->flush();
    ApiManager::destroyInstance();
    ApiManager::getInstance();
}

engine::Scene* OverlayTest::runInScene(engine::Node* layer) {
    engine::Scene* scene = engine::Scene::create();
    if (layer) scene->addChild(layer);
    engine::Director::getInstance()->runWithScene(scene);
    frames.step();
    return scene;
}

bool OverlayTest::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        frames.step();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

bool OverlayTest::pumpUntilRequests(size_t count) {
    if (!pumpUntil([&] { return backend.requestCount() >= count; })) return false;
    // The answer of the last request still has to come back and be handed over.
    const auto until = std::chrono::steady_clock::now() + 150ms;
    while (std::chrono::steady_clock::now() < until) {
        frames.step();
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

engine::Node* OverlayTest::find(engine::Node* root, const std::string& name) {
    return root ? engine::NodeFinder::findByName(root, name) : nullptr;
}

engine::Label* OverlayTest::label(engine::Node* root, const std::string& name) {
    return dynamic_cast<engine::Label*>(find(root, name));
}

engine::Node* OverlayTest::runningRoot() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return scene->getChildren().front();
}

size_t OverlayTest::fullScreenAds() {
    size_t count = 0;
    for (const auto& call : plugin::PluginManager::getInstance()->getCallRecorder().getCalls("showAds")) {
        auto type = call.params.find("AdmobType");
        if (type != call.params.end() && type->second == "2") ++count;
    }
    return count;
}

size_t OverlayTest::effectPlays(const std::string& name) const {
    size_t count = 0;
    for (const auto& call : audio->calls()) {
        if (call.name == "playEffect" && call.path == "audio/ogg/" + name + ".ogg") ++count;
    }
    return count;
}

std::vector<testbackend::RecordedRequest> OverlayTest::requestsTo(const std::string& method,
                                                                  const std::string& path) const {
    std::vector<testbackend::RecordedRequest> out;
    for (const auto& request : backend.requests()) {
        if (request.method == method && request.path == path) out.push_back(request);
    }
    return out;
}

engine::ValueMap OverlayTest::jsonBody(const std::string& body) {
    return STValueMapFromJSON::getValueMapFromJsonString(body);
}

int OverlayTest::balance(const std::string& itemId) {
    return store::StoreInventory::getInstance()->getItemBalance(itemId);
}

}  // namespace scoretest
