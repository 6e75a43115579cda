/*
 * Builds the surroundings of the client tests: a local back end, a clock moved by hand, a
 * temporary settings folder, a small store catalogue and a scheduler of its own. Answers from the
 * network wait in that scheduler until a test pumps it, and the recording delegate then notes each
 * callback with its thread. Singletons are dropped and made anew around each test, in an order
 * that lets running work finish first. One log capture spans the whole program, so its end can
 * check everything that was logged.
 */
#include "ClientTestSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "GameConfig.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpResponse.h"
#include "store/EquippableGood.h"
#include "store/LifetimeGood.h"
#include "store/PurchaseWithVirtualItem.h"
#include "store/SingleUseGood.h"
#include "store/SingleUsePackGood.h"
#include "store/StoreAssets.h"
#include "store/StoreService.h"
#include "store/VirtualCurrency.h"

using namespace std::chrono_literals;

namespace clienttest {

namespace {

// Holds the log of the whole program and checks at its end that no token reached it.
class SuiteLogEnvironment : public ::testing::Environment {
public:
    void SetUp() override {}
    // Runs once, after the last test. Searching here covers lines from all tests, including those
    // written during their tear-down.
    void TearDown() override {
        std::vector<std::string> lines = suiteLog().lines();
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find(kSecretMarker), std::string::npos) << "a token reached the log: " << line;
        }
    }
};

// The initializer registers the environment before main starts the tests. The test framework takes
// ownership of the object, so nothing here deletes it, and the pointer exists only to make the
// call happen.
const ::testing::Environment* const g_suiteLogEnvironment =
    ::testing::AddGlobalTestEnvironment(new SuiteLogEnvironment());

// A catalogue shaped like the game's: chips, the default coin and another coin, the no-ads
// good, two power-ups and a pack of one of them.
class ClientAssets : public store::StoreAssets {
public:
    ClientAssets() {
        using store::EquippableGood;
        auto global = EquippableGood::EquippingModel::GLOBAL;
        add(currencies, store::VirtualCurrency::create("Chips", "", "currency_chips"));
        // The cast is needed because add deduces its type from both arguments: a list of
        // VirtualGood pointers and an EquippableGood pointer would give two different answers and
        // not compile.
        add(goods, static_cast<store::VirtualGood*>(EquippableGood::create(
                       global, "Pence", "", "coin_pence", store::PurchaseWithVirtualItem::create("currency_chips", 0))));
        add(goods, static_cast<store::VirtualGood*>(EquippableGood::create(
                       global, "Euro", "", "coin_euro", store::PurchaseWithVirtualItem::create("currency_chips", 90))));
        add(goods, static_cast<store::VirtualGood*>(store::LifetimeGood::create("No ads", "", "no_ads", nullptr)));
        add(goods, static_cast<store::VirtualGood*>(store::SingleUseGood::create(
                       "Anti-slip", "", "powerup_anti_slip", store::PurchaseWithVirtualItem::create("currency_chips", 20))));
        add(goods, static_cast<store::VirtualGood*>(store::SingleUseGood::create(
                       "Magnet", "", "powerup_magnet_shield", store::PurchaseWithVirtualItem::create("currency_chips", 20))));
        // The pack names its good by item id, so the first argument has to match the id of the
        // power-up added above.
        add(goods, static_cast<store::VirtualGood*>(store::SingleUsePackGood::create(
                       "powerup_anti_slip", 3, "Anti-slip x3", "", "powerup_anti_slip_3_pack",
                       store::PurchaseWithVirtualItem::create("currency_chips", 50))));
    }
    // Gives back the one reference per item that add took.
    ~ClientAssets() override {
        for (auto* item : currencies) item->release();
        for (auto* item : goods) item->release();
    }
    int getVersion() const override { return 1; }
    const std::vector<store::VirtualCurrency*>& getCurrencies() const override { return currencies; }
    const std::vector<store::VirtualGood*>& getGoods() const override { return goods; }
    const std::vector<store::VirtualCurrencyPack*>& getCurrencyPacks() const override { return packs; }
    const std::vector<store::VirtualCategory*>& getCategories() const override { return categories; }

private:
    // Takes a reference for the list, so the items live as long as the catalogue whoever else lets
    // go of them.
    template <typename T>
    static void add(std::vector<T*>& list, T* item) {
        item->retain();
        list.push_back(item);
    }

    std::vector<store::VirtualCurrency*> currencies;
    std::vector<store::VirtualGood*> goods;
    // This list and the next stay empty, yet they have to be members because the getters return
    // references.
    std::vector<store::VirtualCurrencyPack*> packs;
    std::vector<store::VirtualCategory*> categories;
};

}  // namespace

