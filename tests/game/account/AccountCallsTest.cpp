// The account calls: byte-exact requests (method, path, headers, body with escaped texts and
// the optional parts), time-outs and start lines, and what each answer tells the delegates.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "AccountTestSupport.h"
#include "FbUserInfo.h"
#include "UserInfo.h"
#include "engine/io/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "rapidjson/document.h"
#include "store/StoreInventory.h"

using namespace accounttest;
using namespace std::chrono_literals;
using testbackend::RecordedRequest;
using testbackend::ScriptedAnswer;
using testbackend::TestBackend;

namespace {

// Runs the account calls of ApiManager against a scripted back end and checks both ends: the
// request that arrived there, and what the recorder, a delegate, was told. A typical test scripts
// answers with backend.on, makes a call through api(), pumps until the named callback is recorded,
// and then looks at the requests, the profile and the stored session. The back end, the recorder
// and the log keep what they have seen, so a loop over cases either clears them for each case or
// counts on from the case before. Answers scripted for the same route are used in the order they
// were added.
const char* const kAccess = "acc-SECRET-1";
const char* const kRefresh = "ref-SECRET-1";
const char* const kNewAccess = "acc-SECRET-2";
const char* const kNewRefresh = "ref-SECRET-2";
const int kUserId = 42;

// Leaving email or country empty is meaningful input: the wire cases expect a placeholder address
// for the first and no country member at all for the second.
UserInfo userInfo(const std::string& email, const std::string& username, const std::string& password,
                  const std::string& country) {
    UserInfo info;
    info.email = email;
    info.username = username;
    info.password = password;
    info.country = country;
    return info;
}

// The first name holds a quote and the last name a backslash, so a body that carries them is valid
// JSON only if both are escaped. Country and e-mail are parameters because the request changes
// shape when they are empty.
FbUserInfo fbUserInfo(const std::string& country, const std::string& email) {
    FbUserInfo info;
    info.firstName = "Fi\"rst";
    info.lastName = "La\\st";
    info.birthday = "1990-01-01";
    info.facebookUid = "10203";
    info.gender = "male";
    info.country = country;
    info.accessToken = "fbtok-SECRET";
    info.email = email;
    info.username = "nick";
    return info;
}

// The cached profile the updates read from.
engine::ValueMap profile(const std::string& country, const std::string& email) {
    engine::ValueMap user;
    // The quote and the backslash sit in the stored profile here: updateUserEmail and
    // updateUserPassword build their bodies from these texts, not from arguments, and have to
    // escape them just the same.
    user["firstname"] = engine::Value("Ann \"Nan\"");
    user["lastname"] = engine::Value("O'Neil\\x");
    user["gender"] = engine::Value("female");
    user["country"] = engine::Value(country);
    user["username"] = engine::Value("annie");
    user["email"] = engine::Value(email);
    user["id"] = engine::Value(kUserId);
    return user;
}

// One account call and the request it must make.
struct WireCase {
    const char* name;
    // Handed to signIn before the call. It is filled for updateUserEmail and updateUserPassword,
    // whose bodies repeat stored members, and empty for the calls that get all their texts as
    // arguments.
    engine::ValueMap cachedProfile;
    std::function<void(ApiManager*)> call;
    const char* method;
    const char* path;
    // Whether a bearer header is expected. The user is signed in for every case, so false also
    // checks that a log-in, a registration or a password recovery leaves out a token the client
    // holds.
    bool authorised;
    // Compared byte for byte, so the order of members and the spacing count too. A create body
    // without a country starts with "{ " and then the user name: the space that would follow the
    // country stays.
    std::string body;
    // Looked for in the log as soon as the call returns, before an answer is pumped, so the call
    // itself has to log it.
    const char* startLine;
    const char* callback;
};

std::vector<WireCase> wireCases() {
    const std::string domain = kPlaceholderDomain;
    return {
        {"loginUser with quotes, backslashes and a newline", {},
         [](ApiManager* api) { api->loginUser("bo\"b", "pa\\ss\nSECRET"); }, "POST", "/api/auth/login", false,
         R"({"username": "bo\"b", "password": "pa\\ss\nSECRET"})", "STARTING LOGIN USER", "didLoginUser"},
        {"loginFacebookUser sends the token first", {},
         [](ApiManager* api) { api->loginFacebookUser("10203", "fbtok-SECRET"); }, "POST", "/api/auth/login", false,
         R"({"facebook_access_token": "fbtok-SECRET", "facebook_uid": "10203"})", "STARTING LOGIN FB USER",
         "didLoginUser"},
        {"createUser without country or e-mail", {},
         [](ApiManager* api) { api->createUser(userInfo("", "bob", "pw-SECRET", "")); }, "POST", "/api/users", false,
         R"({ "username": "bob", "email": "bob@)" + domain + R"(", "password": "pw-SECRET"})", "STARTING CREATE USER",
         "didCreateUser"},
        {"createUser with country, e-mail, control characters and UTF-8", {},
         [](ApiManager* api) { api->createUser(userInfo("b@x.io", "zo\xc3\xab \xe2\x9c\x93\x01\x1f", "p\tw", "826")); },
         "POST", "/api/users", false,
         "{\"country\": \"826\", \"username\": \"zo\xc3\xab \xe2\x9c\x93\\u0001\\u001F\", \"email\": \"b@x.io\", "
         "\"password\": \"p\\tw\"}",
         "STARTING CREATE USER", "didCreateUser"},
        {"createFacebookUser with country and e-mail", {},
         [](ApiManager* api) { api->createFacebookUser(fbUserInfo("250", "n@x.io")); }, "POST", "/api/users", false,
         R"({"facebook_uid": "10203","facebook_access_token": "fbtok-SECRET","firstname": "Fi\"rst","lastname": "La\\st", "country": "250", "username": "nick", "email": "n@x.io", "gender": "male"})",
         "STARTING CREATE FB USER", "didCreateUser"},
        {"createFacebookUser without country or e-mail", {},
         [](ApiManager* api) { api->createFacebookUser(fbUserInfo("", "")); }, "POST", "/api/users", false,
         R"({"facebook_uid": "10203","facebook_access_token": "fbtok-SECRET","firstname": "Fi\"rst","lastname": "La\\st",  "username": "nick", "email": "nick@)" +
             domain + R"(", "gender": "male"})",
         "STARTING CREATE FB USER", "didCreateUser"},
        {"resetUserPassword", {}, [](ApiManager* api) { api->resetUserPassword("a\tb@x.io"); }, "POST",
         "/api/auth/forgot-password", false, R"({"email": "a\tb@x.io"})", "STARTING UPDATE RESET USER PASSWORD",
         "didResetPassword"},
        {"updateUser with country, e-mail and avatar", {},
         [](ApiManager* api) { api->updateUser(userInfo("u@x.io", "u\"1", "pw-SECRET", "826"), "QUJDRA=="); }, "PUT",
         "/api/users/42", true,
         R"({"country": "826", "username": "u\"1", "email": "u@x.io", "password": "pw-SECRET","avatar": "QUJDRA=="})",
         "STARTING UPDATE USER", "didUpdateUser"},
        {"updateUser without country, e-mail or avatar", {},
         [](ApiManager* api) { api->updateUser(userInfo("", "ulla", "pw-SECRET", ""), ""); }, "PUT", "/api/users/42",
         true, R"({ "username": "ulla", "email": "ulla@)" + domain + R"(", "password": "pw-SECRET","avatar": ""})",
         "STARTING UPDATE USER", "didUpdateUser"},
        {"updateUser with an empty password leaves the password out", {},
         [](ApiManager* api) { api->updateUser(userInfo("u@x.io", "ulla", "", "826"), "QUJD"); }, "PUT",
         "/api/users/42", true, R"({"country": "826", "username": "ulla", "email": "u@x.io","avatar": "QUJD"})",
         "STARTING UPDATE USER", "didUpdateUser"},
        {"updateFacebookUser", {},
         [](ApiManager* api) { api->updateFacebookUser(fbUserInfo("250", ""), "QUJD"); }, "PUT", "/api/users/42", true,
         R"({"firstname": "Fi\"rst","lastname": "La\\st", "country": "250", "username": "nick", "email": "nick@)" +
             domain + R"(", "gender": "male","avatar": "QUJD"})",
         "STARTING UPDATE FB USER", "didUpdateUser"},
        {"updateUserEmail takes the stored profile and the new address", profile("826", "old@x.io"),
         [](ApiManager* api) { api->updateUserEmail("new@x.io"); }, "PUT", "/api/users/42", true,
         R"({"firstname": "Ann \"Nan\"", "lastname": "O'Neil\\x", "email": "new@x.io", "gender": "female", "country": "826", "username": "annie"})",
         "STARTING UPDATE USER EMAIL", "didUpdateUser"},
        {"updateUserEmail with an empty address sends no placeholder", profile("", "old@x.io"),
         [](ApiManager* api) { api->updateUserEmail(""); }, "PUT", "/api/users/42", true,
         R"({"firstname": "Ann \"Nan\"", "lastname": "O'Neil\\x", "email": "", "gender": "female",  "username": "annie"})",
         "STARTING UPDATE USER EMAIL", "didUpdateUser"},
        {"updateUserPassword with the placeholder for an empty profile e-mail", profile("826", ""),
         [](ApiManager* api) { api->updateUserPassword("npw-SECRET"); }, "PUT", "/api/users/42", true,
         R"({"firstname": "Ann \"Nan\"", "lastname": "O'Neil\\x", "gender": "female", "country": "826", "username": "annie", "email": "annie@)" +
             domain + R"(", "password": "npw-SECRET"})",
         "STARTING UPDATE USER PASSWORD", "didUpdateUser"},
        {"updateUserPassword with the profile's e-mail and no country", profile("", "ann@x.io"),
         [](ApiManager* api) { api->updateUserPassword("npw-SECRET"); }, "PUT", "/api/users/42", true,
         R"({"firstname": "Ann \"Nan\"", "lastname": "O'Neil\\x", "gender": "female",  "username": "annie", "email": "ann@x.io", "password": "npw-SECRET"})",
         "STARTING UPDATE USER PASSWORD", "didUpdateUser"},
    };
}

