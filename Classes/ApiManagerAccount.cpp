// The account side of the back-end client: log-in with a user name or Facebook, registration,
// the password-reset mail and the four profile updates, with their answers.
#include "ApiManager.h"

#include <initializer_list>

#include "Constants.h"
#include "FbUserInfo.h"
#include "GameConfig.h"
#include "UserInfo.h"
#include "engine/base/Log.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpResponse.h"
#include "rapidjson/document.h"

namespace {

// Every account call waits up to a minute for the connection and for the answer.
const int kAccountTimeoutSeconds = 60;

std::string textOf(const char* text) { return text ? std::string(text) : std::string(); }

// `tmpl` with each "%s" replaced, in order, by the next of `parts` (texts already escaped).
std::string fillTemplate(const char* tmpl, std::initializer_list<std::string> parts) {
    std::string out;
    auto part = parts.begin();
    for (const char* c = tmpl; *c; ++c) {
        if (c[0] == '%' && c[1] == 's') {
            if (part != parts.end()) out += *part++;
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}

// The "detail" text of the error envelope's first element; false when the body has none.
bool errorDetail(const std::string& body, std::string& detail) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(body.c_str(), body.size());
    if (document.HasParseError() || !document.IsObject()) return false;
    auto errors = document.FindMember("_errors");
    if (errors == document.MemberEnd() || !errors->value.IsArray() || errors->value.Empty()) return false;
    const rapidjson::Value& first = errors->value[0];
    if (!first.IsObject()) return false;
    auto member = first.FindMember("detail");
    // A detail that is no text carries no message for the player.
    if (member == first.MemberEnd() || !member->value.IsString()) return false;
    detail.assign(member->value.GetString(), member->value.GetStringLength());
    return true;
}

// True when the request went out with a bearer token: only then can a refresh help.
bool carriesAuthorization(const engine::network::HttpRequest* request) {
    if (!request) return false;
    for (const std::string& header : request->getHeaders()) {
        if (header.compare(0, 14, "Authorization:") == 0) return true;
    }
    return false;
}

}  // namespace

// --- Body parts ------------------------------------------------------------------------------

std::string ApiManager::countryPart(const std::string& country) {
    if (country.empty()) return std::string();
    return "\"country\": \"" + escapeJson(country) + "\",";
}

std::string ApiManager::emailPart(const std::string& email, const std::string& username, bool placeholder) {
    std::string address = email;
    if (address.empty() && placeholder) {
        address = username + "@" + GameConfig::getInstance()->getPlaceholderEmailDomain();
    }
    return "\"email\": \"" + escapeJson(address) + "\",";
}

std::string ApiManager::avatarTail(const std::string& avatar) {
    return ",\"avatar\": \"" + escapeJson(avatar) + "\"}";
}

void ApiManager::sendAccountRequest(engine::network::HttpRequest::Type method, const std::string& url,
                                    const char* tag, bool authorised, const std::string& body,
                                    AnswerHandler handler, const char* startLine) {
    engine::network::HttpRequest* request = newRequest(method, url, tag, authorised, engine::ValueMap(), handler);
    request->setRequestData(body.data(), body.size());
    sendRequest(request, kAccountTimeoutSeconds, startLine);
}

// --- Calls -----------------------------------------------------------------------------------

void ApiManager::loginUser(const char* username, const char* password) {
    recordCall("loginUser()");
    const std::string body = fillTemplate("{\"username\": \"%s\", \"password\": \"%s\"}",
                                          {escapeJson(textOf(username)), escapeJson(textOf(password))});
    sendAccountRequest(engine::network::HttpRequest::Type::POST, format("%s/auth/login", kBaseApiUrl), "loginUser",
                       false, body, &ApiManager::didCompleteLoginUser, "STARTING LOGIN USER");
}

void ApiManager::loginFacebookUser(const char* facebookUid, const char* facebookAccessToken) {
    recordCall("loginFacebookUser()");
    // The back end takes the token first.
    const std::string body =
        fillTemplate("{\"facebook_access_token\": \"%s\", \"facebook_uid\": \"%s\"}",
                     {escapeJson(textOf(facebookAccessToken)), escapeJson(textOf(facebookUid))});
    sendAccountRequest(engine::network::HttpRequest::Type::POST, format("%s/auth/login", kBaseApiUrl), "loginUser",
                       false, body, &ApiManager::didCompleteLoginUser, "STARTING LOGIN FB USER");
}

void ApiManager::createUser(const UserInfo& info) {
    recordCall("createUser()");
    user["username"] = profileText(info.username);
    const std::string body =
        fillTemplate("{%s \"username\": \"%s\", %s \"password\": \"%s\"}",
                     {countryPart(info.country), escapeJson(info.username), emailPart(info.email, info.username, true),
                      escapeJson(info.password)});
    sendAccountRequest(engine::network::HttpRequest::Type::POST, format("%s/users", kBaseApiUrl), "registerUser",
                       false, body, &ApiManager::didCompleteCreateUser, "STARTING CREATE USER");
}

void ApiManager::createFacebookUser(const FbUserInfo& info) {
    recordCall("createFacebookUser()");
    user["username"] = profileText(info.username);
    const std::string body = fillTemplate(
        "{\"facebook_uid\": \"%s\",\"facebook_access_token\": \"%s\",\"firstname\": \"%s\",\"lastname\": \"%s\", %s "
        "\"username\": \"%s\", %s \"gender\": \"%s\"}",
        {escapeJson(info.facebookUid), escapeJson(info.accessToken), escapeJson(info.firstName),
         escapeJson(info.lastName), countryPart(info.country), escapeJson(info.username),
         emailPart(info.email, info.username, true), escapeJson(info.gender)});
    sendAccountRequest(engine::network::HttpRequest::Type::POST, format("%s/users", kBaseApiUrl), "registerUser",
                       false, body, &ApiManager::didCompleteCreateUser, "STARTING CREATE FB USER");
}

void ApiManager::resetUserPassword(const char* email) {
    recordCall("resetUserPassword()");
    const std::string body = fillTemplate("{\"email\": \"%s\"}", {escapeJson(textOf(email))});
    sendAccountRequest(engine::network::HttpRequest::Type::POST, format("%s/auth/forgot-password", kBaseApiUrl),
                       "forgotPassword", false, body, &ApiManager::didCompleteForgotPassword,
                       "STARTING UPDATE RESET USER PASSWORD");
}

void ApiManager::updateUser(const UserInfo& info, const std::string& avatar) {
    recordCall("updateUser()");
    // The registration's picture update comes after the account exists and carries no
    // password: an empty one is left out rather than sent as a new, empty password.
    std::string body = fillTemplate("{%s \"username\": \"%s\", %s",
                                    {countryPart(info.country), escapeJson(info.username),
                                     emailPart(info.email, info.username, true)});
    if (info.password.empty()) {
        body.pop_back();  // the e-mail part's trailing comma; the avatar tail brings its own
    } else {
        body += fillTemplate(" \"password\": \"%s\"", {escapeJson(info.password)});
    }
    body += avatarTail(avatar);
    sendAccountRequest(engine::network::HttpRequest::Type::PUT, format("%s/users/%i", kBaseApiUrl, apiUserId),
                       "updateUser", true, body, &ApiManager::didCompleteUpdateUser, "STARTING UPDATE USER");
}

void ApiManager::updateFacebookUser(const FbUserInfo& info, const std::string& avatar) {
    recordCall("updateFacebookUser()");
    const std::string body =
        fillTemplate("{\"firstname\": \"%s\",\"lastname\": \"%s\", %s \"username\": \"%s\", %s \"gender\": \"%s\"",
                     {escapeJson(info.firstName), escapeJson(info.lastName), countryPart(info.country),
                      escapeJson(info.username), emailPart(info.email, info.username, true),
                      escapeJson(info.gender)}) +
        avatarTail(avatar);
    sendAccountRequest(engine::network::HttpRequest::Type::PUT, format("%s/users/%i", kBaseApiUrl, apiUserId),
                       "updateUser", true, body, &ApiManager::didCompleteUpdateUser, "STARTING UPDATE FB USER");
}

void ApiManager::updateUserEmail(const char* email) {
    recordCall("updateUserEmail()");
    const std::string username = engine::valueForKey(user, "username").asString();
    // The new address goes as given: an empty one clears it, with no placeholder.
    const std::string body = fillTemplate(
        "{\"firstname\": \"%s\", \"lastname\": \"%s\", %s \"gender\": \"%s\", %s \"username\": \"%s\"}",
        {escapeJson(engine::valueForKey(user, "firstname").asString()),
         escapeJson(engine::valueForKey(user, "lastname").asString()), emailPart(textOf(email), username, false),
         escapeJson(engine::valueForKey(user, "gender").asString()),
         countryPart(engine::valueForKey(user, "country").asString()), escapeJson(username)});
    sendAccountRequest(engine::network::HttpRequest::Type::PUT, format("%s/users/%i", kBaseApiUrl, apiUserId),
                       "updateUser", true, body, &ApiManager::didCompleteUpdateUser, "STARTING UPDATE USER EMAIL");
}

void ApiManager::updateUserPassword(const char* password) {
    recordCall("updateUserPassword()");
    const std::string username = engine::valueForKey(user, "username").asString();
    const std::string body = fillTemplate(
        "{\"firstname\": \"%s\", \"lastname\": \"%s\", \"gender\": \"%s\", %s \"username\": \"%s\", %s "
        "\"password\": \"%s\"}",
        {escapeJson(engine::valueForKey(user, "firstname").asString()),
         escapeJson(engine::valueForKey(user, "lastname").asString()),
         escapeJson(engine::valueForKey(user, "gender").asString()),
         countryPart(engine::valueForKey(user, "country").asString()), escapeJson(username),
         emailPart(engine::valueForKey(user, "email").asString(), username, true), escapeJson(textOf(password))});
    sendAccountRequest(engine::network::HttpRequest::Type::PUT, format("%s/users/%i", kBaseApiUrl, apiUserId),
                       "updateUser", true, body, &ApiManager::didCompleteUpdateUser, "STARTING UPDATE USER PASSWORD");
}

// --- Answers ---------------------------------------------------------------------------------

void ApiManager::didCompleteLoginUser(engine::network::HttpClient* /*client*/,
                                      engine::network::HttpResponse* response) {
    engine::network::HttpRequest* request = response ? response->getHttpRequest() : nullptr;
    if (request && request->getTag() != "loginUser") return;
    // 1.
    if (!hasAnswer(response)) {
        tellDelegates([](ApiManagerDelegate* delegate) { delegate->didLoginUser(nullptr, false, nullptr); });
        return;
    }
    // 3.
    engine::log("RESPONSE LOGIN USER");
    const std::string body = response->getResponseDataString();
    const long status = response->getResponseCode();
    // 4. Success needs the new session: without it the player would be let in signed out.
    if (status == 200) {
        engine::log("SUCCEED LOGIN USER");
        if (takeSession(body, true)) {
            getUserInfo();
            getPurchases(1, false);
            tellDelegates([response](ApiManagerDelegate* delegate) { delegate->didLoginUser(response, true, ""); });
        } else {
            engine::log("api: the log-in answer holds no session; the log-in failed");
            tellDelegates([response](ApiManagerDelegate* delegate) { delegate->didLoginUser(response, false, nullptr); });
        }
        return;
    }
    // 5. A log-in carries no token, so an expired-token answer can only be refreshed for a
    // request that was sent with one.
    if (carriesAuthorization(request) && isInvalidGrant(body) && queueForRefresh(request)) return;
    std::string detail;
    if (errorDetail(body, detail)) {
        tellDelegates([response, &body, &detail](ApiManagerDelegate* delegate) {
            engine::log("login: %s", bodyForLog(body).c_str());
            delegate->didLoginUser(response, false, detail.c_str());
        });
        return;
    }
    // 6.
    tellDelegates([response](ApiManagerDelegate* delegate) { delegate->didLoginUser(response, false, nullptr); });
}

void ApiManager::didCompleteCreateUser(engine::network::HttpClient* /*client*/,
                                       engine::network::HttpResponse* response) {
    engine::network::HttpRequest* request = response ? response->getHttpRequest() : nullptr;
    if (request && request->getTag() != "registerUser") return;
    // 1.
    if (!hasAnswer(response)) {
        tellDelegates([](ApiManagerDelegate* delegate) { delegate->didCreateUser(nullptr, false, nullptr); });
        return;
    }
    // 3.
    engine::log("RESPONSE CREATE USER");
    const std::string body = response->getResponseDataString();
    // 4. As for the log-in, success needs the new session.
    if (response->getResponseCode() == 200) {
        engine::log("SUCCEED CREATE USER");
        if (takeSession(body, true)) {
            tellDelegates([response](ApiManagerDelegate* delegate) { delegate->didCreateUser(response, true, ""); });
        } else {
            engine::log("api: the registration answer holds no session; the registration failed");
            tellDelegates([response](ApiManagerDelegate* delegate) { delegate->didCreateUser(response, false, nullptr); });
        }
        return;
    }
    // 5. No refresh step: registration carries no token.
    std::string detail;
    const bool hasDetail = errorDetail(body, detail);
    tellDelegates([response, hasDetail, &detail](ApiManagerDelegate* delegate) {
        delegate->didCreateUser(response, false, hasDetail ? detail.c_str() : nullptr);
    });
}

void ApiManager::didCompleteForgotPassword(engine::network::HttpClient* /*client*/,
                                           engine::network::HttpResponse* response) {
    // 1. Unlike the other answers, a foreign tag reports a failure.
    engine::network::HttpRequest* request = response ? response->getHttpRequest() : nullptr;
    _lastResetPasswordAnswered = hasAnswer(response);
    if (!hasAnswer(response) || !request || request->getTag() != "forgotPassword") {
        tellDelegates([](ApiManagerDelegate* delegate) { delegate->didResetPassword(false); });
        return;
    }
    // 2-3.
    engine::log("RESPONSE RESET USER PASSWORD");
    const bool success = response->getResponseCode() == 200;
    tellDelegates([success](ApiManagerDelegate* delegate) { delegate->didResetPassword(success); });
}

void ApiManager::didCompleteUpdateUser(engine::network::HttpClient* /*client*/,
                                       engine::network::HttpResponse* response) {
    engine::network::HttpRequest* request = response ? response->getHttpRequest() : nullptr;
    if (request && request->getTag() != "updateUser") return;
    if (request && !isCurrentSession(request)) {
        engine::log("api: a profile update answer of an ended session is dropped");
        return;
    }
    // 1.
    if (!hasAnswer(response)) {
        tellDelegates([](ApiManagerDelegate* delegate) { delegate->didUpdateUser(nullptr, false, nullptr); });
        return;
    }
    // 3.
    engine::log("RESPONSE UPDATE USER");
    const std::string body = response->getResponseDataString();
    const long status = response->getResponseCode();
    // 4. A 204 carries no body as a rule; when it does carry a session, that session is taken.
    if (status == 204) {
        engine::log("SUCCEED UPDATE USER");
        takeSession(body, false);
        tellDelegates([response](ApiManagerDelegate* delegate) { delegate->didUpdateUser(response, true, ""); });
        return;
    }
    // 5.
    if (carriesAuthorization(request) && isInvalidGrant(body) && queueForRefresh(request)) return;
    std::string detail;
    if (errorDetail(body, detail)) {
        tellDelegates(
            [response, &detail](ApiManagerDelegate* delegate) { delegate->didUpdateUser(response, false, detail.c_str()); });
        return;
    }
    // 6.
    tellDelegates([response](ApiManagerDelegate* delegate) { delegate->didUpdateUser(response, false, nullptr); });
}
