#pragma once

#include "store/PurchasableVirtualItem.h"

namespace store {

/// A pack of a currency: giving one pack gives `currencyAmount` of the currency.
/// A pack has no balance of its own (always 0).
class VirtualCurrencyPack : public PurchasableVirtualItem {
public:
    /// Autoreleased; null when an id is empty or `currencyAmount` < 1.
    static VirtualCurrencyPack* create(const std::string& name, const std::string& description,
                                       const std::string& itemId, int currencyAmount,
                                       const std::string& currencyItemId, PurchaseType* purchaseType);

    Kind getKind() const override { return Kind::CURRENCY_PACK; }
    int getCurrencyAmount() const { return _currencyAmount; }
    const std::string& getCurrencyItemId() const { return _currencyItemId; }

private:
    VirtualCurrencyPack() = default;

    int _currencyAmount = 0;
    std::string _currencyItemId;
};

}  // namespace store
