// The HTTP client against the loopback test back end, through the real libcurl.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FramePump.h"
#include "TestBackend.h"
#include "TestCertificates.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

using namespace engine;
using namespace engine::network;
using testbackend::RecordedRequest;
using testbackend::ScriptedAnswer;
using testbackend::TestBackend;
using testbackend::TestCertificates;
using namespace std::chrono_literals;

namespace {

// Scheduler time handed to each `update`, about 16.7 ms. It is not tied to the clock: `pumpFrames`
// sleeps only 1 ms between two such steps.
constexpr float kFrame = 1.f / 60.f;
// Longer than the fixture's 5 s time-outs, so a transfer that runs into one still has its failure
// delivered before the wait gives up.
const auto kPumpLimit = 10s;

// What one callback saw.
struct Answer {
    int calls = 0;
    // -1 is neither an HTTP status nor the 0 of a failed transfer, so a callback that never ran
    // cannot pass for a failure.
    long code = -1;
    bool succeed = false;
    std::string body;
    std::string error;
    std::string tag;
    Value userData;
    std::thread::id thread;
    // Value of the fixture's `_frame` when the callback ran. Counted frames begin at 1, so -1
    // means no callback yet.
    int frame = -1;
    // Kept for comparison with `client()` only; nothing is owned through it.
    HttpClient* client = nullptr;
};

// Fixture that gives each test its own back end and scheduler, while `HttpClient` is one shared
// instance that is destroyed after each test. Callbacks run only when a test pumps frames, which
// lets a test check the state between sending and answering.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the assertion because `TearDown` runs even when `SetUp` fails, and it
        // releases `_scheduler` without a null check.
        useOwnScheduler();
        ASSERT_TRUE(backend.start());
    }

    // The client answers on a scheduler of this test's own, with 5 s time-outs.
    void useOwnScheduler() {
        // Callbacks are later compared with this thread, which is also the one that pumps the
        // frames.
        _mainThread = std::this_thread::get_id();
        // The reference made here belongs to the fixture and is given back as the last step of
        // `TearDown`.
        _scheduler = new Scheduler();
        client()->setScheduler(_scheduler);
        client()->setTimeoutForConnect(5);
        client()->setTimeoutForRead(5);
    }

    // The client goes while the scheduler still exists, because its worker queues answers there.
    // Destroying it also drops changed settings such as time-outs and size caps, so the next
    // test's `getInstance` starts from the defaults.
    void TearDown() override {
        backend.stop();
        HttpClient::destroyInstance();
        // Answers still queued are dropped with the scheduler; they give back their requests.
        _scheduler->release();
    }

    // Looks the instance up on each call instead of keeping a pointer, since a test may destroy
    // the client halfway and go on with a new one.
    static HttpClient* client() { return HttpClient::getInstance(); }

    // A request whose callback fills `answer`; the caller owns the returned reference.
    HttpRequest* makeRequest(HttpRequest::Type type, const std::string& url, const std::vector<std::string>& headers,
                             const std::string& body, Answer* answer) {
        // Starts with one reference, which the caller must give up through `sendAndRelease` or
        // `release`.
        auto* request = new HttpRequest();
        request->setRequestType(type);
        request->setUrl(url);
        request->setHeaders(headers);
        // The length is passed explicitly so that a body with a NUL byte inside is sent whole.
        request->setRequestData(body.data(), body.size());
        // `answer` is held as a plain pointer and must outlive every frame that could run the
        // callback. Tests with a local `Answer` therefore wait for it, or destroy the client,
        // before leaving its scope.
        request->setResponseCallback([this, answer](HttpClient* c, HttpResponse* response) {
            record(answer, c, response);
        });
        return request;
    }

    // Copies everything out while the response is at hand, so later checks need neither response
    // nor request. A repeated callback overwrites the fields, but `calls` still shows it.
    void record(Answer* answer, HttpClient* c, HttpResponse* response) {
        ++answer->calls;
        answer->code = response->getResponseCode();
        answer->succeed = response->isSucceed();
        answer->body = response->getResponseDataString();
        answer->error = response->getErrorBuffer();
        answer->tag = response->getHttpRequest()->getTag();
        answer->userData = response->getHttpRequest()->getUserData();
        answer->thread = std::this_thread::get_id();
        answer->frame = _frame;
        answer->client = c;
    }

    // Sends and drops the caller's reference, as the game does.
    void sendAndRelease(HttpRequest* request) {
        // The order matters: `send` makes the client take its own reference, and only then may the
        // caller's go. Afterwards the pointer is usable only while the client or an extra `retain`
        // keeps the request alive.
        client()->send(request);
        request->release();
    }

    // One frame of the test's scheduler.
    void frame() {
        // Raised before the update, so a callback run by this update records the number of its own
        // frame, 1 for the first.
        ++_frame;
        _scheduler->update(kFrame);
    }

    // Runs frames until `done` holds or the limit passes.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kPumpLimit) {
        // The step is passed in as a function. Tests that must not advance this scheduler call the
        // `testsupport` helper directly, with an empty step or with the director's loop.
        return testsupport::pumpUntil([this] { frame(); }, done, limit);
    }

    bool pumpUntilAnswered(const Answer& answer, int calls = 1) {
        // Uses `>=` so that a surplus callback ends the wait and is caught by the check on
        // `calls`, rather than stalling until the limit.
        return pumpUntil([&] { return answer.calls >= calls; });
    }

    // Runs `frames` frames a millisecond apart, so an answer that should not come has the
    // time to.
    void pumpFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            frame();
            std::this_thread::sleep_for(1ms);
        }
    }

    // Plain joining: `path` has to bring its own leading "/".
    std::string url(const std::string& path) const { return backend.baseUrl() + path; }

    TestBackend backend;
    std::thread::id _mainThread;
    Scheduler* _scheduler = nullptr;
    // Frames run so far. It stays 0 until the first one, so an answer stamped 0 would have arrived
    // outside any frame.
    int _frame = 0;
};