// Carries the new token pair, never the one signIn stores, so a check on a token or a header can
// tell which session it came from.
ScriptedAnswer sessionAnswer(int userId) {
    return ScriptedAnswer::json(200, TestBackend::sessionBody(kNewAccess, kNewRefresh, userId));
}

}  // namespace

class AccountCallsTest : public AccountTest {};

TEST_F(AccountCallsTest, EveryCallSendsItsExactRequest) {
    for (const WireCase& wire : wireCases()) {
        SCOPED_TRACE(wire.name);
        // Several rows share a callback name, so without this clearing pumpUntilCall could be met
        // by the callback of an earlier row, and the count of requests below would go on rising.
        backend.clearRequests();
        recorder.calls.clear();
        log.clear();
        // Signing in again for each row puts back the session and the profile the row asks for;
        // the registrations, for one, change the stored user name as they are sent.
        signIn(kAccess, kRefresh, kUserId, wire.cachedProfile);

        wire.call(api());
        // The shared time-outs are set for this call just before it goes out.
        EXPECT_EQ(engine::network::HttpClient::getInstance()->getTimeoutForConnect(), 60);
        EXPECT_EQ(engine::network::HttpClient::getInstance()->getTimeoutForRead(), 60);
        EXPECT_TRUE(log.contains(wire.startLine));
        // Waits for the callback by name and does not look at its outcome, since no answer is
        // scripted here: the request is what counts.
        ASSERT_TRUE(pumpUntilCall(wire.callback));

        // Neither signIn nor the call may have sent anything else by the time the callback is
        // heard.
        ASSERT_EQ(backend.requestCount(), 1u);
        const RecordedRequest request = backend.requests()[0];
        EXPECT_EQ(request.method, wire.method);
        // The target includes the query, unlike the path, so a stray parameter would fail here as
        // well.
        EXPECT_EQ(request.target, wire.path);
        std::vector<std::string> headers{"Content-Type: application/json"};
        if (wire.authorised) headers.push_back(std::string("Authorization: Bearer ") + kAccess);
        EXPECT_EQ(clientHeaders(request), headers);
        EXPECT_EQ(request.body, wire.body);
        // The body is well-formed JSON whatever the texts held.
        rapidjson::Document document;
        document.Parse(request.body.c_str(), request.body.size());
        EXPECT_FALSE(document.HasParseError());
        EXPECT_TRUE(document.IsObject());
    }
}

