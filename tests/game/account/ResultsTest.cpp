// Versus results and chip purchases: the signed bodies, the signature, exact success statuses,
// the follow-up requests and their order, the replay after a token refresh, and the purchase.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cctype>
#include <mutex>
#include <string>
#include <vector>

#include "AccountTestSupport.h"
#include "engine/base/Clock.h"
#include "engine/network/HttpClient.h"

using namespace accounttest;
using namespace std::chrono_literals;
using testbackend::RecordedRequest;
using testbackend::ScriptedAnswer;
using testbackend::TestBackend;

namespace {

// The first pair is what SetUp signs in with; the second is what a scripted refresh hands out.
// Because the two access tokens differ, the Authorization header of a recorded request shows
// whether it was sent before or after the refresh.
const char* const kAccess = "acc-SECRET-r1";
const char* const kRefresh = "ref-SECRET-r1";
const char* const kNewAccess = "acc-SECRET-r2";
const char* const kNewRefresh = "ref-SECRET-r2";
const int kUserId = 42;

// Serves as the proper answer to a created game and also as a plausible body under wrong statuses
// (200 for a create, 201 for an update), so those cases fail on the status alone. The opponent's
// score of -1 must reach the delegates unchanged.
const char* const kCreatedGame =
    R"({"id": 5150, "status": "created", "world": "science", "level": 3,
        "challenger": {"id": 42, "username": "ann", "score": 11000}, "opponent": {"id": 7, "score": -1}})";

// The invalid_grant error code sets this 401 apart from the other 401s in these tests: this one
// leads to a token refresh and a replay, while a 401 with another code is told as a failure at
// once.
ScriptedAnswer expired() { return ScriptedAnswer::json(401, TestBackend::errorBody("invalid_grant", "Expired")); }

// What a signature-checking back end decided, request by request. The server answers on
// several threads at once, so the verdicts are kept under a lock.
class Verdicts {
public:
    void add(bool valid) {
        std::lock_guard<std::mutex> lock(_mutex);
        _verdicts.push_back(valid);
    }
    // Hands back a copy made under the lock, so a test can compare the verdicts while server
    // threads may still be adding to them.
    std::vector<bool> all() const {
        std::lock_guard<std::mutex> lock(_mutex);
        return _verdicts;
    }

private:
    // Mutable because all() is const and still has to take the lock.
    mutable std::mutex _mutex;
    std::vector<bool> _verdicts;
};

// A back end that recomputes the signature over the body it received and answers `status`
// when it matches, 403 when it is missing or wrong.
ScriptedAnswer checkingSignature(int status, const std::string& body, Verdicts* verdicts) {
    // The status and body are captured by value since the answer outlives this call. The verdicts
    // are held by pointer: the caller owns them and must keep them alive as long as requests can
    // arrive.
    return ScriptedAnswer::computed([status, body, verdicts](const RecordedRequest& request) {
               // The signed text is the received body with the secret appended directly, no
               // separator between them. Hashing the bytes that arrived, not the ones a test
               // expects, also catches a body that changed between signing and sending.
               const bool valid = request.header("X-Security") == opensslSha1Hex(request.body + kSigningSecret);
               verdicts->add(valid);
               if (!valid) return ScriptedAnswer::json(403, TestBackend::errorBody("signature", "Bad signature"));
               // An empty body string selects an answer with no body at all, as the 204 for an
               // update needs; the create passes kCreatedGame and gets a JSON answer.
               return body.empty() ? ScriptedAnswer::noBody(status) : ScriptedAnswer::json(status, body);
           })
        .always();
}

// A SHA-1 digest is 20 bytes, written as two hex digits each, hence exactly 40 characters.
// Upper-case digits are rejected, because the signature is compared as text.
bool isLowerHex40(const std::string& text) {
    return text.size() == 40 &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(c) || (c >= 'a' && c <= 'f'); });
}

// Finds the first entry equal to the whole string, or gives -1. With {"updateGame()",
// "getUserInfo()"}, "getUserInfo()" gives 1 and "getGames(1, true)" gives -1. As -1 is smaller
// than any real position, an order check has to make sure that the earlier call is present.
long indexOf(const std::vector<std::string>& calls, const std::string& call) {
    auto found = std::find(calls.begin(), calls.end(), call);
    return found == calls.end() ? -1 : found - calls.begin();
}

}  // namespace

