/*
 * Ties an item to its optional purchase type, holding one reference from initPurchasable() until
 * the destructor.
 */
#include "store/PurchasableVirtualItem.h"

#include "store/PurchaseWithVirtualItem.h"

namespace store {

PurchasableVirtualItem::PurchasableVirtualItem() = default;

PurchasableVirtualItem::~PurchasableVirtualItem() {
    engine::safeRelease(_purchaseType);
}

int PurchasableVirtualItem::getVirtualPrice(const std::string& currencyItemId) const {
    // The kind check makes the static_cast below valid. A free item gives 0, so callers must
    // compare with -1 to detect "no such price".
    if (!_purchaseType || _purchaseType->getKind() != PurchaseType::Kind::VIRTUAL_ITEM) return -1;
    auto* price = static_cast<PurchaseWithVirtualItem*>(_purchaseType);
    return price->getItemId() == currencyItemId ? price->getAmount() : -1;
}

bool PurchasableVirtualItem::initPurchasable(const std::string& name, const std::string& description,
                                             const std::string& itemId, PurchaseType* purchaseType) {
    // On failure `_purchaseType` stays null, so deleting the item releases no reference it never
    // took.
    if (!initItem(name, description, itemId)) return false;
    engine::safeRetain(purchaseType);
    _purchaseType = purchaseType;
    return true;
}

}  // namespace store
