#include "AccountTestSupport.h"

#include <openssl/sha.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "GameConfig.h"
#include "PennivoAssets.h"
#include "STValueMapFromJSON.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpResponse.h"
#include "store/StoreInventory.h"
#include "store/StoreService.h"

using namespace std::chrono_literals;

namespace accounttest {

// --- Recorder ------------------------------------------------------------------------------------

Call Recorder::named(const std::string& name) {
    Call call;
    call.name = name;
    return call;
}

Call Recorder::withResponse(const std::string& name, engine::network::HttpResponse* response, bool success) {
    Call call = named(name);
    call.success = success;
    call.hadResponse = response != nullptr;
    call.status = response ? response->getResponseCode() : -1;
    return call;
}

void Recorder::didCreateUser(engine::network::HttpResponse* response, bool success, const char* error) {
    Call call = withResponse("didCreateUser", response, success);
    call.errorIsNull = error == nullptr;
    call.error = error ? error : "";
    add(call);
}

void Recorder::didUpdateUser(engine::network::HttpResponse* response, bool success, const char* error) {
    Call call = withResponse("didUpdateUser", response, success);
    call.errorIsNull = error == nullptr;
    call.error = error ? error : "";
    add(call);
}

void Recorder::didLoginUser(engine::network::HttpResponse* response, bool success, const char* error) {
    Call call = withResponse("didLoginUser", response, success);
    call.errorIsNull = error == nullptr;
    call.error = error ? error : "";
    add(call);
}

void Recorder::didBuyProduct(const char* itemId, bool success) {
    Call call = named("didBuyProduct");
    call.success = success;
    call.itemId = itemId ? itemId : "(null)";
    add(call);
}

void Recorder::didUpdateUserChips(double chips) {
    Call call = named("didUpdateUserChips");
    call.chips = chips;
    add(call);
}

void Recorder::didCreateGame(engine::network::HttpResponse* response, bool success, const engine::ValueMap& game) {
    Call call = withResponse("didCreateGame", response, success);
    call.game = game;
    add(call);
}

void Recorder::didUpdateGame(engine::network::HttpResponse* response, bool success) {
    add(withResponse("didUpdateGame", response, success));
}

void Recorder::didResetPassword(bool success) {
    Call call = named("didResetPassword");
    call.success = success;
    add(call);
}

std::vector<std::string> Recorder::names() const {
    std::vector<std::string> out;
    for (const Call& call : calls) out.push_back(call.name);
    return out;
}

const Call* Recorder::last(const std::string& name) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        if (it->name == name) return &*it;
    }
    return nullptr;
}

int Recorder::count(const std::string& name) const {
    int n = 0;
    for (const Call& call : calls) n += call.name == name ? 1 : 0;
    return n;
}

void Recorder::add(Call call) {
    call.callsSoFar = ApiManager::getInstance()->getCallLog();
    calls.push_back(std::move(call));
}

// --- Files ---------------------------------------------------------------------------------------

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pennivo-account-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    char* made = mkdtemp(buffer.data());
    _path = made ? std::string(made) + "/" : std::string();
}

