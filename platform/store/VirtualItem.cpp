/*
 * Gives items their identity and forwards balance calls to the inventory by item id. Items store
 * no balance, so objects with the same id report the same count.
 */
#include "store/VirtualItem.h"

#include "engine/base/Log.h"
#include "store/StoreInventory.h"

namespace store {

VirtualItem::VirtualItem() = default;
VirtualItem::~VirtualItem() = default;

int VirtualItem::getBalance() const {
    return StoreInventory::getInstance()->getItemBalance(_itemId);
}

// No error string is passed on, so a refusal's reason appears only in the log.
bool VirtualItem::resetBalance(int balance, bool notify) {
    return StoreInventory::getInstance()->resetBalance(_itemId, balance, notify);
}

// Writes the whole inventory, not just this item.
bool VirtualItem::save() {
    return StoreInventory::getInstance()->save();
}

bool VirtualItem::initItem(const std::string& name, const std::string& description, const std::string& itemId) {
    if (itemId.empty()) {
        engine::log("store: an item needs an item id (item \"%s\" refused)", name.c_str());
        return false;
    }
    _name = name;
    _description = description;
    _itemId = itemId;
    return true;
}

}  // namespace store
