/*
 * Builds leaderboard rows as value maps or JSON text, prepares the files the screens read, and
 * shows and leaves those screens. A test first signs in with a profile, which is written to disk
 * before the session starts, and may write a ranking cache; only then does it create and show its
 * screen. The text lookup and the check for the home screen read the result from the running
 * scene.
 */
#include "ScreensTestSupport.h"

#include "ChipsCatalogue.h"
#include "Scenes/StartScene.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Label.h"
#include "store/StoreService.h"

namespace screenstest {

engine::ValueMap rankingRow(int id, const std::string& name, int rank, double score, const std::string& country) {
    engine::ValueMap row{{"id", engine::Value(id)}, {"score", engine::Value(score)}};
    if (!name.empty()) row["username"] = engine::Value(name);
    // Rank 0 is kept; a negative one drops the key, which is how tests make an unranked row.
    if (rank >= 0) row["rank"] = engine::Value(rank);
    if (!country.empty()) row["country"] = engine::Value(country);
    return row;
}

std::string rankingJson(int id, const std::string& name, int rank, double score) {
    // std::to_string writes a double with six decimals, so 700.4 is sent as 700.400000. Unlike
    // rankingRow, this writes a negative rank or an empty name as it is.
    return "{\"id\": " + std::to_string(id) + ", \"username\": " + testbackend::TestBackend::jsonString(name) +
           ", \"rank\": " + std::to_string(rank) + ", \"score\": " + std::to_string(score) + ", \"avatar\": \"\"}";
}

// Set in the constructor because GoogleTest calls SetUp afterwards, and the base fixture's SetUp
// has to find it.
ScreensTest::ScreensTest() : GameFixture("ranking") { createWritableDirectory = true; }

void ScreensTest::SetUp() { GameFixture::SetUp(); }

void ScreensTest::startStore() {
    testsupport::ChipsCatalogue assets;
    store::StoreService::getInstance()->startStoreService(&assets);
}

void ScreensTest::signInWithProfile(const engine::ValueMap& profile) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The profile must be on disk before signIn, whose client reads it. A failed write leaves this
    // function before the sign-in.
    ASSERT_TRUE(files->writeValueMapToFile(profile, files->getWritablePath() + "User.plist"));
    signIn(kUserId);
}

void ScreensTest::writeRankingCache(const engine::ValueVector& rows) {
    engine::ValueMap content;
    content["ranking"] = engine::Value(rows);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    ASSERT_TRUE(files->writeValueMapToFile(content, files->getWritablePath() + "LeaderboardList.plist"));
}

std::string ScreensTest::childText(engine::Node* node, const std::string& name) {
    auto* found = node ? dynamic_cast<engine::Label*>(node->getChildByName(name)) : nullptr;
    return found ? found->getString() : "<none>";
}

void ScreensTest::expectTheHomeScreenNext() {
    // The scene change asked for by the key or tap takes effect with the next frame; from then on
    // the transition itself is the running scene.
    frames.step();
    auto* fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getFadeColor(), engine::Color3B(98, 221, 251));
    // Half a second is enough for the fade to end and the home screen to become the running root.
    frames.advance(0.5f);
    EXPECT_NE(dynamic_cast<StartScene*>(runningRoot()), nullptr);
}

void ScreensTest::show(engine::Node* layer) {
    runInScene(layer);
    frames.advance(0.1f);
}

}  // namespace screenstest