// Header names libcurl itself may add; every other header must be one the request set.
bool isTransportHeader(const std::string& name) {
    // Content-Type is not in the list, so the form type that libcurl adds to a POST by default
    // would be reported if the request had set none itself. The comparison is case-sensitive.
    return name == "Host" || name == "Accept" || name == "Content-Length";
}

// Takes the length because building a string from a bare pointer would stop at the first NUL.
std::string bytes(const char* data, size_t size) {
    return std::string(data, size);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// What goes over the wire

struct WireCase {
    const char* name;
    HttpRequest::Type type;
    const char* method;
    // Includes the query and is compared with the recorded `target`. Scripted routes such as
    // "/api/leaderboard" are written without the query and still answer "/api/leaderboard?p=1".
    std::string path;
    std::vector<std::string> headers;
    // May hold NUL bytes, hence a `std::string` and not a `const char*` like the fields above.
    std::string body;
};

TEST_F(HttpClientTest, SendsMethodTargetHeadersInOrderAndExactBodyBytes) {
    // The escapes end where intended because the next character is not a digit of their base: "r"
    // after `\xBC` is not hexadecimal and "b" after `\0` is not octal. Another letter there, such
    // as "a" after a `\x` escape, would change the bytes.
    static const char kLogin[] = "{\"username\": \"J\xC3\xBCrgen \xE2\x82\xAC\", \"x\": \"a\0b\"}";
    // `sizeof` counts the literal's closing NUL, which is not part of the body.
    const std::string utf8AndNul = bytes(kLogin, sizeof kLogin - 1);
    // Guards the test itself: if the NUL were lost while building the string, the case would no
    // longer prove anything about binary bodies.
    ASSERT_NE(utf8AndNul.find('\0'), std::string::npos);
    // 2,097,169 bytes, an odd number, so the last piece is a partial one for any even buffer size.
    const std::string large(2 * 1024 * 1024 + 17, 'A');  // large enough for libcurl to think of 100-continue

    const std::vector<WireCase> cases = {
        {"profile GET", HttpRequest::Type::GET, "GET", "/api/users/5",
         {"Content-Type: application/json", "Authorization: Bearer tok-1"}, ""},
        {"list GET with query", HttpRequest::Type::GET, "GET", "/api/users/5/purchases?p=2",
         {"Content-Type: application/json", "Authorization: Bearer tok-1"}, ""},
        {"login POST with UTF-8 and NUL", HttpRequest::Type::POST, "POST", "/api/auth/login",
         {"Content-Type: application/json"}, utf8AndNul},
        {"signed result PUT", HttpRequest::Type::PUT, "PUT", "/api/users/5/games/12",
         {"Content-Type: application/json", "Authorization: Bearer tok-1", "X-Security: 0f3a"},
         "{\"status\": \"completed\", \"score\": 12000, \"products\": [7,9,\"retry\"], \"chips_spend\": 5}"},
        {"POST without a body", HttpRequest::Type::POST, "POST", "/api/users/5/purchases/7",
         {"Content-Type: application/json", "Authorization: Bearer tok-1"}, ""},
        {"PUT without a body", HttpRequest::Type::PUT, "PUT", "/api/users/5", {"Content-Type: application/json"}, ""},
        {"large avatar PUT", HttpRequest::Type::PUT, "PUT", "/api/users/5",
         {"Content-Type: application/json", "Authorization: Bearer tok-1"}, large},
        {"DELETE", HttpRequest::Type::DELETE, "DELETE", "/api/users/5/games/3",
         {"Authorization: Bearer tok-1"}, ""},
    };
    // The NUL sits before "tail", so an answer handled as a C string would lose its last five
    // bytes and fail the body comparison.
    static const char kAnswer[] = "{\"ok\":\"\xC3\xA9\"}\0tail";
    const std::string answerBody = bytes(kAnswer, sizeof kAnswer - 1);
    // Matches every method and path, and `always()` keeps the answer in place for all eight cases.
    backend.on("*", ".*", ScriptedAnswer::json(200, answerBody).always());

    for (size_t i = 0; i < cases.size(); ++i) {
        const WireCase& c = cases[i];
        SCOPED_TRACE(c.name);
        // A fresh record for each case; a reused one would already have `calls` at 1 and end the
        // wait before the new answer came.
        Answer answer;
        HttpRequest* request = makeRequest(c.type, url(c.path), c.headers, c.body, &answer);
        sendAndRelease(request);
        ASSERT_TRUE(pumpUntilAnswered(answer));

        EXPECT_EQ(answer.code, 200);
        EXPECT_TRUE(answer.succeed);
        EXPECT_EQ(answer.body, answerBody);

        // Nothing is cleared between cases, so the third case must bring the count to exactly 3.
        // This catches a request sent twice and ensures that `back()` below is the one from this
        // case.
        ASSERT_EQ(backend.requestCount(), i + 1);
        RecordedRequest got = backend.requests().back();
        EXPECT_EQ(got.method, c.method);
        EXPECT_EQ(got.target, c.path);
        EXPECT_EQ(got.body, c.body);
        std::vector<std::string> names;
        // Cuts each line at its first colon, so "X-Security: 0f3a" gives "X-Security".
        for (const std::string& h : c.headers) names.push_back(h.substr(0, h.find(':')));
        // Comparing whole vectors makes the order of the headers count as well as their text.
        EXPECT_EQ(got.headerLines(names), c.headers);
        for (const auto& h : got.headers) {
            bool own = std::find(names.begin(), names.end(), h.first) != names.end();
            EXPECT_TRUE(own || isTransportHeader(h.first)) << "unexpected header " << h.first << ": " << h.second;
        }
        // With "Expect: 100-continue" libcurl would hold the body back while it waits for an
        // interim answer from the server.
        EXPECT_FALSE(got.hasHeader("Expect"));
        // An empty POST or PUT must still announce a length of 0. GET and DELETE carry no body in
        // these cases and may leave the header out.
        if (c.type == HttpRequest::Type::POST || c.type == HttpRequest::Type::PUT) {
            EXPECT_EQ(got.header("Content-Length"), std::to_string(c.body.size()));
        }
    }
}

TEST_F(HttpClientTest, AnswersCarryStatusAndBodyWithoutFollowingRedirects) {
    // "/elsewhere" has no scripted answer, so a client that followed the redirect would report 404
    // instead of 302 and leave a second request in the back end's record.
    backend.on("GET", "/moved", ScriptedAnswer::json(302, "{}").withHeader("Location", url("/elsewhere")));
    backend.on("GET", "/broken", ScriptedAnswer::json(500, TestBackend::errorBody("server", "it broke")));
    backend.on("GET", "/empty", ScriptedAnswer::noBody(204));

    struct Case {
        const char* path;
        long code;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"/moved", 302, "{}"},
        {"/broken", 500, TestBackend::errorBody("server", "it broke")},
        {"/empty", 204, ""},
        {"/unscripted", 404, TestBackend::errorBody("not_found", "no scripted answer for GET /unscripted", "Not Found")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Answer answer;
        sendAndRelease(makeRequest(HttpRequest::Type::GET, url(c.path), {}, "", &answer));
        ASSERT_TRUE(pumpUntilAnswered(answer));
        EXPECT_EQ(answer.code, c.code);
        // True for 404 and 500 as well: it says that a complete HTTP answer arrived, and judging
        // the status is left to the caller.
        EXPECT_TRUE(answer.succeed);
        EXPECT_EQ(answer.body, c.body);
    }
    for (const RecordedRequest& r : backend.requests()) EXPECT_NE(r.path, "/elsewhere");
    // Four cases, four requests: neither the redirect nor the error statuses led to another one.
    EXPECT_EQ(backend.requestCount(), cases.size());
}

// ---------------------------------------------------------------------------------------
// Threads, frames and references

TEST_F(HttpClientTest, CallbackRunsOnTheMainThreadOnALaterFrameAndTheRequestIsHeldMeanwhile) {
    backend.on("POST", "/api/auth/login", ScriptedAnswer::json(200, TestBackend::sessionBody("a", "r", 5)));
    Answer answer;
    HttpRequest* request = makeRequest(HttpRequest::Type::POST, url("/api/auth/login"),
                                       {"Content-Type: application/json"}, "{\"username\": \"bob\"}", &answer);
    request->setTag("loginUser");
    request->setUserData(Value(3));
    request->retain();  // the test's own look at the request
    sendAndRelease(request);
    // Changes after `send` belong to a later sending only.
    request->setRequestData("changed", 7);
    request->setHeaders({"X-Late: 1"});

    EXPECT_EQ(answer.calls, 0) << "the callback ran inside send";
    ASSERT_TRUE(backend.waitForRequests(1, 5s));
    // The transfer is done on the worker and its answer waits in the main-thread queue:
    // nothing runs until a frame drains it.
    ASSERT_TRUE(testsupport::pumpUntil([] {}, [this] { return _scheduler->pendingMainThreadFunctions() > 0; }, 5s));
    EXPECT_EQ(answer.calls, 0) << "the callback ran outside a frame";
    // One reference is the test's own from `retain`; at least one more must be the client's. A
    // larger count is accepted, as it may hold several.
    EXPECT_GE(request->getReferenceCount(), 2u) << "the client does not hold the request in flight";

    ASSERT_TRUE(pumpUntilAnswered(answer));
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.thread, _mainThread);
    // Frame 0 would mean that the callback ran before any frame was pumped.
    EXPECT_GE(answer.frame, 1);
    EXPECT_EQ(answer.client, client());
    EXPECT_EQ(answer.tag, "loginUser");
    EXPECT_EQ(answer.userData, Value(3));
    EXPECT_EQ(answer.body, TestBackend::sessionBody("a", "r", 5));

    RecordedRequest got = backend.requests().at(0);
    // Body and headers are those set before `send`. If the worker read them from the request
    // during the transfer, "changed" or "X-Late" could turn up here, depending on timing.
    EXPECT_EQ(got.body, "{\"username\": \"bob\"}");
    EXPECT_FALSE(got.hasHeader("X-Late"));

    // Two more frames bring out a second callback, if one is queued, and let references held by
    // the queue go before the count is read.
    pumpFrames(2);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(request->getReferenceCount(), 1u) << "the client kept or lost a reference";
    request->release();
}

