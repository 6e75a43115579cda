// A page of the games list and of the leaderboard as the back end sends it (20, 2000 and
// 20,000 rows), read the way the list workers read it (readListPage: the entries as values and
// whether a next page exists), beside a raw rapidjson DOM parse of the same bytes; and the
// games cache write.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "../BenchStats.h"
#include "ListPage.h"
#include "ListPages.h"
#include "STValueMapFromJSON.h"
#include "engine/io/FileUtils.h"

namespace {

std::string gamesPage(int rows) { return benchlists::gamesPage(rows, 1700000000LL + 20LL * rows, 5, true, 0, 20); }
std::string rankingPage(int rows) { return benchlists::rankingPage(rows, 1, true); }

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Each side is timed from nothing to its result (manual time); letting go of the result is
// timed apart and reported as the counter "release_us" (the game keeps a page's entries and
// frees them later, elsewhere).
void rawDomParse(benchmark::State& state, const std::string& json) {
    double released = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        auto document = std::make_unique<rapidjson::Document>();
        document->Parse(json.c_str(), json.size());
        benchmark::DoNotOptimize(document->IsObject());
        const Clock::time_point parsed = Clock::now();
        document.reset();
        released += seconds(Clock::now() - parsed);
        state.SetIterationTime(seconds(parsed - start));
    }
    state.counters["release_us"] = benchmark::Counter(1e6 * released / static_cast<double>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}

void listPage(benchmark::State& state, const std::string& json) {
    double released = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        auto page = std::make_unique<ListPage>(readListPage(json));
        benchmark::DoNotOptimize(page->entries.size());
        const Clock::time_point read = Clock::now();
        page.reset();
        released += seconds(Clock::now() - read);
        state.SetIterationTime(seconds(read - start));
    }
    state.counters["release_us"] = benchmark::Counter(1e6 * released / static_cast<double>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}

void BM_GamesRawDomParse(benchmark::State& state) { rawDomParse(state, gamesPage(static_cast<int>(state.range(0)))); }
void BM_GamesListPage(benchmark::State& state) { listPage(state, gamesPage(static_cast<int>(state.range(0)))); }
void BM_RankingRawDomParse(benchmark::State& state) { rawDomParse(state, rankingPage(static_cast<int>(state.range(0)))); }
void BM_RankingListPage(benchmark::State& state) { listPage(state, rankingPage(static_cast<int>(state.range(0)))); }

/// The games cache file of a 2000-row page, as the list code writes it (on a worker).
void BM_WriteGamesCache(benchmark::State& state) {
    ListPage page = readListPage(gamesPage(static_cast<int>(state.range(0))));
    engine::ValueMap content;
    content["past"] = engine::Value(std::move(page.entries));
    const std::string path = (std::filesystem::temp_directory_path() / "pennivo-lists-bench.plist").string();
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::FileUtils::getInstance()->writeValueMapToFile(content, path));
    }
    std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_WriteGamesCache)->Arg(2000)->Unit(benchmark::kMillisecond)->Apply(withMinimum);
// Each list page beside the raw parse of its bytes, size by size.
BENCHMARK(BM_GamesRawDomParse)->Arg(20)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Apply(withMinimum);
BENCHMARK(BM_GamesListPage)->Arg(20)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Apply(withMinimum);
BENCHMARK(BM_RankingRawDomParse)->Arg(20)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Apply(withMinimum);
BENCHMARK(BM_RankingListPage)->Arg(20)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Apply(withMinimum);
BENCHMARK_MAIN();
