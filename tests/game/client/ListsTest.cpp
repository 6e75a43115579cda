// The paged lists: their requests, paging into the cache files, the games split, runs that
// supersede each other, the throttles on the engine clock and the purchases' store sync.
#include <gtest/gtest.h>

#include <algorithm>

#include "ClientTestSupport.h"
#include "engine/io/FileUtils.h"
#include "engine/network/HttpClient.h"
#include "store/StoreInventory.h"

using namespace clienttest;
using namespace std::chrono_literals;
using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using testbackend::RecordedRequest;
using testbackend::ScriptedAnswer;
using testbackend::TestBackend;

namespace {

// The access token comes back in the Authorization header that the purchases and the games are
// expected to send.
const char* const kAccess = "acc-SECRET-lists";
const char* const kRefresh = "ref-SECRET-lists";

// A page answer: `entries` inside "data", with "_links"."next" when `next`.
ScriptedAnswer page(const std::string& entries, bool next) {
    // The text under "next" is no usable address, yet the tests see p=2 asked for after p=1: the
    // client counts the pages itself and takes from the link only that there is another page.
    // Empty `entries` give an empty "data" array.
    std::string body = "{\"data\": [" + entries + "]";
    body += next ? R"(, "_links": {"next": "ignored"})" : R"(, "_links": {})";
    return ScriptedAnswer::json(200, body + "}");
}

// A game record JSON with the given id, status, creation time and opponent id (-1: none).
std::string game(int id, const std::string& status, long long created, int opponentId) {
    std::string json = "{\"id\": " + std::to_string(id) + ", \"status\": \"" + status +
                       "\", \"creation_date_unix\": " + std::to_string(created) +
                       ", \"world\": \"science\", \"level\": 2, \"challenger\": {\"id\": 8, \"username\": \"ann\"}";
    // The opponent decides where a "created" game goes. With user 5 signed in, opponent 5 makes it
    // an invitation and another id a game the user created.
    if (opponentId >= 0) json += ", \"opponent\": {\"id\": " + std::to_string(opponentId) + ", \"score\": -1}";
    return json + "}";
}

// The order of the list is kept, so comparing the result checks the order of the entries as well
// as which ones are there.
std::vector<int> ids(const Value& list) {
    std::vector<int> out;
    for (const Value& entry : list.asValueVector()) out.push_back(engine::valueForKey(entry.asValueMap(), "id").asInt());
    return out;
}

}  // namespace

class ListsTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        signIn(kAccess, kRefresh, 5);
    }

    // Targets come in the order the backend recorded them. When two lists run at the same time
    // that order is not fixed, and the caller has to sort.
    std::vector<std::string> targets() const {
        std::vector<std::string> out;
        for (const RecordedRequest& request : backend.requests()) out.push_back(request.target);
        return out;
    }

    // Moves the engine's wall clock forward.
    static void advanceSeconds(int seconds) { engine::Clock::advance(static_cast<int64_t>(seconds) * 1000); }
};

TEST_F(ListsTest, EachListAsksForItsPageWithItsHeadersAndTimeOuts) {
    struct Case {
        const char* name;
        std::function<void(ApiManager*)> call;
        const char* target;
        bool authorised;
        const char* startLine;
    };
    const Case cases[] = {
        {"purchases", [](ApiManager* a) { a->getPurchases(1, true); }, "/api/users/5/purchases?p=1", true,
         "STARTING GET PURCHASES"},
        {"ranking", [](ApiManager* a) { a->getRanking(1, true); }, "/api/leaderboard?p=1", false, "STARTING GET RANKING"},
        {"products", [](ApiManager* a) { a->getProducts(1, true); }, "/api/products?p=1", false, "STARTING GET PRODUCTS"},
        {"games", [](ApiManager* a) { a->getGames(1, true); }, "/api/users/5/games?p=1", true, "STARTING GET GAMES"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        // The client is expected to set 15 seconds for both time-outs on each call. Putting 60
        // there first keeps a value left by the case before from passing for it.
        engine::network::HttpClient::getInstance()->setTimeoutForConnect(60);
        engine::network::HttpClient::getInstance()->setTimeoutForRead(60);
        c.call(api());
        // Nothing has been pumped since the call, so these checks also demand that the time-outs
        // are set within the call itself, before it returns.
        EXPECT_EQ(engine::network::HttpClient::getInstance()->getTimeoutForConnect(), 15);
        EXPECT_EQ(engine::network::HttpClient::getInstance()->getTimeoutForRead(), 15);
        ASSERT_TRUE(pumpUntilRequests(1));
        ASSERT_EQ(backend.requestCount(), 1u);
        const RecordedRequest request = backend.requests()[0];
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.target, c.target);
        std::vector<std::string> headers{"Content-Type: application/json"};
        if (c.authorised) headers.push_back(std::string("Authorization: Bearer ") + kAccess);
        // The whole header list is compared, so an Authorization header on the ranking or the
        // products, which are public lists here, fails the case just as a missing one on the
        // others does.
        EXPECT_EQ(clientHeaders(request), headers);
        EXPECT_EQ(request.body, "");
        EXPECT_TRUE(logContains(c.startLine));
    }
}

