/*
 * Runs a loopback HTTP or HTTPS server inside the test process, records what clients send and
 * answers from a script. `startWith` runs the accept loop on a thread of its own; for an accepted
 * socket `process_and_close_socket` wraps the connection in a stream, lets httplib parse from it,
 * and `handle` rebuilds the request from the raw bytes, records it and then looks up an answer.
 * Script, recorded requests and the stopping flag are shared between test and server threads under
 * `_mutex`, with `_changed` waking waiters. Routes may be added before or after the start, and
 * both script and recordings survive `stop`.
 */
#include "TestBackend.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <regex>

#include "TestCertificates.h"

namespace testbackend {

namespace {

// Compares byte by byte with the C library's `tolower`. The casts to `unsigned char` matter: a
// byte above 127 may be negative as a plain `char`, and passing that to `tolower` is undefined
// behaviour.
bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

void ignoreBrokenPipes() {
    // A client that gave up closes its end while the server still writes; over TLS that
    // write would raise SIGPIPE and end the test process.
    static const bool done = [] {
        // The setting holds for the whole process, not just for this server. The static
        // initialiser runs it once, however many back ends are started.
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

// For a family other than IPv4 or IPv6, `ip` becomes "" and `port` keeps the value the caller
// passed in.
void describeAddress(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {0};
    if (address.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        port = ntohs(a->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        port = ntohs(a->sin6_port);
    }
    ip = text;
}

// One accepted connection, plain or TLS. Everything the HTTP parser consumes is also kept
// in `consumed`, so the handler can read the request head exactly as it arrived (the
// parser's own header map is sorted by name and loses the order).
class ConnectionStream : public httplib::Stream {
public:
    // Borrows both handles: `process_and_close_socket` frees the TLS session and closes the
    // descriptor after the stream is gone. A null `ssl` means plain HTTP.
    ConnectionStream(int fd, SSL* ssl) : _fd(fd), _ssl(ssl) {}

    bool is_readable() const override {
        if (_dropped) return false;
        // The two memory checks must come before `poll`: bytes already taken off the socket, into
        // `_buffer` or into OpenSSL's own record buffer, no longer make the descriptor readable,
        // so `poll` would wait five seconds for data that is already here.
        if (_offset < _buffer.size()) return true;
        if (_ssl && SSL_pending(_ssl) > 0) return true;
        pollfd p{_fd, POLLIN, 0};
        return ::poll(&p, 1, 5000) > 0;
    }

    bool is_writable() const override { return !_dropped; }

    ssize_t read(char* ptr, size_t size) override {
        if (_dropped) return -1;
        // Refills when the previous block is used up, so unread bytes are not overwritten. With
        // 120 bytes received and a parser asking for 100, this call returns 100 and leaves
        // `_offset` at 100; the next one returns the remaining 20 without touching the socket.
        if (_offset >= _buffer.size()) {
            _buffer.resize(4096);
            _offset = 0;
            ssize_t n = _ssl ? SSL_read(_ssl, _buffer.data(), static_cast<int>(_buffer.size()))
                             : ::recv(_fd, _buffer.data(), _buffer.size(), 0);
            if (n <= 0) {
                // `_buffer` was just grown to 4096 zero bytes; left that way, the next read would
                // hand them out as if the client had sent them. End of stream, a time-out and an
                // error all come back as -1.
                _buffer.clear();
                return -1;
            }
            _buffer.resize(static_cast<size_t>(n));
        }
        size_t n = std::min(size, _buffer.size() - _offset);
        std::copy_n(_buffer.data() + _offset, n, ptr);
        // Keeps what the parser takes, not what the socket delivered. If a client sends two
        // requests back to back, the start of the second stays in `_buffer` and out of the first
        // one's recorded head.
        _consumed.append(_buffer.data() + _offset, n);
        _offset += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (_dropped) return -1;
        if (_ssl) return SSL_write(_ssl, ptr, static_cast<int>(size));
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a signal.
        return ::send(_fd, ptr, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) describeAddress(address, ip, port);
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) describeAddress(address, ip, port);
    }

    socket_t socket() const override { return _fd; }

    /// Waits until the client sends more or closes (true), or until `stopping` holds or five
    /// seconds pass (false); the bytes the parser consumed so far are forgotten, so that the
    /// next request's head is read from its own first byte.
    bool awaitNextRequest(const std::function<bool()>& stopping) {
        // Clearing comes first, whichever way the method returns; otherwise `parseHead` would find
        // the previous request's head again at the front of `_consumed`.
        _consumed.clear();
        if (_dropped) return false;
        // The next request may already have been read along with the last one, in which case the
        // socket itself can stay silent.
        if (_offset < _buffer.size()) return true;
        if (_ssl && SSL_pending(_ssl) > 0) return true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!stopping() && std::chrono::steady_clock::now() < deadline) {
            // Waiting in slices of 20 ms lets `stopping` be looked at between them, so an idle
            // connection does not hold up `stop` for the full five seconds. A client that closes
            // also makes `poll` return above zero; the following read then fails and ends the
            // connection loop.
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) return true;
        }
        return false;
    }

    /// Closes the connection at once; every later read and write fails.
    void drop() {
        // The socket is shut down but its descriptor stays open here. `process_and_close_socket`
        // closes it once, so the number cannot be reused by another connection while this one is
        // still being wound up.
        _dropped = true;
        ::shutdown(_fd, SHUT_RDWR);
    }
    bool dropped() const { return _dropped; }
    const std::string& consumed() const { return _consumed; }

private:
    int _fd;
    SSL* _ssl;
    bool _dropped = false;
    std::vector<char> _buffer;
    size_t _offset = 0;
    std::string _consumed;
};

// Leads `handle` to the stream of the connection being served, since httplib passes its handlers
// just a request and a response. It works because the handler runs on the thread that called
// `process_request`; being thread-local, it keeps connections served in parallel apart.
thread_local ConnectionStream* t_connection = nullptr;

// Fills method, target and headers from the raw request head; false when it is incomplete.
bool parseHead(const std::string& raw, RecordedRequest& out) {
    // The first blank line ends the head. The body may already follow it in `raw`, and may contain
    // blank lines of its own.
    size_t end = raw.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    size_t lineStart = 0;
    bool first = true;
    while (lineStart < end) {
        size_t lineEnd = raw.find("\r\n", lineStart);
        if (lineEnd == std::string::npos || lineEnd > end) lineEnd = end;
        std::string line = raw.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (first) {
            first = false;
            // The target is what lies between the first and the last space. For "GET /a?p=1
            // HTTP/1.1" these are at 3 and 10, so the target is the 6 characters from 4: "/a?p=1".
            // A line with fewer than two spaces is rejected.
            size_t sp1 = line.find(' ');
            size_t sp2 = line.rfind(' ');
            if (sp1 == std::string::npos || sp2 <= sp1) return false;
            out.method = line.substr(0, sp1);
            out.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
            continue;
        }
        size_t colon = line.find(':');
        // A header line without a colon is left out and does not make the whole head fail.
        if (colon == std::string::npos) continue;
        size_t valueStart = colon + 1;
        while (valueStart < line.size() && (line[valueStart] == ' ' || line[valueStart] == '\t')) ++valueStart;
        out.headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
    }
    // `first` is still true when the blank line stands at the very start, so there was no request
    // line.
    return !first;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// RecordedRequest and ScriptedAnswer

std::string RecordedRequest::header(const std::string& name) const {
    // Stops at the first match, so repeated headers give the earliest value. A header sent with an
    // empty value also yields ""; `hasHeader` tells that apart from an absent one.
    for (const auto& h : headers) {
        if (equalsIgnoringCase(h.first, name)) return h.second;
    }
    return "";
}

bool RecordedRequest::hasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&name](const auto& h) { return equalsIgnoringCase(h.first, name); });
}

