#pragma once

#include "engine/base/Ref.h"

namespace store {

/// How an item is paid for. An item without a purchase type cannot be bought.
class PurchaseType : public engine::Ref {
public:
    enum class Kind { VIRTUAL_ITEM, MARKET };

    ~PurchaseType() override;
    virtual Kind getKind() const = 0;

protected:
    PurchaseType();
};

}  // namespace store
