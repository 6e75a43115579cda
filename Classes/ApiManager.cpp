#include "ApiManager.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>

#include "Constants.h"
#include "GameConfig.h"
#include "NativeManager.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpResponse.h"
#include "plugins/FacebookAgent.h"
#include "rapidjson/document.h"
#include "store/StoreInfo.h"
#include "store/StoreInventory.h"
#include "store/VirtualGood.h"
#include "store/VirtualItem.h"

namespace {

const char* const kAccessTokenKey = "PennivoUDApiAccessToken";
const char* const kRefreshTokenKey = "PennivoUDApiRefreshToken";
const char* const kUserIdKey = "PennivoUDApiUserId";
const char* const kProductsDateKey = "PennivoUDProductsDateKey";
const char* const kChipsItemId = "currency_chips";
// User data member holding the session a request was made in.
const char* const kSessionKey = "session";

// Grows with each ApiManager built, so an answer meant for a destroyed instance cannot match a new
// one, even at the same address.
uint64_t g_nextInstanceSerial = 1;

}  // namespace

ApiManager* ApiManager::iInstance = nullptr;

ApiManager::ApiManager() : _instanceSerial(g_nextInstanceSerial++) { user.reserve(10); }

ApiManager* ApiManager::getInstance() {
    if (!iInstance) {
        // The pointer is set before loadData runs, so a getInstance call made during loading would
        // get this object and not build a second one.
        iInstance = new ApiManager();
        iInstance->loadData();
    }
    return iInstance;
}

void ApiManager::destroyInstance() {
    if (!iInstance) return;
    // The waiting requests are retained raw pointers, which the vector's own destructor would not
    // release.
    iInstance->dropPendingRequests();
    delete iInstance;
    iInstance = nullptr;
}

void ApiManager::loadData() {
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    apiAccessToken = settings->getStringForKey(kAccessTokenKey, "");
    apiRefreshToken = settings->getStringForKey(kRefreshTokenKey, "");
    apiUserId = settings->getIntegerForKey(kUserIdKey, 0);
    lastProductsFetch = settings->getDoubleForKey(kProductsDateKey, 0.0);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string userFile = files->getWritablePath() + kUserSaveFileName;
    // Without the file the map keeps what it already holds.
    if (files->isFileExist(userFile)) user = files->getValueMapFromFile(userFile);
}

void ApiManager::saveData() {
    recordCall("saveData()");
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setStringForKey(kAccessTokenKey, apiAccessToken);
    settings->setStringForKey(kRefreshTokenKey, apiRefreshToken);
    settings->setIntegerForKey(kUserIdKey, apiUserId);
    settings->setDoubleForKey(kProductsDateKey, lastProductsFetch);

    store::VirtualItem* chips = store::StoreInfo::getInstance()->getItemByItemId(kChipsItemId);
    if (chips) chips->save();

    // The id is -1 after a log-out, which clears the host's push id; an id of 42 is handed over as
    // the text "42".
    if (apiUserId < 0) {
        NativeManager::setPNSUserId("");
    } else {
        NativeManager::setPNSUserId(format("%i", apiUserId).c_str());
    }

    engine::FileUtils* files = engine::FileUtils::getInstance();
    // A failed profile write is only logged, so the tokens and user id set above are still
    // flushed.
    if (!files->writeValueMapToFile(user, files->getWritablePath() + kUserSaveFileName)) {
        engine::log("api: the profile could not be written to %s", kUserSaveFileName);
    }
    settings->flush();
}

void ApiManager::loadScore() {
    recordCall("loadScore()");
    userChips = isLoggedIn() ? store::StoreInventory::getInstance()->getItemBalance(kChipsItemId) : 0;
}

void ApiManager::addDelegate(ApiManagerDelegate* delegate) {
    delegates.push_back(delegate);
    // Both vectors must grow and shrink together: index i in one is the same registration as index
    // i in the other.
    _delegateSerials.push_back(_nextDelegateSerial++);
}

void ApiManager::removeDelegate(ApiManagerDelegate* delegate) {
    // Walks backwards because an erase shifts only the later entries, which are already checked.
    // With 3 entries i is 2, 1, 0; an empty list ends the loop at once.
    for (size_t i = delegates.size(); i-- > 0;) {
        if (delegates[i] == delegate) {
            delegates.erase(delegates.begin() + static_cast<long>(i));
            _delegateSerials.erase(_delegateSerials.begin() + static_cast<long>(i));
        }
    }
}

