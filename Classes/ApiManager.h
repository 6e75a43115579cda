#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FbUserInfo.h"
#include "ListPage.h"
#include "UserInfo.h"
#include "UserProfile.h"
#include "engine/base/Value.h"
#include "engine/network/HttpRequest.h"

namespace engine {
class Scheduler;
namespace network {
class HttpClient;
class HttpResponse;
}  // namespace network
}  // namespace engine

/// The back-end client's observer: every callback has an empty default body. Screens and the
/// application object register with ApiManager::addDelegate while they exist and are told, in
/// registration order, on the main thread. A response argument is valid only during the call
/// and null when no answer came; an error text is "" on success, the server's "detail" on a
/// failure that has one (valid only during the call), else null.
class ApiManagerDelegate {
public:
    virtual ~ApiManagerDelegate() = default;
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

/// The process-wide client of the game's back end (HTTPS and JSON): the session (access and
/// refresh tokens, user id) kept in the stored settings, the signed-in user's profile
/// ("User.plist"), the chips count, the registered delegates, the refresh of an expired access
/// token with the replay of the requests that waited for it, and the paged lists of purchases,
/// leaderboard, products and games with their cache files.
///
/// Everything runs on the main thread except the parsing of list pages, which runs on a
/// detached worker per answer that touches no client state and hands its result back through
/// the HTTP client's scheduler queue. Answers for a session that has since ended are dropped.
/// No token or password is ever written to the log.
class ApiManager {
public:
    /// The instance, created on first use with the stored session and cached profile loaded.
    static ApiManager* getInstance();
    /// Drops the instance (tests); the next getInstance reads the stored session again, and
    /// answers still on their way to the old instance are dropped.
    static void destroyInstance();
    /// Waits until no list worker is running (tests, shutdown); false on time-out.
    static bool waitForListWorkers(std::chrono::milliseconds timeout);
    /// The most pages and entries one run of a list takes: a back end that names a next page
    /// without end cannot keep the client asking and growing. At the limit the leaderboard and
    /// the games end with what came; the purchases and the products are given up, since a part
    /// of them would drop goods the player holds or can buy.
    static constexpr int kMaxListPages = 200;
    static constexpr size_t kMaxListEntries = 50000;

    /// Reads the stored session, the products fetch time and "User.plist".
    void loadData();
    /// Stores the session, saves the chips item, hands the push user id to the host, writes
    /// "User.plist" and flushes the stored settings (files are owner-only).
    void saveData();
    /// The chips count becomes the store's "currency_chips" balance when signed in, else 0.
    void loadScore();

    /// True while an access token is held.
    bool isLoggedIn() const { return !apiAccessToken.empty(); }
    /// The back end's id of the user: 0 before anybody signed in here, -1 after a log-out.
    int getApiUserId() const { return apiUserId; }
    /// The signed-in user's profile; empty until the first profile answer, cleared at log-out.
    const UserProfile& getUser() const { return user; }
    /// The chips count as last reported by the back end or read from the store.
    int getUserChips() const { return userChips; }

    /// Appends a delegate (not owned; a second add means a second call of every callback).
    void addDelegate(ApiManagerDelegate* delegate);
    /// Removes every registration of `delegate`; safe inside a callback.
    void removeDelegate(ApiManagerDelegate* delegate);
    /// The registered delegates in order.
    const std::vector<ApiManagerDelegate*>& getDelegates() const { return delegates; }

    /// Ends the session: tokens, user id (-1), profile, "User.plist", "GameList.plist", the
    /// selected coin, the fetch times (not the products'), the ads flag, the goods' and the
    /// chips' balances, and the Facebook agent's session; drops the requests waiting for a
    /// refresh and the running lists of the session; saves and tells every delegate didLogOut.
    void logOut();

    /// Asks for the signed-in user's profile (GET "%s/users/%i"); the answer is merged into the
    /// profile, sets the chips and the ads flag and tells didUpdateUserChips. An answer to a
    /// request sent before an update or a sale that the back end confirmed meanwhile may hold
    /// the old values: it is dropped and the profile asked for again.
    void getUserInfo();
    /// Queues `request` (retained), which failed on an expired access token, and sends the one
    /// token refresh for every request queued meanwhile; the refresh answer replays them in
    /// order with the new token (their other headers kept). A refusal ends the session; no
    /// answer or a server fault (5xx) keeps it and fails the waiting requests. Null only starts
    /// the refresh.
    void refreshToken(engine::network::HttpRequest* request);
    /// Answer of getUserInfo.
    void didCompleteGetUserInfo(engine::network::HttpClient* client, engine::network::HttpResponse* response);
    /// Answer of the token refresh.
    void didCompleteRefreshToken(engine::network::HttpClient* client, engine::network::HttpResponse* response);

