#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "store/StoreAssets.h"

/// The game's store catalogue, handed to the store package at start-up and after every
/// product-list refresh.
///
/// This first version holds only the items every catalogue has: the chips currency
/// "currency_chips" and the free default coin "coin_pence" (an equippable good, globally
/// equipped, priced at 0 chips). The products of the back end's list are not read yet.
class PennivoAssets : public engine::Ref, public store::StoreAssets {
public:
    /// A new catalogue (autoreleased); never null.
    static PennivoAssets* create();
    ~PennivoAssets() override;

    /// Builds the catalogue; always true.
    bool init();

    int getVersion() const override { return _version; }
    const std::vector<store::VirtualCurrency*>& getCurrencies() const override { return _currencies; }
    const std::vector<store::VirtualGood*>& getGoods() const override { return _goods; }
    const std::vector<store::VirtualCurrencyPack*>& getCurrencyPacks() const override { return _currencyPacks; }
    const std::vector<store::VirtualCategory*>& getCategories() const override { return _categories; }

private:
    PennivoAssets() = default;

    int _version = 0;
    // Each item is retained while the catalogue lives.
    std::vector<store::VirtualCurrency*> _currencies;
    std::vector<store::VirtualGood*> _goods;
    std::vector<store::VirtualCurrencyPack*> _currencyPacks;
    std::vector<store::VirtualCategory*> _categories;
};