std::vector<std::string> RecordedRequest::headerLines(const std::vector<std::string>& names) const {
    std::vector<std::string> lines;
    // Walks the received headers, not `names`, so the order of `names` has no effect and repeated
    // headers each give a line. The received spelling is kept: asking for "accept" gives "Accept:
    // ..." if that is how it was sent.
    for (const auto& h : headers) {
        bool wanted = std::any_of(names.begin(), names.end(),
                                  [&h](const std::string& n) { return equalsIgnoringCase(h.first, n); });
        if (wanted) lines.push_back(h.first + ": " + h.second);
    }
    return lines;
}

ScriptedAnswer ScriptedAnswer::json(int status, const std::string& body) {
    ScriptedAnswer a;
    a.status = status;
    a.body = body;
    return a;
}

ScriptedAnswer ScriptedAnswer::noBody(int status) {
    ScriptedAnswer a;
    a.status = status;
    return a;
}

// The status keeps its default of 200 but does not reach the client, because `handle` drops the
// connection before using it.
ScriptedAnswer ScriptedAnswer::drop() {
    ScriptedAnswer a;
    a.dropConnection = true;
    return a;
}

// What `respond` returns replaces this entry entirely, including delay, gate, headers and drop
// flag. Put those on the returned answer; of this entry, `times` still counts.
ScriptedAnswer ScriptedAnswer::computed(std::function<ScriptedAnswer(const RecordedRequest&)> respond) {
    ScriptedAnswer answer;
    answer.responder = std::move(respond);
    return answer;
}