TempDir::~TempDir() {
    if (_path.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(_path, error);
}

std::string dataFile(const std::string& name) { return std::string(PENNIVO_TEST_DATA_DIR) + "/" + name; }

bool installProductsFixture(const std::string& writableDir, const std::string& fixture) {
    // The cache as the client writes it: the back end's JSON entries as a property list.
    std::ifstream in(dataFile(fixture));
    std::stringstream text;
    text << in.rdbuf();
    engine::ValueMap list = STValueMapFromJSON::getValueMapFromJsonString(text.str());
    if (list.empty()) return false;
    return engine::FileUtils::getInstance()->writeValueMapToFile(list, writableDir + "ProductList.plist");
}

std::string opensslSha1Hex(const std::string& text) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    std::string hex;
    char pair[3];
    for (unsigned char byte : digest) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

// --- AccountTest ---------------------------------------------------------------------------------

void AccountTest::SetUp() {
    ASSERT_FALSE(dir.path().empty());
    ASSERT_TRUE(backend.start());

    engine::Clock::setManual(0, kStartTime);
    engine::FileUtils::getInstance()->setWritablePath(dir.path());
    engine::UserDefault::resetForTests();
    loadSettings(kSigningSecret);

    // The store runs with the catalogue the game builds from the cached product list.
    store::StoreService::destroyInstance();
    ASSERT_TRUE(installProductsFixture(dir.path()));
    store::StoreService::getInstance()->startStoreService(PennivoAssets::create());

    // The engine runs as in the game: its director gives every HTTP client the main thread's
    // scheduler, so answers still on their way when a client is destroyed reach one; this
    // client hands its answers to the test's own scheduler.
    engine::Director::getInstance();
    scheduler = new engine::Scheduler();
    engine::network::HttpClient::getInstance()->setScheduler(scheduler);

    ApiManager::destroyInstance();
    api()->addDelegate(&recorder);
}

void AccountTest::TearDown() {
    api()->removeDelegate(&recorder);
    ApiManager::waitForListWorkers(10s);
    backend.stop();
    engine::network::HttpClient::destroyInstance();
    if (scheduler) {
        scheduler->runFunctionsFromMainThreadQueue();
        scheduler->release();
        scheduler = nullptr;
    }
    ApiManager::destroyInstance();
    store::StoreService::destroyInstance();
    GameConfig::getInstance()->resetToDefaults();
    engine::UserDefault::resetForTests();
    engine::Clock::setAutomatic();
    engine::AutoreleasePool::getInstance()->clear();

    // Nothing secret ever reaches the log: tokens, passwords, the signing secret.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(kSecretMarker), std::string::npos) << "a secret reached the log: " << line;
        EXPECT_EQ(line.find(kSigningSecret), std::string::npos) << "the signing secret reached the log: " << line;
    }
}

void AccountTest::loadSettings(const std::string& signingSecret) {
    const std::string json = "{\"apiBaseUrl\": \"" + apiBase() + "\", \"placeholderEmailDomain\": \"" +
                             kPlaceholderDomain + "\", \"resultSigningSecret\": \"" + signingSecret + "\"}";
    ASSERT_TRUE(GameConfig::getInstance()->loadFromString(json, "account test"));
}

void AccountTest::signIn(const std::string& access, const std::string& refresh, int userId,
                         const engine::ValueMap& profile) {
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setStringForKey("PennivoUDApiAccessToken", access);
    settings->setStringForKey("PennivoUDApiRefreshToken", refresh);
    settings->setIntegerForKey("PennivoUDApiUserId", userId);
    settings->flush();
    if (!profile.empty()) {
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeValueMapToFile(profile, dir.path() + "User.plist"));
    }
    restartClient();
}

void AccountTest::restartClient() {
    api()->removeDelegate(&recorder);
    ApiManager::destroyInstance();
    api()->addDelegate(&recorder);
}

bool AccountTest::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        scheduler->update(1.f / 60.f);
        engine::AutoreleasePool::getInstance()->clear();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

bool AccountTest::pumpUntilCall(const std::string& name, int times) {
    return pumpUntil([&] { return recorder.count(name) >= times; });
}

void AccountTest::settle(std::chrono::milliseconds quiet) {
    auto deadline = std::chrono::steady_clock::now() + quiet;
    size_t seen = backend.requestCount();
    while (std::chrono::steady_clock::now() < deadline) {
        scheduler->update(1.f / 60.f);
        engine::AutoreleasePool::getInstance()->clear();
        std::this_thread::sleep_for(2ms);
        if (backend.requestCount() != seen) {
            seen = backend.requestCount();
            deadline = std::chrono::steady_clock::now() + quiet;
        }
    }
    ApiManager::waitForListWorkers(5s);
    scheduler->update(1.f / 60.f);
}

std::vector<testbackend::RecordedRequest> AccountTest::requestsTo(const std::string& path) const {
    std::vector<testbackend::RecordedRequest> out;
    for (const testbackend::RecordedRequest& request : backend.requests()) {
        if (request.path == path) out.push_back(request);
    }
    return out;
}

std::vector<std::string> AccountTest::clientHeaders(const testbackend::RecordedRequest& request) {
    return request.headerLines({"Content-Type", "Authorization", "X-Security"});
}

int AccountTest::balance(const std::string& itemId) {
    return store::StoreInventory::getInstance()->getItemBalance(itemId);
}

}  // namespace accounttest
