/*
 * Holds the catalogue as four lists plus an id index. The lists own one reference per entry, while
 * the index holds plain pointers into them, so both must be filled and emptied together.
 * Categories are not indexed by id.
 */
#include "store/StoreInfo.h"

#include "store/StoreAssets.h"
#include "store/StoreLog.h"
#include "store/StoreService.h"
#include "store/VirtualCategory.h"
#include "store/VirtualCurrency.h"
#include "store/VirtualCurrencyPack.h"
#include "store/VirtualGood.h"

namespace store {

namespace {

// Copies the non-null entries of `from`, retaining each.
template <typename T>
void copyRetained(const std::vector<T*>& from, std::vector<T*>& to) {
    for (T* entry : from) {
        if (!entry) continue;
        entry->retain();
        to.push_back(entry);
    }
}

// Gives back one reference per entry; an item listed twice was retained twice by copyRetained(),
// so the counts match.
template <typename T>
void releaseAll(std::vector<T*>& entries) {
    for (T* entry : entries) entry->release();
    entries.clear();
}

}  // namespace

StoreInfo* StoreInfo::getInstance() {
    return StoreService::getInstance()->getStoreInfo();
}

StoreInfo::StoreInfo() = default;

StoreInfo::~StoreInfo() {
    clear();
}

void StoreInfo::setStoreAssets(const StoreAssets& assets) {
    // Retain the new items before the old ones go, so an item in both lists survives.
    std::vector<VirtualCurrency*> currencies;
    std::vector<VirtualGood*> goods;
    std::vector<VirtualCurrencyPack*> packs;
    std::vector<VirtualCategory*> categories;
    copyRetained(assets.getCurrencies(), currencies);
    copyRetained(assets.getGoods(), goods);
    copyRetained(assets.getCurrencyPacks(), packs);
    copyRetained(assets.getCategories(), categories);
    clear();
    // Moving the vectors hands over the references already taken, with no further retain. The
    // version is set after clear(), which resets it to 0.
    _currencies = std::move(currencies);
    _goods = std::move(goods);
    _currencyPacks = std::move(packs);
    _categories = std::move(categories);
    _version = assets.getVersion();
    // This order decides clashes between lists: if a currency and a good share an id, look-ups
    // find the currency.
    for (auto* item : _currencies) addItem(item);
    for (auto* item : _goods) addItem(item);
    for (auto* item : _currencyPacks) addItem(item);
}

void StoreInfo::clear() {
    // The index goes first because releasing the lists may destroy the items it points to.
    _itemsById.clear();
    releaseAll(_currencies);
    releaseAll(_goods);
    releaseAll(_currencyPacks);
    releaseAll(_categories);
    _version = 0;
}

VirtualItem* StoreInfo::getItemByItemId(const std::string& itemId) const {
    auto found = _itemsById.find(itemId);
    return found == _itemsById.end() ? nullptr : found->second;
}

VirtualCategory* StoreInfo::getCategoryForVirtualGood(const std::string& goodItemId) const {
    // Categories are searched in shop order, so a good listed in two of them belongs to the
    // earlier one.
    for (VirtualCategory* category : _categories) {
        if (category->contains(goodItemId)) return category;
    }
    return nullptr;
}

void StoreInfo::addItem(VirtualItem* item) {
    // emplace() leaves an existing entry untouched and reports false. The later item stays in its
    // list and is still retained, but cannot be found by id.
    if (!_itemsById.emplace(item->getItemId(), item).second) {
        StoreLog::logDebug("StoreInfo", "item id \"" + item->getItemId() + "\" appears twice; the first is used");
    }
}

}  // namespace store