// Fixture for the result and purchase tests: each one starts with user 42 signed in, which is why
// the expected paths begin with /api/users/42. Tests that run a table of cases against one back
// end can call startCase() between them.
class ResultsTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        signIn(kAccess, kRefresh, kUserId);
    }

    // Lets the last case's answers land, then forgets the script, the requests and the
    // callbacks, so a table's next case starts clean.
    void startCase() {
        settle(100ms);
        // Answers marked always() stay scripted until they are cleared, so without this one case's
        // answers could still serve the next.
        backend.clearScript();
        backend.clearRequests();
        recorder.calls.clear();
    }
};

// The expected signature is a literal here, whereas the other tests compute theirs with
// opensslSha1Hex. It therefore pins the secret, the way it is appended and the exact spacing of
// the body; changing any of them, even one space in the JSON, changes the value.
TEST_F(ResultsTest, TheSignatureOfAKnownBodyIsTheKnownVector) {
    // The game id is passed as a double and has to appear in the path as a plain integer: 4711.0
    // becomes 4711, with no decimal part.
    api()->updateGame(4711.0, 0, "rejected", 0, "");
    ASSERT_TRUE(pumpUntilCall("didUpdateGame"));
    const RecordedRequest request = backend.requests()[0];
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.target, "/api/users/42/games/4711");
    EXPECT_EQ(request.body, R"({"status": "rejected", "score": 0, "products": [], "chips_spend": 0})");
    // Comparing the whole list fixes the order of the headers as well as their values, and fails
    // if the client adds another one.
    EXPECT_EQ(clientHeaders(request),
              (std::vector<std::string>{"Content-Type: application/json", std::string("Authorization: Bearer ") + kAccess,
                                        "X-Security: 8e5ce548704f7ff712e066c1c2e7481f83b59626"}));
    // The timeouts belong to the shared client instance, not to a single request. A result expects
    // 15 here, while buyProduct() is expected to raise them to 60.
    EXPECT_EQ(engine::network::HttpClient::getInstance()->getTimeoutForConnect(), 15);
    EXPECT_EQ(engine::network::HttpClient::getInstance()->getTimeoutForRead(), 15);
    EXPECT_TRUE(log.contains("STARTING UPDATE GAME"));
}

TEST_F(ResultsTest, ResultBodiesAreExact) {
    struct Case {
        const char* name;
        // Holds the call back until the loop runs it, so that each request is made after the
        // recorder and the back end have been cleared.
        std::function<void(ApiManager*)> call;
        const char* method;
        const char* target;
        std::string body;
        const char* callback;
    };
    // The expected timestamp is the test clock's start value, so this test relies on the clock not
    // being moved before or during the loop.
    const std::string ts = std::to_string(kStartTime);
    // Id 99.6 goes out as 100, so ids are rounded, not cut to 99. The products text is placed
    // between brackets as it stands: 7,9,"retry" becomes [7,9,"retry"]. Opponent -1 leaves
    // opponent_id out, but 0 is a real id and is sent. The world name is escaped as a JSON string,
    // including its quotes, backslash and newline.
    const Case cases[] = {
        {"updateGame with power-ups and retries", [](ApiManager* a) { a->updateGame(99.6, 12000, "completed", 5, "7,9,\"retry\""); },
         "PUT", "/api/users/42/games/100",
         R"({"status": "completed", "score": 12000, "products": [7,9,"retry"], "chips_spend": 5})", "didUpdateGame"},
        {"createGame without an opponent", [](ApiManager* a) { a->createGame("science", 3, 11000, 0, "", -1); },
         "POST", "/api/users/42/games",
         R"({"world": "science", "level": 3, "score": 11000, "timestamp": )" + ts +
             R"(, "products": [], "chips_spend": 0})",
         "didCreateGame"},
        {"createGame against opponent 0", [](ApiManager* a) { a->createGame("science", 0, 11000, 0, "", 0); },
         "POST", "/api/users/42/games",
         R"({"world": "science", "level": 0, "score": 11000, "timestamp": )" + ts +
             R"(, "opponent_id": 0, "products": [], "chips_spend": 0})",
         "didCreateGame"},
        {"createGame with an escaped world name", [](ApiManager* a) { a->createGame("art \"dept\"\\\n", 1, 10500, 250, "12,\"retry\"", 7); },
         "POST", "/api/users/42/games",
         R"({"world": "art \"dept\"\\\n", "level": 1, "score": 10500, "timestamp": )" + ts +
             R"(, "opponent_id": 7, "products": [12,"retry"], "chips_spend": 250})",
         "didCreateGame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        recorder.calls.clear();
        c.call(api());
        ASSERT_TRUE(pumpUntilCall(c.callback));
        ASSERT_EQ(backend.requestCount(), 1u);
        const RecordedRequest request = backend.requests()[0];
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.target, c.target);
        EXPECT_EQ(request.body, c.body);
        const std::string signature = request.header("X-Security");
        EXPECT_TRUE(isLowerHex40(signature)) << signature;
        // The signature is computed from the table's body, not from the received one, so a wrong
        // body cannot pass by being signed consistently.
        EXPECT_EQ(signature, opensslSha1Hex(c.body + kSigningSecret));
        // The three are the content type, the bearer token and the signature.
        EXPECT_EQ(clientHeaders(request).size(), 3u);
    }
    EXPECT_TRUE(log.contains("STARTING CREATE GAME"));
}

