#pragma once

#include <string>

#include "store/PurchaseType.h"

namespace store {

/// Pays with an amount of another store item, normally a currency ("currency_chips").
class PurchaseWithVirtualItem : public PurchaseType {
public:
    /// Autoreleased; null when `itemId` is empty or `amount` is negative.
    static PurchaseWithVirtualItem* create(const std::string& itemId, int amount);

    Kind getKind() const override { return Kind::VIRTUAL_ITEM; }
    /// Item id of what is paid with.
    const std::string& getItemId() const { return _itemId; }
    /// Price: units of that item taken per purchase (0 = free).
    int getAmount() const { return _amount; }

private:
    PurchaseWithVirtualItem() = default;
    bool init(const std::string& itemId, int amount);

    std::string _itemId;
    int _amount = 0;
};

}  // namespace store
