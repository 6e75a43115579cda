/*
 * Holds the defaulted constructor and destructor shared by goods.
 */
#include "store/VirtualGood.h"

namespace store {

VirtualGood::VirtualGood() = default;
VirtualGood::~VirtualGood() = default;

}  // namespace store
