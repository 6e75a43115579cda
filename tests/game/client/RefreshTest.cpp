// The refresh of an expired access token: one refresh for every waiting request, the replay
// in order with the new token, and what a refused, empty or missing refresh answer does.
#include <gtest/gtest.h>

#include <algorithm>

#include "ClientTestSupport.h"
#include "engine/io/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "store/StoreInventory.h"

using namespace clienttest;
using namespace std::chrono_literals;
using engine::network::HttpRequest;
using engine::network::HttpResponse;
using testbackend::RecordedRequest;
using testbackend::ScriptedAnswer;
using testbackend::TestBackend;

namespace {

// The four values all differ, so a check can tell the old session from the new one and an access
// token from a refresh token.
const char* const kOldAccess = "acc-SECRET-old";
const char* const kOldRefresh = "ref-SECRET-old";
const char* const kNewAccess = "acc-SECRET-new";
const char* const kNewRefresh = "ref-SECRET-new";

// Status and body both count: the tests below show that a 403 with the same error, or a 401 with
// "invalid_grant" only as a title, starts no refresh.
ScriptedAnswer expired() { return ScriptedAnswer::json(401, TestBackend::errorBody("invalid_grant", "Token expired")); }

// What the callback of a hand-made request saw.
struct SeenAnswer {
    // A count rather than a flag, so a callback that runs twice is seen.
    int calls = 0;
    bool succeed = false;
    // Starts at -1 because 0 is a real outcome: the status a waiting request hears when its
    // refresh fails.
    long status = -1;
};

}  // namespace

// Every test starts signed in as user 5 with the old token pair, which is why the scripted paths
// name /users/5.
class RefreshTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        signIn(kOldAccess, kOldRefresh, 5);
    }

    // A signed result post as the versus calls make it: an "X-Security" header after the
    // authorisation, answered into `seen`.
    HttpRequest* signedPost(SeenAnswer* seen) {
        // The caller owns this reference and releases it after handing the request to
        // refreshToken(). `seen` is held as a bare pointer and must live until the callback can no
        // longer run.
        auto* request = new HttpRequest();
        request->setRequestType(HttpRequest::Type::POST);
        request->setUrl(apiBase() + "/users/5/games");
        // Carries the old bearer on purpose, so that a replay shows whether the token was
        // exchanged while the lines around it stayed as they were.
        request->setHeaders({"Content-Type: application/json", std::string("Authorization: Bearer ") + kOldAccess,
                             "X-Security: 8e5ce548704f7ff712e066c1c2e7481f83b59626"});
        const std::string body = R"({"status": "rejected", "score": 0, "products": [], "chips_spend": 0})";
        request->setRequestData(body.data(), body.size());
        request->setTag("createGame");
        request->setResponseCallback([seen](engine::network::HttpClient*, HttpResponse* response) {
            ++seen->calls;
            seen->succeed = response->isSucceed();
            seen->status = response->getResponseCode();
        });
        return request;
    }

    // Signs in again; a signed post and then the profile both wait for one refresh, which
    // `answer` answers once the profile's expiry has come; returns when the post heard its end.
    void expireAndRefreshWith(const ScriptedAnswer& answer, SeenAnswer& seen) {
        // A refused refresh in an earlier round has signed the user out, so each round needs a
        // fresh session. Script, request log and recorder are emptied too, which lets callers
        // check absolute counts.
        signIn(kOldAccess, kOldRefresh, 5);
        backend.clearScript();
        backend.clearRequests();
        recorder.calls.clear();
        // The delay holds the refresh open until the profile's 401 has come back and joined the
        // queue. If the refresh ended first, the profile would start a second one and the callers'
        // count of one refresh would be wrong.
        backend.on("POST", "/api/auth/refresh", answer.withDelay(200ms));
        backend.on("GET", "/api/users/5", expired());
        HttpRequest* request = signedPost(&seen);
        // Goes straight into the refresh, as if the post had just been refused. The post itself
        // has not been sent, so the back end sees two requests when the refresh fails: the refresh
        // and the profile.
        api()->refreshToken(request);
        request->release();
        // The profile waits for the same refresh.
        api()->getUserInfo();
        // A failed ASSERT leaves only this helper, not the test that called it; callers therefore
        // look at HasFatalFailure() afterwards.
        ASSERT_TRUE(pumpUntil([&] { return seen.calls == 1; }));
        // Gives a wrong replay or a second callback time to show up before the caller counts.
        settle(200ms);
    }

    std::vector<RecordedRequest> refreshRequests() const {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest& request : backend.requests()) {
            if (request.path == "/api/auth/refresh") out.push_back(request);
        }
        return out;
    }
};

