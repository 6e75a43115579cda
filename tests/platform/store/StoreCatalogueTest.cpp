/*
 * Checks the store's catalogue: look-ups by id, the order of categories and goods, replacing the
 * whole catalogue, refusing malformed items, and keeping keys out of the log. The fixture starts
 * the store from test assets, StoreService takes in catalogues, and StoreInfo answers the
 * questions about them. Items are reference counted, so a pointer that must outlive a replacement
 * needs a retain of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "engine/base/Log.h"
#include "store/StoreInfo.h"

using namespace storetest;
using store::StoreInfo;

namespace {

class StoreCatalogueTest : public ::testing::Test, public StoreFixture {
protected:
    void SetUp() override { startStore(); }
};

// Returns the names in StoreInfo's own order, so a comparison checks the order as well as the
// contents.
std::vector<std::string> categoryNames() {
    std::vector<std::string> names;
    for (auto* category : StoreInfo::getInstance()->getCategories()) names.push_back(category->getName());
    return names;
}

TEST_F(StoreCatalogueTest, CategoriesAndTheirItemsKeepInsertionOrder) {
    EXPECT_EQ(categoryNames(), (std::vector<std::string>{"powerups", "coins", "In-app purchases"}));
    EXPECT_EQ(StoreInfo::getInstance()->getCategories()[1]->getGoodItemIds(),
              (std::vector<std::string>{"coin_dime", "coin_yen"}));
    ASSERT_NE(StoreInfo::getInstance()->getCategoryForVirtualGood("coin_yen"), nullptr);
    EXPECT_EQ(StoreInfo::getInstance()->getCategoryForVirtualGood("coin_yen")->getName(), "coins");
    // The item coin_pence is in the catalogue but in no category, so null here does not mean an
    // unknown id.
    EXPECT_EQ(StoreInfo::getInstance()->getCategoryForVirtualGood("coin_pence"), nullptr);
}

TEST_F(StoreCatalogueTest, ItemsAreFoundByIdWithTheirKindAndPrice) {
    // The cast checks the kind along with the look-up: an unknown id and an item of another class
    // both give null.
    auto* dime = dynamic_cast<store::EquippableGood*>(StoreInfo::getInstance()->getItemByItemId("coin_dime"));
    ASSERT_NE(dime, nullptr);
    EXPECT_TRUE(dime->isLifetime());
    EXPECT_EQ(dime->getEquippingModel(), store::EquippableGood::EquippingModel::GLOBAL);
    EXPECT_EQ(dime->getName(), "Dime");
    EXPECT_EQ(dime->getVirtualPrice("currency_chips"), 100);

    auto* pack = dynamic_cast<store::SingleUsePackGood*>(
        StoreInfo::getInstance()->getItemByItemId("powerup_anti_slip_3_pack"));
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->getGoodItemId(), "powerup_anti_slip");
    EXPECT_EQ(pack->getGoodAmount(), 3);

    auto* truckload =
        dynamic_cast<store::VirtualCurrencyPack*>(StoreInfo::getInstance()->getItemByItemId("chips_truckload"));
    ASSERT_NE(truckload, nullptr);
    EXPECT_EQ(truckload->getCurrencyAmount(), 500);
    // The value -1 means that the item has no price in this currency, which differs from a price
    // of 0.
    EXPECT_EQ(truckload->getVirtualPrice("currency_chips"), -1) << "sold through the market";

    EXPECT_EQ(StoreInfo::getInstance()->getGoods().back()->getItemId(), "coin_pence");
    EXPECT_EQ(StoreInfo::getInstance()->getItemByItemId("trophy")->getKind(), store::VirtualItem::Kind::LIFETIME_GOOD);
}

TEST_F(StoreCatalogueTest, ReplacingTheAssetsSwapsTheItemsAndReleasesTheOldOnes) {
    store::VirtualItem* oldDime = StoreInfo::getInstance()->getItemByItemId("coin_dime");
    // Keeps the old item alive across the swap. The count of 2 is the store's reference plus this
    // one; afterwards 1 is left, and the release below gives it up.
    oldDime->retain();
    EXPECT_EQ(oldDime->getReferenceCount(), 2u);

    TestAssets* fresh = makeGameAssets();
    fresh->version = 2;
    ASSERT_TRUE(store::StoreService::getInstance()->replaceAssets(fresh));
    // The assets object can go as soon as the call returns: the look-ups below still work without
    // it.
    delete fresh;

    EXPECT_EQ(oldDime->getReferenceCount(), 1u) << "the store let go of the old item";
    // Comparing addresses is sound because the old item is still retained, so the new one can't
    // have been given the same memory.
    EXPECT_NE(StoreInfo::getInstance()->getItemByItemId("coin_dime"), oldDime);
    EXPECT_EQ(StoreInfo::getInstance()->getVersion(), 2);
    oldDime->release();
    EXPECT_FALSE(store::StoreService::getInstance()->replaceAssets(nullptr));
    EXPECT_NE(StoreInfo::getInstance()->getItemByItemId("coin_dime"), nullptr) << "a null catalogue changes nothing";
}

TEST_F(StoreCatalogueTest, ADuplicateItemIdKeepsTheFirstForLookUps) {
    auto* assets = new TestAssets();
    auto global = store::EquippableGood::EquippingModel::GLOBAL;
    auto* first = store::EquippableGood::create(global, "first", "", "no_ads", nullptr);
    auto* second = store::EquippableGood::create(global, "second", "", "no_ads", nullptr);
    TestAssets::add(assets->goods, static_cast<store::VirtualGood*>(first));
    TestAssets::add(assets->goods, static_cast<store::VirtualGood*>(second));
    ASSERT_TRUE(store::StoreService::getInstance()->replaceAssets(assets));
    delete assets;
    // The look-up finds the item added first, while the list of goods keeps both.
    EXPECT_EQ(StoreInfo::getInstance()->getItemByItemId("no_ads")->getName(), "first");
    EXPECT_EQ(StoreInfo::getInstance()->getGoods().size(), 2u);
}

TEST(StoreItems, MalformedItemsAreRefused) {
    // The create functions answer bad arguments, such as an empty id or a negative price, with
    // null and not with a half-built item.
    EXPECT_EQ(store::VirtualCurrency::create("Chips", "", ""), nullptr);
    EXPECT_EQ(store::PurchaseWithVirtualItem::create("", 5), nullptr);
    EXPECT_EQ(store::PurchaseWithVirtualItem::create("currency_chips", -1), nullptr);
    EXPECT_EQ(store::PurchaseWithMarket::create("sku", -0.5), nullptr);
    EXPECT_EQ(store::SingleUsePackGood::create("powerup", 0, "", "", "pack", nullptr), nullptr);
    EXPECT_EQ(store::VirtualCurrencyPack::create("", "", "pack", 10, "", nullptr), nullptr);
    // There is no fixture here, so the test empties the pool itself and leaves no autoreleased
    // objects to later tests.
    engine::AutoreleasePool::getInstance()->clear();
}

TEST_F(StoreCatalogueTest, SecretsAndKeysAreNeverLogged) {
    engine::LogCapture log;
    auto* service = store::StoreService::getInstance();
    service->setCommonParams({{"customSecret", engine::Value("test-secret-9f8e7d")}});
    EXPECT_TRUE(service->startOnlineService("game-key-1234", "env-key-5678"));
    // An empty game key is refused, but the service started by the line above stays started.
    EXPECT_FALSE(service->startOnlineService("", "env-key-5678"));
    TestAssets* assets = makeGameAssets();
    // Started again inside the capture, so that messages from the start are searched for the
    // secrets too.
    service->startStoreService(assets);
    delete assets;

    EXPECT_TRUE(service->hasCommonParam("customSecret"));
    EXPECT_TRUE(service->isOnlineServiceStarted());
    EXPECT_FALSE(log.contains("test-secret-9f8e7d"));
    EXPECT_FALSE(log.contains("game-key-1234"));
    EXPECT_FALSE(log.contains("env-key-5678"));
}

}  // namespace
