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
#include "engine/scene/FontResolver.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

using namespace engine;

namespace leveltest {

namespace {

constexpr const char* kResourceSet = "resources-iphonehd";
constexpr float kContentScale = 1.875f;
/// Room kept between a finger and the screen's edge (points).
constexpr float kEdgeMargin = 8.f;
constexpr int kPullMoves = 6;

std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pennivo-level-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made ? std::string(made) + "/" : std::string();
}

void resetCaches() {
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    TextureCache::getInstance()->removeAllTextures();
    FontResolver::getInstance()->reset();
}

Vec2 unit(const Vec2& v) {
    const float length = v.length();
    return length > 0.f ? v * (1.f / length) : Vec2::ZERO;
}

/// How far `point` must move to lie on the screen with the margin (zero when it does).
Vec2 shiftOntoScreen(const Vec2& point, const Size& screen) {
    Vec2 shift = Vec2::ZERO;
    if (point.x < kEdgeMargin) shift.x = kEdgeMargin - point.x;
    if (point.x > screen.width - kEdgeMargin) shift.x = screen.width - kEdgeMargin - point.x;
    if (point.y < kEdgeMargin) shift.y = kEdgeMargin - point.y;
    if (point.y > screen.height - kEdgeMargin) shift.y = screen.height - kEdgeMargin - point.y;
    return shift;
}

bool onScreen(const Vec2& point, const Size& screen) {
    return point.x >= kEdgeMargin && point.y >= kEdgeMargin && point.x <= screen.width - kEdgeMargin &&
           point.y <= screen.height - kEdgeMargin;
}

}  // namespace

void LevelTest::SetUp() {
    engine = std::make_unique<TestEngine>();
    _dir = makeTempDir();
    ASSERT_FALSE(_dir.empty());
    FileUtils* files = FileUtils::getInstance();
    files->setDefaultResourceRootPath(PENNIVO_RESOURCE_DIR);
    files->setSearchPaths({"PVResources"});
    files->setSearchResolutionsOrder({kResourceSet});
    files->setWritablePath(_dir);
    Director::getInstance()->setContentScaleFactor(kContentScale);
    resetCaches();
    UserDefault::resetForTests();
    UserDefault::getInstance()->setStringForKey(kUDResourcePath, kResourceSet);
    // A frozen clock that only the frames move: the contact rate limits see frame time.
    Clock::setManual(0, 1700000000);
    auto recorder = std::make_unique<NullAudioBackend>();
    audio = recorder.get();
    AudioEngine::getInstance()->setBackend(std::move(recorder));
    GameManager::getInstance()->reset();
    clearShownMessageBoxes();
}

