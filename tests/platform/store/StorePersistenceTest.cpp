/*
 * Runs the store against a real inventory file and checks what a later start reads back from it.
 * Tests change balances through the inventory singleton, then call restart() or read the file
 * directly. To test loading, they destroy the service first, write the file by hand and call
 * startStore(), so the expected balances can only come from that file. Service, inventory and file
 * are shared state, so the order of destroying, writing and starting matters.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "StoreTestSupport.h"
#include "engine/base/Log.h"
#include "store/StoreInfo.h"
#include "store/StoreInventory.h"

using namespace storetest;
using store::StoreInventory;

namespace {

class StorePersistenceTest : public ::testing::Test, public StoreFixture {
protected:
    void SetUp() override { startStore(); }
    // Looks the singleton up on each call, so no test carries an inventory pointer across a
    // restart() or a destroyInstance().
    StoreInventory* inventory() { return StoreInventory::getInstance(); }
};

TEST_F(StorePersistenceTest, BalancesAndEquippedGoodsSurviveARestart) {
    ASSERT_TRUE(inventory()->resetBalance("currency_chips", 300));
    ASSERT_TRUE(inventory()->buyItem("coin_dime"));
    ASSERT_TRUE(inventory()->buyItem("powerup_anti_slip_3_pack"));
    ASSERT_TRUE(inventory()->equipVirtualGood("coin_dime"));
    // This balance is set on the item itself instead of through the inventory, so the test also
    // covers that route to the file.
    store::VirtualItem* defaultCoin = store::StoreInfo::getInstance()->getItemByItemId("coin_pence");
    ASSERT_NE(defaultCoin, nullptr);
    ASSERT_TRUE(defaultCoin->resetBalance(1));
    ASSERT_TRUE(defaultCoin->save());

    restart();

    // The two purchases together cost 150 of the 300 chips. The pack is counted as the three
    // single power-ups it holds, not under its own id.
    EXPECT_EQ(inventory()->getItemBalance("currency_chips"), 150);
    EXPECT_EQ(inventory()->getItemBalance("coin_dime"), 1);
    EXPECT_EQ(inventory()->getItemBalance("powerup_anti_slip"), 3);
    EXPECT_EQ(inventory()->getItemBalance("coin_pence"), 1);
    EXPECT_TRUE(inventory()->isVirtualGoodEquipped("coin_dime"));
    EXPECT_FALSE(inventory()->canBuy("coin_dime"));
}

TEST_F(StorePersistenceTest, EveryChangeIsOnDiskWithoutAnExplicitSave) {
    ASSERT_TRUE(inventory()->giveItem("powerup_anti_slip", 2));
    // Another process (or a crash and relaunch) reads the file as it is now.
    engine::ValueMap stored = engine::FileUtils::getInstance()->getValueMapFromFile(inventoryFile());
    // Balances sit one level down in the file: the root map has a "balances" map, which is keyed
    // by item id.
    EXPECT_EQ(engine::valueForKey(engine::valueForKey(stored, "balances").asValueMap(), "powerup_anti_slip").asInt(),
              2);
}

TEST_F(StorePersistenceTest, BalancesOfItemsMissingFromANewCatalogueAreKept) {
    ASSERT_TRUE(inventory()->giveItem("coin_yen", 1));
    auto* small = new TestAssets();
    TestAssets::add(small->currencies, store::VirtualCurrency::create("Chips", "", "currency_chips"));
    ASSERT_TRUE(store::StoreService::getInstance()->replaceAssets(small));
    // The assets are deleted as soon as the swap returns, so the balance checks that follow run
    // without them.
    delete small;
    EXPECT_EQ(inventory()->getItemBalance("coin_yen"), 0) << "unknown to the current catalogue";

    TestAssets* full = makeGameAssets();
    ASSERT_TRUE(store::StoreService::getInstance()->replaceAssets(full));
    delete full;
    EXPECT_EQ(inventory()->getItemBalance("coin_yen"), 1) << "back with the catalogue that lists it";
}

TEST_F(StorePersistenceTest, ACorruptFileIsSetAsideNotOverwritten) {
    restart();
    store::StoreService::destroyInstance();
    {
        // The inner scope closes the stream, which flushes the truncated text to disk before
        // startStore() reads it.
        std::ofstream out(inventoryFile());
        out << "<plist><dict><key>balances</key>";  // cut off half-way
    }
    // The capture has to exist before startStore(), because the message is logged while the file
    // loads.
    engine::LogCapture log;

    startStore();

    EXPECT_EQ(inventory()->getItemBalance("currency_chips"), 0);
    EXPECT_TRUE(log.contains("unreadable"));
    std::ifstream aside(inventoryFile() + ".corrupt");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "<plist><dict><key>balances</key>");
    // Setting the bad file aside must leave the store able to save again: the 7 chips have to
    // survive another restart.
    ASSERT_TRUE(inventory()->giveItem("currency_chips", 7));
    restart();
    EXPECT_EQ(inventory()->getItemBalance("currency_chips"), 7);
}

TEST_F(StorePersistenceTest, StoredEntriesThatAreNotCountsAreSkipped) {
    store::StoreService::destroyInstance();
    // One good entry sits beside a text and a negative count: 12 must load, while the other two
    // read as 0 without spoiling the rest.
    engine::ValueMap balances{{"currency_chips", engine::Value(12)},
                              {"coin_yen", engine::Value("lots")},
                              {"powerup_anti_slip", engine::Value(-4)}};
    engine::ValueMap root{{"balances", engine::Value(balances)}};
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeValueMapToFile(root, inventoryFile()));

    startStore();

    EXPECT_EQ(inventory()->getItemBalance("currency_chips"), 12);
    EXPECT_EQ(inventory()->getItemBalance("coin_yen"), 0);
    EXPECT_EQ(inventory()->getItemBalance("powerup_anti_slip"), 0);
}

// A file written when an id was a consumable may hold more than one of what is now a lifetime
// good: it is owned once, and taking one leaves none.
TEST_F(StorePersistenceTest, AStoredCountAboveOneOfALifetimeGoodIsOwnedOnce) {
    store::StoreService::destroyInstance();
    engine::ValueMap balances{{"trophy", engine::Value(3)}, {"coin_dime", engine::Value(2)}, {"currency_chips", engine::Value(9)}};
    engine::ValueMap root{{"balances", engine::Value(balances)}};
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeValueMapToFile(root, inventoryFile()));

    startStore();

    struct Case {
        const char* itemId;
        int owned;
    };
    for (const Case& c : {Case{"trophy", 1}, Case{"coin_dime", 1}, Case{"currency_chips", 9}}) {
        SCOPED_TRACE(c.itemId);
        EXPECT_EQ(inventory()->getItemBalance(c.itemId), c.owned);
        ASSERT_TRUE(inventory()->takeItem(c.itemId, 1));
        EXPECT_EQ(inventory()->getItemBalance(c.itemId), c.owned - 1);
    }
    // The reduced counts must be what was stored: a trophy saved as 3 loads as 1 and drops to 0,
    // and must not come back as 3 - 1 = 2.
    restart();
    EXPECT_EQ(inventory()->getItemBalance("trophy"), 0);
    EXPECT_EQ(inventory()->getItemBalance("coin_dime"), 0);
    EXPECT_EQ(inventory()->getItemBalance("currency_chips"), 8);
}

}  // namespace
