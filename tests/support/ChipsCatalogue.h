#pragma once

#include <vector>

#include "store/StoreAssets.h"

namespace store {
class VirtualGood;
}  // namespace store

namespace testsupport {

/// A store catalogue holding the chips currency ("currency_chips"); subclasses add their goods.
class ChipsCatalogue : public store::StoreAssets {
public:
    ChipsCatalogue();
    ~ChipsCatalogue() override;
    ChipsCatalogue(const ChipsCatalogue&) = delete;
    ChipsCatalogue& operator=(const ChipsCatalogue&) = delete;

    int getVersion() const override { return 1; }
    const std::vector<store::VirtualCurrency*>& getCurrencies() const override { return currencies; }
    const std::vector<store::VirtualGood*>& getGoods() const override { return goods; }
    const std::vector<store::VirtualCurrencyPack*>& getCurrencyPacks() const override { return packs; }
    const std::vector<store::VirtualCategory*>& getCategories() const override { return categories; }

protected:
    /// Keeps `good` (retained until the catalogue goes) as the next good of the catalogue.
    void addGood(store::VirtualGood* good);

private:
    std::vector<store::VirtualCurrency*> currencies;
    std::vector<store::VirtualGood*> goods;
    std::vector<store::VirtualCurrencyPack*> packs;
    std::vector<store::VirtualCategory*> categories;
};

}  // namespace testsupport
