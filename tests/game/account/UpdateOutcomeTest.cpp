// A profile update the back end may have taken although its answer was no 204: another
// success (200, 202), a server fault after the change, or a lost answer. The screen still hears
// a failure, but the profile follows what the back end holds, so the next update does not send
// the old address back. Only a refusal (4xx) leaves everything as it was.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "AccountTestSupport.h"
#include "rapidjson/document.h"

using namespace accounttest;
using namespace std::chrono_literals;
using testbackend::RecordedRequest;
using testbackend::ScriptedAnswer;
using testbackend::TestBackend;

namespace {

class UpdateOutcomeTest : public AccountTest {
protected:
    std::vector<RecordedRequest> requests(const std::string& method) const {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest& r : requestsTo("/api/users/42")) {
            if (r.method == method) out.push_back(r);
        }
        return out;
    }

    std::mutex mutex;
    std::string emailOnServer;
};

TEST_F(UpdateOutcomeTest, AnUpdateThatMayHaveBeenTakenBringsTheProfileTheBackEndHolds) {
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
        engine::ValueMap cached;
        cached["username"] = engine::Value("annie");
        cached["email"] = engine::Value("old@x.io");
        signIn("acc-SECRET-u", "ref-SECRET-u", 42, cached);
        backend.clearScript();
        backend.clearRequests();
        recorder.calls.clear();
        {
            std::lock_guard<std::mutex> lock(mutex);
            emailOnServer = "old@x.io";
        }
        const bool takes = c.takes;
        const ScriptedAnswer answer = c.answer;
        backend.on("PUT", "/api/users/42", ScriptedAnswer::computed([this, takes, answer](const RecordedRequest& request) {
                       const rapidjson::Document body = TestBackend::parseJson(request.body);
                       std::lock_guard<std::mutex> lock(mutex);
                       if (takes && body.IsObject() && body.HasMember("email") && body["email"].IsString()) {
                           emailOnServer = body["email"].GetString();
                       }
                       return answer;
                   }));
        backend.on("PUT", "/api/users/42", ScriptedAnswer::noBody(204).always());
        backend.on("GET", "/api/users/42", ScriptedAnswer::computed([this](const RecordedRequest&) {
                       std::lock_guard<std::mutex> lock(mutex);
                       return ScriptedAnswer::json(200, "{\"username\": \"annie\", \"email\": " +
                                                            TestBackend::jsonString(emailOnServer) + "}");
                   }).always());

        api()->updateUserEmail("new@x.io");
        ASSERT_TRUE(pumpUntilCall("didUpdateUser"));
        settle(300ms);
        EXPECT_FALSE(recorder.last("didUpdateUser")->success);
        EXPECT_EQ(requests("GET").size(), c.takes ? 1u : 0u);
        const std::string expected = c.takes ? "new@x.io" : "old@x.io";
        EXPECT_EQ(engine::valueForKey(api()->getUser(), "email").asString(), expected);

        // The next update sends the address the back end holds.
        api()->updateUserPassword("pw-SECRET-next");
        ASSERT_TRUE(pumpUntilCall("didUpdateUser", 2));
        const std::vector<RecordedRequest> puts = requests("PUT");
        ASSERT_EQ(puts.size(), 2u);
        const rapidjson::Document body = TestBackend::parseJson(puts[1].body);
        ASSERT_TRUE(body.IsObject());
        EXPECT_EQ(std::string(body["email"].GetString()), expected);
    }
}

}  // namespace
