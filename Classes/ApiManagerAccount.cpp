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
// User data members: the user name a registration sends, the profile values an update sends
// (written into the profile once the back end has taken them), and whether the update carries
// a new picture, whose address only the back end knows.
const char* const kUsernameKey = "username";
const char* const kProfileKey = "profile";
const char* const kPictureKey = "picture";

// Constructing a std::string from a null pointer is undefined behaviour, so the char pointers
// handed in by callers pass through here first; null becomes an empty text.
std::string textOf(const char* text) { return text ? std::string(text) : std::string(); }

// `tmpl` with each "%s" replaced, in order, by the next of `parts` (texts already escaped).
std::string fillTemplate(const char* tmpl, std::initializer_list<std::string> parts) {
    // The result is built in one pass and an inserted part is not scanned again, so a password
    // that itself contains "%s" goes in as it stands and does not use up the next part.
    std::string out;
    auto part = parts.begin();
    for (const char* c = tmpl; *c; ++c) {
        if (c[0] == '%' && c[1] == 's') {
            // A "%s" beyond the last part vanishes, and a part beyond the last "%s" is ignored,
            // both without a message. Number and order of the parts must therefore be kept in step
            // with the template by hand.
            if (part != parts.end()) out += *part++;
            // Steps over the 's'; the loop's own increment then leaves the pair. A '%' before any
            // other character takes the other branch and is copied.
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}

// The most of a back end's "detail" text that reaches a popup: a real detail is a sentence, and a
// text of any length would be laid out whole in one frame.
constexpr size_t kMaxDetailBytes = 200;

// `text` cut to at most kMaxDetailBytes at the start of a character, ending in "…" when cut.
std::string shownDetail(const char* text, size_t length) {
    if (length <= kMaxDetailBytes) return std::string(text, length);
    size_t cut = kMaxDetailBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text, cut) + "\u2026";
}

// The user data of a profile update: the values it sends, and whether it sends a picture.
engine::ValueMap profileUpdate(engine::ValueMap profile, bool picture) {
    engine::ValueMap userData;
    userData[kProfileKey] = engine::Value(std::move(profile));
    userData[kPictureKey] = engine::Value(picture);
    return userData;
}

// True when the request went out with a bearer token: only then can a refresh help.
bool carriesAuthorization(const engine::network::HttpRequest* request) {
    if (!request) return false;
    for (const std::string& header : request->getHeaders()) {
        // "Authorization:" is 14 characters long. The match is case-sensitive and tied to the
        // start of the line; a shorter header simply compares unequal.
        if (header.compare(0, 14, "Authorization:") == 0) return true;
    }
    return false;
}

}  // namespace

bool ApiManager::errorDetail(const std::string& body, std::string& detail) {
    // A detail that is no text carries no message for the player.
    std::string whole;
    if (!firstErrorText(body, "detail", whole)) return false;
    detail = shownDetail(whole.data(), whole.size());
    return true;
}

// --- Body parts ------------------------------------------------------------------------------

std::string ApiManager::countryPart(const std::string& country) {
    // The part brings its own trailing comma, so a template must not add one. Without a country,
    // "{%s \"username\"" just becomes "{ \"username\"", with no stray comma.
    if (country.empty()) return std::string();
    return "\"country\": \"" + escapeJson(country) + "\",";
}

// The result ends in a comma even for an empty address, which updateUser relies on. An empty
// address becomes the user name at the configured domain when `placeholder` is set; otherwise the
// member is sent as an empty text, not left out. Pass the user name unescaped: escaping happens
// once, after the join.
std::string ApiManager::emailPart(const std::string& email, const std::string& username, bool placeholder) {
    std::string address = email;
    if (address.empty() && placeholder) {
        address = username + "@" + GameConfig::getInstance()->getPlaceholderEmailDomain();
    }
    return "\"email\": \"" + escapeJson(address) + "\",";
}

