// A page of the games list as the back end sends it (20 and 2000 rows): parsed and turned
// into values by the game, beside a raw rapidjson DOM parse of the same bytes.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../BenchStats.h"
#include "STValueMapFromJSON.h"
#include "engine/io/FileUtils.h"

namespace {

std::string gamesPage(int rows) {
    std::string json = R"({"data": [)";
    char row[640];
    for (int i = 0; i < rows; ++i) {
        std::snprintf(row, sizeof row,
                      R"(%s{"id": %d, "status": "%s", "creation_date_unix": %d, "bet": %d, "world": "Art", )"
                      R"("level": %d, "challenger": {"id": %d, "username": "player_%d", "avatar": )"
                      R"("https://example.org/avatars/%d.png", "country": "ES"}, "opponent": {"id": %d, )"
                      R"("username": "rival_%d", "avatar": null, "country": "FR"}, "challenger_score": %d, )"
                      R"("opponent_score": %.2f, "accepted": %s})",
                      i ? ", " : "", 1000 + i, i % 3 == 0 ? "created" : (i % 3 == 1 ? "completed" : "rejected"),
                      1700000000 + i * 60, 10 * (i % 7), i % 12, 50 + i, i, i, 70 + i, i, i % 5, 1.5 * i,
                      i % 2 ? "true" : "false");
        json += row;
    }
    json += R"(], "_links": {"self": {"href": "/api/users/5/games?p=1"}, "next": {"href": "/api/users/5/games?p=2"}}})";
    return json;
}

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
