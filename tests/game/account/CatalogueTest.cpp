// The store catalogue built from the cached product list: the kinds of items, their ids,
// back-end ids and prices, the categories in order, the default coin, and the version rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AccountTestSupport.h"
#include "PennivoAssets.h"
#include "STValueMapFromJSON.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "store/EquippableGood.h"
#include "store/PurchaseWithVirtualItem.h"
#include "store/SingleUsePackGood.h"
#include "store/StoreInfo.h"
#include "store/VirtualCategory.h"
#include "store/VirtualCurrency.h"
#include "store/VirtualCurrencyPack.h"
#include "store/VirtualGood.h"

using namespace accounttest;
using Kind = store::VirtualItem::Kind;

namespace {

// Keeps order and duplicates, so a comparison with the result checks the sequence and repeated
// goods too.
std::vector<std::string> idsOf(const std::vector<store::VirtualGood*>& goods) {
    std::vector<std::string> ids;
    for (const store::VirtualGood* good : goods) ids.push_back(good->getItemId());
    return ids;
}

// Returns the first match, so of two goods with the same id the later one is not seen; null when
// there is none.
const store::VirtualGood* goodById(const PennivoAssets* assets, const std::string& id) {
    for (const store::VirtualGood* good : assets->getGoods()) {
        if (good->getItemId() == id) return good;
    }
    return nullptr;
}

// The default -999 marks a key that was never stored, which a default of 0 could not be told from
// a stored 0.
int storedInt(const char* key) { return engine::UserDefault::getInstance()->getIntegerForKey(key, -999); }

}  // namespace

// The tests call PennivoAssets::create themselves and look at what it built. Those that neither
// write nor remove a product list read the products fixture that the store set-up left in the
// writable directory.
class CatalogueTest : public AccountTest {
protected:
    void SetUp() override {
        // Has to come first: it starts the store, and the catalogue built there stores the version
        // keys that the lines below wipe. The settings file is removed before the reset so that
        // settings loaded afterwards find no old keys.
        AccountTest::SetUp();
        // Every test starts from a first start: no catalogue version stored yet (the fixture's
        // store set-up built a catalogue already).
        engine::FileUtils::getInstance()->removeFile(engine::UserDefault::getFilePath());
        engine::UserDefault::resetForTests();
    }

    // Writes a product list of the given products (a JSON array text) as the client caches it.
    void writeProducts(const std::string& productsJson) {
        // The text is pasted in as it is, so it must be a complete JSON array. The "version" here
        // belongs to the list as a whole and is separate from the "version" a single product may
        // carry.
        engine::ValueMap list =
            STValueMapFromJSON::getValueMapFromJsonString("{\"version\": 1, \"products\": " + productsJson + "}");
        // A failure here ends only this helper, not the calling test, which would then go on with
        // the list cached before.
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeValueMapToFile(list, writable("ProductList.plist")));
    }
};

// The goods follow the product list, and the default coin is added after them. Chips products do
// not show up among the goods, because they become currency packs.
TEST_F(CatalogueTest, TheFixtureGivesEveryKindOfItemInTheOrderMadeWithTheDefaultCoinLast) {
    PennivoAssets* assets = PennivoAssets::create();

    ASSERT_EQ(assets->getCurrencies().size(), 1u);
    EXPECT_EQ(assets->getCurrencies()[0]->getItemId(), "currency_chips");
    EXPECT_EQ(assets->getCurrencies()[0]->getName(), "Chips");
    // Chips are not one of the listed products, so no product and type id pair exists for them.
    EXPECT_EQ(assets->getCurrencies()[0]->getBackendId(), "");

    // The second retry (foreign sku), the product without a category, the one without a name
    // and the sticker of an unknown category make nothing.
    EXPECT_EQ(idsOf(assets->getGoods()),
              (std::vector<std::string>{"no_ads", "coin_euro", "coin_dime", "world_science", "powerup_anti_slip",
                                        "powerup_anti_slip_3_pack", "powerup_magnet_shield", "powerup_retry",
                                        "powerup_free", "coin_pence"}));
    EXPECT_TRUE(log.contains("store catalogue: product coin_nameless has no usable \"name\""));
}

