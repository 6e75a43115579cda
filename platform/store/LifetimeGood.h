#pragma once

#include "store/VirtualGood.h"

namespace store {

/// A good bought once and kept for ever: its balance is 0 (not owned) or 1 (owned).
class LifetimeGood : public VirtualGood {
public:
    /// Autoreleased; null when `itemId` is empty. `purchaseType` may be null (not purchasable).
    static LifetimeGood* create(const std::string& name, const std::string& description, const std::string& itemId,
                                PurchaseType* purchaseType);

    Kind getKind() const override { return Kind::LIFETIME_GOOD; }

protected:
    LifetimeGood() = default;
};

}  // namespace store