    /// Ask for one page (from 1) of a list; callers start with page 1, the client asks for the
    /// following pages itself. Page 1 unforced is skipped while the list is fresh (purchases
    /// 5 s, ranking and games 300 s, products 3600 s; a fetch time later than now counts as
    /// none). A passing page-1 request starts a new run of that list: pages of an earlier run
    /// that still arrive are dropped. Purchases and ranking
    /// need a user id of 1 or more. The last page writes the cache file and tells the delegates
    /// (purchases: rebuilds the store balances instead, unless a sale was confirmed after the
    /// run began: then the purchases are asked for again, since the list may predate the sale);
    /// a page without entries after pages with entries is the end of the list, a first page
    /// without entries ends the run silently, except for the games, where it is the list of a
    /// player without games.
    void getPurchases(int page, bool force);
    void getRanking(int page, bool force);
    void getProducts(int page, bool force);
    void getGames(int page, bool force);
    /// True when "ProductList.plist" exists in the writable directory.
    bool hasLocalProducts() const;

    /// Answers of the list pages: copy the answer and parse it on a worker.
    void didCompleteGetPurchases(engine::network::HttpClient* client, engine::network::HttpResponse* response);
    void didCompleteGetRanking(engine::network::HttpClient* client, engine::network::HttpResponse* response);
    void didCompleteGetProducts(engine::network::HttpClient* client, engine::network::HttpResponse* response);
    void didCompleteGetGames(engine::network::HttpClient* client, engine::network::HttpResponse* response);

    // --- Account operations (ApiManagerAccount.cpp) -------------------------------------------
    // Every text put into a body is escaped as a JSON string; an empty e-mail becomes the user
    // name at the configured placeholder domain (except in updateUserEmail); the "country"
    // member goes only with a country. 60 s time-outs. None checks the session first.

    /// POST "%s/auth/login" {"username", "password"}; answered by didLoginUser, which on success
    /// follows the stored session, the profile request and the purchases request.
    void loginUser(const char* username, const char* password);
    /// POST "%s/auth/login" {"facebook_access_token", "facebook_uid"}; answered as loginUser.
    void loginFacebookUser(const char* facebookUid, const char* facebookAccessToken);
    /// POST "%s/users"; sets the profile's "username" first; answered by didCreateUser, which
    /// on success follows the stored session, the profile request and the purchases request,
    /// as after a log-in (the profile keeps the registered user name meanwhile).
    void createUser(const UserInfo& info);
    /// POST "%s/users" with the Facebook account (the birthday is not sent); as createUser.
    void createFacebookUser(const FbUserInfo& info);
    /// POST "%s/auth/forgot-password" {"email"}; answered by didResetPassword (true on 200 only).
    void resetUserPassword(const char* email);
    /// Whether the last failed password reset was the back end saying that it knows no such
    /// address (a 404), so a screen can tell it apart from a server fault or a lost answer.
    bool lastResetPasswordAddressUnknown() const { return _lastResetPasswordAddressUnknown; }
    /// PUT "%s/users/%i" with the account and the new picture as base64 text; answered by
    /// didUpdateUser (success on 204 only). Once the back end has taken it, the profile holds
    /// the values sent (never the password) and is asked for again for the picture's address.
    /// After a failure that is not a refusal (no answer, 5xx, another 2xx) the profile is asked
    /// for too (this holds for every update), since the back end may have taken it.
    /// An empty password is left out of the body, so the stored password stays as it is.
    void updateUser(const UserInfo& info, const std::string& avatar);
    /// PUT "%s/users/%i" with the Facebook account and the picture; as updateUser.
    void updateFacebookUser(const FbUserInfo& info, const std::string& avatar);
    /// PUT "%s/users/%i" with the stored profile's fields and `email` as given; on success the
    /// profile holds the new address.
    void updateUserEmail(const char* email);
    /// PUT "%s/users/%i" with the stored profile's fields and `password`; as updateUser, the
    /// profile unchanged.
    void updateUserPassword(const char* password);
    /// Answers of the account calls (bound as the requests' callbacks).
    void didCompleteLoginUser(engine::network::HttpClient* client, engine::network::HttpResponse* response);
    void didCompleteCreateUser(engine::network::HttpClient* client, engine::network::HttpResponse* response);
    void didCompleteForgotPassword(engine::network::HttpClient* client, engine::network::HttpResponse* response);
    void didCompleteUpdateUser(engine::network::HttpClient* client, engine::network::HttpResponse* response);