void ApiManager::logOut() {
    recordCall("logOut()");
    engine::log("api: log-out");
    // The session ends first: answers of its requests that are still on their way are dropped.
    endSessionRequests();

    // The session is dropped, and with it what the client kept of the user.
    apiAccessToken.clear();
    apiRefreshToken.clear();
    apiUserId = -1;
    forgetUser();
    // The next log-in screen must not sign the next player into this player's Facebook account.
    plugin::FacebookAgent* facebook = plugin::FacebookAgent::getInstance();
    if (facebook->isLoggedIn()) facebook->logout();
    // The signed-out state is saved; every delegate hears of the log-out.
    saveData();
    tellDelegates([](ApiManagerDelegate* delegate) { delegate->didLogOut(); });
}

void ApiManager::forgetUser() {
    // The profile in memory and on disk, and the games cache.
    user.clear();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string writable = files->getWritablePath();
    if (files->isFileExist(writable + kUserSaveFileName)) files->removeFile(writable + kUserSaveFileName);
    if (files->isFileExist(writable + kGameListSaveFileName)) files->removeFile(writable + kGameListSaveFileName);
    // The chosen coin goes back to the default one, and the lists are fetched afresh by the next player.
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setStringForKey(kUDSelectedCoin, kIAPCoinDefault);
    // The products time stays: the catalogue does not belong to the user.
    lastPurchasesFetch = 0;
    lastGamesFetch = 0;
    lastRankingFetch = 0;
    // Ads show again.
    settings->setBoolForKey(kUDUserHasAds, true);
    // Every good starts from nothing but the default coin.
    store::StoreInfo* info = store::StoreInfo::getInstance();
    // A copy: balance events fire inside the resets and may touch the catalogue.
    std::vector<store::VirtualGood*> goods = info->getGoods();
    for (store::VirtualGood* good : goods) {
        if (good) good->resetBalance(0, true);
    }
    store::VirtualItem* coin = info->getItemByItemId(kIAPCoinDefault);
    if (coin) {
        coin->resetBalance(1, true);
        coin->save();
    }
    // The chips are the user's as much as the goods: nobody signed out holds any.
    userChips = 0;
    store::VirtualItem* chips = info->getItemByItemId(kChipsItemId);
    if (chips) {
        chips->resetBalance(0, true);
        chips->save();
    }
    store::StoreInventory::getInstance()->refreshLocalInventory();
}

void ApiManager::endSessionRequests() {
    // A request stamped 3 fails isCurrentSession once the serial is 4, so its late answer can be
    // told apart.
    ++_sessionSerial;
    dropPendingRequests();
    cancelSessionLists();
}

engine::network::HttpRequest* ApiManager::newRequest(engine::network::HttpRequest::Type method, const std::string& url,
                                                     const std::string& tag, bool authorised, engine::ValueMap userData,
                                                     AnswerHandler handler) {
    auto* request = new engine::network::HttpRequest();
    request->setRequestType(method);
    request->setUrl(url);
    std::vector<std::string> headers{"Content-Type: application/json"};
    // The token is copied into the header here, so a request replayed after a refresh needs this
    // header replaced.
    if (authorised) headers.push_back(format("Authorization: %s %s", "Bearer", apiAccessToken.c_str()));
    request->setHeaders(headers);
    request->setTag(tag);
    // Written after the caller's data is taken over, so it replaces a "session" entry the caller
    // may have put in.
    userData[kSessionKey] = engine::Value(_sessionSerial);
    request->setUserData(engine::Value(std::move(userData)));
    // The serial is captured instead of `this`, which would dangle if the answer came after
    // destroyInstance.
    const uint64_t instance = _instanceSerial;
    request->setResponseCallback(
        [instance, handler](engine::network::HttpClient* client, engine::network::HttpResponse* response) {
            // The answer belongs to the instance that asked; a later one (tests) ignores it.
            if (iInstance && iInstance->_instanceSerial == instance) (iInstance->*handler)(client, response);
        });
    return request;
}

void ApiManager::sendRequest(engine::network::HttpRequest* request, int timeoutSeconds, const char* startLine) {
    if (!kBaseApiUrl || !*kBaseApiUrl) {
        // Without a back end nothing is sent; the caller hears the failure a lost answer gives.
        if (!_offlineNoticeGiven) {
            engine::log("api: the settings name no back-end address (\"apiBaseUrl\"); the game runs offline and "
                        "sends no request");
            _offlineNoticeGiven = true;
        }
        failWithoutSending(request);
        return;
    }
    engine::network::HttpClient* client = engine::network::HttpClient::getInstance();
    client->setTimeoutForConnect(timeoutSeconds);
    client->setTimeoutForRead(timeoutSeconds);
    client->setMaxBodySize(GameConfig::getInstance()->getMaxAnswerBytes());
    client->send(request);
    request->release();
    if (startLine) engine::log("%s", startLine);
}