// Reads the sent body with a JSON parser and expects the typed bytes back. The name mixes short
// escapes, a slash, a bare control character, DEL and UTF-8 letters of two and four bytes.
TEST_F(AccountCallsTest, EscapedTextsReadBackAsTheOriginals) {
    const std::string name = "q\"b\\s/\b\f\n\r\t\x01\x7f z\xc3\xab \xf0\x9f\x98\x80";
    api()->createUser(userInfo("", name, "pw-SECRET", ""));
    ASSERT_TRUE(pumpUntilCall("didCreateUser"));
    rapidjson::Document document;
    const std::string body = backend.requests()[0].body;
    document.Parse(body.c_str(), body.size());
    ASSERT_FALSE(document.HasParseError());
    // Built from pointer and length, so a NUL inside the text would show as a difference instead
    // of ending the comparison early.
    EXPECT_EQ(std::string(document["username"].GetString(), document["username"].GetStringLength()), name);
    // The address is put together from the raw name and escaped once. If the name were escaped
    // first and the whole address again, doubled backslashes would be found here.
    EXPECT_EQ(std::string(document["email"].GetString()), name + "@" + kPlaceholderDomain);
}

// Nothing is pumped between a call and the check after it, so the name has to be set by the call
// itself and not by the answer. The wait at the end is for two callbacks, one for each
// registration.
TEST_F(AccountCallsTest, BothRegistrationsSetTheProfilesUserNameBeforeSending) {
    api()->createUser(userInfo("", "first", "pw-SECRET", ""));
    EXPECT_EQ(engine::valueForKey(api()->getUser(), "username").asString(), "first");
    api()->createFacebookUser(fbUserInfo("", ""));
    EXPECT_EQ(engine::valueForKey(api()->getUser(), "username").asString(), "nick");
    ASSERT_TRUE(pumpUntilCall("didCreateUser", 2));
}