TEST_F(HttpClientTest, ResendAfter401CarriesTheReplacedHeadersAndTheCurrentTimeouts) {
    // Two answers on one route are given out in the order they were added: 401 to the first
    // sending, 204 to the replay.
    backend.on("PUT", "/api/users/5/games/12",
               ScriptedAnswer::json(401, TestBackend::errorBody("invalid_grant", "token expired")));
    backend.on("PUT", "/api/users/5/games/12", ScriptedAnswer::noBody(204));
    const std::string body = "{\"status\": \"rejected\", \"score\": 0, \"products\": [], \"chips_spend\": 0}";
    const std::vector<std::string> firstHeaders = {"Content-Type: application/json", "Authorization: Bearer old",
                                                   "X-Security: abc"};
    // Leaves out X-Security, so the check on the second request fails if `setHeaders` adds to the
    // old headers instead of replacing them.
    const std::vector<std::string> replayHeaders = {"Content-Type: application/json", "Authorization: Bearer new"};

    std::vector<long> codes;
    std::vector<int> frames;
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::PUT);
    request->setUrl(url("/api/users/5/games/12"));
    request->setHeaders(firstHeaders);
    request->setRequestData(body.data(), body.size());
    request->setTag("updateGame");
    request->setUserData(Value("item_7"));
    int sendFrame = 0;
    request->setResponseCallback([&](HttpClient* c, HttpResponse* response) {
        codes.push_back(response->getResponseCode());
        frames.push_back(_frame);
        EXPECT_EQ(response->getHttpRequest()->getUserData(), Value("item_7"));
        // Only a 401 leads to a resend. The 204 that follows ends the exchange, which gives
        // exactly two callbacks.
        if (response->getResponseCode() == 401) {
            // The replay: same request object, headers replaced, sent from inside its callback.
            HttpRequest* again = response->getHttpRequest();
            again->setHeaders(replayHeaders);
            sendFrame = _frame;
            c->send(again);
        }
    });
    // Two different numbers, so that swapping the connect and read time-outs would show.
    client()->setTimeoutForConnect(15);
    client()->setTimeoutForRead(16);
    sendAndRelease(request);
    // Possible after the release because no frame has run yet: the answer cannot have been
    // delivered, so the client still holds the request.
    request->retain();
    // `send` writes the client's time-outs of that moment onto the request, which is why they can
    // be read back here.
    EXPECT_EQ(request->getTimeoutForConnect(), 15);
    EXPECT_EQ(request->getTimeoutForRead(), 16);
    // A later setting does not reach a request already sent.
    client()->setTimeoutForConnect(60);
    client()->setTimeoutForRead(61);
    EXPECT_EQ(request->getTimeoutForConnect(), 15);
    EXPECT_EQ(request->getTimeoutForRead(), 16);

    ASSERT_TRUE(pumpUntil([&] { return codes.size() >= 2; }));
    EXPECT_EQ(codes, (std::vector<long>{401, 204}));
    // The resend was made during an update, and its answer must wait for a later one, however fast
    // the server is.
    EXPECT_GT(frames.at(1), sendFrame) << "the resend was answered inside the frame that sent it";
    // The replay went through `send` again and so picked up 60 and 61, the settings in force when
    // the callback ran.
    EXPECT_EQ(request->getTimeoutForConnect(), 60);
    EXPECT_EQ(request->getTimeoutForRead(), 61);

    auto got = backend.requests();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].headerLines({"Content-Type", "Authorization", "X-Security"}), firstHeaders);
    EXPECT_EQ(got[1].headerLines({"Content-Type", "Authorization", "X-Security"}), replayHeaders);
    for (const auto& r : got) {
        EXPECT_EQ(r.method, "PUT");
        EXPECT_EQ(r.target, "/api/users/5/games/12");
        EXPECT_EQ(r.body, body);
    }
    // Lets the references held around the last callback go, so that only the test's own is
    // counted.
    pumpFrames(1);
    EXPECT_EQ(request->getReferenceCount(), 1u);
    request->release();
}

