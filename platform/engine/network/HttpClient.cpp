/*
 * Carries HTTP requests from the main thread to one libcurl worker thread and brings each answer
 * back through a scheduler's queue. A send copies the request into a Transfer, which travels
 * through the worker's incoming list into its active map while libcurl fills its buffers. The end
 * of a transfer becomes an Outcome, and posting that queues a function which builds the response
 * and runs the callback. Failures found before the network is reached, and answers from a
 * responder, take the same posting path. One mutex guards the incoming list and the stop flag;
 * another guards the client's settings.
 */
#include "engine/network/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

namespace engine {
namespace network {

// What a finished transfer hands to the main thread.
struct HttpClient::Outcome {
    // Stays 0 when no HTTP status was received.
    long code = 0;
    bool succeed = false;
    bool tooLarge = false;
    std::vector<char> data;
    std::vector<char> header;
    std::string error;
};

namespace {

HttpClient* s_instance = nullptr;
// Held without a reference; each sending takes its own through holdRef for as long as it runs.
Scheduler* s_mainThreadScheduler = nullptr;
HttpClient::Responder s_responder;
std::once_flag s_curlInitOnce;
// Written inside the call_once only, so a failed libcurl start is remembered and not tried again
// by a later client.
bool s_curlReady = false;

// Shared pointers whose deleter drops one engine reference: an answer that never reaches
// the main thread (its queue was destroyed) still gives its references back.
template <typename T>
std::shared_ptr<T> holdRef(T* object) {
    if (object) object->retain();
    return std::shared_ptr<T>(object, [](T* p) {
        // A shared_ptr built with a deleter runs it even for a null pointer, hence the second
        // test.
        if (p) p->release();
    });
}

bool hasSupportedScheme(const std::string& url) {
    auto startsWith = [&url](const char* prefix) {
        size_t n = std::char_traits<char>::length(prefix);
        if (url.size() <= n) return false;
        for (size_t i = 0; i < n; ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

// Everything one sending needs, copied on the main thread so that the worker never reads
// the request object itself.
struct Transfer {
    std::shared_ptr<HttpRequest> request;
    std::shared_ptr<Scheduler> scheduler;
    HttpRequest::Type type = HttpRequest::Type::UNKNOWN;
    std::string url;
    std::vector<std::string> headers;
    std::vector<char> body;
    std::string tag;
    int connectTimeout = 0;
    int readTimeout = 0;
    // The request's own limit when it set one, else the client's cap; 0 = no limit.
    size_t maxBodySize = 0;
    std::string caBundle;

    // Owned by the transfer once start has made it. It must be out of the multi handle before the
    // destructor cleans it up.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    // libcurl writes here while the handle lives. It starts empty so that finish can tell whether
    // a detailed message was given.
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    std::vector<char> data;
    std::vector<char> header;
    bool tooLarge = false;

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }
};

// Appends to the body or the header block of a transfer; past the size cap it keeps nothing
// more and answers 0, which makes libcurl end the transfer with a write error.
size_t appendCapped(Transfer* transfer, std::vector<char>& target, const char* ptr, size_t n) {
    // The cap applies to body and headers separately. With a cap of 10 and 8 bytes held, the room
    // is 2: a chunk of 2 is kept, a chunk of 3 is refused whole. The min keeps the unsigned
    // subtraction from wrapping round, and comparing n with the room avoids a sum that could
    // overflow.
    if (transfer->maxBodySize > 0 && n > transfer->maxBodySize - std::min(target.size(), transfer->maxBodySize)) {
        // The write error libcurl reports for a refused chunk does not tell its cause; this flag
        // lets finish name it.
        transfer->tooLarge = true;
        return 0;
    }
    target.insert(target.end(), ptr, ptr + n);
    return n;
}

size_t appendBody(char* ptr, size_t size, size_t count, void* userdata) {
    auto* transfer = static_cast<Transfer*>(userdata);
    return appendCapped(transfer, transfer->data, ptr, size * count);
}

size_t appendHeader(char* ptr, size_t size, size_t count, void* userdata) {
    auto* transfer = static_cast<Transfer*>(userdata);
    return appendCapped(transfer, transfer->header, ptr, size * count);
}

}  // namespace

// The worker thread and its libcurl multi handle.
struct HttpClient::Worker {
    CURLM* multi = nullptr;
    std::thread thread;
    std::mutex mutex;
    std::vector<std::unique_ptr<Transfer>> incoming;  // guarded by mutex
    bool stopping = false;                            // guarded by mutex
    // Transfers the multi handle runs; touched by the worker only, and by the main thread
    // after the worker was joined.
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;

    // Hands a finished transfer to the main thread. The request reference moves into the
    // queued function, so it is given back on the main thread once the callback has run.
    static void post(Transfer& transfer, Outcome outcome) {
        // Callable from the worker and from the main thread alike. It moves the request reference
        // out of the transfer, so a transfer may be posted only once.
        if (!outcome.succeed) {
            logLine("HTTP: request \"" + transfer.tag + "\" failed: " + outcome.error);
        }
        // Shared so that copying the queued function copies a pointer, not the bytes of the
        // answer.
        auto shared = std::make_shared<Outcome>(std::move(outcome));
        transfer.scheduler->performFunctionInMainThread(
            [request = std::move(transfer.request), shared]() { HttpClient::deliver(request.get(), *shared); });
    }

    static Outcome failure(const std::string& why) {
        Outcome outcome;
        outcome.error = why;
        return outcome;
    }

    Worker() {
        multi = curl_multi_init();
        if (multi == nullptr) {
            log("HTTP: curl_multi_init failed; every request will fail");
            return;
        }
        // Started in the constructor's body, when all members are already initialised, since run
        // uses the mutex and the list at once.
        thread = std::thread([this] { run(); });
    }

    // The order matters: set the flag, wake the poll, join, and only then touch the active map,
    // which belongs to the worker until it has ended. Handles leave the multi handle before their
    // transfers clean them up, and the multi handle goes last.
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        if (multi) curl_multi_wakeup(multi);
        if (thread.joinable()) thread.join();
        for (auto& entry : active) curl_multi_remove_handle(multi, entry.first);
        active.clear();
        incoming.clear();
        if (multi) curl_multi_cleanup(multi);
    }

    void enqueue(std::unique_ptr<Transfer> transfer) {
        if (multi == nullptr) {
            post(*transfer, failure("the HTTP client could not start"));
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            incoming.push_back(std::move(transfer));
        }
        // A wakeup sent while the worker is not polling makes its next poll return at once, so a
        // transfer queued just after the swap in run does not wait out the poll's second.
        curl_multi_wakeup(multi);
    }

    void run() {
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> batch;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stopping) return;
                // Takes the whole list in one step, so the lock is not held while transfers are
                // set up and senders are not kept waiting.
                batch.swap(incoming);
            }
            for (auto& transfer : batch) start(std::move(transfer));

            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                // Both values are copied out as arguments before finish removes the handle, after
                // which the message must no longer be read.
                if (msg->msg == CURLMSG_DONE) finish(msg->easy_handle, msg->data.result);
            }
            // Sleeps until a socket is ready, a send or a stop wakes it, or a second passes.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }

