// The home screen after the player declines an invitation: the screen and the cache follow the
// games the back end then lists, as they follow any other list. When the back end lists no game
// at all, the declined game is not offered again, now or after a restart; when the back end took
// the decline but its answer never came back as a success (the connection dropped, a server
// fault after the change), the screen still shows what the back end holds.

#include <string>

#include "HomeTestSupport.h"
#include "Helpers/LoadingPopupLayer.h"
#include "Scenes/StartScene.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/TableViewCell.h"

using namespace std::chrono_literals;

namespace hometest {
namespace {

using testbackend::ScriptedAnswer;

TEST_F(HomeTest, DecliningTheLastInvitationLeavesNoGameOnTheScreenOrInTheCache) {
    const std::string invitation = gameJson(7, "created", "Math", 2, playerJson(5, "alice", 900), playerJson(kUserId, "me", -1));
    StartScene* home = declineTheOnlyInvitation(invitation, 7, {}, ScriptedAnswer::noBody(204));
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return requestsTo("GET", "/api/users/42/games").size() >= 2; }));
    // Well inside the spinner's own time-out: the empty list itself takes it down.
    ASSERT_TRUE(pumpUntil([&] { return home->getInvitedGames().empty(); }, 3s));
    frames.advance(0.5f);
    EXPECT_FALSE(home->getLoadingPopup()->isVisible());
    EXPECT_TRUE(home->getNoGamesLabel()->isVisible());
    EXPECT_EQ(row(home, 0), nullptr);

    engine::FileUtils* files = engine::FileUtils::getInstance();
    const engine::ValueMap cache = files->getValueMapFromFile(files->getWritablePath() + "GameList.plist");
    for (const char* group : {"invited", "created", "past"}) {
        EXPECT_TRUE(engine::valueForKey(cache, group).asValueVector().empty()) << group;
    }

    // The next start reads the cache: no invitation comes back.
    backend.clearScript();
    backend.on("GET", "/api/users/42/games.*", ScriptedAnswer::json(500, "{}").always());
    home = showHome();
    ASSERT_NE(home, nullptr);
    settle(300ms);
    EXPECT_TRUE(home->getInvitedGames().empty());
    EXPECT_TRUE(home->getNoGamesLabel()->isVisible());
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
        StartScene* home = declineTheOnlyInvitation(invitation, 7, {rejected}, c.answer);
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return home->getInvitedGames().empty(); }, 3s));
        ASSERT_EQ(home->getPastGames().size(), 1u);
        EXPECT_EQ(engine::valueForKey(home->getPastGames()[0].asValueMap(), "status").asString(), "rejected");
        frames.advance(0.5f);
        EXPECT_FALSE(home->getLoadingPopup()->isVisible());
        EXPECT_EQ(declineButtonOf(row(home, 0)), nullptr);
        // The decline went out once; the games and the chips were asked for after it.
        EXPECT_EQ(requestsTo("PUT", "/api/users/42/games/7").size(), 1u);
        EXPECT_EQ(requestsTo("GET", "/api/users/42").size(), 1u);
    }
}

}  // namespace
}  // namespace hometest
