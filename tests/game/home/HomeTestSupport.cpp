#include "HomeTestSupport.h"

#include <stdlib.h>

#include <filesystem>
#include <thread>

#include "AdsManager.h"
#include "ApiManager.h"
#include "GameConfig.h"
#include "GameManager.h"
#include "STValueMapFromJSON.h"
#include "Scenes/StartScene.h"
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
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TableViewCell.h"
#include "engine/scene/TextureCache.h"
#include "engine/testing/NodeFinder.h"
#include "plugins/PluginManager.h"
#include "store/StoreAssets.h"
#include "store/StoreService.h"
#include "store/VirtualCurrency.h"

using namespace std::chrono_literals;

namespace hometest {

namespace {

// The chips currency only: the home screen sells nothing.
class HomeAssets : public store::StoreAssets {
public:
    HomeAssets() {
        currencies.push_back(store::VirtualCurrency::create("Chips", "", "currency_chips"));
        for (auto* item : currencies) item->retain();
    }
    ~HomeAssets() override {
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

engine::ValueVector gamesFromJson(const std::vector<std::string>& games) {
    engine::ValueVector out;
    for (const std::string& game : games) out.push_back(engine::Value(STValueMapFromJSON::getValueMapFromJsonString(game)));
    return out;
}

}  // namespace

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pennivo-home-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) _path = std::string(buffer.data()) + "/";
}

TempDir::~TempDir() {
    std::error_code error;
    if (!_path.empty()) std::filesystem::remove_all(_path, error);
}

std::string playerJson(int id, const std::string& name, int score, const std::string& country, const std::string& avatar) {
    std::string json = "{\"id\": " + std::to_string(id) + ", \"username\": " + testbackend::TestBackend::jsonString(name) +
                       ", \"score\": " + std::to_string(score);
    if (!country.empty()) json += ", \"country\": " + testbackend::TestBackend::jsonString(country);
    if (!avatar.empty()) json += ", \"avatar\": " + testbackend::TestBackend::jsonString(avatar);
    return json + "}";
}

std::string gameJson(double id, const std::string& status, const std::string& world, int level,
                     const std::string& challenger, const std::string& opponent) {
    char idText[32];
    std::snprintf(idText, sizeof idText, "%0.f", id);
    const long now = static_cast<long>(std::time(nullptr));
    std::string json = std::string("{\"id\": ") + idText + ", \"status\": " + testbackend::TestBackend::jsonString(status) +
                       ", \"creation_date_unix\": " + std::to_string(now) + ", \"level\": " + std::to_string(level);
    if (!world.empty()) json += ", \"world\": " + testbackend::TestBackend::jsonString(world);
    json += ", \"challenger\": " + challenger;
    if (!opponent.empty()) json += ", \"opponent\": " + opponent;
    return json + "}";
}

std::string gamesPage(const std::vector<std::string>& games) {
    std::string json = "{\"data\": [";
    for (size_t i = 0; i < games.size(); ++i) json += (i ? ", " : "") + games[i];
    return json + "]}";
}

void HomeTest::SetUp() {
    ASSERT_FALSE(dir.path().empty());
    ASSERT_TRUE(backend.start());

    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(PENNIVO_RESOURCE_DIR);
    files->setSearchPaths({"PVResources"});
    files->setSearchResolutionsOrder({"resources-iphonehd"});
    std::filesystem::create_directories(dir.path() + "writable/");
    files->setWritablePath(dir.path() + "writable/");
    engine::Director::getInstance()->setContentScaleFactor(1.875f);
    engine::UserDefault::resetForTests();
    resetCaches();

    auto recorder = std::make_unique<engine::NullAudioBackend>();
    audio = recorder.get();
    engine::AudioEngine::getInstance()->setBackend(std::move(recorder));
    SoundManager::getInstance()->loadData();

    ASSERT_TRUE(GameConfig::getInstance()->loadFromString(
        "{\"apiBaseUrl\": \"" + backend.baseUrl() + "/api\", \"resultSigningSecret\": \"test-signing\"}", "home test"));

    plugin::PluginManager::destroyInstance();
    AdsManager::getInstance()->init();

    store::StoreService::destroyInstance();
    HomeAssets assets;
    store::StoreService::getInstance()->startStoreService(&assets);

    ApiManager::destroyInstance();
    GameManager::getInstance()->reset();
    signIn();
}

void HomeTest::TearDown() {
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
    engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::NullAudioBackend>());
    audio = nullptr;
    engine::Clock::setAutomatic();
}

