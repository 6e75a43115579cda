/*
 * Owns the single store object and wires the catalogue, the inventory and the event dispatcher
 * together. Starting the store fills the catalogue first and then lets the inventory adjust to it.
 */
#include "store/StoreService.h"

#include "store/StoreAssets.h"
#include "store/StoreLog.h"

namespace store {

namespace {

const char* const kTag = "StoreService";
StoreService* s_instance = nullptr;

}  // namespace

StoreService* StoreService::getInstance() {
    if (!s_instance) s_instance = new StoreService();
    return s_instance;
}

// Pointers obtained from the getters die with the store. Calling this with no store is harmless,
// as deleting null does nothing.
void StoreService::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

// The inventory keeps references to the other two members, which are declared before it and so are
// built earlier and destroyed later.
StoreService::StoreService() : _inventory(_info, _dispatcher) {}

StoreService::~StoreService() = default;

void StoreService::setCommonParams(const engine::ValueMap& params) {
    _commonParams = params;
    StoreLog::logDebug(kTag, "common parameters set (" + std::to_string(params.size()) + " entries)");
}

bool StoreService::hasCommonParam(const std::string& key) const {
    return _commonParams.count(key) > 0;
}

bool StoreService::startOnlineService(const std::string& gameKey, const std::string& environmentKey) {
    if (gameKey.empty() || environmentKey.empty()) {
        StoreLog::logError(kTag, "the online service needs a game key and an environment key");
        return false;
    }
    _gameKey = gameKey;
    _environmentKey = environmentKey;
    _onlineStarted = true;
    StoreLog::logDebug(kTag, "online service started (offline stand-in)");
    return true;
}

bool StoreService::startStoreService(StoreAssets* assets) {
    if (!assets) {
        StoreLog::logError(kTag, "the store service needs assets");
        return false;
    }
    _info.setStoreAssets(*assets);
    _storeStarted = true;
    // Must follow setStoreAssets, since equipped flags are checked against the catalogue just
    // installed.
    _inventory.refreshLocalInventory();
    StoreLog::logDebug(kTag, "store started with catalogue version " + std::to_string(assets->getVersion()) + " (" +
                                 std::to_string(_info.getGoods().size()) + " goods)");
    return true;
}

bool StoreService::replaceAssets(StoreAssets* assets) {
    return startStoreService(assets);
}

}  // namespace store