    // --- Versus results and chip purchases (ApiManagerResults.cpp) ----------------------------

    /// PUT "%s/users/%i/games/%0.f" {"status", "score", "products": [products], "chips_spend"},
    /// signed ("X-Security"); `products` is a JSON list text put in as it is. 15 s time-outs.
    /// Answered by didUpdateGame (success on 204 only, after the profile and games page 1 were
    /// asked for). Without a signing secret in the settings nothing is sent and the call fails.
    void updateGame(double gameId, int score, const char* status, int chipsSpend, const char* products);
    /// POST "%s/users/%i/games" with world, level, score, the current time and, when
    /// `opponentId` >= 0, the opponent; signed; as updateGame, answered by didCreateGame with the
    /// created game (success on 201 with a JSON object only).
    void createGame(const char* world, int level, int score, int chipsSpend, const char* products, int opponentId);
    /// POST "%s/users/%i/purchases/%s" without body for the store item `itemId`; `productId` is
    /// the back end's product number (anything else is refused). 60 s time-outs. Answered by
    /// didBuyProduct. On 200 the local store takes the price and gives the good before the
    /// delegates hear of it, whatever screen shows, and the profile is asked for. A lost answer,
    /// a server fault or another status outside 4xx (201, 204, 302) fails, and the profile and
    /// the purchases are asked for again, since the back end may have sold the good all the same.
    void buyProduct(const char* itemId, const char* productId);
    /// During didBuyProduct with success: false when the local store could not take the price
    /// (its chips fell short), so the good was given without it and the chips follow from the
    /// back end's profile.
    bool lastPurchaseChargedLocally() const { return _lastPurchaseChargedLocally; }
    /// Answers of the result posts and the purchase (bound as the requests' callbacks).
    void didCompleteUpdateGame(engine::network::HttpClient* client, engine::network::HttpResponse* response);
    void didCompleteCreateGame(engine::network::HttpClient* client, engine::network::HttpResponse* response);
    void didCompleteBuyProduct(engine::network::HttpClient* client, engine::network::HttpResponse* response);

    /// The calls made so far, as "getProducts(1, false)", oldest first (diagnostics and tests).
    const std::vector<std::string>& getCallLog() const { return _callLog; }
    void clearCallLog() { _callLog.clear(); }

    ApiManager(const ApiManager&) = delete;
    ApiManager& operator=(const ApiManager&) = delete;

private:
    enum class ListKind { Purchases = 0, Ranking = 1, Products = 2, Games = 3 };
    static constexpr int kListCount = 4;

    /// A list answer as the worker sees it: plain copies, nothing shared with the main thread.
    struct ListAnswer {
        ListKind kind = ListKind::Products;
        long status = 0;
        std::string body;
    };
    /// The main thread's side of one list answer, carried through the worker untouched.
    struct ListTicket {
        uint64_t instance = 0;
        int page = 0;
        int run = 0;
        /// The request of the answer, held until the last copy of the ticket goes (also when the
        /// answer never reaches the main thread); only the main thread uses it.
        std::shared_ptr<engine::network::HttpRequest> request;
    };

    ApiManager();