TEST_F(CatalogueTest, EachGoodHasItsKindBackEndIdNameAndChipsPrice) {
    PennivoAssets* assets = PennivoAssets::create();
    // One row per good. For a listed product the back-end id is the product id and the type id
    // joined by an underscore, so "8_50" is product 8 of type 50.
    struct Expected {
        const char* id;
        Kind kind;
        const char* backendId;
        const char* name;
        const char* description;
        int chips;  // -1: not for sale
    };
    // The last row has no product behind it: the default coin uses its item id as back-end id and
    // has an empty name. Its price of 0 differs from the -1 of powerup_free, since 0 is a price
    // and -1 means there is none in chips.
    const Expected table[] = {
        {"no_ads", Kind::EQUIPPABLE_GOOD, "4_20", "No ads", "Play without ads", 300},
        {"coin_euro", Kind::EQUIPPABLE_GOOD, "5_30", "Euro", "A shiny euro", 90},
        {"coin_dime", Kind::EQUIPPABLE_GOOD, "6_31", "Dime", "", 120},
        {"world_science", Kind::EQUIPPABLE_GOOD, "7_40", "Science", "", 500},
        {"powerup_anti_slip", Kind::SINGLE_USE_GOOD, "8_50", "Anti-slip", "", 20},
        {"powerup_anti_slip_3_pack", Kind::SINGLE_USE_PACK, "9_50", "Anti-slip x3", "", 50},
        {"powerup_magnet_shield", Kind::SINGLE_USE_GOOD, "10_51", "Magnet shield", "", 25},
        {"powerup_retry", Kind::SINGLE_USE_GOOD, "11_60", "Retry", "", 10},
        {"powerup_free", Kind::SINGLE_USE_GOOD, "16_73", "Free sample", "", -1},
        {"coin_pence", Kind::EQUIPPABLE_GOOD, "coin_pence", "", "", 0},
    };
    for (const Expected& expected : table) {
        SCOPED_TRACE(expected.id);
        const store::VirtualGood* good = goodById(assets, expected.id);
        // The good is dereferenced below, so a missing one ends the whole test here and the
        // remaining rows are not checked.
        ASSERT_NE(good, nullptr);
        EXPECT_EQ(good->getKind(), expected.kind);
        EXPECT_EQ(good->getBackendId(), expected.backendId);
        EXPECT_EQ(good->getName(), expected.name);
        EXPECT_EQ(good->getDescription(), expected.description);
        EXPECT_EQ(good->getVirtualPrice("currency_chips"), expected.chips);
        // Only equippable goods have an equipping model, and the cast fits only that kind. GLOBAL
        // is expected for each of them, the default coin included.
        if (expected.kind == Kind::EQUIPPABLE_GOOD) {
            EXPECT_EQ(static_cast<const store::EquippableGood*>(good)->getEquippingModel(),
                      store::EquippableGood::EquippingModel::GLOBAL);
        }
    }
    // The table loop has already established that this id exists. The pack names its single good
    // by item id and grants three of it; the two are separate products, 9 and 8, of the same type
    // 50.
    auto* pack = static_cast<const store::SingleUsePackGood*>(goodById(assets, "powerup_anti_slip_3_pack"));
    EXPECT_EQ(pack->getGoodItemId(), "powerup_anti_slip");
    EXPECT_EQ(pack->getGoodAmount(), 3);
}

TEST_F(CatalogueTest, ChipsPacksComeInAscendingAmountWithTheirSkusAndBackEndIds) {
    PennivoAssets* assets = PennivoAssets::create();
    const auto& packs = assets->getCurrencyPacks();
    // The arrays below have three entries and are indexed up to packs.size(), so any other size
    // must stop the test here.
    ASSERT_EQ(packs.size(), 3u);
    const char* skus[] = {"com.quorvane.pennivo.purse", "com.quorvane.pennivo.swagbag", "com.quorvane.pennivo.loot"};
    const int amounts[] = {100, 250, 500};
    // Product 1 holds 500 chips and comes last, after product 2 with 100 and product 3 with 250:
    // the amount decides the order, not the product id. The item id of a pack is its market sku.
    const char* backendIds[] = {"2_10", "3_10", "1_10"};
    for (size_t i = 0; i < packs.size(); ++i) {
        SCOPED_TRACE(skus[i]);
        EXPECT_EQ(packs[i]->getItemId(), skus[i]);
        EXPECT_EQ(packs[i]->getCurrencyAmount(), amounts[i]);
        EXPECT_EQ(packs[i]->getCurrencyItemId(), "currency_chips");
        EXPECT_EQ(packs[i]->getBackendId(), backendIds[i]);
        // Priced in money on the market, not in chips.
        EXPECT_FALSE(packs[i]->isPurchasable());
    }
    EXPECT_EQ(packs[2]->getDescription(), "500 chips");
}

