// The session side of the back-end client: the profile request and its merge, the token
// refresh with its queue of waiting requests, and the session answers.
#include "ApiManager.h"

#include <algorithm>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "AdsManager.h"
#include "Constants.h"
#include "GameConfig.h"
#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpResponse.h"
#include "rapidjson/document.h"
#include "store/StoreInfo.h"
#include "store/StoreInventory.h"
#include "store/VirtualItem.h"

namespace {

const char* const kChipsItemId = "currency_chips";
// User data member set on a request once it was sent again after a token refresh.
const char* const kReplayedKey = "replayed";
// User data member of a profile request: the updates and sales confirmed when it was sent.
const char* const kChangesKey = "changes";

// A double as an int, truncated toward zero and clamped to the int range (NaN gives 0).
int clampToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// The text of member `name` of `object` into `out`; false when absent or not a text.
bool textMember(const rapidjson::Value& object, const char* name, std::string& out) {
    auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsString()) return false;
    out.assign(member->value.GetString(), member->value.GetStringLength());
    return true;
}

// The number of member `name` of `object`; null when absent or not a number.
const rapidjson::Value* numberMember(const rapidjson::Value& object, const char* name) {
    auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsNumber()) return nullptr;
    return &member->value;
}

int numberAsInt(const rapidjson::Value& number) {
    if (number.IsInt()) return number.GetInt();
    return clampToInt(number.GetDouble());
}

