// A page of the games list as the back end sends it (20 and 2000 rows): parsed and turned
// into values by the game, beside a raw rapidjson DOM parse of the same bytes.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <string>

#include "../BenchStats.h"
#include "GamesPage.h"
#include "STValueMapFromJSON.h"
#include "engine/io/FileUtils.h"

namespace {

std::string gamesPage(int rows) { return benchlists::gamesPage(rows, 1700000000LL + 60LL * rows, 5, true); }

void BM_RawDomParse(benchmark::State& state) {
    const std::string json = gamesPage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse(json.c_str(), json.size());
        benchmark::DoNotOptimize(document.IsObject());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}

void BM_ParseToValues(benchmark::State& state) {
    const std::string json = gamesPage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        engine::ValueMap values = STValueMapFromJSON::getValueMapFromJsonString(json);
        benchmark::DoNotOptimize(values.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}

/// The games cache file of a 2000-row page, as the list code writes it (now on a worker; it
/// used to be written on the main thread when the last page arrived).
void BM_WriteGamesCache(benchmark::State& state) {
    engine::ValueMap page = STValueMapFromJSON::getValueMapFromJsonString(gamesPage(static_cast<int>(state.range(0))));
    engine::ValueMap content;
    content["past"] = page["data"];
    const std::string path = (std::filesystem::temp_directory_path() / "pennivo-lists-bench.plist").string();
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::FileUtils::getInstance()->writeValueMapToFile(content, path));
    }
    std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_WriteGamesCache)->Arg(2000)->Unit(benchmark::kMillisecond)->Apply(withMinimum);
BENCHMARK(BM_RawDomParse)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond)->Apply(withMinimum);
BENCHMARK(BM_ParseToValues)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond)->Apply(withMinimum);
BENCHMARK_MAIN();
