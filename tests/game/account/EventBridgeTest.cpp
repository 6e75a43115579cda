// The store event bridge: currency changes become the custom event "onCurrencyBalanceChanged"
// with "balance" and "added", goods changes become notices, every event writes its debug line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AccountTestSupport.h"
#include "IAPEventHandler.h"
#include "engine/base/Integer.h"
#include "engine/base/RefArray.h"
#include "engine/director/Director.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/NotificationCenter.h"
#include "store/EquippableGood.h"
#include "store/StoreInfo.h"
#include "store/StoreInventory.h"
#include "store/StoreService.h"
#include "store/VirtualCurrency.h"
#include "store/VirtualGood.h"

using namespace accounttest;

namespace {

// One "onCurrencyBalanceChanged" as a listener saw it.
struct BalanceEvent {
    // Tells an event without a map from one that really reports a balance of 0.
    bool hadData = false;
    int balance = 0;
    int added = 0;
};

// A notice as an observer saw it.
struct Notice {
    std::string name;
    // Good for comparing identity only. It is a plain pointer that keeps nothing alive, so the
    // object may be gone once the notice has been handled; what the tests need from it is copied
    // into the fields below.
    engine::Ref* object = nullptr;
    std::string itemId;
    // Stays -1 when the notice carries no balance, since 0 is a real one.
    int balance = -1;
};

// An engine object to observe notices with.
class Observer : public engine::Ref {};

}  // namespace

// Puts listeners at the far end of the bridge. A change in the store goes through the store's
// dispatcher to `bridge`, which passes it on as an engine event or a notice, and the callbacks
// record it in the two vectors. This all happens within the call that made the change, so the
// tests check right after it without running frames. Some tests call the bridge directly instead.
class EventBridgeTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        // Registered by address, so the bridge has to be removed again before this fixture is
        // destroyed.
        store::StoreService::getInstance()->getEventDispatcher()->addEventHandler(&bridge);
        dispatcher = engine::Director::getInstance()->getEventDispatcher();
        listener = dispatcher->addCustomEventListener("onCurrencyBalanceChanged", [this](engine::EventCustom* event) {
            BalanceEvent seen;
            // The user data is an untyped pointer, so this cast holds only as long as the bridge
            // sends a ValueMap. The numbers are copied out during the dispatch.
            auto* change = static_cast<engine::ValueMap*>(event->getUserData());
            if (change) {
                seen.hadData = true;
                seen.balance = engine::valueForKey(*change, "balance").asInt();
                seen.added = engine::valueForKey(*change, "added").asInt();
            }
            balanceEvents.push_back(seen);
        });
        for (const char* name : {"onGoodBalanceChanged", "onGoodEquipped", "onGoodUnEquipped", "onGoodUpgrade"}) {
            // A callback receives the object but not the name of the notice, so each name gets its
            // own callback with its own copy of the name.
            std::string noticeName = name;
            engine::NotificationCenter::getInstance()->addObserver(
                &observer,
                [this, noticeName](engine::Ref* object) {
                    Notice notice;
                    notice.name = noticeName;
                    notice.object = object;
                    // Two shapes arrive: a balance change is an array of the good and its balance,
                    // the other notices are the item itself. A notice of neither shape is still
                    // recorded, with an empty id, so the counts stay true.
                    if (auto* array = dynamic_cast<engine::RefArray*>(object)) {
                        auto* good = dynamic_cast<store::VirtualItem*>(array->getObjectAtIndex(0));
                        auto* balance = dynamic_cast<engine::Integer*>(array->getObjectAtIndex(1));
                        notice.itemId = good ? good->getItemId() : "";
                        notice.balance = balance ? balance->getValue() : -1;
                    } else if (auto* item = dynamic_cast<store::VirtualItem*>(object)) {
                        notice.itemId = item->getItemId();
                    }
                    notices.push_back(notice);
                },
                name, nullptr);
        }
    }

    void TearDown() override {
        // The callbacks write into this fixture through `this`, so they must be gone before it is.
        // The base tear-down comes last, after everything added here has been detached.
        engine::NotificationCenter::getInstance()->removeAllObservers(&observer);
        // Null when a test has already removed the listener itself.
        if (listener) dispatcher->removeEventListener(listener);
        store::StoreService::getInstance()->getEventDispatcher()->removeEventHandler(&bridge);
        AccountTest::TearDown();
    }

    // Returns copies in order of arrival, which later notices or a clear() do not change.
    std::vector<Notice> noticesNamed(const std::string& name) const {
        std::vector<Notice> out;
        for (const Notice& notice : notices) {
            if (notice.name == name) out.push_back(notice);
        }
        return out;
    }

    IAPEventHandler bridge;
    Observer observer;
    engine::EventDispatcher* dispatcher = nullptr;
    engine::EventListenerCustom* listener = nullptr;
    std::vector<BalanceEvent> balanceEvents;
    std::vector<Notice> notices;
};

TEST_F(EventBridgeTest, ACurrencyChangeDispatchesBalanceAndAddedWhateverTheCurrency) {
    store::VirtualCurrency* other = store::VirtualCurrency::create("Gems", "", "currency_gems");
    bridge.onCurrencyBalanceChanged(other, 7, 5);
    // A null currency is accepted, as the event carries only the two numbers. A negative "added"
    // passes through unchanged.
    bridge.onCurrencyBalanceChanged(nullptr, 0, -12);
    ASSERT_EQ(balanceEvents.size(), 2u);
    EXPECT_TRUE(balanceEvents[0].hadData);
    EXPECT_EQ(balanceEvents[0].balance, 7);
    EXPECT_EQ(balanceEvents[0].added, 5);
    EXPECT_EQ(balanceEvents[1].balance, 0);
    EXPECT_EQ(balanceEvents[1].added, -12);
    EXPECT_TRUE(log.contains("store: IAPEventHandler >>> CurrencyBalanceChanged"));
}

