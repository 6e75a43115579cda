#pragma once

#include "store/VirtualItem.h"

namespace store {

/// A currency (the game's chips). Not purchasable itself: packs of it are.
class VirtualCurrency : public VirtualItem {
public:
    /// Autoreleased; null when `itemId` is empty.
    static VirtualCurrency* create(const std::string& name, const std::string& description, const std::string& itemId);

    Kind getKind() const override { return Kind::CURRENCY; }

private:
    VirtualCurrency() = default;
};

}  // namespace store