// The first call starts the capture. It is never deleted, so it is still usable in the final check
// and no destruction order at exit can matter.
engine::LogCapture& suiteLog() {
    static engine::LogCapture* capture = new engine::LogCapture();
    return *capture;
}

// --- RecordingDelegate ---------------------------------------------------------------------------

void RecordingDelegate::didCreateUser(engine::network::HttpResponse* response, bool success, const char* error) {
    addAccount("didCreateUser", response, success, error);
}

void RecordingDelegate::didUpdateUser(engine::network::HttpResponse* response, bool success, const char* error) {
    addAccount("didUpdateUser", response, success, error);
}

void RecordingDelegate::didLoginUser(engine::network::HttpResponse* response, bool success, const char* error) {
    addAccount("didLoginUser", response, success, error);
}

void RecordingDelegate::didUpdateUserChips(double chips) {
    DelegateCall call;
    call.name = "didUpdateUserChips";
    call.chips = chips;
    call.thread = std::this_thread::get_id();
    calls.push_back(call);
    // Called last, when the entry is already in the list, so a hook that inspects the calls finds
    // the current one.
    if (onCall) onCall();
}

std::vector<std::string> RecordingDelegate::names() const {
    std::vector<std::string> out;
    for (const DelegateCall& call : calls) out.push_back(call.name);
    return out;
}

int RecordingDelegate::count(const std::string& name) const {
    int n = 0;
    for (const DelegateCall& call : calls) n += call.name == name ? 1 : 0;
    return n;
}

void RecordingDelegate::add(const std::string& name) {
    DelegateCall call;
    call.name = name;
    call.thread = std::this_thread::get_id();
    calls.push_back(call);
    if (onCall) onCall();
}

// Copies what it needs while the response is surely alive, since the entry outlasts the callback.
// A missing response is noted as status -1. A null error is flagged on its own, because its text
// is stored as "" and would look like an empty message.
void RecordingDelegate::addAccount(const std::string& name, engine::network::HttpResponse* response, bool success,
                                   const char* error) {
    DelegateCall call;
    call.name = name;
    call.success = success;
    call.hadResponse = response != nullptr;
    call.status = response ? response->getResponseCode() : -1;
    call.errorIsNull = error == nullptr;
    call.error = error ? error : "";
    call.thread = std::this_thread::get_id();
    calls.push_back(call);
    if (onCall) onCall();
}

// --- TempDir -------------------------------------------------------------------------------------

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pennivo-client-XXXXXX").string();
    // mkdtemp writes the final name over the six X characters, so it needs a writable buffer with
    // a closing zero.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    char* made = mkdtemp(buffer.data());
    // The slash at the end lets file names be appended directly. A failed creation leaves an empty
    // path, which SetUp checks before anything is written.
    _path = made ? std::string(made) + "/" : std::string();
}

TempDir::~TempDir() {
    if (_path.empty()) return;
    // The overload with an error code reports a failure without throwing, which matters in a
    // destructor.
    std::error_code error;
    std::filesystem::remove_all(_path, error);
}

// --- ClientTest ----------------------------------------------------------------------------------

void ClientTest::SetUp() {
    suiteLog();
    // The capture is shared, so this marks where the lines of the current test begin: with 40
    // lines present, logLines starts at index 40.
    _logStart = suiteLog().lines().size();
    mainThread = std::this_thread::get_id();
    ASSERT_FALSE(dir.path().empty());
    // Started before the configuration is loaded, because that text carries the address of the
    // back end.
    ASSERT_TRUE(backend.start());

    // From here the engine's time moves only when a test moves it. The waits further down use the
    // steady clock of the standard library and are not affected.
    engine::Clock::setManual(0, kStartTime);
    engine::FileUtils::getInstance()->setWritablePath(dir.path());
    // Comes after the new writable path, so the next settings object is made from the empty
    // folder.
    engine::UserDefault::resetForTests();

    GameConfig* config = GameConfig::getInstance();
    ASSERT_TRUE(config->loadFromString("{\"apiBaseUrl\": \"" + apiBase() +
                                           "\", \"placeholderEmailDomain\": \"users.invalid\"}",
                                       "client test"));

    store::StoreService::destroyInstance();
    ClientAssets assets;
    store::StoreService::getInstance()->startStoreService(&assets);

    scheduler = new engine::Scheduler();
    // Answers go to this scheduler and not to one driven by an engine loop, so a test decides when
    // they run.
    engine::network::HttpClient::getInstance()->setScheduler(scheduler);

    // A client left from before could still hold older settings; the next api() call gets a new
    // one.
    ApiManager::destroyInstance();
    api()->addDelegate(&recorder);
}

