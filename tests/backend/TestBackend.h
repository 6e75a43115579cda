#pragma once

#include <rapidjson/document.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testbackend {

/// One request as it reached the test back end.
struct RecordedRequest {
    std::string method;
    /// The request target as sent: path with query ("/users/5/purchases?p=1").
    std::string target;
    /// The path without the query.
    std::string path;
    /// Every header line in arrival order, names and values as received (value without the
    /// blanks after the colon). Includes the ones libcurl adds (Host, Accept, Content-Length).
    std::vector<std::pair<std::string, std::string>> headers;
    /// The body bytes exactly as received.
    std::string body;

    /// The value of the first header named `name` (case-insensitive), "" when absent.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
    /// "Name: value" for each header whose name is one of `names` (case-insensitive), in
    /// arrival order: what a test compares against the client's own header list.
    std::vector<std::string> headerLines(const std::vector<std::string>& names) const;
};

/// Holds the answers that name it until the test opens it, so that a test can act while an
/// answer is certainly still on its way. Once open it stays open. Thread-safe.
class AnswerGate {
public:
    void open();
    bool isOpen() const;

private:
    mutable std::mutex _mutex;
    bool _open = false;
};

/// One scripted answer.
struct ScriptedAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    /// Extra response headers, in order.
    std::vector<std::pair<std::string, std::string>> headers;
    /// Wait this long before answering (cut short when the back end stops).
    std::chrono::milliseconds delay{0};
    /// Close the connection without any answer.
    bool dropConnection = false;
    /// When set, the answer waits (after `delay`) until this gate opens, the back end stops, or
    /// ten seconds pass.
    std::shared_ptr<AnswerGate> gate;
    /// How many requests this answer serves; 0 = every matching request.
    int times = 1;
    /// When set, the request is answered with what this function makes from it (this entry's
    /// `times` still counts); it runs on the server's thread.
    std::function<ScriptedAnswer(const RecordedRequest&)> responder;

    /// An answer with a JSON body.
    static ScriptedAnswer json(int status, const std::string& body);
    /// An answer without a body (e.g. 204).
    static ScriptedAnswer noBody(int status);
    /// No answer at all: the connection is closed once the request has been read.
    static ScriptedAnswer drop();
    /// An answer computed from each request it serves (e.g. one that checks a signature).
    static ScriptedAnswer computed(std::function<ScriptedAnswer(const RecordedRequest&)> respond);

    ScriptedAnswer withHeader(const std::string& name, const std::string& value) const;
    ScriptedAnswer withDelay(std::chrono::milliseconds wait) const;
    ScriptedAnswer heldBy(std::shared_ptr<AnswerGate> until) const;
    ScriptedAnswer always() const;
};

class TestCertificates;

/// A loopback HTTP (or HTTPS) server for tests, over cpp-httplib. Each test starts its own
/// on a free port of 127.0.0.1; it runs on its own threads, records every request and
/// answers from the test's script. Requests that nothing in the script matches get a 404
/// with the game's error envelope. Thread-safe.
class TestBackend {
public:
    TestBackend();
    ~TestBackend();
    TestBackend(const TestBackend&) = delete;
    TestBackend& operator=(const TestBackend&) = delete;

    /// Starts plain HTTP on a free loopback port; false when it could not.
    bool start();
    /// Starts HTTPS with the server certificate and key of `certificates`.
    bool startTls(const TestCertificates& certificates);
    /// Stops the server and waits for its threads (also done by the destructor).
    void stop();

    bool isRunning() const;
    int port() const { return _port; }
    /// "http://127.0.0.1:<port>" (or "https://…" after `startTls`).
    std::string baseUrl() const;

    /// Off (the default): one request per connection, each answer says "Connection: close".
    /// On: a connection serves request after request until the client closes it, as a real
    /// back end keeps connections alive; takes effect for connections accepted afterwards.
    void keepConnectionsOpen(bool keep);

    /// Adds a scripted answer for `method` (e.g. "POST", "*" = any) and `pathPattern`, an
    /// ECMAScript regular expression matched against the whole target (path and query) or,
    /// failing that, the path alone. The first entry that matches and is not used up
    /// answers, so entries for one route answer in the order they were added.
    void on(const std::string& method, const std::string& pathPattern, const ScriptedAnswer& answer);
    /// Forgets the script.
    void clearScript();

    /// Every request received so far, in arrival order.
    std::vector<RecordedRequest> requests() const;
    size_t requestCount() const;
    /// Waits until at least `count` requests have arrived; false on time-out.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;
    void clearRequests();

    /// The game's error envelope: {"_errors":[{"path":…,"title":…,"detail":…}]}.
    static std::string errorBody(const std::string& path, const std::string& detail,
                                 const std::string& title = "Error");
    /// A session answer: {"access_token":…,"refresh_token":…,"user_id":…}.
    static std::string sessionBody(const std::string& accessToken, const std::string& refreshToken, int userId);
    /// `text` as a quoted JSON string (quote, backslash and control characters escaped).
    static std::string jsonString(const std::string& text);
    /// A JSON text (a request body) read by rapidjson, independently of the game's own
    /// reading; `HasParseError()` tells a body that is no JSON.
    static rapidjson::Document parseJson(const std::string& text);

private:
    struct Impl;
    class Server;

    bool startWith(void* sslContext);
    ScriptedAnswer answerFor(const RecordedRequest& request);
    bool keepsConnectionsOpen() const;
    bool isStopping() const;
    void record(const RecordedRequest& request);
    /// Sleeps up to `wait`; returns early when the back end stops.
    void sleepUnlessStopped(std::chrono::milliseconds wait);
    /// Waits until `gate` opens, the back end stops or ten seconds pass.
    void waitForGate(const AnswerGate& gate);

    std::unique_ptr<Impl> _impl;
    int _port = -1;
    bool _tls = false;

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    bool _stopping = false;
    bool _keepConnectionsOpen = false;
    std::vector<RecordedRequest> _requests;
    struct Route;
    std::vector<std::shared_ptr<Route>> _script;
};

}  // namespace testbackend