// Starts with a comma and closes the object, so it must come last, after a complete member that
// has no comma behind it.
std::string ApiManager::avatarTail(const std::string& avatar) {
    return ",\"avatar\": \"" + escapeJson(avatar) + "\"}";
}

void ApiManager::sendAccountRequest(engine::network::HttpRequest::Type method, const std::string& url,
                                    const char* tag, bool authorised, const std::string& body,
                                    AnswerHandler handler, const char* startLine, engine::ValueMap userData) {
    engine::network::HttpRequest* request = newRequest(method, url, tag, authorised, std::move(userData), handler);
    request->setRequestData(body.data(), body.size());
    sendRequest(request, kAccountTimeoutSeconds, startLine);
}

// --- Calls -----------------------------------------------------------------------------------

void ApiManager::loginUser(const char* username, const char* password) {
    recordCall("loginUser()");
    // The texts are escaped before filling, because fillTemplate inserts them as they stand and a
    // bare quote would end the JSON string early.
    const std::string body = fillTemplate("{\"username\": \"%s\", \"password\": \"%s\"}",
                                          {escapeJson(textOf(username)), escapeJson(textOf(password))});
    sendAccountRequest(engine::network::HttpRequest::Type::POST, format("%s/auth/login", kBaseApiUrl), "loginUser",
                       false, body, &ApiManager::didCompleteLoginUser, "STARTING LOGIN USER");
}

// Shares path, tag and handler with loginUser, so both kinds of log-in end in didLoginUser and
// only the body tells them apart.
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
    engine::ValueMap userData;
    userData[kUsernameKey] = engine::Value(info.username);
    sendAccountRequest(engine::network::HttpRequest::Type::POST, format("%s/users", kBaseApiUrl), "registerUser",
                       false, body, &ApiManager::didCompleteCreateUser, "STARTING CREATE USER", std::move(userData));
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
    engine::ValueMap userData;
    userData[kUsernameKey] = engine::Value(info.username);
    sendAccountRequest(engine::network::HttpRequest::Type::POST, format("%s/users", kBaseApiUrl), "registerUser",
                       false, body, &ApiManager::didCompleteCreateUser, "STARTING CREATE FB USER",
                       std::move(userData));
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
    engine::ValueMap profile;
    profile["username"] = engine::Value(info.username);
    profile["email"] = engine::Value(info.email);
    if (!info.country.empty()) profile["country"] = engine::Value(info.country);
    sendAccountRequest(engine::network::HttpRequest::Type::PUT, format("%s/users/%i", kBaseApiUrl, apiUserId),
                       "updateUser", true, body, &ApiManager::didCompleteUpdateUser, "STARTING UPDATE USER",
                       profileUpdate(std::move(profile), true));
}

void ApiManager::updateFacebookUser(const FbUserInfo& info, const std::string& avatar) {
    recordCall("updateFacebookUser()");
    const std::string body =
        fillTemplate("{\"firstname\": \"%s\",\"lastname\": \"%s\", %s \"username\": \"%s\", %s \"gender\": \"%s\"",
                     {escapeJson(info.firstName), escapeJson(info.lastName), countryPart(info.country),
                      escapeJson(info.username), emailPart(info.email, info.username, true),
                      escapeJson(info.gender)}) +
        avatarTail(avatar);
    engine::ValueMap profile;
    profile["firstname"] = engine::Value(info.firstName);
    profile["lastname"] = engine::Value(info.lastName);
    profile["username"] = engine::Value(info.username);
    profile["email"] = engine::Value(info.email);
    profile["gender"] = engine::Value(info.gender);
    if (!info.country.empty()) profile["country"] = engine::Value(info.country);
    sendAccountRequest(engine::network::HttpRequest::Type::PUT, format("%s/users/%i", kBaseApiUrl, apiUserId),
                       "updateUser", true, body, &ApiManager::didCompleteUpdateUser, "STARTING UPDATE FB USER",
                       profileUpdate(std::move(profile), true));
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
    engine::ValueMap profile;
    profile["email"] = engine::Value(textOf(email));
    sendAccountRequest(engine::network::HttpRequest::Type::PUT, format("%s/users/%i", kBaseApiUrl, apiUserId),
                       "updateUser", true, body, &ApiManager::didCompleteUpdateUser, "STARTING UPDATE USER EMAIL",
                       profileUpdate(std::move(profile), false));
}

