/*
 * Builds a price paid in another store item; create() deletes the object if init() refuses it and
 * autoreleases it otherwise.
 */
#include "store/PurchaseWithVirtualItem.h"

#include "engine/base/Log.h"

namespace store {

PurchaseWithVirtualItem* PurchaseWithVirtualItem::create(const std::string& itemId, int amount) {
    auto* purchase = new PurchaseWithVirtualItem();
    if (!purchase->init(itemId, amount)) {
        delete purchase;
        return nullptr;
    }
    purchase->autorelease();
    return purchase;
}

bool PurchaseWithVirtualItem::init(const std::string& itemId, int amount) {
    // An amount of 0 passes and -1 is refused, which keeps -1 free as getVirtualPrice()'s "no
    // price" answer.
    if (itemId.empty() || amount < 0) {
        engine::log("store: a virtual-item price needs an item id and an amount >= 0 (got \"%s\", %d)",
                    itemId.c_str(), amount);
        return false;
    }
    _itemId = itemId;
    _amount = amount;
    return true;
}

}  // namespace store
