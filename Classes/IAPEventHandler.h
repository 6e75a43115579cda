#pragma once

#include <string>

#include "store/StoreEventHandler.h"

/// The bridge from the store package's events to the engine's own terms, so that screens
/// react without knowing the store: a currency balance change becomes the custom event
/// "onCurrencyBalanceChanged" (user data: a value map {"balance", "added"}, both ints, valid
/// only during the dispatch); goods changes become notices "onGoodBalanceChanged" (object: an
/// engine::RefArray of the good and an engine::Integer of its new balance), "onGoodEquipped",
/// "onGoodUnEquipped" and "onGoodUpgrade" (object: the good). Every event first writes a
/// debug line through the store's log with the tag "IAPEventHandler >>>".
/// Stateless; GameApp owns one and registers it while the store runs. Main thread only.
class IAPEventHandler : public store::StoreEventHandler {
public:
    IAPEventHandler() = default;
    ~IAPEventHandler() override = default;

    /// Dispatches "onCurrencyBalanceChanged" with {"balance": balance, "added": amountAdded}.
    void onCurrencyBalanceChanged(store::VirtualCurrency* currency, int balance, int amountAdded) override;
    /// Posts "onGoodBalanceChanged" with [good, balance].
    void onGoodBalanceChanged(store::VirtualGood* good, int balance, int amountAdded) override;
    /// Posts "onGoodEquipped" with the good.
    void onGoodEquipped(store::EquippableGood* good) override;
    /// Posts "onGoodUnEquipped" with the good.
    void onGoodUnEquipped(store::EquippableGood* good) override;
    /// Posts "onGoodUpgrade" with the good (not the upgrade).
    void onGoodUpgrade(store::VirtualGood* good, store::VirtualGood* upgrade) override;
    /// Only the debug line.
    void onItemPurchased(store::PurchasableVirtualItem* item, const std::string& payload) override;
    /// Only the debug line.
    void onItemPurchaseStarted(store::PurchasableVirtualItem* item) override;
};
