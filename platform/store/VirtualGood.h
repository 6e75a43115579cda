#pragma once

#include "store/PurchasableVirtualItem.h"

namespace store {

/// Base of every good: lifetime (and equippable), single-use, single-use pack.
class VirtualGood : public PurchasableVirtualItem {
public:
    ~VirtualGood() override;
    /// True for lifetime goods, equippable ones included (owned once: balance 0 or 1).
    bool isLifetime() const { return getKind() == Kind::LIFETIME_GOOD || getKind() == Kind::EQUIPPABLE_GOOD; }

protected:
    VirtualGood();
};

}  // namespace store