TEST_F(EventBridgeTest, TheStoresChipsChangesReachTheListenerThroughTheBridge) {
    store::StoreInventory* inventory = store::StoreInventory::getInstance();
    ASSERT_TRUE(inventory->giveItem("currency_chips", 40));
    // Taking 15 from 40 leaves 25 and is told as -15: "added" is the signed change, "balance" the
    // total after it.
    ASSERT_TRUE(inventory->takeItem("currency_chips", 15));
    ASSERT_EQ(balanceEvents.size(), 2u);
    EXPECT_EQ(balanceEvents[0].balance, 40);
    EXPECT_EQ(balanceEvents[0].added, 40);
    EXPECT_EQ(balanceEvents[1].balance, 25);
    EXPECT_EQ(balanceEvents[1].added, -15);
}

TEST_F(EventBridgeTest, GoodsChangesArePostedAsNoticesWithTheGoodAndItsBalance) {
    store::StoreInventory* inventory = store::StoreInventory::getInstance();
    ASSERT_TRUE(inventory->giveItem("powerup_magnet_shield", 2));
    std::vector<Notice> changes = noticesNamed("onGoodBalanceChanged");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].itemId, "powerup_magnet_shield");
    EXPECT_EQ(changes[0].balance, 2);

    // This posts another balance notice, but `changes` was copied before it and is not affected.
    ASSERT_TRUE(inventory->giveItem("coin_euro", 1));
    ASSERT_TRUE(inventory->equipVirtualGood("coin_euro"));
    ASSERT_TRUE(inventory->unEquipVirtualGood("coin_euro"));
    ASSERT_EQ(noticesNamed("onGoodEquipped").size(), 1u);
    EXPECT_EQ(noticesNamed("onGoodEquipped")[0].itemId, "coin_euro");
    ASSERT_EQ(noticesNamed("onGoodUnEquipped").size(), 1u);
    EXPECT_EQ(noticesNamed("onGoodUnEquipped")[0].itemId, "coin_euro");
    EXPECT_TRUE(log.contains("store: IAPEventHandler >>> GoodBalanceChanged"));
    EXPECT_TRUE(log.contains("store: IAPEventHandler >>> GoodEquipped"));
    EXPECT_TRUE(log.contains("store: IAPEventHandler >>> GoodUnEquipped"));
}

TEST_F(EventBridgeTest, AnUpgradeIsPostedWithTheGoodNotTheUpgrade) {
    auto* good = static_cast<store::VirtualGood*>(store::StoreInfo::getInstance()->getItemByItemId("coin_dime"));
    auto* upgrade = static_cast<store::VirtualGood*>(store::StoreInfo::getInstance()->getItemByItemId("coin_euro"));
    ASSERT_NE(good, nullptr);
    bridge.onGoodUpgrade(good, upgrade);
    ASSERT_EQ(noticesNamed("onGoodUpgrade").size(), 1u);
    // Compares the pointers themselves: the notice must hold the "coin_dime" good, not
    // "coin_euro", which was passed as the upgrade.
    EXPECT_EQ(noticesNamed("onGoodUpgrade")[0].object, good);
    EXPECT_TRUE(log.contains("store: IAPEventHandler >>> GoodUpgrade"));
}

TEST_F(EventBridgeTest, PurchasesWriteOnlyTheirDebugLines) {
    ASSERT_TRUE(store::StoreInventory::getInstance()->giveItem("currency_chips", 100));
    // Giving the chips has just been recorded as a balance event. Clearing both lists makes the
    // checks for emptiness below speak of the two purchase calls alone.
    notices.clear();
    balanceEvents.clear();
    auto* item = static_cast<store::PurchasableVirtualItem*>(
        store::StoreInfo::getInstance()->getItemByItemId("powerup_anti_slip"));
    bridge.onItemPurchaseStarted(item);
    bridge.onItemPurchased(item, "payload");
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(balanceEvents.empty());
    EXPECT_TRUE(log.contains("store: IAPEventHandler >>> ItemPurchaseStarted"));
    EXPECT_TRUE(log.contains("store: IAPEventHandler >>> ItemPurchased"));
}

TEST_F(EventBridgeTest, EventsWithoutAnyListenerAreHarmless) {
    dispatcher->removeEventListener(listener);
    // Keeps TearDown() from removing the same listener a second time.
    listener = nullptr;
    engine::NotificationCenter::getInstance()->removeAllObservers(&observer);
    store::StoreInventory* inventory = store::StoreInventory::getInstance();
    EXPECT_TRUE(inventory->giveItem("currency_chips", 3));
    EXPECT_TRUE(inventory->giveItem("powerup_anti_slip", 1));
    // The bridge is still attached to the store here; the balance shows that the change took
    // effect although nobody received the event.
    EXPECT_EQ(balance("currency_chips"), 3);
    EXPECT_TRUE(balanceEvents.empty());
    EXPECT_TRUE(notices.empty());
}
