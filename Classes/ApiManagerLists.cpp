// The paged lists of the back-end client: purchases, leaderboard, products and games. Each
// answer is copied on the main thread and parsed on a detached worker that touches no client
// state; the converted page comes back through the scheduler's main-thread queue, where it is
// filed, the next page is asked for and, after the last page, the cache file is written.
#include "ApiManager.h"

#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "Constants.h"
#include "STValueMapFromJSON.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpResponse.h"
#include "store/StoreInfo.h"
#include "store/StoreInventory.h"
#include "store/VirtualGood.h"
#include "store/VirtualItem.h"

namespace {

// What differs between the four lists, indexed by ApiManager::ListKind.
struct ListSpec {
    const char* tag;
    const char* pathFormat;
    // The path holds the user id before the page.
    bool userInPath;
    bool authorised;
    // Nothing is sent while the user id is below 1.
    bool needsUserId;
    double throttleSeconds;
    const char* startLine;
    // The response line, followed by ": <body>" where the line carries the body.
    const char* responseLine;
    bool responseLineHasBody;
    const char* succeedLine;
    const char* finishLine;
    // A 401 with "invalid_grant" refreshes the token and sends the page again.
    bool refreshesOnInvalidGrant;
};

const ListSpec kListSpecs[] = {
    {"getPurchases", "%s/users/%i/purchases?p=%i", true, true, true, 5.0, "STARTING GET PURCHASES",
     "RESPONSE GET PURCHASES", true, "SUCCEED GET PURCHASES", "DID FINISH PARSE PURCHASES", true},
    {"getRanking", "%s/leaderboard?p=%i", false, false, true, 300.0, "STARTING GET RANKING", "RESPONSE GET RANKING",
     false, "SUCCEED GET RANKING", "DID FINISH PARSE RANKING", true},
    {"getProducts", "%s/products?p=%i", false, false, false, 3600.0, "STARTING GET PRODUCTS",
     "RESPONSE GET PRODUCTS", true, "SUCCEED GET PRODUCTS", "DID FINISH PARSE PRODUCTS", false},
    {"getGames", "%s/users/%i/games?p=%i", true, true, false, 300.0, "STARTING GET GAMES", "RESPONSE GET GAMES",
     true, "SUCCEED GET GAMES", "DID FINISH PARSE GAMES", true},
};

// Seven days in seconds: older games end the paging of the games list.
const double kGamesCutOffSeconds = 604800.0;
const char* const kPageKey = "page";
const char* const kRunKey = "run";

// The live list workers, so that tests and shutdown can wait for them. The lock and the signal
// are never destroyed: a detached worker may still end while the program's statics are.
std::mutex& workersMutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}
std::condition_variable& workersDone() {
    static auto* done = new std::condition_variable();
    return *done;
}
int g_liveWorkers = 0;

void workerStarted() {
    std::lock_guard<std::mutex> lock(workersMutex());
    ++g_liveWorkers;
}

void workerEnded() {
    std::lock_guard<std::mutex> lock(workersMutex());
    --g_liveWorkers;
    workersDone().notify_all();
}

double nowSeconds() { return static_cast<double>(engine::Clock::wallSeconds()); }

// True (with a log line) when a run of the list `tag` that has taken `entries` entries over
// `page` pages and names a next page has reached the limit of one run.
bool reachesListLimit(const char* tag, size_t entries, int page) {
    if (page < ApiManager::kMaxListPages && entries < ApiManager::kMaxListEntries) return false;
    engine::log("api: %s reached %i pages or %zu entries; no further page is asked for", tag, page, entries);
    return true;
}

}  // namespace

ListPage readListPage(const std::string& body) {
    // The values are built straight from the reader's events (no document first). The entries
    // sit two levels down (the answer's object, its "data" array): the nesting limit counts
    // from there, so each converts as it would on its own.
    ListPage page;
    engine::Value root;
    if (!STValueMapFromJSON::getValueFromJsonString(body, root, 2) || root.getType() != engine::Value::Type::MAP) {
        return page;
    }
    engine::ValueMap& answer = root.asValueMap();
    auto links = answer.find("_links");
    const bool hasNext = links != answer.end() && links->second.getType() == engine::Value::Type::MAP &&
                         links->second.asValueMap().find("next") != links->second.asValueMap().end();
    auto data = answer.find("data");
    if (data != answer.end() && data->second.getType() == engine::Value::Type::VECTOR) {
        page.hasData = true;
        page.isLast = !hasNext;
        page.entries = std::move(data->second.asValueVector());
    }
    return page;
}

