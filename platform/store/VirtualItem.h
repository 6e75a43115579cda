#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace store {

/// Anything the store knows by an item id: currencies, packs and goods.
///
/// An item is immutable once made; its balance lives in the inventory (StoreInventory),
/// keyed by item id, so a catalogue that is replaced keeps every balance.
class VirtualItem : public engine::Ref {
public:
    enum class Kind { CURRENCY, CURRENCY_PACK, LIFETIME_GOOD, EQUIPPABLE_GOOD, SINGLE_USE_GOOD, SINGLE_USE_PACK };

    ~VirtualItem() override;
    virtual Kind getKind() const = 0;

    /// The store's id of the item ("currency_chips", "coin_pence").
    const std::string& getItemId() const { return _itemId; }
    const std::string& getName() const { return _name; }
    const std::string& getDescription() const { return _description; }
    /// The game's back-end id of the item ("12_3"), "" when it has none.
    const std::string& getBackendId() const { return _backendId; }
    void setBackendId(const std::string& backendId) { _backendId = backendId; }

    /// Shortcut for StoreInventory::getItemBalance of this item.
    int getBalance() const;
    /// Shortcut for StoreInventory::resetBalance: sets the balance to `balance` (>= 0);
    /// fires the balance event when `notify`. False with a log line when refused.
    bool resetBalance(int balance, bool notify = true);
    /// Writes the inventory to the writable directory now. False when the write failed.
    bool save();

protected:
    VirtualItem();
    /// False (with a log line) when `itemId` is empty.
    bool initItem(const std::string& name, const std::string& description, const std::string& itemId);

private:
    std::string _itemId;
    std::string _name;
    std::string _description;
    std::string _backendId;
};

}  // namespace store