TEST_F(HttpClientTest, AnswersGoThroughTheDirectorsFramesByDefault) {
    // The director, once it is made, gives every client without a scheduler of its own the
    // main thread's.
    Scheduler* mainThread = Director::getInstance()->getScheduler();
    client()->setScheduler(nullptr);
    ASSERT_EQ(client()->getScheduler(), mainThread);
    backend.on("GET", "/api/leaderboard", ScriptedAnswer::json(200, "{\"data\":[]}"));
    Answer answer;
    sendAndRelease(makeRequest(HttpRequest::Type::GET, url("/api/leaderboard?p=1"), {}, "", &answer));
    EXPECT_EQ(answer.calls, 0);
    // The fixture's own `pumpUntil` would not help here, as it advances `_scheduler`, which the
    // client no longer uses. The director's loop has to run the callback.
    testsupport::pumpUntil(
        [this] {
            // Counted by hand because `frame()` is bypassed, while `record` still stamps the
            // answer with `_frame`.
            ++_frame;
            Director::getInstance()->mainLoop(kFrame);
        },
        [&] { return answer.calls > 0; }, kPumpLimit);
    // The result of the wait is not looked at above; a time-out shows up here as 0 calls.
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.code, 200);
    EXPECT_EQ(answer.thread, _mainThread);
    // The director is shared by the whole process, so it is reset before other tests run.
    Director::getInstance()->resetForTests();
}