bool ApiManager::waitForListWorkers(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(workersMutex());
    return workersDone().wait_for(lock, timeout, [] { return g_liveWorkers == 0; });
}

void ApiManager::getPurchases(int page, bool force) { requestListPage(ListKind::Purchases, page, force); }
void ApiManager::getRanking(int page, bool force) { requestListPage(ListKind::Ranking, page, force); }
void ApiManager::getProducts(int page, bool force) { requestListPage(ListKind::Products, page, force); }
void ApiManager::getGames(int page, bool force) { requestListPage(ListKind::Games, page, force); }

bool ApiManager::hasLocalProducts() const {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    return files->isFileExist(files->getWritablePath() + kProductListSaveFileName);
}

void ApiManager::didCompleteGetPurchases(engine::network::HttpClient* /*client*/,
                                         engine::network::HttpResponse* response) {
    didCompleteListPage(ListKind::Purchases, response);
}

void ApiManager::didCompleteGetRanking(engine::network::HttpClient* /*client*/,
                                       engine::network::HttpResponse* response) {
    didCompleteListPage(ListKind::Ranking, response);
}

void ApiManager::didCompleteGetProducts(engine::network::HttpClient* /*client*/,
                                        engine::network::HttpResponse* response) {
    didCompleteListPage(ListKind::Products, response);
}

void ApiManager::didCompleteGetGames(engine::network::HttpClient* /*client*/,
                                     engine::network::HttpResponse* response) {
    didCompleteListPage(ListKind::Games, response);
}

void ApiManager::requestListPage(ListKind kind, int page, bool force) {
    const ListSpec& spec = kListSpecs[static_cast<int>(kind)];
    recordPageCall(spec.tag, page, force);
    if (page < 1) {
        engine::log("api: %s asked for page %i; pages count from 1", spec.tag, page);
        return;
    }
    // The user's own lists and the leaderboard wait for a signed-in user id.
    if (spec.needsUserId && apiUserId < 1) return;
    // A fresh list is not fetched again unless forced (exactly one throttle later it is).
    // A fetch time after now (the clock was set back since, or the stored time is not one
    // this device made) is no fetch: it would hold the list back until that time.
    const double now = nowSeconds();
    const double fetched = fetchTimeFor(kind);
    if (page == 1 && !force && fetched <= now && fetched + spec.throttleSeconds > now) return;
    // The games time is set when asked, so a failing back end is not asked every visit.
    if (kind == ListKind::Games) lastGamesFetch = now;
    if (page == 1) startListRun(kind);

    // The page's request, tagged with its page and run so a late answer of an older run is dropped.
    const std::string url = spec.userInPath ? format(spec.pathFormat, kBaseApiUrl, apiUserId, page)
                                            : format(spec.pathFormat, kBaseApiUrl, page);
    engine::ValueMap userData;
    userData[kPageKey] = engine::Value(page);
    userData[kRunKey] = engine::Value(_listRuns[static_cast<int>(kind)]);
    AnswerHandler handler = nullptr;
    switch (kind) {
        case ListKind::Purchases: handler = &ApiManager::didCompleteGetPurchases; break;
        case ListKind::Ranking: handler = &ApiManager::didCompleteGetRanking; break;
        case ListKind::Products: handler = &ApiManager::didCompleteGetProducts; break;
        case ListKind::Games: handler = &ApiManager::didCompleteGetGames; break;
    }
    engine::network::HttpRequest* request = newRequest(engine::network::HttpRequest::Type::GET, url, spec.tag,
                                                       spec.authorised, std::move(userData), handler);
    sendRequest(request, 15, spec.startLine);
}

