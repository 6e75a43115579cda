/*
 * Builds a single-use good, autoreleased only once initPurchasable() has accepted it; a refused
 * one is deleted at once and null returned.
 */
#include "store/SingleUseGood.h"

namespace store {

SingleUseGood* SingleUseGood::create(const std::string& name, const std::string& description,
                                     const std::string& itemId, PurchaseType* purchaseType) {
    auto* good = new SingleUseGood();
    if (!good->initPurchasable(name, description, itemId, purchaseType)) {
        delete good;
        return nullptr;
    }
    good->autorelease();
    return good;
}

}  // namespace store
