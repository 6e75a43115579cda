// The store's two files as the game reads them at start-up: "ProductList.plist" (the products
// the back end listed last time, which become the store's catalogue) and
// "StoreInventory.plist" (the balances and equipped goods). The store is started as the
// application starts it (the catalogue made from the product list, the default coin owned
// once), brought in line with its catalogue, and started once more from what it wrote.
//
// Invariants: nothing crashes; the catalogue always has the chips and, last of its goods, the
// free default coin, owned exactly once; no balance is negative, a lifetime good holds at most
// one and a pack none; only owned equippable goods are equipped; the catalogue version does not
// rise when the same product list is read again; an inventory file that does not read is kept
// aside unchanged, never overwritten; a restart reads back every balance.
//
//   input: the product list (a text: 16-bit length, then its bytes), then the inventory file.
#include <map>
#include <string>

#include "Constants.h"
#include "FuzzSupport.h"
#include "PennivoAssets.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "store/EquippableGood.h"
#include "store/StoreInfo.h"
#include "store/StoreInventory.h"
#include "store/StoreService.h"
#include "store/VirtualCurrency.h"
#include "store/VirtualGood.h"
#include "store/VirtualItem.h"

namespace {

const char* const kVersionKey = "PennivoUDStoreVersion";

void startStore() {
    store::StoreService* service = store::StoreService::getInstance();
    FUZZ_CHECK(service->startStoreService(PennivoAssets::create()));
    store::VirtualItem* coin = store::StoreInfo::getInstance()->getItemByItemId(kIAPCoinDefault);
    FUZZ_CHECK(coin != nullptr);
    coin->resetBalance(1);
    coin->save();
}

bool isLifetime(const store::VirtualItem* item) {
    return item->getKind() == store::VirtualItem::Kind::LIFETIME_GOOD ||
           item->getKind() == store::VirtualItem::Kind::EQUIPPABLE_GOOD;
}

// Every balance of the catalogue, checked against the store's rules on the way.
std::map<std::string, int> balances() {
    store::StoreInfo* info = store::StoreInfo::getInstance();
    store::StoreInventory* inventory = store::StoreInventory::getInstance();
    std::map<std::string, int> out;
    FUZZ_CHECK(info->getItemByItemId("currency_chips") != nullptr);
    const std::vector<store::VirtualGood*> goods = info->getGoods();
    FUZZ_CHECK(!goods.empty() && goods.back()->getItemId() == kIAPCoinDefault);
    FUZZ_CHECK(inventory->getItemBalance(kIAPCoinDefault) == 1);
    for (store::VirtualGood* good : goods) {
        // An id named twice is the first item of that id (the store's rule).
        const store::VirtualItem* item = info->getItemByItemId(good->getItemId());
        FUZZ_CHECK(item != nullptr);
        const int balance = inventory->getItemBalance(item->getItemId());
        FUZZ_CHECK(balance >= 0);
        if (isLifetime(item)) FUZZ_CHECK(balance <= 1);
        if (item->getKind() == store::VirtualItem::Kind::SINGLE_USE_PACK) FUZZ_CHECK(balance == 0);
        if (inventory->isVirtualGoodEquipped(item->getItemId())) {
            FUZZ_CHECK(item->getKind() == store::VirtualItem::Kind::EQUIPPABLE_GOOD && balance == 1);
        }
        out[item->getItemId()] = balance;
    }
    for (store::VirtualCurrency* currency : info->getCurrencies()) {
        const int balance = inventory->getItemBalance(currency->getItemId());
        FUZZ_CHECK(balance >= 0);
        out[currency->getItemId()] = balance;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpEngineOnce();
    fuzz::Reader in(data, size);
    const std::string products = in.text();
    const std::string inventory = in.rest();

    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string dir = files->getWritablePath();
    const std::string inventoryPath = dir + store::StoreInventory::kFileName;
    // Every input starts from a first start: no stored settings (the catalogue version).
    store::StoreService::destroyInstance();
    if (files->isFileExist(engine::UserDefault::getFilePath())) files->removeFile(engine::UserDefault::getFilePath());
    engine::UserDefault::resetForTests();
    if (files->isFileExist(inventoryPath + ".corrupt")) files->removeFile(inventoryPath + ".corrupt");
    fuzz::writeFile(dir + kProductListSaveFileName, reinterpret_cast<const uint8_t*>(products.data()), products.size());
    fuzz::writeFile(inventoryPath, reinterpret_cast<const uint8_t*>(inventory.data()), inventory.size());

    // Start-up: the catalogue from the product list, the inventory read on first use.
    startStore();
    const int version = engine::UserDefault::getInstance()->getIntegerForKey(kVersionKey, 0);
    FUZZ_CHECK(version >= 0);
    store::StoreInventory::getInstance()->refreshLocalInventory();
    const std::map<std::string, int> first = balances();
    if (files->isFileExist(inventoryPath + ".corrupt")) {
        // What did not read is kept as it came.
        FUZZ_CHECK(files->getStringFromFile(inventoryPath + ".corrupt") == inventory);
    }

    // The same product list read again is the same catalogue version; the balances written come
    // back after a restart.
    store::StoreService::destroyInstance();
    startStore();
    FUZZ_CHECK(engine::UserDefault::getInstance()->getIntegerForKey(kVersionKey, 0) == version);
    FUZZ_CHECK(balances() == first);

    store::StoreService::destroyInstance();
    files->removeFile(dir + kProductListSaveFileName);
    files->removeFile(inventoryPath);
    fuzz::drainAutorelease();
    return 0;
}
