// A list arriving on the screen that shows it: the games on the real home screen and the
// leaderboard on the real leaderboard screen, each running in the director, its frames driven
// one by one. The back end (the tests' loopback server, through the real client and libcurl)
// serves the list in pages of at most 2000 rows; the worst frame from the forced first page to
// two frames after the screen heard of the new cache is timed, beside the same screen's steady
// frame (the list shown, nothing arriving) in the same program. Only the main thread's frames
// are timed; the short real pause between frames, in which the workers run, is not.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../BenchStats.h"
#include "AdsManager.h"
#include "ApiManager.h"
#include "ChipsCatalogue.h"
#include "EngineState.h"
#include "GameConfig.h"
#include "GameManager.h"
#include "ListPages.h"
#include "Scenes/RankingScene.h"
#include "Scenes/StartScene.h"
#include "SoundManager.h"
#include "TestBackend.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/TestEngine.h"
#include "plugins/PluginManager.h"
#include "store/StoreService.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kUserId = 5;
constexpr int kPageRows = 2000;
// Frames timed after the screen heard of the new cache (its list rebuilt and drawn).
constexpr int kFramesAfter = 2;

// Told after the screen (registered later), so the frame that tells it is the screen's reload.
class Heard : public ApiManagerDelegate {
public:
    void didParseGames() override { games = true; }
    void didParseRanking() override { ranking = true; }
    bool games = false;
    bool ranking = false;
};

// The game's state for one benchmark: the shipped resources in the game's frame, a fresh
// writable directory and settings, silent audio, the offline ads, a store with the chips,
// a signed-in session and a client pointed at the loopback back end.
class ScreenBench {
public:
    explicit ScreenBench(const char* tag)
        : _dir((std::filesystem::temp_directory_path() / (std::string("pennivo-") + tag + "-bench")).string() + "/") {
        // The client's and the screens' log lines would swamp the figures.
        _previousSink = engine::setLogSink([](const std::string&) {});
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
        started = backend.start();
        testsupport::useShippedResources();
        engine::FileUtils::getInstance()->setWritablePath(_dir);
        engine::Director::getInstance()->setContentScaleFactor(testsupport::kShippedContentScale);
        engine::UserDefault::resetForTests();
        testsupport::clearEngineCaches();
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::NullAudioBackend>());
        SoundManager::getInstance()->loadData();
        GameConfig::getInstance()->loadFromString("{\"apiBaseUrl\": \"" + backend.baseUrl() + "/api\"}", tag);
        plugin::PluginManager::destroyInstance();
        AdsManager::getInstance()->init();
        store::StoreService::destroyInstance();
        store::StoreService::getInstance()->startStoreService(&_catalogue);
        GameManager::getInstance()->reset();