bool startsWithNoCase(const std::string& text, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

void ApiManager::getUserInfo() {
    recordCall("getUserInfo()");
    engine::ValueMap userData;
    userData[kChangesKey] = engine::Value(_profileUpdates + _confirmedSales);
    engine::network::HttpRequest* request =
        newRequest(engine::network::HttpRequest::Type::GET, format("%s/users/%i", kBaseApiUrl, apiUserId),
                   "getUserInfo", true, std::move(userData), &ApiManager::didCompleteGetUserInfo);
    sendRequest(request, 15, nullptr);
}

void ApiManager::refreshToken(engine::network::HttpRequest* request) {
    recordCall("refreshToken()");
    if (request) {
        request->retain();
        pendingRequests.push_back(request);
    }
    // One refresh answers every request that waits meanwhile.
    if (_refreshInFlight) return;
    _refreshInFlight = true;

    const std::string body = "{\"refresh_token\": \"" + escapeJson(apiRefreshToken) + "\"}";
    engine::network::HttpRequest* refresh =
        newRequest(engine::network::HttpRequest::Type::POST, format("%s/auth/refresh", kBaseApiUrl), "refreshToken",
                   false, engine::ValueMap(), &ApiManager::didCompleteRefreshToken);
    refresh->setRequestData(body.data(), body.size());
    sendRequest(refresh, 60, "STARTING REFRESH TOKEN");
}

void ApiManager::didCompleteGetUserInfo(engine::network::HttpClient* /*client*/,
                                        engine::network::HttpResponse* response) {
    if (!hasAnswer(response)) return;
    engine::network::HttpRequest* request = response->getHttpRequest();
    if (!request || request->getTag() != "getUserInfo") return;
    if (!isCurrentSession(request)) {
        engine::log("api: a profile answer of an ended session is dropped");
        return;
    }
    const std::string body = response->getResponseDataString();
    engine::log("RESPONSE GET USER INFO: %s", bodyForLog(body).c_str());
    const long status = response->getResponseCode();
    if (status == 200) {
        engine::log("SUCCEED GET USER INFO");
        if (userDataValue(request, kChangesKey).asInt() != _profileUpdates + _confirmedSales) {
            // Made before an update or a sale that the back end has confirmed since: its e-mail
            // or chips may be the old ones, and a later update would send them back.
            engine::log("api: a profile answer older than the last change is dropped; the profile is asked for again");
            getUserInfo();
            return;
        }
        mergeProfile(body);
    } else if (status == 401 && isInvalidGrant(body)) {
        queueForRefresh(request);
    }
}

void ApiManager::didCompleteRefreshToken(engine::network::HttpClient* /*client*/,
                                         engine::network::HttpResponse* response) {
    engine::network::HttpRequest* request = response ? response->getHttpRequest() : nullptr;
    if (request && request->getTag() != "refreshToken") return;
    if (request && !isCurrentSession(request)) {
        // The session ended while the refresh was on its way: it must not sign anyone in.
        engine::log("api: a token refresh answer of an ended session is dropped");
        return;
    }
    _refreshInFlight = false;

    if (!hasAnswer(response)) {
        // Without an answer nothing says the session is over: keep it, fail the waiting calls.
        engine::log("api: the token refresh got no answer; the session is kept, %zu waiting requests fail",
                    pendingRequests.size());
        failPendingRequests();
        return;
    }
    engine::log("RESPONSE REFRESH TOKEN");
    const long status = response->getResponseCode();
    if (status >= 500) {
        // A server fault says nothing about the session either: keep it, as without an answer.
        engine::log("api: the token refresh met a server fault (status %ld); the session is kept, %zu waiting "
                    "requests fail",
                    status, pendingRequests.size());
        failPendingRequests();
        return;
    }
    if (status == 200) {
        engine::log("SUCCEED REFRESH TOKEN");
        if (takeSession(response->getResponseDataString(), false)) {
            // Each waiting request goes out again with the new token; every other header it had
            // (the result signature among them) is kept, its tag and callback too.
            const std::string authorization = format("Authorization: %s %s", "Bearer", apiAccessToken.c_str());
            std::vector<engine::network::HttpRequest*> waiting;
            waiting.swap(pendingRequests);
            engine::network::HttpClient* http = engine::network::HttpClient::getInstance();
            for (engine::network::HttpRequest* waitingRequest : waiting) {
                if (!waitingRequest) continue;
                std::vector<std::string> headers = waitingRequest->getHeaders();
                bool replaced = false;
                for (std::string& header : headers) {
                    if (startsWithNoCase(header, "Authorization:")) {
                        header = authorization;
                        replaced = true;
                    }
                }
                if (!replaced) {
                    auto position = headers.begin();
                    if (position != headers.end() && startsWithNoCase(*position, "Content-Type:")) ++position;
                    headers.insert(position, authorization);
                }
                waitingRequest->setHeaders(headers);
                engine::Value userData = waitingRequest->getUserData();
                if (userData.isNull()) userData = engine::Value(engine::ValueMap());
                if (userData.getType() == engine::Value::Type::MAP) {
                    userData.asValueMap()[kReplayedKey] = engine::Value(true);
                    waitingRequest->setUserData(userData);
                }
                http->send(waitingRequest);
                engine::log("api: \"%s\" is sent again after the token refresh", waitingRequest->getTag().c_str());
                waitingRequest->release();
            }
            return;
        }
        engine::log("api: the token refresh answer holds no session; logging out");
    } else {
        engine::log("api: the token refresh was refused (status %ld); logging out", status);
    }
    failPendingRequests();
    logOut();
}

bool ApiManager::queueForRefresh(engine::network::HttpRequest* request) {
    if (!request) return false;
    if (userDataValue(request, kReplayedKey).asBool()) {
        // Sent again after a refresh and refused again: a new refresh would only loop.
        engine::log("api: \"%s\" was refused again after a token refresh; it is not sent again",
                    request->getTag().c_str());
        return false;
    }
    refreshToken(request);
    return true;
}

namespace {

// A token travels in the "Authorization" header and is stored in the settings file: only
// visible ASCII can do both unchanged (a control character would end the header line, and a
// NUL cannot be stored, so the session would not survive a restart).
bool isUsableToken(const std::string& token) {
    return std::all_of(token.begin(), token.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

}  // namespace

bool ApiManager::takeSession(const std::string& body, bool startsSession) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(body.c_str(), body.size());
    if (document.HasParseError() || !document.IsObject()) return false;
    std::string access;
    std::string refresh;
    if (!textMember(document, "access_token", access) || access.empty()) return false;
    if (!textMember(document, "refresh_token", refresh)) return false;
    if (!isUsableToken(access) || !isUsableToken(refresh)) {
        engine::log("session answer refused: a token holds characters a header cannot carry");
        return false;
    }
    auto userId = document.FindMember("user_id");
    if (userId == document.MemberEnd() || !userId->value.IsInt()) return false;
    if (startsSession && userId->value.GetInt() != apiUserId) {
        endSessionRequests();
        // Another user over a live session: nothing of the previous one stays (their goods,
        // their purchases fetch time), exactly as after a log-out.
        if (apiUserId >= 1) forgetUser();
    }
    apiAccessToken = access;
    apiRefreshToken = refresh;
    apiUserId = userId->value.GetInt();
    saveData();
    return true;
}

void ApiManager::failPendingRequests() {
    std::vector<engine::network::HttpRequest*> waiting;
    waiting.swap(pendingRequests);
    for (engine::network::HttpRequest* request : waiting) {
        if (!request) continue;
        // A response without an answer: each handler takes its own "no answer" branch. It comes
        // without a client, as one made for a request that was not sent does: the back end
        // refused this request (its token had expired), so it did not act on it.
        auto* failed = new engine::network::HttpResponse(request);
        engine::network::HttpRequest::ResponseCallback callback = request->getResponseCallback();
        if (callback) callback(nullptr, failed);
        failed->release();
        request->release();
    }
}

void ApiManager::dropPendingRequests() {
    std::vector<engine::network::HttpRequest*> waiting;
    waiting.swap(pendingRequests);
    for (engine::network::HttpRequest* request : waiting) {
        if (request) request->release();
    }
    _refreshInFlight = false;
}

engine::Value ApiManager::profileText(const std::string& text) { return engine::Value(text.substr(0, text.find('\0'))); }

void ApiManager::mergeProfile(const std::string& body) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(body.c_str(), body.size());
    if (document.HasParseError() || !document.IsObject()) {
        engine::log("api: the profile answer is no JSON object; the profile is kept");
        return;
    }
    std::string text;
    // Members that are missing (or are not texts) keep the profile's value, except the
    // country, which is cleared.
    if (textMember(document, "firstname", text)) user["firstname"] = profileText(text);
    if (textMember(document, "lastname", text)) user["lastname"] = profileText(text);
    user["country"] = profileText(textMember(document, "country", text) ? text : std::string());
    if (textMember(document, "avatar", text)) user["avatar"] = profileText(text);
    if (textMember(document, "username", text)) user["username"] = profileText(text);
    // The placeholder address that registration makes for users without one reads as none.
    std::string email;
    if (textMember(document, "email", email)) {
        const std::string placeholder = engine::valueForKey(user, "username").asString() + "@" +
                                        GameConfig::getInstance()->getPlaceholderEmailDomain();
        if (email == placeholder) email.clear();
    }
    user["email"] = profileText(email);
    if (textMember(document, "gender", text)) user["gender"] = profileText(text);
    if (const rapidjson::Value* rank = numberMember(document, "rank")) user["rank"] = engine::Value(numberAsInt(*rank));
    const rapidjson::Value* score = numberMember(document, "score");
    user["score"] = score ? engine::Value(score->GetDouble()) : engine::Value(0);
    if (const rapidjson::Value* id = numberMember(document, "id")) user["id"] = engine::Value(numberAsInt(*id));

    store::StoreInfo* info = store::StoreInfo::getInstance();
    // The "no_ads" good holds 1 exactly when the back end says the user has no ads.
    auto advertisement = document.FindMember("advertisement");
    if (advertisement != document.MemberEnd() && advertisement->value.IsBool()) {
        const bool hasAds = advertisement->value.GetBool();
        engine::UserDefault* settings = engine::UserDefault::getInstance();
        settings->setBoolForKey(kUDUserHasAds, hasAds);
        settings->flush();
        if (!hasAds) AdsManager::getInstance()->hideBannerAd();
        store::VirtualItem* noAds = info->getItemByItemId(kIAPNoAds);
        if (noAds) {
            noAds->resetBalance(0, true);
            if (!hasAds) store::StoreInventory::getInstance()->giveItem(kIAPNoAds, 1);
            noAds->save();
        }
    }
    // The chips come as a text holding a decimal number; a plain number is taken as well.
    userChips = 0;
    auto chips = document.FindMember("chips");
    if (chips != document.MemberEnd()) {
        if (chips->value.IsString()) {
            userChips = clampToInt(std::strtod(chips->value.GetString(), nullptr));
        } else if (chips->value.IsNumber()) {
            userChips = numberAsInt(chips->value);
        }
    }
    store::VirtualItem* chipsItem = info->getItemByItemId(kChipsItemId);
    if (chipsItem) {
        chipsItem->resetBalance(userChips < 0 ? 0 : userChips, true);
        store::StoreInventory::getInstance()->refreshLocalInventory();
    }
    // The profile is saved; every delegate hears the chips.
    saveData();
    const double chipsCount = static_cast<double>(userChips);
    tellDelegates([chipsCount](ApiManagerDelegate* delegate) { delegate->didUpdateUserChips(chipsCount); });
}
