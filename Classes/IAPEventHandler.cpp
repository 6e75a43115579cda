#include "IAPEventHandler.h"

#include "ApiManager.h"

#include "engine/base/Integer.h"
#include "engine/base/RefArray.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/NotificationCenter.h"
#include "store/EquippableGood.h"
#include "store/StoreLog.h"
#include "store/VirtualCurrency.h"
#include "store/VirtualGood.h"

namespace {

const char* const kLogTag = "IAPEventHandler >>>";

}  // namespace

void IAPEventHandler::onCurrencyBalanceChanged(store::VirtualCurrency* /*currency*/, int balance, int amountAdded) {
    store::StoreLog::logDebug(kLogTag, "CurrencyBalanceChanged");
    // The client's chip count follows the store's balance, so a chip counter built later (the
    // next menu after a paid retry or a power-up) starts from what the player has now.
    ApiManager::getInstance()->loadScore();
    // The map lives on this stack frame: listeners copy what they need during the dispatch.
    engine::ValueMap change;
    change["balance"] = engine::Value(balance);
    change["added"] = engine::Value(amountAdded);
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    if (dispatcher) dispatcher->dispatchCustomEvent("onCurrencyBalanceChanged", &change);
}

void IAPEventHandler::onGoodBalanceChanged(store::VirtualGood* good, int balance, int /*amountAdded*/) {
    store::StoreLog::logDebug(kLogTag, "GoodBalanceChanged");
    engine::RefArray* notice = engine::RefArray::createWithObjects({good, engine::Integer::create(balance)});
    engine::NotificationCenter::getInstance()->postNotification("onGoodBalanceChanged", notice);
}

void IAPEventHandler::onGoodEquipped(store::EquippableGood* good) {
    store::StoreLog::logDebug(kLogTag, "GoodEquipped");
    engine::NotificationCenter::getInstance()->postNotification("onGoodEquipped", good);
}

void IAPEventHandler::onGoodUnEquipped(store::EquippableGood* good) {
    store::StoreLog::logDebug(kLogTag, "GoodUnEquipped");
    engine::NotificationCenter::getInstance()->postNotification("onGoodUnEquipped", good);
}

void IAPEventHandler::onGoodUpgrade(store::VirtualGood* good, store::VirtualGood* /*upgrade*/) {
    store::StoreLog::logDebug(kLogTag, "GoodUpgrade");
    engine::NotificationCenter::getInstance()->postNotification("onGoodUpgrade", good);
}

void IAPEventHandler::onItemPurchased(store::PurchasableVirtualItem* /*item*/, const std::string& /*payload*/) {
    store::StoreLog::logDebug(kLogTag, "ItemPurchased");
}

void IAPEventHandler::onItemPurchaseStarted(store::PurchasableVirtualItem* /*item*/) {
    store::StoreLog::logDebug(kLogTag, "ItemPurchaseStarted");
}
