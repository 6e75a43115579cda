// A 2000-row games page arriving from the back end: the main thread's share of it, from the
// answer's arrival in the main-thread queue to the delegates hearing "didParseGames" (the
// answer handed to the parsing worker, the games filed into created / invited / past, the
// cache write handed to its worker, the delegates told). Only the main thread's frames are
// timed; the wait for the workers between frames is not. The page is served by the tests'
// loopback back end through the real client and libcurl; half its created games invite the
// signed-in user.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "../BenchStats.h"
#include "GamesPage.h"
#include "ApiManager.h"
#include "GameConfig.h"
#include "TestBackend.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Scheduler.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/network/HttpClient.h"

namespace {

using Clock = std::chrono::steady_clock;

class GamesHeard : public ApiManagerDelegate {
public:
    void didParseGames() override { heard = true; }
    bool heard = false;
};

void BM_GamesPageArrivalOnMainThread(benchmark::State& state) {
    const std::string dir = (std::filesystem::temp_directory_path() / "pennivo-arrival-bench/").string();
    std::filesystem::create_directories(dir);
    engine::FileUtils::getInstance()->setWritablePath(dir);
    engine::UserDefault::resetForTests();

    testbackend::TestBackend backend;
    if (!backend.start()) {
        state.SkipWithError("the loopback back end did not start");
        return;
    }
    const long long now = static_cast<long long>(std::time(nullptr));
    backend.on("GET", "/api/users/5/games\\?p=1",
               testbackend::ScriptedAnswer::json(200, benchlists::gamesPage(static_cast<int>(state.range(0)), now, 5, false)).always());
    GameConfig::getInstance()->loadFromString("{\"apiBaseUrl\": \"" + backend.baseUrl() + "/api\"}", "bench");
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setStringForKey("PennivoUDApiAccessToken", "bench-access");
    settings->setStringForKey("PennivoUDApiRefreshToken", "bench-refresh");
    settings->setIntegerForKey("PennivoUDApiUserId", 5);
    settings->flush();

    engine::Scheduler* scheduler = new engine::Scheduler();
    engine::network::HttpClient::getInstance()->setScheduler(scheduler);
    ApiManager::destroyInstance();
    GamesHeard delegate;
    ApiManager::getInstance()->addDelegate(&delegate);

    for (auto _ : state) {
        delegate.heard = false;
        ApiManager::getInstance()->getGames(1, true);
        Clock::duration mainThread{};
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
        while (!delegate.heard && Clock::now() < deadline) {
            const Clock::time_point start = Clock::now();
            scheduler->update(1.f / 60.f);
            mainThread += Clock::now() - start;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!delegate.heard) {
            state.SkipWithError("the games never arrived");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(mainThread).count());
        engine::AutoreleasePool::getInstance()->clear();
    }

    ApiManager::getInstance()->removeDelegate(&delegate);
    ApiManager::waitForListWorkers(std::chrono::seconds(10));
    backend.stop();
    engine::network::HttpClient::destroyInstance();
    scheduler->runFunctionsFromMainThreadQueue();
    scheduler->release();
    ApiManager::destroyInstance();
    engine::UserDefault::resetForTests();
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_GamesPageArrivalOnMainThread)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Apply(withMinimum);
