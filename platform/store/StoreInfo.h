#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace store {

class StoreAssets;
class VirtualCategory;
class VirtualCurrency;
class VirtualCurrencyPack;
class VirtualGood;
class VirtualItem;

/// The catalogue the store was started with: items by id and the lists in the assets' order.
/// Holds a reference to every item and category while they are in the catalogue. Main thread only.
class StoreInfo {
public:
    /// The running store's catalogue (StoreService::getInstance()->getStoreInfo()).
    static StoreInfo* getInstance();

    StoreInfo();
    ~StoreInfo();
    StoreInfo(const StoreInfo&) = delete;
    StoreInfo& operator=(const StoreInfo&) = delete;

    /// Replaces the catalogue with the items of `assets` (null items are skipped; of two
    /// items with one id the first is kept for look-ups). Old items are released.
    void setStoreAssets(const StoreAssets& assets);
    /// Empties the catalogue.
    void clear();

    /// The item with that id, or null when the catalogue has none (never throws).
    VirtualItem* getItemByItemId(const std::string& itemId) const;
    /// The category that lists `goodItemId` first, or null.
    VirtualCategory* getCategoryForVirtualGood(const std::string& goodItemId) const;

    const std::vector<VirtualCurrency*>& getCurrencies() const { return _currencies; }
    const std::vector<VirtualGood*>& getGoods() const { return _goods; }
    const std::vector<VirtualCurrencyPack*>& getCurrencyPacks() const { return _currencyPacks; }
    /// Categories in the order the assets gave them.
    const std::vector<VirtualCategory*>& getCategories() const { return _categories; }
    int getVersion() const { return _version; }

private:
    void addItem(VirtualItem* item);

    int _version = 0;
    std::vector<VirtualCurrency*> _currencies;
    std::vector<VirtualGood*> _goods;
    std::vector<VirtualCurrencyPack*> _currencyPacks;
    std::vector<VirtualCategory*> _categories;
    std::unordered_map<std::string, VirtualItem*> _itemsById;
};

}  // namespace store