TEST_F(ListsTest, TheLeaderboardIsPagedIntoItsCacheInOrderAndReportedOnce) {
    backend.on("GET", "/api/leaderboard\\?p=1",
               page(R"({"rank": 1, "id": 11, "score": 900.5, "username": "a"}, {"rank": 2, "id": 12, "score": 800},)"
                    R"( {"rank": 3, "id": 13, "score": 700, "badge": "gold"})",
                    true));
    // The 7 and the empty object are no usable rows. They are left out without ending the page or
    // the run: 14 and 15 on either side of them are both kept, and page 3 is still asked for.
    backend.on("GET", "/api/leaderboard\\?p=2", page(R"({"rank": 4, "id": 14}, 7, {}, {"rank": 5, "id": 15})", true));
    backend.on("GET", "/api/leaderboard\\?p=3", page(R"({"rank": 6, "id": 16})", false));
    api()->getRanking(1, false);
    ASSERT_TRUE(pumpUntilRequests(3));

    EXPECT_EQ(targets(), (std::vector<std::string>{"/api/leaderboard?p=1", "/api/leaderboard?p=2", "/api/leaderboard?p=3"}));
    ValueMap cache = readPlist("LeaderboardList.plist");
    // The ranking's cache file holds the one key "ranking" and nothing of the paging itself.
    ASSERT_EQ(cache.size(), 1u);
    EXPECT_EQ(ids(cache["ranking"]), (std::vector<int>{11, 12, 13, 14, 15, 16}));
    const ValueMap& first = cache["ranking"].asValueVector()[0].asValueMap();
    EXPECT_DOUBLE_EQ(first.at("score").asDouble(), 900.5);
    EXPECT_EQ(cache["ranking"].asValueVector()[2].asValueMap().at("badge"), Value("gold")) << "other keys are kept";
    // Three pages give one callback, which comes after the last of them and on the main thread.
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"didParseRanking"});
    EXPECT_EQ(recorder.calls[0].thread, mainThread);
    EXPECT_TRUE(logContains("RESPONSE GET RANKING"));
    EXPECT_TRUE(logContains("SUCCEED GET RANKING"));
    EXPECT_TRUE(logContains("DID FINISH PARSE RANKING"));
}

