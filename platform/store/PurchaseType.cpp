/*
 * Defines the out-of-line constructor and destructor of the abstract payment base.
 */
#include "store/PurchaseType.h"

namespace store {

PurchaseType::PurchaseType() = default;
PurchaseType::~PurchaseType() = default;

}  // namespace store
