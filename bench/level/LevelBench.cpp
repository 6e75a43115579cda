// The level scene on the shipped resources: one `tick` of the busiest level (the level that
// makes the most physics bodies, found in the levels file when the benchmark starts and named
// in its output), its coins kept rolling, and the loading of that level (the scene made and
// run, its first frame building the level), the pictures already in the caches, beside the
// same level built by hand (LevelByHand.h).
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <tinyxml2.h>

#include <cstdio>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <string>

#include "../BenchStats.h"
#include "../BusiestLevel.h"
#include "Constants.h"
#include "GameManager.h"
#include "Helpers/Physics/PhysicsBodyParser.h"
#include "Items/Coin.h"
#include "LevelByHand.h"
#include "LevelFile.h"
#include "Scenes/GameScene.h"
#include "Scenes/GameSceneView.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr float kKickSpeed = 1500.f;
/// The content scale of the resource set the engine is set up with.
constexpr float kContentScale = 1.875f;

using bench::readRaw;

/// The busiest level of the shipped levels file.
const bench::BusyLevel& busiestLevel() {
    static const bench::BusyLevel busiest =
        bench::findBusiestLevel(std::string(PENNIVO_RESOURCE_DIR) + "/LevelsConfig.json");
    return busiest;
}

/// The engine set up as the game sets it up at start-up, with the shipped resources.
class LevelEngine {
public:
    LevelEngine() {
        setLogSink([](const std::string&) {});
        writable = (std::filesystem::temp_directory_path() / "pennivo-level-bench").string() + "/";
        std::filesystem::create_directories(writable);
        FileUtils* files = FileUtils::getInstance();
        files->setDefaultResourceRootPath(PENNIVO_RESOURCE_DIR);
        files->setSearchPaths({"PVResources"});
        files->setSearchResolutionsOrder({"resources-iphonehd"});
        files->setWritablePath(writable);
        UserDefault::getInstance()->setStringForKey(kUDResourcePath, "resources-iphonehd");
        Clock::setManual(0, 1700000000);
        GameManager::getInstance()->reset();
    }
    ~LevelEngine() {
        engine.reset();
        std::error_code ignored;
        std::filesystem::remove_all(writable, ignored);
        setLogSink(nullptr);
    }

    /// Makes the busy level `times` as large: its items are copied `times` times, each copy
    /// after the first shifted across the track. The copy of the levels file goes in front of
    /// the resources.
    void enlargeBusyLevel(int times) {
        const std::string text = FileUtils::getInstance()->getStringFromFile("LevelsConfig.json");
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        auto& alloc = doc.GetAllocator();
        for (auto& world : doc["worlds"].GetArray()) {
            if (busiestLevel().world != world["name"].GetString()) continue;
            rapidjson::Value* level = nullptr;
            int index = 0;
            for (auto& entry : world["levels"].GetArray()) {
                if (entry.IsObject() && index++ == busiestLevel().index) level = &entry;
            }
            if (!level || !level->HasMember("items")) continue;
            rapidjson::Value& items = (*level)["items"];
            for (auto& kind : items.GetObject()) {
                rapidjson::Value copies(rapidjson::kArrayType);
                for (int c = 0; c < times; ++c) {
                    for (auto& entry : kind.value.GetArray()) {
                        rapidjson::Value copy(entry, alloc);
                        if (c == 0) {
                            copies.PushBack(copy, alloc);
                            continue;
                        }
                        const double x = copy["positionX"].GetDouble() + 0.13 * c;
                        const double y = copy["positionY"].GetDouble() + 0.29 * c;
                        copy["positionX"].SetDouble(0.1 + std::fmod(x, 0.8));
                        copy["positionY"].SetDouble(0.1 + std::fmod(y, 0.8));
                        copies.PushBack(copy, alloc);
                    }
                }
                kind.value = copies;
            }
        }
        rapidjson::StringBuffer out;
        rapidjson::Writer<rapidjson::StringBuffer> writer(out);
        doc.Accept(writer);
        const std::string dir = writable + "enlarged/";
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "LevelsConfig.json") << out.GetString();
        FileUtils::getInstance()->addSearchPath(dir, true);
    }

    /// Runs the busy level as a new first scene and returns its layer (the level not yet built).
    GameScene* start() {
        GameScene* layer = nullptr;
        start([&] {
            Scene* scene = GameScene::createScene(busiestLevel().world.c_str(), busiestLevel().index);
            for (Node* child : scene ? scene->getChildren() : std::vector<Node*>()) {
                if (auto* game = dynamic_cast<GameScene*>(child)) layer = game;
            }
            return scene;
        });
        return layer;
    }

    /// Starts the engine as the game starts it (the resource set's content scale) and runs the
    /// scene `make` gives as the first scene.
    void start(const std::function<Scene*()>& make) {
        engine = std::make_unique<TestEngine>();
        Director::getInstance()->setContentScaleFactor(kContentScale);
        if (Scene* scene = make()) Director::getInstance()->runWithScene(scene);
    }

    void stop() {
        engine.reset();
        AutoreleasePool::getInstance()->clear();
    }

    std::unique_ptr<TestEngine> engine;
    FrameDriver frames{kFrame};
    std::string writable;
};