void ClientTest::TearDown() {
    // The recorder is a member of the fixture and leaves the list first, so answers handled during
    // the tear-down no longer reach it.
    if (ApiManager::getInstance()) ApiManager::getInstance()->removeDelegate(&recorder);
    // The workers are waited for while the back end still runs, so an open request can end
    // normally.
    EXPECT_TRUE(ApiManager::waitForListWorkers(10s)) << "a list worker outlived the test";
    backend.stop();
    engine::network::HttpClient::destroyInstance();
    if (scheduler) {
        // Answers still queued run against no client; the pages of lists are dropped there.
        scheduler->runFunctionsFromMainThreadQueue();
        scheduler->release();
        scheduler = nullptr;
    }
    ApiManager::destroyInstance();
    store::StoreService::destroyInstance();
    GameConfig::getInstance()->resetToDefaults();
    engine::UserDefault::resetForTests();
    // Real time returns for tests that do not use this fixture.
    engine::Clock::setAutomatic();
    // Emptied last, after the owners above have let go of their objects.
    engine::AutoreleasePool::getInstance()->clear();
}

// Stores the tokens the way an earlier run would have left them. The client that exists already
// was made without them, so it is replaced by one that starts from these settings.
void ClientTest::signIn(const std::string& access, const std::string& refresh, int userId) {
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setStringForKey("PennivoUDApiAccessToken", access);
    settings->setStringForKey("PennivoUDApiRefreshToken", refresh);
    settings->setIntegerForKey("PennivoUDApiUserId", userId);
    settings->flush();
    restartClient();
}

void ClientTest::restartClient() {
    // The recorder is taken off the old client and put on the new one, so the calls of both end up
    // in the same list.
    api()->removeDelegate(&recorder);
    ApiManager::destroyInstance();
    api()->addDelegate(&recorder);
}

// The condition is tested before the first update, so one that already holds returns true without
// running anything. Each round also empties the autorelease pool, as a frame would, so an object a
// test wants to keep across rounds needs a retain.
bool ClientTest::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        scheduler->update(1.f / 60.f);
        engine::AutoreleasePool::getInstance()->clear();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Settles even when the count is reached, which gives surplus requests the time to arrive. The
// result only says that at least this many came; a test that wants an exact number looks at the
// back end afterwards.
bool ClientTest::pumpUntilRequests(size_t count) {
    bool arrived = pumpUntil([&] { return backend.requestCount() >= count; });
    settle();
    return arrived;
}

void ClientTest::settle(std::chrono::milliseconds duration) {
    // Waits until the back end and the workers are quiet and nothing is queued any more.
    auto deadline = std::chrono::steady_clock::now() + duration;
    // A client that never stops sending (a refresh loop) ends the wait all the same.
    const auto hardLimit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    size_t seen = backend.requestCount();
    while (std::chrono::steady_clock::now() < deadline && std::chrono::steady_clock::now() < hardLimit) {
        scheduler->update(1.f / 60.f);
        engine::AutoreleasePool::getInstance()->clear();
        std::this_thread::sleep_for(2ms);
        // Each new request starts the quiet time again: with a duration of 50 ms, one noticed
        // after 40 ms moves the end to about 90 ms.
        if (backend.requestCount() != seen) {
            seen = backend.requestCount();
            deadline = std::chrono::steady_clock::now() + duration;
        }
    }
    ApiManager::waitForListWorkers(5s);
    // One more update, because a worker that ended just now may have queued its result after the
    // loop's last one.
    scheduler->update(1.f / 60.f);
}

std::vector<std::string> ClientTest::logLines() const {
    std::vector<std::string> all = suiteLog().lines();
    // With nothing logged since the start of the test there is no range to copy.
    if (_logStart >= all.size()) return {};
    return std::vector<std::string>(all.begin() + static_cast<long>(_logStart), all.end());
}

bool ClientTest::logContains(const std::string& text) const {
    for (const std::string& line : logLines()) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

// Picks out three header names, so lines that the transport adds by itself, such as Host, do not
// disturb an exact comparison.
std::vector<std::string> ClientTest::clientHeaders(const testbackend::RecordedRequest& request) {
    return request.headerLines({"Content-Type", "Authorization", "X-Security"});
}

int ClientTest::balance(const std::string& itemId) {
    return store::StoreInventory::getInstance()->getItemBalance(itemId);
}

engine::ValueMap ClientTest::readPlist(const std::string& name) const {
    return engine::FileUtils::getInstance()->getValueMapFromFile(writable(name));
}

}  // namespace clienttest
