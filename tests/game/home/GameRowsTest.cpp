// The rows of the home screen's list: the state line, the chips of a won game, the flag and
// the avatar of the other player, recycling, and taps on rows.

#include "HomeTestSupport.h"
#include "Helpers/UrlSprite.h"
#include "GameManager.h"
#include "Scenes/GameScene.h"
#include "Scenes/Layers/GameOverViewLayer.h"
#include "Scenes/StartScene.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TableViewCell.h"

namespace hometest {
namespace {

// The signed-in player with a score of -1, which these fixtures give to the challenged side of a
// game that was not completed.
const std::string kMe = playerJson(kUserId, "me", -1);

// Builds a home screen off stage over the cache file, selects `tab` and returns it retained.
StartScene* homeOnTab(int tab) {
    // The tests that call this pair the retain with a home->release() at their end.
    StartScene* home = StartScene::create();
    if (!home) return nullptr;
    home->retain();
    // The tab's own menu item is the sender, so the selection runs through the same handler as a
    // tap on the tab.
    home->didClickTab(home->getTabMenu()->getChildByTag(tab));
    return home;
}

// Null for a missing node, a missing child or a child that is no label, so a caller can assert on
// one pointer.
engine::Label* childLabel(engine::Node* node, const std::string& name) {
    return node ? dynamic_cast<engine::Label*>(node->getChildByName(name)) : nullptr;
}

TEST_F(HomeTest, PastRowsTellTheOutcomeAndTheChipsWon) {
    struct Case {
        const char* what;
        std::string game;
        std::string stateLine;  // "" = no state line shown
        std::string chips;      // "" = no chips shown
        std::string name;
    };
    const Case cases[] = {
        {"won by 1200", gameJson(1, "completed", "math", 0, playerJson(kUserId, "me", 2000), playerJson(5, "ann", 800)),
         "WON IN MATH CLASS", "YOU WON 2", "ann"},
        {"won by 499", gameJson(2, "completed", "Art", 0, playerJson(5, "ann", 501), playerJson(kUserId, "me", 1000)),
         "WON IN ART CLASS", "YOU WON 0", "ann"},
        {"lost", gameJson(3, "completed", "Art", 0, playerJson(kUserId, "me", 100), playerJson(5, "ann", 800)),
         "LOST IN ART CLASS", "", "ann"},
        {"draw", gameJson(4, "completed", "Science", 0, playerJson(kUserId, "me", 800), playerJson(5, "ann", 800)),
         "DRAW IN SCIENCE CLASS", "", "ann"},
        {"rejected by me", gameJson(5, "rejected", "Science", 0, playerJson(5, "ann", 900), kMe), "REJECTED BY ME", "", "ann"},
        {"expired, I challenged", gameJson(6, "expired", "Science", 0, playerJson(kUserId, "me", 900), playerJson(5, "dave", -1)),
         "REJECTED BY DAVE", "", "dave"},
        {"rejected by the other", gameJson(7, "rejected", "Math", 0, playerJson(kUserId, "me", 900), playerJson(5, "Eve", -1)),
         "REJECTED BY EVE", "", "Eve"},
        {"no world", gameJson(8, "completed", "", 0, playerJson(kUserId, "me", 1600), playerJson(5, "ann", 600)), "",
         "YOU WON 2", "ann"},
        // The outcome is the result popup's: a side without a result is still to play.
        {"the other has not played", gameJson(9, "completed", "Art", 0, playerJson(kUserId, "me", 14000), playerJson(5, "ann", -1)),
         "WAITING FOR OPPONENT IN ART CLASS", "", "ann"},
        {"my side has no score", gameJson(10, "completed", "Math", 0, playerJson(5, "ann", 900),
                                            "{\"id\": 42, \"username\": \"me\"}"),
         "WAITING FOR OPPONENT IN MATH CLASS", "", "ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeGameList({}, {}, {c.game});
        StartScene* home = homeOnTab(StartScene::kTabPast);
        ASSERT_NE(home, nullptr);
        engine::TableViewCell* cell = row(home, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(labelText(cell, "nameLbl"), c.name);
        engine::Label* state = childLabel(cell, "worldLbl");
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->isVisible(), !c.stateLine.empty());
        if (!c.stateLine.empty()) {
            EXPECT_EQ(state->getString(), c.stateLine);
        }
        engine::Menu* menu = buttons(cell);
        ASSERT_NE(menu, nullptr);
        engine::Node* chips = menu->getChildByName("chipsItem");
        EXPECT_EQ(chips != nullptr, !c.chips.empty());
        if (chips) {
            EXPECT_EQ(labelText(chips, "chipsLbl"), c.chips);
            EXPECT_EQ(chips->getTag(), 1);
            // The text stands left of the chips icon.
            EXPECT_LT(childLabel(chips, "chipsLbl")->getPositionX(), chips->getContentSize().width);
        }
        home->release();
    }
}

TEST_F(HomeTest, ARowsAvatarStaysBetweenItsDividers) {
    writeGameList({}, {}, {gameJson(1, "completed", "Math", 0, playerJson(kUserId, "me", 2000), playerJson(5, "ann", 800, "826"))});
    StartScene* home = homeOnTab(StartScene::kTabPast);
    ASSERT_NE(home, nullptr);
    engine::TableViewCell* cell = row(home, 0);
    ASSERT_NE(cell, nullptr);
    engine::Node* border = nullptr;
    for (engine::Node* child : cell->getChildren()) {
        if (child->getLocalZOrder() == 10 && dynamic_cast<engine::Sprite*>(child)) border = child;
    }
    ASSERT_NE(border, nullptr);
    const float half = 0.5f * border->getContentSize().height * border->getScaleY();
    EXPECT_GE(border->getPositionY() - half, 0.f);
    EXPECT_LE(border->getPositionY() + half, 60.f);
    home->release();
}

TEST_F(HomeTest, TheFlagShowsOnlyForAKnownCountry) {
    struct Case {
        const char* country;
        bool flag;
    };
    // The last case has a country code but no flag for it, so a test for an empty code would not
    // be enough.
    const Case cases[] = {{"826", true}, {"", false}, {"999", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        writeGameList({gameJson(1, "created", "Math", 0, playerJson(5, "ann", 100, c.country, "http://127.0.0.1:1/a.png"), kMe)},
                      {}, {});
        StartScene* home = homeOnTab(StartScene::kTabInvites);
        ASSERT_NE(home, nullptr);
        engine::TableViewCell* cell = row(home, 0);
        ASSERT_NE(cell, nullptr);
        engine::Node* flag = cell->getChildByName("flagNode");
        // The flag node, its clip node and its sprite exist in all three cases; the country
        // decides just the visibility. That lets a reused row show or hide its flag without being
        // rebuilt.
        ASSERT_NE(flag, nullptr);
        EXPECT_EQ(flag->isVisible(), c.flag);
        ASSERT_NE(flag->getChildByName("flagClipNode"), nullptr);
        EXPECT_NE(flag->getChildByName("flagClipNode")->getChildByName("flagSprite"), nullptr);
        auto* avatar = dynamic_cast<UrlSprite*>(cell->getChildByName("avatarClippingNode")->getChildByName("profUrlSprite"));
        ASSERT_NE(avatar, nullptr);
        EXPECT_EQ(avatar->getUrl(), "http://127.0.0.1:1/a.png");
        home->release();
    }
}

TEST_F(HomeTest, RecycledRowsTakeTheNewPlayersPictureAndText) {
    // The two rows differ in name, world, flag, picture and buttons, so anything carried over from
    // the first would show in the second.
    writeGameList({gameJson(1, "created", "Math", 0, playerJson(5, "ann", 100, "826", "http://127.0.0.1:1/ann.png"), kMe)},
                  {gameJson(2, "created", "Art", 0, playerJson(kUserId, "me", 100), playerJson(6, "bob", -1, "", "http://127.0.0.1:1/bob.png"))},
                  {});
    StartScene* home = homeOnTab(StartScene::kTabInvites);
    ASSERT_NE(home, nullptr);
    engine::TableViewCell* first = row(home, 0);
    ASSERT_NE(first, nullptr);
    home->didClickTab(home->getTabMenu()->getChildByTag(StartScene::kTabCurrent));
    engine::TableViewCell* cell = row(home, 0);
    // An ASSERT, because with a different cell the checks below would look at a new row and prove
    // nothing about leftovers.
    ASSERT_EQ(cell, first);  // the same row, refreshed
    EXPECT_EQ(labelText(cell, "nameLbl"), "bob");
    EXPECT_EQ(labelText(cell, "worldLbl"), "PLAYING ART CLASS");
    // The first player's flag was showing in this cell, and the second has no country, so it must
    // be hidden again.
    EXPECT_FALSE(cell->getChildByName("flagNode")->isVisible());
    auto* avatar = dynamic_cast<UrlSprite*>(cell->getChildByName("avatarClippingNode")->getChildByName("profUrlSprite"));
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->getUrl(), "http://127.0.0.1:1/bob.png");
    // PLAY and DECLINE belonged to the invitation; the menu stays, but a current game has no
    // buttons in it.
    EXPECT_EQ(buttons(cell)->getChildrenCount(), 0u);
    // Exactly one button menu per row, however often it is rebuilt.
    size_t menus = 0;
    // Each comparison adds 0 or 1. Counting the children finds a second menu that a lookup by
    // name, which returns one node, would not reveal.
    for (engine::Node* child : cell->getChildren()) menus += child->getName() == "btnMenu";
    EXPECT_EQ(menus, 1u);
    home->release();
}

// Button tags count from 1, so row 0 carries 1 and row 1 carries 2. A handler has to take 1 off to
// get back to the index in the list.
TEST_F(HomeTest, InvitationRowsCarryTheirIndexInTheButtonTags) {
    writeGameList({gameJson(1, "created", "Math", 0, playerJson(5, "ann", 100), kMe),
                   gameJson(2, "created", "Art", 3, playerJson(6, "bob", 100), kMe)},
                  {}, {});
    StartScene* home = homeOnTab(StartScene::kTabInvites);
    ASSERT_NE(home, nullptr);
    for (long idx : {0L, 1L}) {
        engine::Menu* menu = buttons(row(home, idx));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getChildByName("playButton")->getTag(), idx + 1);
        EXPECT_EQ(menu->getChildByName("declineButton")->getTag(), idx + 1);
    }
    EXPECT_EQ(labelText(row(home, 1), "worldLbl"), "WANTS TO PLAY ART CLASS");
    home->release();
}

// A name of any length from the back end (and so from the cache the screen starts from) is
// cut to the room before the row's buttons; the screen is built and its rows work.
TEST_F(HomeTest, AHugeNameIsCutBeforeTheButtonsAndTheRowStillPlays) {
    const std::string huge(200000, 'W');
    writeGameList({gameJson(1, "created", "Math", 0, playerJson(5, huge, 100), kMe)}, {},
                  {gameJson(2, "completed", "Math", 0, playerJson(kUserId, "me", 12000), playerJson(6, huge, 100))});
    StartScene* home = showHome();
    ASSERT_NE(home, nullptr);
    engine::TableViewCell* invitation = row(home, 0);
    const std::string shown = labelText(invitation, "nameLbl");
    ASSERT_GT(shown.size(), 3u);
    EXPECT_LT(shown.size(), 200u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
    engine::Menu* menu = buttons(invitation);
    ASSERT_NE(menu, nullptr);
    auto* play = dynamic_cast<engine::MenuItem*>(menu->getChildByName("playButton"));
    ASSERT_NE(play, nullptr);

    ASSERT_TRUE(tapTab(home, StartScene::kTabPast));
    const std::string past = labelText(row(home, 0), "nameLbl");
    EXPECT_LT(past.size(), 200u);
    ASSERT_TRUE(tapTab(home, StartScene::kTabInvites));

    ASSERT_TRUE(ui.tap(dynamic_cast<engine::MenuItem*>(buttons(row(home, 0))->getChildByName("playButton"))));
    frames.advance(0.5f);
    EXPECT_NE(dynamic_cast<GameScene*>(runningRoot()), nullptr);
    EXPECT_EQ(engine::valueForKey(GameManager::getInstance()->getOpponent(), "username").asString(), huge);
}

TEST_F(HomeTest, AHugeWorldNameIsCutBeforeTheRowsButtons) {
    const std::string huge(5000, 'W');
    writeGameList({gameJson(1, "created", huge, 0, playerJson(5, "ann", 100), kMe)},
                  {gameJson(2, "created", huge, 0, playerJson(kUserId, "me", 100), playerJson(6, "bob", -1))}, {});
    StartScene* home = showHome();
    ASSERT_NE(home, nullptr);
    for (int tab : {StartScene::kTabInvites, StartScene::kTabCurrent}) {
        SCOPED_TRACE(tab);
        ASSERT_TRUE(tapTab(home, tab));
        engine::TableViewCell* cell = row(home, 0);
        engine::Label* world = childLabel(cell, "worldLbl");
        ASSERT_NE(world, nullptr);
        const std::string shown = world->getString();
        ASSERT_GT(shown.size(), 3u);
        EXPECT_LT(shown.size(), 200u);
        EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
        // The line ends inside the row and left of every button the row has.
        const float lineEnd = world->getPositionX() + world->getContentSize().width * world->getScaleX() *
                                                          (1.f - world->getAnchorPoint().x);
        engine::Menu* menu = buttons(cell);
        ASSERT_NE(menu, nullptr);
        EXPECT_LE(lineEnd, engine::Director::getInstance()->getVisibleSize().width);
        for (engine::Node* item : menu->getChildren()) {
            const float left = menu->getPositionX() + item->getPositionX() -
                               item->getAnchorPoint().x * item->getContentSize().width * item->getScaleX();
            EXPECT_LE(lineEnd, left);
        }
    }
}

TEST_F(HomeTest, OnlyPastRowsReactToATap) {
    writeGameList({gameJson(1, "created", "Math", 0, playerJson(5, "ann", 100), kMe)},
                  {gameJson(2, "created", "Art", 0, playerJson(kUserId, "me", 100), playerJson(6, "bob", -1))},
                  {gameJson(3, "completed", "Art", 0, playerJson(kUserId, "me", 100), playerJson(6, "bob", 50))});
    // This test needs the home screen on stage, because it ends by comparing it with the root of
    // the running scene.
    StartScene* home = showHome();
    ASSERT_NE(home, nullptr);
    // Counts the game-over layers directly under the home screen, afresh on each call, so it can
    // be asked after each tap.
    auto popups = [home] {
        size_t count = 0;
        for (engine::Node* child : home->getChildren()) count += dynamic_cast<GameOverViewLayer*>(child) != nullptr;
        return count;
    };
    for (int tab : {StartScene::kTabInvites, StartScene::kTabCurrent}) {
        SCOPED_TRACE(tab);
        home->didClickTab(home->getTabMenu()->getChildByTag(tab));
        // Calls the table's touch callback directly with the real cell, so the result depends on
        // the selected tab and not on where a finger lands.
        home->tableCellTouched(home->getTableView(), row(home, 0));
        EXPECT_EQ(popups(), 0u);
    }
    home->didClickTab(home->getTabMenu()->getChildByTag(StartScene::kTabPast));
    home->tableCellTouched(home->getTableView(), row(home, 0));
    EXPECT_EQ(popups(), 1u);
    // The popup lies over the home screen and does not replace the scene.
    EXPECT_EQ(runningRoot(), home);
}

TEST_F(HomeTest, TheRowSizeAndCountFollowTheSelectedTab) {
    // The lists hold 1, 0 and 2 games, so a count taken from the wrong tab cannot pass by chance.
    writeGameList({gameJson(1, "created", "Math", 0, playerJson(5, "ann", 100), kMe)}, {},
                  {gameJson(2, "expired", "Math", 0, playerJson(5, "ann", 100), kMe),
                   gameJson(3, "expired", "Art", 0, playerJson(5, "ann", 100), kMe)});
    StartScene* home = homeOnTab(StartScene::kTabInvites);
    ASSERT_NE(home, nullptr);
    CustomTableView* table = home->getTableView();
    EXPECT_EQ(home->numberOfCellsInTableView(table), 1);
    EXPECT_EQ(home->tableCellSizeForIndex(table, 0).height, StartScene::kRowHeight);
    // The height is a constant, but the width follows the table's view, so it has to be read from
    // the table.
    EXPECT_EQ(home->tableCellSizeForIndex(table, 0).width, table->getViewSize().width);
    home->didClickTab(home->getTabMenu()->getChildByTag(StartScene::kTabCurrent));
    EXPECT_EQ(home->numberOfCellsInTableView(table), 0);
    home->didClickTab(home->getTabMenu()->getChildByTag(StartScene::kTabPast));
    EXPECT_EQ(home->numberOfCellsInTableView(table), 2);
    home->release();
}

// With a visible height of 1000 the list starts at 440, drops to 364 with the first banner and to
// 288 with the second. The shares add up with each arrival; they are not applied just once.
TEST_F(HomeTest, EachBannerArrivalTakesItsShareOffTheList) {
    writeGameList({gameJson(1, "created", "Math", 0, playerJson(5, "ann", 100), kMe)}, {}, {});
    StartScene* home = homeOnTab(StartScene::kTabInvites);
    ASSERT_NE(home, nullptr);
    CustomTableView* table = home->getTableView();
    const float visibleHeight = engine::Director::getInstance()->getVisibleSize().height;
    const float start = table->getViewSize().height;
    EXPECT_FLOAT_EQ(start, 0.44f * visibleHeight);
    home->didReceiveBannerAd();
    EXPECT_FLOAT_EQ(table->getViewSize().height, start - 0.076f * visibleHeight);
    // The list also moves up by the share it lost, which leaves the strip below it to the banner.
    EXPECT_FLOAT_EQ(table->getPositionY(), 0.076f * visibleHeight);
    home->didReceiveBannerAd();
    EXPECT_FLOAT_EQ(table->getViewSize().height, start - 2.f * 0.076f * visibleHeight);
    // The row must still be there, with its text, after the table was resized twice.
    EXPECT_EQ(labelText(row(home, 0), "nameLbl"), "ann");
    home->release();
}

}  // namespace
}  // namespace hometest