TEST_F(RefreshTest, ThreeExpiredRequestsShareOneRefreshAndAreReplayedInOrder) {
    // Answers for one path are used in the order they were scripted: the first attempt gets the
    // 401, the replay the 200.
    backend.on("GET", "/api/users/5", expired());
    backend.on("GET", "/api/users/5", ScriptedAnswer::json(200, R"({"username": "bob", "chips": "7"})"));
    // Paths are regular expressions, so the question mark of the query is escaped.
    backend.on("GET", "/api/users/5/games\\?p=1", expired());
    backend.on("GET", "/api/users/5/games\\?p=1", ScriptedAnswer::json(200, R"({"data": [{"status": "completed", "id": 1}]})"));
    backend.on("GET", "/api/users/5/purchases\\?p=1", expired());
    backend.on("GET", "/api/users/5/purchases\\?p=1", ScriptedAnswer::json(200, R"({"data": []})"));
    // Long enough for all three requests to be refused while the refresh is still open, including
    // the two 100 ms pauses below. A shorter delay could let a late one start a refresh of its
    // own.
    backend.on("POST", "/api/auth/refresh",
               ScriptedAnswer::json(200, TestBackend::sessionBody(kNewAccess, kNewRefresh, 5)).withDelay(1500ms));

    // Each request fails before the next is made, so the order of failure is fixed.
    api()->getUserInfo();
    // Two requests mean the profile was refused and its refresh has gone out. The next two calls
    // raise the count to 3 and 4, and the three replays make 7.
    ASSERT_TRUE(pumpUntil([&] { return backend.requestCount() >= 2; }));
    api()->getGames(1, true);
    ASSERT_TRUE(pumpUntil([&] { return backend.requestCount() >= 3; }));
    // The back end counts a request when it arrives; the pause lets the 401 travel back to the
    // client, so that getGames is queued before getPurchases is made.
    settle(100ms);
    api()->getPurchases(1, true);
    ASSERT_TRUE(pumpUntil([&] { return backend.requestCount() >= 4; }));
    settle(100ms);
    EXPECT_TRUE(recorder.calls.empty()) << "no callback for an attempt that waits for the refresh";
    ASSERT_TRUE(pumpUntilRequests(7));

    const std::vector<RecordedRequest> requests = backend.requests();
    // An ASSERT, because the fixed indexes below need all seven entries.
    ASSERT_EQ(requests.size(), 7u);
    EXPECT_EQ(requests[1].target, "/api/auth/refresh");
    ASSERT_EQ(refreshRequests().size(), 1u);
    const RecordedRequest& refresh = requests[1];
    EXPECT_EQ(refresh.method, "POST");
    // The full header list is compared, so this also shows that the refresh carries no
    // Authorization header; the old refresh token travels in the body alone.
    EXPECT_EQ(clientHeaders(refresh), std::vector<std::string>{"Content-Type: application/json"});
    EXPECT_EQ(refresh.body, std::string("{\"refresh_token\": \"") + kOldRefresh + "\"}");

    // The replays leave in the order the requests failed (the transfers then run side by side,
    // so the back end may see them in any order).
    std::vector<std::string> resent;
    for (const std::string& line : logLines()) {
        if (line.find("is sent again after the token refresh") != std::string::npos) resent.push_back(line);
    }
    EXPECT_EQ(resent, (std::vector<std::string>{"api: \"getUserInfo\" is sent again after the token refresh",
                                                "api: \"getGames\" is sent again after the token refresh",
                                                "api: \"getPurchases\" is sent again after the token refresh"}));
    std::vector<std::string> replayed;
    // Index 0 is the profile, 1 the refresh, 2 the games and 3 the purchases; the replays are 4 to
    // 6.
    for (size_t i = 4; i < requests.size(); ++i) {
        SCOPED_TRACE(requests[i].target);
        replayed.push_back(requests[i].target);
        EXPECT_EQ(requests[i].method, "GET");
        EXPECT_EQ(clientHeaders(requests[i]),
                  (std::vector<std::string>{"Content-Type: application/json",
                                            std::string("Authorization: Bearer ") + kNewAccess}));
    }
    // Sorted because the arrival order is not fixed. The expected list is written in sorted order
    // for the same reason.
    std::sort(replayed.begin(), replayed.end());
    EXPECT_EQ(replayed, (std::vector<std::string>{"/api/users/5", "/api/users/5/games?p=1", "/api/users/5/purchases?p=1"}));
    // The replays were answered by their own handlers.
    EXPECT_EQ(recorder.count("didUpdateUserChips"), 1);
    EXPECT_EQ(recorder.count("didParseGames"), 1);
    // The scripted answer holds the chips as the string "7"; the client must turn it into a
    // number.
    EXPECT_EQ(api()->getUserChips(), 7);
    // The new session is in use and stored.
    EXPECT_TRUE(api()->isLoggedIn());
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    EXPECT_EQ(settings->getStringForKey("PennivoUDApiAccessToken", ""), kNewAccess);
    EXPECT_EQ(settings->getStringForKey("PennivoUDApiRefreshToken", ""), kNewRefresh);
    EXPECT_TRUE(logContains("STARTING REFRESH TOKEN"));
    EXPECT_TRUE(logContains("RESPONSE REFRESH TOKEN"));
    EXPECT_TRUE(logContains("SUCCEED REFRESH TOKEN"));
}