void ApiManager::didCompleteListPage(ListKind kind, engine::network::HttpResponse* response) {
    const ListSpec& spec = kListSpecs[static_cast<int>(kind)];
    engine::network::HttpRequest* request = response ? response->getHttpRequest() : nullptr;
    if (request && request->getTag() != spec.tag) return;
    const int run = userDataValue(request, kRunKey).asInt();
    if (request && run != _listRuns[static_cast<int>(kind)]) {
        engine::log("api: an answer of an earlier %s run is dropped", spec.tag);
        return;
    }
    if (request && spec.authorised && !isCurrentSession(request)) {
        engine::log("api: an answer of an ended session is dropped (%s)", spec.tag);
        return;
    }
    engine::network::HttpClient* http = engine::network::HttpClient::getInstance();
    if (!hasAnswer(response)) {
        // The products' waiters are told anyway: the catalogue is then built from the cache.
        if (kind == ListKind::Products) {
            const uint64_t instance = _instanceSerial;
            http->getScheduler()->performFunctionInMainThread([instance] {
                if (!iInstance || iInstance->_instanceSerial != instance) return;
                iInstance->tellDelegates([](ApiManagerDelegate* delegate) { delegate->didParseProducts(); });
            });
        }
        return;
    }

    const long status = response->getResponseCode();
    // The time of a 200 answer is the fetch time whatever the body holds (games: set at sending).
    if (status == 200 && kind != ListKind::Games) fetchTimeFor(kind) = nowSeconds();

    ListAnswer answer;
    answer.kind = kind;
    answer.status = status;
    answer.body = response->getResponseDataString();
    ListTicket ticket;
    ticket.instance = _instanceSerial;
    ticket.page = userDataValue(request, kPageKey).asInt();
    ticket.run = run;
    request->retain();
    ticket.request = std::shared_ptr<engine::network::HttpRequest>(
        request, [](engine::network::HttpRequest* held) { held->release(); });
    engine::Scheduler* scheduler = http->getScheduler();
    scheduler->retain();

    void (*entry)(ListAnswer, ListTicket, engine::Scheduler*) = nullptr;
    switch (kind) {
        case ListKind::Purchases: entry = &ApiManager::handlePurchasesSuccessInBackground; break;
        case ListKind::Ranking: entry = &ApiManager::handleRankingSuccessInBackground; break;
        case ListKind::Products: entry = &ApiManager::handleProductsSuccessInBackground; break;
        case ListKind::Games: entry = &ApiManager::handleGamesSuccessInBackground; break;
    }
    workerStarted();
    try {
        std::thread([entry, answer = std::move(answer), ticket = std::move(ticket), scheduler]() mutable {
            // The entry's own copies of the answer and the ticket are gone once it returns (the
            // ticket went on to the main thread), so the worker owns nothing when its
            // bookkeeping ends: a wait for the workers really waits for all they hold.
            entry(std::move(answer), std::move(ticket), scheduler);
            scheduler->release();
            workerEnded();
        }).detach();
    } catch (const std::system_error& error) {
        engine::log("api: no worker for %s: %s", spec.tag, error.what());
        workerEnded();
        scheduler->release();
    }
}

void ApiManager::handlePurchasesSuccessInBackground(ListAnswer answer, ListTicket ticket, engine::Scheduler* scheduler) {
    handleListInBackground(std::move(answer), std::move(ticket), scheduler);
}

void ApiManager::handleRankingSuccessInBackground(ListAnswer answer, ListTicket ticket, engine::Scheduler* scheduler) {
    handleListInBackground(std::move(answer), std::move(ticket), scheduler);
}

void ApiManager::handleProductsSuccessInBackground(ListAnswer answer, ListTicket ticket, engine::Scheduler* scheduler) {
    handleListInBackground(std::move(answer), std::move(ticket), scheduler);
}

void ApiManager::handleGamesSuccessInBackground(ListAnswer answer, ListTicket ticket, engine::Scheduler* scheduler) {
    handleListInBackground(std::move(answer), std::move(ticket), scheduler);
}

