/*
 * Checks the session state kept by the GameManager singleton and the lookup of achievements by id,
 * including the stored flag that says one was achieved. The singleton lives as long as the test
 * program, so both GameManager tests end with a reset. The achievement tests compare objects and
 * static lookups with one table of literals, then follow the flag through a temporary folder by
 * dropping the settings held in memory and reading them again.
 */
#include <gtest/gtest.h>

#include <string>

#include "Achievement.h"
#include "AppTestSupport.h"
#include "Constants.h"
#include "GameManager.h"

namespace {

// Runs before and after the fields are changed, so a field that reset() forgets fails in the
// second run. Both ids go back to -1, not 0, and the level starts at 1.
void expectResetState(const GameManager* game) {
    EXPECT_EQ(game->getGameMode(), GameModeSingle);
    EXPECT_EQ(game->getWorld(), "");
    EXPECT_DOUBLE_EQ(game->getGameId(), -1.0);
    EXPECT_EQ(game->getLevel(), 1);
    EXPECT_EQ(game->getRematchId(), -1);
    EXPECT_FALSE(game->isFinalPlayer());
    EXPECT_TRUE(game->getOpponent().empty());
    EXPECT_TRUE(game->getMe().empty());
}

TEST(GameManagerTest, ResetRestoresEveryField) {
    GameManager* game = GameManager::getInstance();
    // The singleton may still hold what an earlier test left in it, so the defaults are only
    // certain after a reset.
    game->reset();
    expectResetState(game);

    engine::ValueMap opponent{{"username", engine::Value("rival")}, {"score", engine::Value(12000.0)}};
    engine::ValueMap me{{"username", engine::Value("me")}};
    game->setGameMode(GameModeVersus);
    game->setWorld("Science");
    // Too large for 32 bits, so the id would come back changed if it passed through an int. It
    // lies below 2^53, so a double holds it exactly.
    game->setGameId(1234567890123.0);
    game->setLevel(4);
    game->setRematchId(77);
    game->setFinalPlayer(true);
    game->setOpponent(opponent);
    game->setMe(me);
    EXPECT_EQ(game->getGameMode(), GameModeVersus);
    EXPECT_EQ(game->getWorld(), "Science");
    EXPECT_DOUBLE_EQ(game->getGameId(), 1234567890123.0);
    EXPECT_EQ(game->getLevel(), 4);
    EXPECT_EQ(game->getRematchId(), 77);
    EXPECT_TRUE(game->isFinalPlayer());
    EXPECT_EQ(game->getOpponent().at("username").asString(), "rival");
    EXPECT_EQ(game->getMe().at("username").asString(), "me");

    // The manager keeps copies: changing the caller's maps changes nothing.
    opponent["username"] = engine::Value("changed");
    EXPECT_EQ(game->getOpponent().at("username").asString(), "rival");

    game->reset();
    expectResetState(game);
    // reset() clears the object in place: a pointer fetched earlier is still the current instance.
    EXPECT_EQ(GameManager::getInstance(), game);
}

TEST(GameManagerTest, ANullWorldIsEmpty) {
    GameManager* game = GameManager::getInstance();
    // A non-empty world comes first, so the empty result shows that null overwrites the old value
    // and is not just ignored.
    game->setWorld("Math");
    game->setWorld(nullptr);
    EXPECT_EQ(game->getWorld(), "");
    game->reset();
}

TEST(AchievementTest, TheFixedTable) {
    struct Row {
        const char* id;
        const char* name;
        const char* info;
        int chips;
        const char* icon;
    };
    const Row rows[] = {
        {kAchievSuperStar, "Pennivo star collector", "Collect all stars 5 times in a row", 10,
         "images/ui/badges/achievement/img_ach_star.png"},
        {kAchievNoCoinTouch, "Sharp shooter", "Complete level without touching coins", 2,
         "images/ui/badges/achievement/img_ach_touch.png"},
        {kAchievNoFallOff, "No fall", "Complete level without falling off", 1,
         "images/ui/badges/achievement/img_ach_fall.png"},
        {kAchievWorldNoCoinTouch, "Super sharp shooter", "Complete world without touching coins", 5,
         "images/ui/badges/achievement/img_ach_touch.png"},
        {kAchievNoRetry, "No retry", "Complete level without a retry", 5,
         "images/ui/badges/achievement/img_ach_touch.png"},
        {"com.quorvane.unknown", "", "", 0, "images/ui/placeholder_shop.png"},
        {"", "", "", 0, "images/ui/placeholder_shop.png"},
        // Compared byte for byte: a prefix or another case is another id.
        {"com.quorvane.superstar2", "", "", 0, "images/ui/placeholder_shop.png"},
        {"COM.QUORVANE.NORETRY", "", "", 0, "images/ui/placeholder_shop.png"},
    };
    // The object and the static lookups must agree on each row. An unknown id gives empty texts, 0
    // chips and the placeholder icon, yet the object still returns the id it was given.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        Achievement achievement(row.id);
        EXPECT_EQ(achievement.getId(), row.id);
        EXPECT_EQ(achievement.getName(), row.name);
        EXPECT_EQ(achievement.getInfo(), row.info);
        EXPECT_EQ(achievement.getChipsValue(), row.chips);
        EXPECT_EQ(achievement.getIconFileName(), row.icon);
        EXPECT_EQ(Achievement::getAchievementName(row.id), row.name);
        EXPECT_EQ(Achievement::getAchievementInfo(row.id), row.info);
        EXPECT_EQ(Achievement::getAchievementChips(row.id), row.chips);
        EXPECT_EQ(Achievement::getAchievementIcon(row.id), row.icon);
    }
    EXPECT_EQ(Achievement::getAchievementChips(nullptr), 0);
    EXPECT_EQ(Achievement(nullptr).getId(), "");
}

TEST(AchievementTest, AchievedSurvivesARestart) {
    testsupport::TempDir dir{"app"};
    ASSERT_FALSE(dir.folder().empty());
    // Set before the settings are dropped, so that they are loaded again from the new folder.
    engine::FileUtils::getInstance()->setWritablePath(dir.folder());
    engine::UserDefault::resetForTests();

    Achievement noFall(kAchievNoFallOff);
    EXPECT_FALSE(noFall.isAchieved());
    noFall.achieve();
    EXPECT_TRUE(noFall.isAchieved());
    // The flag belongs to one id: achieving one leaves another alone.
    EXPECT_FALSE(Achievement(kAchievNoRetry).isAchieved());

    // Flushed at once: the settings read from disk hold it, under the id itself.
    engine::UserDefault::resetForTests();
    // A new object after the settings were dropped, so the answer can't come from memory.
    EXPECT_TRUE(Achievement(kAchievNoFallOff).isAchieved());
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("com.quorvane.nofalloff", false));
    engine::UserDefault::resetForTests();
}

}  // namespace