void HomeTest::signIn() {
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setStringForKey("PennivoUDApiAccessToken", "access-token");
    settings->setStringForKey("PennivoUDApiRefreshToken", "refresh-token");
    settings->setIntegerForKey("PennivoUDApiUserId", kUserId);
    settings->flush();
    ApiManager::destroyInstance();
    ApiManager::getInstance();
}

void HomeTest::writeUserPlist() {
    engine::ValueMap profile;
    profile["username"] = engine::Value("me");
    engine::FileUtils* files = engine::FileUtils::getInstance();
    ASSERT_TRUE(files->writeValueMapToFile(profile, files->getWritablePath() + "User.plist"));
}

void HomeTest::writeGameList(const std::vector<std::string>& invited, const std::vector<std::string>& created,
                             const std::vector<std::string>& past) {
    engine::ValueMap content;
    content["invited"] = engine::Value(gamesFromJson(invited));
    content["created"] = engine::Value(gamesFromJson(created));
    content["past"] = engine::Value(gamesFromJson(past));
    engine::FileUtils* files = engine::FileUtils::getInstance();
    ASSERT_TRUE(files->writeValueMapToFile(content, files->getWritablePath() + "GameList.plist"));
}

void HomeTest::answerGames(const std::string& body, std::chrono::milliseconds delay) {
    backend.on("GET", "/api/users/" + std::to_string(kUserId) + "/games.*",
               testbackend::ScriptedAnswer::json(200, body).withDelay(delay).always());
}

StartScene* HomeTest::showHome() {
    StartScene* home = StartScene::create();
    if (!home) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(home);
    engine::Director::getInstance()->runWithScene(scene);
    frames.step();
    // The loading popup is hidden with its 0.3 s fade and swallows touches until then.
    frames.advance(0.4f);
    return home;
}

bool HomeTest::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        frames.step();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

void HomeTest::settle(std::chrono::milliseconds ms) {
    const auto until = std::chrono::steady_clock::now() + ms;
    while (std::chrono::steady_clock::now() < until) {
        frames.step();
        std::this_thread::sleep_for(2ms);
    }
}

engine::TableViewCell* HomeTest::row(StartScene* home, long idx) {
    return home && home->getTableView() ? home->getTableView()->cellAtIndex(idx) : nullptr;
}

std::string HomeTest::labelText(engine::Node* node, const std::string& name) {
    auto* label = dynamic_cast<engine::Label*>(node ? node->getChildByName(name) : nullptr);
    return label ? label->getString() : "<none>";
}

engine::Menu* HomeTest::buttons(engine::Node* cell) {
    return cell ? dynamic_cast<engine::Menu*>(cell->getChildByName("btnMenu")) : nullptr;
}

bool HomeTest::tapTab(StartScene* home, int tag) {
    if (!home || !home->getTabMenu()) return false;
    auto* item = dynamic_cast<engine::MenuItem*>(home->getTabMenu()->getChildByTag(tag));
    return ui.tap(item);
}

std::vector<testbackend::RecordedRequest> HomeTest::requestsTo(const std::string& method, const std::string& path) const {
    std::vector<testbackend::RecordedRequest> out;
    for (const auto& request : backend.requests()) {
        if (request.method == method && request.path == path) out.push_back(request);
    }
    return out;
}

engine::Node* HomeTest::runningRoot() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return scene->getChildren().front();
}

}  // namespace hometest