void ApiManager::handleListInBackground(ListAnswer answer, ListTicket ticket, engine::Scheduler* scheduler) {
    // Off the main thread: only the copied answer is read here; the ticket's request travels
    // back to the main thread untouched.
    const ListSpec& spec = kListSpecs[static_cast<int>(answer.kind)];
    if (spec.responseLineHasBody) {
        engine::log("%s: %s", spec.responseLine, bodyForLog(answer.body).c_str());
    } else {
        engine::log("%s", spec.responseLine);
    }

    ListPage page;
    if (answer.status == 200) {
        engine::log("%s", spec.succeedLine);
        page = readListPage(answer.body);
    } else if (answer.status == 401 && spec.refreshesOnInvalidGrant) {
        page.invalidGrant = isInvalidGrant(answer.body);
    }

    // The ticket goes with the page: the worker keeps no hold on the request, which is let go
    // of on the main thread.
    const ListKind kind = answer.kind;
    scheduler->performFunctionInMainThread(
        [kind, ticket = std::move(ticket), page = std::move(page)]() mutable { finishListAnswer(kind, ticket, page); });
}

void ApiManager::finishListAnswer(ListKind kind, const ListTicket& ticket, ListPage& page) {
    ApiManager* api = iInstance;
    if (api && api->_instanceSerial == ticket.instance) {
        const ListSpec& spec = kListSpecs[static_cast<int>(kind)];
        if (ticket.run != api->_listRuns[static_cast<int>(kind)]) {
            // A newer run started (or the session ended) while this page was parsed.
            engine::log("api: a page of an earlier %s run is dropped", spec.tag);
        } else if (page.invalidGrant) {
            api->queueForRefresh(ticket.request.get());
        } else if (page.hasData) {
            switch (kind) {
                case ListKind::Purchases: api->parsePurchasesList(page.entries, page.isLast, ticket.page); break;
                case ListKind::Ranking: api->parseRankingList(page.entries, page.isLast, ticket.page); break;
                case ListKind::Products: api->parseProductList(page.entries, page.isLast, ticket.page); break;
                case ListKind::Games: api->parseGameList(page.entries, page.isLast, ticket.page); break;
            }
        }
    }
}

namespace {

// Moves every entry that is a non-empty map to the end of `into` (the page is not used again).
void appendMaps(engine::ValueVector& entries, engine::ValueVector& into) {
    into.reserve(into.size() + entries.size());
    for (engine::Value& entry : entries) {
        if (entry.getType() == engine::Value::Type::MAP && !entry.asValueMap().empty()) into.push_back(std::move(entry));
    }
}

// Writes one cache file into the writable directory (a whole new file, or none). The file
// reader keeps what was written, so the screens that read the cache next find it in memory
// and do not read the file again.
void writeCache(engine::ValueMap content, const char* fileName) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->writeValueMapToFileAndKeep(std::move(content), files->getWritablePath() + fileName)) {
        engine::log("api: the cache %s could not be written", fileName);
    }
}

// The last cache write asked for: each write waits for the one before, so the files are
// written in the order their lists finished.
std::mutex g_cacheWritesMutex;
std::shared_future<void> g_lastCacheWrite;

// Writes a cache file off the main thread (turning thousands of entries into a file takes
// many milliseconds), then runs `then` on the main thread.
void writeCacheThen(engine::ValueMap content, const char* fileName, std::function<void()> then) {
    // The main-thread queue the list pages come back through.
    engine::Scheduler* scheduler = engine::network::HttpClient::getInstance()->getScheduler();
    if (!scheduler) scheduler = engine::Director::getInstance()->getScheduler();
    auto done = std::make_shared<std::promise<void>>();
    std::shared_future<void> previous;
    {
        std::lock_guard<std::mutex> lock(g_cacheWritesMutex);
        previous = g_lastCacheWrite;
        g_lastCacheWrite = done->get_future().share();
    }
    scheduler->retain();
    workerStarted();
    auto job = [content = std::move(content), fileName, then = std::move(then), previous, done, scheduler]() mutable {
        if (previous.valid()) previous.wait();
        writeCache(std::move(content), fileName);
        done->set_value();
        scheduler->performFunctionInMainThread(std::move(then));
        scheduler->release();
    };
    auto shared = std::make_shared<decltype(job)>(std::move(job));
    try {
        std::thread([shared]() mutable {
            {
                // The job and all it holds (the whole cache content) go before the bookkeeping ends.
                auto owned = std::move(shared);
                (*owned)();
            }
            workerEnded();
        }).detach();
    } catch (const std::system_error& error) {
        engine::log("api: no worker for the cache %s (%s); written now", fileName, error.what());
        (*shared)();
        workerEnded();
    }
}

}  // namespace

