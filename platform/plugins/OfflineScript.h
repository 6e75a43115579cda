#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plugin {

/// What the offline plug-ins answer. Empty by default: no ad ever arrives, a Facebook log-in
/// fails and Graph requests fail. Tests build one in code; the desktop host loads one from a
/// settings file (PluginManager::loadScriptFromFile) in this JSON form:
///
///     {"ads": [{"call": "show", "type": "1", "results": [{"code": 0, "message": "banner"}]}],
///      "facebook": {"callbacksOnWorkerThread": false,
///                   "login": {"code": 0, "userId": "1000", "accessToken": "…", "userIdDelay": 0.5},
///                   "graph": [{"path": "/me", "method": 0, "code": 0, "json": {"id": "1000"}}]}}
///
/// "call" is "show", "preload" or "hide"; an ads rule without "type" matches every "AdmobType";
/// a Graph rule without "method" matches every method; "json" is an object or a text.
class OfflineScript {
public:
    static const char* const kCallShow;
    static const char* const kCallPreload;
    static const char* const kCallHide;
    /// Ad type that matches every "AdmobType".
    static const char* const kAnyAdType;
    /// Graph method that matches every method.
    static constexpr int kAnyMethod = -1;

    struct AdsResult {
        int code = 0;
        std::string message;
    };
    struct FacebookLogin {
        int code = 1;             ///< 0 = success
        std::string message;      ///< handed to the log-in callback
        std::string userId;       ///< the agent's user id after a successful log-in
        std::string accessToken;  ///< the agent's access token after a successful log-in
        float userIdDelay = 0.f;  ///< seconds of main-thread time before the user id is known
    };
    struct GraphAnswer {
        int code = 0;      ///< 0 = success
        std::string json;  ///< the answer's JSON text
    };

    /// Appends one result delivered after each `call` ("show", "preload", "hide") of `adType`.
    void addAdsResult(const std::string& call, const std::string& adType, int code, const std::string& message = "");
    /// The results for a call: the rules of exactly `adType` when there are any, else those of kAnyAdType.
    std::vector<AdsResult> getAdsResults(const std::string& call, const std::string& adType) const;

    void setFacebookLogin(const FacebookLogin& login) { _facebookLogin = login; }
    const std::optional<FacebookLogin>& getFacebookLogin() const { return _facebookLogin; }
    /// The answer to a Graph request of `path` with `method` (kAnyMethod for all).
    void setGraphAnswer(const std::string& path, int method, const GraphAnswer& answer);
    /// The answer of the exact method when there is one, else the kAnyMethod one.
    std::optional<GraphAnswer> getGraphAnswer(const std::string& path, int method) const;
    /// When true the Facebook agent calls back on its worker thread (as the real SDK may);
    /// by default it hands its callbacks to the main thread.
    void setFacebookCallbacksOnWorkerThread(bool onWorker) { _facebookCallbacksOnWorker = onWorker; }
    bool getFacebookCallbacksOnWorkerThread() const { return _facebookCallbacksOnWorker; }

    /// Parses the JSON form above into `script`; false with a reason in `error` (and `script`
    /// untouched) when the text is not valid JSON or a rule is malformed.
    static bool parseJson(const std::string& text, OfflineScript& script, std::string& error);

private:
    std::map<std::pair<std::string, std::string>, std::vector<AdsResult>> _adsResults;
    std::optional<FacebookLogin> _facebookLogin;
    std::map<std::pair<std::string, int>, GraphAnswer> _graphAnswers;
    bool _facebookCallbacksOnWorker = false;
};

}  // namespace plugin