// The profile follows an update once the back end has taken it, so the next update (a password
// change after an e-mail change) and the next screen see the new values; a refused update and
// the time before the answer leave it as it was. The password never reaches the profile.
TEST_F(AccountCallsTest, AnUpdateTheBackEndTookIsWhatTheProfileHolds) {
    struct Case {
        const char* name;
        std::function<void(ApiManager*)> call;
        std::vector<std::pair<const char*, const char*>> after;  // profile texts after a 204
        bool asksForProfile;                                     // the picture's new address
    };
    FbUserInfo facebook = fbUserInfo("250", "fb@x.io");
    // The expected profile below holds the same "m": the gender is stored as it was given.
    facebook.gender = "m";
    // Each row lists only the members worth checking after a taken update. An e-mail left empty is
    // stored empty, not as the placeholder the request carries, while an empty country leaves the
    // stored "826" in place. The texts with a NUL are built with a length (8 and 6 bytes), because
    // a plain literal would end at the first NUL. The calls that send a picture are the ones that
    // ask for the profile afterwards.
    const Case cases[] = {
        {"updateUserEmail", [](ApiManager* a) { a->updateUserEmail("new@x.io"); },
         {{"email", "new@x.io"}, {"username", "annie"}, {"country", "826"}}, false},
        {"updateUserPassword", [](ApiManager* a) { a->updateUserPassword("pw-SECRET-new"); },
         {{"email", "a@x.io"}, {"username", "annie"}}, false},
        {"updateUser", [](ApiManager* a) { a->updateUser(userInfo("u@x.io", "other", "pw-SECRET", "250"), "QUJD"); },
         {{"email", "u@x.io"}, {"username", "other"}, {"country", "250"}, {"firstname", "Ann \"Nan\""}}, true},
        // A NUL in a text goes to the back end as typed; the profile keeps the text up to it,
        // as it keeps every text the back end sends, so a restart reads back the same profile.
        {"updateUser with a NUL in its texts",
         [](ApiManager* a) { a->updateUser(userInfo(std::string("u@x\0\0.io", 8), std::string("ot\0her", 6), "", "250"), "QUJD"); },
         {{"email", "u@x"}, {"username", "ot"}, {"country", "250"}}, true},
        {"updateUser without e-mail or country",
         [](ApiManager* a) { a->updateUser(userInfo("", "other", "", ""), "QUJD"); },
         {{"email", ""}, {"username", "other"}, {"country", "826"}}, true},
        {"updateFacebookUser", [facebook](ApiManager* a) { a->updateFacebookUser(facebook, "QUJD"); },
         {{"email", "fb@x.io"}, {"username", "nick"}, {"firstname", "Fi\"rst"}, {"lastname", "La\\st"},
          {"gender", "m"}, {"country", "250"}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both rounds start from signIn with the same profile, so the result of the refused one
        // can't colour the taken one.
        for (const bool taken : {false, true}) {
            SCOPED_TRACE(taken ? "taken" : "refused");
            signIn(kAccess, kRefresh, kUserId, profile("826", "a@x.io"));
            backend.clearScript();
            backend.clearRequests();
            recorder.calls.clear();
            backend.on("PUT", "/api/users/42",
                       taken ? ScriptedAnswer::noBody(204).withDelay(100ms)
                             : ScriptedAnswer::json(422, TestBackend::errorBody("email", "Taken")));
            // The request for the profile that may follow an update gets a 404, which brings no
            // profile. What is found in the profile below therefore comes from the update alone.
            backend.on("GET", "/api/users/42", ScriptedAnswer::json(404, "{}").always());
            c.call(api());
            EXPECT_EQ(engine::valueForKey(api()->getUser(), "email").asString(), "a@x.io") << "before the answer";
            ASSERT_TRUE(pumpUntilCall("didUpdateUser"));
            // Leaves time for a follow-up request to arrive, or to show that none is sent, before
            // the requests are counted.
            settle(100ms);
            EXPECT_EQ(recorder.last("didUpdateUser")->success, taken);
            const engine::ValueMap user = api()->getUser();  // a copy: the restart below drops the client
            if (taken) {
                for (const auto& expected : c.after) {
                    EXPECT_EQ(engine::valueForKey(user, expected.first).asString(), expected.second) << expected.first;
                }
            } else {
                EXPECT_EQ(user, profile("826", "a@x.io"));
            }
            // The tokens and the non-empty passwords used in this test all contain SECRET, so one
            // search over each member finds a leak under whatever key it was stored.
            for (const auto& member : user) {
                EXPECT_EQ(member.second.getDescription().find("SECRET"), std::string::npos) << member.first;
            }
            // What a restart reads back is the same profile.
            restartClient();
            EXPECT_EQ(api()->getUser(), user);
            // The PUT itself is taken off the count. A taken updateUser gives 2 - 1 = 1, the GET
            // for the new picture address; a refused one, or a taken e-mail change, gives 1 - 1 =
            // 0.
            EXPECT_EQ(requestsTo("/api/users/42").size() - 1, taken && c.asksForProfile ? 1u : 0u);
        }
    }
}

// Every text of a body reaches the back end as it was typed, whatever it holds: the back end
// reads the body with its own JSON reader and finds the same bytes.
TEST_F(AccountCallsTest, TextsInBodiesArriveExactlyAsTyped) {
    std::string every;
    // Holds the control characters 1 to 31. Zero is left out because the texts are passed on as C
    // strings, which would end there.
    for (int c = 1; c < 0x20; ++c) every += static_cast<char>(c);
    // The last text has real backslashes followed by u0041 and n. Sent without escaping the
    // backslash, it would be read as "A" and a newline, still valid JSON but not what was typed.
    const std::vector<std::string> texts = {"quote \" and back\\slash", every, "</script> \x7f",
                                            "zo\xc3\xab \xe2\x9c\x93 \xf0\x9f\x98\x80", "\\u0041 \\n"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        backend.clearRequests();
        // The password gets an extra "!", so a body with the two texts swapped would be noticed.
        api()->loginUser(text.c_str(), (text + "!").c_str());
        // Waits for the request to reach the back end, not for a callback, since this test does
        // not look at what the delegates are told.
        ASSERT_TRUE(backend.waitForRequests(1, std::chrono::seconds(5)));
        const std::string sent = backend.requests()[0].body;
        const rapidjson::Document body = TestBackend::parseJson(sent);
        ASSERT_FALSE(body.HasParseError()) << sent;
        ASSERT_TRUE(body.IsObject() && body.HasMember("username") && body.HasMember("password")) << sent;
        EXPECT_EQ(std::string(body["username"].GetString(), body["username"].GetStringLength()), text);
        EXPECT_EQ(std::string(body["password"].GetString(), body["password"].GetStringLength()), text + "!");
        // Lets the log-in run to its end before the next round clears the requests and sends its
        // own.
        settle();
    }
}

// --- Log-in answers ------------------------------------------------------------------------------

TEST_F(AccountCallsTest, ALogInStoresTheSessionAsksForProfileAndPurchasesThenTellsSuccess) {
    // The answer is for user 77, so the follow-up requests are on paths that can only come from
    // the id in this answer.
    backend.on("POST", "/api/auth/login", sessionAnswer(77));
    backend.on("GET", "/api/users/77", ScriptedAnswer::json(200, R"({"username": "bob", "chips": "80"})"));
    // The route is a regular expression, hence the escaped question mark before the query.
    backend.on("GET", "/api/users/77/purchases\\?p=1", ScriptedAnswer::json(200, R"({"data": []})"));
    api()->loginUser("bob", "pw-SECRET");
    ASSERT_TRUE(pumpUntilCall("didLoginUser"));

    const Call* login = recorder.last("didLoginUser");
    EXPECT_TRUE(login->success);
    EXPECT_TRUE(login->hadResponse);
    EXPECT_EQ(login->status, 200);
    // A success gives the delegates an empty text, not null; the failure cases further down use
    // null for an answer without a readable detail.
    EXPECT_FALSE(login->errorIsNull);
    EXPECT_EQ(login->error, "");
    EXPECT_TRUE(api()->isLoggedIn());
    EXPECT_EQ(api()->getApiUserId(), 77);
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("PennivoUDApiAccessToken", ""), kNewAccess);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("PennivoUDApiUserId", 0), 77);

    // Saved, then the profile, then the purchases were asked for, all before the delegates heard.
    std::vector<std::string> sent = login->callsSoFar;
    // Gives the position of a call in the list, or the size of the list if it is missing. The
    // assertion that the last call of the chain lies below the size matters: with it, the three
    // comparisons after it also prove that each earlier call is there.
    auto at = [&sent](const std::string& call) { return std::find(sent.begin(), sent.end(), call) - sent.begin(); };
    ASSERT_LT(at("getPurchases(1, false)"), static_cast<long>(sent.size()));
    EXPECT_LT(at("loginUser()"), at("saveData()"));
    EXPECT_LT(at("saveData()"), at("getUserInfo()"));
    EXPECT_LT(at("getUserInfo()"), at("getPurchases(1, false)"));

    // Both follow-ups reach the back end with the new token.
    ASSERT_TRUE(pumpUntilCall("didUpdateUserChips"));
    // Waits on after the chips have come, so that a repeated profile or purchases request would be
    // seen by the count of one for each path.
    settle();
    for (const char* path : {"/api/users/77", "/api/users/77/purchases"}) {
        SCOPED_TRACE(path);
        std::vector<RecordedRequest> seen = requestsTo(path);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, "GET");
        EXPECT_EQ(seen[0].header("Authorization"), std::string("Bearer ") + kNewAccess);
    }
    EXPECT_EQ(backend.requests()[0].path, "/api/auth/login");
    // The answer holds the chips as the text "80", and the client gives them as the number 80.
    EXPECT_EQ(api()->getUserChips(), 80);
    EXPECT_TRUE(log.contains("RESPONSE LOGIN USER"));
    EXPECT_TRUE(log.contains("SUCCEED LOGIN USER"));
}