void ApiManager::failWithoutSending(engine::network::HttpRequest* request) {
    engine::Scheduler* scheduler = engine::network::HttpClient::getInstance()->getScheduler();
    if (!scheduler) scheduler = engine::Director::getInstance()->getScheduler();
    if (!scheduler) {
        request->release();
        return;
    }
    // On a later frame, through the queue the answers use; the request's own callback answers
    // only the client that made it. The reference goes with the queued function, so a queue
    // dropped unrun (the engine reset) still lets go of the request.
    std::shared_ptr<engine::network::HttpRequest> held(request,
                                                        [](engine::network::HttpRequest* r) { r->release(); });
    scheduler->performFunctionInMainThread([held]() {
        auto* failed = new engine::network::HttpResponse(held.get());
        const engine::network::HttpRequest::ResponseCallback& callback = held->getResponseCallback();
        if (callback) callback(nullptr, failed);
        failed->release();
    });
}

std::string ApiManager::bodyForLog(const std::string& body) {
    constexpr size_t kLoggedBytes = 4096;
    if (body.size() <= kLoggedBytes) return body;
    // A body of 5000 bytes becomes its first 4096 followed by "... (5000 bytes)". The cut counts
    // bytes, so it may split a multi-byte character.
    return body.substr(0, kLoggedBytes) + format("... (%zu bytes)", body.size());
}

const engine::Value& ApiManager::userDataValue(const engine::network::HttpRequest* request, const char* key) {
    if (!request) return engine::Value::Null;
    return engine::valueForKey(request->getUserData().asValueMap(), key);
}

bool ApiManager::isCurrentSession(const engine::network::HttpRequest* request) const {
    const engine::Value& session = userDataValue(request, kSessionKey);
    // The type is tested too because the serial starts at 0: a missing value that reads as 0 would
    // otherwise pass for the first session.
    return session.getType() == engine::Value::Type::INTEGER && session.asInt() == _sessionSerial;
}

bool ApiManager::hasAnswer(const engine::network::HttpResponse* response) {
    return response && response->isSucceed();
}

bool ApiManager::isInvalidGrant(const std::string& body) {
    std::string path;
    return firstErrorText(body, "path", path) && path == "invalid_grant";
}

bool ApiManager::firstErrorText(const std::string& body, const char* name, std::string& text) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(body.c_str(), body.size());
    if (document.HasParseError() || !document.IsObject()) return false;
    auto errors = document.FindMember("_errors");
    if (errors == document.MemberEnd() || !errors->value.IsArray() || errors->value.Empty()) return false;
    const rapidjson::Value& first = errors->value[0];
    if (!first.IsObject()) return false;
    auto member = first.FindMember(name);
    if (member == first.MemberEnd() || !member->value.IsString()) return false;
    text.assign(member->value.GetString(), member->value.GetStringLength());
    return true;
}

std::string ApiManager::escapeJson(const std::string& text) {
    // rapidjson writes the text as a JSON string; the template supplies the quotes around it.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    // Cuts off the writer's own quotes: a"b is written as 6 bytes, "a\"b", and the 4 bytes from
    // offset 1 are a\"b.
    return std::string(buffer.GetString() + 1, buffer.GetSize() - 2);
}

std::string ApiManager::format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // second pass.
    va_list copy;
    va_copy(copy, args);
    int size = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (size > 0) {
        // One extra byte takes the terminating zero that vsnprintf writes and is cut off again
        // below: "%i" with 42 measures 2, gets 3 and ends at 2. A measured size of 0 or an error
        // gives an empty text.
        out.resize(static_cast<size_t>(size) + 1);
        std::vsnprintf(&out[0], out.size(), fmt, args);
        out.resize(static_cast<size_t>(size));
    }
    va_end(args);
    return out;
}

void ApiManager::tellDelegates(const std::function<void(ApiManagerDelegate*)>& callback) {
    // The walk goes over a snapshot; an entry is called only while its registration lives,
    // so a delegate that removed itself (or was removed) inside a callback is not called again.
    const std::vector<ApiManagerDelegate*> snapshot = delegates;
    const std::vector<uint64_t> serials = _delegateSerials;
    for (size_t i = 0; i < snapshot.size(); ++i) {
        if (!snapshot[i]) continue;
        // Compares serials and not pointers: a delegate that removes and re-adds itself during the
        // walk gets a new serial, so its old entry is skipped and the new one waits for the next
        // event.
        if (std::find(_delegateSerials.begin(), _delegateSerials.end(), serials[i]) == _delegateSerials.end()) continue;
        callback(snapshot[i]);
    }
}

void ApiManager::recordCall(const std::string& call) { _callLog.push_back(call); }

void ApiManager::recordPageCall(const char* name, int page, bool force) {
    recordCall(std::string(name) + "(" + std::to_string(page) + ", " + (force ? "true" : "false") + ")");
}