TEST_F(CatalogueTest, CategoriesKeepTheBackEndsCaseInTheOrderTheyFirstGotAnItem) {
    PennivoAssets* assets = PennivoAssets::create();
    // Collected into pairs so that one comparison covers the category order, the spelling of the
    // names and the order of the ids inside each category.
    std::vector<std::pair<std::string, std::vector<std::string>>> seen;
    for (const store::VirtualCategory* category : assets->getCategories()) {
        seen.emplace_back(category->getName(), category->getGoodItemIds());
    }
    // "Coins" and "coins" differ only in case and stay two categories. The goods powerup_retry and
    // coin_pence belong to no category, so they are missing here although the store has them.
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"Extras", {"no_ads"}},
        {"Coins", {"coin_euro"}},
        {"coins", {"coin_dime"}},
        {"Classes", {"world_science"}},
        {"PowerUps", {"powerup_anti_slip", "powerup_anti_slip_3_pack", "powerup_magnet_shield", "powerup_free"}},
        // The packs are made after every good, so their category comes last.
        {"Chips", {"com.quorvane.pennivo.purse", "com.quorvane.pennivo.swagbag", "com.quorvane.pennivo.loot"}},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(CatalogueTest, TheBackEndIdSplitsIntoProductIdAndTypeId) {
    PennivoAssets* assets = PennivoAssets::create();
    const store::VirtualGood* magnet = goodById(assets, "powerup_magnet_shield");
    ASSERT_NE(magnet, nullptr);
    // The first underscore separates the two ids: "10_51" gives "10" and "51". The default coin's
    // "coin_pence" also contains an underscore but is no such pair, so splitting it would not give
    // ids.
    const std::string backendId = magnet->getBackendId();
    EXPECT_EQ(backendId.substr(0, backendId.find('_')), "10");
    EXPECT_EQ(backendId.substr(backendId.find('_') + 1), "51");
}

TEST_F(CatalogueTest, ClassificationEdgeCases) {
    // No-ads in a category of equippable goods is built twice; a power-up without a count is
    // single; the type test and the category test are independent.
    writeProducts(R"([
        {"id": 1, "type_id": 2, "type": "no_ads", "name": "No ads", "category": "coins", "currency": 1, "price": 9},
        {"id": 3, "type_id": 4, "type": "powerup_sticky", "name": "Sticky", "category": "POWERUPS", "currency": 1},
        {"id": 5, "type_id": 6, "type": "powerup_retry", "name": "Retry", "category": "coins", "currency": 1,
         "sku": "com.quorvane.pennivo.retry"}
    ])");
    PennivoAssets* assets = PennivoAssets::create();
    // Three products give four goods plus the default coin. The product no_ads passes both the
    // type test and the category test and is built by each, while powerup_retry, also in "coins",
    // is built once.
    EXPECT_EQ(idsOf(assets->getGoods()),
              (std::vector<std::string>{"no_ads", "no_ads", "powerup_sticky", "powerup_retry", "coin_pence"}));
    // A product without a price costs nothing.
    EXPECT_EQ(goodById(assets, "powerup_sticky")->getVirtualPrice("currency_chips"), 0);
    // The "coins" category lists no_ads once per good built, hence twice, and leaves out
    // powerup_retry. "POWERUPS" in capitals still yields its good and keeps its spelling as the
    // category name.
    ASSERT_EQ(assets->getCategories().size(), 2u);
    EXPECT_EQ(assets->getCategories()[0]->getGoodItemIds(), (std::vector<std::string>{"no_ads", "no_ads"}));
    EXPECT_EQ(assets->getCategories()[1]->getName(), "POWERUPS");
}

