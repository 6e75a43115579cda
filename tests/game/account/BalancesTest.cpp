// The store balances as the back end sets them: the purchases sync after a log-in and the
// profile refresh after a purchase change the balances, and the chip counter's event
// "onCurrencyBalanceChanged" carries the new balance and what was added.
#include <gtest/gtest.h>

#include <vector>

#include "AccountTestSupport.h"
#include "IAPEventHandler.h"
#include "engine/director/Director.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "store/StoreInventory.h"
#include "store/StoreService.h"

using namespace accounttest;
using testbackend::ScriptedAnswer;
using testbackend::TestBackend;

namespace {

struct ChipsEvent {
    int balance;
    int added;
};

}  // namespace

class BalancesTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        store::StoreService::getInstance()->getEventDispatcher()->addEventHandler(&bridge);
        // What the chip counter does: read "balance" (and here "added") during the dispatch.
        listener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            "onCurrencyBalanceChanged", [this](engine::EventCustom* event) {
                auto* change = static_cast<engine::ValueMap*>(event->getUserData());
                if (!change) return;
                events.push_back({engine::valueForKey(*change, "balance").asInt(),
                                  engine::valueForKey(*change, "added").asInt()});
            });
    }

    void TearDown() override {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
        store::StoreService::getInstance()->getEventDispatcher()->removeEventHandler(&bridge);
        AccountTest::TearDown();
    }

    IAPEventHandler bridge;
    engine::EventListenerCustom* listener = nullptr;
    std::vector<ChipsEvent> events;
};

TEST_F(BalancesTest, ALogInSyncsThePurchasesAndTheProfileSetsTheChips) {
    ASSERT_TRUE(store::StoreInventory::getInstance()->giveItem("powerup_magnet_shield", 4));
    events.clear();
    backend.on("POST", "/api/auth/login",
               ScriptedAnswer::json(200, TestBackend::sessionBody("acc-SECRET-b", "ref-SECRET-b", 12)));
    backend.on("GET", "/api/users/12", ScriptedAnswer::json(200, R"({"username": "bob", "chips": "80.9"})"));
    backend.on("GET", "/api/users/12/purchases\\?p=1", ScriptedAnswer::json(200, R"({"data": [
        {"product": {"type": "powerup_anti_slip"}, "consumptions": 2},
        {"product": {"type": "powerup_anti_slip"}, "consumptions": 1},
        {"product": {"type": "coin_euro"}, "consumptions": 1},
        {"product": {"type": "unknown_thing"}, "consumptions": 9}]})"));
    api()->loginUser("bob", "pw-SECRET");
    ASSERT_TRUE(pumpUntilCall("didLoginUser"));
    ASSERT_TRUE(pumpUntilCall("didUpdateUserChips"));
    ASSERT_TRUE(pumpUntil([] { return store::StoreInventory::getInstance()->getItemBalance("coin_euro") == 1; }));
    settle();

    // The purchases rebuilt the goods: what the back end lists, the default coin, nothing else.
    EXPECT_EQ(balance("powerup_anti_slip"), 3);
    EXPECT_EQ(balance("coin_euro"), 1);
    EXPECT_EQ(balance("coin_pence"), 1);
    EXPECT_EQ(balance("powerup_magnet_shield"), 0);
    // The profile's chips text 80.9 is 80 chips, told to the chip counter with what was added.
    EXPECT_EQ(balance("currency_chips"), 80);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().balance, 80);
    EXPECT_EQ(events.back().added, 80);
    EXPECT_EQ(recorder.last("didUpdateUserChips")->chips, 80.0);
}

TEST_F(BalancesTest, APurchaseIsFollowedByTheProfileWhoseChipsReplaceTheBalance) {
    signIn("acc-SECRET-c", "ref-SECRET-c", 42);
    ASSERT_TRUE(store::StoreInventory::getInstance()->giveItem("currency_chips", 150));
    events.clear();
    backend.on("POST", "/api/users/42/purchases/5", ScriptedAnswer::json(200, "{}"));
    backend.on("GET", "/api/users/42", ScriptedAnswer::json(200, R"({"chips": "60"})"));

    api()->buyProduct("coin_euro", "5");
    ASSERT_TRUE(pumpUntilCall("didBuyProduct"));
    // Before the delegates heard of it, the client bought the good locally with chips (90 for
    // the euro coin), whatever screen shows.
    EXPECT_EQ(balance("coin_euro"), 1);
    EXPECT_TRUE(api()->lastPurchaseChargedLocally());
    ASSERT_TRUE(pumpUntilCall("didUpdateUserChips"));

    EXPECT_EQ(balance("coin_euro"), 1);
    EXPECT_EQ(balance("currency_chips"), 60);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].balance, 60);
    EXPECT_EQ(events[0].added, -90);
    // The back end's count replaces the local one; here they agree, so nothing is added.
    EXPECT_EQ(events[1].balance, 60);
    EXPECT_EQ(events[1].added, 0);

    // A later profile with more chips tells the difference.
    backend.on("GET", "/api/users/42", ScriptedAnswer::json(200, R"({"chips": "75"})"));
    api()->getUserInfo();
    ASSERT_TRUE(pumpUntilCall("didUpdateUserChips", 2));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].balance, 75);
    EXPECT_EQ(events[2].added, 15);
    EXPECT_EQ(api()->getUserChips(), 75);
}