TEST_F(RefreshTest, AReplayKeepsTheSignatureAndEveryOtherHeaderAndItsBody) {
    backend.on("POST", "/api/auth/refresh", ScriptedAnswer::json(200, TestBackend::sessionBody(kNewAccess, kNewRefresh, 5)));
    backend.on("POST", "/api/users/5/games", ScriptedAnswer::json(201, R"({"id": 9})"));
    SeenAnswer seen;
    HttpRequest* request = signedPost(&seen);
    api()->refreshToken(request);
    request->release();
    ASSERT_TRUE(pumpUntil([&] { return seen.calls == 1; }));

    const std::vector<RecordedRequest> requests = backend.requests();
    // The refresh is entry 0 and the replay entry 1; there is no earlier attempt because the post
    // was handed directly to refreshToken().
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].target, "/api/users/5/games");
    // Order matters in this comparison: the bearer is exchanged in its own place, between the
    // content type and the signature, and nothing is added or dropped.
    EXPECT_EQ(clientHeaders(requests[1]),
              (std::vector<std::string>{"Content-Type: application/json", std::string("Authorization: Bearer ") + kNewAccess,
                                        "X-Security: 8e5ce548704f7ff712e066c1c2e7481f83b59626"}));
    EXPECT_EQ(requests[1].body, R"({"status": "rejected", "score": 0, "products": [], "chips_spend": 0})");
    // The waiting callback hears the answer to the replay, not the 200 of the refresh.
    EXPECT_EQ(seen.status, 201);
}

