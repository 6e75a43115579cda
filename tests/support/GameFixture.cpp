/*
 * Gives game tests a common starting state by resetting the singletons that the engine and the
 * game share. SetUp starts the back end first, because the configuration needs its address;
 * TearDown stops the sources of new work before destroying what that work uses. In between, a test
 * shows a scene, steps it through the one frame driver, and then inspects nodes, recorded audio
 * calls or recorded requests.
 */
#include "GameFixture.h"

#include <filesystem>
#include <memory>
#include <thread>

#include "AdsManager.h"
#include "ApiManager.h"
#include "EngineState.h"
#include "FramePump.h"
#include "GameConfig.h"
#include "GameManager.h"
#include "Scenes/Layers/HudLayer.h"
#include "SoundManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionScene.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/testing/NodeFinder.h"
#include "plugins/PluginManager.h"
#include "store/StoreService.h"

using namespace std::chrono_literals;

namespace testsupport {

GameFixture::GameFixture(const std::string& tag) : dir(tag), _tag(tag) {}

void GameFixture::SetUp() {
    // A failed assertion leaves SetUp at once; GoogleTest then skips the test body but still runs
    // TearDown, which must therefore cope with a partial set-up.
    ASSERT_FALSE(dir.path().empty());
    ASSERT_TRUE(backend.start());

    useShippedResources();
    const std::string writable = root() + "writable/";
    if (createWritableDirectory) std::filesystem::create_directories(writable);
    engine::FileUtils::getInstance()->setWritablePath(writable);
    engine::Director::getInstance()->setContentScaleFactor(kShippedContentScale);
    engine::UserDefault::resetForTests();
    clearEngineCaches();

    auto recorder = std::make_unique<engine::NullAudioBackend>();
    // Taken before the move empties `recorder`. The audio engine owns the backend; this pointer is
    // only borrowed.
    audio = recorder.get();
    engine::AudioEngine::getInstance()->setBackend(std::move(recorder));
    SoundManager::getInstance()->loadData();

    // The tag only names the source: with the tag "shop" it reads "shop test".
    ASSERT_TRUE(GameConfig::getInstance()->loadFromString(
        "{\"apiBaseUrl\": \"" + backend.baseUrl() + "/api\", \"resultSigningSecret\": \"test-signing\"}",
        _tag + " test"));

    plugin::PluginManager::destroyInstance();
    AdsManager::getInstance()->init();

    store::StoreService::destroyInstance();
    startStore();

    ApiManager::destroyInstance();
    GameManager::getInstance()->reset();
}

void GameFixture::TearDown() {
    engine::Director::getInstance()->resetForTests();
    backend.stop();
    engine::network::HttpClient::destroyInstance();
    // Workers get up to five seconds to end before the queue is run, since an answer queued after
    // that would be left for a later test.
    ApiManager::waitForListWorkers(5s);
    releasePlugins();
    // Answers still queued for the main thread run now, against the old client.
    engine::Director::getInstance()->getScheduler()->runFunctionsFromMainThreadQueue();
    ApiManager::destroyInstance();
    stopStore();
    GameConfig::getInstance()->resetToDefaults();
    GameManager::getInstance()->reset();
    engine::UserDefault::resetForTests();
    engine::AutoreleasePool::getInstance()->clear();
    clearEngineCaches();
    // Replaces the test's recorder, so the borrowed pointer is cleared with it.
    engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::NullAudioBackend>());
    audio = nullptr;
    engine::Clock::setAutomatic();
}

void GameFixture::stopStore() { store::StoreService::destroyInstance(); }

void GameFixture::signIn(int userId) {
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setStringForKey("PennivoUDApiAccessToken", "access-token");
    settings->setStringForKey("PennivoUDApiRefreshToken", "refresh-token");
    settings->setIntegerForKey("PennivoUDApiUserId", userId);
    settings->flush();
    // Comes after the session is stored, so the new client is created with it in place. Client
    // pointers obtained before signIn must not be used afterwards.
    ApiManager::destroyInstance();
    ApiManager::getInstance();
}

engine::Scene* GameFixture::runScene(engine::Scene* scene) {
    engine::Director::getInstance()->runWithScene(scene);
    frames.step();
    return scene;
}

// A null `layer` gives an empty scene, for which runningRoot() returns null.
engine::Scene* GameFixture::runInScene(engine::Node* layer) {
    engine::Scene* scene = engine::Scene::create();
    if (layer) scene->addChild(layer);
    return runScene(scene);
}

bool GameFixture::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    // The namespace is spelled out because the plain name would find this member function instead.
    return testsupport::pumpUntil([this] { frames.step(); }, done, limit);
}

void GameFixture::pumpFor(std::chrono::milliseconds wall) {
    testsupport::pumpFor([this] { frames.step(); }, wall);
}

bool GameFixture::finishTransition() {
    // Lets the requested change begin. Without this frame the old scene, which is no transition
    // either, could meet the condition below at once.
    frames.step();
    return frames.runUntil([] {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        return scene && !dynamic_cast<engine::TransitionScene*>(scene);
    });
}

engine::Node* GameFixture::runningRoot() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return scene->getChildren().front();
}

// Accepts a null root, so the result of runningRoot() can be passed on unchecked.
engine::Node* GameFixture::find(engine::Node* root, const std::string& name) {
    return root ? engine::NodeFinder::findByName(root, name) : nullptr;
}

engine::Label* GameFixture::label(engine::Node* root, const std::string& name) {
    // Also null when the named node exists but is not a label.
    return dynamic_cast<engine::Label*>(find(root, name));
}

std::string GameFixture::chipCounterText(engine::Node* root) {
    if (!root) return "<none>";
    // Searches by type, not by name; the predicate has already checked the type, which is what
    // permits the static_cast below.
    std::vector<engine::Node*> found = engine::NodeFinder::findAll(
        root, [](engine::Node* node) { return dynamic_cast<HudLayer*>(node) != nullptr; });
    engine::Label* chips = found.empty() ? nullptr : static_cast<HudLayer*>(found.front())->getChipsLabel();
    return chips ? chips->getString() : "<none>";
}

// Needs `audio`, so it works only between SetUp and TearDown. The path must match exactly: "coin"
// counts "audio/ogg/coin.ogg" and nothing else.
size_t GameFixture::effectPlays(const std::string& name) const {
    size_t count = 0;
    for (const auto& call : audio->calls()) {
        if (call.name == "playEffect" && call.path == "audio/ogg/" + name + ".ogg") ++count;
    }
    return count;
}

std::vector<testbackend::RecordedRequest> GameFixture::requestsTo(const std::string& method,
                                                                  const std::string& path) const {
    // Holds copies in the order the back end lists them, so the result stays unchanged when more
    // requests arrive.
    std::vector<testbackend::RecordedRequest> out;
    for (const auto& request : backend.requests()) {
        if (request.method == method && request.path == path) out.push_back(request);
    }
    return out;
}

}  // namespace testsupport