TEST_F(AccountCallsTest, LogInFailuresTellTheDetailOrNull) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        bool hadResponse;
        // True where the delegates get null instead of a text: no answer came, or the body holds
        // no detail that is a text.
        bool errorIsNull;
        std::string error;
    };
    // A detail of a million letters (two bytes each) reaches the screen as its first 200 bytes.
    std::string huge;
    for (int i = 0; i < 1000000; ++i) huge += "\xC3\xA9";
    // The limit never splits a letter. After the "x", 99 letters of two bytes reach 1 + 198 = 199
    // bytes; one more would make 201 and pass the limit of 200, so the text stops at 199 and the
    // three bytes of an ellipsis follow. In the other rows the detail is passed on whole, or is
    // null where there is none to read.
    const Case cases[] = {
        {"a detail longer than a popup shows",
         ScriptedAnswer::json(422, TestBackend::errorBody("password", "x" + huge)), true, false,
         "x" + huge.substr(0, 198) + "\xE2\x80\xA6"},
        {"422 with a detail", ScriptedAnswer::json(422, TestBackend::errorBody("password", "Wrong password \"x\"")),
         true, false, "Wrong password \"x\""},
        {"500 with an HTML page", [] {
             ScriptedAnswer html = ScriptedAnswer::json(500, "<html>oops</html>");
             html.contentType = "text/html";
             return html;
         }(),
         true, true, ""},
        {"an envelope whose detail is no text", ScriptedAnswer::json(400, R"({"_errors": [{"path": "x", "detail": 5}]})"),
         true, true, ""},
        {"another success status", ScriptedAnswer::json(201, TestBackend::sessionBody(kNewAccess, kNewRefresh, 9)),
         true, true, ""},
        // A log-in carries no token: an expired-token answer is a plain failure, not a refresh.
        {"401 invalid_grant", ScriptedAnswer::json(401, TestBackend::errorBody("invalid_grant", "Bad credentials")),
         true, false, "Bad credentials"},
        {"no answer at all", ScriptedAnswer::drop(), false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script is cleared along with the requests and the recorded calls, so each case is
        // answered by its own row only.
        backend.clearScript();
        backend.clearRequests();
        recorder.calls.clear();
        backend.on("POST", "/api/auth/login", c.answer);
        api()->loginUser("bob", "pw-SECRET");
        ASSERT_TRUE(pumpUntilCall("didLoginUser"));
        settle(100ms);
        const Call* login = recorder.last("didLoginUser");
        EXPECT_FALSE(login->success);
        EXPECT_EQ(login->hadResponse, c.hadResponse);
        EXPECT_EQ(login->errorIsNull, c.errorIsNull);
        EXPECT_EQ(login->error, c.error);
        // Holds for the 201 row too, whose body is a complete session: that status does not sign
        // the user in.
        EXPECT_FALSE(api()->isLoggedIn());
        // Neither a refresh nor a follow-up request.
        EXPECT_EQ(backend.requestCount(), 1u);
    }
}

