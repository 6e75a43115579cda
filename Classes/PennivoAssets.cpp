#include "PennivoAssets.h"

#include "Constants.h"
#include "store/EquippableGood.h"
#include "store/PurchaseWithVirtualItem.h"
#include "store/VirtualCategory.h"
#include "store/VirtualCurrency.h"
#include "store/VirtualCurrencyPack.h"

namespace {

template <typename T>
void releaseAll(std::vector<T*>& items) {
    for (T* item : items) item->release();
    items.clear();
}

}  // namespace

PennivoAssets* PennivoAssets::create() {
    auto* assets = new PennivoAssets();
    assets->autorelease();
    assets->init();
    return assets;
}

PennivoAssets::~PennivoAssets() {
    releaseAll(_currencies);
    releaseAll(_goods);
    releaseAll(_currencyPacks);
    releaseAll(_categories);
}

bool PennivoAssets::init() {
    _version = 0;
    if (store::VirtualCurrency* chips = store::VirtualCurrency::create("Chips", "", "currency_chips")) {
        chips->retain();
        _currencies.push_back(chips);
    }
    store::EquippableGood* coin =
        store::EquippableGood::create(store::EquippableGood::EquippingModel::GLOBAL, "", "", kIAPCoinDefault,
                                      store::PurchaseWithVirtualItem::create("currency_chips", 0));
    if (coin) {
        coin->setBackendId(kIAPCoinDefault);
        coin->retain();
        _goods.push_back(coin);
    }
    return true;
}