// Here a stored e-mail that is empty is replaced by the placeholder address, unlike in
// updateUserEmail, where an empty address is a deliberate choice.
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
    // An answer with another tag is ignored silently. A missing request does not stop here, so
    // that the check below can still report the failure.
    if (request && request->getTag() != "loginUser") return;
    // No answer at all (a transport failure) is a failure.
    if (!hasAnswer(response)) {
        // A null response tells the delegates that the back end gave no answer; the later failures
        // pass the response along.
        tellDelegates([](ApiManagerDelegate* delegate) { delegate->didLoginUser(nullptr, false, nullptr); });
        return;
    }
    // The answer, logged (without its body, which holds the session).
    engine::log("RESPONSE LOGIN USER");
    const std::string body = response->getResponseDataString();
    const long status = response->getResponseCode();
    // Success needs the new session: without it the player would be let in signed out.
    if (status == 200) {
        engine::log("SUCCEED LOGIN USER");
        // The session must be taken before the two fetches below: the purchases request is
        // authorised and is not sent at all while apiUserId is below 1.
        if (takeSession(body, true)) {
            getUserInfo();
            // Not forced, so this fetch is skipped if the last purchases answer is less than five
            // seconds old.
            getPurchases(1, false);
            // The message is "" on success and null on a failure without a text, so delegates must
            // test for null before reading it.
            tellDelegates([response](ApiManagerDelegate* delegate) { delegate->didLoginUser(response, true, ""); });
        } else {
            engine::log("api: the log-in answer holds no session; the log-in failed");
            tellDelegates([response](ApiManagerDelegate* delegate) { delegate->didLoginUser(response, false, nullptr); });
        }
        return;
    }
    // A log-in carries no token, so an expired-token answer can only be refreshed for a
    // request that was sent with one.
    if (carriesAuthorization(request) && isInvalidGrant(body) && queueForRefresh(request)) return;
    std::string detail;
    if (errorDetail(body, detail)) {
        // The lambda holds `body` and `detail` by reference, and the message points into `detail`.
        // It is valid only during the call; a delegate that wants to keep it must copy it.
        tellDelegates([response, &body, &detail](ApiManagerDelegate* delegate) {
            engine::log("login: %s", bodyForLog(body).c_str());
            delegate->didLoginUser(response, false, detail.c_str());
        });
        return;
    }
    // Anything else is a failure.
    tellDelegates([response](ApiManagerDelegate* delegate) { delegate->didLoginUser(response, false, nullptr); });
}

void ApiManager::didCompleteCreateUser(engine::network::HttpClient* /*client*/,
                                       engine::network::HttpResponse* response) {
    engine::network::HttpRequest* request = response ? response->getHttpRequest() : nullptr;
    if (request && request->getTag() != "registerUser") return;
    // No answer at all (a transport failure) is a failure.
    if (!hasAnswer(response)) {
        tellDelegates([](ApiManagerDelegate* delegate) { delegate->didCreateUser(nullptr, false, nullptr); });
        return;
    }
    // The answer, logged (without its body, which holds the session).
    engine::log("RESPONSE CREATE USER");
    const std::string body = response->getResponseDataString();
    // As for the log-in, success needs the new session.
    if (response->getResponseCode() == 200) {
        engine::log("SUCCEED CREATE USER");
        if (takeSession(body, true)) {
            // A session hand-over from another user has just forgotten that user's profile,
            // the name set for this one included: it is set again, and the new account's
            // profile, chips and goods are fetched as after a log-in.
            user["username"] = engine::Value(userDataValue(request, kUsernameKey).asString());
            saveData();
            getUserInfo();
            getPurchases(1, false);
            tellDelegates([response](ApiManagerDelegate* delegate) { delegate->didCreateUser(response, true, ""); });
        } else {
            engine::log("api: the registration answer holds no session; the registration failed");
            tellDelegates([response](ApiManagerDelegate* delegate) { delegate->didCreateUser(response, false, nullptr); });
        }
        return;
    }
    // No refresh step: registration carries no token.
    std::string detail;
    const bool hasDetail = errorDetail(body, detail);
    tellDelegates([response, hasDetail, &detail](ApiManagerDelegate* delegate) {
        delegate->didCreateUser(response, false, hasDetail ? detail.c_str() : nullptr);
    });
}

