// The leaderboard: the list from the back end's pages and from the cache, the player's own
// row and panel, the order of the rows, the banner and the way back home.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ApiManager.h"
#include "EngineState.h"
#include "ScreensTestSupport.h"
#include "Scenes/RankingScene.h"
#include "Scenes/StartScene.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TableViewCell.h"

using testbackend::ScriptedAnswer;

namespace screenstest {
namespace {

// The signed-in player's profile in the shape of a leaderboard row. With rank 0 or -1 the tests
// expect no row to be added for the player.
engine::ValueMap profile(int rank, double score, const std::string& name = "me") {
    engine::ValueMap user = rankingRow(kUserId, name, rank, score, "826");
    user["avatar"] = engine::Value("");
    return user;
}

class RankingTest : public ScreensTest {
protected:
    // The rows in the cache are read while the scene is created, so a test that wants them must
    // write the cache before calling this.
    RankingScene* open() {
        RankingScene* ranking = RankingScene::create();
        if (ranking) show(ranking);
        return ranking;
    }
    static engine::TableViewCell* row(RankingScene* ranking, long idx) {
        return ranking->getTableView() ? ranking->getTableView()->cellAtIndex(idx) : nullptr;
    }
    // The names shown by the rows, top to bottom.
    static std::vector<std::string> shownNames(RankingScene* ranking) {
        std::vector<std::string> names;
        // The number before a name is the row's place in the list and not its rank: a player
        // ranked 40 in a list of four shows as "4. me".
        for (long i = 0; i < static_cast<long>(ranking->getEntries().size()); ++i) names.push_back(childText(row(ranking, i), "nameLbl"));
        return names;
    }
    // A row that does not exist counts as unmarked, so a test that expects the marker fails
    // without a crash.
    static bool marked(engine::TableViewCell* cell) {
        engine::Node* you = cell ? cell->getChildByName("youSprite") : nullptr;
        return you && you->isVisible();
    }
    size_t rankingRequests() const {
        size_t count = 0;
        // The path is compared without its query, so each page fetched counts once; the comparison
        // adds 0 or 1.
        for (const auto& request : backend.requests()) count += request.path == "/api/leaderboard";
        return count;
    }
};

TEST_F(RankingTest, ATwoPageAnswerFillsTheListWhenNothingIsCached) {
    signInWithProfile(profile(0, 0));
    // The pattern is a regular expression, hence the escaped question mark. The link to page 2 in
    // the answer is what makes the client ask for it.
    backend.on("GET", "/api/leaderboard\\?p=1",
               ScriptedAnswer::json(200, "{\"data\": [" + rankingJson(5, "ann", 1, 9000) + ", " + rankingJson(kUserId, "me", 2, 8000) +
                                             "], \"_links\": {\"next\": \"/leaderboard?p=2\"}}"));
    backend.on("GET", "/api/leaderboard\\?p=2", ScriptedAnswer::json(200, "{\"data\": [" + rankingJson(6, "bob", 3, 700.4) + "]}"));
    RankingScene* ranking = open();
    ASSERT_NE(ranking, nullptr);
    // The answer needs frames to arrive and none has run since the screen was shown.
    EXPECT_TRUE(ranking->getEntries().empty()) << "nothing shown before the answer";
    ASSERT_TRUE(pumpUntil([&] { return ranking->getEntries().size() == 3; }));
    EXPECT_EQ(rankingRequests(), 2u);
    EXPECT_EQ(shownNames(ranking), (std::vector<std::string>{"1. ann", "2. me", "3. bob"}));
    EXPECT_EQ(childText(row(ranking, 0), "scoreLbl"), "9000");
    // The back end sent 700.4; the row shows it without the fraction.
    EXPECT_EQ(childText(row(ranking, 2), "scoreLbl"), "700");
    // A profile without a rank adds no row of its own; the fetched row is still marked.
    EXPECT_FALSE(marked(row(ranking, 0)));
    EXPECT_TRUE(marked(row(ranking, 1)));
    EXPECT_FALSE(marked(row(ranking, 2)));
    engine::FileUtils* files = engine::FileUtils::getInstance();
    EXPECT_TRUE(files->isFileExist(files->getWritablePath() + "LeaderboardList.plist"));
}

// A last linked page without rows ends the leaderboard: the rows before it are shown and cached.
TEST_F(RankingTest, AnEmptyLastLinkedPageKeepsTheRowsBeforeIt) {
    signInWithProfile(profile(0, 0));
    backend.on("GET", "/api/leaderboard\\?p=1",
               ScriptedAnswer::json(200, "{\"data\": [" + rankingJson(5, "ann", 1, 9000) + ", " + rankingJson(6, "bob", 2, 800) +
                                             "], \"_links\": {\"next\": \"/leaderboard?p=2\"}}"));
    backend.on("GET", "/api/leaderboard\\?p=2", ScriptedAnswer::json(200, R"({"data": [], "_links": {}})"));
    RankingScene* ranking = open();
    ASSERT_NE(ranking, nullptr);
    // Page 1 alone already holds two rows, yet two requests are expected as soon as they show: the
    // rows are handed on when the last page has come, not page by page.
    ASSERT_TRUE(pumpUntil([&] { return ranking->getEntries().size() == 2; }));
    EXPECT_EQ(shownNames(ranking), (std::vector<std::string>{"1. ann", "2. bob"}));
    EXPECT_EQ(rankingRequests(), 2u);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // Reads the file back, to see that the empty page did not overwrite the two rows before it.
    EXPECT_EQ(files->getValueMapFromFile(files->getWritablePath() + "LeaderboardList.plist").at("ranking").asValueVector().size(),
              2u);
}

// The back end's pages can move while they are fetched, so the player's entry may come on two
// of them: the player shows in one row only, marked "YOU", with or without a rank of its own.
TEST_F(RankingTest, ThePlayerShowsOnceWhenTheEntryComesOnTwoPages) {
    struct Case {
        const char* what;
        int profileRank;
        std::vector<std::string> names;
        long mine;
    };
    const Case cases[] = {
        {"ranked: the profile's row", 2, {"1. ann", "2. me", "3. bob"}, 1},
        {"no rank: the first fetched row", 0, {"1. ann", "2. me", "3. bob"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::FileUtils* files = engine::FileUtils::getInstance();
        // A list left by the case before would fill the screen from the file, and no page would be
        // asked for.
        files->removeFile(files->getWritablePath() + "LeaderboardList.plist");
        backend.clearScript();
        signInWithProfile(profile(c.profileRank, 8000));
        // The pages give ann and me, then me and bob: four fetched rows, of which three may be
        // shown.
        backend.on("GET", "/api/leaderboard\\?p=1",
                   ScriptedAnswer::json(200, "{\"data\": [" + rankingJson(5, "ann", 1, 9000) + ", " +
                                                 rankingJson(kUserId, "me", 2, 8000) +
                                                 "], \"_links\": {\"next\": \"/leaderboard?p=2\"}}"));
        backend.on("GET", "/api/leaderboard\\?p=2",
                   ScriptedAnswer::json(200, "{\"data\": [" + rankingJson(kUserId, "me", 2, 8000) + ", " +
                                                 rankingJson(6, "bob", 3, 700) + "]}"));
        RankingScene* ranking = open();
        ASSERT_NE(ranking, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return !ranking->getEntries().empty(); }));
        EXPECT_EQ(shownNames(ranking), c.names);
        // Counting over all rows catches a second marked row, which looking at the expected one
        // would not.
        long marks = 0;
        for (long i = 0; i < static_cast<long>(ranking->getEntries().size()); ++i) {
            if (marked(row(ranking, i))) {
                ++marks;
                EXPECT_EQ(i, c.mine);
            }
        }
        EXPECT_EQ(marks, 1);
    }
}

TEST_F(RankingTest, OfflineTheListComesFromTheCacheAndNothingIsAsked) {
    signInWithProfile(profile(0, 0));
    writeRankingCache({engine::Value(rankingRow(5, "ann", 1, 9000, "826")), engine::Value(rankingRow(6, "bob", 2, 800))});
    // The back end has no leaderboard to give: any request would only be recorded.
    RankingScene* ranking = open();
    ASSERT_NE(ranking, nullptr);
    // That something does not happen cannot be waited for, so the test gives a request 200 ms to
    // turn up.
    pumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(shownNames(ranking), (std::vector<std::string>{"1. ann", "2. bob"}));
    EXPECT_EQ(rankingRequests(), 0u);
    engine::Node* flag = row(ranking, 0)->getChildByName("flagNode");
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(flag->isVisible()) << "826 has a flag";
    EXPECT_FALSE(row(ranking, 1)->getChildByName("flagNode")->isVisible()) << "no country, no flag";
}

TEST_F(RankingTest, ThePlayersOwnRowTakesTheProfilesValuesAndPlace) {
    struct Case {
        const char* what;
        int profileRank;
        std::vector<std::string> names;
        long mine;  // row marked "YOU"
    };
    const Case cases[] = {
        // Inside the fetched rows: the fetched row is replaced and placed by the profile's rank.
        {"inside", 3, {"1. ann", "2. bob", "3. me", "4. cid"}, 2},
        // Outside the fetched pages: appended and sorted by rank, normally last.
        {"outside", 40, {"1. ann", "2. bob", "3. cid", "4. me"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        signInWithProfile(profile(c.profileRank, 5000));
        // Ranks 1, 2 and 4 leave place 3 free for the player in the first case.
        engine::ValueVector rows{engine::Value(rankingRow(5, "ann", 1, 9000)), engine::Value(rankingRow(6, "bob", 2, 8000)),
                                 engine::Value(rankingRow(7, "cid", 4, 6000))};
        // The fetched entry differs from the profile in name, rank and score and stands first, so
        // the result shows that all three come from the profile and that the rows are sorted
        // afterwards: rank 3 puts it between bob and cid.
        if (c.profileRank == 3) rows.insert(rows.begin(), engine::Value(rankingRow(kUserId, "old me", 9, 1)));
        writeRankingCache(rows);
        RankingScene* ranking = RankingScene::create();
        ASSERT_NE(ranking, nullptr);
        // This screen is not put into a scene, so the test holds a reference of its own until the
        // release at the end of the round.
        ranking->retain();
        EXPECT_EQ(shownNames(ranking), c.names);
        for (long i = 0; i < static_cast<long>(c.names.size()); ++i) EXPECT_EQ(marked(row(ranking, i)), i == c.mine) << i;
        EXPECT_EQ(childText(row(ranking, c.mine), "scoreLbl"), "5000");
        engine::Node* panel = ranking->getUserPanel();
        char rankText[32];
        // Unlike the row, the panel shows the profile's rank: in the second case the row says "4.
        // me" and the panel "40. me".
        std::snprintf(rankText, sizeof rankText, "%i. me", c.profileRank);
        EXPECT_EQ(childText(panel, "nameLbl"), rankText);
        EXPECT_EQ(childText(panel, "scoreLbl"), "5000");
        ranking->release();
    }
}

// The world box of `node` (its content size through its full transform).
engine::Rect worldBox(engine::Node* node) {
    // Two opposite corners are enough as long as the node is not rotated. Taking the minimum and
    // the absolute difference keeps the box right when a negative scale swaps the corners.
    const engine::Size size = node->getContentSize();
    const engine::Vec2 a = node->convertToWorldSpace(engine::Vec2::ZERO);
    const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// The avatar's border: the sprite over the avatar at z 10, the largest part of the avatar.
engine::Node* avatarBorder(engine::Node* parent) {
    // Gives the first match, or null when the avatar has no border; the callers check for that.
    for (engine::Node* child : parent->getChildren()) {
        if (child->getLocalZOrder() == 10 && dynamic_cast<engine::Sprite*>(child)) return child;
    }
    return nullptr;
}

TEST_F(RankingTest, AvatarsStayInsideTheirRowsAndThePanelAtBothFrameSizes) {
    struct Frame {
        const char* name;
        float width, height, contentScale;
        const char* resources;
    };
    const Frame frames_[] = {{"720x960", 720.f, 960.f, 1.875f, "resources-iphonehd"},
                             {"1536x2048", 1536.f, 2048.f, 4.f, "resources-ipadhd"}};
    for (const Frame& f : frames_) {
        SCOPED_TRACE(f.name);
        // Frame size, content scale and resource folder belong together and are set before the
        // screen is created. The caches are cleared after them, or images loaded for the last
        // frame size would be used again.
        testEngine.getView()->setFrameSize(f.width, f.height);
        engine::Director::getInstance()->setContentScaleFactor(f.contentScale);
        engine::FileUtils::getInstance()->setSearchResolutionsOrder({f.resources});
        testsupport::clearEngineCaches();
        // Rank 4 is not in the cache, so the player's row is added to the three cached ones and
        // the loop below finds four.
        signInWithProfile(profile(4, 5000));
        writeRankingCache({engine::Value(rankingRow(5, "ann", 1, 9000, "826")), engine::Value(rankingRow(6, "bob", 2, 8000)),
                           engine::Value(rankingRow(7, "cid", 3, 6000, "372"))});
        RankingScene* ranking = open();
        ASSERT_NE(ranking, nullptr);
        frames.step();
        for (long i = 0; i < 4; ++i) {
            engine::TableViewCell* cell = row(ranking, i);
            ASSERT_NE(cell, nullptr) << i;
            engine::Node* border = avatarBorder(cell);
            ASSERT_NE(border, nullptr) << i;
            // The cell's origin is its lower left corner, so this is the row's lower edge in the
            // world; the avatar has to stay within the 60 units above it.
            const float bottom = cell->convertToWorldSpace(engine::Vec2::ZERO).y;
            const engine::Rect avatar = worldBox(border);
            EXPECT_GE(avatar.getMinY(), bottom) << "row " << i << " reaches into the row below";
            EXPECT_LE(avatar.getMaxY(), bottom + 60.f) << "row " << i << " reaches over its divider";
        }
        engine::Node* panel = ranking->getUserPanel();
        engine::Node* background = panel->getChildByName("panelBackground");
        engine::Node* border = avatarBorder(panel);
        ASSERT_NE(background, nullptr);
        ASSERT_NE(border, nullptr);
        const engine::Rect avatar = worldBox(border);
        const engine::Rect box = worldBox(background);
        // The world's y = 0 is the lower edge of the screen, near which the panel stands.
        EXPECT_GE(avatar.getMinY(), 0.f) << "the screen's edge cuts the panel's avatar";
        EXPECT_GE(avatar.getMinY(), box.getMinY());
        EXPECT_LE(avatar.getMaxY(), box.getMaxY());
        // An empty scene takes the screen's place before the next round changes the frame size and
        // clears the caches; the two steps let the change happen.
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        frames.step(2);
    }
}

TEST_F(RankingTest, ThePanelOfAPlayerWithoutARankShowsTheBareName) {
    signInWithProfile(profile(-1, 120));
    writeRankingCache({engine::Value(rankingRow(5, "ann", 1, 9000))});
    RankingScene* ranking = open();
    ASSERT_NE(ranking, nullptr);
    // A rank of -1 is left out of the text, which would otherwise read "-1. me".
    EXPECT_EQ(childText(ranking->getUserPanel(), "nameLbl"), "me");
    EXPECT_EQ(childText(ranking->getUserPanel(), "scoreLbl"), "120");
    // The cached row alone: the player without a rank gets no row.
    EXPECT_EQ(ranking->getEntries().size(), 1u);
}

TEST_F(RankingTest, RowsWithMissingFieldsAreShownWithEmptyTextsAfterTheRankedOnes) {
    signInWithProfile(profile(0, 0));
    // Without an id, a name, a rank or a score, so each text of its row has to come from a
    // default.
    engine::ValueMap bare;  // nothing at all
    engine::ValueMap nameless = rankingRow(8, "", 2, 300);
    writeRankingCache({engine::Value(bare), engine::Value(rankingRow(5, "ann", -1, 100)), engine::Value(nameless),
                       engine::Value(rankingRow(6, "bob", 1, 900))});
    RankingScene* ranking = open();
    ASSERT_NE(ranking, nullptr);
    // Ranked rows first by rank, then the unranked ones in the order of the cache.
    EXPECT_EQ(shownNames(ranking), (std::vector<std::string>{"1. bob", "2. ", "3. ", "4. ann"}));
    // Row 2 is the bare one: ranked bob and the nameless row come first, and it stands before ann
    // in the cache. A score that is not there reads as 0.
    EXPECT_EQ(childText(row(ranking, 2), "scoreLbl"), "0");
    EXPECT_FALSE(row(ranking, 2)->getChildByName("flagNode")->isVisible());
    // An entry without an id must not be taken for the signed-in player's.
    EXPECT_FALSE(marked(row(ranking, 2)));
}

TEST_F(RankingTest, ALongNameAndTheYouMarkerEndBeforeTheScore) {
    const std::string longName = "Maximilian Alexander Featherstonehaugh of Little Snoring";
    // Scores as a player earns them, and numbers no score reaches that a back end may still send.
    const std::pair<double, double> scoreCases[] = {{91000, 90000}, {1e300, -1e308}};
    for (const auto& scores : scoreCases) {
        SCOPED_TRACE(scores.first);
        // The player has the long name too, so row 1 has to fit the name, the marker and the
        // score.
        signInWithProfile(profile(0, 0, longName));
        writeRankingCache({engine::Value(rankingRow(5, longName, 1, scores.first)),
                           engine::Value(rankingRow(kUserId, longName, 2, scores.second))});
        RankingScene* ranking = open();
        ASSERT_NE(ranking, nullptr);
        for (long i : {0L, 1L}) {
            SCOPED_TRACE(i);
            engine::TableViewCell* cell = row(ranking, i);
            auto* name = dynamic_cast<engine::Label*>(cell->getChildByName("nameLbl"));
            auto* score = dynamic_cast<engine::Label*>(cell->getChildByName("scoreLbl"));
            ASSERT_NE(name, nullptr);
            ASSERT_NE(score, nullptr);
            // The score is anchored at its right edge and grows to the left, so its scaled width
            // is subtracted; the name starts at its position and grows to the right.
            const float scoreLeft = score->getPositionX() - score->getContentSize().width * score->getScaleX();
            float end = name->getPositionX() + name->getContentSize().width * name->getScaleX();
            // The marker follows the name, so in the player's row its right edge is what has to
            // stay clear of the score.
            if (marked(cell)) {
                engine::Node* you = cell->getChildByName("youSprite");
                end = you->getPositionX() + you->getContentSize().width;
            }
            EXPECT_LT(end, scoreLeft);
            // The name keeps at least half of the row's width beside the score.
            EXPECT_GT(scoreLeft - name->getPositionX(), 0.5f * score->getPositionX());
        }
        // Without a marked row the branch for the marker above would not have been tested at all.
        EXPECT_TRUE(marked(row(ranking, 1)));
    }
}

// Sorting with a comparison that breaks these rules is undefined behaviour, and the rows come from
// a back end and a file that may hold anything. The test therefore tries every pair and triple of
// eight rows, 512 triples in all, with shared ranks, unranked rows, an empty map and a plain
// number among them.
TEST(CompareScoreTest, IsAStrictWeakOrderingForAnyMixOfRows) {
    std::vector<engine::Value> rows;
    for (int rank : {3, 1, -1, 2, 1, -1}) rows.push_back(engine::Value(rankingRow(1, "x", rank, 0)));
    rows.push_back(engine::Value(engine::ValueMap{}));
    rows.push_back(engine::Value(7));  // not even a map
    const size_t n = rows.size();
    for (size_t a = 0; a < n; ++a) {
        // No row comes before itself.
        EXPECT_FALSE(compareScore(rows[a], rows[a])) << a;
        for (size_t b = 0; b < n; ++b) {
            if (compareScore(rows[a], rows[b])) {
                // Two rows cannot each come before the other.
                EXPECT_FALSE(compareScore(rows[b], rows[a])) << a << " " << b;
            }
            for (size_t c = 0; c < n; ++c) {
                if (compareScore(rows[a], rows[b]) && compareScore(rows[b], rows[c])) {
                    EXPECT_TRUE(compareScore(rows[a], rows[c])) << a << b << c;
                }
                // Incomparability is transitive too.
                auto equivalent = [&](size_t x, size_t y) { return !compareScore(rows[x], rows[y]) && !compareScore(rows[y], rows[x]); };
                if (equivalent(a, b) && equivalent(b, c)) {
                    // Rows that tie must tie as a group. If a tied with b and b with c while a
                    // came before c, the order of the result would depend on the order of the
                    // input.
                    EXPECT_TRUE(equivalent(a, c)) << a << b << c;
                }
            }
        }
    }
    // Rank 1 against rank 3: the smaller rank comes first. The rules above would also hold for a
    // comparison that always says false, so these two lines fix the direction.
    EXPECT_TRUE(compareScore(rows[1], rows[0]));
    EXPECT_TRUE(compareScore(rows[0], rows[2])) << "a ranked row comes before an unranked one";
}

TEST_F(RankingTest, ANewCacheReplacesTheWholeList) {
    signInWithProfile(profile(0, 0));
    writeRankingCache({engine::Value(rankingRow(5, "ann", 1, 9000)), engine::Value(rankingRow(6, "bob", 2, 800))});
    RankingScene* ranking = open();
    ASSERT_NE(ranking, nullptr);
    writeRankingCache({engine::Value(rankingRow(9, "zed", 1, 10))});
    // Called directly in the place of the notice that a new list was stored. Neither ann nor bob
    // may be left over beside the new row.
    ranking->didParseRanking();
    EXPECT_EQ(shownNames(ranking), (std::vector<std::string>{"1. zed"}));
}

// The rows reach the screen from the memory of the worker that wrote the cache, not from the
// file: what the screen shows must still be what a fresh read of that file gives, in rank order.
TEST_F(RankingTest, TheRowsAfterTheLeaderboardArrivesAreWhatAFreshReadOfTheCacheFileGives) {
    signInWithProfile(profile(0, 0));
    // With a cache the screen opens with this one row and asks for nothing, so the request below
    // is the only source of the seven rows.
    writeRankingCache({engine::Value(rankingRow(5, "ann", 1, 9000))});
    // Out of rank order, ranks shared, rows without a rank, members the file cannot hold as they
    // came (nulls, an escaped NUL), and numbers of every kind.
    auto row = [](const std::string& members) { return "{" + members + ", \"avatar\": null, \"extra\": [null, 1.5, 4294967296]}"; };
    const std::string rows[] = {
        row(R"("id": 10, "username": "j", "rank": 3, "score": 30.5)"),
        row(R"("id": 11, "username": "k\u0000x", "rank": 1, "score": 90)"),
        row(R"("id": 12, "username": "l", "score": 5)"),
        row(R"("id": 13, "username": "m", "rank": 3, "score": 31)"),
        row(R"("id": 14, "username": "n\u00e9", "rank": 2, "score": -1)"),
        row(R"("id": 15, "username": "o")"),
        row(R"("id": 16, "username": "p", "rank": -4, "score": 1e3)"),
    };
    std::string page = "{\"data\": [";
    // The separator depends on the last character so far: after the opening bracket there is none,
    // after a row there is a comma.
    for (const std::string& r : rows) page += (page.back() == '[' ? "" : ", ") + r;
    backend.on("GET", "/api/leaderboard\\?p=1", ScriptedAnswer::json(200, page + "]}"));
    RankingScene* ranking = open();
    ASSERT_NE(ranking, nullptr);
    ASSERT_EQ(ranking->getEntries().size(), 1u);
    // Asked for by the test, because a screen that found a cache sends no request of its own.
    ApiManager::getInstance()->getRanking(1, true);
    ASSERT_TRUE(pumpUntil([&] { return ranking->getEntries().size() == 7; }));

    engine::FileUtils* files = engine::FileUtils::getInstance();
    const engine::ValueMap fresh = files->getValueMapFromFile(files->getWritablePath() + "LeaderboardList.plist");
    engine::ValueVector expected = engine::valueForKey(fresh, "ranking").asValueVector();
    ASSERT_EQ(expected.size(), 7u);
    // Uses the screen's own comparison. The sort has to be stable: ids 10 and 13 share rank 3 and
    // must stay in the order of the file, as must the two rows without a rank.
    std::stable_sort(expected.begin(), expected.end(), compareScore);
    // Compares whole rows with their extra members, so a number or text that the file changes must
    // look the same in memory.
    EXPECT_EQ(ranking->getEntries(), expected);
    std::vector<std::string> names;
    for (const engine::Value& entry : ranking->getEntries()) names.push_back(engine::valueForKey(entry.asValueMap(), "username").asString());
    // Rank -4 counts as a rank and comes before 1, while l and o, which have none, go last. The
    // name with the escaped NUL ends there and reads "k", and the escaped é is two bytes in UTF-8.
    EXPECT_EQ(names, (std::vector<std::string>{"p", "k", "n\xC3\xA9", "j", "m", "l", "o"}));
    EXPECT_EQ(ranking->getEntries()[0].asValueMap().count("avatar"), 0u) << "the file holds no null";
}

TEST_F(RankingTest, EachBannerShrinksTheListAndRaisesThePanel) {
    signInWithProfile(profile(0, 0));
    // Nothing is cached and no answer is scripted: the layout is the same for an empty list.
    RankingScene* ranking = open();
    ASSERT_NE(ranking, nullptr);
    const float H = engine::Director::getInstance()->getVisibleSize().height;
    const float height = ranking->getTableView()->getViewSize().height;
    const float y = ranking->getTableView()->getPositionY();
    EXPECT_FLOAT_EQ(height, 0.7f * H);
    // Two banners in a row show that the list's change adds up: its height goes from 0.7 to 0.548
    // of the screen's, and its lower edge rises by the same 0.152.
    ranking->didReceiveBannerAd();
    ranking->didReceiveBannerAd();
    EXPECT_FLOAT_EQ(ranking->getTableView()->getViewSize().height, height - 2 * 0.076f * H);
    EXPECT_FLOAT_EQ(ranking->getTableView()->getPositionY(), y + 2 * 0.076f * H);
    // The panel stands one share above the lower edge after both banners, unlike the list, which
    // has moved by two.
    EXPECT_FLOAT_EQ(ranking->getUserPanel()->getPositionY(), 0.076f * H);
}

TEST_F(RankingTest, TheBackKeyAndTheBackButtonReturnHome) {
    // Both ways back run the same checks, the second one after the first has already led to the
    // home screen.
    for (bool key : {true, false}) {
        SCOPED_TRACE(key ? "back key" : "back button");
        signInWithProfile(profile(0, 0));
        RankingScene* ranking = RankingScene::create();
        ASSERT_NE(ranking, nullptr);
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(ranking);
        // `runWithScene` is for a director without a scene. Once one is running, as after the
        // first round, the new scene has to replace it.
        if (engine::Director::getInstance()->getRunningScene()) {
            engine::Director::getInstance()->replaceScene(scene);
        } else {
            engine::Director::getInstance()->runWithScene(scene);
        }
        // A scene handed to the director takes over with a later frame, so a few have to run
        // before the root can be compared.
        frames.advance(0.1f);
        ASSERT_EQ(runningRoot(), ranking);
        if (key) {
            input.pressBack();
        } else {
            // The tap must find the item by its name; if it cannot, the test stops here and does
            // not go on to wait for a home screen.
            ASSERT_TRUE(ui.tapItemNamed(ranking, "back"));
        }
        expectTheHomeScreenNext();
    }
}

}  // namespace
}  // namespace screenstest