TEST_F(AccountCallsTest, ALogInAnswerWithoutASessionIsAFailureAndAsksForNothing) {
    // The two answers are used in order: the first attempt gets an array instead of an object, the
    // second an object with an access token but without the rest of a session. Both are valid JSON
    // with status 200, so the status alone can't decide success.
    backend.on("POST", "/api/auth/login", ScriptedAnswer::json(200, "[1, 2]"));
    backend.on("POST", "/api/auth/login", ScriptedAnswer::json(200, R"({"access_token": "a-SECRET"})"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        api()->loginUser("bob", "pw-SECRET");
        // The recorder is not cleared between the attempts, so the number of callbacks to wait for
        // rises from 1 to 2.
        ASSERT_TRUE(pumpUntilCall("didLoginUser", attempt + 1));
        EXPECT_FALSE(recorder.calls.back().success);
        EXPECT_TRUE(recorder.calls.back().errorIsNull);
    }
    settle(100ms);
    EXPECT_FALSE(api()->isLoggedIn());
    // Just the two log-ins: no request for a profile or purchases followed either of them.
    EXPECT_EQ(backend.requestCount(), 2u);
}

TEST_F(AccountCallsTest, ALogInAsSomeoneElseDropsTheLateAnswersOfTheSessionBefore) {
    engine::ValueMap before;
    before["username"] = engine::Value("annie");
    signIn(kAccess, kRefresh, kUserId, before);
    // The signed-in user's profile is still on its way when another user logs in.
    backend.on("GET", "/api/users/42",
               ScriptedAnswer::json(200, R"({"username": "annie", "chips": "500"})").withDelay(500ms));
    backend.on("POST", "/api/auth/login", sessionAnswer(77));
    backend.on("GET", "/api/users/77", ScriptedAnswer::json(200, R"({"username": "bob", "chips": "7"})"));
    backend.on("GET", "/api/users/77/purchases\\?p=1", ScriptedAnswer::json(200, R"({"data": []})"));
    api()->getUserInfo();
    // The profile request must have reached the back end before the log-in starts. Otherwise there
    // would be no answer of the old session under way, and nothing to drop.
    ASSERT_TRUE(pumpUntil([&] { return backend.requestCount() >= 1; }));
    api()->loginUser("bob", "pw-SECRET");
    ASSERT_TRUE(pumpUntilCall("didLoginUser"));
    ASSERT_TRUE(pumpUntilCall("didUpdateUserChips"));
    // Longer than the 500 ms the old profile is held back, so its answer has had time to arrive
    // before the checks. With a shorter wait they could pass simply because it was still missing.
    settle(800ms);

    ASSERT_EQ(requestsTo("/api/users/42").size(), 1u);
    EXPECT_EQ(api()->getApiUserId(), 77);
    EXPECT_EQ(engine::valueForKey(api()->getUser(), "username").asString(), "bob");
    // Had the late answer been applied, this would be 500 and the name above "annie".
    EXPECT_EQ(api()->getUserChips(), 7);
    EXPECT_EQ(recorder.count("didUpdateUserChips"), 1) << "only the new user's profile is told";
    EXPECT_TRUE(log.contains("api: a profile answer of an ended session is dropped"));
}

TEST_F(AccountCallsTest, TheDetailIsLoggedAndToldToEveryDelegate) {
    Recorder second;
    api()->addDelegate(&second);
    backend.on("POST", "/api/auth/login", ScriptedAnswer::json(403, TestBackend::errorBody("user", "Blocked")));
    api()->loginUser("bob", "pw-SECRET");
    ASSERT_TRUE(pumpUntilCall("didLoginUser"));
    api()->removeDelegate(&second);
    ASSERT_EQ(second.count("didLoginUser"), 1);
    EXPECT_EQ(second.last("didLoginUser")->error, "Blocked");
    int lines = 0;
    // Searching with rfind from position 0 can match only at the start, so this counts the lines
    // that begin with the prefix, not those that merely contain it.
    for (const std::string& line : log.lines()) lines += line.rfind("login: {\"_errors\"", 0) == 0 ? 1 : 0;
    EXPECT_EQ(lines, 2);
}

// --- Registration answers ------------------------------------------------------------------------

// A registration ends as a log-in of the new account does: signed in, and its profile (the
// e-mail, the welcome chips, the rank and id the leaderboard marks) and its purchases asked for,
// whether nobody or another user was signed in before. Meanwhile the profile keeps the
// registered user name, also after the hand-over from the other user's session.
TEST_F(AccountCallsTest, ARegistrationSignsInAndFetchesTheNewAccountAsALogInDoes) {
    for (const bool anotherUserBefore : {false, true}) {
        SCOPED_TRACE(anotherUserBefore ? "another user signed in before" : "signed out before");
        // Both rounds sign in as user 42 first; one of them then logs out. So in each of them an
        // earlier user has been there who could leave something behind.
        signIn(kAccess, kRefresh, kUserId, profile("826", "a@x.io"));
        // Chips and a coin of the earlier user, which the new account must not inherit: the coin
        // has to be gone and the 750 replaced.
        store::StoreInventory::getInstance()->resetBalance("currency_chips", 750);
        store::StoreInventory::getInstance()->resetBalance("coin_euro", 1);
        if (!anotherUserBefore) api()->logOut();
        backend.clearScript();
        backend.clearRequests();
        recorder.calls.clear();
        backend.on("POST", "/api/users", sessionAnswer(91));
        // Held back 200 ms, so the checks straight after didCreateUser see the time before the
        // profile arrives. The name "newbie" found there comes from the registration itself; the
        // same check further down is the one that covers the profile answer.
        backend.on("GET", "/api/users/91",
                   ScriptedAnswer::json(200, R"({"id": 91, "username": "newbie", "email": "n@x.io", "rank": 12,)"
                                             R"( "score": 0, "chips": "250"})")
                       .withDelay(200ms));
        backend.on("GET", "/api/users/91/purchases", ScriptedAnswer::json(200, R"({"data": []})"));

        api()->createUser(userInfo("n@x.io", "newbie", "pw-SECRET", ""));
        ASSERT_TRUE(pumpUntilCall("didCreateUser"));
        EXPECT_TRUE(recorder.last("didCreateUser")->success);
        EXPECT_EQ(recorder.last("didCreateUser")->error, "");
        EXPECT_EQ(api()->getApiUserId(), 91);
        EXPECT_TRUE(api()->isLoggedIn());
        EXPECT_EQ(engine::valueForKey(api()->getUser(), "username").asString(), "newbie");
        EXPECT_EQ(balance("coin_euro"), 0) << "nothing of the user before";

        ASSERT_TRUE(pumpUntilCall("didUpdateUserChips"));
        settle(100ms);
        std::vector<std::string> targets;
        for (const RecordedRequest& request : backend.requests()) targets.push_back(request.method + " " + request.target);
        // Sorted, so the comparison does not depend on which of the two follow-up requests arrives
        // first.
        std::sort(targets.begin(), targets.end());
        EXPECT_EQ(targets, (std::vector<std::string>{"GET /api/users/91", "GET /api/users/91/purchases?p=1",
                                                     "POST /api/users"}));
        const engine::ValueMap& user = api()->getUser();
        EXPECT_EQ(engine::valueForKey(user, "username").asString(), "newbie");
        EXPECT_EQ(engine::valueForKey(user, "email").asString(), "n@x.io");
        EXPECT_EQ(engine::valueForKey(user, "id").asInt(), 91);
        EXPECT_EQ(engine::valueForKey(user, "rank").asInt(), 12);
        // The chips are kept in two places, the client and the store's inventory, and both must
        // show the new account's number. It replaces the earlier balance and is not added to it:
        // 250, not 750 + 250 = 1000.
        EXPECT_EQ(api()->getUserChips(), 250);
        EXPECT_EQ(balance("currency_chips"), 250);
    }
}

TEST_F(AccountCallsTest, RegistrationFailures) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        bool errorIsNull;
        std::string error;
    };
    // A detail of a million letters (two bytes each) reaches the screen as its first 200 bytes.
    std::string huge;
    for (int i = 0; i < 1000000; ++i) huge += "\xC3\xA9";
    // Each row gets an answer of some kind, so hadResponse is expected to be true throughout. The
    // rows with status 200 and 204 show that a success status without a session is still a failed
    // registration.
    const Case cases[] = {
        {"a detail longer than a popup shows",
         ScriptedAnswer::json(422, TestBackend::errorBody("password", "x" + huge)), false,
         "x" + huge.substr(0, 198) + "\xE2\x80\xA6"},
        {"422 with a detail", ScriptedAnswer::json(422, TestBackend::errorBody("username", "Name taken")), false,
         "Name taken"},
        {"500 with an HTML page", ScriptedAnswer::json(500, "<html></html>"), true, ""},
        // Registration has no refresh step.
        {"401 invalid_grant", ScriptedAnswer::json(401, TestBackend::errorBody("invalid_grant", "Expired")), false,
         "Expired"},
        {"200 without a session", ScriptedAnswer::json(200, "{}"), true, ""},
        {"204", ScriptedAnswer::noBody(204), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearScript();
        backend.clearRequests();
        recorder.calls.clear();
        backend.on("POST", "/api/users", c.answer);
        api()->createFacebookUser(fbUserInfo("", ""));
        ASSERT_TRUE(pumpUntilCall("didCreateUser"));
        settle(100ms);
        const Call* created = recorder.last("didCreateUser");
        EXPECT_FALSE(created->success);
        EXPECT_TRUE(created->hadResponse);
        EXPECT_EQ(created->errorIsNull, c.errorIsNull);
        EXPECT_EQ(created->error, c.error);
        // Rules out the profile and purchases requests too, which a registration that signed in
        // would have sent.
        EXPECT_EQ(backend.requestCount(), 1u);
        EXPECT_FALSE(api()->isLoggedIn());
    }
    // A lost connection can't be a row above, where a response is expected each time. It is also
    // made with createUser, while the loop goes through createFacebookUser; both report through
    // didCreateUser.
    backend.clearScript();
    backend.on("POST", "/api/users", ScriptedAnswer::drop());
    recorder.calls.clear();
    api()->createUser(userInfo("", "x", "pw-SECRET", ""));
    ASSERT_TRUE(pumpUntilCall("didCreateUser"));
    EXPECT_FALSE(recorder.last("didCreateUser")->hadResponse);
    EXPECT_TRUE(recorder.last("didCreateUser")->errorIsNull);
}