TEST_F(HttpClientTest, TransfersRunSideBySideOnTheWorker) {
    // The slow request is sent first and held back for 1.5 s. Transfers done one after another
    // would give "slow", "fast"; only overlapping ones let "fast" finish first.
    backend.on("GET", "/slow", ScriptedAnswer::json(200, "slow").withDelay(1500ms));
    backend.on("GET", "/fast", ScriptedAnswer::json(200, "fast"));
    std::vector<std::string> order;
    for (const char* path : {"/slow", "/fast"}) {
        auto* request = new HttpRequest();
        request->setRequestType(HttpRequest::Type::GET);
        request->setUrl(url(path));
        request->setResponseCallback(
            [&order](HttpClient*, HttpResponse* response) { order.push_back(response->getResponseDataString()); });
        sendAndRelease(request);
    }
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
}

TEST_F(HttpClientTest, DestroyingTheClientDropsTransfersInFlightWithoutCallbacks) {
    backend.on("GET", "/slow", ScriptedAnswer::json(200, "late").withDelay(3000ms));
    Answer answer;
    HttpRequest* request = makeRequest(HttpRequest::Type::GET, url("/slow"), {}, "", &answer);
    request->retain();
    sendAndRelease(request);
    // Waits until the server has the request, so that the client is destroyed during a transfer
    // and not before it began. The 3 s delay keeps the answer away meanwhile.
    ASSERT_TRUE(backend.waitForRequests(1, 5s));

    HttpClient::destroyInstance();
    // Read directly after the call, so destroying the client must give back its reference before
    // it returns.
    EXPECT_EQ(request->getReferenceCount(), 1u);
    // Gives anything still queued on the scheduler the chance to run, which would raise `calls`.
    pumpFrames(3);
    EXPECT_EQ(answer.calls, 0);
    request->release();

    // A new client works as before.
    client()->setScheduler(_scheduler);
    backend.on("GET", "/again", ScriptedAnswer::json(200, "again"));
    Answer second;
    sendAndRelease(makeRequest(HttpRequest::Type::GET, url("/again"), {}, "", &second));
    ASSERT_TRUE(pumpUntilAnswered(second));
    EXPECT_EQ(second.code, 200);
}

