/*
 * Builds an equippable good in two phases: initPurchasable() may refuse it, and only an accepted
 * good gets its model and is autoreleased. Until then a plain delete suffices.
 */
#include "store/EquippableGood.h"

namespace store {

EquippableGood* EquippableGood::create(EquippingModel model, const std::string& name,
                                       const std::string& description, const std::string& itemId,
                                       PurchaseType* purchaseType) {
    auto* good = new EquippableGood();
    if (!good->initPurchasable(name, description, itemId, purchaseType)) {
        delete good;
        return nullptr;
    }
    good->_model = model;
    good->autorelease();
    return good;
}

}  // namespace store