/// One frame of play: coins that have come to rest are sent rolling towards the middle of the
/// view again, then the scene ticks.
void tickLevel(benchmark::State& state, LevelEngine& level) {
    if (!busiestLevel().found()) {
        state.SkipWithError("the levels file names no level");
        return;
    }
    GameScene* scene = level.start();
    GameSceneView access(scene);
    level.frames.runUntil([&] { return access.playable(); }, 600);
    if (access.coins().size() != 3) {
        state.SkipWithError("the level did not load");
        return;
    }
    Layer* gameLayer = access.gameLayer();
    const Vec2 middle(gameLayer->getContentSize().width * 0.5f, gameLayer->getContentSize().height * 0.5f);
    for (auto _ : state) {
        for (Coin* coin : access.coins()) {
            if (coin->isMoving() || !coin->getPhysicsBody()) continue;
            Vec2 towards = gameLayer->convertToWorldSpace(middle) - coin->convertToWorldSpace(Vec2::ZERO);
            const float length = towards.length();
            coin->getPhysicsBody()->setVelocity(length > 0.f ? towards * (kKickSpeed / length)
                                                             : Vec2(0.f, kKickSpeed));
        }
        scene->tick(kFrame);
    }
    level.stop();
}

void BM_TickBusyLevel(benchmark::State& state) {
    LevelEngine level;
    tickLevel(state, level);
    state.SetLabel(busiestLevel().describe());
}
BENCHMARK(BM_TickBusyLevel)->Unit(benchmark::kMicrosecond)->Apply(withMinimum);

/// The busy level with its items ×1, ×2, ×4 and ×8: a frame's cost should grow in step.
void BM_TickEnlargedBusyLevel(benchmark::State& state) {
    LevelEngine level;
    level.enlargeBusyLevel(static_cast<int>(state.range(0)));
    tickLevel(state, level);
    state.SetLabel(busiestLevel().describe() + " x" + std::to_string(state.range(0)));
}
BENCHMARK(BM_TickEnlargedBusyLevel)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->Apply(withMinimum);

/// Loads the busy level `state` times, the pictures and sheets already in the caches from one
/// load first (as on a second visit); `beforeEach` runs untimed before each load.
void loadBusyLevel(benchmark::State& state, const std::function<void()>& beforeEach) {
    if (!busiestLevel().found()) {
        state.SkipWithError("the levels file names no level");
        return;
    }
    LevelEngine level;
    {
        GameSceneView access(level.start());
        level.frames.step(1);
        const bool loaded = access.coins().size() == 3;
        level.stop();
        if (!loaded) {
            state.SkipWithError("the level did not load");
            return;
        }
    }
    for (auto _ : state) {
        if (beforeEach) {
            state.PauseTiming();
            beforeEach();
            state.ResumeTiming();
        }
        GameScene* scene = level.start();
        // The first frame runs the effects' preload and builds the level.
        level.frames.step(1);
        benchmark::DoNotOptimize(scene);
        state.PauseTiming();
        level.stop();
        state.ResumeTiming();
    }
}

Scene* runningScene() { return Director::getInstance()->getRunningScene(); }

/// What the real load has built once its first frame has run, with the shapes of its level once
/// it can be played (the load takes off the shapes it builds; the intro builds them again).
bench::SceneCensus realLoadCensus(LevelEngine& level) {
    GameSceneView access(level.start());
    level.frames.step(1);
    bench::SceneCensus census = bench::takeCensus(runningScene());
    level.frames.runUntil([&] { return access.playable(); }, 600);
    census.shapes = access.playable() ? bench::takeCensus(runningScene()).shapes : -1;
    level.stop();
    return census;
}

void BM_LoadBusyLevel(benchmark::State& state) {
    loadBusyLevel(state, nullptr);
    state.SetLabel(busiestLevel().describe());
}
BENCHMARK(BM_LoadBusyLevel)->Unit(benchmark::kMillisecond)->Apply(withMinimum);