// ---------------------------------------------------------------------------------------
// Failures: code 0, empty body, on a later frame

TEST_F(HttpClientTest, TransportFailuresAnswerCodeZeroWithAnEmptyBody) {
    // Far beyond the 1 s read time-out set below, so the client gives up before the answer is
    // sent.
    backend.on("GET", "/slow", ScriptedAnswer::json(200, "too late").withDelay(2500ms));
    backend.on("GET", "/drop", ScriptedAnswer::drop());
    // Started and stopped only to obtain a loopback address on which nothing listens any more;
    // connecting to it is refused.
    TestBackend closed;
    ASSERT_TRUE(closed.start());
    const std::string refusedUrl = closed.baseUrl() + "/api/users/5";
    closed.stop();

    struct Case {
        const char* name;
        std::string url;
        bool reachesServer;
    };
    const std::vector<Case> cases = {
        {"read time-out", url("/slow"), true},
        {"connection dropped", url("/drop"), true},
        {"connection refused", refusedUrl, false},
    };
    // Read at `send`, so it applies to all three cases in the loop.
    client()->setTimeoutForRead(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes the request count below cover this case alone.
        backend.clearRequests();
        Answer answer;
        // Made anew for each case, so the "HTTP:" line must come from this failure and not from an
        // earlier one.
        LogCapture logs;
        sendAndRelease(makeRequest(HttpRequest::Type::GET, c.url, {"Content-Type: application/json"}, "", &answer));
        ASSERT_TRUE(pumpUntilAnswered(answer));
        EXPECT_EQ(answer.code, 0);
        EXPECT_FALSE(answer.succeed);
        EXPECT_TRUE(answer.body.empty());
        EXPECT_FALSE(answer.error.empty());
        EXPECT_EQ(answer.thread, _mainThread);
        // Exactly 1 for the dropped connection also shows that the client did not try again by
        // itself.
        EXPECT_EQ(backend.requestCount(), c.reachesServer ? 1u : 0u);
        EXPECT_TRUE(logs.contains("HTTP:"));
    }
}

// A back end that takes a sale or a result and then loses the connection must not see the
// request twice: the request that changes something goes out once, even when an earlier
// answer left an open connection behind that the drop then ends.
TEST_F(HttpClientTest, ARequestThatChangesSomethingIsSentOnceWhenItsConnectionDrops) {
    struct Case {
        const char* name;
        HttpRequest::Type type;
        const char* method;
    };
    const std::vector<Case> cases = {
        {"POST", HttpRequest::Type::POST, "POST"},
        {"PUT", HttpRequest::Type::PUT, "PUT"},
        {"DELETE", HttpRequest::Type::DELETE, "DELETE"},
    };
    // libcurl normally repeats a request on a new connection when a reused one closes before any
    // byte of the answer. Open connections and the GET that comes first set up exactly that
    // situation.
    backend.keepConnectionsOpen(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous method left behind, so each case starts with one GET answer
        // and one drop.
        backend.clearScript();
        backend.clearRequests();
        // A first answer leaves a kept-alive connection for the next request to use.
        backend.on("GET", "/users/5", ScriptedAnswer::json(200, "{}"));
        backend.on(c.method, "/users/5/purchases/7", ScriptedAnswer::drop());
        Answer warm;
        sendAndRelease(makeRequest(HttpRequest::Type::GET, url("/users/5"), {}, "", &warm));
        ASSERT_TRUE(pumpUntilAnswered(warm));
        // Without this answer there would be no open connection to reuse, and the rest of the case
        // would prove little.
        ASSERT_EQ(warm.code, 200);

        Answer answer;
        sendAndRelease(makeRequest(c.type, url("/users/5/purchases/7"), {"Content-Type: application/json"},
                                   "{\"n\": 1}", &answer));
        ASSERT_TRUE(pumpUntilAnswered(answer));
        EXPECT_EQ(answer.code, 0);
        EXPECT_FALSE(answer.succeed);
        // Let a second copy arrive if one was sent.
        pumpFrames(30);
        const std::vector<RecordedRequest> seen = backend.requests();
        // Method and path must both match, so the GET to "/users/5" is not counted as a copy.
        const auto copies = std::count_if(seen.begin(), seen.end(), [&c](const RecordedRequest& request) {
            return request.method == c.method && request.path == "/users/5/purchases/7";
        });
        EXPECT_EQ(copies, 1);
    }
}