// Like the other modifiers, this works on a copy, so a base answer can be reused for several
// routes and calls can be chained.
ScriptedAnswer ScriptedAnswer::withHeader(const std::string& name, const std::string& value) const {
    ScriptedAnswer a = *this;
    a.headers.emplace_back(name, value);
    return a;
}

ScriptedAnswer ScriptedAnswer::withDelay(std::chrono::milliseconds wait) const {
    ScriptedAnswer a = *this;
    a.delay = wait;
    return a;
}

// Copies of the answer share the one gate, so a single `open` releases every request waiting on
// it.
ScriptedAnswer ScriptedAnswer::heldBy(std::shared_ptr<AnswerGate> until) const {
    ScriptedAnswer a = *this;
    a.gate = std::move(until);
    return a;
}

// Sets the flag and notifies nobody; `TestBackend::waitForGate` finds out by looking.
void AnswerGate::open() {
    std::lock_guard<std::mutex> lock(_mutex);
    _open = true;
}

bool AnswerGate::isOpen() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _open;
}

ScriptedAnswer ScriptedAnswer::always() const {
    ScriptedAnswer a = *this;
    // Zero switches off the use count in `answerFor`. Such an entry hides later entries that match
    // the same requests.
    a.times = 0;
    return a;
}

// ---------------------------------------------------------------------------------------
// The server

struct TestBackend::Route {
    std::string method;
    std::string pattern;
    std::regex regex;
    bool regexValid = true;
    ScriptedAnswer answer;
    // Requests served so far, compared with `answer.times`; read and changed under the back end's
    // `_mutex`.
    int used = 0;

    // The pattern must cover the whole text. "/users/5" also matches the target "/users/5?p=1", by
    // way of the path. To match a query, escape its question mark: as a regular expression
    // "/a?p=1" makes the "a" optional and does not match the target "/a?p=1". A pattern that is no
    // valid expression is compared literally.
    bool matches(const RecordedRequest& request) const {
        if (method != "*" && method != request.method) return false;
        if (!regexValid) return pattern == request.target || pattern == request.path;
        return std::regex_match(request.target, regex) || std::regex_match(request.path, regex);
    }
};

class TestBackend::Server : public httplib::Server {
public:
    // Takes ownership of `sslContext`, which the destructor frees; null means plain HTTP. All
    // methods lead to one handler because the script, not httplib's routing, decides on the
    // answer.
    Server(TestBackend* owner, SSL_CTX* sslContext) : _owner(owner), _ssl(sslContext) {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
        Get(".*", handler);
        Post(".*", handler);
        Put(".*", handler);
        Patch(".*", handler);
        Delete(".*", handler);
        Options(".*", handler);
    }

    ~Server() override {
        if (_ssl) SSL_CTX_free(_ssl);
    }

private:
    // Serves one request per connection (the answer says "Connection: close"), or, once the
    // owner keeps connections open, every request the client sends on it until it closes;
    // over TLS when a context was given; keeps the raw bytes for the recorder.
    bool process_and_close_socket(socket_t sock) override {
        // Set before the TLS handshake, so that a client which connects and then says nothing
        // cannot block this thread in `SSL_accept` without limit.
        timeval timeout{5, 0};
        setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);

        SSL* ssl = nullptr;
        if (_ssl) {
            ssl = SSL_new(_ssl);
            if (ssl == nullptr || SSL_set_fd(ssl, sock) != 1 || SSL_accept(ssl) != 1) {
                // The client refused the certificate, or spoke no TLS.
                ERR_clear_error();
                if (ssl) SSL_free(ssl);
                ::shutdown(sock, SHUT_RDWR);
                ::close(sock);
                return false;
            }
        }