void ApiManager::parsePurchasesList(engine::ValueVector& entries, bool isLast, int page) {
    // An empty page ends the paging: the pages before it are the whole list.
    if (entries.empty()) {
        if (purchases.empty()) return;
        isLast = true;
    }
    appendMaps(entries, purchases);
    if (!isLast && reachesListLimit(kListSpecs[static_cast<int>(ListKind::Purchases)].tag, purchases.size(), page)) {
        // A part of the purchases would take goods away: the goods stay as they are.
        purchases.clear();
        return;
    }
    if (!isLast) {
        getPurchases(page + 1, false);
        return;
    }
    if (_purchasesRunSales != _confirmedSales) {
        // A sale was confirmed after this list was asked for: the list may not hold its good,
        // and rebuilding the goods from it would take that good away. It is asked for again.
        engine::log("api: a purchase was confirmed while the purchases were on their way; they are asked for again");
        getPurchases(1, true);
        return;
    }
    syncPurchasesToStore();
}

void ApiManager::parseRankingList(engine::ValueVector& entries, bool isLast, int page) {
    // An empty page ends the paging: the pages before it are the whole list.
    if (entries.empty()) {
        if (ranking.empty()) return;
        isLast = true;
    }
    appendMaps(entries, ranking);
    if (!isLast && reachesListLimit(kListSpecs[static_cast<int>(ListKind::Ranking)].tag, ranking.size(), page)) {
        isLast = true;
    }
    if (!isLast) {
        getRanking(page + 1, false);
        return;
    }
    engine::log("%s", kListSpecs[static_cast<int>(ListKind::Ranking)].finishLine);
    engine::ValueMap content;
    content["ranking"] = engine::Value(std::move(ranking));
    ranking.clear();
    const uint64_t serial = _instanceSerial;
    writeCacheThen(std::move(content), kRankingSaveFileName, [serial] {
        if (iInstance && iInstance->_instanceSerial == serial)
            iInstance->tellDelegates([](ApiManagerDelegate* delegate) { delegate->didParseRanking(); });
    });
}

void ApiManager::parseProductList(engine::ValueVector& entries, bool isLast, int page) {
    // An empty page ends the paging: the pages before it are the whole list.
    if (entries.empty()) {
        if (products.empty()) return;
        isLast = true;
    }
    appendMaps(entries, products);
    if (!isLast && reachesListLimit(kListSpecs[static_cast<int>(ListKind::Products)].tag, products.size(), page)) {
        // A part of the catalogue would leave goods out of it: the cached catalogue stays.
        products.clear();
        return;
    }
    if (!isLast) {
        getProducts(page + 1, false);
        return;
    }
    engine::log("%s", kListSpecs[static_cast<int>(ListKind::Products)].finishLine);
    engine::ValueMap content;
    content["products"] = engine::Value(std::move(products));
    content["version"] = engine::Value(1);
    products.clear();
    const uint64_t serial = _instanceSerial;
    writeCacheThen(std::move(content), kProductListSaveFileName, [serial] {
        if (iInstance && iInstance->_instanceSerial == serial)
            iInstance->tellDelegates([](ApiManagerDelegate* delegate) { delegate->didParseProducts(); });
    });
}

void ApiManager::parseGameList(engine::ValueVector& entries, bool isLast, int page) {
    // An empty page ends the paging: the pages before it are the whole list. An empty first
    // page is the list of a player without games (the last invitation declined, say): it
    // replaces the cache like any other list, so no game the back end has dropped stays shown.
    if (entries.empty()) isLast = true;
    if (splitGames(entries)) isLast = true;
    if (!isLast && reachesListLimit(kListSpecs[static_cast<int>(ListKind::Games)].tag,
                                    createdGames.size() + invitedGames.size() + pastGames.size(), page)) {
        isLast = true;
    }
    if (!isLast) {
        getGames(page + 1, false);
        return;
    }
    engine::log("%s", kListSpecs[static_cast<int>(ListKind::Games)].finishLine);
    engine::ValueMap content;
    content["created"] = engine::Value(std::move(createdGames));
    content["invited"] = engine::Value(std::move(invitedGames));
    content["past"] = engine::Value(std::move(pastGames));
    createdGames.clear();
    invitedGames.clear();
    pastGames.clear();
    const uint64_t serial = _instanceSerial;
    writeCacheThen(std::move(content), kGameListSaveFileName, [serial] {
        if (iInstance && iInstance->_instanceSerial == serial)
            iInstance->tellDelegates([](ApiManagerDelegate* delegate) { delegate->didParseGames(); });
    });
}

