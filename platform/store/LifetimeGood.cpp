/*
 * Builds a lifetime good. A refused one is deleted directly, which works because autorelease() is
 * called only after initPurchasable() succeeds.
 */
#include "store/LifetimeGood.h"

namespace store {

LifetimeGood* LifetimeGood::create(const std::string& name, const std::string& description,
                                   const std::string& itemId, PurchaseType* purchaseType) {
    auto* good = new LifetimeGood();
    if (!good->initPurchasable(name, description, itemId, purchaseType)) {
        delete good;
        return nullptr;
    }
    good->autorelease();
    return good;
}

}  // namespace store
