/*
 * Tracks how much of each catalogue item the player holds and which goods are equipped, settles
 * purchases paid in virtual items, and mirrors this state to a plist file. Public calls first load
 * the file if that has not happened, then look the id up in the catalogue. Balance changes turn a
 * pack into its contents, work out the new number in full, and then go through applyBalance, which
 * stores it and fires the events. The private helpers change memory only, so the public method
 * that calls them must write the file with save. Handlers run inside these calls and may call back
 * into the store.
 */
#include "store/StoreInventory.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "engine/base/Value.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "store/EquippableGood.h"
#include "store/PurchaseWithVirtualItem.h"
#include "store/SingleUsePackGood.h"
#include "store/StoreEventDispatcher.h"
#include "store/StoreEventHandler.h"
#include "store/StoreInfo.h"
#include "store/StoreLog.h"
#include "store/StoreService.h"
#include "store/VirtualCategory.h"
#include "store/VirtualCurrency.h"
#include "store/VirtualCurrencyPack.h"

namespace store {

namespace {

const char* const kTag = "StoreInventory";
// load and save share these two keys. Renaming one would leave the matching data in existing files
// unread.
const char* const kBalancesKey = "balances";
const char* const kEquippedKey = "equipped";

// Packs never get an entry in the balance map through a change made here: they are either resolved
// to their contents or refused. applyBalance relies on that for its casts.
bool isPack(const VirtualItem* item) {
    return item->getKind() == VirtualItem::Kind::CURRENCY_PACK || item->getKind() == VirtualItem::Kind::SINGLE_USE_PACK;
}

// Equippable goods count as lifetime goods too, so the 0 or 1 limit and the refusal to buy an
// owned good cover both kinds.
bool isLifetime(const VirtualItem* item) {
    return item->getKind() == VirtualItem::Kind::LIFETIME_GOOD || item->getKind() == VirtualItem::Kind::EQUIPPABLE_GOOD;
}

// Keeps an item alive while events about it run (a handler may replace the catalogue).
class RetainGuard {
public:
    explicit RetainGuard(engine::Ref* ref) : _ref(ref) { engine::safeRetain(_ref); }
    ~RetainGuard() { engine::safeRelease(_ref); }
    // A copied guard would hold the pointer without a retain of its own and release it once too
    // often.
    RetainGuard(const RetainGuard&) = delete;
    RetainGuard& operator=(const RetainGuard&) = delete;

private:
    engine::Ref* _ref;
};

// Joins the two parts without adding a separator, so the writable path has to end with one.
std::string inventoryPath() {
    return engine::FileUtils::getInstance()->getWritablePath() + StoreInventory::kFileName;
}

}  // namespace

const char* const StoreInventory::kFileName = "StoreInventory.plist";

StoreInventory* StoreInventory::getInstance() {
    return StoreService::getInstance()->getInventory();
}

// Reads no file yet; the first public call does. Both references are kept, so the catalogue and
// the dispatcher must outlive the inventory.
StoreInventory::StoreInventory(StoreInfo& info, StoreEventDispatcher& dispatcher)
    : _info(info), _dispatcher(dispatcher) {}

int StoreInventory::getItemBalance(const std::string& itemId) {
    ensureLoaded();
    VirtualItem* item = _info.getItemByItemId(itemId);
    // Looks the item up directly instead of through knownItem, because asking for an unknown id is
    // a normal question here and should not log an error.
    if (!item || isPack(item)) return 0;
    return balanceOf(item);
}

bool StoreInventory::giveItem(const std::string& itemId, int amount, std::string* error) {
    ensureLoaded();
    if (amount < 0) return fail(error, "cannot give a negative amount of \"" + itemId + "\"");
    VirtualItem* item = knownItem(itemId, error);
    VirtualItem* target = nullptr;
    long long units = 0;
    // Both helpers have already logged and filled in the reason when they fail, so it is not
    // reported again.
    if (!item || !resolveTarget(item, amount, target, units, error)) return false;
    // The sum is made in 64 bits so that it can be checked before it is narrowed. With 2147483000
    // held, giving 2 packs of 500 makes 2147484000, which is above INT_MAX and is refused with the
    // balance untouched.
    long long balance = static_cast<long long>(balanceOf(target)) + units;
    // Capping comes before the overflow check, so a huge amount of a lifetime good ends at 1 and
    // is not refused.
    if (isLifetime(target)) balance = std::min<long long>(balance, 1);
    if (balance > INT_MAX) return fail(error, "the balance of \"" + target->getItemId() + "\" would overflow");
    applyBalance(target, static_cast<int>(balance), true);
    save();
    return true;
}

bool StoreInventory::takeItem(const std::string& itemId, int amount, std::string* error) {
    ensureLoaded();
    if (amount < 0) return fail(error, "cannot take a negative amount of \"" + itemId + "\"");
    VirtualItem* item = knownItem(itemId, error);
    VirtualItem* target = nullptr;
    long long units = 0;
    if (!item || !resolveTarget(item, amount, target, units, error)) return false;
    // Taking more than is held is not an error. With 300 held, taking one pack of 500 leaves 0,
    // and the event reports -300, the amount really removed.
    long long balance = std::max<long long>(0, balanceOf(target) - units);
    applyBalance(target, static_cast<int>(balance), true);
    save();
    return true;
}

// Works on the item itself and does not resolve packs to their contents as giveItem and takeItem
// do. Setting an equipped good to 0 also unequips it, and that event fires even when `notify` is
// false.
bool StoreInventory::resetBalance(const std::string& itemId, int balance, bool notify, std::string* error) {
    ensureLoaded();
    if (balance < 0) return fail(error, "cannot set a negative balance for \"" + itemId + "\"");
    VirtualItem* item = knownItem(itemId, error);
    if (!item) return false;
    if (isPack(item)) {
        // Resetting every good to 0 (a log-out) also meets the packs, whose balance is always 0.
        if (balance == 0) return true;
        return fail(error, "\"" + itemId + "\" is a pack and has no balance of its own");
    }
    if (isLifetime(item)) balance = std::min(balance, 1);
    applyBalance(item, balance, notify);
    save();
    return true;
}

bool StoreInventory::buyItem(const std::string& itemId, const std::string& payload, std::string* error) {
    ensureLoaded();
    VirtualItem* found = knownItem(itemId, error);
    if (!found) return false;
    if (found->getKind() == VirtualItem::Kind::CURRENCY) {
        return fail(error, "\"" + itemId + "\" is a currency and is not for sale");
    }
    // The cast relies on currencies being the one kind that is not a PurchasableVirtualItem, which
    // is why they are turned away first.
    auto* item = static_cast<PurchasableVirtualItem*>(found);
    PurchaseType* purchaseType = item->getPurchaseType();
    if (!purchaseType) return fail(error, "\"" + itemId + "\" is not for sale");
    if (purchaseType->getKind() == PurchaseType::Kind::MARKET) {
        return fail(error, "\"" + itemId + "\" is sold through the market, which this build does not have");
    }
    if (isLifetime(item) && storedBalance(itemId) >= 1) {
        return fail(error, "\"" + itemId + "\" is a lifetime good that is already owned");
    }
    auto* price = static_cast<PurchaseWithVirtualItem*>(purchaseType);
    VirtualItem* payment = _info.getItemByItemId(price->getItemId());
    // A price must name something with a balance of its own, so a pack cannot serve as payment.
    if (!payment || isPack(payment)) {
        return fail(error, "the price of \"" + itemId + "\" names \"" + price->getItemId() +
                               "\", which the catalogue has no balance for");
    }
    const int paymentBalance = balanceOf(payment);
    if (paymentBalance < price->getAmount()) {
        return fail(error, "not enough \"" + payment->getItemId() + "\" to buy \"" + itemId + "\": balance " +
                               std::to_string(paymentBalance) + ", price " + std::to_string(price->getAmount()));
    }

    // Work out both balances before touching either, so a refused purchase changes nothing.
    VirtualItem* target = nullptr;
    long long units = 0;
    if (!resolveTarget(item, 1, target, units, error)) return false;
    const int paymentAfter = paymentBalance - price->getAmount();
    // Payment and target can be the same item, as when chips buy a pack of chips. With 100 held, a
    // price of 30 and a pack of 50, paymentAfter is 70 and targetAfter 120. Starting from
    // balanceOf would give 150 and hand the price back.
    long long targetAfter = static_cast<long long>(target == payment ? paymentAfter : balanceOf(target)) + units;
    if (isLifetime(target)) targetAfter = std::min<long long>(targetAfter, 1);
    if (targetAfter > INT_MAX) return fail(error, "the balance of \"" + target->getItemId() + "\" would overflow");

    // A handler may replace the catalogue, which releases its items, while all three are still
    // needed by the later steps.
    RetainGuard keepItem(item), keepPayment(payment), keepTarget(target);
    // Fires before either balance moves, so handlers still read the old amounts here.
    _dispatcher.dispatch([item](StoreEventHandler* h) { h->onItemPurchaseStarted(item); });
    applyBalance(payment, paymentAfter, true);
    applyBalance(target, static_cast<int>(targetAfter), true);
    // One write covers both changes, and it comes before the purchased event, so the file is up to
    // date when handlers hear of it.
    save();
    _dispatcher.dispatch([item, &payload](StoreEventHandler* h) { h->onItemPurchased(item, payload); });
    return true;
}

// Compares price and balance only. An owned lifetime good can still count as affordable; canBuy
// answers that part.
bool StoreInventory::canAfford(const std::string& itemId) {
    ensureLoaded();
    VirtualItem* found = _info.getItemByItemId(itemId);
    if (!found || found->getKind() == VirtualItem::Kind::CURRENCY) return false;
    PurchaseType* purchaseType = static_cast<PurchasableVirtualItem*>(found)->getPurchaseType();
    if (!purchaseType || purchaseType->getKind() != PurchaseType::Kind::VIRTUAL_ITEM) return false;
    auto* price = static_cast<PurchaseWithVirtualItem*>(purchaseType);
    // An unknown id has balance 0, which would cover a price of 0, so the look-up must also find
    // the payment item.
    return getItemBalance(price->getItemId()) >= price->getAmount() &&
           _info.getItemByItemId(price->getItemId()) != nullptr;
}

// Does not look at the price, so buyItem can still refuse for lack of funds after a true result.
bool StoreInventory::canBuy(const std::string& itemId) {
    ensureLoaded();
    VirtualItem* found = _info.getItemByItemId(itemId);
    if (!found || found->getKind() == VirtualItem::Kind::CURRENCY) return false;
    if (!static_cast<PurchasableVirtualItem*>(found)->isPurchasable()) return false;
    return !(isLifetime(found) && storedBalance(itemId) >= 1);
}

bool StoreInventory::equipVirtualGood(const std::string& itemId, std::string* error) {
    ensureLoaded();
    VirtualItem* found = knownItem(itemId, error);
    if (!found) return false;
    if (found->getKind() != VirtualItem::Kind::EQUIPPABLE_GOOD) {
        return fail(error, "\"" + itemId + "\" is not an equippable good");
    }
    auto* good = static_cast<EquippableGood*>(found);
    if (storedBalance(itemId) < 1) return fail(error, "\"" + itemId + "\" is not owned and cannot be equipped");
    // Equipping again succeeds without an event or a write.
    if (_equipped.count(itemId)) return true;

    if (good->getEquippingModel() != EquippableGood::EquippingModel::LOCAL) {
        VirtualCategory* category = good->getEquippingModel() == EquippableGood::EquippingModel::CATEGORY
                                        ? _info.getCategoryForVirtualGood(itemId)
                                        : nullptr;
        // Iterates over a copy because unequip erases from the set, and its handlers may change
        // the set as well.
        const std::vector<std::string> equipped(_equipped.begin(), _equipped.end());
        for (const std::string& otherId : equipped) {
            VirtualItem* other = _info.getItemByItemId(otherId);
            // With the CATEGORY model, goods outside the category keep their flag. If the category
            // lists a and b while a and c are equipped, equipping b unequips a and leaves c. A
            // good that no category lists unequips nothing.
            if (good->getEquippingModel() == EquippableGood::EquippingModel::CATEGORY &&
                (!category || !category->contains(otherId))) {
                continue;
            }
            if (other && other->getKind() == VirtualItem::Kind::EQUIPPABLE_GOOD) {
                unequip(static_cast<EquippableGood*>(other));
            } else {
                // The id is unknown or no longer an equippable good, so there is no object to pass
                // to onGoodUnEquipped and the flag goes without an event.
                _equipped.erase(otherId);
            }
        }
    }
    RetainGuard keepGood(good);
    // Inserted after the others were cleared and before the event, so handlers hear the unequips
    // first and then find this good equipped.
    _equipped.insert(itemId);
    save();
    _dispatcher.dispatch([good](StoreEventHandler* h) { h->onGoodEquipped(good); });
    return true;
}

bool StoreInventory::unEquipVirtualGood(const std::string& itemId, std::string* error) {
    ensureLoaded();
    VirtualItem* found = knownItem(itemId, error);
    if (!found) return false;
    if (found->getKind() != VirtualItem::Kind::EQUIPPABLE_GOOD) {
        return fail(error, "\"" + itemId + "\" is not an equippable good");
    }
    if (!_equipped.count(itemId)) return true;
    unequip(static_cast<EquippableGood*>(found));
    save();
    return true;
}

bool StoreInventory::isVirtualGoodEquipped(const std::string& itemId) {
    ensureLoaded();
    VirtualItem* found = _info.getItemByItemId(itemId);
    // A flag can outlast its item in the catalogue; such an id is reported as not equipped
    // although the flag is still stored.
    return found && found->getKind() == VirtualItem::Kind::EQUIPPABLE_GOOD && _equipped.count(itemId) > 0;
}

void StoreInventory::refreshLocalInventory() {
    ensureLoaded();
    // Flags of ids the catalogue does not know are kept: a later catalogue may bring them back.
    for (auto it = _equipped.begin(); it != _equipped.end();) {
        VirtualItem* item = _info.getItemByItemId(*it);
        bool stale = item && (item->getKind() != VirtualItem::Kind::EQUIPPABLE_GOOD || storedBalance(*it) < 1);
        // erase returns the iterator after the removed one, which keeps the loop valid. The flags
        // are dropped without an unequip event.
        it = stale ? _equipped.erase(it) : std::next(it);
    }
    save();
}

bool StoreInventory::save() {
    // Without this, a save made before anything was read would replace the stored file with empty
    // maps.
    ensureLoaded();
    engine::ValueMap balances;
    // Writes every stored id, including those the current catalogue lacks, so their balances are
    // there when a later catalogue brings them back.
    for (const auto& entry : _balances) balances[entry.first] = engine::Value(entry.second);
    engine::ValueVector equipped;
    for (const std::string& itemId : _equipped) equipped.emplace_back(itemId);
    engine::ValueMap root;
    root[kBalancesKey] = engine::Value(std::move(balances));
    root[kEquippedKey] = engine::Value(std::move(equipped));
    if (!engine::FileUtils::getInstance()->writeValueMapToFile(root, inventoryPath())) {
        StoreLog::logError(kTag, "could not write the inventory file; balances are kept in memory");
        return false;
    }
    return true;
}

void StoreInventory::ensureLoaded() {
    if (_loaded) return;
    // Set before loading and whatever the outcome, so an unreadable file is dealt with once and
    // not on every call.
    _loaded = true;
    load();
}

void StoreInventory::load() {
    _balances.clear();
    _equipped.clear();
    auto* files = engine::FileUtils::getInstance();
    const std::string path = inventoryPath();
    if (!files->isFileExist(path)) return;

    const std::string text = files->getStringFromFile(path);
    engine::Value root;
    std::string reason;
    // A file that parses but has something other than a map at its root counts as unreadable too.
    if (!engine::Plist::parse(text.data(), text.size(), root, reason) || root.getType() != engine::Value::Type::MAP) {
        // Keep the unreadable file aside instead of overwriting it with the next save.
        const std::string aside = path + ".corrupt";
        files->renameFile(path, aside);
        StoreLog::logError(kTag, "the inventory file is unreadable (" + reason + "); moved to " + aside +
                                     " and starting empty");
        return;
    }
    const engine::ValueMap& map = root.asValueMap();
    for (const auto& entry : engine::valueForKey(map, kBalancesKey).asValueMap()) {
        const engine::Value& value = entry.second;
        // One bad entry, such as -5 or a text, costs only that item its balance; the rest still
        // load.
        if (value.getType() != engine::Value::Type::INTEGER || value.asInt() < 0) {
            StoreLog::logError(kTag, "skipping the stored balance of \"" + entry.first + "\": not a count");
            continue;
        }
        _balances[entry.first] = value.asInt();
    }
    // Ids are not checked against the catalogue or the balances here; refreshLocalInventory does
    // that.
    for (const engine::Value& value : engine::valueForKey(map, kEquippedKey).asValueVector()) {
        if (value.getType() == engine::Value::Type::STRING && !value.asString().empty()) {
            _equipped.insert(value.asString());
        }
    }
}

// Returns false in every case, so a caller can log, report and refuse in one return statement.
// `error` is left alone when a call succeeds.
bool StoreInventory::fail(std::string* error, const std::string& message) {
    StoreLog::logError(kTag, message);
    if (error) *error = message;
    return false;
}

VirtualItem* StoreInventory::knownItem(const std::string& itemId, std::string* error) {
    VirtualItem* item = _info.getItemByItemId(itemId);
    if (!item) fail(error, "unknown item id \"" + itemId + "\"");
    return item;
}

int StoreInventory::storedBalance(const std::string& itemId) const {
    // Uses find because operator[] would add a zero entry for every id asked about, and save would
    // then write it.
    auto found = _balances.find(itemId);
    return found == _balances.end() ? 0 : found->second;
}

int StoreInventory::balanceOf(const VirtualItem* item) const {
    const int stored = storedBalance(item->getItemId());
    // A file may hold more of a good that was a consumable when it was written: owned is once.
    return isLifetime(item) ? std::min(stored, 1) : stored;
}

bool StoreInventory::resolveTarget(VirtualItem* item, long long units, VirtualItem*& target, long long& amount,
                                   std::string* error) {
    std::string contentId;
    long long perPack = 1;
    if (item->getKind() == VirtualItem::Kind::CURRENCY_PACK) {
        auto* pack = static_cast<VirtualCurrencyPack*>(item);
        contentId = pack->getCurrencyItemId();
        perPack = pack->getCurrencyAmount();
    } else if (item->getKind() == VirtualItem::Kind::SINGLE_USE_PACK) {
        auto* pack = static_cast<SingleUsePackGood*>(item);
        contentId = pack->getGoodItemId();
        perPack = pack->getGoodAmount();
    } else {
        target = item;
        amount = units;
        return true;
    }
    target = _info.getItemByItemId(contentId);
    // Contents are resolved one level deep: a pack that holds another pack is refused.
    if (!target || isPack(target)) {
        return fail(error, "pack \"" + item->getItemId() + "\" holds \"" + contentId + "\", which the catalogue lacks");
    }
    // Both factors start as int, so the product fits in 64 bits; 3 packs of 500 give 1500. Callers
    // check the resulting balance against the int range.
    amount = units * perPack;
    return true;
}

// Expects a balance already checked and capped by the caller, and an item that is not a pack. The
// caller must save afterwards.
void StoreInventory::applyBalance(VirtualItem* item, int balance, bool notify) {
    RetainGuard keepItem(item);
    // Read through balanceOf so that the reported change follows the lifetime rule. If a file
    // holds 3 of a lifetime good, it counts as 1, and setting it to 1 reports a change of 0.
    const int before = balanceOf(item);
    _balances[item->getItemId()] = balance;
    const int added = balance - before;
    if (notify) {
        if (item->getKind() == VirtualItem::Kind::CURRENCY) {
            auto* currency = static_cast<VirtualCurrency*>(item);
            _dispatcher.dispatch(
                [=](StoreEventHandler* h) { h->onCurrencyBalanceChanged(currency, balance, added); });
        } else {
            // Packs are refused or resolved before this point, so whatever is not a currency is a
            // good.
            auto* good = static_cast<VirtualGood*>(item);
            _dispatcher.dispatch([=](StoreEventHandler* h) { h->onGoodBalanceChanged(good, balance, added); });
        }
    }
    // Runs after the balance event, so handlers hear that the good is gone before they hear that
    // it was unequipped.
    if (balance == 0 && item->getKind() == VirtualItem::Kind::EQUIPPABLE_GOOD && _equipped.count(item->getItemId())) {
        unequip(static_cast<EquippableGood*>(item));
    }
}

void StoreInventory::unequip(EquippableGood* good) {
    RetainGuard keepGood(good);
    // Erased before the event, so a handler that asks isVirtualGoodEquipped gets false. The write
    // is left to the calling method.
    _equipped.erase(good->getItemId());
    _dispatcher.dispatch([good](StoreEventHandler* h) { h->onGoodUnEquipped(good); });
}

}  // namespace store
