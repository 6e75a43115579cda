/*
 * Creates currency packs, refusing unusable contents before anything is allocated. Whether the
 * currency id exists is not checked here but when the inventory opens the pack.
 */
#include "store/VirtualCurrencyPack.h"

#include "engine/base/Log.h"

namespace store {

VirtualCurrencyPack* VirtualCurrencyPack::create(const std::string& name, const std::string& description,
                                                 const std::string& itemId, int currencyAmount,
                                                 const std::string& currencyItemId, PurchaseType* purchaseType) {
    if (currencyAmount < 1 || currencyItemId.empty()) {
        engine::log("store: currency pack \"%s\" needs a currency id and an amount >= 1", itemId.c_str());
        return nullptr;
    }
    auto* pack = new VirtualCurrencyPack();
    if (!pack->initPurchasable(name, description, itemId, purchaseType)) {
        // Not yet autoreleased, so a refused pack has to be deleted by hand.
        delete pack;
        return nullptr;
    }
    pack->_currencyAmount = currencyAmount;
    pack->_currencyItemId = currencyItemId;
    pack->autorelease();
    return pack;
}

}  // namespace store
