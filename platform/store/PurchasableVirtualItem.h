#pragma once

#include "store/PurchaseType.h"
#include "store/VirtualItem.h"

namespace store {

/// An item that may carry a purchase type; without one it is not purchasable.
class PurchasableVirtualItem : public VirtualItem {
public:
    ~PurchasableVirtualItem() override;

    /// The purchase type (retained by the item), or null.
    PurchaseType* getPurchaseType() const { return _purchaseType; }
    bool isPurchasable() const { return _purchaseType != nullptr; }
    /// The price in units of `currencyItemId` when the item is paid with that virtual item;
    /// -1 when it is not (no purchase type, market, or another currency).
    int getVirtualPrice(const std::string& currencyItemId) const;

protected:
    PurchasableVirtualItem();
    bool initPurchasable(const std::string& name, const std::string& description, const std::string& itemId,
                         PurchaseType* purchaseType);

private:
    PurchaseType* _purchaseType = nullptr;
};

}  // namespace store
