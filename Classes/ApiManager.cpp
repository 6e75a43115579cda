#include "ApiManager.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"
#include "store/StoreInfo.h"
#include "store/StoreInventory.h"

namespace {

const char* const kAccessTokenKey = "PennivoUDApiAccessToken";
const char* const kRefreshTokenKey = "PennivoUDApiRefreshToken";
const char* const kUserIdKey = "PennivoUDApiUserId";

ApiManager* g_instance = nullptr;

}  // namespace

ApiManager* ApiManager::getInstance() {
    if (!g_instance) {
        g_instance = new ApiManager();
        g_instance->loadData();
    }
    return g_instance;
}

void ApiManager::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

void ApiManager::loadData() {
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    _apiAccessToken = settings->getStringForKey(kAccessTokenKey, "");
    _apiRefreshToken = settings->getStringForKey(kRefreshTokenKey, "");
    _apiUserId = settings->getIntegerForKey(kUserIdKey, 0);
}

void ApiManager::saveData() {
    recordCall("saveData()");
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setStringForKey(kAccessTokenKey, _apiAccessToken);
    settings->setStringForKey(kRefreshTokenKey, _apiRefreshToken);
    settings->setIntegerForKey(kUserIdKey, _apiUserId);
    settings->flush();
}

void ApiManager::loadScore() {
    recordCall("loadScore()");
    _userChips = isLoggedIn() ? store::StoreInventory::getInstance()->getItemBalance("currency_chips") : 0;
}

void ApiManager::addDelegate(ApiManagerDelegate* delegate) { _delegates.push_back(delegate); }

void ApiManager::removeDelegate(ApiManagerDelegate* delegate) {
    _delegates.erase(std::remove(_delegates.begin(), _delegates.end(), delegate), _delegates.end());
}

void ApiManager::getUserInfo() {
    recordCall("getUserInfo()");
    engine::log("api: GET USER INFO is not sent yet");
}

void ApiManager::getGames(int page, bool force) { recordPageCall("getGames", page, force); }
void ApiManager::getPurchases(int page, bool force) { recordPageCall("getPurchases", page, force); }
void ApiManager::getProducts(int page, bool force) { recordPageCall("getProducts", page, force); }
void ApiManager::getRanking(int page, bool force) { recordPageCall("getRanking", page, force); }

void ApiManager::recordCall(const std::string& call) { _callLog.push_back(call); }

void ApiManager::recordPageCall(const char* name, int page, bool force) {
    recordCall(std::string(name) + "(" + std::to_string(page) + ", " + (force ? "true" : "false") + ")");
    engine::log("api: %s page %i is not sent yet", name, page);
}