bool ApiManager::splitGames(engine::ValueVector& entries) {
    const double now = nowSeconds();
    bool tooOld = false;
    // Entries are moved, not copied, into their lists: the page is not used afterwards.
    for (engine::Value& entry : entries) {
        if (entry.getType() != engine::Value::Type::MAP) continue;
        const engine::ValueMap& game = entry.asValueMap();
        if (game.empty() || game.find("status") == game.end()) continue;
        // A game older than seven days ends the paging; it is still filed.
        const engine::Value& created = engine::valueForKey(game, "creation_date_unix");
        if (created.isNumber() && created.asDouble() + kGamesCutOffSeconds < now) tooOld = true;

        const std::string status = engine::valueForKey(game, "status").asString();
        if (status == "created") {
            const engine::ValueMap& opponent = engine::valueForKey(game, "opponent").asValueMap();
            if (opponent.empty()) continue;
            const engine::Value& opponentId = engine::valueForKey(opponent, "id");
            if (opponentId.isNumber() && opponentId.asInt() == getApiUserId()) {
                invitedGames.push_back(std::move(entry));
            } else {
                createdGames.push_back(std::move(entry));
            }
        } else if (status == kGameStatusCompleted || status == kGameStatusRejected || status == kGameStatusExpired) {
            pastGames.push_back(std::move(entry));
        }
    }
    return tooOld;
}

void ApiManager::syncPurchasesToStore() {
    store::StoreInfo* info = store::StoreInfo::getInstance();
    store::StoreInventory* inventory = store::StoreInventory::getInstance();
    // Goods start from nothing but the default coin; currencies are not touched.
    std::vector<store::VirtualGood*> goods = info->getGoods();
    for (store::VirtualGood* good : goods) {
        if (good) good->resetBalance(0, true);
    }
    store::VirtualItem* coin = info->getItemByItemId(kIAPCoinDefault);
    if (coin) coin->resetBalance(1, true);
    // Each purchase gives its units of the item its product names; units add up.
    for (const engine::Value& entry : purchases) {
        const engine::ValueMap& purchase = entry.asValueMap();
        if (purchase.find("product") == purchase.end() || purchase.find("consumptions") == purchase.end()) continue;
        const std::string type = engine::valueForKey(engine::valueForKey(purchase, "product").asValueMap(), "type").asString();
        if (type.empty() || !info->getItemByItemId(type)) continue;
        const int units = engine::valueForKey(purchase, "consumptions").asInt();
        inventory->giveItem(type, units);
    }
    // The inventory drops what the player no longer owns.
    engine::log("%s", kListSpecs[static_cast<int>(ListKind::Purchases)].finishLine);
    inventory->refreshLocalInventory();
    purchases.clear();
}

void ApiManager::startListRun(ListKind kind) {
    ++_listRuns[static_cast<int>(kind)];
    switch (kind) {
        case ListKind::Purchases:
            purchases.clear();
            _purchasesRunSales = _confirmedSales;
            break;
        case ListKind::Ranking: ranking.clear(); break;
        case ListKind::Products: products.clear(); break;
        case ListKind::Games:
            createdGames.clear();
            invitedGames.clear();
            pastGames.clear();
            break;
    }
}

void ApiManager::cancelSessionLists() {
    startListRun(ListKind::Purchases);
    startListRun(ListKind::Games);
}

double& ApiManager::fetchTimeFor(ListKind kind) {
    switch (kind) {
        case ListKind::Purchases: return lastPurchasesFetch;
        case ListKind::Ranking: return lastRankingFetch;
        case ListKind::Products: return lastProductsFetch;
        case ListKind::Games: break;
    }
    return lastGamesFetch;
}