// --- Password recovery ---------------------------------------------------------------------------

TEST_F(AccountCallsTest, PasswordRecoverySucceedsOnlyOn200) {
    struct Case {
        ScriptedAnswer answer;
        bool success;
    };
    // The 204 row marks the difference from the profile updates, where that status is the success
    // and 200 a failure.
    const Case cases[] = {{ScriptedAnswer::noBody(200), true},
                          {ScriptedAnswer::noBody(204), false},
                          {ScriptedAnswer::json(404, TestBackend::errorBody("email", "Unknown")), false},
                          {ScriptedAnswer::drop(), false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        backend.clearScript();
        backend.on("POST", "/api/auth/forgot-password", c.answer);
        api()->resetUserPassword("a@x.io");
        // The recorder keeps the callbacks of the earlier rows, so the wait is for one more each
        // time: 1 for the first row, 4 for the last. Before the increment the same counter names
        // the row in the trace, from 0 to 3.
        ASSERT_TRUE(pumpUntilCall("didResetPassword", ++n));
        EXPECT_EQ(recorder.calls.back().success, c.success);
    }
    EXPECT_TRUE(log.contains("RESPONSE RESET USER PASSWORD"));
}

TEST_F(AccountCallsTest, AForeignTagFailsTheRecoveryButIsIgnoredByTheLogIn) {
    backend.on("*", ".*", ScriptedAnswer::noBody(200).always());
    // Builds a request by hand in order to pair a handler with a tag that belongs to another call,
    // a mix ApiManager's own calls do not show in these tests. The URL stays that of the recovery,
    // and the back end answers 200 to everything, so the tag is what decides the outcome.
    auto send = [this](const char* tag, void (ApiManager::*handler)(engine::network::HttpClient*,
                                                                    engine::network::HttpResponse*)) {
        auto* request = new engine::network::HttpRequest();
        request->setRequestType(engine::network::HttpRequest::Type::POST);
        request->setUrl(apiBase() + "/auth/forgot-password");
        request->setTag(tag);
        request->setResponseCallback([handler](engine::network::HttpClient* client, engine::network::HttpResponse* r) {
            (ApiManager::getInstance()->*handler)(client, r);
        });
        engine::network::HttpClient::getInstance()->send(request);
        request->release();
    };
    // The status is 200, which would be a success with the right tag; the log-in tag alone turns
    // it into a failure, and the delegates are told.
    send("loginUser", &ApiManager::didCompleteForgotPassword);
    ASSERT_TRUE(pumpUntilCall("didResetPassword"));
    EXPECT_FALSE(recorder.last("didResetPassword")->success);

    // The log-in, update and registration handlers treat a foreign tag differently from the
    // recovery: they tell the delegates nothing.
    send("forgotPassword", &ApiManager::didCompleteLoginUser);
    send("forgotPassword", &ApiManager::didCompleteUpdateUser);
    send("forgotPassword", &ApiManager::didCompleteCreateUser);
    // One request from the recovery and three from here make 4. Silence proves something only once
    // all of them have reached the back end and their answers have had time to be handled.
    ASSERT_TRUE(pumpUntil([this] { return backend.requestCount() >= 4; }));
    settle();
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"didResetPassword"});
}

