// Versus results and chip purchases: the signed result posts (updateGame, createGame) and the
// purchase of a product with chips (buyProduct), with their answers.
#include "ApiManager.h"

#include <cctype>
#include <functional>

#include "Constants.h"
#include "GameConfig.h"
#include "Helpers/sha1.h"
#include "STValueMapFromJSON.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpResponse.h"
#include "rapidjson/document.h"
#include "store/StoreInfo.h"
#include "store/StoreInventory.h"
#include "store/VirtualGood.h"

namespace {

const int kResultTimeoutSeconds = 15;
const int kPurchaseTimeoutSeconds = 60;
// User data member holding the store item id of a purchase.
const char* const kItemIdKey = "itemId";

std::string textOf(const char* text) { return text ? std::string(text) : std::string(); }

// The "X-Security" value: SHA-1 of the body immediately followed by the secret, as 40
// lower-case hex digits.
std::string resultSignature(const std::string& body, const std::string& secret) {
    const std::string signedText = body + secret;
    unsigned char digest[20];
    sha1::calc(signedText.data(), static_cast<int>(signedText.size()), digest);
    char hex[41];
    sha1::toHexString(digest, hex);
    return std::string(hex);
}

// True for a product id that can go into the path as it is: decimal digits only.
bool isProductId(const std::string& productId) {
    if (productId.empty()) return false;
    for (unsigned char c : productId) {
        if (!std::isdigit(c)) return false;
    }
    return true;
}

// Only a refusal (4xx) says that the back end did not act on a post. A server fault does not
// say whether the sale or the result went through, and another success or a redirect (201,
// 204, 302) says it may well have: what the post changes is then fetched again.
bool mayHaveBeenTaken(long status) { return status < 400 || status >= 500; }

// Runs `function` on a later frame through the queue the HTTP answers use, so a call that
// cannot be sent reports in the same way as one that failed on the way.
void runLater(std::function<void()> function) {
    engine::Scheduler* scheduler = engine::network::HttpClient::getInstance()->getScheduler();
    if (!scheduler) scheduler = engine::Director::getInstance()->getScheduler();
    if (scheduler) scheduler->performFunctionInMainThread(std::move(function));
}

}  // namespace

void ApiManager::sendSignedResult(engine::network::HttpRequest::Type method, const std::string& url,
                                  const char* tag, const std::string& body, AnswerHandler handler,
                                  const char* startLine) {
    engine::network::HttpRequest* request = newRequest(method, url, tag, true, engine::ValueMap(), handler);
    request->setRequestData(body.data(), body.size());
    const std::string& secret = GameConfig::getInstance()->getResultSigningSecret();
    if (secret.empty()) {
        // Unsigned results are refused by the back end: fail at once, the way a lost answer does.
        engine::log("api: the settings hold no result-signing secret; \"%s\" is not sent", tag);
        failWithoutSending(request);
        return;
    }
    std::vector<std::string> headers = request->getHeaders();
    headers.push_back("X-Security: " + resultSignature(body, secret));
    request->setHeaders(headers);
    sendRequest(request, kResultTimeoutSeconds, startLine);
}

// --- Calls -----------------------------------------------------------------------------------

void ApiManager::updateGame(double gameId, int score, const char* status, int chipsSpend, const char* products) {
    recordCall("updateGame()");
    // The product list is a JSON list text made by the score layer and goes in as it is.
    const std::string body = format("{\"status\": \"%s\", \"score\": %i, \"products\": [%s], \"chips_spend\": %i}",
                                    escapeJson(textOf(status)).c_str(), score, textOf(products).c_str(), chipsSpend);
    sendSignedResult(engine::network::HttpRequest::Type::PUT,
                     format("%s/users/%i/games/%0.f", kBaseApiUrl, apiUserId, gameId), "updateGame", body,
                     &ApiManager::didCompleteUpdateGame, "STARTING UPDATE GAME");
}

void ApiManager::createGame(const char* world, int level, int score, int chipsSpend, const char* products,
                            int opponentId) {
    recordCall("createGame()");
    const int timestamp = static_cast<int>(engine::Clock::wallSeconds());
    const std::string worldText = escapeJson(textOf(world));
    const std::string productsText = textOf(products);
    std::string body;
    if (opponentId >= 0) {
        body = format("{\"world\": \"%s\", \"level\": %i, \"score\": %i, \"timestamp\": %i, \"opponent_id\": %i, "
                      "\"products\": [%s], \"chips_spend\": %i}",
                      worldText.c_str(), level, score, timestamp, opponentId, productsText.c_str(), chipsSpend);
    } else {
        body = format("{\"world\": \"%s\", \"level\": %i, \"score\": %i, \"timestamp\": %i, \"products\": [%s], "
                      "\"chips_spend\": %i}",
                      worldText.c_str(), level, score, timestamp, productsText.c_str(), chipsSpend);
    }
    sendSignedResult(engine::network::HttpRequest::Type::POST, format("%s/users/%i/games", kBaseApiUrl, apiUserId),
                     "createGame", body, &ApiManager::didCompleteCreateGame, "STARTING CREATE GAME");
}

