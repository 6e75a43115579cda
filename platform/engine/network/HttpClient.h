#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace engine {

class Scheduler;

namespace network {

class HttpRequest;

/// The process-wide HTTP client over libcurl's multi interface.
///
/// One worker thread runs every transfer; each answer is handed to the main thread through
/// the scheduler's main-thread queue and its callback runs there on a later frame, never
/// inside `send`. Rules for every transfer: http and https only, no redirects, no
/// "Expect: 100-continue", TLS peer and host verification always on. A transport failure
/// answers with code 0 and an empty body. All calls belong on the main thread.
class HttpClient {
public:
    /// The client, created on first use (this also runs `curl_global_init`, once per process).
    static HttpClient* getInstance();
    /// Stops the worker, joins it and drops every transfer still running without a callback
    /// (answers already handed to the main thread still run, with a null client). Tests only.
    static void destroyInstance();

    /// Sends `request` (null is ignored with a log line). The client retains it until its
    /// callback has returned and copies the current time-outs into it; URL, method, headers
    /// and body are copied too, so later changes affect only a later `send`.
    void send(HttpRequest* request);

    /// Seconds allowed to connect (0 = libcurl's default); default 30. Used by later sends.
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const;
    /// Seconds allowed for the whole transfer (0 = no limit); default 60. Used by later sends.
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead() const;

    /// Largest answer body (and header block) accepted, in bytes (0 = no limit); default
    /// `kDefaultMaxBodySize`. A larger answer is cut off while it arrives and fails like a
    /// transport failure (code 0, empty body), with one log line. Used by later sends.
    void setMaxBodySize(size_t bytes);
    size_t getMaxBodySize() const;
    static constexpr size_t kDefaultMaxBodySize = 4 * 1024 * 1024;

    /// A PEM file of the certificate authorities to trust instead of the system's ("" = the
    /// system's). Verification stays on either way. Used by later sends.
    void setCaBundlePath(const std::string& path);
    std::string getCaBundlePath() const;

    /// The scheduler whose main-thread queue receives the answers (null = the main-thread
    /// scheduler below). Taken when a request is sent.
    void setScheduler(Scheduler* scheduler);
    /// The scheduler later sends will use (null when none was given).
    Scheduler* getScheduler() const;
    /// The main thread's scheduler, for every client not given one of its own (not retained:
    /// it must outlive the sends that use it). The director gives its own when it is made.
    static void setMainThreadScheduler(Scheduler* scheduler);

    /// Answers a request in place of the network: fills the status code and body (a code of 0
    /// is a transport failure). Its answer still reaches the request's callback through the
    /// scheduler's main-thread queue on a later frame, as a real one does.
    using Responder = std::function<void(const HttpRequest& request, long& code, std::string& body)>;
    /// Answers every later send from `responder` instead of the network; an empty one goes back
    /// to the network. Tests and fuzzing only; call on the main thread.
    static void setResponder(Responder responder);

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

private:
    struct Worker;
    struct Outcome;

    /// Main thread: builds the response of one sending and calls the request's callback.
    static void deliver(HttpRequest* request, const Outcome& outcome);

    HttpClient();
    ~HttpClient();

    mutable std::mutex _settingsMutex;
    int _timeoutForConnect = 30;
    int _timeoutForRead = 60;
    size_t _maxBodySize = kDefaultMaxBodySize;
    std::string _caBundlePath;
    Scheduler* _scheduler = nullptr;
    std::unique_ptr<Worker> _worker;
};

}  // namespace network
}  // namespace engine
