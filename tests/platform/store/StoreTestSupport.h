/*
 * Gives store tests a small catalogue, an event recorder and a fixture that starts, restarts and
 * tears down the store in a temporary directory. startStore() builds a catalogue with
 * makeGameAssets(), hands it to the StoreService singleton, deletes its own copy and then
 * registers the recorder. Because the service is a singleton, the fixture destroys it both before
 * and after each test, so no state passes from one test to the next. Items are reference counted:
 * the catalogue retains what it lists and releases it on destruction.
 */
#pragma once

#include <string>
#include <vector>

#include "TempDir.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/io/FileUtils.h"
#include "store/EquippableGood.h"
#include "store/LifetimeGood.h"
#include "store/PurchaseWithMarket.h"
#include "store/PurchaseWithVirtualItem.h"
#include "store/SingleUseGood.h"
#include "store/SingleUsePackGood.h"
#include "store/StoreAssets.h"
#include "store/StoreEventHandler.h"
#include "store/StoreService.h"
#include "store/VirtualCategory.h"
#include "store/VirtualCurrency.h"
#include "store/VirtualCurrencyPack.h"

namespace storetest {

/// A catalogue built in code, holding a reference to each item like the game's assets do.
class TestAssets : public store::StoreAssets {
public:
    // Gives back the one reference that add() took for each listed item; an item put into a list
    // without add() would be released once too often.
    ~TestAssets() override {
        for (auto* item : currencies) item->release();
        for (auto* item : goods) item->release();
        for (auto* item : packs) item->release();
        for (auto* item : categories) item->release();
    }
    int getVersion() const override { return version; }
    const std::vector<store::VirtualCurrency*>& getCurrencies() const override { return currencies; }
    const std::vector<store::VirtualGood*>& getGoods() const override { return goods; }
    const std::vector<store::VirtualCurrencyPack*>& getCurrencyPacks() const override { return packs; }
    const std::vector<store::VirtualCategory*>& getCategories() const override { return categories; }

    // T is deduced from both arguments, so the list and the item must have the same pointer type.
    // That is why makeGameAssets() casts each concrete good to VirtualGood* before adding it.
    template <typename T>
    static void add(std::vector<T*>& list, T* item) {
        item->retain();
        list.push_back(item);
    }

