/*
 * Answers log-in and Graph calls from the offline script. A call is recorded, its answer picked on
 * the calling thread, then a short-lived worker either delivers it or queues it for the main
 * thread. The closures of a log-in share ownership of the session, so they can still run after the
 * agent is gone. A serial number in the session decides whether a late answer still counts.
 */
#include "plugins/FacebookAgent.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "plugins/OfflineScript.h"
#include "plugins/PluginManager.h"
#include "plugins/PluginUtils.h"

namespace plugin {

// Log-in state shared by the agent and its log-in closures; the mutex guards every other field,
// since a worker may deliver while the main thread reads.
struct FacebookAgent::Session {
    mutable std::mutex mutex;
    bool loggedIn = false;
    std::string userId;
    std::string accessToken;
    // Bumped by every log-in and log-out, so a late user id of an older log-in is dropped.
    unsigned long serial = 0;
};

namespace {

const char* const kUserIdTimerKey = "FacebookAgent.userId";
FacebookAgent* s_instance = nullptr;

// Builds {"error":{"message":"…"}}; the writer escapes quotes and control characters, so a Graph
// path can go into the message as it is.
std::string errorJson(const std::string& message) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("error");
    writer.StartObject();
    writer.Key("message");
    writer.String(message.c_str(), static_cast<rapidjson::SizeType>(message.size()));
    writer.EndObject();
    writer.EndObject();
    return buffer.GetString();
}

void recordCall(const char* method, const std::string& text, int number, const FacebookAgent::FBInfo& params) {
    PluginCall call;
    call.plugin = FacebookAgent::kPluginName;
    call.method = method;
    call.text = text;
    call.number = number;
    call.params = params;
    PluginManager::getInstance()->getCallRecorder().record(call);
}

}  // namespace

const char* const FacebookAgent::kDefaultPermissions = "public_profile";
const char* const FacebookAgent::kPluginName = "FacebookAgent";

FacebookAgent* FacebookAgent::getInstance() {
    if (!s_instance) s_instance = new FacebookAgent();
    return s_instance;
}

void FacebookAgent::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

FacebookAgent::FacebookAgent() : _session(std::make_shared<Session>()) {}

FacebookAgent::~FacebookAgent() {
    // Joined first, because destroying a std::thread that is still joinable ends the program.
    waitForWorkers();
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(_session.get());
}

void FacebookAgent::login(const FBCallback& callback) {
    login(kDefaultPermissions, callback);
}

void FacebookAgent::login(const std::string& permissions, const FBCallback& callback) {
    recordCall("login", permissions, 0, {});
    const OfflineScript& script = PluginManager::getInstance()->getScript();
    OfflineScript::FacebookLogin answer;
    if (script.getFacebookLogin()) {
        answer = *script.getFacebookLogin();
    } else {
        answer.code = kFailed;
        answer.message = "Facebook log-in is not available offline: no log-in answer is scripted";
    }
    const bool onWorker = script.getFacebookCallbacksOnWorkerThread();
    std::shared_ptr<Session> session = _session;
    unsigned long serial;
    {
        std::lock_guard<std::mutex> lock(session->mutex);
        // Taken before the worker starts: if log-in 1 is followed by a log-out, the serial is 2
        // and the answer carrying 1 is refused at delivery.
        serial = ++session->serial;
    }

    startWorker(onWorker, [session, serial, answer, onWorker, callback] {
        int code = answer.code;
        std::string message = answer.message;
        bool userIdLater = false;
        if (code == kSuccess) {
            std::lock_guard<std::mutex> lock(session->mutex);
            if (session->serial == serial) {
                // With a delay of 0.5 the session is logged in at once while getUserID() returns
                // "" until the timer fires; with a delay of 0 the id is set here.
                userIdLater = answer.userIdDelay > 0.f && !answer.userId.empty();
                session->loggedIn = true;
                session->accessToken = answer.accessToken;
                session->userId = userIdLater ? std::string() : answer.userId;
            } else {
                // A log-out or a newer log-in came first: this one must not log the session in,
                // but its caller still hears an answer.
                code = kFailed;
                message = "Facebook log-in was superseded by a later log-in or log-out";
            }
        }
        if (userIdLater) {
            // The user id arrives after `userIdDelay` seconds of main-thread time.
            auto schedule = [session, serial, answer] {
                engine::Director::getInstance()->getScheduler()->schedule(
                    [session, serial, answer](float) {
                        std::lock_guard<std::mutex> lock(session->mutex);
                        if (session->serial == serial && session->loggedIn) session->userId = answer.userId;
                    },
                    session.get(), 0.f, 0, answer.userIdDelay, false, kUserIdTimerKey);
            };
            // In worker mode this code is off the main thread, so the scheduling itself is handed
            // over.
            if (onWorker) {
                PluginUtils::runOnMainThread(schedule);
            } else {
                schedule();
            }
        }
        engine::log("FacebookAgent: log-in answered with code %d", code);
        // The mutex is free again here, so the callback may call the getters, which lock it
        // themselves.
        if (callback) callback(code, message);
    });
}

void FacebookAgent::logout() {
    recordCall("logout", "", 0, {});
    {
        std::lock_guard<std::mutex> lock(_session->mutex);
        // Also covers an answer still waiting for delivery, which the unscheduling below cannot
        // reach.
        ++_session->serial;
        _session->loggedIn = false;
        _session->userId.clear();
        _session->accessToken.clear();
    }
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(_session.get());
}

bool FacebookAgent::isLoggedIn() const {
    std::lock_guard<std::mutex> lock(_session->mutex);
    return _session->loggedIn;
}

std::string FacebookAgent::getUserID() const {
    std::lock_guard<std::mutex> lock(_session->mutex);
    return _session->userId;
}

std::string FacebookAgent::getAccessToken() const {
    std::lock_guard<std::mutex> lock(_session->mutex);
    return _session->accessToken;
}

void FacebookAgent::api(const std::string& path, int method, const FBInfo& params, const FBCallback& callback) {
    recordCall("api", path, method, params);
    const OfflineScript& script = PluginManager::getInstance()->getScript();
    int code = kFailed;
    std::string json;
    // Decided when the call is made: a request sent right after the first login(), before its
    // answer is delivered, gets this error even if that log-in then succeeds.
    if (!isLoggedIn()) {
        json = errorJson("not logged in to Facebook");
    } else if (auto answer = script.getGraphAnswer(path, method)) {
        code = answer->code;
        json = answer->json;
    } else {
        json = errorJson("no offline answer for the Graph path " + path);
    }
    startWorker(script.getFacebookCallbacksOnWorkerThread(), [code, json, callback] {
        if (callback) callback(code, json);
    });
}

void FacebookAgent::waitForWorkers() {
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(_workersMutex);
        // Swapped out so that the joins run without the mutex: a callback on a worker may call
        // login() or api(), and startWorker() needs the mutex.
        workers.swap(_workers);
    }
    for (std::thread& worker : workers) worker.join();
}

// In main-thread mode the worker ends once it has queued `deliver`, so joining it does not mean
// the callback has run.
void FacebookAgent::startWorker(bool callbackOnWorker, std::function<void()> deliver) {
    std::thread worker([callbackOnWorker, deliver = std::move(deliver)] {
        if (callbackOnWorker) {
            deliver();
        } else {
            PluginUtils::runOnMainThread(deliver);
        }
    });
    std::lock_guard<std::mutex> lock(_workersMutex);
    _workers.push_back(std::move(worker));
}

}  // namespace plugin