// --- Profile updates -----------------------------------------------------------------------------

TEST_F(AccountCallsTest, UpdatesSucceedOnlyOn204) {
    // Signed in once for all the rows: none of the answers, including the plain 401, may end the
    // session, which the checks after the loop confirm.
    signIn(kAccess, kRefresh, kUserId, profile("826", "a@x.io"));
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        bool success;
        bool errorIsNull;
        const char* error;
    };
    // The 401 row names "scope" and not "invalid_grant", so it is told as an ordinary failure with
    // its detail. With "invalid_grant" the client would refresh the token and send the update
    // again, as the next test shows.
    const Case cases[] = {
        {"204", ScriptedAnswer::noBody(204), true, false, ""},
        {"200", ScriptedAnswer::json(200, "{}"), false, true, ""},
        {"202", ScriptedAnswer::noBody(202), false, true, ""},
        {"422 with a detail", ScriptedAnswer::json(422, TestBackend::errorBody("email", "Invalid e-mail")), false,
         false, "Invalid e-mail"},
        {"401 that is not an expired token", ScriptedAnswer::json(401, TestBackend::errorBody("scope", "No")), false,
         false, "No"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away an answer an earlier row may have left, so the PUT below meets the answer of
        // this row.
        backend.clearScript();
        recorder.calls.clear();
        backend.on("PUT", "/api/users/42", c.answer);
        api()->updateUserEmail("b@x.io");
        ASSERT_TRUE(pumpUntilCall("didUpdateUser"));
        const Call* updated = recorder.last("didUpdateUser");
        EXPECT_EQ(updated->success, c.success);
        EXPECT_TRUE(updated->hadResponse);
        EXPECT_EQ(updated->errorIsNull, c.errorIsNull);
        EXPECT_EQ(updated->error, c.error);
    }
    // The session stays as it was.
    EXPECT_EQ(api()->getApiUserId(), kUserId);
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("PennivoUDApiAccessToken", ""), kAccess);
    EXPECT_TRUE(log.contains("SUCCEED UPDATE USER"));
}

TEST_F(AccountCallsTest, AnExpiredTokenOnAnUpdateIsRefreshedAndOnlyTheReplayIsTold) {
    signIn(kAccess, kRefresh, kUserId, profile("826", "a@x.io"));
    // The two answers for this PUT are used in order: the first try gets the 401, the replay after
    // the refresh the 204 scripted below.
    backend.on("PUT", "/api/users/42", ScriptedAnswer::json(401, TestBackend::errorBody("invalid_grant", "Expired")));
    backend.on("POST", "/api/auth/refresh", ScriptedAnswer::json(200, TestBackend::sessionBody(kNewAccess, kNewRefresh, kUserId)));
    backend.on("PUT", "/api/users/42", ScriptedAnswer::noBody(204));
    api()->updateUser(userInfo("u@x.io", "ulla", "pw-SECRET", ""), "QUJD");
    ASSERT_TRUE(pumpUntilCall("didUpdateUser"));
    settle();
    // One callback for two PUTs: the 401 stays between the client and the back end, and the
    // delegates hear only how the replay ended.
    EXPECT_EQ(recorder.count("didUpdateUser"), 1);
    EXPECT_TRUE(recorder.last("didUpdateUser")->success);
    // The profile is asked for again after the picture update, on the same path.
    std::vector<RecordedRequest> updates;
    for (const RecordedRequest& request : requestsTo("/api/users/42")) {
        if (request.method == "PUT") updates.push_back(request);
    }
    ASSERT_EQ(updates.size(), 2u);
    // The replay repeats the body byte for byte. Only the bearer header changes, from the old
    // access token to the one the refresh brought.
    EXPECT_EQ(updates[1].body, updates[0].body);
    EXPECT_EQ(clientHeaders(updates[1]), (std::vector<std::string>{"Content-Type: application/json",
                                                                   std::string("Authorization: Bearer ") + kNewAccess}));
    EXPECT_EQ(requestsTo("/api/auth/refresh").size(), 1u);
}

TEST_F(AccountCallsTest, AnUpdateWithoutAnswerFailsWithoutResponse) {
    signIn(kAccess, kRefresh, kUserId, profile("826", "a@x.io"));
    backend.on("PUT", "/api/users/42", ScriptedAnswer::drop());
    api()->updateUserEmail("b@x.io");
    ASSERT_TRUE(pumpUntilCall("didUpdateUser"));
    const Call* updated = recorder.last("didUpdateUser");
    EXPECT_FALSE(updated->success);
    // Sets a lost connection apart from an answer without a readable detail: both give a null
    // error, but only here is there no response.
    EXPECT_FALSE(updated->hadResponse);
    EXPECT_TRUE(updated->errorIsNull);
}