    // Sets up the handle and gives it to the multi handle. Each early return posts a failure
    // first, and the transfer then frees its handle and header list as it goes out of scope.
    void start(std::unique_ptr<Transfer> t) {
        t->easy = curl_easy_init();
        if (t->easy == nullptr) {
            post(*t, failure("curl_easy_init failed"));
            return;
        }
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        // libcurl keeps this raw address, as it does the ones for the write and header callbacks.
        // They stay valid because moving the unique_ptr into the active map does not move the
        // Transfer itself.
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        // Keeps libcurl from using signals for time-outs, which is unsuitable in a process with
        // several threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // A redirect is thus an ordinary answer: the callback sees the 302 and its headers.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!t->caBundle.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, t->caBundle.c_str());
        // Negative settings count as 0.
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(std::max(0, t->connectTimeout)));
        curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(std::max(0, t->readTimeout)));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, appendBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        // Ends a transfer early when the server announces a length above the cap. An answer of
        // unannounced length is caught by appendCapped as it arrives.
        if (t->maxBodySize > 0)
            curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->maxBodySize));
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, appendHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());

        for (const std::string& h : t->headers) t->headerList = curl_slist_append(t->headerList, h.c_str());
        // An empty "Expect:" stops libcurl from waiting for "100 Continue" on large bodies.
        t->headerList = curl_slist_append(t->headerList, "Expect:");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

        // The body pointer stays valid: the transfer owns the bytes until it ends.
        const char* body = t->body.empty() ? "" : t->body.data();
        auto bodySize = static_cast<curl_off_t>(t->body.size());
        switch (t->type) {
            case HttpRequest::Type::GET:
                curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
                break;
            case HttpRequest::Type::POST:
                curl_easy_setopt(e, CURLOPT_POST, 1L);
                // The explicit size lets the body hold NUL bytes; without it libcurl would measure
                // the body as a C string.
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, bodySize);
                // An empty body is passed as "" because a null pointer would make libcurl ask a
                // read callback for the data.
                curl_easy_setopt(e, CURLOPT_POSTFIELDS, body);
                break;
            case HttpRequest::Type::PUT:
                // Replaces only the method word; the post fields below make libcurl send the body.
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
                curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, bodySize);
                curl_easy_setopt(e, CURLOPT_POSTFIELDS, body);
                break;
            case HttpRequest::Type::DELETE:
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE");
                // Without post fields an empty DELETE goes out with no body at all.
                if (!t->body.empty()) {
                    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, bodySize);
                    curl_easy_setopt(e, CURLOPT_POSTFIELDS, body);
                }
                break;
            case HttpRequest::Type::UNKNOWN:
                post(*t, failure("the request has no method"));
                return;
        }
        // libcurl sends a request again by itself when a kept-alive connection it reused
        // closes before any answer: the server may have acted on the first copy (a sale, a
        // result), so a request that changes something goes out on a connection of its own,
        // where a lost answer is reported as lost instead.
        if (t->type != HttpRequest::Type::GET) curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);

        if (curl_multi_add_handle(multi, e) != CURLM_OK) {
            post(*t, failure("curl_multi_add_handle failed"));
            return;
        }
        // Adding after the multi handle accepted it is soon enough: completions are read later in
        // the loop, on this same thread.
        active.emplace(e, std::move(t));
    }

    void finish(CURL* easy, CURLcode result) {
        // Must come before the transfer is destroyed, as its destructor cleans up this handle.
        curl_multi_remove_handle(multi, easy);
        auto it = active.find(easy);
        if (it == active.end()) return;
        // The local owner keeps the handle alive for the status query below and frees it on
        // return.
        std::unique_ptr<Transfer> t = std::move(it->second);
        active.erase(it);

        Outcome outcome;
        if (result == CURLE_OK) {
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &outcome.code);
            // Success means that a status arrived, whatever it says: a 404 succeeds with code 404
            // and its body.
            outcome.succeed = outcome.code != 0;
            outcome.data = std::move(t->data);
            outcome.header = std::move(t->header);
            if (!outcome.succeed) outcome.error = "no HTTP status received";
        } else if (t->tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            outcome.tooLarge = true;
            outcome.error = "the answer is larger than " + std::to_string(t->maxBodySize) + " bytes";
        } else {
            // The buffer holds the more specific message; the general text for the result code is
            // used when it is empty.
            outcome.error =
                t->errorBuffer[0] ? std::string(t->errorBuffer) : std::string(curl_easy_strerror(result));
        }
        if (!outcome.succeed) {
            // A transport failure never carries a partial answer.
            outcome.code = 0;
            outcome.data.clear();
            outcome.header.clear();
        }
        post(*t, std::move(outcome));
    }
};