TEST_F(CatalogueTest, PackProductsThatCannotFormAPackAreSkippedWithoutHarm) {
    // Packs without a count (which cannot be ordered among the others) and with a count the
    // store refuses are left out; the others still come in order.
    writeProducts(R"([
        {"id": 1, "type_id": 9, "type": "currency_chips", "sku": "big", "name": "Big", "category": "Chips",
         "currency": 0, "count": 900},
        {"id": 2, "type_id": 9, "type": "currency_chips", "sku": "nocount", "name": "No count", "category": "Chips",
         "currency": 0},
        {"id": 3, "type_id": 9, "type": "currency_chips", "sku": "small", "name": "Small", "category": "Chips",
         "currency": 0, "count": 10},
        {"id": 4, "type_id": 9, "type": "currency_chips", "name": "No sku", "category": "Chips", "currency": 0,
         "count": 50},
        {"id": 5, "type_id": 8, "type": "powerup_magnet", "name": "Zero pack", "category": "powerups",
         "currency": 1, "count": 0}
    ])");
    PennivoAssets* assets = PennivoAssets::create();
    // Four chips products go in and two come out: "nocount" has no count, and product 4 has no
    // sku, which would be its item id. "big" is listed first, but its 900 chips place it after
    // "small" with 10. The size is asserted because both entries are indexed next.
    ASSERT_EQ(assets->getCurrencyPacks().size(), 2u);
    EXPECT_EQ(assets->getCurrencyPacks()[0]->getItemId(), "small");
    EXPECT_EQ(assets->getCurrencyPacks()[1]->getItemId(), "big");
    // A count of 0 classifies as single.
    EXPECT_EQ(idsOf(assets->getGoods()), (std::vector<std::string>{"powerup_magnet", "coin_pence"}));
}

// The comparison acts as a strict less-than, so equal counts give false both ways, as a standard
// sort requires. A missing count also gives false both ways and so ties with 1 and with 2,
// although 1 sorts before 2. That is no consistent order, so packs without a count must be taken
// out before sorting.
TEST_F(CatalogueTest, CompareCurrencyPacksOrdersByCountAndTreatsAMissingCountAsEqual) {
    auto pack = [](const char* json) { return engine::Value(STValueMapFromJSON::getValueMapFromJsonString(json)); };
    EXPECT_TRUE(PennivoAssets::compareCurrencyPacks(pack(R"({"count": 1})"), pack(R"({"count": 2})")));
    EXPECT_FALSE(PennivoAssets::compareCurrencyPacks(pack(R"({"count": 2})"), pack(R"({"count": 1})")));
    EXPECT_FALSE(PennivoAssets::compareCurrencyPacks(pack(R"({"count": 2})"), pack(R"({"count": 2})")));
    EXPECT_FALSE(PennivoAssets::compareCurrencyPacks(pack(R"({})"), pack(R"({"count": 2})")));
    EXPECT_FALSE(PennivoAssets::compareCurrencyPacks(pack(R"({"count": 2})"), pack(R"({})")));
}

TEST_F(CatalogueTest, WithoutAProductListOnlyChipsAndTheDefaultCoinAndNoStoredKeysTouched) {
    // Removes the list that the store set-up cached, so the build finds no file at all, unlike a
    // list that is present but empty.
    engine::FileUtils::getInstance()->removeFile(writable("ProductList.plist"));
    // An arbitrary stored version that must survive: the catalogue reports 0 rather than this 7,
    // the key still holds 7 afterwards, and the last count, wiped in SetUp, stays unset.
    engine::UserDefault::getInstance()->setIntegerForKey("PennivoUDStoreVersion", 7);
    PennivoAssets* assets = PennivoAssets::create();
    EXPECT_EQ(assets->getVersion(), 0);
    EXPECT_EQ(assets->getCurrencies().size(), 1u);
    EXPECT_EQ(idsOf(assets->getGoods()), std::vector<std::string>{"coin_pence"});
    EXPECT_TRUE(assets->getCategories().empty());
    EXPECT_EQ(storedInt("PennivoUDStoreVersion"), 7);
    EXPECT_EQ(storedInt("PennivoUDStoreLastCount"), -999);
}