TEST_F(ResultsTest, TheSignatureFollowsEveryByteOfTheBody) {
    api()->createGame("science", 3, 11000, 0, "", -1);
    // The two creates have the same arguments, so only the timestamp can tell their bodies apart.
    // Without moving the clock both would be signed alike and the check for distinct signatures
    // would fail.
    engine::Clock::advance(1000);
    api()->createGame("science", 3, 11000, 0, "", -1);
    api()->updateGame(1, 100, "completed", 0, "");
    // Differs from the call above in one digit of the score. The game id would not do for this,
    // since it goes into the path and is not part of the signed body.
    api()->updateGame(1, 101, "completed", 0, "");
    ASSERT_TRUE(pumpUntil([this] { return recorder.count("didCreateGame") == 2 && recorder.count("didUpdateGame") == 2; }));
    std::vector<std::string> signatures;
    for (const RecordedRequest& request : backend.requests()) {
        EXPECT_TRUE(isLowerHex40(request.header("X-Security")));
        signatures.push_back(request.header("X-Security"));
    }
    ASSERT_EQ(signatures.size(), 4u);
    // std::unique drops only neighbouring duplicates, so the list must be sorted first. It returns
    // end() exactly when no two signatures are equal.
    std::sort(signatures.begin(), signatures.end());
    EXPECT_EQ(std::unique(signatures.begin(), signatures.end()), signatures.end());
}

TEST_F(ResultsTest, ABackEndThatChecksSignaturesAcceptsEveryResultPost) {
    Verdicts verdicts;
    backend.on("PUT", "/api/users/42/games/.*", checkingSignature(204, "", &verdicts));
    backend.on("POST", "/api/users/42/games", checkingSignature(201, kCreatedGame, &verdicts));
    // Serves the profile and games requests that follow each accepted result, so those do not run
    // into an unscripted answer.
    backend.on("GET", ".*", ScriptedAnswer::json(200, R"({"data": []})").always());
    api()->updateGame(17, 12000, "completed", 5, "7,\"retry\"");
    api()->updateGame(18, 0, "rejected", 0, "");
    api()->createGame("science", 2, 11000, 0, "", -1);
    // The name holds a two-byte UTF-8 character and quotes. It is accepted only if the client
    // signs the escaped bytes it actually sends, not the name as it was passed in.
    api()->createGame("w\xc3\xb6rld \"x\"", 2, 11000, 10, "9", 3);
    ASSERT_TRUE(pumpUntil([this] { return recorder.count("didCreateGame") == 2 && recorder.count("didUpdateGame") == 2; }));
    // Comparing with four true values checks the number of signed requests too: a missing or
    // repeated post fails just as a bad signature does.
    EXPECT_EQ(verdicts.all(), std::vector<bool>(4, true));
    for (const Call& call : recorder.calls) {
        if (call.name == "didCreateGame" || call.name == "didUpdateGame") {
            EXPECT_TRUE(call.success) << call.name;
        }
    }
}

