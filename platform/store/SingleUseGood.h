#pragma once

#include "store/VirtualGood.h"

namespace store {

/// A good that is used up: its balance counts the units owned (power-ups, the paid retry).
class SingleUseGood : public VirtualGood {
public:
    /// Autoreleased; null when `itemId` is empty. `purchaseType` may be null.
    static SingleUseGood* create(const std::string& name, const std::string& description, const std::string& itemId,
                                 PurchaseType* purchaseType);

    Kind getKind() const override { return Kind::SINGLE_USE_GOOD; }

private:
    SingleUseGood() = default;
};

}  // namespace store