    // --- Requests and answers shared by every call -------------------------------------------
    using AnswerHandler = void (ApiManager::*)(engine::network::HttpClient*, engine::network::HttpResponse*);
    /// A request with the shared form: "Content-Type: application/json", then the bearer
    /// authorisation when `authorised`; user data `userData` plus this session's serial.
    engine::network::HttpRequest* newRequest(engine::network::HttpRequest::Type method, const std::string& url, const std::string& tag,
                                             bool authorised, engine::ValueMap userData, AnswerHandler handler);
    /// Sets the shared time-outs to `timeoutSeconds`, sends, releases and logs `startLine`.
    void sendRequest(engine::network::HttpRequest* request, int timeoutSeconds, const char* startLine);
    /// Answers `request` on a later frame with a failed response (no status, no body), as a
    /// lost answer would, without sending it; takes over the caller's reference. The handler is
    /// called without a client: the back end never saw the request.
    static void failWithoutSending(engine::network::HttpRequest* request);
    /// The value of `key` in the request's user data (Null when absent).
    static const engine::Value& userDataValue(const engine::network::HttpRequest* request, const char* key);
    /// True when the request was made in the current session.
    bool isCurrentSession(const engine::network::HttpRequest* request) const;
    /// True when the answer is an HTTP answer (a status line arrived).
    static bool hasAnswer(const engine::network::HttpResponse* response);
    /// True when the body's first error ("_errors"[0]) has the "path" "invalid_grant".
    static bool isInvalidGrant(const std::string& body);
    /// The text member `name` of the body's first error ("_errors"[0]) into `text`; false when
    /// the body is no such envelope or the member is missing or no text.
    static bool firstErrorText(const std::string& body, const char* name, std::string& text);
    /// The "detail" text of the body's first error, cut to what a popup shows; false when the
    /// body has none.
    static bool errorDetail(const std::string& body, std::string& detail);
    /// Queues the answer's request for the token refresh unless it was replayed after a refresh
    /// already (then one log line and false: the caller takes its ordinary failure path).
    bool queueForRefresh(engine::network::HttpRequest* request);
    /// `text` escaped for a JSON string (quote, backslash and control characters).
    static std::string escapeJson(const std::string& text);
    /// printf into a std::string.
    static std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    /// An answer body as log lines show it: whole up to 4 KiB, else its first 4 KiB followed
    /// by "… (N bytes)" with its full length.
    static std::string bodyForLog(const std::string& body);
    /// Drops what belongs to the signed-in user, as a log-out does: the profile and its files,
    /// the selected coin, the user's list fetch times, the ads flag and the goods' and the
    /// chips' balances.
    void forgetUser();
    /// Calls `callback` on every registered delegate in registration order; a delegate removed
    /// meanwhile is skipped, one added meanwhile is first told next time.
    void tellDelegates(const std::function<void(ApiManagerDelegate*)>& callback);

    // --- Account and result requests ----------------------------------------------------------
    /// "\"country\": \"<country>\"," with the country escaped; "" for no country.
    static std::string countryPart(const std::string& country);
    /// "\"email\": \"<email>\"," with the address escaped; an empty one becomes the user name
    /// at the placeholder domain when `placeholder`.
    static std::string emailPart(const std::string& email, const std::string& username, bool placeholder);
    /// ",\"avatar\": \"<avatar>\"}" with the text escaped.
    static std::string avatarTail(const std::string& avatar);
    /// Sends an account call: the shared request form, `body`, 60 s time-outs, `startLine`,
    /// `userData` kept with the request for its answer.
    void sendAccountRequest(engine::network::HttpRequest::Type method, const std::string& url, const char* tag,
                            bool authorised, const std::string& body, AnswerHandler handler, const char* startLine,
                            engine::ValueMap userData = engine::ValueMap());
    /// Sends a result post with the bearer and the "X-Security" signature of `body`, 15 s
    /// time-outs; without a signing secret it is not sent and `handler` gets a lost answer.
    void sendSignedResult(engine::network::HttpRequest::Type method, const std::string& url, const char* tag,
                          const std::string& body, AnswerHandler handler, const char* startLine);

    // --- Session ----------------------------------------------------------------------------
    /// Takes "access_token", "refresh_token" (texts, the access token not empty) and "user_id"
    /// (integer) from a session answer and saves them; false, changing nothing, when the body is
    /// no such object (a log-in or registration answer without it is a failure). With
    /// `startsSession` (log-in, registration) a session of another user ends the requests of
    /// the one before, so their late answers cannot reach the new user.
    bool takeSession(const std::string& body, bool startsSession);
    /// Ends the requests of the current session (log-out, and a log-in as someone else): its
    /// answers still on their way are dropped, the waiting requests released, the user's list
    /// runs ended.
    void endSessionRequests();
    /// Hands every request waiting for the refresh an answer without a response (its handler's
    /// failure path) and without a client, emptying the queue first.
    void failPendingRequests();
    /// Releases the requests waiting for the refresh without telling anyone.
    void dropPendingRequests();
    /// A text as the profile keeps it: up to its first NUL, as the profile file can hold it
    /// (and as the lists keep their texts), so a restart reads back the same profile.
    static engine::Value profileText(const std::string& text);
    /// Merges a 200 profile answer into `user`, the chips and the ads flag.
    void mergeProfile(const std::string& body);