// Runs from the scheduler's queue. The response's reference is dropped after the callback, so a
// callback that wants to keep the response must retain it.
void HttpClient::deliver(HttpRequest* request, const Outcome& outcome) {
    auto* response = new HttpResponse(request);
    response->_responseCode = outcome.code;
    response->_succeed = outcome.succeed;
    response->_data = outcome.data;
    response->_header = outcome.header;
    response->_errorBuffer = outcome.error;
    response->_tooLarge = outcome.tooLarge;
    // A local copy, so the running function survives even if the callback gives the request
    // another one.
    HttpRequest::ResponseCallback callback = request->getResponseCallback();
    if (callback) callback(s_instance, response);
    response->release();
}

HttpClient* HttpClient::getInstance() {
    if (s_instance == nullptr) s_instance = new HttpClient();
    return s_instance;
}

void HttpClient::destroyInstance() {
    HttpClient* client = s_instance;
    // Cleared before the delete, so answers still queued are delivered with a null client.
    s_instance = nullptr;
    delete client;
}

HttpClient::HttpClient() {
    std::call_once(s_curlInitOnce, [] {
        s_curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!s_curlReady) log("HTTP: curl_global_init failed; every request will fail");
    });
    // Without a worker the client still accepts requests; send answers each one with a failure.
    if (s_curlReady) _worker = std::make_unique<Worker>();
}

HttpClient::~HttpClient() {
    // The worker is joined first, so no transfer is running when the scheduler reference is given
    // up.
    _worker.reset();
    safeRelease(_scheduler);
}

