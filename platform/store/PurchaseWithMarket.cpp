/*
 * Builds a market price through create(), which hands out an autoreleased object only when init()
 * accepts the product id and price.
 */
#include "store/PurchaseWithMarket.h"

#include <cmath>

#include "engine/base/Log.h"

namespace store {

PurchaseWithMarket* PurchaseWithMarket::create(const std::string& productId, double price) {
    auto* purchase = new PurchaseWithMarket();
    if (!purchase->init(productId, price)) {
        delete purchase;
        return nullptr;
    }
    purchase->autorelease();
    return purchase;
}

bool PurchaseWithMarket::init(const std::string& productId, double price) {
    // NaN needs the isfinite() test, since `NaN < 0.0` is false; 0.0 is accepted.
    if (productId.empty() || !std::isfinite(price) || price < 0.0) {
        engine::log("store: a market price needs a product id and a finite price >= 0 (got \"%s\")",
                    productId.c_str());
        return false;
    }
    _productId = productId;
    _price = price;
    return true;
}

}  // namespace store