    // --- Purchases ----------------------------------------------------------------------------
    /// A purchase the back end confirmed: the local store takes the price and gives the good,
    /// or, when it cannot take the price, gives the good alone (a lifetime good only once).
    void givePurchasedGood(const std::string& itemId);
    /// Asks for the profile and, forced, the purchases, so the chips and the goods follow the
    /// back end after a purchase whose outcome is not known.
    void askForChipsAndGoods();
    /// Asks for the profile and, forced, the games, so the chips and the home screen's lists
    /// follow the back end after a result post whose outcome is not known.
    void askForChipsAndGames();

    // --- Lists ------------------------------------------------------------------------------
    void requestListPage(ListKind kind, int page, bool force);
    void didCompleteListPage(ListKind kind, engine::network::HttpResponse* response);
    /// Worker side of one answer: parses and hands the page back to the main thread.
    static void handleListInBackground(ListAnswer answer, ListTicket ticket, engine::Scheduler* scheduler);
    static void handlePurchasesSuccessInBackground(ListAnswer answer, ListTicket ticket, engine::Scheduler* scheduler);
    static void handleRankingSuccessInBackground(ListAnswer answer, ListTicket ticket, engine::Scheduler* scheduler);
    static void handleProductsSuccessInBackground(ListAnswer answer, ListTicket ticket, engine::Scheduler* scheduler);
    static void handleGamesSuccessInBackground(ListAnswer answer, ListTicket ticket, engine::Scheduler* scheduler);
    /// Main thread: a worker's result; drops it when its run is over, else refreshes or pages.
    static void finishListAnswer(ListKind kind, const ListTicket& ticket, ListPage& page);
    /// Page steps: each files the page's entries (moved out of `entries`).
    void parsePurchasesList(engine::ValueVector& entries, bool isLast, int page);
    void parseRankingList(engine::ValueVector& entries, bool isLast, int page);
    void parseProductList(engine::ValueVector& entries, bool isLast, int page);
    void parseGameList(engine::ValueVector& entries, bool isLast, int page);
    /// Files one games page into created, invited and past; true when a game is older than
    /// the seven-day cut-off (the page becomes the last).
    bool splitGames(engine::ValueVector& entries);
    /// Rebuilds the goods' balances from the collected purchases.
    void syncPurchasesToStore();
    /// Starts a new run of the list: earlier pages still on their way are dropped.
    void startListRun(ListKind kind);
    /// Ends the running list runs of the signed-in user (purchases and games).
    void cancelSessionLists();
    double& fetchTimeFor(ListKind kind);

    void recordCall(const std::string& call);
    void recordPageCall(const char* name, int page, bool force);

    std::string apiAccessToken;
    std::string apiRefreshToken;
    int apiUserId = 0;
    std::vector<ApiManagerDelegate*> delegates;
    engine::ValueVector purchases;
    engine::ValueVector products;
    engine::ValueVector ranking;
    engine::ValueVector createdGames;
    engine::ValueVector pastGames;
    engine::ValueVector invitedGames;
    UserProfile user;
    int userChips = 0;
    double lastRankingFetch = 0;
    double lastPurchasesFetch = 0;
    double lastGamesFetch = 0;
    double lastProductsFetch = 0;
    std::vector<engine::network::HttpRequest*> pendingRequests;

    static ApiManager* iInstance;

    /// Serial of each registration, parallel to `delegates` (tells a removed entry apart).
    std::vector<uint64_t> _delegateSerials;
    uint64_t _nextDelegateSerial = 1;
    /// Serial of this instance (answers for an earlier instance are dropped).
    uint64_t _instanceSerial = 0;
    /// Grows at every log-out: answers of earlier sessions are dropped.
    int _sessionSerial = 0;
    /// True from sending a token refresh until its answer.
    bool _refreshInFlight = false;
    /// The current run of each list.
    int _listRuns[kListCount] = {0, 0, 0, 0};
    std::vector<std::string> _callLog;
    bool _lastResetPasswordAddressUnknown = false;
    bool _lastPurchaseChargedLocally = true;
    /// True once the log has said that the game runs without a back end.
    bool _offlineNoticeGiven = false;
    /// Sales the back end has confirmed, and how many it had confirmed when the running
    /// purchases run began: a list asked for before a sale may not hold that sale's good.
    int _confirmedSales = 0;
    int _purchasesRunSales = 0;
    /// Profile updates the back end has taken: a profile answer asked for before one of them
    /// (or before a sale) may hold the old values.
    int _profileUpdates = 0;
};