TEST_F(HttpClientTest, AnAnswerLongerThanTheRequestsLimitFailsAsTooLarge) {
    const std::string body(1000, 'x');
    backend.on("GET", "/page", ScriptedAnswer::json(200, body).always());
    struct Case {
        const char* name;
        size_t limit;
        bool tooLarge;
    };
    // The body has 1000 bytes. Limit 0 means none, 1000 is just enough, and 999 is exceeded by a
    // single byte.
    const Case cases[] = {{"no limit", 0, false}, {"at the limit", 1000, false}, {"one byte short", 999, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer answer;
        // Starts as the opposite of the expected value, so the check fails unless the callback
        // sets it.
        bool tooLarge = !c.tooLarge;
        HttpRequest* request = makeRequest(HttpRequest::Type::GET, url("/page"), {}, "", &answer);
        request->setMaxResponseSize(c.limit);
        // Replaces the callback from `makeRequest`, so it calls `record` itself and also reads
        // `isTooLarge`, which `Answer` does not keep.
        request->setResponseCallback([&](HttpClient* cl, HttpResponse* response) {
            record(&answer, cl, response);
            tooLarge = response->isTooLarge();
        });
        sendAndRelease(request);
        ASSERT_TRUE(pumpUntilAnswered(answer));
        EXPECT_EQ(tooLarge, c.tooLarge);
        EXPECT_EQ(answer.succeed, !c.tooLarge);
        // The server did send 200, but a cut-off answer is reported as 0 with an empty body, like
        // a transport failure.
        EXPECT_EQ(answer.code, c.tooLarge ? 0 : 200);
        EXPECT_EQ(answer.body, c.tooLarge ? "" : body);
        if (c.tooLarge) {
            EXPECT_EQ(answer.error, "the answer is larger than 999 bytes");
        }
    }
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsUrlsAreSent) {
    const std::vector<std::string> urls = {
        "ftp://127.0.0.1/file", "file:///etc/passwd", "", "127.0.0.1/api", "gopher://127.0.0.1/", "http:/x",
    };
    // The list includes an empty URL and one without a scheme, for which libcurl alone would
    // assume http; the client refuses them instead.
    for (const std::string& u : urls) {
        SCOPED_TRACE(u);
        Answer answer;
        sendAndRelease(makeRequest(HttpRequest::Type::GET, u, {}, "", &answer));
        EXPECT_EQ(answer.calls, 0) << "the callback ran inside send";
        // One frame is enough because no transfer takes place: the refusal must already be queued
        // when `send` returns.
        pumpFrames(1);
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.code, 0);
        EXPECT_FALSE(answer.succeed);
        EXPECT_TRUE(answer.body.empty());
    }
    EXPECT_EQ(backend.requestCount(), 0u);
}

TEST_F(HttpClientTest, BadCallsAreRefusedWithALogLine) {
    // Has to exist before the call, as it only sees lines logged during its lifetime.
    LogCapture logs;
    client()->send(nullptr);
    EXPECT_TRUE(logs.contains("HTTP:"));

    Answer answer;
    // The URL is valid, so the unknown type alone causes the refusal. Unlike a null request, this
    // one has a callback and is still answered.
    sendAndRelease(makeRequest(HttpRequest::Type::UNKNOWN, url("/x"), {}, "", &answer));
    ASSERT_TRUE(pumpUntilAnswered(answer));
    EXPECT_EQ(answer.code, 0);
    EXPECT_EQ(backend.requestCount(), 0u);
}

// ---------------------------------------------------------------------------------------
// TLS

class HttpsClientTest : public HttpClientTest {
protected:
    // Does not call the base version, which would start the back end without TLS. Each test starts
    // it with its own certificates; the inherited `TearDown` still stops it.
    void SetUp() override { useOwnScheduler(); }

    // Fetches one page with the given authorities and returns the status, 0 for a failed transfer.
    // It uses `EXPECT` because the fatal `ASSERT` macros need a function that returns void; if no
    // answer comes, the result is -1.
    long fetch(const std::string& caBundle) {
        // Set before sending; an empty path leaves the system's own authorities in charge.
        client()->setCaBundlePath(caBundle);
        Answer answer;
        sendAndRelease(makeRequest(HttpRequest::Type::GET, backend.baseUrl() + "/api/products?p=1",
                                   {"Content-Type: application/json"}, "", &answer));
        EXPECT_TRUE(pumpUntilAnswered(answer));
        if (answer.code == 200) {
            EXPECT_EQ(answer.body, "{\"data\":[]}");
        }
        if (answer.code == 0) {
            EXPECT_TRUE(answer.body.empty());
        }
        return answer.code;
    }
};