        bool ok = false;
        bool dropped = false;
        {
            ConnectionStream stream(sock, ssl);
            t_connection = &stream;
            // Read once for the connection, so a later `keepConnectionsOpen` does not change one
            // already being served.
            const bool keepOpen = _owner->keepsConnectionsOpen();
            for (;;) {
                bool connectionClosed = false;
                ok = process_request(stream, !keepOpen, connectionClosed, nullptr);
                if (!keepOpen || !ok || connectionClosed || stream.dropped()) break;
                if (!stream.awaitNextRequest([this] { return _owner->isStopping(); })) break;
            }
            t_connection = nullptr;
            // Copied out because the stream ends with this block, while the TLS shutdown below
            // still needs to know.
            dropped = stream.dropped();
        }
        if (ssl) {
            // A dropped connection gets no TLS closing message: its socket is already shut down,
            // and the client is meant to see it break off.
            if (!dropped) SSL_shutdown(ssl);
            SSL_free(ssl);
            // OpenSSL's error queue belongs to the thread; leftovers could be mistaken for errors
            // of the next connection this thread serves.
            ERR_clear_error();
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        RecordedRequest recorded;
        ConnectionStream* connection = t_connection;
        // Falls back to httplib's parsed request when the raw head cannot be used; header order is
        // then that of its map.
        if (connection == nullptr || !parseHead(connection->consumed(), recorded)) {
            recorded = RecordedRequest();
            recorded.method = req.method;
            recorded.target = req.target;
            for (const auto& h : req.headers) recorded.headers.emplace_back(h.first, h.second);
        }
        recorded.path = recorded.target.substr(0, recorded.target.find('?'));
        recorded.body = req.body;
        // Recorded before the answer is chosen or delayed, so `waitForRequests` can return while
        // the client is still waiting. Tests that act in the middle of a request depend on this
        // order.
        _owner->record(recorded);

        ScriptedAnswer answer = _owner->answerFor(recorded);
        if (answer.delay.count() > 0) _owner->sleepUnlessStopped(answer.delay);
        if (answer.gate) _owner->waitForGate(*answer.gate);
        if (answer.dropConnection && connection) {
            connection->drop();
            // The status is for httplib alone; writes on the dropped stream fail, so no answer
            // goes out.
            res.status = 500;
            return;
        }
        res.status = answer.status;
        for (const auto& h : answer.headers) res.set_header(h.first, h.second);
        // Without a body no content type is set either, which is what an answer such as 204 needs.
        if (!answer.body.empty()) res.set_content(answer.body, answer.contentType);
    }

    TestBackend* _owner;
    SSL_CTX* _ssl;
};

// Holds the server and the thread running its accept loop. The thread uses a raw pointer to the
// server, so it must be joined before this is destroyed.
struct TestBackend::Impl {
    std::unique_ptr<Server> server;
    std::thread thread;
};

// ---------------------------------------------------------------------------------------
// TestBackend

TestBackend::TestBackend() = default;

TestBackend::~TestBackend() {
    stop();
}

bool TestBackend::start() {
    _tls = false;
    return startWith(nullptr);
}

bool TestBackend::startTls(const TestCertificates& certificates) {
    if (!certificates.isValid()) return false;
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr) return false;
    if (SSL_CTX_use_certificate_chain_file(context, certificates.serverCertificatePath().c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, certificates.serverKeyPath().c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(context) != 1) {
        ERR_clear_error();
        // Until `startWith` is called the context belongs to this method, so a failure has to free
        // it here.
        SSL_CTX_free(context);
        return false;
    }
    _tls = true;
    return startWith(context);
}

bool TestBackend::startWith(void* sslContext) {
    ignoreBrokenPipes();
    // Refuses a second start while a server exists. Ownership of the context came with the call,
    // so it is freed even then; further down the `Server` object owns it, also when binding fails.
    if (_impl) {
        if (sslContext) SSL_CTX_free(static_cast<SSL_CTX*>(sslContext));
        return false;
    }
    auto impl = std::make_unique<Impl>();
    impl->server = std::make_unique<Server>(this, static_cast<SSL_CTX*>(sslContext));
    // The system picks the free port, so back ends running at the same time do not collide.
    _port = impl->server->bind_to_any_port("127.0.0.1");
    if (_port <= 0) {
        _port = -1;
        return false;
    }
    Server* server = impl->server.get();
    impl->thread = std::thread([server] { server->listen_after_bind(); });
    // `stop` only reaches a server whose accept loop runs, so wait for it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server->is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    _impl = std::move(impl);
    return server->is_running();
}

void TestBackend::stop() {
    if (!_impl) return;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Set under the lock so that a thread about to wait in `sleepUnlessStopped` or
        // `waitForGate` cannot miss the notification. It must precede the join, which would
        // otherwise sit out pending delays and gates.
        _stopping = true;
    }
    _changed.notify_all();
    _impl->server->stop();
    if (_impl->thread.joinable()) _impl->thread.join();
    _impl.reset();
    std::lock_guard<std::mutex> lock(_mutex);
    // Reset after the threads are gone, so the same object can be started again.
    _stopping = false;
}

bool TestBackend::isRunning() const {
    return _impl && _impl->server->is_running();
}