    int version = 1;
    std::vector<store::VirtualCurrency*> currencies;
    std::vector<store::VirtualGood*> goods;
    std::vector<store::VirtualCurrencyPack*> packs;
    std::vector<store::VirtualCategory*> categories;
};

// A price in chips. The id must match the currency that makeGameAssets() creates.
inline store::PurchaseWithVirtualItem* chips(int amount) {
    return store::PurchaseWithVirtualItem::create("currency_chips", amount);
}

/// The catalogue the tests play with, shaped like the game's: chips; coins and classes
/// (equippable, global), power-ups (single-use) and a pack of three; the free default coin;
/// a good nobody can buy; a market-priced chips pack.
inline TestAssets* makeGameAssets() {
    using store::EquippableGood;
    // The caller owns the result and deletes it once the store has been given the catalogue.
    auto* assets = new TestAssets();
    TestAssets::add(assets->currencies, store::VirtualCurrency::create("Chips", "", "currency_chips"));
    auto global = EquippableGood::EquippingModel::GLOBAL;
    TestAssets::add(assets->goods, static_cast<store::VirtualGood*>(
                                       EquippableGood::create(global, "Dime", "A dime", "coin_dime", chips(100))));
    TestAssets::add(assets->goods, static_cast<store::VirtualGood*>(
                                       EquippableGood::create(global, "Yen", "A yen", "coin_yen", chips(150))));
    TestAssets::add(assets->goods, static_cast<store::VirtualGood*>(store::SingleUseGood::create(
                                       "Anti-slip", "", "powerup_anti_slip", chips(20))));
    // Refers to the single good by its id: one purchase at 50 chips yields three, against 3 x 20 =
    // 60 bought singly.
    TestAssets::add(assets->goods, static_cast<store::VirtualGood*>(store::SingleUsePackGood::create(
                                       "powerup_anti_slip", 3, "Anti-slip x3", "", "powerup_anti_slip_3_pack",
                                       chips(50))));
    TestAssets::add(assets->goods, static_cast<store::VirtualGood*>(
                                       store::LifetimeGood::create("Trophy", "", "trophy", nullptr)));
    // Costs nothing and is left out of the "coins" category below, so it is in the catalogue
    // without being listed in any category.
    TestAssets::add(assets->goods, static_cast<store::VirtualGood*>(
                                       EquippableGood::create(global, "", "", "coin_pence", chips(0))));
    TestAssets::add(assets->packs, store::VirtualCurrencyPack::create(
                                       "Truckload", "", "chips_truckload", 500, "currency_chips",
                                       store::PurchaseWithMarket::create("com.example.truckload", 4.99)));
    // Deliberately not in alphabetical order: the store must keep this order.
    TestAssets::add(assets->categories,
                    store::VirtualCategory::create("powerups", {"powerup_anti_slip", "powerup_anti_slip_3_pack"}));
    TestAssets::add(assets->categories, store::VirtualCategory::create("coins", {"coin_dime", "coin_yen"}));
    TestAssets::add(assets->categories, store::VirtualCategory::create("In-app purchases", {"chips_truckload"}));
    // Has to come after the add() calls: the references taken there keep the items alive once the
    // pool drops its own.
    engine::AutoreleasePool::getInstance()->clear();
    return assets;
}

/// Writes every event it hears as one line, e.g. "currency currency_chips 80 -20".
class RecordingHandler : public store::StoreEventHandler {
public:
    void onCurrencyBalanceChanged(store::VirtualCurrency* c, int balance, int added) override {
        events.push_back("currency " + c->getItemId() + " " + std::to_string(balance) + " " + std::to_string(added));
    }
    void onGoodBalanceChanged(store::VirtualGood* g, int balance, int added) override {
        events.push_back("good " + g->getItemId() + " " + std::to_string(balance) + " " + std::to_string(added));
    }
    void onGoodEquipped(store::EquippableGood* g) override { events.push_back("equipped " + g->getItemId()); }
    void onGoodUnEquipped(store::EquippableGood* g) override { events.push_back("unequipped " + g->getItemId()); }
    // The space is written even when the payload is empty, so such a line ends in a blank:
    // "purchased coin_dime ".
    void onItemPurchased(store::PurchasableVirtualItem* item, const std::string& payload) override {
        events.push_back("purchased " + item->getItemId() + " " + payload);
    }
    void onItemPurchaseStarted(store::PurchasableVirtualItem* item) override {
        events.push_back("started " + item->getItemId());
    }

    // In order of arrival. The list belongs to the fixture and is not cleared by restart(), so
    // events from before and after a restart stand in one sequence.
    std::vector<std::string> events;
};

/// A fresh writable directory and a fresh store started with the game-shaped catalogue.
class StoreFixture {
public:
    // Points file access at the temporary directory before any store exists and drops an instance
    // left by an earlier test. The store is not started here; a test or its SetUp() calls
    // startStore().
    StoreFixture() {
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
        store::StoreService::destroyInstance();
    }
    // This body runs before the members are destroyed, so the store goes while its handler and
    // directory still exist.
    ~StoreFixture() {
        store::StoreService::destroyInstance();
        engine::AutoreleasePool::getInstance()->clear();
    }

    /// Starts (or restarts after destroyInstance) the store with a new game-shaped catalogue.
    void startStore() {
        TestAssets* assets = makeGameAssets();
        store::StoreService::getInstance()->startStoreService(assets);
        delete assets;
        // Registered after the start, so events sent during startStoreService() are not recorded.
        // A rebuilt store needs the handler added again, which is why this belongs to every start.
        store::StoreService::getInstance()->getEventDispatcher()->addEventHandler(&handler);
    }
    /// Simulates quitting and relaunching the game: the store is rebuilt from disk.
    void restart() {
        // Taken off the old dispatcher first, since startStore() registers the same handler with
        // the new one.
        store::StoreService::getInstance()->getEventDispatcher()->removeEventHandler(&handler);
        store::StoreService::destroyInstance();
        startStore();
    }
    std::string inventoryFile() const { return dir / store::StoreInventory::kFileName; }

    // Created before the constructor body runs, which needs its path.
    testsupport::TempDir dir{"store"};
    RecordingHandler handler;
};

}  // namespace storetest
