#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plugin {

/// The Facebook agent, offline: log-in, log-out, the session's user id and access token, and
/// Graph requests, answered from the PluginManager's script.
///
/// Every answer is produced on a worker thread, as the real SDK does. By default the agent
/// hands the callback to the main thread (it runs on a later frame); with the script's
/// "callbacks on worker thread" switch it calls back on the worker instead, so callers that
/// hand over themselves can be tested. Without a script a log-in fails with a clear message
/// and Graph requests fail. Tokens are never logged. Calls on the main thread; the getters are
/// thread-safe.
class FacebookAgent {
public:
    enum HttpMethod { Get = 0, Post = 1, Delete = 2 };
    enum ResultCode { kSuccess = 0, kFailed = 1 };

    using FBInfo = std::map<std::string, std::string>;
    /// (result code, message) for a log-in; (result code, JSON text) for a Graph request.
    using FBCallback = std::function<void(int code, const std::string& message)>;

    /// Permissions asked by the one-argument log-in.
    static const char* const kDefaultPermissions;
    static const char* const kPluginName;

    static FacebookAgent* getInstance();
    /// Destroys the agent after joining its workers (callbacks already handed to the main
    /// thread still run and are safe).
    static void destroyInstance();

    /// Logs in with kDefaultPermissions.
    void login(const FBCallback& callback);
    /// Logs in with comma-separated `permissions` ("public_profile"); the callback gets 0 on success.
    void login(const std::string& permissions, const FBCallback& callback);
    void logout();
    bool isLoggedIn() const;
    /// The logged-in user's id; may be "" right after a log-in and arrive later.
    std::string getUserID() const;
    std::string getAccessToken() const;
    /// A Graph request ("/me", Get, {}); the callback gets 0 and the answer's JSON text, or a
    /// failure code and a JSON error object.
    void api(const std::string& path, int method, const FBInfo& params, const FBCallback& callback);

    /// Waits until every worker started so far has finished (tests).
    void waitForWorkers();

    FacebookAgent(const FacebookAgent&) = delete;
    FacebookAgent& operator=(const FacebookAgent&) = delete;

private:
    struct Session;

    FacebookAgent();
    ~FacebookAgent();
    void startWorker(bool callbackOnWorker, std::function<void()> deliver);

    std::shared_ptr<Session> _session;
    std::mutex _workersMutex;
    std::vector<std::thread> _workers;
};

}  // namespace plugin