/// The reference for the load above: the same scene built by hand (LevelByHand.h) in the same
/// frame, through the engine's public calls, from the same caches. Before it is timed, its
/// scene is held to the real one: the same nodes of each kind, running actions and bodies, and
/// as many shapes as the real level has once it can be played.
void BM_LoadBusyLevelByHand(benchmark::State& state) {
    if (!busiestLevel().found()) {
        state.SkipWithError("the levels file names no level");
        return;
    }
    bench::LevelByHand byHand(PENNIVO_RESOURCE_DIR, busiestLevel());
    if (!byHand.ready()) {
        state.SkipWithError("the shape file does not parse");
        return;
    }
    LevelEngine level;
    const bench::SceneCensus real = realLoadCensus(level);
    level.start([&] { return byHand.createScene(); });
    level.frames.step(1);
    const bench::SceneCensus reference = bench::takeCensus(runningScene());
    level.stop();
    if (!real.sameNodesAndBodies(reference) || real.shapes != reference.shapes) {
        state.SkipWithError(("the hand-built level is not the loaded one: loaded " + real.describe() +
                             "; by hand " + reference.describe())
                                .c_str());
        return;
    }
    for (auto _ : state) {
        level.start([&] { return byHand.createScene(); });
        level.frames.step(1);
        state.PauseTiming();
        level.stop();
        state.ResumeTiming();
    }
    state.SetLabel(busiestLevel().describe() + ": " + reference.describe());
}
BENCHMARK(BM_LoadBusyLevelByHand)->Unit(benchmark::kMillisecond)->Apply(withMinimum);

/// The same load with the pictures in the caches, but the shape file and the two sprite sheets
/// no longer kept (as on the first level after a skin change): every one of the four files is
/// read and parsed again, as in the raw reference below.
void BM_LoadBusyLevelParsingItsFiles(benchmark::State& state) {
    loadBusyLevel(state, [] {
        PhysicsBodyParser::getInstance()->clearCache();
        for (const char* sheet : {"images/coins/pence/coin.plist", "images/cloud/cloud.plist"})
            SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
    });
}
BENCHMARK(BM_LoadBusyLevelParsingItsFiles)->Unit(benchmark::kMillisecond)->Apply(withMinimum);

/// The reference for the load above: what it reads, read and parsed with the library directly.
/// Once the pictures, the shape file and the sheets are in the caches, a load reads one file
/// (seen with strace): the levels file, parsed into a rapidjson document.
void BM_ReadAndParseLevelsFileRaw(benchmark::State& state) {
    const std::string path = std::string(PENNIVO_RESOURCE_DIR) + "/LevelsConfig.json";
    std::string text;
    for (auto _ : state) {
        if (!readRaw(path, text)) {
            state.SkipWithError("the levels file is missing");
            return;
        }
        rapidjson::Document document;
        document.Parse(text.c_str(), text.size());
        benchmark::DoNotOptimize(document.HasParseError());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadAndParseLevelsFileRaw)->Unit(benchmark::kMillisecond)->Apply(withMinimum);

/// The load's own reading of the levels file (the call the level scene makes), beside the raw
/// reading and parsing of the same file above: the engine's file look-up and read, and the
/// parse without recursion that the scene uses.
void BM_ReadLevelsFileAsTheLoadDoes(benchmark::State& state) {
    LevelEngine level;
    for (auto _ : state) {
        rapidjson::Document document;
        const bool ok = readLevelFile(document);
        benchmark::DoNotOptimize(ok);
        if (!ok) {
            state.SkipWithError("the levels file does not parse");
            return;
        }
    }
}
BENCHMARK(BM_ReadLevelsFileAsTheLoadDoes)->Unit(benchmark::kMillisecond)->Apply(withMinimum);

/// The files a load reads when the shape file and the sheets are parsed again (seen with
/// strace): two JSON documents and two sprite-sheet property lists (XML).
struct LoadFile {
    const char* name;
    bool json;
};
const LoadFile kLoadFiles[] = {{"LevelsConfig.json", true},
                               {"physics/Physics.json", true},
                               {"resources-iphonehd/images/coins/pence/coin.plist", false},
                               {"resources-iphonehd/images/cloud/cloud.plist", false}};

/// The reference for that load: the same four files read and parsed with the libraries
/// directly (a rapidjson DOM for the JSON files, a tinyxml2 DOM for the property lists).
void BM_ReadAndParseLevelFilesRaw(benchmark::State& state) {
    const std::string root = std::string(PENNIVO_RESOURCE_DIR) + "/";
    std::string text;
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const LoadFile& file : kLoadFiles) {
            if (!readRaw(root + file.name, text)) {
                state.SkipWithError("a file of the level is missing");
                return;
            }
            if (file.json) {
                rapidjson::Document document;
                document.Parse(text.c_str(), text.size());
                benchmark::DoNotOptimize(document.HasParseError());
            } else {
                tinyxml2::XMLDocument document;
                document.Parse(text.c_str(), text.size());
                benchmark::DoNotOptimize(document.RootElement());
            }
            bytes += text.size();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadAndParseLevelFilesRaw)->Unit(benchmark::kMillisecond)->Apply(withMinimum);

}  // namespace

BENCHMARK_MAIN();