void ApiManager::didCompleteForgotPassword(engine::network::HttpClient* /*client*/,
                                           engine::network::HttpResponse* response) {
    // Unlike the other answers, a foreign tag reports a failure.
    engine::network::HttpRequest* request = response ? response->getHttpRequest() : nullptr;
    // The back end answers an address it does not know with 404; any other failure (a server
    // fault, no answer at all) says nothing about the address.
    _lastResetPasswordAddressUnknown = hasAnswer(response) && response->getResponseCode() == 404;
    if (!hasAnswer(response) || !request || request->getTag() != "forgotPassword") {
        tellDelegates([](ApiManagerDelegate* delegate) { delegate->didResetPassword(false); });
        return;
    }
    // 200 is a success, anything else a failure.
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
    // No answer at all (a transport failure) is a failure.
    if (!hasAnswer(response)) {
        tellDelegates([](ApiManagerDelegate* delegate) { delegate->didUpdateUser(nullptr, false, nullptr); });
        // The back end may have taken the update before its answer was lost: the profile
        // follows what it holds, so a later update does not send the old values back.
        if (isLoggedIn()) getUserInfo();
        return;
    }
    // The answer, logged (without its body).
    engine::log("RESPONSE UPDATE USER");
    const std::string body = response->getResponseDataString();
    const long status = response->getResponseCode();
    // A 204 carries no body as a rule; when it does carry a session, that session is taken.
    if (status == 204) {
        engine::log("SUCCEED UPDATE USER");
        takeSession(body, false);
        // The back end holds the new values now, and so does the profile, so a later update
        // (a password change after an e-mail change) sends them and not the old ones.
        const engine::Value& sent = userDataValue(request, kProfileKey);
        if (sent.getType() == engine::Value::Type::MAP && !sent.asValueMap().empty()) {
            // Its texts are kept as every profile text from the back end is: up to a NUL, which
            // the stored profile could not hold.
            for (const auto& member : sent.asValueMap()) {
                user[member.first] = member.second.getType() == engine::Value::Type::STRING
                                         ? profileText(member.second.asString())
                                         : member.second;
            }
            ++_profileUpdates;
            saveData();
        }
        if (userDataValue(request, kPictureKey).asBool() && isLoggedIn()) getUserInfo();
        tellDelegates([response](ApiManagerDelegate* delegate) { delegate->didUpdateUser(response, true, ""); });
        return;
    }
    // A session that has run out is refreshed first, and the request is sent again.
    if (carriesAuthorization(request) && isInvalidGrant(body) && queueForRefresh(request)) return;
    std::string detail;
    if (errorDetail(body, detail)) {
        tellDelegates(
            [response, &detail](ApiManagerDelegate* delegate) { delegate->didUpdateUser(response, false, detail.c_str()); });
    } else {
        // Anything else is a failure.
        tellDelegates([response](ApiManagerDelegate* delegate) { delegate->didUpdateUser(response, false, nullptr); });
    }
    // Only a refusal (4xx) says the update was not taken; after a server fault or another
    // success (200, 202) the profile is asked for, as after a lost answer.
    if ((status < 400 || status >= 500) && isLoggedIn()) getUserInfo();
}
