// A list's fetch time later than the clock: the stored products time of a device whose clock
// was set ahead when the catalogue came (or a settings file from elsewhere), or a clock set back
// while the game runs. Such a time is no fetch and holds no list back until it comes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ClientTestSupport.h"
#include "engine/io/UserDefault.h"

using namespace clienttest;
using namespace std::chrono_literals;
using testbackend::ScriptedAnswer;

class FutureFetchTimeTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        signIn("acc-SECRET-clock", "ref-SECRET-clock", 5);
        backend.on("GET", "/api/.*", ScriptedAnswer::json(200, R"({"data": []})").always());
    }
};

TEST_F(FutureFetchTimeTest, AStoredProductsTimeAheadOfTheClockDoesNotHoldTheCatalogueBack) {
    // A day ahead, as saved by a device whose clock has since been put right.
    engine::UserDefault::getInstance()->setDoubleForKey("PennivoUDProductsDateKey", kStartTime + 86400.0);
    engine::UserDefault::getInstance()->flush();
    restartClient();
    api()->getProducts(1, false);
    EXPECT_TRUE(pumpUntilRequests(1));
    // The answer's time is the new fetch time: within the hour nothing more is asked for.
    api()->getProducts(1, false);
    settle(100ms);
    EXPECT_EQ(backend.requestCount(), 1u);
}

TEST_F(FutureFetchTimeTest, AClockSetBackDoesNotHoldAListBack) {
    struct Case {
        const char* name;
        std::function<void(ApiManager*, bool)> ask;
    };
    const Case cases[] = {
        {"leaderboard", [](ApiManager* a, bool force) { a->getRanking(1, force); }},
        {"games", [](ApiManager* a, bool force) { a->getGames(1, force); }},
        {"purchases", [](ApiManager* a, bool force) { a->getPurchases(1, force); }},
        {"products", [](ApiManager* a, bool force) { a->getProducts(1, force); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Clock::setManual(0, kStartTime);
        backend.clearRequests();
        c.ask(api(), true);
        ASSERT_TRUE(pumpUntilRequests(1));
        // The clock goes back a day: the list fetched "tomorrow" is fetched again.
        engine::Clock::setManual(0, kStartTime - 86400);
        c.ask(api(), false);
        EXPECT_TRUE(pumpUntilRequests(2));
    }
}