        // The player's profile: ranked among the rows, so the leaderboard moves its own row.
        engine::ValueMap profile;
        profile["id"] = engine::Value(kUserId + 100);
        profile["rank"] = engine::Value(kUserId);
        profile["username"] = engine::Value("me");
        profile["score"] = engine::Value(4999965.0);
        engine::FileUtils::getInstance()->writeValueMapToFile(profile, _dir + "User.plist");
        engine::UserDefault* settings = engine::UserDefault::getInstance();
        settings->setBoolForKey("kUDTutorialFinished", true);
        settings->setStringForKey("PennivoUDApiAccessToken", "bench-access");
        settings->setStringForKey("PennivoUDApiRefreshToken", "bench-refresh");
        settings->setIntegerForKey("PennivoUDApiUserId", kUserId);
        settings->flush();
        ApiManager::destroyInstance();
        ApiManager::getInstance();
    }

    ~ScreenBench() {
        ApiManager::getInstance()->removeDelegate(&heard);
        engine::Director::getInstance()->resetForTests();
        backend.stop();
        engine::network::HttpClient::destroyInstance();
        ApiManager::waitForListWorkers(10s);
        engine::Director::getInstance()->getScheduler()->runFunctionsFromMainThreadQueue();
        ApiManager::destroyInstance();
        store::StoreService::destroyInstance();
        GameConfig::getInstance()->resetToDefaults();
        GameManager::getInstance()->reset();
        engine::UserDefault::resetForTests();
        engine::AutoreleasePool::getInstance()->clear();
        testsupport::clearEngineCaches();
        std::filesystem::remove_all(_dir);
        engine::setLogSink(_previousSink);
    }

    // Serves the games (`games`) or the leaderboard in pages of at most kPageRows rows.
    void serveGames(int rows) {
        const long long now = static_cast<long long>(std::time(nullptr));
        servePages("/api/users/5/games\\?p=", rows, [now, rows](int count, int first, bool hasNext) {
            // Spread over less than the seven days after which a game ends the paging.
            return benchlists::gamesPage(count, now, kUserId, hasNext, first, std::max(1, 500000 / std::max(rows, 1)));
        });
    }
    void serveRanking(int rows) {
        servePages("/api/leaderboard\\?p=", rows,
                   [](int count, int first, bool hasNext) { return benchlists::rankingPage(count, first + 1, hasNext); });
    }

    // Runs `scene` as the first scene and shows it until its first list arrived (`done`).
    bool show(engine::Scene* scene, const std::function<bool()>& done) {
        engine::Director::getInstance()->runWithScene(scene);
        ApiManager::getInstance()->addDelegate(&heard);
        return frameUntil(done, nullptr) && frameUntil([] { return true; }, nullptr);
    }

    // Runs frames until `done` holds and kFramesAfter more frames ran; the worst frame in `worst`.
    bool frameUntil(const std::function<bool()>& done, double* worst) {
        const Clock::time_point deadline = Clock::now() + 60s;
        int after = -1;
        while (after < kFramesAfter) {
            if (Clock::now() > deadline) return false;
            const Clock::time_point start = Clock::now();
            frames.step();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (worst) *worst = std::max(*worst, seconds);
            if (after >= 0 || done()) ++after;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // One frame, timed.
    double frame() {
        const Clock::time_point start = Clock::now();
        frames.step();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::this_thread::sleep_for(1ms);
        return seconds;
    }

    bool started = false;
    testbackend::TestBackend backend;
    engine::TestEngine testEngine;
    engine::FrameDriver frames;
    Heard heard;

private:
    void servePages(const std::string& path, int rows, std::function<std::string(int, int, bool)> page) {
        const int pages = std::max(1, (rows + kPageRows - 1) / kPageRows);
        for (int p = 1; p <= pages; ++p) {
            const int first = (p - 1) * kPageRows;
            const int count = std::min(kPageRows, rows - first);
            backend.on("GET", path + std::to_string(p) + "$",
                       testbackend::ScriptedAnswer::json(200, page(count, first, p < pages)).always());
        }
    }

    std::string _dir;
    engine::LogSink _previousSink;
    testsupport::ChipsCatalogue _catalogue;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The screen's steady frame, its list of `rows` rows shown and nothing arriving.
void steadyFrame(benchmark::State& state, const char* tag, bool ranking) {
    ScreenBench bench(tag);
    const int rows = static_cast<int>(state.range(0));
    ranking ? bench.serveRanking(rows) : bench.serveGames(rows);
    engine::Scene* scene = ranking ? RankingScene::createScene() : StartScene::createScene();
    if (!bench.started || !scene || !bench.show(scene, [&] { return ranking ? bench.heard.ranking : bench.heard.games; })) {
        state.SkipWithError("the screen or its list never came");
        return;
    }
    for (auto _ : state) state.SetIterationTime(bench.frame());
}

// The worst frame while the list arrives again on the screen, forced; the steady frame of the
// same screen beside it as a counter.
void arrival(benchmark::State& state, const char* tag, bool ranking) {
    ScreenBench bench(tag);
    const int rows = static_cast<int>(state.range(0));
    ranking ? bench.serveRanking(rows) : bench.serveGames(rows);
    engine::Scene* scene = ranking ? RankingScene::createScene() : StartScene::createScene();
    bool& heard = ranking ? bench.heard.ranking : bench.heard.games;
    if (!bench.started || !scene || !bench.show(scene, [&] { return heard; })) {
        state.SkipWithError("the screen or its list never came");
        return;
    }
    std::vector<double> steady;
    for (int i = 0; i < 30; ++i) steady.push_back(bench.frame());
    for (auto _ : state) {
        heard = false;
        ranking ? ApiManager::getInstance()->getRanking(1, true) : ApiManager::getInstance()->getGames(1, true);
        double worst = 0;
        if (!bench.frameUntil([&] { return heard; }, &worst)) {
            state.SkipWithError("the list never arrived");
            break;
        }
        state.SetIterationTime(worst);
    }
    state.counters["steady_ms"] = 1000.0 * median(steady);
}

void BM_HomeSteadyFrame(benchmark::State& state) { steadyFrame(state, "home-steady", false); }
void BM_HomeGamesArrival(benchmark::State& state) { arrival(state, "home-arrival", false); }
void BM_LeaderboardSteadyFrame(benchmark::State& state) { steadyFrame(state, "ranking-steady", true); }
void BM_LeaderboardArrival(benchmark::State& state) { arrival(state, "ranking-arrival", true); }

}  // namespace

// Ten seconds of frames each (a frame is followed by a short pause, as between real frames).
BENCHMARK(BM_HomeSteadyFrame)
    ->Arg(2000)
    ->Arg(20000)
    ->UseManualTime()
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond)
    ->Apply(withMinimum);
BENCHMARK(BM_HomeGamesArrival)->Arg(2000)->Arg(20000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond)->Apply(withMinimum);
BENCHMARK(BM_LeaderboardSteadyFrame)
    ->Arg(20)
    ->Arg(20000)
    ->UseManualTime()
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond)
    ->Apply(withMinimum);
BENCHMARK(BM_LeaderboardArrival)
    ->Arg(20)
    ->Arg(2000)
    ->Arg(20000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->Apply(withMinimum);