TEST_F(RefreshTest, AReplayedLeaderboardPageGetsTheBearerAfterItsContentType) {
    backend.on("GET", "/api/leaderboard\\?p=1", expired());
    backend.on("GET", "/api/leaderboard\\?p=1", ScriptedAnswer::json(200, R"({"data": [{"rank": 1, "id": 5}]})"));
    backend.on("POST", "/api/auth/refresh", ScriptedAnswer::json(200, TestBackend::sessionBody(kNewAccess, kNewRefresh, 5)));
    api()->getRanking(1, true);
    ASSERT_TRUE(pumpUntilRequests(3));
    const std::vector<RecordedRequest> requests = backend.requests();
    ASSERT_EQ(requests.size(), 3u);
    // The first attempt has no Authorization line, so the replay cannot just exchange a token: it
    // has to add the line.
    EXPECT_EQ(clientHeaders(requests[0]), std::vector<std::string>{"Content-Type: application/json"});
    EXPECT_EQ(requests[1].target, "/api/auth/refresh");
    EXPECT_EQ(requests[2].target, "/api/leaderboard?p=1");
    EXPECT_EQ(clientHeaders(requests[2]),
              (std::vector<std::string>{"Content-Type: application/json", std::string("Authorization: Bearer ") + kNewAccess}));
    EXPECT_EQ(recorder.count("didParseRanking"), 1);
}

TEST_F(RefreshTest, ARefusedOrEmptyRefreshLogsOutAndFailsTheWaitingRequests) {
    // Two plain refusals, then four answers with status 200 that hold no usable session: no JSON,
    // no fields, a user id sent as the string "5" instead of a number, and an empty access token.
    // A 200 alone is not enough to keep the user signed in.
    const ScriptedAnswer refusals[] = {
        ScriptedAnswer::json(401, TestBackend::errorBody("invalid_grant", "Refresh token expired")),
        ScriptedAnswer::json(400, TestBackend::errorBody("refresh_token", "Unknown")),
        ScriptedAnswer::json(200, "not json"),
        ScriptedAnswer::json(200, "{}"),
        ScriptedAnswer::json(200, R"({"access_token": "acc-SECRET-x", "refresh_token": "ref-SECRET-x", "user_id": "5"})"),
        ScriptedAnswer::json(200, R"({"access_token": "", "refresh_token": "ref-SECRET-x", "user_id": 5})"),
    };
    for (const ScriptedAnswer& refusal : refusals) {
        SCOPED_TRACE(std::to_string(refusal.status) + " " + refusal.body);
        SeenAnswer seen;
        expireAndRefreshWith(refusal, seen);
        // Without this the loop would go on with a `seen` that was never filled in.
        if (HasFatalFailure()) return;

        EXPECT_FALSE(seen.succeed) << "the waiting request gets its failure";
        // The post hears 0 and not the status of the refresh, so the 401 or 200 of the refresh
        // answer is not passed on as its own.
        EXPECT_EQ(seen.status, 0);
        EXPECT_FALSE(api()->isLoggedIn());
        EXPECT_EQ(api()->getApiUserId(), -1);
        // Exactly one log-out and nothing else: the profile, which waited as well, reaches no
        // recorded callback.
        EXPECT_EQ(recorder.names(), std::vector<std::string>{"didLogOut"});
        EXPECT_EQ(refreshRequests().size(), 1u);
        EXPECT_EQ(backend.requestCount(), 2u) << "nothing is sent again";
    }
}

