/*
 * Builds a pack that refers to its good by item id alone, so the good need not exist yet when the
 * pack is created.
 */
#include "store/SingleUsePackGood.h"

#include "engine/base/Log.h"

namespace store {

SingleUsePackGood* SingleUsePackGood::create(const std::string& goodItemId, int goodAmount, const std::string& name,
                                             const std::string& description, const std::string& itemId,
                                             PurchaseType* purchaseType) {
    // Checked before anything is allocated, so this exit has nothing to delete. The pack's own id
    // is left to initPurchasable().
    if (goodItemId.empty() || goodAmount < 1) {
        engine::log("store: single-use pack \"%s\" needs a good id and an amount >= 1", itemId.c_str());
        return nullptr;
    }
    auto* pack = new SingleUsePackGood();
    if (!pack->initPurchasable(name, description, itemId, purchaseType)) {
        delete pack;
        return nullptr;
    }
    pack->_goodItemId = goodItemId;
    pack->_goodAmount = goodAmount;
    pack->autorelease();
    return pack;
}

}  // namespace store
