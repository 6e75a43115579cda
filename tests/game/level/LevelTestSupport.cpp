/*
 * Gives level tests one fixture that builds an engine in a temporary directory, opens a level and
 * plays it with simulated touches. SetUp comes first, then optionally useLevelFile, then open or
 * openReady, which fill the scene pointer and the two views that the later helpers read. Frames
 * and touches go through a levelplay::Player made anew for each call, while sounds are counted
 * from the calls the audio backend recorded. TearDown undoes this and clears the pointers, so
 * restart can run both within one test. At the end, shippedLevels lists the levels of the shipped
 * file.
 */
#include "LevelTestSupport.h"

#include <rapidjson/document.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Constants.h"
#include "GameManager.h"
#include "Items/Coin.h"
#include "Items/Hole.h"
#include "Scenes/Layers/ScoreLayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/director/MessageBox.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/FontResolver.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;

namespace leveltest {

// A fatal failure here leaves the test body unrun, but TearDown still runs, so it has to cope with
// an empty directory and null pointers.
void LevelTest::SetUp() {
    engine = std::make_unique<TestEngine>();
    _dir = levelplay::makeTempDir();
    ASSERT_FALSE(_dir.empty());
    audio = levelplay::setUpEngine(PENNIVO_RESOURCE_DIR, _dir);
}

void LevelTest::TearDown() {
    // The views were built on the scene, so they go before the reference to it is released.
    _access.reset();
    _setup.reset();
    access = nullptr;
    setup = nullptr;
    Director::getInstance()->resetForTests();
    if (scene) scene->release();
    scene = nullptr;
    levelplay::tearDownEngine();
    audio = nullptr;
    if (!_dir.empty()) {
        // The error_code overload reports a failed removal there instead of throwing out of
        // TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(_dir, ignored);
    }
    _dir.clear();
    engine.reset();
}

void LevelTest::restart() {
    TearDown();
    SetUp();
}

void LevelTest::useLevelFile(const std::string& json) {
    const std::string folder = _dir + "levels/";
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // search paths name its folder.
    std::ofstream(folder + "LevelsConfig.json", std::ios::binary | std::ios::trunc) << json;
    // The test's folder stands first, so its LevelsConfig.json is found ahead of one in the
    // resources.
    FileUtils::getInstance()->setSearchPaths({folder, "PVResources"});
}

GameScene* LevelTest::open(const char* world, int level, GameMode mode) {
    GameManager::getInstance()->setGameMode(mode);
    Scene* physicsScene = GameScene::createScene(world, level);
    if (!physicsScene) return nullptr;
    for (Node* child : physicsScene->getChildren()) {
        if (auto* layer = dynamic_cast<GameScene*>(child)) scene = layer;
    }
    if (!scene) return nullptr;
    // Kept alive for the test, also when an overlay leaves the level for another screen.
    scene->retain();
    _access = std::make_unique<GameSceneView>(scene);
    access = _access.get();
    _setup = std::make_unique<GameSceneView::Setup>(scene);
    setup = _setup.get();
    Director::getInstance()->runWithScene(physicsScene);
    return scene;
}

// Null also means that the level opened but was not ready in time; the scene stays set then, and
// TearDown still releases it.
GameScene* LevelTest::openReady(const char* world, int level, GameMode mode) {
    if (!open(world, level, mode)) return nullptr;
    return playUntilReady() ? scene : nullptr;
}

bool LevelTest::playUntilReady(int maxFrames) { return player().playUntilReady(maxFrames); }

bool LevelTest::playUntilDecided(int maxFrames) { return player().playUntilDecided(maxFrames); }

void LevelTest::shoot(const Shot& shot) {
    // The assertion leaves only this helper; the calling test runs on unless it checks for a fatal
    // failure.
    ASSERT_TRUE(player().shoot(shot)) << "coin " << shot.coin << " cannot be shot from here";
}

void LevelTest::pullAndRelease(int index, const Vec2& pullDirection, float distance) {
    player().pullAndRelease(index, pullDirection, distance);
}

void LevelTest::pan(const Vec2& delta) {
    ASSERT_TRUE(player().pan(delta)) << "no room to pan by (" << delta.x << ", " << delta.y << ")";
}

levelplay::Player LevelTest::player() { return levelplay::Player(access, &frames, &input); }

Shot LevelTest::plannedShot() const {
    Shot shot;
    shot.coin = 0;
    shot.direction = directionToButton(0);
    shot.pull = 1.f;
    return shot;
}

// Divides the way by its length: a button 400 points straight above the coin gives (0, 1). Without
// a button, or with both centres on one point, the result is the zero vector, which avoids
// dividing by zero.
Vec2 LevelTest::directionToButton(int coin) const {
    if (!access->hole()) return Vec2::ZERO;
    const Vec2 way = screenCentre(access->hole()) - screenCentre(access->coins()[static_cast<size_t>(coin)]);
    const float length = way.length();
    return length > 0.f ? way * (1.f / length) : Vec2::ZERO;
}

Vec2 LevelTest::screenCentre(const Node* node) { return levelplay::screenCentre(node); }

std::vector<Vec2> LevelTest::coinPositions() const {
    return levelplay::Player(access, nullptr, nullptr).coinPositions();
}

int LevelTest::plays(const std::string& name) const {
    const std::string path = "audio/ogg/" + name + ".ogg";
    int count = 0;
    for (const auto& call : audio->calls()) {
        // Only plays count, so a preload of the same file adds nothing.
        if (call.name == "playEffect" && call.path == path) ++count;
    }
    return count;
}

int LevelTest::overlayScore() const {
    auto* layer = overlay<ScoreLayer>(GameScene::kZOverlay);
    return layer ? layer->getScore() : -1;
}

std::vector<ShippedLevel> shippedLevels() {
    std::ifstream in(std::string(PENNIVO_RESOURCE_DIR) + "/LevelsConfig.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    std::vector<ShippedLevel> levels;
    // Text that fails to parse leaves no object, so the list comes back empty; the object test
    // must precede HasMember, which requires one.
    if (!doc.IsObject() || !doc.HasMember("worlds") || !doc["worlds"].IsArray()) return levels;
    for (const auto& world : doc["worlds"].GetArray()) {
        const std::string name = world["name"].GetString();
        const int count = static_cast<int>(world["levels"].Size());
        // Levels are numbered from zero within their world: ten levels give entries 0 to 9.
        for (int i = 0; i < count; ++i) levels.push_back({name, i});
    }
    return levels;
}

}  // namespace leveltest
