// Every call and answer handler of the back-end client, fed through the path a real answer
// takes: the HTTP client's responder answers each request from the input, the answer reaches
// the handler through the main-thread queue, list pages are parsed on their worker threads
// (following "next" pages, splitting the games, syncing the purchases into the store), an
// expired token goes through the refresh with its queued requests, and the product list becomes
// the store's catalogue. The input is a start (signed in or not), then up to twelve steps: a
// call (its texts read from the input) or a move of the clock or a restart; every request a
// step makes is answered by a status (200, 201, 204, 302, 4xx, 5xx or no answer) and a body
// read from the input.
//
// Invariants: every request body is a JSON object and carries the texts it was given exactly;
// each cache file a list writes reads back in its documented shape; a session the client holds
// survives a restart (the stored session gives the same user id and the same Authorization
// header, and the stored profile reads back the same).
#include <chrono>
#include <string>

#include <rapidjson/document.h>

#include "ApiManager.h"
#include "Constants.h"
#include "FbUserInfo.h"
#include "FuzzSupport.h"
#include "GameConfig.h"
#include "PennivoAssets.h"
#include "UserInfo.h"
#include "engine/base/Clock.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Value.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "store/StoreInfo.h"
#include "store/StoreInventory.h"
#include "store/StoreService.h"
#include "store/VirtualGood.h"

namespace {

using namespace std::chrono_literals;

// 0: no answer at all.
const long kCodes[] = {200, 200, 200, 201, 204, 302, 400, 401, 401, 403, 404, 422, 500, 0};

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
        FUZZ_CHECK(ApiManager::waitForListWorkers(5s));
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

// The text member `name` of a request body, exactly (NULs included); false when absent.
bool member(const rapidjson::Document& body, const char* name, std::string& out) {
    auto found = body.FindMember(name);
    if (found == body.MemberEnd() || !found->value.IsString()) return false;
    out.assign(found->value.GetString(), found->value.GetStringLength());
    return true;
}

// The texts a step put into its request, checked against the body the back end receives.
struct Sent {
    std::vector<std::pair<const char*, std::string>> members;
    bool checked = false;
};

void checkBody(const engine::network::HttpRequest& request, Sent& sent) {
    if (request.getRequestDataSize() == 0) return;
    const std::string text(request.getRequestData(), request.getRequestDataSize());
    rapidjson::Document body;
    body.Parse(text.c_str(), text.size());
    FUZZ_CHECK(!body.HasParseError() && body.IsObject());
    if (sent.checked) return;
    sent.checked = true;
    for (const auto& [name, value] : sent.members) {
        std::string got;
        FUZZ_CHECK(member(body, name, got));
        FUZZ_CHECK(got == value);
    }
}

bool isMapWith(const engine::Value& value, const char* key) {
    return value.getType() == engine::Value::Type::MAP && !value.asValueMap().empty() &&
           value.asValueMap().count(key) == 1;
}

// Each cache file that exists reads back in the shape the lists write.
void checkCaches() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string dir = files->getWritablePath();
    if (files->isFileExist(dir + kGameListSaveFileName)) {
        const engine::ValueMap games = files->getValueMapFromFile(dir + kGameListSaveFileName);
        for (const char* list : {"created", "invited", "past"}) {
            const engine::Value& entries = engine::valueForKey(games, list);
            FUZZ_CHECK(entries.getType() == engine::Value::Type::VECTOR);
            for (const engine::Value& game : entries.asValueVector()) {
                FUZZ_CHECK(isMapWith(game, "status"));
                const std::string status = engine::valueForKey(game.asValueMap(), "status").asString();
                if (std::string(list) == "past") {
                    FUZZ_CHECK(status == kGameStatusCompleted || status == kGameStatusRejected ||
                               status == kGameStatusExpired);
                } else {
                    FUZZ_CHECK(status == "created");
                    const engine::Value& opponent = engine::valueForKey(game.asValueMap(), "opponent");
                    FUZZ_CHECK(opponent.getType() == engine::Value::Type::MAP && !opponent.asValueMap().empty());
                }
            }
        }
    }
    if (files->isFileExist(dir + kRankingSaveFileName)) {
        const engine::ValueMap ranking = files->getValueMapFromFile(dir + kRankingSaveFileName);
        const engine::Value& rows = engine::valueForKey(ranking, "ranking");
        FUZZ_CHECK(rows.getType() == engine::Value::Type::VECTOR);
        for (const engine::Value& row : rows.asValueVector()) {
            FUZZ_CHECK(row.getType() == engine::Value::Type::MAP && !row.asValueMap().empty());
        }
    }
    if (files->isFileExist(dir + kProductListSaveFileName)) {
        const engine::ValueMap products = files->getValueMapFromFile(dir + kProductListSaveFileName);
        FUZZ_CHECK(engine::valueForKey(products, "version") == engine::Value(1));
        const engine::Value& list = engine::valueForKey(products, "products");
        FUZZ_CHECK(list.getType() == engine::Value::Type::VECTOR);
        for (const engine::Value& product : list.asValueVector()) {
            FUZZ_CHECK(product.getType() == engine::Value::Type::MAP && !product.asValueMap().empty());
        }
    }
}

// The store's balances keep their rules whatever the purchases said.
void checkBalances() {
    store::StoreInventory* inventory = store::StoreInventory::getInstance();
    for (store::VirtualGood* good : store::StoreInfo::getInstance()->getGoods()) {
        if (good) FUZZ_CHECK(inventory->getItemBalance(good->getItemId()) >= 0);
    }
}

