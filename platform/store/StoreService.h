#pragma once

#include <string>

#include "engine/base/Value.h"
#include "store/StoreEventDispatcher.h"
#include "store/StoreInfo.h"
#include "store/StoreInventory.h"

namespace store {

class StoreAssets;

/// The in-app store: its set-up (common parameters, the online and store services, the
/// catalogue) and the objects behind StoreInfo, StoreInventory and the event dispatcher.
///
/// An offline stand-in: the online service only records that it was started, purchases with
/// a virtual item are settled locally, market purchases are refused. Common parameters and
/// keys are kept in memory only, never logged or written. Main thread only.
class StoreService {
public:
    /// The process-wide store, created on first use.
    static StoreService* getInstance();
    /// Destroys the store (the inventory file stays); the next getInstance starts afresh and
    /// reads the balances back, as after a restart of the game.
    static void destroyInstance();

    /// The parameters the game passes before starting (for example {"customSecret": …}).
    void setCommonParams(const engine::ValueMap& params);
    /// True when a common parameter of that name was given (its value is never exposed).
    bool hasCommonParam(const std::string& key) const;

    /// Starts the online service with the game and environment keys; false when either is empty.
    bool startOnlineService(const std::string& gameKey, const std::string& environmentKey);
    bool isOnlineServiceStarted() const { return _onlineStarted; }

    /// Starts the store with the game's catalogue (a second start replaces the catalogue).
    /// False, changing nothing, when `assets` is null.
    bool startStoreService(StoreAssets* assets);
    /// Puts a fresh catalogue in place of the current one; balances and equipped goods stay.
    /// Starts the store when it was not started. False, changing nothing, when `assets` is null.
    bool replaceAssets(StoreAssets* assets);
    bool isStoreServiceStarted() const { return _storeStarted; }

    StoreInfo* getStoreInfo() { return &_info; }
    StoreInventory* getInventory() { return &_inventory; }
    StoreEventDispatcher* getEventDispatcher() { return &_dispatcher; }

    StoreService(const StoreService&) = delete;
    StoreService& operator=(const StoreService&) = delete;

private:
    StoreService();
    ~StoreService();

    engine::ValueMap _commonParams;
    std::string _gameKey;
    std::string _environmentKey;
    bool _onlineStarted = false;
    bool _storeStarted = false;
    StoreEventDispatcher _dispatcher;
    StoreInfo _info;
    StoreInventory _inventory;
};

}  // namespace store