void ApiManager::buyProduct(const char* itemId, const char* productId) {
    recordCall("buyProduct()");
    const std::string item = textOf(itemId);
    const std::string product = textOf(productId);
    if (!isProductId(product)) {
        // The id becomes part of the path: anything but a back-end product number is refused.
        engine::log("api: \"%s\" is no product id; %s is not bought", product.c_str(), item.c_str());
        runLater([this, item]() {
            if (iInstance != this) return;
            tellDelegates([&item](ApiManagerDelegate* delegate) { delegate->didBuyProduct(item.c_str(), false); });
        });
        return;
    }
    engine::ValueMap userData;
    userData[kItemIdKey] = engine::Value(item);
    const std::string url = format("%s/users/%i/purchases/%s", kBaseApiUrl, apiUserId, product.c_str());
    engine::network::HttpRequest* request = newRequest(engine::network::HttpRequest::Type::POST, url, "buyProduct",
                                                       true, userData, &ApiManager::didCompleteBuyProduct);
    sendRequest(request, kPurchaseTimeoutSeconds, nullptr);
    engine::log("STARTING BUYING ITEM %s with url: %s", item.c_str(), url.c_str());
}

// --- Answers ---------------------------------------------------------------------------------

void ApiManager::didCompleteUpdateGame(engine::network::HttpClient* client,
                                       engine::network::HttpResponse* response) {
    engine::network::HttpRequest* request = response ? response->getHttpRequest() : nullptr;
    if (request && request->getTag() != "updateGame") return;
    if (request && !isCurrentSession(request)) {
        engine::log("api: a game result answer of an ended session is dropped");
        return;
    }
    // No answer at all (a transport failure) is a failure.
    if (!hasAnswer(response)) {
        tellDelegates([](ApiManagerDelegate* delegate) { delegate->didUpdateGame(nullptr, false); });
        // Lost on its way back (a transfer's failure comes with its client) it may have been
        // taken; one that was never sent, or refused for its token, was not.
        if (client) askForChipsAndGames();
        return;
    }
    // The answer, logged.
    const std::string body = response->getResponseDataString();
    engine::log("RESPONSE UPDATE GAME %s", bodyForLog(body).c_str());
    const long status = response->getResponseCode();
    // Exactly 204: another success-class status is a failure.
    if (status == 204) {
        engine::log("SUCCEED UPDATE GAME");
        getUserInfo();
        getGames(1, true);
        tellDelegates([response](ApiManagerDelegate* delegate) { delegate->didUpdateGame(response, true); });
        return;
    }
    // A session that has run out is refreshed first, and the request is sent again.
    if (status == 401 && isInvalidGrant(body) && queueForRefresh(request)) return;
    // Anything else is a failure.
    tellDelegates([response](ApiManagerDelegate* delegate) { delegate->didUpdateGame(response, false); });
    if (mayHaveBeenTaken(status)) askForChipsAndGames();
}

void ApiManager::didCompleteCreateGame(engine::network::HttpClient* client,
                                       engine::network::HttpResponse* response) {
    engine::network::HttpRequest* request = response ? response->getHttpRequest() : nullptr;
    if (request && request->getTag() != "createGame") return;
    if (request && !isCurrentSession(request)) {
        engine::log("api: a created game answer of an ended session is dropped");
        return;
    }
    const engine::ValueMap noGame;
    // No answer at all (a transport failure) is a failure.
    if (!hasAnswer(response)) {
        tellDelegates([&noGame](ApiManagerDelegate* delegate) { delegate->didCreateGame(nullptr, false, noGame); });
        if (client) askForChipsAndGames();
        return;
    }
    // The answer, logged.
    const std::string body = response->getResponseDataString();
    engine::log("RESPONSE CREATE GAME %s", bodyForLog(body).c_str());
    const long status = response->getResponseCode();
    // Exactly 201 with the created game as a JSON object.
    if (status == 201) {
        engine::log("SUCCEED CREATE GAME");
        rapidjson::Document document;
        document.Parse<rapidjson::kParseIterativeFlag>(body.c_str(), body.size());
        if (!document.HasParseError() && document.IsObject()) {
            getUserInfo();
            getGames(1, true);
            const engine::Value game = STValueMapFromJSON::parseValueFromJsonValue(document);
            const engine::ValueMap& gameMap = game.asValueMap();
            tellDelegates(
                [response, &gameMap](ApiManagerDelegate* delegate) { delegate->didCreateGame(response, true, gameMap); });
            return;
        }
        engine::log("api: the created game answer is no JSON object; the result counts as not sent");
    } else if (status == 401 && isInvalidGrant(body) && queueForRefresh(request)) {
        // A session that has run out is refreshed first, and the request is sent again.
        return;
    }
    // Anything else is a failure.
    tellDelegates([response, &noGame](ApiManagerDelegate* delegate) { delegate->didCreateGame(response, false, noGame); });
    if (mayHaveBeenTaken(status)) askForChipsAndGames();
}