TEST_F(ListsTest, TheProductsArePagedIntoTheirCacheWithVersionOne) {
    backend.on("GET", "/api/products\\?p=1",
               page(R"({"id": 1, "type_id": 4, "type": "currency_chips", "category": "chips", "price": 0.99, "count": 100},)"
                    R"( {"id": 2, "type_id": 5, "type": "coin_euro", "category": "coins", "price": 90, "currency": 1})",
                    true));
    backend.on("GET", "/api/products\\?p=2", page(R"({"id": 3, "type_id": 6, "type": "no_ads", "version": 2})", false));
    // Checked before the run so that the same call returning true at the end can only be due to
    // the file this run wrote.
    EXPECT_FALSE(api()->hasLocalProducts());
    api()->getProducts(1, false);
    ASSERT_TRUE(pumpUntilRequests(2));
    ValueMap cache = readPlist("ProductList.plist");
    // This is the number of the cache file, not of a product: the third entry carries a "version"
    // of 2, and the file's stays 1. The type is checked as well, so 1 must be read back as an
    // integer.
    EXPECT_EQ(cache["version"], Value(1));
    EXPECT_EQ(cache["version"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(ids(cache["products"]), (std::vector<int>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(cache["products"].asValueVector()[0].asValueMap().at("price").asDouble(), 0.99);
    EXPECT_TRUE(api()->hasLocalProducts());
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"didParseProducts"});
    EXPECT_TRUE(logContains("RESPONSE GET PRODUCTS: {\"data\""));
    EXPECT_TRUE(logContains("DID FINISH PARSE PRODUCTS"));
}

TEST_F(ListsTest, GamesAreSplitIntoCreatedInvitedAndPastAcrossPages) {
    const long long now = kStartTime;
    // From page 1 only games 1 and 2 are filed. Game 3 has no opponent, 4 an empty one, 5 a status
    // that belongs to no list, 6 nothing but an id, and the last two entries are no games at all.
    // Games 4 and 6 also lack a creation time, which must not count as old, or page 2 would not be
    // asked for.
    backend.on("GET", "/api/users/5/games\\?p=1",
               page(game(1, "created", now, 5) + ", " + game(2, "created", now, 9) + ", " + game(3, "created", now, -1) +
                        ", " + R"({"id": 4, "status": "created", "opponent": {}})" + ", " + game(5, "waiting", now, 5) +
                        ", " + R"({"id": 6})" + ", " + R"("text", {})",
                    true));
    // Completed, rejected and expired games all go to "past", whoever the opponent is: game 8 has
    // opponent 9, the other two have 5.
    backend.on("GET", "/api/users/5/games\\?p=2",
               page(game(7, "completed", now, 5) + ", " + game(8, "rejected", now, 9) + ", " + game(9, "expired", now, 5) +
                        ", " + game(10, "created", now - 3600, 5),
                    false));
    api()->getGames(1, false);
    ASSERT_TRUE(pumpUntilRequests(2));
    ValueMap cache = readPlist("GameList.plist");
    ASSERT_EQ(cache.size(), 3u);
    // Game 10 comes from page 2 and is an hour older than game 1, yet stands behind it: games are
    // appended in the order they arrive and not sorted by time.
    EXPECT_EQ(ids(cache["invited"]), (std::vector<int>{1, 10}));
    EXPECT_EQ(ids(cache["created"]), (std::vector<int>{2}));
    EXPECT_EQ(ids(cache["past"]), (std::vector<int>{7, 8, 9}));
    const ValueMap& invited = cache["invited"].asValueVector()[0].asValueMap();
    EXPECT_EQ(invited.at("world"), Value("science"));
    EXPECT_EQ(invited.at("level"), Value(2));
    EXPECT_EQ(invited.at("opponent").asValueMap().at("score"), Value(-1));
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"didParseGames"});
    EXPECT_TRUE(logContains("DID FINISH PARSE GAMES"));
}

TEST_F(ListsTest, AGameOlderThanSevenDaysEndsThePagingButIsFiled) {
    const long long now = kStartTime;
    // Games 2 and 3 are eight days old, 691,200 seconds against a limit of 604,800. The page names
    // a next one, but p=2 is not asked for. Game 3 comes after the first old game and is still
    // filed, so an old game ends the paging only once its whole page has been read.
    backend.on("GET", "/api/users/5/games\\?p=1",
               page(game(1, "completed", now, 5) + ", " + game(2, "completed", now - 8 * 86400, 5) + ", " +
                        game(3, "created", now - 8 * 86400, 9),
                    true));
    // Exactly seven days is not older.
    api()->getGames(1, true);
    ASSERT_TRUE(pumpUntilRequests(1));
    EXPECT_EQ(targets(), std::vector<std::string>{"/api/users/5/games?p=1"});
    ValueMap cache = readPlist("GameList.plist");
    EXPECT_EQ(ids(cache["past"]), (std::vector<int>{1, 2}));
    EXPECT_EQ(ids(cache["created"]), (std::vector<int>{3}));
    EXPECT_EQ(recorder.count("didParseGames"), 1);

    backend.clearRequests();
    // This game is 7 * 86400 = 604,800 seconds old, exactly the limit, so the run goes on to page
    // 2.
    backend.on("GET", "/api/users/5/games\\?p=1", page(game(4, "completed", now - 7 * 86400, 5), true));
    backend.on("GET", "/api/users/5/games\\?p=2", page(game(5, "completed", now, 5), false));
    api()->getGames(1, true);
    ASSERT_TRUE(pumpUntilRequests(2));
    EXPECT_EQ(ids(readPlist("GameList.plist")["past"]), (std::vector<int>{4, 5}));
}

