/*
 * Builds the store catalogue from the product list cached on disk. Initialisation adds the chips
 * currency, then walks the products, sending each to a builder by its type and category. The
 * builders share one field reader and one price rule, keep what they make in retained lists and
 * note item ids under category names. Those names become category objects only after all products
 * are parsed. A stored version number rises when the list compares as larger or newer than the
 * previous one.
 */
#include "PennivoAssets.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "Constants.h"
#include "Helpers/GameUtils.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "store/EquippableGood.h"
#include "store/PurchaseWithVirtualItem.h"
#include "store/SingleUseGood.h"
#include "store/SingleUsePackGood.h"
#include "store/VirtualCategory.h"
#include "store/VirtualCurrency.h"
#include "store/VirtualCurrencyPack.h"

const PennivoAsset kPennivoAssetTruckload = {"com.quorvane.pennivo.truckload", 44.0f, "", 1, "chips"};

namespace {

// One id with three uses: the currency's own item id, the "type" that marks a product as a chips
// pack, and the currency in which prices are charged.
const char* const kChipsItemId = "currency_chips";
const char* const kRetryItemId = "powerup_retry";
const char* const kRetrySku = "com.quorvane.pennivo.retry";
const char* const kNoAdsType = "no_ads";
const char* const kVersionKey = "PennivoUDStoreVersion";
const char* const kLastCountKey = "PennivoUDStoreLastCount";
const char* const kLastHighVersionKey = "PennivoUDStoreLastHighVersion";

// Gives back the one reference taken by retain() when each item was stored; clearing the vector
// leaves no dangling pointers behind.
template <typename T>
void releaseAll(std::vector<T*>& items) {
    for (T* item : items) item->release();
    items.clear();
}

bool hasKey(const engine::ValueMap& map, const char* key) { return map.find(key) != map.end(); }

// A number of the product list as an int: truncated toward zero, clamped to the int range.
int toInt(double value) {
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    // The bounds are tested before the cast because converting an out-of-range double to int is
    // undefined: 3.9 gives 3, -3.9 gives -3 and 1e12 gives INT_MAX.
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// The logged name of a product: its "type", or its "id" when it has no type.
std::string productLabel(const engine::ValueMap& product) {
    const engine::Value& type = engine::valueForKey(product, "type");
    if (type.getType() == engine::Value::Type::STRING) return type.asString();
    return "#" + engine::valueForKey(product, "id").asString();
}

}  // namespace

// The result is autoreleased, so a caller that keeps it must retain it.
PennivoAssets* PennivoAssets::create() {
    auto* assets = new PennivoAssets();
    assets->autorelease();
    assets->init();
    return assets;
}

PennivoAssets::~PennivoAssets() {
    releaseAll(_currencies);
    releaseAll(_goods);
    releaseAll(_currencyPacks);
    releaseAll(_categories);
}

// The order of the steps matters: parseProducts fills _categoryMap, the loop turns that map into
// categories, and the default coin comes afterwards, so it belongs to no category.
bool PennivoAssets::init() {
    // The chips, the one currency; the catalogue starts empty.
    _version = 0;
    store::VirtualCurrency* chips = store::VirtualCurrency::create("Chips", "", kChipsItemId);
    chips->retain();
    _currencies.push_back(chips);
    _categoryMap.clear();

    // The goods of the cached product list.
    parseProducts();

    // One category per name, in the order each name first received an item.
    for (const auto& entry : _categoryMap) {
        store::VirtualCategory* category = store::VirtualCategory::create(entry.first, entry.second);
        category->retain();
        _categories.push_back(category);
    }

    // The free default coin, always last.
    store::EquippableGood* coin =
        store::EquippableGood::create(store::EquippableGood::EquippingModel::GLOBAL, "", "", kIAPCoinDefault,
                                      store::PurchaseWithVirtualItem::create(kChipsItemId, 0));
    // No product stands behind this coin, so its item id doubles as its back-end id instead of the
    // usual "id_typeid" pair.
    coin->setBackendId(kIAPCoinDefault);
    coin->retain();
    _goods.push_back(coin);
    return true;
}

void PennivoAssets::parseProducts() {
    // Without a cached product list the catalogue has the chips alone.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->getWritablePath() + kProductListSaveFileName;
    // Leaving here keeps _version at 0 and does not touch the stored version, count or version
    // sum.
    if (!files->isFileExist(path)) return;

    // The list, and the version the catalogue had.
    const engine::ValueMap list = files->getValueMapFromFile(path);
    // Read before the products are parsed, since updateVersion at the end raises this value and
    // writes it back.
    _version = engine::UserDefault::getInstance()->getIntegerForKey(kVersionKey, 0);
    // Summed wide and clamped: the back end's numbers must not overflow an int.
    long long versionSum = 0;

    // One item per product, by its kind.
    std::vector<engine::Value> packProducts;
    // An empty list skips the products but still reaches updateVersion, which then records a count
    // and a sum of 0.
    if (!list.empty()) {
        const engine::Value& productsValue = engine::valueForKey(list, "products");
        if (productsValue.getType() != engine::Value::Type::VECTOR) {
            engine::log("store catalogue: %s holds no \"products\" list", kProductListSaveFileName);
        }
        for (const engine::Value& element : productsValue.asValueVector()) {
            if (element.getType() != engine::Value::Type::MAP) continue;
            const engine::ValueMap& product = element.asValueMap();
            if (product.empty()) continue;
            // 3.1.
            if (hasKey(product, "version")) versionSum += engine::valueForKey(product, "version").asInt();
            // 3.2.
            if (!hasKey(product, "category")) continue;
            // Lower-cased for the comparisons below only; readProduct takes the category again in
            // its original case. "Coins" and "coins" therefore take the same branch but end up as
            // two categories.
            std::string category = engine::valueForKey(product, "category").asString();
            GameUtils::stringToLower(category);
            // 3.3. The type test and the category test are independent; only the retry skips the latter.
            bool isRetry = false;
            if (hasKey(product, "type")) {
                const std::string type = engine::valueForKey(product, "type").asString();
                if (type == kChipsItemId) {
                    // Packs are only collected here and built after the loop, because they must be
                    // sorted by count first. Their category names are thus entered after those of
                    // the goods.
                    packProducts.push_back(element);
                } else if (type == kNoAdsType) {
                    parseEquippableGlobal(product);
                } else if (type == kRetryItemId) {
                    parseRetry(product);
                    // Set whatever parseRetry made of the product, so a rejected retry is not
                    // picked up by the "powerups" branch either.
                    isRetry = true;
                }
            }
            // 3.4.
            if (isRetry) continue;
            if (category == "powerups") {
                // A product without a count is a single. So is one with count 1, 0 or less; from 2
                // upward it is a pack.
                const int count = hasKey(product, "count") ? engine::valueForKey(product, "count").asInt() : 1;
                if (count < 2) {
                    parseVirtualGoodSingle(product);
                } else {
                    parseVirtualGoodPack(product);
                }
            } else if (category == "coins" || category == "classes") {
                parseEquippableGlobal(product);
            }
        }
    }

    // The comparison is an ordering only among packs that have a count, and a pack needs
    // one anyway: the others are left out before the sort.
    std::vector<engine::Value> sortable;
    for (engine::Value& pack : packProducts) {
        if (engine::valueForKey(pack.asValueMap(), "count").isNumber()) {
            sortable.push_back(std::move(pack));
        } else {
            engine::log("store catalogue: the chips pack %s has no \"count\"; skipped",
                        productLabel(pack.asValueMap()).c_str());
        }
    }
    // Ascending by count; being stable, the sort keeps packs of equal count in file order.
    std::stable_sort(sortable.begin(), sortable.end(), &PennivoAssets::compareCurrencyPacks);
    for (const engine::Value& pack : sortable) parseVirtualCurrencyPack(pack.asValueMap());

    // The version goes up when the list has grown or its versions have.
    updateVersion(static_cast<int>(list.size()),
                  static_cast<int>(std::clamp<long long>(versionSum, INT_MIN, INT_MAX)));
}

// Serves the no-ads product as well as coins and classes; the product's type becomes the item id.
void PennivoAssets::parseEquippableGlobal(const engine::ValueMap& product) {
    ProductFields fields;
    if (!readProduct(product, false, "equippable good", fields)) return;
    store::EquippableGood* good =
        store::EquippableGood::create(store::EquippableGood::EquippingModel::GLOBAL, fields.name, fields.description,
                                      fields.type, purchaseTypeFor(fields));
    if (!good) return;
    addGood(good, fields, true);
}

void PennivoAssets::parseVirtualGoodSingle(const engine::ValueMap& product) {
    ProductFields fields;
    if (!readProduct(product, false, "single-use good", fields)) return;
    store::SingleUseGood* good =
        store::SingleUseGood::create(fields.name, fields.description, fields.type, purchaseTypeFor(fields));
    if (!good) return;
    addGood(good, fields, true);
}

void PennivoAssets::parseRetry(const engine::ValueMap& product) {
    ProductFields fields;
    if (!readProduct(product, false, "retry", fields)) return;
    // Only the one known sku is accepted as the retry; another one is dropped without a log line.
    if (fields.sku != kRetrySku) return;
    store::SingleUseGood* good =
        store::SingleUseGood::create(fields.name, fields.description, fields.type, purchaseTypeFor(fields));
    if (!good) return;
    // The retry joins the goods but is listed under no category.
    addGood(good, fields, false);
}

void PennivoAssets::parseVirtualGoodPack(const engine::ValueMap& product) {
    ProductFields fields;
    if (!readProduct(product, true, "single-use pack", fields)) return;
    char itemId[256];
    // The count is part of the id, so packs of different sizes differ from one another and from
    // the single good: type "x" with count 5 gives "x_5_pack". An id over 255 characters is cut
    // off.
    std::snprintf(itemId, sizeof itemId, "%s_%i_pack", fields.type.c_str(), fields.count);
    store::SingleUsePackGood* pack = store::SingleUsePackGood::create(
        fields.type, fields.count, fields.name, fields.description, itemId, purchaseTypeFor(fields));
    if (!pack) {
        engine::log("store catalogue: the pack %s could not be made (count %i); skipped", itemId, fields.count);
        return;
    }
    addGood(pack, fields, true);
}

void PennivoAssets::parseVirtualCurrencyPack(const engine::ValueMap& product) {
    ProductFields fields;
    if (!readProduct(product, true, "chips pack", fields)) return;
    // All chips packs share the same type, so the sku is passed here where the goods pass their
    // type.
    store::VirtualCurrencyPack* pack = store::VirtualCurrencyPack::create(
        fields.name, fields.description, fields.sku, fields.count, kChipsItemId, purchaseTypeFor(fields));
    if (!pack) {
        engine::log("store catalogue: the chips pack \"%s\" could not be made (sku or count %i); skipped",
                    fields.sku.c_str(), fields.count);
        return;
    }
    pack->setBackendId(fields.backendId);
    pack->retain();
    _currencyPacks.push_back(pack);
    addItemToCategory(pack, fields.category);
}

// Files an item's id, not the item itself, under a category name. The names sit in a list that is
// searched in order, so they keep the order of first use, which a sorted map would lose. The
// comparison is exact, and an id added twice is listed twice.
void PennivoAssets::addItemToCategory(store::VirtualItem* item, const std::string& categoryName) {
    if (!item) return;
    for (auto& entry : _categoryMap) {
        if (entry.first == categoryName) {
            entry.second.push_back(item->getItemId());
            return;
        }
    }
    _categoryMap.emplace_back(categoryName, std::vector<std::string>{item->getItemId()});
}

bool PennivoAssets::compareCurrencyPacks(const engine::Value& a, const engine::Value& b) {
    const engine::ValueMap& first = a.asValueMap();
    const engine::ValueMap& second = b.asValueMap();
    // A pack without a count would compare equal to every other. With counts 5, none and 3, the
    // middle one equals both neighbours although 3 is below 5, which is no valid ordering for a
    // sort; hence the filter before the sort.
    if (!hasKey(first, "count") || !hasKey(second, "count")) return false;
    return engine::valueForKey(first, "count").asInt() < engine::valueForKey(second, "count").asInt();
}

// Checks the required keys first and writes to `out` only once all have passed, so a false return
// leaves it untouched. The caller then makes nothing.
bool PennivoAssets::readProduct(const engine::ValueMap& product, bool needsCount, const char* builder,
                                ProductFields& out) {
    using Type = engine::Value::Type;
    const char* missing = nullptr;
    for (const char* key : {"id", "type_id", "currency"}) {
        // Keeps the first key that fails, so the log names one key: with "id" and "name" both
        // unusable it reports "id".
        if (!engine::valueForKey(product, key).isNumber()) missing = missing ? missing : key;
    }
    for (const char* key : {"type", "name", "category"}) {
        if (engine::valueForKey(product, key).getType() != Type::STRING) missing = missing ? missing : key;
    }
    if (needsCount && !engine::valueForKey(product, "count").isNumber()) missing = missing ? missing : "count";
    if (missing) {
        engine::log("store catalogue: product %s has no usable \"%s\"; no %s made", productLabel(product).c_str(),
                    missing, builder);
        return false;
    }

    const engine::Value& price = engine::valueForKey(product, "price");
    // The price is optional; without one, out.price stays at its initial value. A price of 19.99
    // becomes 19, while 0.99999999 rounds to 1 in single precision and stays 1.
    if (!price.isNull()) {
        // Read as a double, narrowed to single precision, then truncated toward zero.
        out.price = toInt(static_cast<double>(static_cast<float>(price.asDouble())));
    }
    out.type = engine::valueForKey(product, "type").asString();
    out.name = engine::valueForKey(product, "name").asString();
    out.category = engine::valueForKey(product, "category").asString();
    // Description and sku are not among the checked keys, so a product lacking them is still
    // accepted.
    out.description = engine::valueForKey(product, "description").asString();
    out.sku = engine::valueForKey(product, "sku").asString();
    char backendId[32];
    // Product id 12 with type id 3 gives "12_3". Two ints of up to 11 characters, the underscore
    // and the terminator need 24 bytes, so the buffer suffices.
    std::snprintf(backendId, sizeof backendId, "%i_%i", toInt(engine::valueForKey(product, "id").asDouble()),
                  toInt(engine::valueForKey(product, "type_id").asDouble()));
    out.backendId = backendId;
    out.currency = toInt(engine::valueForKey(product, "currency").asDouble());
    // Read only for packs, where the check above made sure it is a number; otherwise the field
    // keeps its initial value.
    if (needsCount) out.count = toInt(engine::valueForKey(product, "count").asDouble());
    return true;
}

// Currency 1 means priced in chips. The result is null for another currency or when the purchase
// cannot be made at this price; only the latter is logged. Callers pass the null on to the item's
// create function rather than dropping the product.
store::PurchaseType* PennivoAssets::purchaseTypeFor(const ProductFields& fields) {
    if (fields.currency != 1) return nullptr;
    store::PurchaseType* purchase = store::PurchaseWithVirtualItem::create(kChipsItemId, fields.price);
    if (!purchase) {
        engine::log("store catalogue: %s has the price %i; it is not for sale", fields.type.c_str(), fields.price);
    }
    return purchase;
}

void PennivoAssets::addGood(store::VirtualGood* good, const ProductFields& fields, bool categorised) {
    good->setBackendId(fields.backendId);
    // This reference belongs to the catalogue and is given back in the destructor.
    good->retain();
    _goods.push_back(good);
    // Category names keep the back end's letter case.
    if (categorised) addItemToCategory(good, fields.category);
}

void PennivoAssets::updateVersion(int entryCount, int versionSum) {
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    // The last count and version sum, replaced by this list's.
    const int lastCount = settings->getIntegerForKey(kLastCountKey, 0);
    // The old value is read before it is overwritten, so each list is compared with the one parsed
    // just before it.
    settings->setIntegerForKey(kLastCountKey, entryCount);
    const int lastHigh = settings->getIntegerForKey(kLastHighVersionKey, 0);
    settings->setIntegerForKey(kLastHighVersionKey, versionSum);
    // Either growth is enough, and both together still add only one. With an unchanged count,
    // version sums of 12, 9 and 10 in turn leave the version alone at 9 and raise it at 10. A
    // smaller list never lowers it, and the INT_MAX test keeps the increment from overflowing.
    if ((versionSum > lastHigh || entryCount > lastCount) && _version < INT_MAX) {
        ++_version;
        engine::log("Updating store version to %i", _version);
    }
    // The version is stored.
    settings->setIntegerForKey(kVersionKey, _version);
    settings->flush();
}
