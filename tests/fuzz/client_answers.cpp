// Every answer handler of the back-end client, fed through the path a real answer takes: the
// HTTP client's responder answers each request from the input, the answer reaches the handler
// through the main-thread queue, list pages are parsed on their worker threads, and the product
// list becomes the store's catalogue. The input is a start (signed in or not), then up to eight
// calls, each answered by a status code and a body read from the input.
//
// Invariants: a session the client holds survives a restart (the stored session gives the same
// user id and the same Authorization header, and the stored profile reads back the same).
#include <chrono>

#include "ApiManager.h"
#include "FuzzSupport.h"
#include "GameConfig.h"
#include "PennivoAssets.h"
#include "UserInfo.h"
#include "engine/base/Value.h"
#include "engine/director/Scheduler.h"
#include "engine/io/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "store/StoreService.h"

namespace {

using namespace std::chrono_literals;

const long kCodes[] = {200, 200, 200, 201, 400, 401, 500, 0};

engine::Scheduler* scheduler() {
    static engine::Scheduler* made = [] {
        auto* s = new engine::Scheduler();
        engine::network::HttpClient::getInstance()->setScheduler(s);
        return s;
    }();
    return made;
}

void settle() {
    for (int i = 0; i < 40; ++i) {
        scheduler()->update(1.f / 60.f);
        ApiManager::waitForListWorkers(2s);
    }
    scheduler()->update(1.f / 60.f);
    fuzz::drainAutorelease();
}

std::string authorisationOfProfileRequest() {
    std::string header;
    engine::network::HttpClient::setResponder(
        [&header](const engine::network::HttpRequest& request, long& code, std::string& body) {
            for (const std::string& line : request.getHeaders()) {
                if (line.rfind("Authorization:", 0) == 0) header = line;
            }
            code = 0;
            body.clear();
        });
    ApiManager::getInstance()->getUserInfo();
    settle();
    return header;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpEngineOnce();
    static bool configured = false;
    if (!configured) {
        configured = true;
        GameConfig::getInstance()->loadFromString(
            "{\"apiBaseUrl\": \"http://backend.invalid\", \"resultSigningSecret\": \"fuzz-secret\", "
            "\"placeholderEmailDomain\": \"users.invalid\"}",
            "fuzz");
        store::StoreService::getInstance()->startStoreService(PennivoAssets::create());
    }
    fuzz::Reader in(data, size);

    ApiManager::destroyInstance();
    engine::UserDefault::resetForTests();
    const uint8_t start = in.byte();
    if (start % 2 == 1) {
        engine::UserDefault* settings = engine::UserDefault::getInstance();
        settings->setStringForKey("PennivoUDApiAccessToken", "access-token");
        settings->setStringForKey("PennivoUDApiRefreshToken", "refresh-token");
        settings->setIntegerForKey("PennivoUDApiUserId", 42);
        settings->flush();
        ApiManager::destroyInstance();
    }
    ApiManager* api = ApiManager::getInstance();

    engine::network::HttpClient::setResponder(
        [&in](const engine::network::HttpRequest&, long& code, std::string& body) {
            if (in.empty()) {
                code = 0;
                body.clear();
                return;
            }
            code = kCodes[in.byte() % 8];
            body = in.text();
        });

    bool productsAsked = false;
    for (int call = 0; call < 8 && !in.empty(); ++call) {
        switch (in.byte() % 12) {
            case 0: api->loginUser("player", "secret-password"); break;
            case 1: api->getUserInfo(); break;
            case 2: api->getGames(1, true); break;
            case 3: api->getRanking(1, true); break;
            case 4:
                api->getProducts(1, true);
                productsAsked = true;
                break;
            case 5: api->getPurchases(1, true); break;
            case 6: api->updateGame(7, 12000, "completed", 0, "[]"); break;
            case 7: api->createGame("Math", 1, 12000, 0, "[]", 3); break;
            case 8: api->buyProduct("powerup_retry", "12"); break;
            case 9: api->resetUserPassword("player@example.com"); break;
            case 10: api->createUser(UserInfo{"player@example.com", "player", "secret-password", "826"}); break;
            default: api->logOut(); break;
        }
        settle();
    }
    if (productsAsked) store::StoreService::getInstance()->replaceAssets(PennivoAssets::create());

    // The session as it stands now must be what a restart reads back.
    const bool loggedIn = api->isLoggedIn();
    const int userId = api->getApiUserId();
    const engine::Value profile(api->getUser());
    api->saveData();
    const std::string header = loggedIn ? authorisationOfProfileRequest() : std::string();
    ApiManager::destroyInstance();
    engine::UserDefault::resetForTests();
    ApiManager* restarted = ApiManager::getInstance();
    FUZZ_CHECK(restarted->isLoggedIn() == loggedIn);
    if (loggedIn) {
        FUZZ_CHECK(restarted->getApiUserId() == userId);
        FUZZ_CHECK(authorisationOfProfileRequest() == header);
        FUZZ_CHECK(engine::Value(restarted->getUser()) == profile);
    }
    engine::network::HttpClient::setResponder(nullptr);
    ApiManager::destroyInstance();
    settle();
    return 0;
}
