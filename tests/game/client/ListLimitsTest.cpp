// A back end whose list pages name a next page without end: a run of a list stops at its limit
// of pages or entries instead of asking for ever and growing without bound. The leaderboard
// and the games end with what came; the purchases and the products are given up and what the
// player holds and can buy stays as it was.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "ClientTestSupport.h"
#include "engine/io/FileUtils.h"
#include "store/StoreInventory.h"

using namespace clienttest;
using namespace std::chrono_literals;
using engine::ValueMap;
using testbackend::RecordedRequest;
using testbackend::ScriptedAnswer;

namespace {

// These two tokens only sign the user in; no check below reads them back.
const char* const kAccess = "acc-SECRET-limits";
const char* const kRefresh = "ref-SECRET-limits";

// The page number of a list request ("...?p=12" gives 12).
int pageOf(const RecordedRequest& request) {
    // The first "p=" followed by digits anywhere in the target counts. A target without one gives
    // 0 rather than an error, and the rows built from it would then be numbered from below 1.
    std::smatch match;
    static const std::regex number("p=([0-9]+)");
    return std::regex_search(request.target, match, number) ? std::stoi(match[1]) : 0;
}

// A page holding `perPage` entries made by `entry` from their running number, always naming a
// next page.
ScriptedAnswer endlessPages(int perPage, std::function<std::string(int)> entry) {
    // The lambda captures `perPage` and `entry` by value because the backend calls it for later
    // requests, long after this function has returned.
    return ScriptedAnswer::computed([perPage, entry](const RecordedRequest& request) {
               const int page = pageOf(request);
               std::string data;
               // Numbers run on across the pages, so no two entries of a run are alike: with 1000
               // a page, page 2 starts at (2 - 1) * 1000 + 0 + 1 = 1001 and ends at 2000.
               for (int i = 0; i < perPage; ++i) data += (i ? ", " : "") + entry((page - 1) * perPage + i + 1);
               return ScriptedAnswer::json(200, "{\"data\": [" + data + "], \"_links\": {\"next\": \"more\"}}");
           })
        .always();
}

size_t listed(const ValueMap& cache, const char* key) { return engine::valueForKey(cache, key).asValueVector().size(); }

}  // namespace

class ListLimitsTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        // User 5 has to match the paths in the cases, since games and purchases are asked for
        // under /api/users/5.
        signIn(kAccess, kRefresh, 5);
    }
};

TEST_F(ListLimitsTest, ARunStopsAtItsLimitOfPagesOrEntries) {
    const auto rankingRow = [](int n) { return "{\"rank\": " + std::to_string(n) + ", \"id\": " + std::to_string(n) + "}"; };
    // `pagesAsked` serves twice: as the count the test waits for and as the exact count allowed
    // once things have settled.
    struct Case {
        const char* name;
        std::string path;
        int perPage;
        std::function<std::string(int)> entry;
        std::function<void(ApiManager*)> call;
        size_t pagesAsked;
        // What the run left: the cache's entries, the goods, the callbacks.
        std::function<void(size_t entriesSent)> check;
    };
    // The two leaderboard cases separate the limits. One entry a page reaches the page limit
    // first; 1000 a page reaches the entry limit after kMaxListEntries / 1000 pages, which tests
    // that limit only while this number is below kMaxListPages.
    const Case cases[] = {
        {"leaderboard by its pages", "/api/leaderboard", 1, rankingRow, [](ApiManager* a) { a->getRanking(1, true); },
         static_cast<size_t>(ApiManager::kMaxListPages),
         [this](size_t sent) {
             EXPECT_EQ(listed(readPlist("LeaderboardList.plist"), "ranking"), sent);
             EXPECT_EQ(recorder.names(), std::vector<std::string>{"didParseRanking"});
         }},
        {"leaderboard by its entries", "/api/leaderboard", 1000, rankingRow,
         [](ApiManager* a) { a->getRanking(1, true); }, ApiManager::kMaxListEntries / 1000,
         [this](size_t sent) {
             EXPECT_EQ(listed(readPlist("LeaderboardList.plist"), "ranking"), sent);
             EXPECT_EQ(recorder.names(), std::vector<std::string>{"didParseRanking"});
         }},
        {"games", "/api/users/5/games", 1,
         [](int n) {
             // Each game is created at the start time, because a game older than seven days would
             // end the paging before the limit does.
             return "{\"id\": " + std::to_string(n) + ", \"status\": \"completed\", \"creation_date_unix\": " +
                    std::to_string(kStartTime) + ", \"opponent\": {\"id\": 5}}";
         },
         [](ApiManager* a) { a->getGames(1, true); }, static_cast<size_t>(ApiManager::kMaxListPages),
         [this](size_t sent) {
             EXPECT_EQ(listed(readPlist("GameList.plist"), "past"), sent);
             EXPECT_EQ(recorder.names(), std::vector<std::string>{"didParseGames"});
         }},
        {"purchases", "/api/users/5/purchases", 1,
         [](int) { return std::string(R"({"product": {"type": "powerup_magnet_shield"}, "consumptions": 1})"); },
         [](ApiManager* a) { a->getPurchases(1, true); }, static_cast<size_t>(ApiManager::kMaxListPages),
         [this](size_t) {
             // Both balances would show a partial rebuild: anti_slip is in no answer and would
             // drop from 2 to 0, while magnet_shield is in each one and would rise above 0.
             EXPECT_EQ(balance("powerup_anti_slip"), 2) << "the goods stay as they were";
             EXPECT_EQ(balance("powerup_magnet_shield"), 0);
             EXPECT_TRUE(recorder.calls.empty());
         }},
        {"products", "/api/products", 1,
         [](int n) {
             return "{\"id\": " + std::to_string(n) +
                    ", \"type_id\": 1, \"type\": \"coin_euro\", \"name\": \"Euro\", \"category\": \"coins\", \"currency\": 1}";
         },
         [](ApiManager* a) { a->getProducts(1, true); }, static_cast<size_t>(ApiManager::kMaxListPages),
         [this](size_t) {
             // The one entry is the catalogue written before the call; a run that saved its pages
             // would leave kMaxListPages entries here.
             EXPECT_EQ(listed(readPlist("ProductList.plist"), "products"), 1u) << "the cached catalogue stays";
             EXPECT_TRUE(recorder.calls.empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one backend, recorder and store, and the request count is compared
        // exactly, so whatever the case before left has to go first.
        backend.clearScript();
        backend.clearRequests();
        recorder.calls.clear();
        ASSERT_TRUE(store::StoreInventory::getInstance()->resetBalance("powerup_anti_slip", 2));
        ASSERT_TRUE(store::StoreInventory::getInstance()->resetBalance("powerup_magnet_shield", 0));
        ValueMap catalogue;
        catalogue["products"] = engine::Value(engine::ValueVector{engine::Value(ValueMap{{"id", engine::Value(1)}})});
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeValueMapToFile(catalogue, writable("ProductList.plist")));
        backend.on("GET", c.path, endlessPages(c.perPage, c.entry));

        c.call(api());
        ASSERT_TRUE(pumpUntil([&] { return backend.requestCount() >= c.pagesAsked; }, 60s));
        // The count reaching the limit does not show that the run stopped there. The pause gives
        // one request too many time to arrive, and the last page time to be filed before `check`
        // reads the cache.
        settle(500ms);
        EXPECT_EQ(backend.requestCount(), c.pagesAsked) << "no page is asked for past the limit";
        c.check(c.pagesAsked * static_cast<size_t>(c.perPage));
    }
}
