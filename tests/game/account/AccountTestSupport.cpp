/*
 * Turns each delegate callback into a plain Call record that a test can inspect later, and
 * supplies the store start-up and the log check that the account tests share. Callbacks pass
 * through add, which attaches the client's call log and appends the record to calls; pumpUntilCall
 * runs frames until that list holds enough records of one name. The products fixture has to be in
 * the writable directory before PennivoAssets builds the catalogue, so startStore writes it first.
 * TearDown scans the captured log for the secret marker and the signing secret.
 */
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
    // Fields not set afterwards keep the defaults of Call, so a callback without a response reads
    // as hadResponse false, status -1 and errorIsNull true.
    Call call;
    call.name = name;
    return call;
}

Call Recorder::withResponse(const std::string& name, engine::network::HttpResponse* response, bool success) {
    Call call = named(name);
    call.success = success;
    call.hadResponse = response != nullptr;
    // Only the code is copied, not the pointer, so the record stays readable after the response is
    // gone; a null response gives -1.
    call.status = response ? response->getResponseCode() : -1;
    return call;
}

void Recorder::didCreateUser(engine::network::HttpResponse* response, bool success, const char* error) {
    Call call = withResponse("didCreateUser", response, success);
    // A null error and an empty one both end up as "" in call.error, so this flag is what tells
    // them apart.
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
    // Building a std::string from a null pointer is undefined, so a null id is recorded as visible
    // text.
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
    // Walks from the newest record back. The result points into calls, so a later callback or a
    // clear can invalidate it.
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

std::string dataFile(const std::string& name) { return std::string(PENNIVO_TEST_DATA_DIR) + "/" + name; }

bool installProductsFixture(const std::string& writableDir, const std::string& fixture) {
    // The cache as the client writes it: the back end's JSON entries as a property list.
    std::ifstream in(dataFile(fixture));
    std::stringstream text;
    text << in.rdbuf();
    engine::ValueMap list = STValueMapFromJSON::getValueMapFromJsonString(text.str());
    if (list.empty()) return false;
    // The name is appended without a separator, so writableDir must already end with one.
    return engine::FileUtils::getInstance()->writeValueMapToFile(list, writableDir + "ProductList.plist");
}

std::string opensslSha1Hex(const std::string& text) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    std::string hex;
    // Room for two digits and the terminating zero. The format pads, so byte 10 gives "0a" and 20
    // bytes always give 40 characters.
    char pair[3];
    for (unsigned char byte : digest) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

// --- AccountTest ---------------------------------------------------------------------------------

void AccountTest::startStore() {
    // The store runs with the catalogue the game builds from the cached product list.
    ASSERT_TRUE(installProductsFixture(dir.folder()));
    // Reached only when the fixture was written: a failed ASSERT_TRUE returns from this function
    // and leaves the store unstarted.
    store::StoreService::getInstance()->startStoreService(PennivoAssets::create());
}

void AccountTest::TearDown() {
    // The base runs first so that lines logged during its teardown are scanned as well.
    BackendTest::TearDown();
    // Nothing secret ever reaches the log: tokens, passwords, the signing secret.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(kSecretMarker), std::string::npos) << "a secret reached the log: " << line;
        EXPECT_EQ(line.find(kSigningSecret), std::string::npos) << "the signing secret reached the log: " << line;
    }
}

std::string AccountTest::settingsWithSecret(const std::string& signingSecret) {
    // Returns bare JSON members without enclosing braces. The values are pasted in unescaped, so a
    // secret with a quote or a backslash would break the JSON.
    return std::string("\"placeholderEmailDomain\": \"") + kPlaceholderDomain + "\", \"resultSigningSecret\": \"" +
           signingSecret + "\"";
}

bool AccountTest::pumpUntilCall(const std::string& name, int times) {
    // Counts from the start of the record, not from this call: to wait for one more callback, pass
    // the earlier count plus one.
    return pumpUntil([&] { return recorder.count(name) >= times; });
}

}  // namespace accounttest