TEST_F(CatalogueTest, TheDefaultCoinIsFreeAndOwnableEvenWithAnEmptyList) {
    // The file exists here and has its "version" member, but no products, so the default coin
    // cannot depend on any listed product.
    writeProducts("[]");
    PennivoAssets* assets = PennivoAssets::create();
    // Asserted because the first good is taken by index on the next line.
    ASSERT_EQ(idsOf(assets->getGoods()), std::vector<std::string>{"coin_pence"});
    const store::VirtualGood* coin = assets->getGoods()[0];
    EXPECT_EQ(coin->getKind(), Kind::EQUIPPABLE_GOOD);
    EXPECT_EQ(coin->getVirtualPrice("currency_chips"), 0);
    EXPECT_EQ(coin->getBackendId(), "coin_pence");
}

TEST_F(CatalogueTest, TheVersionRisesOncePerGrowthOfTheListOrOfTheProductVersions) {
    // First start: count 2 > 0 raises 0 to 1; the same file again leaves it.
    EXPECT_EQ(PennivoAssets::create()->getVersion(), 1);
    EXPECT_TRUE(log.contains("Updating store version to 1"));
    // The fixture lists many more than two products; 2 matches the top-level members of the list,
    // "products" and "version". Lists from writeProducts have the same two members, so the later
    // steps of this test change only the product versions.
    EXPECT_EQ(storedInt("PennivoUDStoreLastCount"), 2);
    // The count and the product versions both grow on the first start, the latter from nothing to
    // 5, yet the catalogue version rises by one only.
    EXPECT_EQ(storedInt("PennivoUDStoreLastHighVersion"), 5);
    EXPECT_EQ(PennivoAssets::create()->getVersion(), 1);
    EXPECT_EQ(PennivoAssets::create()->getVersion(), 1);
    EXPECT_EQ(storedInt("PennivoUDStoreVersion"), 1);

    // One product's version up by one: once more.
    writeProducts(R"([{"id": 1, "type_id": 2, "type": "coin_euro", "name": "Euro", "category": "Coins",
                       "currency": 1, "version": 6}])");
    // The product versions go from 5 to 6, which lifts the catalogue from 1 to 2. The second build
    // compares 6 with the stored 6 and changes nothing.
    EXPECT_EQ(PennivoAssets::create()->getVersion(), 2);
    EXPECT_EQ(PennivoAssets::create()->getVersion(), 2);
    EXPECT_EQ(storedInt("PennivoUDStoreLastHighVersion"), 6);

    // A lower sum rewrites the "last" key but does not lower the version.
    writeProducts(R"([{"id": 1, "type_id": 2, "type": "coin_euro", "name": "Euro", "category": "Coins",
                       "currency": 1, "version": 1}])");
    EXPECT_EQ(PennivoAssets::create()->getVersion(), 2);
    // Despite its name, the key holds the latest value and not the highest one seen: it goes from
    // 6 down to 1 while the catalogue version stays at 2.
    EXPECT_EQ(storedInt("PennivoUDStoreLastHighVersion"), 1);
}

TEST_F(CatalogueTest, TheStoreFindsTheCatalogueItemsByIdOnceHandedOver) {
    // The fixture's store runs on this catalogue (AccountTest::SetUp).
    store::StoreInfo* info = store::StoreInfo::getInstance();
    // The store was given its catalogue before SetUp wiped the stored settings, and the lookup
    // still works. Asserted because the next line dereferences the item.
    ASSERT_NE(info->getItemByItemId("powerup_retry"), nullptr);
    EXPECT_EQ(info->getItemByItemId("powerup_retry")->getBackendId(), "11_60");
    // Goods and currency packs share one lookup; a pack is found by its sku.
    EXPECT_NE(info->getItemByItemId("com.quorvane.pennivo.loot"), nullptr);
    // Ids must match in full: one that merely begins with a known id finds nothing and gives null.
    EXPECT_EQ(info->getItemByItemId("powerup_retry_other"), nullptr);
}