TEST_F(HttpsClientTest, VerifiesTheServerAgainstTheConfiguredCa) {
    // Issued for the address that appears in the back end's URL, so the host check can pass.
    TestCertificates certificates({}, {"127.0.0.1"});
    ASSERT_TRUE(certificates.isValid()) << certificates.error();
    ASSERT_TRUE(backend.startTls(certificates));
    backend.on("GET", "/api/products", ScriptedAnswer::json(200, "{\"data\":[]}").always());
    // `rfind` with position 0 tests only the start of the string. It makes sure that the results
    // below really come from a TLS connection.
    ASSERT_EQ(backend.baseUrl().rfind("https://", 0), 0u);

    EXPECT_EQ(fetch(certificates.caCertificatePath()), 200);
    ASSERT_EQ(backend.requestCount(), 1u);
    EXPECT_EQ(backend.requests()[0].target, "/api/products?p=1");

    // The system's authorities do not know the test CA: verification is on.
    EXPECT_EQ(fetch(""), 0);
    // Still 1: the handshake failed before the second request was sent.
    EXPECT_EQ(backend.requestCount(), 1u);
}

TEST_F(HttpsClientTest, ACertificateForAnotherHostNameIsRefused) {
    // Names only "wrong.example", while the URL uses the loopback address. The CA is the
    // configured one, so the name mismatch is what must cause the refusal.
    TestCertificates certificates({"wrong.example"}, {});
    ASSERT_TRUE(certificates.isValid()) << certificates.error();
    ASSERT_TRUE(backend.startTls(certificates));
    backend.on("GET", "/api/products", ScriptedAnswer::json(200, "{\"data\":[]}").always());

    EXPECT_EQ(fetch(certificates.caCertificatePath()), 0);
    EXPECT_EQ(backend.requestCount(), 0u);
}

// An answer of 64 MiB is cut off at the cap and fails like a transport failure, with one log
// line; an answer at the cap, or any answer without a cap, arrives whole.
TEST_F(HttpClientTest, AnAnswerAboveTheSizeCapFailsWithOneLogLine) {
    EXPECT_EQ(client()->getMaxBodySize(), HttpClient::kDefaultMaxBodySize);
    // 67,108,864 bytes, 16 times the default cap of 4,194,304.
    const std::string huge(64u * 1024u * 1024u, 'x');
    // Asked for twice, once with the cap and once without, hence `always()`; "/at-cap" is needed
    // only once.
    backend.on("GET", "/huge", ScriptedAnswer::json(200, huge).always());
    const std::string atCap(HttpClient::kDefaultMaxBodySize, 'y');
    backend.on("GET", "/at-cap", ScriptedAnswer::json(200, atCap));

    LogCapture log;
    Answer tooLarge;
    sendAndRelease(makeRequest(HttpRequest::Type::GET, url("/huge"), {}, "", &tooLarge));
    ASSERT_TRUE(pumpUntilAnswered(tooLarge));
    EXPECT_FALSE(tooLarge.succeed);
    EXPECT_EQ(tooLarge.code, 0);
    EXPECT_TRUE(tooLarge.body.empty());
    EXPECT_NE(tooLarge.error.find("larger than 4194304 bytes"), std::string::npos) << tooLarge.error;
    // A body this large arrives in many pieces, yet the failure must be logged once and not for
    // each piece.
    ASSERT_EQ(log.lines().size(), 1u) << log.text();
    // Keeps the body itself out of the log.
    EXPECT_LT(log.text().size(), 200u);

    Answer whole;
    sendAndRelease(makeRequest(HttpRequest::Type::GET, url("/at-cap"), {}, "", &whole));
    ASSERT_TRUE(pumpUntilAnswered(whole));
    EXPECT_TRUE(whole.succeed);
    // Only sizes are compared; a mismatch between whole strings would print megabytes into the
    // test output.
    EXPECT_EQ(whole.body.size(), atCap.size());

    // 0 turns the client's cap off, just as 0 means no limit in `setMaxResponseSize` on a single
    // request.
    client()->setMaxBodySize(0);
    Answer uncapped;
    sendAndRelease(makeRequest(HttpRequest::Type::GET, url("/huge"), {}, "", &uncapped));
    ASSERT_TRUE(pumpUntilAnswered(uncapped));
    EXPECT_TRUE(uncapped.succeed);
    EXPECT_EQ(uncapped.body.size(), huge.size());
}
