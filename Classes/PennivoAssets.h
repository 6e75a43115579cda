#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "store/StoreAssets.h"

namespace store {
class PurchaseType;
class VirtualItem;
}  // namespace store

/// A fixed catalogue entry kept with the catalogue's declarations: product id, price, name,
/// amount and the currency's name. The catalogue itself does not read it.
struct PennivoAsset {
    const char* productId;
    float price;
    const char* name;
    int amount;
    const char* currencyName;
};

/// The one fixed entry: the "truckload" chips pack.
extern const PennivoAsset kPennivoAssetTruckload;

/// The game's store catalogue, built from the product list that the back-end client caches
/// in the writable directory ("ProductList.plist") and handed to the store package at
/// start-up and after every product-list refresh.
///
/// It holds the chips currency "currency_chips", the currency packs (ascending amount), the
/// goods in the order they were made (equippable no-ads, coin skins and world classes;
/// single-use power-ups and their packs; the paid retry) with the free default coin
/// "coin_pence" last, and one category per distinct "category" text in the order each first
/// received an item. Every item made from a product carries the back-end id "%i_%i" of the
/// product's "id" and "type_id"; a product with "currency" 1 is priced in chips.
///
/// The version rises by one whenever a parse sees a higher sum of the products' "version"
/// values or more top-level entries in the file than the last parse ("PennivoUDStoreVersion",
/// "PennivoUDStoreLastCount", "PennivoUDStoreLastHighVersion"). Products that lack a key a
/// builder needs are skipped with a log line. Built whole by `create`; main thread only.
class PennivoAssets : public engine::Ref, public store::StoreAssets {
public:
    /// A new catalogue (autoreleased), built from the cached product list; never null.
    static PennivoAssets* create();
    ~PennivoAssets() override;

    /// Builds the whole catalogue; always true.
    bool init();

    int getVersion() const override { return _version; }
    const std::vector<store::VirtualCurrency*>& getCurrencies() const override { return _currencies; }
    const std::vector<store::VirtualGood*>& getGoods() const override { return _goods; }
    const std::vector<store::VirtualCurrencyPack*>& getCurrencyPacks() const override { return _currencyPacks; }
    const std::vector<store::VirtualCategory*>& getCategories() const override { return _categories; }

    /// Reads "ProductList.plist", makes the product items and updates the version; with no
    /// file it does nothing (version 0, no stored setting read or written).
    virtual void parseProducts();

    /// Item builders, one product map each: an equippable good (globally equipped) named by
    /// the product's "type".
    void parseEquippableGlobal(const engine::ValueMap& product);
    /// A single-use good named by the product's "type".
    void parseVirtualGoodSingle(const engine::ValueMap& product);
    /// The paid retry (a single-use good in no category), only for the sku
    /// "com.quorvane.pennivo.retry".
    void parseRetry(const engine::ValueMap& product);
    /// A pack "<type>_<count>_pack" giving "count" of the good named by "type".
    void parseVirtualGoodPack(const engine::ValueMap& product);
    /// A chips pack named by the product's "sku", holding "count" chips.
    void parseVirtualCurrencyPack(const engine::ValueMap& product);

    /// Appends the item's id to the category `categoryName`, creating it when new.
    void addItemToCategory(store::VirtualItem* item, const std::string& categoryName);

    /// Order of the currency packs: true when both maps have "count" and a's is smaller.
    static bool compareCurrencyPacks(const engine::Value& a, const engine::Value& b);

private:
    PennivoAssets() = default;

    /// What every builder reads from a product.
    struct ProductFields {
        std::string type;
        std::string name;
        std::string description;
        std::string category;
        std::string sku;
        std::string backendId;
        int currency = 0;
        int price = 0;
        int count = 0;
    };
    /// Reads the product's fields; false, with a log line, when a required key is missing or
    /// of the wrong kind ("count" is required only when `needsCount`).
    static bool readProduct(const engine::ValueMap& product, bool needsCount, const char* builder, ProductFields& out);
    /// The chips price of a product with "currency" 1 (autoreleased), else null.
    static store::PurchaseType* purchaseTypeFor(const ProductFields& fields);
    /// Keeps a made good (retained) and files it under its category unless `categorised` is false.
    void addGood(store::VirtualGood* good, const ProductFields& fields, bool categorised);
    /// Applies the version rule after a parse that found the file.
    void updateVersion(int entryCount, int versionSum);

    int _version = 0;
    // Each item is retained while the catalogue lives.
    std::vector<store::VirtualCurrency*> _currencies;
    std::vector<store::VirtualGood*> _goods;
    std::vector<store::VirtualCurrencyPack*> _currencyPacks;
    std::vector<store::VirtualCategory*> _categories;
    /// Category name → item ids, in the order each name first received an item.
    std::vector<std::pair<std::string, std::vector<std::string>>> _categoryMap;
};