// A page without entries ends the paging and keeps the pages before it: the list is written
// (for the purchases: the goods rebuilt) from them and told once, even when that page names a
// next one. A first page without entries ends the run silently, and the next run starts empty.
TEST_F(ListsTest, AnEmptyPageEndsThePagingAndKeepsThePagesBeforeIt) {
    // `path` ends in "p=" and gets its page number appended below; it is a pattern, hence the
    // escaped question mark.
    struct Case {
        const char* name;
        std::string path;  // the page's target without the page number
        std::function<void(ApiManager*)> call;
        std::string firstPage;
        std::function<void()> check;  // what the first page left
        const char* callback;         // null: nobody is told
    };
    const Case cases[] = {
        {"ranking", "/api/leaderboard\\?p=", [](ApiManager* a) { a->getRanking(1, true); }, R"({"rank": 1, "id": 11})",
         [this] { EXPECT_EQ(ids(readPlist("LeaderboardList.plist")["ranking"]), std::vector<int>{11}); },
         "didParseRanking"},
        {"products", "/api/products\\?p=", [](ApiManager* a) { a->getProducts(1, true); },
         R"({"id": 1, "type": "coin_euro"})",
         [this] { EXPECT_EQ(ids(readPlist("ProductList.plist")["products"]), std::vector<int>{1}); }, "didParseProducts"},
        {"games", "/api/users/5/games\\?p=", [](ApiManager* a) { a->getGames(1, true); },
         game(1, "completed", kStartTime, 5),
         [this] { EXPECT_EQ(ids(readPlist("GameList.plist")["past"]), std::vector<int>{1}); }, "didParseGames"},
        {"purchases", "/api/users/5/purchases\\?p=", [](ApiManager* a) { a->getPurchases(1, true); },
         R"({"product": {"type": "powerup_anti_slip"}, "consumptions": 2})",
         [] { EXPECT_EQ(balance("powerup_anti_slip"), 2); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearScript();
        backend.clearRequests();
        recorder.calls.clear();
        backend.on("GET", c.path + "1", page(c.firstPage, true));
        // The empty page claims that another one follows. A client that trusted the link alone
        // would go on to p=3, which the count of two requests rules out.
        backend.on("GET", c.path + "2", page("", true));
        c.call(api());
        ASSERT_TRUE(pumpUntilRequests(2));
        // The count of 2 is already reached when page 2 is asked for; the pause leaves time for a
        // third request and for the callback.
        settle(200ms);
        EXPECT_EQ(backend.requestCount(), 2u) << "the empty page is the last one asked for";
        c.check();
        EXPECT_EQ(recorder.names(), c.callback ? std::vector<std::string>{c.callback} : std::vector<std::string>{});
    }

    // Nothing came before an empty first page: nothing is written and nobody is told.
    engine::FileUtils::getInstance()->removeFile(writable("LeaderboardList.plist"));
    backend.clearScript();
    recorder.calls.clear();
    backend.on("GET", "/api/leaderboard\\?p=1", page("", false));
    api()->getRanking(1, true);
    // The requests are not cleared after the loop. Its last case left two, so this run makes the
    // third and the one below the fourth.
    ASSERT_TRUE(pumpUntilRequests(3));
    settle(200ms);
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(writable("LeaderboardList.plist")));
    EXPECT_TRUE(recorder.calls.empty());

    backend.on("GET", "/api/leaderboard\\?p=1", page(R"({"rank": 2, "id": 12})", false));
    api()->getRanking(1, true);
    ASSERT_TRUE(pumpUntilRequests(4));
    // Only 12 is there: neither the 11 of the earlier ranking run nor anything of the empty one is
    // carried over into a new run.
    EXPECT_EQ(ids(readPlist("LeaderboardList.plist")["ranking"]), std::vector<int>{12});
    EXPECT_EQ(recorder.count("didParseRanking"), 1);
}

TEST_F(ListsTest, AForcedPageOneSupersedesARunningGamesRun) {
    const long long now = kStartTime;
    // The pattern for p=1 is scripted twice and each answer serves one request, so the first run
    // gets game 1 and the second run game 3.
    backend.on("GET", "/api/users/5/games\\?p=1", page(game(1, "completed", now, 5), true));
    // The delay has to outlast the whole second run, so that this page arrives when the newer list
    // is already written.
    backend.on("GET", "/api/users/5/games\\?p=2", page(game(2, "completed", now, 5), false).withDelay(600ms));
    backend.on("GET", "/api/users/5/games\\?p=1", page(game(3, "completed", now, 5), false));
    api()->getGames(1, true);
    // The old run is at page 2 (its answer is on its way) when the new run starts.
    ASSERT_TRUE(pumpUntil([&] { return backend.requestCount() >= 2; }));
    api()->getGames(1, true);
    ASSERT_TRUE(pumpUntil([&] { return recorder.count("didParseGames") == 1; }));
    EXPECT_EQ(ids(readPlist("GameList.plist")["past"]), std::vector<int>{3});
    // Waiting 900 ms covers the 600 ms delay, so the late page does arrive while the test is
    // watching. Filed by mistake, it would bring game 2 into the cache or cause a second callback.
    settle(900ms);
    EXPECT_EQ(targets(), (std::vector<std::string>{"/api/users/5/games?p=1", "/api/users/5/games?p=2",
                                                   "/api/users/5/games?p=1"}));
    EXPECT_EQ(ids(readPlist("GameList.plist")["past"]), std::vector<int>{3}) << "the late page was dropped";
    EXPECT_EQ(recorder.count("didParseGames"), 1);
    EXPECT_TRUE(logContains("api: an answer of an earlier getGames run is dropped"));
}

TEST_F(ListsTest, AGamesPageOfAnEndedSessionIsDropped) {
    // The answer is held back for 300 ms so that the log-out below happens while the request is
    // still open; the 600 ms pause afterwards covers its arrival.
    backend.on("GET", "/api/users/5/games\\?p=1", page(game(1, "completed", kStartTime, 5), false).withDelay(300ms));
    api()->getGames(1, true);
    ASSERT_TRUE(pumpUntil([&] { return backend.requestCount() >= 1; }));
    api()->logOut();
    // Callbacks made by the log-out itself are not what is tested here, so the record is emptied
    // before the late page can arrive.
    recorder.calls.clear();
    settle(600ms);
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(writable("GameList.plist")));
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(ListsTest, ThrottlesFollowTheEngineClock) {
    struct Case {
        const char* name;
        const char* pattern;
        std::function<void(ApiManager*, bool)> call;
        int throttle;
        // The games time is set when asked, so even a failed answer throttles.
        int status;
    };
    // Throttles are in seconds. The games are answered with a 500 to show that their time counts
    // from the asking, while the other three get a good answer with an empty list, which is enough
    // to start their throttle.
    const Case cases[] = {
        {"purchases", "/api/users/5/purchases.*", [](ApiManager* a, bool f) { a->getPurchases(1, f); }, 5, 200},
        {"ranking", "/api/leaderboard.*", [](ApiManager* a, bool f) { a->getRanking(1, f); }, 300, 200},
        {"products", "/api/products.*", [](ApiManager* a, bool f) { a->getProducts(1, f); }, 3600, 200},
        {"games", "/api/users/5/games.*", [](ApiManager* a, bool f) { a->getGames(1, f); }, 300, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        backend.on("GET", c.pattern, ScriptedAnswer::json(c.status, R"({"data": []})").always());
        c.call(api(), false);
        ASSERT_TRUE(pumpUntilRequests(1));
        // For the purchases, with 5 seconds: the first request goes out at 0, an unforced one at 4
        // is held back, a forced one at 4 goes out, and at 9, five seconds after that, an unforced
        // one goes out again. The bound is inclusive.
        advanceSeconds(c.throttle - 1);
        c.call(api(), false);
        settle(100ms);
        EXPECT_EQ(backend.requestCount(), 1u) << "still fresh one second before the throttle";
        c.call(api(), true);
        ASSERT_TRUE(pumpUntilRequests(2)) << "a forced request always goes out";
        advanceSeconds(c.throttle);
        c.call(api(), false);
        ASSERT_TRUE(pumpUntilRequests(3)) << "exactly one throttle after the last fetch it goes out";
        // Pages after the first are never throttled (the client asks for them itself).
        advanceSeconds(c.throttle + 1);
        backend.clearScript();
    }
}

TEST_F(ListsTest, AFailedRankingStaysUnthrottledAndANonJsonAnswerThrottlesIt) {
    // A 200 that is no JSON still counts as the ranking's fetch; a failed ranking does not.
    ScriptedAnswer failed = ScriptedAnswer::json(500, "");
    // The answer serves two requests, so the second unforced call fails just as the first did; the
    // script then moves on to the answer added below.
    failed.times = 2;
    backend.on("GET", "/api/leaderboard.*", failed);
    api()->getRanking(1, false);
    ASSERT_TRUE(pumpUntilRequests(1));
    api()->getRanking(1, false);
    ASSERT_TRUE(pumpUntilRequests(2)) << "a failed answer leaves the ranking unthrottled";
    backend.on("GET", "/api/leaderboard.*", ScriptedAnswer::json(200, "<html>"));
    advanceSeconds(1);
    api()->getRanking(1, false);
    ASSERT_TRUE(pumpUntilRequests(3));
    // The clock has not moved since the last call, so only the time set by the "<html>" answer can
    // hold this request back. That answer also made no callback.
    api()->getRanking(1, false);
    settle(100ms);
    EXPECT_EQ(backend.requestCount(), 3u);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(ListsTest, TheProductsTimeSurvivesARestart) {
    backend.on("GET", "/api/products.*", ScriptedAnswer::json(200, R"({"data": []})").always());
    api()->getProducts(1, true);
    ASSERT_TRUE(pumpUntilRequests(1));
    // The new client can know the time of the last fetch only from stored data, so it is saved
    // before the restart.
    api()->saveData();
    restartClient();
    // 3599 seconds after the fetch the list is still fresh, and one more second makes the full
    // 3600. Without the stored time the new client would ask at once and the count would be 2
    // here.
    advanceSeconds(3599);
    api()->getProducts(1, false);
    settle(100ms);
    EXPECT_EQ(backend.requestCount(), 1u);
    advanceSeconds(1);
    api()->getProducts(1, false);
    EXPECT_TRUE(pumpUntilRequests(2));
}

TEST_F(ListsTest, TheUserIdGatesOnlyThePurchasesAndTheRanking) {
    backend.on("GET", ".*", ScriptedAnswer::json(200, R"({"data": []})").always());
    // Neither 0 nor -1 is a real user for the purchases and the ranking, even though the ranking's
    // target holds no user id. The games put the id into their path unchecked, giving
    // /api/users/0/games and /api/users/-1/games.
    for (int userId : {0, -1}) {
        SCOPED_TRACE(userId);
        signIn(kAccess, kRefresh, userId);
        backend.clearRequests();
        api()->getPurchases(1, true);
        api()->getRanking(1, true);
        // Nothing is expected to be sent, so there is no count to wait for; a fixed pause stands
        // in for it.
        settle(100ms);
        EXPECT_EQ(backend.requestCount(), 0u);
        api()->getGames(1, true);
        api()->getProducts(1, true);
        ASSERT_TRUE(pumpUntilRequests(2));
        std::vector<std::string> sent = targets();
        // The games and the products run side by side and may reach the backend in either order.
        std::sort(sent.begin(), sent.end());
        EXPECT_EQ(sent, (std::vector<std::string>{"/api/products?p=1", "/api/users/" + std::to_string(userId) + "/games?p=1"}));
    }
}

TEST_F(ListsTest, ThePurchasesRebuildTheGoodsBalances) {
    store::StoreInventory* inventory = store::StoreInventory::getInstance();
    // The starting balances show what a rebuild does to each kind: the euro and the shield are in
    // no purchase and must fall to 0, the pence must rise from 0 to its default of 1, and the
    // chips are a currency and must stay at 40.
    inventory->giveItem("coin_euro", 1);
    inventory->giveItem("powerup_magnet_shield", 6);
    inventory->resetBalance("coin_pence", 0);
    inventory->resetBalance("currency_chips", 40);
    // Only the first entry counts. An unknown type, an empty type and an entry without a product
    // are passed over, and "no_ads" without "consumptions" adds nothing.
    backend.on("GET", "/api/users/5/purchases\\?p=1",
               page(R"({"product": {"type": "powerup_anti_slip"}, "consumptions": 2},)"
                    R"( {"product": {"type": "unknown_item"}, "consumptions": 4},)"
                    R"( {"product": {"type": ""}, "consumptions": 4}, {"consumptions": 1}, {"product": {"type": "no_ads"}})",
                    true));
    backend.on("GET", "/api/users/5/purchases\\?p=2",
               page(R"({"product": {"type": "powerup_anti_slip", "id": 3}, "consumptions": 3})", false));
    api()->getPurchases(1, false);
    ASSERT_TRUE(pumpUntilRequests(2));
    // Consumptions of the same product are summed over the pages: 2 from page 1 and 3 from page 2.
    // The sum replaces the old balances instead of being added to them.
    EXPECT_EQ(balance("powerup_anti_slip"), 5);
    EXPECT_EQ(balance("powerup_magnet_shield"), 0);
    EXPECT_EQ(balance("coin_euro"), 0);
    EXPECT_EQ(balance("no_ads"), 0);
    EXPECT_EQ(balance("coin_pence"), 1);
    EXPECT_EQ(balance("currency_chips"), 40) << "currencies are not touched";
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(logContains("DID FINISH PARSE PURCHASES"));
}

// Another user logs in over a live session: the previous user's goods go and the new user's
// purchases are fetched at once, so an empty purchases list leaves an empty store.
TEST_F(ListsTest, ALogInAsAnotherUserStartsFromAnEmptyStoreAndFetchesItsPurchases) {
    backend.on("GET", "/api/users/5/purchases\\?p=1",
               page(R"({"product": {"type": "powerup_anti_slip"}, "consumptions": 2})", false));
    api()->getPurchases(1, false);
    // The wait is for the balance and not for the request, since the first user must really own
    // something before the log-in can be seen to take it away.
    ASSERT_TRUE(pumpUntil([] { return balance("powerup_anti_slip") == 2; }));
    // The coin is given locally and is in no purchase of user 5, so it shows that goods without a
    // purchase behind them go as well.
    store::StoreInventory::getInstance()->giveItem("coin_euro", 1);

    backend.on("POST", "/api/auth/login", ScriptedAnswer::json(200, TestBackend::sessionBody("acc-7", "ref-7", 7)));
    backend.on("GET", "/api/users/7", ScriptedAnswer::json(200, R"({"id": 7, "username": "ann", "chips": "0"})"));
    backend.on("GET", "/api/users/7/purchases\\?p=1", page("", false));
    // Read before the log-in, so that the check below counts exactly the three requests it sets
    // off: the log-in, the user's record and the purchases.
    const size_t before = backend.requestCount();
    api()->loginUser("ann", "pw-SECRET");
    ASSERT_TRUE(pumpUntil([&] {
        // The purchases may not be the last request recorded, so the whole list is searched each
        // time round.
        for (const std::string& target : targets())
            if (target == "/api/users/7/purchases?p=1") return true;
        return false;
    })) << "the new user's purchases were not fetched";
    settle();
    EXPECT_EQ(backend.requestCount(), before + 3);
    EXPECT_EQ(balance("powerup_anti_slip"), 0);
    EXPECT_EQ(balance("coin_euro"), 0);
    EXPECT_EQ(balance("coin_pence"), 1) << "the default coin, as after a log-out";
    EXPECT_EQ(api()->getApiUserId(), 7);
}

TEST_F(ListsTest, FailedListAnswersEndTheRunWithoutACallbackExceptMissingProducts) {
    // Six ways to fail: a server error, a body that is no JSON, JSON that is no object, "data"
    // that is no array, no "data" at all, and a refused request.
    const ScriptedAnswer failures[] = {
        ScriptedAnswer::json(500, TestBackend::errorBody("server", "Boom")),
        ScriptedAnswer::json(200, "not json"),
        ScriptedAnswer::json(200, "[1]"),
        ScriptedAnswer::json(200, R"({"data": {"a": 1}})"),
        ScriptedAnswer::json(200, R"({"items": []})"),
        ScriptedAnswer::json(401, TestBackend::errorBody("invalid_grant", "x")),
    };
    for (const ScriptedAnswer& failure : failures) {
        SCOPED_TRACE(std::to_string(failure.status) + " " + failure.body);
        backend.clearScript();
        backend.clearRequests();
        backend.on("GET", "/api/products.*", failure);
        // The call is forced because an earlier answer with status 200 may have started the
        // products' throttle, which would hold back an unforced one.
        api()->getProducts(1, true);
        ASSERT_TRUE(pumpUntilRequests(1));
        // One request means that a failure is not retried. After the 401 there is no token refresh
        // either, since the products are asked for without a token.
        EXPECT_EQ(backend.requestCount(), 1u);
        EXPECT_TRUE(recorder.calls.empty());
    }
    // No answer at all: the products' waiters are told anyway, on the main thread.
    backend.clearScript();
    // Here the connection ends without an answer, unlike the failures above, which all had one.
    // Only this case makes the callback, and it does so with no catalogue stored, so
    // didParseProducts does not promise that there are products.
    backend.on("GET", "/api/products.*", ScriptedAnswer::drop());
    api()->getProducts(1, true);
    ASSERT_TRUE(pumpUntil([&] { return recorder.count("didParseProducts") == 1; }));
    EXPECT_EQ(recorder.calls[0].thread, mainThread);
    EXPECT_FALSE(api()->hasLocalProducts());

    // The other lists stay silent without an answer.
    recorder.calls.clear();
    backend.on("GET", "/api/(leaderboard|users/5/games).*", ScriptedAnswer::drop().always());
    api()->getRanking(1, true);
    api()->getGames(1, true);
    ASSERT_TRUE(pumpUntilRequests(3));
    settle(200ms);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(ListsTest, ManyPagesParsedOffTheMainThreadArriveWhole) {
    // Long pages, several lists at once: the workers parse side by side while the main thread
    // files the pages (the sanitizer build checks that they share nothing).
    std::string rows;
    // Nested arrays, an object and a null in each row give the parser values of many kinds to
    // build on the worker and hand over whole.
    for (int i = 0; i < 400; ++i) {
        if (i) rows += ", ";
        rows += R"({"rank": )" + std::to_string(i) + R"(, "id": )" + std::to_string(1000 + i) +
                R"(, "username": "player", "score": 12.5, "tags": [1, 2, {"x": null}]})";
    }
    // Each page repeats the same 400 ids. The 1600 entries expected are 4 * 400, so a page lost,
    // filed twice or merged with another by id would change the number.
    for (int p = 1; p <= 4; ++p) {
        backend.on("GET", "/api/leaderboard\\?p=" + std::to_string(p), page(rows, p < 4));
        backend.on("GET", "/api/products\\?p=" + std::to_string(p), page(rows, p < 4));
    }
    // Both runs are started before anything is pumped, so that their pages can be parsed at the
    // same time.
    api()->getRanking(1, true);
    api()->getProducts(1, true);
    ASSERT_TRUE(pumpUntil([&] { return recorder.count("didParseRanking") == 1 && recorder.count("didParseProducts") == 1; }));
    EXPECT_EQ(readPlist("LeaderboardList.plist")["ranking"].asValueVector().size(), 1600u);
    EXPECT_EQ(readPlist("ProductList.plist")["products"].asValueVector().size(), 1600u);
    // The parsing is done on workers, but the callbacks must still come on the main thread.
    for (const DelegateCall& call : recorder.calls) EXPECT_EQ(call.thread, mainThread);
}
