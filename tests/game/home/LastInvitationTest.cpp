// The home screen when the back end's games list becomes empty: the player declines the only
// invitation and the back end then lists no game at all. The screen and the cache follow the
// empty list, as they follow any other; the declined game is not offered again, now or after a
// restart.

#include <atomic>
#include <string>

#include "HomeTestSupport.h"
#include "Helpers/LoadingPopupLayer.h"
#include "Scenes/StartScene.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Label.h"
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

TEST_F(HomeTest, DecliningTheLastInvitationLeavesNoGameOnTheScreenOrInTheCache) {
    const std::string invitation = gameJson(7, "created", "Math", 2, playerJson(5, "alice", 900), playerJson(kUserId, "me", -1));
    writeGameList({invitation}, {}, {});
    std::atomic<bool> declined{false};
    backend.on("PUT", "/api/users/42/games/7", ScriptedAnswer::computed([&](const RecordedRequest&) {
                   declined = true;
                   return ScriptedAnswer::noBody(204);
               }));
    backend.on("GET", "/api/users/42", ScriptedAnswer::json(200, "{\"chips\": \"10\"}").always());
    backend.on("GET", "/api/users/42/games.*", ScriptedAnswer::computed([&](const RecordedRequest&) {
                   return ScriptedAnswer::json(200, declined ? gamesPage({}) : gamesPage({invitation}));
               }).always());
    StartScene* home = showHome();
    ASSERT_NE(home, nullptr);
    settle(400ms);
    ASSERT_EQ(home->getInvitedGames().size(), 1u);

    ASSERT_TRUE(ui.tap(declineOf(row(home, 0))));
    ASSERT_TRUE(pumpUntil([&] { return declined.load(); }));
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

}  // namespace
}  // namespace hometest
