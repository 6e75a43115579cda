#pragma once

#include "store/VirtualGood.h"

namespace store {

/// A pack of a single-use good: giving one pack gives `goodAmount` of the good.
/// A pack has no balance of its own (always 0).
class SingleUsePackGood : public VirtualGood {
public:
    /// Autoreleased; null when an id is empty or `goodAmount` < 1. `purchaseType` may be null.
    static SingleUsePackGood* create(const std::string& goodItemId, int goodAmount, const std::string& name,
                                     const std::string& description, const std::string& itemId,
                                     PurchaseType* purchaseType);

    Kind getKind() const override { return Kind::SINGLE_USE_PACK; }
    /// Item id of the single-use good the pack gives.
    const std::string& getGoodItemId() const { return _goodItemId; }
    int getGoodAmount() const { return _goodAmount; }

private:
    SingleUsePackGood() = default;

    std::string _goodItemId;
    int _goodAmount = 0;
};

}  // namespace store