void ApiManager::didCompleteBuyProduct(engine::network::HttpClient* /*client*/,
                                       engine::network::HttpResponse* response) {
    engine::network::HttpRequest* request = response ? response->getHttpRequest() : nullptr;
    if (!request || request->getTag() != "buyProduct") return;
    if (!isCurrentSession(request)) {
        engine::log("api: a purchase answer of an ended session is dropped");
        return;
    }
    const std::string itemId = userDataValue(request, kItemIdKey).asString();
    // The shop waits under its loading popup for an answer: a lost one is a failure.
    if (!hasAnswer(response)) {
        engine::log("api: the purchase of %s got no answer", itemId.c_str());
        tellDelegates([&itemId](ApiManagerDelegate* delegate) { delegate->didBuyProduct(itemId.c_str(), false); });
        askForChipsAndGoods();
        return;
    }
    // The answer, logged.
    const std::string body = response->getResponseDataString();
    engine::log("RESPONSE BUY PRODUCT: %s", bodyForLog(body).c_str());
    const long status = response->getResponseCode();
    // The delegates first, then the profile whose chips reset the store's balance.
    if (status == 200) {
        engine::log("SUCCEED BUY PRODUCT");
        // The good is the player's whatever screen shows now; the shop only shows it. A
        // purchases list already on its way may predate the sale (see parsePurchasesList).
        ++_confirmedSales;
        givePurchasedGood(itemId);
        tellDelegates([&itemId](ApiManagerDelegate* delegate) { delegate->didBuyProduct(itemId.c_str(), true); });
        getUserInfo();
        return;
    }
    // A session that has run out is refreshed first, and the request is sent again.
    if (status == 401 && isInvalidGrant(body) && queueForRefresh(request)) return;
    // Anything else is a failure.
    tellDelegates([&itemId](ApiManagerDelegate* delegate) { delegate->didBuyProduct(itemId.c_str(), false); });
    if (mayHaveBeenTaken(status)) askForChipsAndGoods();
}

void ApiManager::givePurchasedGood(const std::string& itemId) {
    store::StoreInventory* inventory = store::StoreInventory::getInstance();
    std::string error;
    _lastPurchaseChargedLocally = inventory->buyItem(itemId, "", &error);
    if (_lastPurchaseChargedLocally) return;
    // The local chips fell short of the price (or the store refused otherwise): the back end
    // has charged for it, so the good is given all the same and the chips follow from the
    // profile asked for next. A lifetime good already owned is not given twice.
    engine::log("api: the store refused %s after the back end sold it (%s); it is given", itemId.c_str(),
                error.c_str());
    const auto* good = dynamic_cast<const store::VirtualGood*>(store::StoreInfo::getInstance()->getItemByItemId(itemId));
    const bool alreadyOwned = good && good->isLifetime() && inventory->getItemBalance(itemId) >= 1;
    if (!alreadyOwned && !inventory->giveItem(itemId, 1, &error)) {
        engine::log("api: %s could not be given: %s", itemId.c_str(), error.c_str());
    }
}

void ApiManager::askForChipsAndGames() {
    // The back end may have taken the result before its answer was lost: the profile (chips)
    // and the games are asked for again, so the chips counter and the home screen's lists
    // (a game answered, declined or created) follow what the back end holds.
    getUserInfo();
    getGames(1, true);
}

void ApiManager::askForChipsAndGoods() {
    // The back end may have sold the good before its answer was lost: the profile (chips) and
    // the purchases (goods) are asked for again, so both follow what the back end holds.
    getUserInfo();
    getPurchases(1, true);
}
