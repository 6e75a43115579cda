#pragma once

#include <vector>

namespace store {

class VirtualCategory;
class VirtualCurrency;
class VirtualCurrencyPack;
class VirtualGood;

/// The catalogue a game hands to the store (StoreService::startStoreService, replaceAssets).
/// The store reads the lists once when it is handed the assets and retains every item it
/// takes, so the assets object may be released afterwards.
class StoreAssets {
public:
    virtual ~StoreAssets() = default;

    /// The catalogue version (the stand-in always takes the assets it is given).
    virtual int getVersion() const = 0;
    virtual const std::vector<VirtualCurrency*>& getCurrencies() const = 0;
    virtual const std::vector<VirtualGood*>& getGoods() const = 0;
    virtual const std::vector<VirtualCurrencyPack*>& getCurrencyPacks() const = 0;
    /// Categories in the order the shop shows them.
    virtual const std::vector<VirtualCategory*>& getCategories() const = 0;
};

}  // namespace store