TEST_F(RefreshTest, ARefreshWithoutAnAnswerKeepsTheSessionAndFailsTheWaitingRequests) {
    // The connection ends without an answer, which says nothing about whether the refresh token is
    // still good; so the session must survive, unlike after a refusal.
    backend.on("POST", "/api/auth/refresh", ScriptedAnswer::drop());
    SeenAnswer seen;
    HttpRequest* request = signedPost(&seen);
    api()->refreshToken(request);
    request->release();
    ASSERT_TRUE(pumpUntil([&] { return seen.calls == 1; }));
    EXPECT_FALSE(seen.succeed);
    EXPECT_TRUE(api()->isLoggedIn());
    EXPECT_EQ(api()->getApiUserId(), 5);
    // The stored token is checked as well as the one in use, since a log-out empties it.
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("PennivoUDApiAccessToken", ""), kOldAccess);
    EXPECT_TRUE(recorder.calls.empty());

    // The queue is free again: the next expiry refreshes and replays.
    backend.on("GET", "/api/users/5", expired());
    backend.on("POST", "/api/auth/refresh", ScriptedAnswer::json(200, TestBackend::sessionBody(kNewAccess, kNewRefresh, 5)));
    backend.on("GET", "/api/users/5", ScriptedAnswer::json(200, R"({"chips": "3"})"));
    // Forgets the dropped refresh but not the answers scripted just above, so the counts start
    // again from zero.
    backend.clearRequests();
    api()->getUserInfo();
    // Profile, refresh and replay. A queue still marked as busy after the dropped refresh would
    // stop at the first of them.
    ASSERT_TRUE(pumpUntilRequests(3));
    EXPECT_EQ(refreshRequests().size(), 1u);
    EXPECT_EQ(recorder.count("didUpdateUserChips"), 1);
}

TEST_F(RefreshTest, ARequestRefusedAgainAfterItsReplayIsNotReplayedAgain) {
    // Repeats the 401 without end, so the replay is refused even though it carries the new token.
    // The refresh repeats too, so a client that kept trying would go round in circles and push the
    // count past 3.
    backend.on("GET", "/api/users/5", expired().always());
    backend.on("POST", "/api/auth/refresh",
               ScriptedAnswer::json(200, TestBackend::sessionBody(kNewAccess, kNewRefresh, 5)).always());
    api()->getUserInfo();
    ASSERT_TRUE(pumpUntilRequests(3));
    // Time for a fourth request to appear, as the wait above ends as soon as the third one is in.
    settle(500ms);
    EXPECT_EQ(backend.requestCount(), 3u) << "profile, refresh, one replay";
    EXPECT_EQ(refreshRequests().size(), 1u);
    EXPECT_TRUE(logContains("api: \"getUserInfo\" was refused again after a token refresh; it is not sent again"));
    EXPECT_TRUE(api()->isLoggedIn());

    // A list page ends its run the same way.
    backend.on("GET", "/api/users/5/games.*", expired().always());
    // The count starts again: this page gets a refresh and one replay of its own, so the limit
    // belongs to a request and not to the session.
    backend.clearRequests();
    api()->getGames(1, true);
    ASSERT_TRUE(pumpUntilRequests(3));
    settle(500ms);
    EXPECT_EQ(backend.requestCount(), 3u);
    EXPECT_EQ(recorder.count("didParseGames"), 0);
}

TEST_F(RefreshTest, ALogOutWhileTheRefreshIsOnItsWayKeepsTheUserSignedOut) {
    // The delay leaves room to log out after the refresh has reached the back end and before its
    // answer returns.
    backend.on("POST", "/api/auth/refresh",
               ScriptedAnswer::json(200, TestBackend::sessionBody(kNewAccess, kNewRefresh, 5)).withDelay(300ms));
    SeenAnswer seen;
    HttpRequest* request = signedPost(&seen);
    api()->refreshToken(request);
    request->release();
    // Logging out any earlier could come before the refresh is sent, and the test would miss the
    // case it is about.
    ASSERT_TRUE(pumpUntil([&] { return backend.requestCount() >= 1; }));
    api()->logOut();
    // Twice the delay of the answer, so the new tokens have arrived and had their chance to sign
    // the user in again.
    settle(600ms);
    EXPECT_FALSE(api()->isLoggedIn());
    EXPECT_EQ(api()->getApiUserId(), -1);
    // The default is "x" here, so an empty result means that an empty token is stored, not that
    // the key is missing.
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("PennivoUDApiAccessToken", "x"), "");
    // Differs from a refused refresh, where the waiting request hears a failure: after a log-out
    // by the user its callback does not run at all.
    EXPECT_EQ(seen.calls, 0) << "the waiting request belonged to the ended session";
    EXPECT_EQ(backend.requestCount(), 1u);
    EXPECT_TRUE(logContains("api: a token refresh answer of an ended session is dropped"));
}

