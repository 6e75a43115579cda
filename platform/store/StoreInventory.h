#pragma once

#include <set>
#include <string>
#include <unordered_map>

namespace store {

class EquippableGood;
class StoreEventDispatcher;
class StoreInfo;
class VirtualItem;

/// Balances and equipped goods, kept by item id and persisted in the writable directory
/// ("StoreInventory.plist", written atomically after every change), so they survive a restart
/// and a replaced catalogue.
///
/// Rules: balances are never negative; a lifetime good's balance is 0 or 1; a pack has no
/// balance of its own (giving a pack gives its contents). An id the catalogue does not know
/// has balance 0 and every change of it is refused. Each refused call returns false, logs one
/// line tagged "store:" and, when `error` is given, puts the reason there. Balance, equip and
/// purchase events fire synchronously inside the call. Main thread only.
class StoreInventory {
public:
    /// The running store's inventory (StoreService::getInstance()->getInventory()).
    static StoreInventory* getInstance();
    /// Name of the inventory file inside the writable directory.
    static const char* const kFileName;

    StoreInventory(StoreInfo& info, StoreEventDispatcher& dispatcher);
    StoreInventory(const StoreInventory&) = delete;
    StoreInventory& operator=(const StoreInventory&) = delete;

    /// Balance of an item; 0 for an unknown id and for packs.
    int getItemBalance(const std::string& itemId);
    /// Adds `amount` (>= 0) of the item (a pack adds its contents) and fires the balance event.
    bool giveItem(const std::string& itemId, int amount, std::string* error = nullptr);
    /// Takes `amount` (>= 0) of the item; the balance stops at 0. Fires the balance event.
    bool takeItem(const std::string& itemId, int amount, std::string* error = nullptr);
    /// Sets the balance to `balance` (>= 0; lifetime goods keep at most 1); fires the balance
    /// event when `notify`. For a pack only 0 is accepted (a no-op: packs hold no balance).
    bool resetBalance(const std::string& itemId, int balance, bool notify = true, std::string* error = nullptr);

    /// Buys one of the item with the virtual item its price names (normally chips): fires
    /// purchase started, takes the price, gives one, fires purchased with `payload`. Refused,
    /// with nothing changed, for an unknown or unpurchasable item, an owned lifetime good, a
    /// balance below the price, and market purchases (no market in this stand-in).
    bool buyItem(const std::string& itemId, const std::string& payload = "", std::string* error = nullptr);
    /// True when the item is priced in a virtual item and its balance covers the price.
    /// False for unknown ids, unpurchasable items and market purchases.
    bool canAfford(const std::string& itemId);
    /// True when the item is known and purchasable, and is not a lifetime good already owned.
    bool canBuy(const std::string& itemId);

    /// Equips an owned equippable good; by its equipping model, first unequips the other goods of
    /// its category (CATEGORY) or every other equipped good (GLOBAL). Fires the (un)equip events.
    bool equipVirtualGood(const std::string& itemId, std::string* error = nullptr);
    /// Unequips an equippable good (true, no event, when it was not equipped).
    bool unEquipVirtualGood(const std::string& itemId, std::string* error = nullptr);
    bool isVirtualGoodEquipped(const std::string& itemId);

    /// Brings the inventory in line with the current catalogue (drops the equipped flag of goods
    /// that are no longer owned equippable goods) and writes it.
    void refreshLocalInventory();
    /// Writes the inventory now; false when the write failed (the balances stay in memory).
    bool save();

private:
    void ensureLoaded();
    void load();
    bool fail(std::string* error, const std::string& message);
    VirtualItem* knownItem(const std::string& itemId, std::string* error);
    int storedBalance(const std::string& itemId) const;
    /// The balance of `item` by the rules: a lifetime good holds at most one, whatever is stored.
    int balanceOf(const VirtualItem* item) const;
    /// Resolves a change of `units` of `item` to the item whose balance moves and the amount
    /// (a pack becomes its contents); false when that cannot be done.
    bool resolveTarget(VirtualItem* item, long long units, VirtualItem*& target, long long& amount,
                       std::string* error);
    /// Stores `balance` for `item`, unequips a lifetime good that dropped to 0, fires the event.
    void applyBalance(VirtualItem* item, int balance, bool notify);
    void unequip(EquippableGood* good);

    StoreInfo& _info;
    StoreEventDispatcher& _dispatcher;
    bool _loaded = false;
    std::unordered_map<std::string, int> _balances;
    std::set<std::string> _equipped;
};

}  // namespace store
