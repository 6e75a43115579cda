#pragma once

#include "store/LifetimeGood.h"

namespace store {

/// A lifetime good that can be equipped (coin skins, world classes, no-ads).
class EquippableGood : public LifetimeGood {
public:
    /// What else is unequipped when this good is equipped.
    enum class EquippingModel {
        LOCAL = 0,     ///< nothing else
        CATEGORY = 1,  ///< the other equippable goods of its category
        GLOBAL = 2,    ///< every other equippable good
    };

    /// Autoreleased; null when `itemId` is empty. `purchaseType` may be null.
    static EquippableGood* create(EquippingModel model, const std::string& name, const std::string& description,
                                  const std::string& itemId, PurchaseType* purchaseType);

    Kind getKind() const override { return Kind::EQUIPPABLE_GOOD; }
    EquippingModel getEquippingModel() const { return _model; }

private:
    EquippableGood() = default;

    EquippingModel _model = EquippingModel::LOCAL;
};

}  // namespace store
