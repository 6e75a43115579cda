#pragma once

#include <string>
#include <vector>

#include "engine/base/Value.h"

namespace engine {
namespace network {
class HttpResponse;
}  // namespace network
}  // namespace engine

/// The back-end client's observer: every callback has an empty default body. Screens and the
/// application object register with ApiManager::addDelegate while they exist and are told, in
/// registration order, on the main thread. A response argument is valid only during the call
/// and null when no answer came; an error text is "" on success, the server's "detail" on a
/// failure that has one, else null.
class ApiManagerDelegate {
public:
    virtual void didLogOut() {}
    virtual void didCreateUser(engine::network::HttpResponse* /*response*/, bool /*success*/,
                               const char* /*error*/) {}
    virtual void didUpdateUser(engine::network::HttpResponse* /*response*/, bool /*success*/,
                               const char* /*error*/) {}
    virtual void didLoginUser(engine::network::HttpResponse* /*response*/, bool /*success*/,
                              const char* /*error*/) {}
    virtual void didParseProducts() {}
    virtual void didParseGames() {}
    virtual void didParseRanking() {}
    virtual void didBuyProduct(const char* /*itemId*/, bool /*success*/) {}
    virtual void didUpdateUserChips(double /*chips*/) {}
    virtual void didCreateGame(engine::network::HttpResponse* /*response*/, bool /*success*/,
                               const engine::ValueMap& /*game*/) {}
    virtual void didUpdateGame(engine::network::HttpResponse* /*response*/, bool /*success*/) {}
    virtual void didResetPassword(bool /*success*/) {}
};

/// The process-wide client of the game's back end: the session (access and refresh tokens,
/// user id, kept in the stored settings), the chips count and the registered delegates.
///
/// This first version holds the session and the delegates only: the requests are written to
/// the log and to the call log below, and nothing is sent yet. Main thread only.
class ApiManager {
public:
    /// The instance, created on first use (the stored session is read then).
    static ApiManager* getInstance();
    /// Drops the instance (tests); the next getInstance reads the stored session again.
    static void destroyInstance();

    /// Reads the stored session.
    void loadData();
    /// Stores the session and flushes the stored settings.
    void saveData();
    /// The chips count becomes the store's "currency_chips" balance when signed in, else 0.
    void loadScore();

    /// True while an access token is held.
    bool isLoggedIn() const { return !_apiAccessToken.empty(); }
    int getApiUserId() const { return _apiUserId; }
    int getUserChips() const { return _userChips; }

    /// Appends a delegate (not owned; a second add means a second call of every callback).
    void addDelegate(ApiManagerDelegate* delegate);
    /// Removes every registration of `delegate`.
    void removeDelegate(ApiManagerDelegate* delegate);
    /// The registered delegates in order.
    const std::vector<ApiManagerDelegate*>& getDelegates() const { return _delegates; }

    /// Asks for the signed-in user's profile.
    void getUserInfo();
    /// Asks for page `page` of a list; `force` asks again even when the cache is fresh.
    void getGames(int page, bool force);
    void getPurchases(int page, bool force);
    void getProducts(int page, bool force);
    void getRanking(int page, bool force);

    /// The calls made so far, as "getProducts(1, false)", oldest first (diagnostics and tests).
    const std::vector<std::string>& getCallLog() const { return _callLog; }
    void clearCallLog() { _callLog.clear(); }

    ApiManager(const ApiManager&) = delete;
    ApiManager& operator=(const ApiManager&) = delete;

private:
    ApiManager() = default;

    void recordCall(const std::string& call);
    void recordPageCall(const char* name, int page, bool force);

    std::string _apiAccessToken;
    std::string _apiRefreshToken;
    int _apiUserId = 0;
    std::vector<ApiManagerDelegate*> _delegates;
    int _userChips = 0;
    std::vector<std::string> _callLog;
};
