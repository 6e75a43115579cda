#pragma once

#include <string>

namespace store {

class EquippableGood;
class PurchasableVirtualItem;
class VirtualCurrency;
class VirtualGood;

/// Observer of the store's changes. Every event fires synchronously on the main thread,
/// inside the store call that caused it, after the new state is in place (a handler that
/// reads a balance sees the new one). Items are valid during the call; retain to keep.
/// Bodies are empty by default.
class StoreEventHandler {
public:
    virtual ~StoreEventHandler() = default;

    /// A currency's balance is now `balance`; `amountAdded` = new − old (negative for a take).
    virtual void onCurrencyBalanceChanged(VirtualCurrency* /*currency*/, int /*balance*/, int /*amountAdded*/) {}
    /// A good's balance is now `balance`; `amountAdded` = new − old.
    virtual void onGoodBalanceChanged(VirtualGood* /*good*/, int /*balance*/, int /*amountAdded*/) {}
    virtual void onGoodEquipped(EquippableGood* /*good*/) {}
    virtual void onGoodUnEquipped(EquippableGood* /*good*/) {}
    /// A good was upgraded. The catalogue kinds of this store have no upgrades, so the
    /// stand-in never fires it; it is part of the interface for handlers written against it.
    virtual void onGoodUpgrade(VirtualGood* /*good*/, VirtualGood* /*upgrade*/) {}
    /// A purchase completed: price taken, item given.
    virtual void onItemPurchased(PurchasableVirtualItem* /*item*/, const std::string& /*payload*/) {}
    /// A purchase passed its checks and is about to take the price.
    virtual void onItemPurchaseStarted(PurchasableVirtualItem* /*item*/) {}
};

}  // namespace store
