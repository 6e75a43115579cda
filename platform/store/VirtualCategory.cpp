/*
 * Builds categories from a name and a copied id list; ids are not checked for duplicates or
 * against the catalogue.
 */
#include "store/VirtualCategory.h"

#include <algorithm>

namespace store {

VirtualCategory* VirtualCategory::create(const std::string& name, const std::vector<std::string>& goodItemIds) {
    auto* category = new VirtualCategory();
    category->_name = name;
    category->_goodItemIds = goodItemIds;
    category->autorelease();
    return category;
}

// Exact, case-sensitive match by linear search.
bool VirtualCategory::contains(const std::string& itemId) const {
    return std::find(_goodItemIds.begin(), _goodItemIds.end(), itemId) != _goodItemIds.end();
}

}  // namespace store
