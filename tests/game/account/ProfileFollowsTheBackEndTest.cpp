// The profile follows what the back end holds when answers come late or in another form than
// expected: a profile answer made before a change that the back end then confirmed (a new
// e-mail address, a sale) and that arrives after it, as a slow answer to the profile the game
// asks for at its start or on its return to the foreground does; and an update that the back
// end may have taken although its answer was no 204 (another success, a server fault after the
// change, a lost answer). The next update never sends the old address back, and the chips are
// the ones left after the sale. Only a refusal (4xx) leaves everything as it was.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AccountTestSupport.h"
#include "rapidjson/document.h"
#include "store/StoreInventory.h"

using namespace accounttest;
using namespace std::chrono_literals;
using testbackend::RecordedRequest;
using testbackend::ScriptedAnswer;
using testbackend::TestBackend;

namespace {

class ProfileFollowsTheBackEndTest : public AccountTest {
protected:
    // Signed in as 42 with "old@x.io" cached; the back end holds that address and 500 chips,
    // and nothing is scripted yet.
    void startOver() {
        engine::ValueMap cached;
        cached["username"] = engine::Value("annie");
        cached["email"] = engine::Value("old@x.io");
        signIn("acc-SECRET-p", "ref-SECRET-p", 42, cached);
        ASSERT_TRUE(store::StoreInventory::getInstance()->resetBalance("currency_chips", 500));
        ASSERT_TRUE(store::StoreInventory::getInstance()->resetBalance("coin_euro", 0));
        backend.clearScript();
        backend.clearRequests();
        recorder.calls.clear();
        std::lock_guard<std::mutex> lock(mutex);
        emailOnServer = "old@x.io";
        chipsOnServer = 500;
    }

    std::string profileBody() {
        std::lock_guard<std::mutex> lock(mutex);
        return "{\"id\": 42, \"username\": \"annie\", \"email\": " + TestBackend::jsonString(emailOnServer) +
               ", \"chips\": \"" + std::to_string(chipsOnServer) + "\"}";
    }

    // An update the back end takes (its address, when `takes`) and answers with `answer`.
    ScriptedAnswer update(bool takes, const ScriptedAnswer& answer) {
        return ScriptedAnswer::computed([this, takes, answer](const RecordedRequest& request) {
            const rapidjson::Document body = TestBackend::parseJson(request.body);
            std::lock_guard<std::mutex> lock(mutex);
            if (takes && body.IsObject() && body.HasMember("email") && body["email"].IsString()) {
                emailOnServer = body["email"].GetString();
            }
            return answer;
        });
    }

    ScriptedAnswer profile() {
        return ScriptedAnswer::computed([this](const RecordedRequest&) { return ScriptedAnswer::json(200, profileBody()); });
    }

    std::vector<RecordedRequest> requests(const std::string& method) const {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest& r : requestsTo("/api/users/42")) {
            if (r.method == method) out.push_back(r);
        }
        return out;
    }

    // Changes the password and returns the address that update sent.
    std::string addressSentByTheNextUpdate() {
        const int before = recorder.count("didUpdateUser");
        api()->updateUserPassword("pw-SECRET-next");
        if (!pumpUntilCall("didUpdateUser", before + 1)) return "<no answer>";
        const std::vector<RecordedRequest> puts = requests("PUT");
        const rapidjson::Document body = TestBackend::parseJson(puts.empty() ? "" : puts.back().body);
        if (!body.IsObject() || !body.HasMember("email") || !body["email"].IsString()) return "<none>";
        return body["email"].GetString();
    }

    std::mutex mutex;
    std::string emailOnServer;
    int chipsOnServer = 0;
};

TEST_F(ProfileFollowsTheBackEndTest, AProfileAnswerOlderThanAConfirmedChangeDoesNotUndoIt) {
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
             EXPECT_EQ(addressSentByTheNextUpdate(), "new@x.io");
             std::lock_guard<std::mutex> lock(mutex);
             EXPECT_EQ(emailOnServer, "new@x.io");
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
        startOver();
        if (HasFatalFailure()) return;
        // The first profile answer is made when it is asked for and reaches the client when the
        // test lets it go; every later one is made and sent at once.
        auto slowProfile = std::make_shared<testbackend::AnswerGate>();
        backend.on("GET", "/api/users/42", ScriptedAnswer::computed([this, slowProfile](const RecordedRequest&) {
                       return ScriptedAnswer::json(200, profileBody()).heldBy(slowProfile);
                   }));
        backend.on("GET", "/api/users/42", profile().always());
        backend.on("PUT", "/api/users/42", update(true, ScriptedAnswer::noBody(204)).always());
        backend.on("POST", "/api/users/42/purchases/5", ScriptedAnswer::computed([this](const RecordedRequest&) {
                       std::lock_guard<std::mutex> lock(mutex);
                       chipsOnServer -= 90;
                       return ScriptedAnswer::json(200, "{}");
                   }));

        api()->getUserInfo();
        ASSERT_TRUE(pumpUntil([this] { return requests("GET").size() == 1; }));
        c.change(api());
        ASSERT_TRUE(pumpUntilCall(c.confirmedBy));
        slowProfile->open();
        settle(400ms);
        c.check();
    }
}

TEST_F(ProfileFollowsTheBackEndTest, AnUpdateThatMayHaveBeenTakenBringsTheProfileTheBackEndHolds) {
    struct Case {
        const char* name;
        bool takes;  // the back end takes the address before it answers
        ScriptedAnswer answer;
    };
    const Case cases[] = {
        {"200", true, ScriptedAnswer::json(200, "{}")},
        {"202", true, ScriptedAnswer::noBody(202)},
        {"500 after the change", true, ScriptedAnswer::json(500, "{}")},
        {"lost after the change", true, ScriptedAnswer::drop()},
        {"422 refused", false, ScriptedAnswer::json(422, TestBackend::errorBody("email", "Taken"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        if (HasFatalFailure()) return;
        backend.on("PUT", "/api/users/42", update(c.takes, c.answer));
        backend.on("PUT", "/api/users/42", update(true, ScriptedAnswer::noBody(204)).always());
        backend.on("GET", "/api/users/42", profile().always());

        api()->updateUserEmail("new@x.io");
        ASSERT_TRUE(pumpUntilCall("didUpdateUser"));
        settle(300ms);
        EXPECT_FALSE(recorder.last("didUpdateUser")->success);
        EXPECT_EQ(requests("GET").size(), c.takes ? 1u : 0u);
        const std::string expected = c.takes ? "new@x.io" : "old@x.io";
        EXPECT_EQ(engine::valueForKey(api()->getUser(), "email").asString(), expected);
        EXPECT_EQ(addressSentByTheNextUpdate(), expected);
    }
}

}  // namespace