void LevelTest::TearDown() {
    _access.reset();
    access = nullptr;
    Director::getInstance()->resetForTests();
    if (scene) scene->release();
    scene = nullptr;
    for (int i = 0; i < 8 && AutoreleasePool::getInstance()->size() > 0; ++i)
        AutoreleasePool::getInstance()->clear();
    resetCaches();
    AudioEngine::getInstance()->setBackend(std::make_unique<NullAudioBackend>());
    audio = nullptr;
    GameManager::getInstance()->reset();
    UserDefault::resetForTests();
    Clock::setAutomatic();
    clearShownMessageBoxes();
    if (!_dir.empty()) {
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
    std::ofstream(folder + "LevelsConfig.json", std::ios::binary | std::ios::trunc) << json;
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
    _access = std::make_unique<GameSceneTestAccess>(scene);
    access = _access.get();
    Director::getInstance()->runWithScene(physicsScene);
    return scene;
}

GameScene* LevelTest::openReady(const char* world, int level, GameMode mode) {
    if (!open(world, level, mode)) return nullptr;
    return playUntilReady() ? scene : nullptr;
}

bool LevelTest::playUntilReady(int maxFrames) {
    return frames.runUntil(
        [this] {
            return access->ready() && !access->zooming() && !access->undoing() && access->inputEnabled() &&
                   !access->shotCoin() && !access->rebuildingPhysics();
        },
        maxFrames);
}

bool LevelTest::playUntilDecided(int maxFrames) {
    return frames.runUntil([this] { return !access->shotCoin() || access->finished(); }, maxFrames);
}

void LevelTest::shoot(const Shot& shot) {
    ASSERT_LT(static_cast<size_t>(shot.coin), access->coins().size());
    Coin* coin = access->coins()[static_cast<size_t>(shot.coin)];
    const float maxPull = coin->getContentSize().height * 0.4f + 150.f;
    // A full pull goes a little past the longest pull, which counts as the longest.
    const float distance = shot.pull >= 1.f ? maxPull + 4.f : shot.pull * maxPull;
    const Vec2 direction = unit(shot.direction);
    const Size screen = Director::getInstance()->getVisibleSize();

    const Vec2 end = screenCentre(coin) - direction * distance;
    Vec2 shift = shiftOntoScreen(end, screen);
    const Vec2 coinShift = shiftOntoScreen(screenCentre(coin) + shift, screen);
    shift = shift + coinShift;
    if (shift.length() > 0.f) pan(shift);
    pullAndRelease(shot.coin, direction * -1.f, distance);
}

void LevelTest::pullAndRelease(int index, const Vec2& pullDirection, float distance) {
    Coin* coin = access->coins()[static_cast<size_t>(index)];
    const Vec2 start = screenCentre(coin);
    const Vec2 end = start + unit(pullDirection) * distance;
    input.touchBegin(1, InputInjector::framePixelFor(start));
    frames.step(1);
    for (int i = 1; i <= kPullMoves; ++i) {
        input.touchMove(
            1, InputInjector::framePixelFor(start + (end - start) * (static_cast<float>(i) / kPullMoves)));
        frames.step(1);
    }
    input.touchEnd(1, InputInjector::framePixelFor(end));
}

void LevelTest::pan(const Vec2& delta) {
    const Size screen = Director::getInstance()->getVisibleSize();
    // A starting point off every coin from which the drag stays on the screen.
    Vec2 from(-1.f, -1.f);
    for (float y = kEdgeMargin; y <= screen.height - kEdgeMargin && from.x < 0.f; y += 8.f) {
        for (float x = kEdgeMargin; x <= screen.width - kEdgeMargin; x += 8.f) {
            const Vec2 candidate(x, y);
            if (!onScreen(candidate + delta, screen)) continue;
            bool offCoins = true;
            for (Coin* coin : access->coins()) {
                if (candidate.distance(screenCentre(coin)) < coin->getContentSize().width) offCoins = false;
            }
            if (offCoins) {
                from = candidate;
                break;
            }
        }
    }
    ASSERT_GE(from.x, 0.f) << "no room to pan by (" << delta.x << ", " << delta.y << ")";
    input.touchBegin(2, InputInjector::framePixelFor(from));
    frames.step(1);
    for (int i = 1; i <= kPullMoves; ++i) {
        input.touchMove(2, InputInjector::framePixelFor(from + delta * (static_cast<float>(i) / kPullMoves)));
        frames.step(1);
    }
    input.touchEnd(2, InputInjector::framePixelFor(from + delta));
    frames.step(2);
}

Shot LevelTest::plannedShot() const {
    Shot shot;
    shot.coin = 0;
    shot.direction = directionToButton(0);
    shot.pull = 1.f;
    return shot;
}

Vec2 LevelTest::directionToButton(int coin) const {
    if (!access->hole()) return Vec2::ZERO;
    return unit(screenCentre(access->hole()) - screenCentre(access->coins()[static_cast<size_t>(coin)]));
}

Vec2 LevelTest::screenCentre(const Node* node) {
    const Size& size = node->getContentSize();
    return node->convertToWorldSpace(Vec2(size.width * 0.5f, size.height * 0.5f));
}

std::vector<Vec2> LevelTest::coinPositions() const {
    std::vector<Vec2> positions;
    for (Coin* coin : access->coins()) positions.push_back(coin->getPosition());
    return positions;
}

int LevelTest::plays(const std::string& name) const {
    const std::string path = "audio/ogg/" + name + ".ogg";
    int count = 0;
    for (const auto& call : audio->calls()) {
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
    if (!doc.IsObject() || !doc.HasMember("worlds") || !doc["worlds"].IsArray()) return levels;
    for (const auto& world : doc["worlds"].GetArray()) {
        const std::string name = world["name"].GetString();
        const int count = static_cast<int>(world["levels"].Size());
        for (int i = 0; i < count; ++i) levels.push_back({name, i});
    }
    return levels;
}

}  // namespace leveltest