std::string TestBackend::baseUrl() const {
    return std::string(_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(_port);
}

void TestBackend::on(const std::string& method, const std::string& pathPattern, const ScriptedAnswer& answer) {
    auto route = std::make_shared<Route>();
    route->method = method;
    route->pattern = pathPattern;
    route->answer = answer;
    try {
        route->regex = std::regex(pathPattern, std::regex::ECMAScript);
    } catch (const std::regex_error&) {
        // A malformed pattern raises no error in the test; `matches` then compares it as plain
        // text.
        route->regexValid = false;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    _script.push_back(std::move(route));
}

void TestBackend::clearScript() {
    std::lock_guard<std::mutex> lock(_mutex);
    _script.clear();
}

std::vector<RecordedRequest> TestBackend::requests() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

size_t TestBackend::requestCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests.size();
}

bool TestBackend::waitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(_mutex);
    // The condition is the number of requests held now, so a `clearRequests` makes the count begin
    // again at zero. A count already reached returns at once.
    return _changed.wait_for(lock, timeout, [&] { return _requests.size() >= count; });
}

void TestBackend::clearRequests() {
    std::lock_guard<std::mutex> lock(_mutex);
    _requests.clear();
}

std::string TestBackend::errorBody(const std::string& path, const std::string& detail, const std::string& title) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("_errors");
    writer.StartArray();
    writer.StartObject();
    for (const auto& member : {std::make_pair("path", &path), std::make_pair("title", &title),
                               std::make_pair("detail", &detail)}) {
        writer.Key(member.first);
        // Passing the length keeps text with embedded zero bytes whole; the writer does the
        // escaping.
        writer.String(member.second->data(), static_cast<rapidjson::SizeType>(member.second->size()));
    }
    writer.EndObject();
    writer.EndArray();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string TestBackend::sessionBody(const std::string& accessToken, const std::string& refreshToken, int userId) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("access_token");
    writer.String(accessToken.data(), static_cast<rapidjson::SizeType>(accessToken.size()));
    writer.Key("refresh_token");
    writer.String(refreshToken.data(), static_cast<rapidjson::SizeType>(refreshToken.size()));
    writer.Key("user_id");
    writer.Int(userId);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string TestBackend::jsonString(const std::string& text) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    return std::string(buffer.GetString(), buffer.GetSize());
}

rapidjson::Document TestBackend::parseJson(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    return document;
}

ScriptedAnswer TestBackend::answerFor(const RecordedRequest& request) {
    std::unique_lock<std::mutex> lock(_mutex);
    for (auto& route : _script) {
        // With a 401 and then a 200 scripted for one route, both at the default `times` of 1, the
        // first request gets 401, the second 200 and the third falls through to the 404 below.
        if (route->answer.times > 0 && route->used >= route->answer.times) continue;
        if (!route->matches(request)) continue;
        ++route->used;
        // Copied under the lock, because `clearScript` may remove the route as soon as the lock is
        // released.
        ScriptedAnswer answer = route->answer;
        if (!answer.responder) return answer;
        // The test's function runs without the lock, so it may use the back end itself.
        lock.unlock();
        return answer.responder(request);
    }
    return ScriptedAnswer::json(404, errorBody("not_found", "no scripted answer for " + request.method + " " +
                                                                request.target, "Not Found"));
}

void TestBackend::record(const RecordedRequest& request) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _requests.push_back(request);
    }
    // Notified after the lock is released, so a woken waiter does not run straight into it.
    _changed.notify_all();
}

void TestBackend::keepConnectionsOpen(bool keep) {
    std::lock_guard<std::mutex> lock(_mutex);
    _keepConnectionsOpen = keep;
}

bool TestBackend::keepsConnectionsOpen() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _keepConnectionsOpen;
}

bool TestBackend::isStopping() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _stopping;
}

void TestBackend::sleepUnlessStopped(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(_mutex);
    // The condition keeps the sleep going when `record` notifies for another request. The lock is
    // released during the wait, so other requests are served meanwhile.
    _changed.wait_for(lock, wait, [this] { return _stopping; });
}

void TestBackend::waitForGate(const AnswerGate& gate) {
    // The gate has no way to wake this thread, so it is looked at every few milliseconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // `isOpen` takes the gate's own lock inside this one; `AnswerGate::open` takes just the
    // gate's, so the two cannot block each other. Each 5 ms wait releases `_mutex`, letting the
    // test read its recordings while the answer is held.
    std::unique_lock<std::mutex> lock(_mutex);
    while (!gate.isOpen() && !_stopping && std::chrono::steady_clock::now() < deadline) {
        _changed.wait_for(lock, std::chrono::milliseconds(5), [this] { return _stopping; });
    }
}

}  // namespace testbackend
