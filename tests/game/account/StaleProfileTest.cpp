// A profile answer the back end made before a change it then confirmed (a new e-mail address,
// a sale) and that reaches the client after that change, as a slow answer to the profile the
// game asks for at its start or on its return to the foreground does. The profile keeps the
// confirmed change: the next update does not send the old address back, and the chips are the
// ones left after the sale.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "AccountTestSupport.h"
#include "rapidjson/document.h"
#include "store/StoreInventory.h"

using namespace accounttest;
using namespace std::chrono_literals;
using testbackend::RecordedRequest;
using testbackend::ScriptedAnswer;
using testbackend::TestBackend;

namespace {

// The back end's side of the account: the address and the chips it holds.
struct Account {
    std::mutex mutex;
    std::string email = "old@x.io";
    int chips = 500;

    std::string profileBody() {
        std::lock_guard<std::mutex> lock(mutex);
        return "{\"id\": 42, \"username\": \"annie\", \"email\": " + TestBackend::jsonString(email) +
               ", \"chips\": \"" + std::to_string(chips) + "\"}";
    }
};

class StaleProfileTest : public AccountTest {
protected:
    // The first profile answer is made when it is asked for and reaches the client when the
    // test lets it go; every later one is made and sent at once. An update takes the address
    // it sends, a purchase of the euro coin (product 5) takes 90 chips.
    void scriptAccount() {
        backend.on("GET", "/api/users/42", ScriptedAnswer::computed([this](const RecordedRequest&) {
                       return ScriptedAnswer::json(200, account.profileBody()).heldBy(slowProfile);
                   }));
        backend.on("GET", "/api/users/42", ScriptedAnswer::computed([this](const RecordedRequest&) {
                       return ScriptedAnswer::json(200, account.profileBody());
                   }).always());
        backend.on("PUT", "/api/users/42", ScriptedAnswer::computed([this](const RecordedRequest& request) {
                       const rapidjson::Document body = TestBackend::parseJson(request.body);
                       std::lock_guard<std::mutex> lock(account.mutex);
                       if (body.IsObject() && body.HasMember("email") && body["email"].IsString()) {
                           account.email = body["email"].GetString();
                       }
                       return ScriptedAnswer::noBody(204);
                   }).always());
        backend.on("POST", "/api/users/42/purchases/5", ScriptedAnswer::computed([this](const RecordedRequest&) {
                       std::lock_guard<std::mutex> lock(account.mutex);
                       account.chips -= 90;
                       return ScriptedAnswer::json(200, "{}");
                   }));
    }

    Account account;
    std::shared_ptr<testbackend::AnswerGate> slowProfile = std::make_shared<testbackend::AnswerGate>();
};

TEST_F(StaleProfileTest, AProfileAnswerOlderThanAConfirmedChangeDoesNotUndoIt) {
    struct Case {
        const char* name;
        std::function<void(ApiManager*)> change;
        const char* confirmedBy;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a new e-mail address", [](ApiManager* a) { a->updateUserEmail("new@x.io"); }, "didUpdateUser",
         [this] {
             EXPECT_EQ(engine::valueForKey(api()->getUser(), "email").asString(), "new@x.io");
             // The next update sends the address the back end holds, not the old one.
             recorder.calls.clear();
             api()->updateUserPassword("pw-SECRET-next");
             ASSERT_TRUE(pumpUntilCall("didUpdateUser"));
             const std::vector<RecordedRequest> puts = [this] {
                 std::vector<RecordedRequest> out;
                 for (const RecordedRequest& r : requestsTo("/api/users/42")) {
                     if (r.method == "PUT") out.push_back(r);
                 }
                 return out;
             }();
             ASSERT_EQ(puts.size(), 2u);
             const rapidjson::Document body = TestBackend::parseJson(puts[1].body);
             ASSERT_TRUE(body.IsObject());
             EXPECT_STREQ(body["email"].GetString(), "new@x.io");
             std::lock_guard<std::mutex> lock(account.mutex);
             EXPECT_EQ(account.email, "new@x.io");
         }},
        {"a sale", [](ApiManager* a) { a->buyProduct("coin_euro", "5"); }, "didBuyProduct",
         [this] {
             EXPECT_EQ(balance("coin_euro"), 1);
             EXPECT_EQ(balance("currency_chips"), 410);
             EXPECT_EQ(api()->getUserChips(), 410);
             ASSERT_NE(recorder.last("didUpdateUserChips"), nullptr);
             EXPECT_EQ(recorder.last("didUpdateUserChips")->chips, 410);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ValueMap cached;
        cached["username"] = engine::Value("annie");
        cached["email"] = engine::Value("old@x.io");
        signIn("acc-SECRET-p", "ref-SECRET-p", 42, cached);
        ASSERT_TRUE(store::StoreInventory::getInstance()->resetBalance("currency_chips", 500));
        ASSERT_TRUE(store::StoreInventory::getInstance()->resetBalance("coin_euro", 0));
        backend.clearScript();
        backend.clearRequests();
        recorder.calls.clear();
        {
            std::lock_guard<std::mutex> lock(account.mutex);
            account.email = "old@x.io";
            account.chips = 500;
        }
        slowProfile = std::make_shared<testbackend::AnswerGate>();
        scriptAccount();

        api()->getUserInfo();
        ASSERT_TRUE(pumpUntil([this] { return requestsTo("/api/users/42").size() == 1; }));
        c.change(api());
        ASSERT_TRUE(pumpUntilCall(c.confirmedBy));
        slowProfile->open();
        settle(400ms);
        c.check();
    }
}

}  // namespace