// What a call that takes a C text sends: the text up to its first NUL.
std::string upToNul(const std::string& text) { return text.substr(0, text.find('\0')); }

UserInfo userInfo(fuzz::Reader& in) {
    UserInfo info;
    info.email = in.text();
    info.username = in.text();
    info.password = in.text();
    info.country = in.text();
    return info;
}

FbUserInfo facebookInfo(fuzz::Reader& in) {
    FbUserInfo info;
    info.firstName = in.text();
    info.lastName = in.text();
    info.facebookUid = in.text();
    info.gender = in.text();
    info.country = in.text();
    info.accessToken = in.text();
    info.email = in.text();
    info.username = in.text();
    return info;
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
        // Answers come back through this scheduler from the first request on.
        scheduler();
    }
    fuzz::Reader in(data, size);

    // Every input starts from a first start: no stored settings, no cache files.
    ApiManager::destroyInstance();
    engine::Clock::setManual(0, 1767225600);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const std::string& file : {std::string(kGameListSaveFileName), std::string(kRankingSaveFileName),
                                    std::string(kProductListSaveFileName), std::string(kUserSaveFileName)}) {
        if (files->isFileExist(files->getWritablePath() + file)) files->removeFile(files->getWritablePath() + file);
    }
    if (files->isFileExist(engine::UserDefault::getFilePath())) files->removeFile(engine::UserDefault::getFilePath());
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

    Sent sent;
    engine::network::HttpClient::setResponder(
        [&in, &sent](const engine::network::HttpRequest& request, long& code, std::string& body) {
            checkBody(request, sent);
            if (in.empty()) {
                code = 0;
                body.clear();
                return;
            }
            code = kCodes[in.byte() % (sizeof kCodes / sizeof kCodes[0])];
            body = in.text();
        });

    bool productsAsked = false;
    for (int step = 0; step < 12 && !in.empty(); ++step) {
        sent = Sent();
        switch (in.byte() % 22) {
            case 0: {
                const std::string name = in.text(), password = in.text();
                sent.members = {{"username", upToNul(name)}, {"password", upToNul(password)}};
                api->loginUser(name.c_str(), password.c_str());
                break;
            }
            case 1: {
                const std::string uid = in.text(), token = in.text();
                sent.members = {{"facebook_uid", upToNul(uid)}, {"facebook_access_token", upToNul(token)}};
                api->loginFacebookUser(uid.c_str(), token.c_str());
                break;
            }
            case 2: api->getUserInfo(); break;
            case 3: api->getGames(1, in.byte() % 2 == 0); break;
            case 4: api->getRanking(1, in.byte() % 2 == 0); break;
            case 5:
                api->getProducts(1, true);
                productsAsked = true;
                break;
            case 6: api->getPurchases(1, in.byte() % 2 == 0); break;
            case 7: api->updateGame(in.byte(), in.byte() * 100, "completed", in.byte(), "[]"); break;
            case 8: {
                const std::string world = in.text();
                sent.members = {{"world", upToNul(world)}};
                api->createGame(world.c_str(), in.byte(), 12000, 0, "[]", static_cast<int8_t>(in.byte()));
                break;
            }
            case 9: api->buyProduct("powerup_retry", in.text().c_str()); break;
            case 10: {
                const std::string email = in.text();
                sent.members = {{"email", upToNul(email)}};
                api->resetUserPassword(email.c_str());
                break;
            }
            case 11: {
                const UserInfo info = userInfo(in);
                sent.members = {{"username", info.username}, {"password", info.password}};
                api->createUser(info);
                break;
            }
            case 12: {
                const FbUserInfo info = facebookInfo(in);
                sent.members = {{"facebook_uid", info.facebookUid}, {"firstname", info.firstName},
                                {"lastname", info.lastName}, {"username", info.username}};
                api->createFacebookUser(info);
                break;
            }
            case 13: {
                const UserInfo info = userInfo(in);
                const std::string avatar = in.text();
                sent.members = {{"username", info.username}, {"avatar", avatar}};
                api->updateUser(info, avatar);
                break;
            }
            case 14: {
                const FbUserInfo info = facebookInfo(in);
                const std::string avatar = in.text();
                sent.members = {{"firstname", info.firstName}, {"username", info.username}, {"avatar", avatar}};
                api->updateFacebookUser(info, avatar);
                break;
            }
            case 15: {
                const std::string email = in.text();
                sent.members = {{"email", upToNul(email)}};
                api->updateUserEmail(email.c_str());
                break;
            }
            case 16: {
                const std::string password = in.text();
                sent.members = {{"password", upToNul(password)}};
                api->updateUserPassword(password.c_str());
                break;
            }
            case 17: api->refreshToken(nullptr); break;
            case 18: api->logOut(); break;
            // Time passes: throttles run out, games grow older than seven days.
            case 19: engine::Clock::advance(static_cast<int64_t>(in.byte()) * 3600 * 1000); break;
            case 20: {
                // A restart: a new client reads the stored session and profile.
                settle();
                ApiManager::destroyInstance();
                api = ApiManager::getInstance();
                break;
            }
            default: api->getGames(2, false); break;
        }
        settle();
    }
    checkCaches();
    checkBalances();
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
