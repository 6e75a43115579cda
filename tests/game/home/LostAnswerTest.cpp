// The home screen after a decline that the back end took but whose answer never came back as a
// success (the connection dropped, a server fault after the change): the screen shows the games
// the back end holds, so the declined invitation is not offered again.

#include <atomic>
#include <string>

#include "HomeTestSupport.h"
#include "Helpers/LoadingPopupLayer.h"
#include "Scenes/StartScene.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/TableViewCell.h"

using namespace std::chrono_literals;

namespace hometest {
namespace {

using testbackend::RecordedRequest;
using testbackend::ScriptedAnswer;

engine::MenuItem* declineOf(engine::TableViewCell* cell) {
    engine::Menu* menu = cell ? dynamic_cast<engine::Menu*>(cell->getChildByName("btnMenu")) : nullptr;
    return menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByName("declineButton")) : nullptr;
}

TEST_F(HomeTest, ADeclineTakenWhoseAnswerWasLostShowsTheGamesTheBackEndHolds) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
    };
    const Case cases[] = {
        {"connection dropped", ScriptedAnswer::drop()},
        {"server fault after the change", ScriptedAnswer::json(500, "{}")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearScript();
        backend.clearRequests();
        const std::string rival = playerJson(5, "alice", 900);
        const std::string invitation = gameJson(7, "created", "Math", 2, rival, playerJson(kUserId, "me", -1));
        const std::string rejected = gameJson(7, "rejected", "Math", 2, rival, playerJson(kUserId, "me", 0));
        writeGameList({invitation}, {}, {});
        std::atomic<bool> declined{false};
        const ScriptedAnswer lost = c.answer;
        backend.on("PUT", "/api/users/42/games/7", ScriptedAnswer::computed([&declined, lost](const RecordedRequest&) {
                       declined = true;
                       return lost;
                   }));
        backend.on("GET", "/api/users/42", ScriptedAnswer::json(200, "{\"chips\": \"10\"}").always());
        backend.on("GET", "/api/users/42/games.*", ScriptedAnswer::computed([&](const RecordedRequest&) {
                       return ScriptedAnswer::json(200, gamesPage({declined ? rejected : invitation}));
                   }).always());
        StartScene* home = showHome();
        ASSERT_NE(home, nullptr);
        settle(400ms);
        ASSERT_EQ(home->getInvitedGames().size(), 1u);

        ASSERT_TRUE(ui.tap(declineOf(row(home, 0))));
        ASSERT_TRUE(pumpUntil([&] { return declined.load(); }));
        ASSERT_TRUE(pumpUntil([&] { return home->getInvitedGames().empty(); }, 3s));
        ASSERT_EQ(home->getPastGames().size(), 1u);
        EXPECT_EQ(engine::valueForKey(home->getPastGames()[0].asValueMap(), "status").asString(), "rejected");
        frames.advance(0.5f);
        EXPECT_FALSE(home->getLoadingPopup()->isVisible());
        EXPECT_EQ(declineOf(row(home, 0)), nullptr);
        // The decline went out once; the games and the chips were asked for after it.
        EXPECT_EQ(requestsTo("PUT", "/api/users/42/games/7").size(), 1u);
        EXPECT_EQ(requestsTo("GET", "/api/users/42").size(), 1u);
    }
}

}  // namespace
}  // namespace hometest
