/*
 * Checks balances, purchases and equipping, along with the events each change fires. Each test
 * starts with 200 chips and an empty event list. The fixture's handler turns every event into a
 * line of text, so a test can compare a whole sequence including its order; a balance line holds
 * the item id, the new balance and the change. Refused actions return false and are expected to
 * leave balances and events untouched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "engine/base/Log.h"
#include "store/StoreInfo.h"
#include "store/StoreInventory.h"

using namespace storetest;
using store::StoreInventory;

namespace {

class StoreInventoryTest : public ::testing::Test, public StoreFixture {
protected:
    void SetUp() override {
        startStore();
        // The last argument switches the balance event off. A fatal failure in SetUp keeps the
        // test body from running with the wrong number of chips.
        ASSERT_TRUE(inventory()->resetBalance("currency_chips", 200, false));
        // Drops any events from starting the store, so that each test sees just its own.
        handler.events.clear();
    }
    // Looks the instance up on each call and keeps no pointer, since a test may destroy the
    // service in between.
    StoreInventory* inventory() { return StoreInventory::getInstance(); }
};

struct BuyCase {
    const char* itemId;
    int price;
    const char* receivedId;  // the item whose balance the purchase raises
    // Units of receivedId that one purchase adds. It is also the balance expected afterwards,
    // because the item starts at 0.
    int received;
};

class BuyWithChips : public StoreInventoryTest, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(BuyWithChips, TakesThePriceGivesOneAndFiresTheEventsInOrder) {
    const BuyCase& c = GetParam();
    std::string error;
    ASSERT_TRUE(inventory()->buyItem(c.itemId, "payload-1", &error)) << error;

    EXPECT_EQ(inventory()->getItemBalance("currency_chips"), 200 - c.price);
    EXPECT_EQ(inventory()->getItemBalance(c.receivedId), c.received);
    // For the 3-pack at 50 chips the middle lines are "currency currency_chips 150 -50" and "good
    // powerup_anti_slip 3 3". The started and purchased lines name the pack, while the good line
    // names its contents.
    const std::vector<std::string> expected = {
        std::string("started ") + c.itemId,
        "currency currency_chips " + std::to_string(200 - c.price) + " " + std::to_string(-c.price),
        std::string("good ") + c.receivedId + " " + std::to_string(c.received) + " " + std::to_string(c.received),
        std::string("purchased ") + c.itemId + " payload-1",
    };
    EXPECT_EQ(handler.events, expected);
}

INSTANTIATE_TEST_SUITE_P(
    GoodKinds, BuyWithChips,
    ::testing::Values(BuyCase{"powerup_anti_slip", 20, "powerup_anti_slip", 1},
                      BuyCase{"powerup_anti_slip_3_pack", 50, "powerup_anti_slip", 3},
                      BuyCase{"coin_dime", 100, "coin_dime", 1}));

TEST_F(StoreInventoryTest, BuyRefusesWhenTheChipsAreShortAndChangesNothing) {
    // One chip short of the price of 100, the closest case that must still be refused.
    ASSERT_TRUE(inventory()->resetBalance("currency_chips", 99, false));
    std::string error;
    engine::LogCapture log;

    EXPECT_FALSE(inventory()->buyItem("coin_dime", "", &error));

    EXPECT_NE(error.find("not enough"), std::string::npos) << error;
    EXPECT_NE(error.find("balance 99, price 100"), std::string::npos) << error;
    EXPECT_TRUE(log.contains("store:"));
    EXPECT_EQ(inventory()->getItemBalance("currency_chips"), 99);
    EXPECT_EQ(inventory()->getItemBalance("coin_dime"), 0);
    EXPECT_TRUE(handler.events.empty());
}

TEST_F(StoreInventoryTest, BuyWithExactlyThePriceLeavesZero) {
    // The balance equals the price, which is enough: 100 - 100 leaves 0, and with 0 chips no
    // priced good is affordable.
    ASSERT_TRUE(inventory()->resetBalance("currency_chips", 100, false));
    EXPECT_TRUE(inventory()->canAfford("coin_dime"));
    EXPECT_TRUE(inventory()->buyItem("coin_dime"));
    EXPECT_EQ(inventory()->getItemBalance("currency_chips"), 0);
    EXPECT_FALSE(inventory()->canAfford("coin_yen"));
}

TEST_F(StoreInventoryTest, RefusedPurchasesGiveAReasonAndChangeNothing) {
    ASSERT_TRUE(inventory()->giveItem("coin_yen", 1));
    // Giving the coin fires an event of its own, which would hide whether the refused purchases
    // fired any.
    handler.events.clear();
    const char* refused[] = {
        "no_such_item",      // unknown id
        "trophy",            // a good without a purchase type
        "currency_chips",    // a currency is not for sale
        "chips_truckload",   // market purchase: no market offline
        "coin_yen",          // a lifetime good already owned
    };
    for (const char* itemId : refused) {
        std::string error;
        EXPECT_FALSE(inventory()->buyItem(itemId, "", &error)) << itemId;
        EXPECT_FALSE(error.empty()) << itemId;
    }
    // The gift cost nothing and no purchase went through, so the starting 200 chips are all there.
    EXPECT_EQ(inventory()->getItemBalance("currency_chips"), 200);
    EXPECT_EQ(inventory()->getItemBalance("coin_yen"), 1);
    EXPECT_TRUE(handler.events.empty());
}

TEST_F(StoreInventoryTest, CanAffordAndCanBuy) {
    // 20 chips are exactly one power-up and less than the 50 for its pack.
    ASSERT_TRUE(inventory()->resetBalance("currency_chips", 20, false));
    ASSERT_TRUE(inventory()->giveItem("coin_yen", 1));
    ASSERT_TRUE(inventory()->giveItem("powerup_anti_slip", 2));

    EXPECT_TRUE(inventory()->canAfford("powerup_anti_slip"));  // 20 of 20
    EXPECT_FALSE(inventory()->canAfford("powerup_anti_slip_3_pack"));
    EXPECT_FALSE(inventory()->canAfford("chips_truckload"));  // not priced in chips
    EXPECT_FALSE(inventory()->canAfford("trophy"));
    EXPECT_FALSE(inventory()->canAfford("currency_chips"));

    EXPECT_FALSE(inventory()->canBuy("coin_yen")) << "an owned lifetime good";
    // The dime costs 100 and there are just 20 chips, yet the answer is true: canBuy asks whether
    // the good is for sale and not already owned for life. The balance is the business of
    // canAfford.
    EXPECT_TRUE(inventory()->canBuy("coin_dime"));
    EXPECT_TRUE(inventory()->canBuy("powerup_anti_slip")) << "single-use goods can be bought again";
    EXPECT_FALSE(inventory()->canBuy("trophy"));
}

TEST_F(StoreInventoryTest, UnknownIdsGiveZeroAndNullWithoutACrash) {
    const std::string unknown = "not_in_the_catalogue";
    EXPECT_EQ(store::StoreInfo::getInstance()->getItemByItemId(unknown), nullptr);
    EXPECT_EQ(store::StoreInfo::getInstance()->getItemByItemId(""), nullptr);
    EXPECT_EQ(inventory()->getItemBalance(unknown), 0);
    EXPECT_FALSE(inventory()->canAfford(unknown));
    EXPECT_FALSE(inventory()->canBuy(unknown));
    EXPECT_FALSE(inventory()->giveItem(unknown, 1));
    EXPECT_FALSE(inventory()->takeItem(unknown, 1));
    EXPECT_FALSE(inventory()->resetBalance(unknown, 3));
    EXPECT_FALSE(inventory()->equipVirtualGood(unknown));
    EXPECT_FALSE(inventory()->isVirtualGoodEquipped(unknown));
    // Read once more after the refused give, take and reset, to show that none of them created a
    // balance for the unknown id.
    EXPECT_EQ(inventory()->getItemBalance(unknown), 0);
    EXPECT_TRUE(handler.events.empty());
}

TEST_F(StoreInventoryTest, BeforeTheStoreStartsEveryIdIsUnknown) {
    ASSERT_TRUE(inventory()->giveItem("currency_chips", 5));
    store::StoreService::destroyInstance();  // the next store has not been started yet
    EXPECT_EQ(store::StoreInfo::getInstance()->getItemByItemId("currency_chips"), nullptr);
    // There were 205 chips before the service was destroyed. Without a catalogue the id is
    // unknown, so the balance reads 0 and no old amount shows through.
    EXPECT_EQ(StoreInventory::getInstance()->getItemBalance("currency_chips"), 0);
    EXPECT_FALSE(StoreInventory::getInstance()->buyItem("coin_dime"));
}

TEST_F(StoreInventoryTest, GiveAndTakeFireTheBalanceEventWithBalanceAndAdded) {
    EXPECT_TRUE(inventory()->giveItem("currency_chips", 5));
    EXPECT_TRUE(inventory()->takeItem("currency_chips", 30));
    EXPECT_TRUE(inventory()->takeItem("powerup_anti_slip", 1));  // nothing to take: stays 0
    EXPECT_TRUE(inventory()->takeItem("currency_chips", 1000));  // stops at 0
    // The last number is the change that took place, not the one requested: taking 1000 from 175
    // gives -175. Taking from an empty balance succeeds too and fires an event with a change of 0.
    const std::vector<std::string> expected = {
        "currency currency_chips 205 5",
        "currency currency_chips 175 -30",
        "good powerup_anti_slip 0 0",
        "currency currency_chips 0 -175",
    };
    EXPECT_EQ(handler.events, expected);
}

TEST_F(StoreInventoryTest, BalanceRules) {
    EXPECT_FALSE(inventory()->giveItem("currency_chips", -1)) << "negative give";
    EXPECT_FALSE(inventory()->takeItem("currency_chips", -1)) << "negative take";
    EXPECT_FALSE(inventory()->resetBalance("currency_chips", -1)) << "negative balance";
    EXPECT_EQ(inventory()->getItemBalance("currency_chips"), 200);

    EXPECT_TRUE(inventory()->giveItem("coin_dime", 2));
    // The gift of 2 is accepted but capped at 1, and the reset to 5 below is capped in the same
    // way.
    EXPECT_EQ(inventory()->getItemBalance("coin_dime"), 1) << "a lifetime good is owned once";
    EXPECT_TRUE(inventory()->resetBalance("coin_yen", 5));
    EXPECT_EQ(inventory()->getItemBalance("coin_yen"), 1);

    EXPECT_TRUE(inventory()->giveItem("powerup_anti_slip_3_pack", 2));
    // Two packs of three make 6 of the contained good.
    EXPECT_EQ(inventory()->getItemBalance("powerup_anti_slip"), 6) << "a pack gives its contents";
    EXPECT_EQ(inventory()->getItemBalance("powerup_anti_slip_3_pack"), 0) << "a pack has no balance";
    EXPECT_FALSE(inventory()->resetBalance("powerup_anti_slip_3_pack", 1));
    EXPECT_TRUE(inventory()->resetBalance("powerup_anti_slip_3_pack", 0)) << "resetting every good to 0 meets packs";
    // Resetting the pack to 0 was accepted but did not touch the contents it gave earlier.
    EXPECT_EQ(inventory()->getItemBalance("powerup_anti_slip"), 6);

    EXPECT_TRUE(inventory()->resetBalance("currency_chips", 2147483000, false));
    // 2147483000 + 1000 is 2147484000, above the 32-bit limit of 2147483647. The whole gift is
    // refused and not cut down to what would fit, so the balance stays as it was.
    EXPECT_FALSE(inventory()->giveItem("currency_chips", 1000)) << "overflow is refused";
    EXPECT_EQ(inventory()->getItemBalance("currency_chips"), 2147483000);
}

TEST_F(StoreInventoryTest, ResetBalanceNotifiesOnlyWhenAsked) {
    EXPECT_TRUE(inventory()->resetBalance("powerup_anti_slip", 4, false));
    EXPECT_TRUE(handler.events.empty());
    EXPECT_TRUE(inventory()->resetBalance("powerup_anti_slip", 1, true));
    // Just the second reset is reported: from 4 to 1 is a change of -3. The silent reset still
    // counts as the old balance.
    EXPECT_EQ(handler.events, std::vector<std::string>{"good powerup_anti_slip 1 -3"});
    EXPECT_EQ(inventory()->getItemBalance("powerup_anti_slip"), 1);
}

TEST_F(StoreInventoryTest, AHandlerReadsTheNewBalanceInsideTheEvent) {
    struct Reader : store::StoreEventHandler {
        int seen = -1;
        void onCurrencyBalanceChanged(store::VirtualCurrency* currency, int, int) override {
            seen = StoreInventory::getInstance()->getItemBalance(currency->getItemId());
        }
    } reader;
    store::StoreService::getInstance()->getEventDispatcher()->addEventHandler(&reader);
    ASSERT_TRUE(inventory()->buyItem("powerup_anti_slip"));
    // 200 - 20 is 180: the new balance is stored before the event is fired, so a handler may read
    // it from the inventory.
    EXPECT_EQ(reader.seen, 180);
    // The dispatcher was given the address of a local, which must be taken out before it goes out
    // of scope.
    store::StoreService::getInstance()->getEventDispatcher()->removeEventHandler(&reader);
}

TEST_F(StoreInventoryTest, AHandlerMayRemoveItselfDuringAnEvent) {
    struct SelfRemoving : store::StoreEventHandler {
        int calls = 0;
        void onCurrencyBalanceChanged(store::VirtualCurrency*, int, int) override {
            ++calls;
            // Changes the list of handlers while the dispatcher is in the middle of calling them.
            store::StoreService::getInstance()->getEventDispatcher()->removeEventHandler(this);
        }
    } first;
    auto* dispatcher = store::StoreService::getInstance()->getEventDispatcher();
    // Taken out and added again so that the fixture's handler comes after the one that removes
    // itself. A removal that upset the running loop would then skip it.
    dispatcher->removeEventHandler(&handler);
    dispatcher->addEventHandler(&first);
    dispatcher->addEventHandler(&handler);

    ASSERT_TRUE(inventory()->giveItem("currency_chips", 1));
    ASSERT_TRUE(inventory()->giveItem("currency_chips", 1));

    // The first gift reaches both handlers and the second just the one that stayed, which gives 1
    // and 2 calls.
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(handler.events.size(), 2u) << "the handler after it still hears every event";
}

TEST_F(StoreInventoryTest, EquipGlobalUnequipsTheOthers) {
    ASSERT_TRUE(inventory()->giveItem("coin_dime", 1));
    ASSERT_TRUE(inventory()->giveItem("coin_yen", 1));
    handler.events.clear();

    EXPECT_TRUE(inventory()->equipVirtualGood("coin_dime"));
    EXPECT_TRUE(inventory()->equipVirtualGood("coin_dime"));  // again: no second event
    EXPECT_TRUE(inventory()->equipVirtualGood("coin_yen"));

    EXPECT_FALSE(inventory()->isVirtualGoodEquipped("coin_dime"));
    EXPECT_TRUE(inventory()->isVirtualGoodEquipped("coin_yen"));
    // The global model leaves one good equipped at a time. The old good's unequipped event comes
    // before the new good's equipped event, so a handler never hears of two equipped at once.
    const std::vector<std::string> expected = {"equipped coin_dime", "unequipped coin_dime", "equipped coin_yen"};
    EXPECT_EQ(handler.events, expected);
}

TEST_F(StoreInventoryTest, EquipRefusesWhatIsNotAnOwnedEquippableGood) {
    std::string error;
    // The good must be owned before it can be equipped. The error pointer receives the reason and
    // may be left out, as in the calls below.
    EXPECT_FALSE(inventory()->equipVirtualGood("coin_dime", &error)) << "not owned";
    EXPECT_NE(error.find("not owned"), std::string::npos);
    EXPECT_FALSE(inventory()->equipVirtualGood("powerup_anti_slip")) << "not equippable";
    EXPECT_FALSE(inventory()->equipVirtualGood("trophy")) << "lifetime but not equippable";
    EXPECT_TRUE(handler.events.empty());
}

TEST_F(StoreInventoryTest, LosingAnEquippedGoodUnequipsIt) {
    ASSERT_TRUE(inventory()->giveItem("coin_dime", 1));
    ASSERT_TRUE(inventory()->equipVirtualGood("coin_dime"));
    handler.events.clear();

    // Equipping depends on ownership, so a balance of 0 also ends the equipped state. The balance
    // event comes first, then the unequipped event.
    ASSERT_TRUE(inventory()->resetBalance("coin_dime", 0));

    EXPECT_FALSE(inventory()->isVirtualGoodEquipped("coin_dime"));
    const std::vector<std::string> expected = {"good coin_dime 0 -1", "unequipped coin_dime"};
    EXPECT_EQ(handler.events, expected);
}

TEST_F(StoreInventoryTest, EquipCategoryAndLocalModels) {
    using store::EquippableGood;
    auto* assets = new TestAssets();
    TestAssets::add(assets->currencies, store::VirtualCurrency::create("Chips", "", "currency_chips"));
    // Uses the id as the name too and passes no purchase type, since these goods are given and
    // never bought.
    auto add = [&](EquippableGood::EquippingModel model, const char* id) {
        TestAssets::add(assets->goods,
                        static_cast<store::VirtualGood*>(EquippableGood::create(model, id, "", id, nullptr)));
    };
    add(EquippableGood::EquippingModel::CATEGORY, "hat_red");
    add(EquippableGood::EquippingModel::CATEGORY, "hat_blue");
    add(EquippableGood::EquippingModel::CATEGORY, "shoe_red");
    add(EquippableGood::EquippingModel::LOCAL, "badge");
    // The categories decide which goods displace each other: the two hats share one, the red shoe
    // has its own. The badge is in none, as its local model concerns that good alone.
    TestAssets::add(assets->categories, store::VirtualCategory::create("hats", {"hat_red", "hat_blue"}));
    TestAssets::add(assets->categories, store::VirtualCategory::create("shoes", {"shoe_red"}));
    store::StoreService::getInstance()->replaceAssets(assets);
    delete assets;
    // The order matters: hat_blue is equipped after hat_red and so displaces it. The shoe and the
    // badge come later still and leave hat_blue equipped, which shows that the effect stops at the
    // category.
    for (const char* id : {"hat_red", "hat_blue", "shoe_red", "badge"}) {
        ASSERT_TRUE(inventory()->giveItem(id, 1));
        ASSERT_TRUE(inventory()->equipVirtualGood(id));
    }
    EXPECT_FALSE(inventory()->isVirtualGoodEquipped("hat_red")) << "same category as hat_blue";
    EXPECT_TRUE(inventory()->isVirtualGoodEquipped("hat_blue"));
    EXPECT_TRUE(inventory()->isVirtualGoodEquipped("shoe_red"));
    EXPECT_TRUE(inventory()->isVirtualGoodEquipped("badge"));
}

}  // namespace