TEST_F(RefreshTest, TheProductListAndOtherStatusesNeverRefresh) {
    // A full expiry answer, yet the product list must not refresh on it. The two answers below
    // each miss one part of an expiry: the status is 403, or the error is named only in the title.
    backend.on("GET", "/api/products.*", expired());
    backend.on("GET", "/api/users/5/games.*", ScriptedAnswer::json(403, TestBackend::errorBody("invalid_grant", "x")));
    backend.on("GET", "/api/users/5", ScriptedAnswer::json(401, R"({"_errors": [{"title": "invalid_grant"}]})"));
    api()->getProducts(1, true);
    api()->getGames(1, true);
    api()->getUserInfo();
    ASSERT_TRUE(pumpUntilRequests(3));
    settle(300ms);
    // One attempt for each of the three calls; a refresh or a replay would make it more.
    EXPECT_EQ(backend.requestCount(), 3u);
    EXPECT_TRUE(refreshRequests().empty());
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(api()->isLoggedIn());
}

// A server fault on the refresh says no more about the session than a missing answer does:
// the player stays signed in with what they hold, and the requests that waited fail.
TEST_F(RefreshTest, ARefreshMeetingAServerFaultKeepsTheSessionAndFailsTheWaitingRequests) {
    // The status decides, not the body: the 502 carries the same "invalid_grant" error that ends
    // the session when it comes with a 401. The other two have an empty body and one that is not
    // JSON.
    const ScriptedAnswer faults[] = {
        ScriptedAnswer::json(500, ""),
        ScriptedAnswer::json(502, TestBackend::errorBody("invalid_grant", "Bad gateway")),
        ScriptedAnswer::json(503, "<html>Service Unavailable</html>"),
    };
    for (const ScriptedAnswer& fault : faults) {
        SCOPED_TRACE(std::to_string(fault.status) + " " + fault.body);
        // A known stock of 2, set anew for each fault, so that goods lost along with a session
        // would show in the balance below.
        ASSERT_TRUE(store::StoreInventory::getInstance()->resetBalance("powerup_anti_slip", 2));
        SeenAnswer seen;
        expireAndRefreshWith(fault, seen);
        if (HasFatalFailure()) return;

        EXPECT_FALSE(seen.succeed) << "the waiting request gets its failure";
        EXPECT_TRUE(api()->isLoggedIn());
        EXPECT_EQ(api()->getApiUserId(), 5);
        EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("PennivoUDApiAccessToken", ""), kOldAccess);
        EXPECT_EQ(balance("powerup_anti_slip"), 2) << "the goods stay";
        EXPECT_TRUE(recorder.calls.empty()) << "no log-out";
        EXPECT_EQ(refreshRequests().size(), 1u);
        EXPECT_EQ(backend.requestCount(), 2u) << "nothing is sent again";

        // The next expiry refreshes and replays.
        backend.on("GET", "/api/users/5", expired());
        backend.on("POST", "/api/auth/refresh",
                   ScriptedAnswer::json(200, TestBackend::sessionBody(kNewAccess, kNewRefresh, 5)));
        backend.on("GET", "/api/users/5", ScriptedAnswer::json(200, R"({"chips": "3"})"));
        api()->getUserInfo();
        // The request log is not cleared here: the 2 requests of the failed round plus profile,
        // refresh and replay make 5, and the refresh count goes from 1 to 2.
        ASSERT_TRUE(pumpUntilRequests(5));
        EXPECT_EQ(refreshRequests().size(), 2u);
        // The helper emptied the recorder and the failed round added nothing, so this one call
        // comes from the replay.
        EXPECT_EQ(recorder.count("didUpdateUserChips"), 1);
    }
}