TEST_F(ResultsTest, AResultReplayedAfterATokenRefreshKeepsItsSignatureAndIsAccepted) {
    Verdicts verdicts;
    // Answers for the same method and path are used in the order they were scripted. This one is
    // spent on the first post, and the signature check scripted further down meets the replay, so
    // the two must not be swapped.
    backend.on("POST", "/api/users/42/games", expired());
    backend.on("PUT", "/api/users/42/games/31", expired());
    // The delay keeps the refresh pending while the second post gets its own expired answer. Both
    // posts then have to wait for the same refresh, which is why a single refresh request is
    // expected below.
    backend.on("POST", "/api/auth/refresh",
               ScriptedAnswer::json(200, TestBackend::sessionBody(kNewAccess, kNewRefresh, kUserId)).withDelay(300ms));
    backend.on("POST", "/api/users/42/games", checkingSignature(201, kCreatedGame, &verdicts));
    backend.on("PUT", "/api/users/42/games/31", checkingSignature(204, "", &verdicts));
    backend.on("GET", ".*", ScriptedAnswer::json(200, R"({"data": []})").always());

    api()->createGame("science", 3, 11000, 0, "", -1);
    api()->updateGame(31, 9000, "completed", 0, "");
    ASSERT_TRUE(pumpUntil([this] { return recorder.count("didCreateGame") == 1 && recorder.count("didUpdateGame") == 1; }));
    // Leaves time for a late second callback or refresh, which the counts below would then reveal.
    settle();

    // Two verdicts for four posts: the first attempts were answered by expired(), which records
    // nothing, so these belong to the replays.
    EXPECT_EQ(verdicts.all(), (std::vector<bool>{true, true}));
    EXPECT_EQ(requestsTo("/api/auth/refresh").size(), 1u);
    EXPECT_TRUE(recorder.last("didCreateGame")->success);
    EXPECT_TRUE(recorder.last("didUpdateGame")->success);
    // Only the replays' outcome is told, once each.
    EXPECT_EQ(recorder.count("didCreateGame"), 1);
    EXPECT_EQ(recorder.count("didUpdateGame"), 1);
    for (const char* path : {"/api/users/42/games", "/api/users/42/games/31"}) {
        SCOPED_TRACE(path);
        std::vector<RecordedRequest> posts;
        for (const RecordedRequest& request : requestsTo(path)) {
            // requestsTo() matches the path without its query, so the follow-up GET for ?p=1 is
            // listed beside the create. Filtering by method leaves the first attempt and its
            // replay.
            if (request.method != "GET") posts.push_back(request);
        }
        ASSERT_EQ(posts.size(), 2u);
        // The replay must repeat the stored body, timestamp included. A rebuilt body could carry a
        // later timestamp and would need a new signature; as it is, only the bearer token changes.
        EXPECT_EQ(posts[1].body, posts[0].body);
        EXPECT_EQ(clientHeaders(posts[1]),
                  (std::vector<std::string>{"Content-Type: application/json",
                                            std::string("Authorization: Bearer ") + kNewAccess,
                                            "X-Security: " + posts[0].header("X-Security")}));
    }
}

