/*
 * Holds the working parts of the client tests' fixture: a small store catalogue, a delegate that
 * records callbacks and one log capture shared by the test program. A callback is copied into a
 * record first and then the test's hook runs, so the hook already finds it in the list. The
 * fixture notes how long the log is when a test starts and later shows only the lines after that
 * point. When all tests are done, a global gtest environment searches the whole capture for the
 * marker that the tests' tokens carry.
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
    // gtest calls this once, after the last test. EXPECT instead of ASSERT lets the loop go on, so
    // each line that holds the marker is reported.
    void TearDown() override {
        std::vector<std::string> lines = suiteLog().lines();
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find(kSecretMarker), std::string::npos) << "a token reached the log: " << line;
        }
    }
};

// Initialising this constant registers the environment before main runs; the pointer itself is not
// needed afterwards. gtest owns the environment and deletes it, so nothing here may.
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
        // The casts to VirtualGood make the template argument of add() agree: the list and the
        // item both have to yield the same T, and a pointer to a derived good would not.
        add(goods, static_cast<store::VirtualGood*>(EquippableGood::create(
                       global, "Pence", "", "coin_pence", store::PurchaseWithVirtualItem::create("currency_chips", 0))));
        add(goods, static_cast<store::VirtualGood*>(EquippableGood::create(
                       global, "Euro", "", "coin_euro", store::PurchaseWithVirtualItem::create("currency_chips", 90))));
        add(goods, static_cast<store::VirtualGood*>(store::LifetimeGood::create("No ads", "", "no_ads", nullptr)));
        add(goods, static_cast<store::VirtualGood*>(store::SingleUseGood::create(
                       "Anti-slip", "", "powerup_anti_slip", store::PurchaseWithVirtualItem::create("currency_chips", 20))));
        add(goods, static_cast<store::VirtualGood*>(store::SingleUseGood::create(
                       "Magnet", "", "powerup_magnet_shield", store::PurchaseWithVirtualItem::create("currency_chips", 20))));
        // Names the good it contains by item id, so the first text has to match the id of the
        // Anti-slip good above.
        add(goods, static_cast<store::VirtualGood*>(store::SingleUsePackGood::create(
                       "powerup_anti_slip", 3, "Anti-slip x3", "", "powerup_anti_slip_3_pack",
                       store::PurchaseWithVirtualItem::create("currency_chips", 50))));
    }
    // Gives back the one reference per item that add() took.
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
    template <typename T>
    static void add(std::vector<T*>& list, T* item) {
        // The list owns a reference to what it holds. Retain and release have to stay in balance,
        // or an item leaks or is freed too early.
        item->retain();
        list.push_back(item);
    }

    std::vector<store::VirtualCurrency*> currencies;
    std::vector<store::VirtualGood*> goods;
    std::vector<store::VirtualCurrencyPack*> packs;
    std::vector<store::VirtualCategory*> categories;
};

}  // namespace

engine::LogCapture& suiteLog() {
    // Created by the first call and never deleted, so it is still there when the global
    // environment reads it after the last test.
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

// Carries neither response nor error, so those fields of the record keep their defaults, such as
// status -1.
void RecordingDelegate::didUpdateUserChips(double chips) {
    DelegateCall call;
    call.name = "didUpdateUserChips";
    call.chips = chips;
    call.thread = std::this_thread::get_id();
    calls.push_back(call);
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

// Copies what it needs from the response and keeps no pointer to it, so a record can outlive the
// response. Without a response the status is -1. A null error is stored as an empty text with
// errorIsNull set, which keeps it apart from an error that is really empty.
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

// --- ClientTest ----------------------------------------------------------------------------------

void ClientTest::SetUp() {
    suiteLog();
    // Taken before the base class sets up, so lines logged while the back end and the client start
    // belong to this test too.
    _logStart = suiteLog().lines().size();
    mainThread = std::this_thread::get_id();
    BackendTest::SetUp();
}

void ClientTest::startStore() {
    // A local: it gives up its references when this returns, so its address must not be used after
    // the call.
    ClientAssets assets;
    store::StoreService::getInstance()->startStoreService(&assets);
}

std::vector<std::string> ClientTest::logLines() const {
    std::vector<std::string> all = suiteLog().lines();
    // Without this check a start beyond the end would give an invalid iterator range. With a start
    // of 40 and 43 lines in all, the last three are returned.
    if (_logStart >= all.size()) return {};
    return std::vector<std::string>(all.begin() + static_cast<long>(_logStart), all.end());
}

// Looks for a part of a line, and only in this test's lines, so a message left by an earlier test
// can't satisfy it.
bool ClientTest::logContains(const std::string& text) const {
    for (const std::string& line : logLines()) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace clienttest
