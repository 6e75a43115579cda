#pragma once

#include <string>

#include "store/PurchaseType.h"

namespace store {

/// Pays with real money through the platform's market. This stand-in has no market:
/// such items are listed but cannot be bought (see StoreInventory::buyItem).
class PurchaseWithMarket : public PurchaseType {
public:
    /// Autoreleased; null when `productId` is empty or `price` is negative or not finite.
    static PurchaseWithMarket* create(const std::string& productId, double price);

    Kind getKind() const override { return Kind::MARKET; }
    /// The market's product id.
    const std::string& getProductId() const { return _productId; }
    /// Price in the market's currency, as shown to the player.
    double getPrice() const { return _price; }

private:
    PurchaseWithMarket() = default;
    bool init(const std::string& productId, double price);

    std::string _productId;
    double _price = 0.0;
};

}  // namespace store
