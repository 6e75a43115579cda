// The client without a back-end address (the shipped settings name none): it says once that
// the game runs offline, sends nothing, and every caller still hears its failure.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ClientTestSupport.h"
#include "Constants.h"
#include "GameConfig.h"
#include "UserInfo.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"

namespace clienttest {
namespace {

// The callbacks the shared recorder does not keep.
class OtherCallbacks : public ApiManagerDelegate {
public:
    void didResetPassword(bool success) override { calls.push_back(std::string("didResetPassword ") + flag(success)); }
    void didUpdateGame(engine::network::HttpResponse*, bool success) override {
        calls.push_back(std::string("didUpdateGame ") + flag(success));
    }
    void didCreateGame(engine::network::HttpResponse*, bool success, const engine::ValueMap&) override {
        calls.push_back(std::string("didCreateGame ") + flag(success));
    }
    void didBuyProduct(const char*, bool success) override { calls.push_back(std::string("didBuyProduct ") + flag(success)); }
    // Spells the outcome as heard() does for the shared recorder, so calls from both sources can
    // be compared as plain strings in one list.
    static const char* flag(bool success) { return success ? "ok" : "failed"; }
    std::vector<std::string> calls;
};

class OfflineTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        ASSERT_TRUE(GameConfig::getInstance()->loadFromString("{\"placeholderEmailDomain\": \"users.invalid\"}",
                                                              "offline test"));
        // An ASSERT that fails in SetUp() makes GoogleTest skip the test body, so none of the
        // calls below is made when a base address is set.
        ASSERT_STREQ(kBaseApiUrl, "");
        // Signed in, so the lists that wait for a user id are asked for too.
        signIn("access", "refresh", 42);
        // Registers the address of a fixture member, so TearDown() has to remove it before the
        // fixture is destroyed.
        api()->addDelegate(&others);
        // Anything handed to the HTTP client is seen here, whatever its address.
        engine::network::HttpClient::setResponder([this](const engine::network::HttpRequest& request, long& code,
                                                         std::string&) {
            // Only the tag is kept, which is enough to name the offending call. Status 0 stands
            // for no HTTP answer at all, so a request that does get here still ends as a failure.
            sent.push_back(request.getTag());
            code = 0;
        });
    }
    void TearDown() override {
        // The responder captured `this`, and the static hook would otherwise outlive the fixture
        // it points to.
        engine::network::HttpClient::setResponder(nullptr);
        api()->removeDelegate(&others);
        ClientTest::TearDown();
    }

    // What the recorder and the other callbacks heard, as "name ok|failed" lines.
    std::vector<std::string> heard() const {
        std::vector<std::string> lines;
        for (const DelegateCall& call : recorder.calls) {
            // These two are listed by name alone, so the products case expects "didParseProducts"
            // and not "didParseProducts failed".
            if (call.name == "didParseProducts" || call.name == "didLogOut") {
                lines.push_back(call.name);
            } else {
                lines.push_back(call.name + (call.success ? " ok" : " failed"));
            }
        }
        // The recorder's calls come first and the others after them, whatever order they arrived
        // in. That is enough here because no case expects more than one line.
        lines.insert(lines.end(), others.calls.begin(), others.calls.end());
        return lines;
    }

    // Counts lines, not occurrences: a line that holds the text twice counts once.
    size_t linesContaining(const std::string& text) const {
        const std::vector<std::string> lines = logLines();
        return static_cast<size_t>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }

    OtherCallbacks others;
    // Not cleared between the cases, so the check at the end of the test covers all of them.
    std::vector<std::string> sent;
};

struct OfflineCall {
    const char* name;
    std::function<void(ApiManager*)> call;
    // The exact lines expected from heard(); an empty list means that no recorded callback may
    // come.
    std::vector<std::string> heard;
};

TEST_F(OfflineTest, EveryCallFailsToItsCallerWithoutBeingSentAndTheLogSaysOfflineOnce) {
    UserInfo info;
    info.username = "penny";
    info.password = "secret99";
    const OfflineCall cases[] = {
        {"log-in", [](ApiManager* a) { a->loginUser("penny", "secret99"); }, {"didLoginUser failed"}},
        {"registration", [info](ApiManager* a) { a->createUser(info); }, {"didCreateUser failed"}},
        {"password recovery", [](ApiManager* a) { a->resetUserPassword("p@example.com"); },
         {"didResetPassword failed"}},
        {"products", [](ApiManager* a) { a->getProducts(1, true); }, {"didParseProducts"}},
        {"leaderboard", [](ApiManager* a) { a->getRanking(1, true); }, {}},
        {"games", [](ApiManager* a) { a->getGames(1, true); }, {}},
        {"profile update", [info](ApiManager* a) { a->updateUser(info, ""); }, {"didUpdateUser failed"}},
        {"result of an answered game", [](ApiManager* a) { a->updateGame(77, 12000, "completed", 0, ""); },
         {"didUpdateGame failed"}},
        {"result of a new game", [](ApiManager* a) { a->createGame("Math", 1, 12000, 0, "", -1); },
         {"didCreateGame failed"}},
        {"chip purchase", [](ApiManager* a) { a->buyProduct("coin_gold", "3"); }, {"didBuyProduct failed"}},
    };
    for (const OfflineCall& c : cases) {
        SCOPED_TRACE(c.name);
        // Both recorders are emptied so that a case is compared with its own callbacks only.
        recorder.calls.clear();
        others.calls.clear();
        c.call(api());
        EXPECT_TRUE(heard().empty()) << "the failure comes on a later frame, as an answer would";
        settle(std::chrono::milliseconds(100));
        // The whole list is compared, so a failure reported twice, or an extra callback, fails the
        // case as a missing one does.
        EXPECT_EQ(heard(), c.heard);
    }
    // GoogleTest evaluates the streamed message only when the check fails, so front() is never
    // called on an empty vector.
    EXPECT_TRUE(sent.empty()) << sent.front();
    EXPECT_EQ(linesContaining("failed: only http"), 0u);
    // Checked after the loop: ten calls in a row must leave one such line, not ten.
    EXPECT_EQ(linesContaining("runs offline"), 1u);
}

}  // namespace
}  // namespace clienttest