void HttpClient::send(HttpRequest* request) {
    if (request == nullptr) {
        log("HTTP: send called without a request");
        return;
    }
    Scheduler* scheduler = getScheduler();
    // Even a failure needs the queue to reach its callback, so without a scheduler the callback is
    // never called.
    if (scheduler == nullptr) {
        log("HTTP: no scheduler to deliver the answer of \"%s\"; not sent", request->getTag().c_str());
        return;
    }

    auto transfer = std::make_unique<Transfer>();
    {
        std::lock_guard<std::mutex> lock(_settingsMutex);
        // The client's values overwrite those on the request, and the transfer then reads them
        // back from it below.
        request->_timeoutForConnect = _timeoutForConnect;
        request->_timeoutForRead = _timeoutForRead;
        transfer->caBundle = _caBundlePath;
        transfer->maxBodySize = _maxBodySize;
    }
    transfer->request = holdRef(request);
    transfer->scheduler = holdRef(scheduler);
    transfer->type = request->getRequestType();
    transfer->url = request->getUrl();
    transfer->headers = request->getHeaders();
    transfer->body = request->_data;
    transfer->tag = request->getTag();
    transfer->connectTimeout = request->_timeoutForConnect;
    transfer->readTimeout = request->_timeoutForRead;
    // The request's limit replaces the client's even when larger: 10 MiB on the request beats a 4
    // MiB cap. A 0 inherits the client's cap.
    if (request->getMaxResponseSize() > 0) transfer->maxBodySize = request->getMaxResponseSize();

    // Tested before the responder, which therefore sees only http and https URLs.
    if (!hasSupportedScheme(transfer->url)) {
        Worker::post(*transfer, Worker::failure("only http:// and https:// URLs are supported"));
        return;
    }
    if (s_responder) {
        Outcome outcome;
        std::string body;
        // Runs at once, inside send; only the callback waits for the queue. The code starts at 0,
        // so a responder that leaves it alone yields a failure.
        s_responder(*request, outcome.code, body);
        outcome.succeed = outcome.code > 0;
        if (!outcome.succeed) outcome.error = "no answer";
        outcome.data.assign(body.begin(), body.end());
        Worker::post(*transfer, std::move(outcome));
        return;
    }
    if (!_worker) {
        Worker::post(*transfer, Worker::failure("the HTTP client could not start"));
        return;
    }
    _worker->enqueue(std::move(transfer));
}

// Held outside the client, so it stays in force when the instance is destroyed and made again.
void HttpClient::setResponder(Responder responder) { s_responder = std::move(responder); }

void HttpClient::setTimeoutForConnect(int seconds) {
    std::lock_guard<std::mutex> lock(_settingsMutex);
    _timeoutForConnect = seconds;
}

int HttpClient::getTimeoutForConnect() const {
    std::lock_guard<std::mutex> lock(_settingsMutex);
    return _timeoutForConnect;
}

void HttpClient::setMaxBodySize(size_t bytes) {
    std::lock_guard<std::mutex> lock(_settingsMutex);
    _maxBodySize = bytes;
}

size_t HttpClient::getMaxBodySize() const {
    std::lock_guard<std::mutex> lock(_settingsMutex);
    return _maxBodySize;
}

void HttpClient::setTimeoutForRead(int seconds) {
    std::lock_guard<std::mutex> lock(_settingsMutex);
    _timeoutForRead = seconds;
}

int HttpClient::getTimeoutForRead() const {
    std::lock_guard<std::mutex> lock(_settingsMutex);
    return _timeoutForRead;
}

void HttpClient::setCaBundlePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(_settingsMutex);
    _caBundlePath = path;
}

std::string HttpClient::getCaBundlePath() const {
    std::lock_guard<std::mutex> lock(_settingsMutex);
    return _caBundlePath;
}

void HttpClient::setScheduler(Scheduler* scheduler) {
    // Retaining first keeps the scheduler alive when the same one is set again and the client
    // holds its last reference.
    safeRetain(scheduler);
    safeRelease(_scheduler);
    _scheduler = scheduler;
}

// The fallback is looked up on each call, so a main-thread scheduler set after the client was made
// is still used.
Scheduler* HttpClient::getScheduler() const { return _scheduler ? _scheduler : s_mainThreadScheduler; }

void HttpClient::setMainThreadScheduler(Scheduler* scheduler) { s_mainThreadScheduler = scheduler; }

}  // namespace network
}  // namespace engine