TEST_F(ResultsTest, OnlyTheExactSuccessStatusCounts) {
    struct Case {
        const char* name;
        bool create;
        ScriptedAnswer answer;
        // Kept apart from asksForProfileAndGames because the two do not move together: an update
        // answered with 200 is told as a failure and still leads to the follow-ups, while a 409 is
        // a failure without them.
        bool success;
        // A failure that does not say the result was refused (no answer, a server fault, another
        // success or a redirect) may have been taken: the profile and the games are asked for.
        bool asksForProfileAndGames;
    };
    const Case cases[] = {
        {"updateGame 204", false, ScriptedAnswer::noBody(204), true, true},
        {"updateGame 200", false, ScriptedAnswer::json(200, "{}"), false, true},
        {"updateGame 201", false, ScriptedAnswer::json(201, kCreatedGame), false, true},
        {"updateGame 302", false, ScriptedAnswer::noBody(302).withHeader("Location", "/elsewhere"), false, true},
        {"updateGame 401 not expired", false, ScriptedAnswer::json(401, TestBackend::errorBody("scope", "No")), false,
         false},
        {"updateGame 409 refused", false, ScriptedAnswer::json(409, TestBackend::errorBody("status", "Answered")), false,
         false},
        {"updateGame 500", false, ScriptedAnswer::json(500, "{}"), false, true},
        {"updateGame no answer", false, ScriptedAnswer::drop(), false, true},
        {"createGame 201 with the game", true, ScriptedAnswer::json(201, kCreatedGame), true, true},
        {"createGame 200 with the game", true, ScriptedAnswer::json(200, kCreatedGame), false, true},
        {"createGame 204", true, ScriptedAnswer::noBody(204), false, true},
        {"createGame 201 with an empty body", true, ScriptedAnswer::noBody(201), false, true},
        {"createGame 201 with an array", true, ScriptedAnswer::json(201, "[1]"), false, true},
        {"createGame 422 refused", true, ScriptedAnswer::json(422, TestBackend::errorBody("level", "Unknown")), false,
         false},
        {"createGame 503", true, ScriptedAnswer::json(503, "{}"), false, true},
        {"createGame no answer", true, ScriptedAnswer::drop(), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startCase();
        // The pattern covers both /games for a create and /games/8 for an update; the method keeps
        // the scripted answer away from the follow-up GETs.
        backend.on(c.create ? "POST" : "PUT", "/api/users/42/games.*", c.answer);
        backend.on("GET", ".*", ScriptedAnswer::json(200, R"({"data": []})").always());
        if (c.create) {
            api()->createGame("science", 3, 11000, 0, "", -1);
        } else {
            api()->updateGame(8, 11000, "completed", 0, "");
        }
        const char* callback = c.create ? "didCreateGame" : "didUpdateGame";
        ASSERT_TRUE(pumpUntilCall(callback));
        // The callback alone is too early to count: the follow-up requests may still be on their
        // way, and a wrong second callback could come later.
        settle(150ms);
        const Call* told = recorder.last(callback);
        EXPECT_EQ(told->success, c.success);
        EXPECT_EQ(recorder.count(callback), 1);
        // Three means the result, the profile and the first games page; one means the result
        // alone.
        EXPECT_EQ(backend.requestCount(), c.asksForProfileAndGames ? 3u : 1u);
        EXPECT_EQ(requestsTo("/api/users/42").size(), c.asksForProfileAndGames ? 1u : 0u);
        const std::vector<RecordedRequest> gamesPages = requestsTo("/api/users/42/games");
        // For a create, the post itself is in this list too, so a non-empty list proves nothing.
        // Only a GET for page 1 shows that the games were asked for.
        const bool gamesAskedFor = std::any_of(gamesPages.begin(), gamesPages.end(), [](const RecordedRequest& r) {
            return r.method == "GET" && r.target == "/api/users/42/games?p=1";
        });
        EXPECT_EQ(gamesAskedFor, c.asksForProfileAndGames);
        if (c.create) {
            if (c.success) {
                EXPECT_EQ(engine::valueForKey(told->game, "id").asInt(), 5150);
                EXPECT_EQ(engine::valueForKey(engine::valueForKey(told->game, "opponent").asValueMap(), "score").asInt(), -1);
            } else {
                // Holds even for the 200 case, whose body contains a complete game: a failed
                // create must not hand that game to the delegates.
                EXPECT_TRUE(told->game.empty());
            }
        }
    }
}

TEST_F(ResultsTest, AResultAsksForProfileAndGamesBeforeTellingTheDelegates) {
    backend.on("PUT", "/api/users/42/games/8", ScriptedAnswer::noBody(204));
    backend.on("POST", "/api/users/42/games", ScriptedAnswer::json(201, kCreatedGame));
    backend.on("GET", ".*", ScriptedAnswer::json(200, R"({"data": []})").always());
    for (bool create : {false, true}) {
        SCOPED_TRACE(create ? "createGame" : "updateGame");
        backend.clearRequests();
        // indexOf() finds the first match, so a getUserInfo() left over from the update pass would
        // be found ahead of createGame() and break the order check of the second pass.
        api()->clearCallLog();
        if (create) {
            api()->createGame("science", 3, 11000, 0, "", -1);
        } else {
            api()->updateGame(8, 11000, "completed", 0, "");
        }
        // The recorder is not cleared between the passes. That works because each pass waits for a
        // callback name the other does not produce.
        const char* callback = create ? "didCreateGame" : "didUpdateGame";
        ASSERT_TRUE(pumpUntilCall(callback));
        // This is the client's call log as it stood when the delegate was told, so a follow-up
        // found in it was started before the callback. A log read now could also contain later
        // calls.
        const std::vector<std::string> sent = recorder.last(callback)->callsSoFar;
        const long post = indexOf(sent, create ? "createGame()" : "updateGame()");
        const long profile = indexOf(sent, "getUserInfo()");
        const long games = indexOf(sent, "getGames(1, true)");
        // Needed before the comparisons: with post at -1, a profile at 0 would pass as coming
        // later. For an update the expected positions rise in the order updateGame(),
        // getUserInfo(), getGames(1, true).
        ASSERT_GE(post, 0);
        EXPECT_GT(profile, post);
        EXPECT_GT(games, profile);
        settle();
        // The result first, then both follow-ups reached the back end.
        const std::vector<RecordedRequest> seen = backend.requests();
        ASSERT_EQ(seen.size(), 3u);
        // Only the result's place is fixed. The two follow-ups may reach the back end in either
        // order, so they are looked up by path instead.
        EXPECT_NE(seen[0].method, "GET");
        EXPECT_EQ(requestsTo("/api/users/42").size(), 1u);
        std::vector<RecordedRequest> gamesPages = requestsTo("/api/users/42/games");
        ASSERT_FALSE(gamesPages.empty());
        // Takes the last entry because a create puts its own post first in this list, while an
        // update goes to /games/8 and leaves only the GET here.
        EXPECT_EQ(gamesPages.back().target, "/api/users/42/games?p=1");
    }
    EXPECT_TRUE(log.contains("SUCCEED UPDATE GAME"));
    EXPECT_TRUE(log.contains("SUCCEED CREATE GAME"));
}

TEST_F(ResultsTest, WithoutASigningSecretNoResultIsSentAndTheCallFails) {
    // An empty secret counts as having none: the client must refuse to send instead of signing
    // with an empty string.
    loadSettingsWithSecret("");
    api()->updateGame(8, 11000, "completed", 0, "");
    api()->createGame("science", 3, 11000, 0, "", -1);
    // Told on a later frame, as a lost answer would be.
    EXPECT_TRUE(recorder.calls.empty());
    ASSERT_TRUE(pumpUntil([this] { return recorder.count("didCreateGame") == 1 && recorder.count("didUpdateGame") == 1; }));
    settle(100ms);
    EXPECT_FALSE(recorder.last("didUpdateGame")->success);
    // Marks a failure that came without any answer from the back end, which separates it from a
    // refusal.
    EXPECT_FALSE(recorder.last("didUpdateGame")->hadResponse);
    EXPECT_FALSE(recorder.last("didCreateGame")->success);
    // Zero also rules out the profile and games requests that a truly lost answer would cause:
    // nothing was sent, so nothing can have changed.
    EXPECT_EQ(backend.requestCount(), 0u);
    EXPECT_TRUE(log.contains("api: the settings hold no result-signing secret"));
}

// --- Chip purchases ------------------------------------------------------------------------------

TEST_F(ResultsTest, APurchaseIsAnUnsignedPostWithoutBodyThatTellsBeforeAskingForTheProfile) {
    backend.on("POST", "/api/users/42/purchases/10", ScriptedAnswer::json(200, "{}"));
    backend.on("GET", "/api/users/42", ScriptedAnswer::json(200, R"({"chips": "55"})"));
    api()->buyProduct("powerup_magnet_shield", "10");
    // Read directly after the call, before the profile request that follows the purchase can touch
    // the shared client's settings.
    EXPECT_EQ(engine::network::HttpClient::getInstance()->getTimeoutForConnect(), 60);
    EXPECT_EQ(engine::network::HttpClient::getInstance()->getTimeoutForRead(), 60);
    EXPECT_TRUE(log.contains("STARTING BUYING ITEM powerup_magnet_shield with url: " + apiBase() +
                             "/users/42/purchases/10"));
    ASSERT_TRUE(pumpUntilCall("didBuyProduct"));
    const Call* bought = recorder.last("didBuyProduct");
    EXPECT_TRUE(bought->success);
    // The delegates get back the item name the caller passed in, not the product number 10 used in
    // the path.
    EXPECT_EQ(bought->itemId, "powerup_magnet_shield");
    // The delegates heard before the profile was asked for.
    EXPECT_LT(indexOf(bought->callsSoFar, "getUserInfo()"), indexOf(bought->callsSoFar, "buyProduct()"));

    // The chips callback shows that the profile answer has been handled, so both requests are
    // recorded by now and the balance can be checked.
    ASSERT_TRUE(pumpUntilCall("didUpdateUserChips"));
    const std::vector<RecordedRequest> seen = backend.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/api/users/42/purchases/10");
    EXPECT_EQ(seen[0].body, "");
    // Exactly two headers: a purchase has no body and carries no X-Security signature, unlike a
    // result.
    EXPECT_EQ(clientHeaders(seen[0]), (std::vector<std::string>{"Content-Type: application/json",
                                                                std::string("Authorization: Bearer ") + kAccess}));
    EXPECT_EQ(seen[1].target, "/api/users/42");
    // The profile gives the chips as the JSON string "55", which the client has to turn into a
    // number.
    EXPECT_EQ(api()->getUserChips(), 55);
    EXPECT_TRUE(log.contains("RESPONSE BUY PRODUCT: {}"));
    EXPECT_TRUE(log.contains("SUCCEED BUY PRODUCT"));
}

// A refusal says the back end sold nothing; a lost answer or a server fault does not say
// whether it did, so the profile (chips) and the purchases (goods) are asked for again. Neither
// gives the good here.
TEST_F(ResultsTest, PurchaseFailuresTellFalseAndOnlyAnUnknownOutcomeAsksForChipsAndGoods) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        // When true, two GETs are expected after the post, one for the profile and one for the
        // first page of purchases; when false, the post stands alone.
        bool outcomeUnknown;
    };
    const Case cases[] = {
        // Another success or a redirect may mean the back end sold it: the chips and goods follow.
        {"201", ScriptedAnswer::json(201, "{}"), true},
        {"204", ScriptedAnswer::noBody(204), true},
        {"302", ScriptedAnswer::noBody(302).withHeader("Location", "/elsewhere"), true},
        {"402 not enough chips", ScriptedAnswer::json(402, TestBackend::errorBody("chips", "Not enough chips")), false},
        {"403", ScriptedAnswer::json(403, TestBackend::errorBody("user", "Forbidden")), false},
        {"404 no such product", ScriptedAnswer::json(404, TestBackend::errorBody("product", "Unknown")), false},
        {"401 that is not an expired token", ScriptedAnswer::json(401, TestBackend::errorBody("user", "Banned")), false},
        {"500", ScriptedAnswer::json(500, "{}"), true},
        // The shop waits under its loading popup: a lost answer must end that wait too.
        {"no answer", ScriptedAnswer::drop(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startCase();
        backend.on("POST", "/api/users/42/purchases/12", c.answer);
        backend.on("GET", "/api/users/42", ScriptedAnswer::json(200, R"({"chips": "30"})").always());
        backend.on("GET", "/api/users/42/purchases", ScriptedAnswer::json(200, R"({"data": []})").always());
        api()->buyProduct("coin_euro", "12");
        ASSERT_TRUE(pumpUntilCall("didBuyProduct"));
        settle(150ms);
        EXPECT_FALSE(recorder.last("didBuyProduct")->success);
        EXPECT_EQ(recorder.last("didBuyProduct")->itemId, "coin_euro");
        EXPECT_EQ(recorder.count("didBuyProduct"), 1);
        EXPECT_EQ(balance("coin_euro"), 0);
        std::vector<std::string> targets;
        for (const RecordedRequest& request : backend.requests()) targets.push_back(request.target);
        // The follow-ups may arrive in either order, so the targets are sorted before comparing.
        // In the expected list "purchases/12" comes before "purchases?p=1" because '/' sorts
        // before '?'.
        std::sort(targets.begin(), targets.end());
        if (c.outcomeUnknown) {
            EXPECT_EQ(targets, (std::vector<std::string>{"/api/users/42", "/api/users/42/purchases/12",
                                                         "/api/users/42/purchases?p=1"}));
        } else {
            EXPECT_EQ(targets, std::vector<std::string>{"/api/users/42/purchases/12"});
        }
    }
}

// A back end that keeps connections alive, takes a sale or a result and then loses the
// connection: the post reached it once and no second copy follows (a second copy would be a
// second sale or a second game); the client reports the post as failed.
TEST_F(ResultsTest, APostWhoseKeptAliveConnectionDropsReachesTheBackEndOnce) {
    struct Case {
        const char* name;
        // The method and path serve twice: to script the dropped answer and to count the copies
        // that reached the back end.
        const char* method;
        const char* path;
        std::function<void(ApiManager*)> call;
        const char* callback;
    };
    const Case cases[] = {
        {"buyProduct", "POST", "/api/users/42/purchases/12", [](ApiManager* a) { a->buyProduct("coin_euro", "12"); },
         "didBuyProduct"},
        {"updateGame", "PUT", "/api/users/42/games/8",
         [](ApiManager* a) { a->updateGame(8, 11000, "completed", 0, ""); }, "didUpdateGame"},
        {"createGame", "POST", "/api/users/42/games", [](ApiManager* a) { a->createGame("science", 3, 11000, 0, "", -1); },
         "didCreateGame"},
    };
    backend.keepConnectionsOpen(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startCase();
        backend.on("GET", "/api/users/42", ScriptedAnswer::json(200, R"({"chips": "30"})").always());
        // The slash before the wildcard keeps this pattern off the profile path itself, which has
        // its own answer above.
        backend.on("GET", "/api/users/42/.*", ScriptedAnswer::json(200, R"({"data": []})").always());
        backend.on(c.method, c.path, ScriptedAnswer::drop());
        // The profile's answer leaves a kept-alive connection behind.
        api()->getUserInfo();
        ASSERT_TRUE(pumpUntil([this] { return requestsTo("/api/users/42").size() == 1; }));
        // The wait above ends when the request arrives, not when its answer is done. This pause
        // lets the client finish reading, so that the connection is idle and can be reused by the
        // post.
        settle(100ms);

        c.call(api());
        ASSERT_TRUE(pumpUntilCall(c.callback));
        // Gives a resent copy time to show up; counting right after the callback could miss it.
        settle(300ms);
        EXPECT_FALSE(recorder.last(c.callback)->success);
        const std::vector<RecordedRequest> seen = backend.requests();
        // The method has to match as well, because the games follow-up uses the same path as the
        // create.
        const auto copies = std::count_if(seen.begin(), seen.end(), [&c](const RecordedRequest& request) {
            return request.method == c.method && request.path == c.path;
        });
        EXPECT_EQ(copies, 1);
    }
}

TEST_F(ResultsTest, AnExpiredTokenOnAPurchaseIsRefreshedAndTheReplayKeepsTheItem) {
    // Spent on the first attempt; the 200 scripted for the same path further down is left for the
    // replay.
    backend.on("POST", "/api/users/42/purchases/12", expired());
    backend.on("POST", "/api/auth/refresh", ScriptedAnswer::json(200, TestBackend::sessionBody(kNewAccess, kNewRefresh, kUserId)));
    backend.on("POST", "/api/users/42/purchases/12", ScriptedAnswer::json(200, "{}"));
    backend.on("GET", "/api/users/42", ScriptedAnswer::json(200, R"({"chips": "5"})"));
    api()->buyProduct("coin_euro", "12");
    ASSERT_TRUE(pumpUntilCall("didBuyProduct"));
    settle();
    EXPECT_EQ(recorder.count("didBuyProduct"), 1);
    EXPECT_TRUE(recorder.last("didBuyProduct")->success);
    // The answer does not name the item, so the client has to carry the name over from the first
    // attempt to the replay.
    EXPECT_EQ(recorder.last("didBuyProduct")->itemId, "coin_euro");
    std::vector<RecordedRequest> purchases = requestsTo("/api/users/42/purchases/12");
    ASSERT_EQ(purchases.size(), 2u);
    EXPECT_EQ(purchases[1].header("Authorization"), std::string("Bearer ") + kNewAccess);
}

TEST_F(ResultsTest, AProductIdThatIsNoNumberIsRefusedBeforeItReachesThePath) {
    // The id becomes a path segment, so anything but digits is refused: empty text, a value that
    // would climb to another path, one that would add a query, letters and a minus sign.
    for (const char* productId : {"", "12/../../auth", "12?x=1", "coin", "-3"}) {
        SCOPED_TRACE(productId);
        // Without this, the callback of the previous id would satisfy the wait at once.
        recorder.calls.clear();
        api()->buyProduct("coin_euro", productId);
        ASSERT_TRUE(pumpUntilCall("didBuyProduct"));
        EXPECT_FALSE(recorder.last("didBuyProduct")->success);
    }
    api()->buyProduct("coin_euro", nullptr);
    ASSERT_TRUE(pumpUntilCall("didBuyProduct"));
    settle(100ms);
    // One count over the whole test: none of the refused ids caused a request, and the failures
    // did not ask for the profile or purchases either.
    EXPECT_EQ(backend.requestCount(), 0u);
}

TEST_F(ResultsTest, AnswersThatArriveAfterALogOutChangeNothing) {
    backend.on("PUT", "/api/users/42/games/8", ScriptedAnswer::noBody(204).withDelay(300ms));
    backend.on("POST", "/api/users/42/purchases/12", ScriptedAnswer::json(200, "{}").withDelay(300ms));
    api()->updateGame(8, 11000, "completed", 0, "");
    api()->buyProduct("coin_euro", "12");
    // Both requests must have reached the back end before the log-out, otherwise the test would
    // cover requests that were never sent instead of late answers. The 300 ms delays keep the
    // answers back until after it.
    ASSERT_TRUE(pumpUntil([this] { return backend.requestCount() == 2; }));
    api()->logOut();
    // Twice the scripted delay, so both answers have arrived when the checks run.
    settle(600ms);
    // The old session's answers neither reach the delegates nor ask for the old user's profile.
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"didLogOut"});
    // Still the two original posts: a dropped answer starts no follow-up.
    EXPECT_EQ(backend.requestCount(), 2u);
    EXPECT_TRUE(log.contains("api: a game result answer of an ended session is dropped"));
    EXPECT_TRUE(log.contains("api: a purchase answer of an ended session is dropped"));
}
