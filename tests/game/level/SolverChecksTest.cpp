#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LevelPlay.h"
#include "RunsFile.h"
#include "Solver.h"
#include "TempFolderTest.h"

namespace {

using solver::Move;

// ---------------------------------------------------------------- pure parts

float angleBetween(float a, float b) {
    const float d = std::fabs(std::fmod(a - b + 540.f, 360.f) - 180.f);
    return d;
}

// A player's hand strays by a degree and 0.05 of pull either way: eight nudges around a shot,
// five at the longest pull (a longer pull is the longest one), directions wrapping round 0.
TEST(SolverNudgeTest, TheNudgesOfAShotStrayByADegreeAndAHairOfPull) {
    struct Case {
        Move shot;
        size_t nudges;
    };
    const Case cases[] = {
        {{1, 88.f, 0.65f}, 8},
        {{0, 0.f, 0.85f}, 8},   // wraps to 359 degrees
        {{2, 359.5f, 0.45f}, 8},  // wraps to 0.5 degrees
        {{2, 100.f, 1.f}, 5},   // nothing past the longest pull
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shot.angle) + " deg, pull " + std::to_string(c.shot.pull));
        const std::vector<Move> nudges = solver::nudges(c.shot);
        ASSERT_EQ(nudges.size(), c.nudges);
        int higher = 0, lower = 0, left = 0, right = 0;
        for (const Move& n : nudges) {
            EXPECT_EQ(n.coin, c.shot.coin);
            EXPECT_GE(n.angle, 0.f);
            EXPECT_LT(n.angle, 360.f);
            const float turn = angleBetween(n.angle, c.shot.angle);
            EXPECT_LE(turn, 1.001f);
            EXPECT_LE(std::fabs(n.pull - c.shot.pull), 0.0501f);
            EXPECT_LE(n.pull, 1.f);
            EXPECT_TRUE(turn > 0.001f || std::fabs(n.pull - c.shot.pull) > 0.001f) << "not the shot itself";
            higher += n.pull > c.shot.pull + 0.001f;
            lower += n.pull < c.shot.pull - 0.001f;
            left += turn > 0.5f && std::fmod(n.angle - c.shot.angle + 360.f, 360.f) < 180.f;
            right += turn > 0.5f && std::fmod(n.angle - c.shot.angle + 360.f, 360.f) > 180.f;
        }
        EXPECT_EQ(lower, 3);
        EXPECT_EQ(higher, c.shot.pull < 1.f ? 3 : 0);
        EXPECT_EQ(left, right) << "as far either way";
    }
}

// Mirrored left to right: right becomes left, up stays up.
TEST(SolverNudgeTest, AMirroredShotTurnsLeftForRight) {
    struct Case {
        float angle;
        float mirrored;
    };
    for (const Case& c : {Case{0.f, 180.f}, Case{90.f, 90.f}, Case{30.f, 150.f}, Case{200.f, 340.f}, Case{270.f, 270.f}}) {
        const Move m = solver::mirrored(Move{2, c.angle, 0.65f});
        EXPECT_FLOAT_EQ(m.angle, c.mirrored) << c.angle;
        EXPECT_EQ(m.coin, 2);
        EXPECT_FLOAT_EQ(m.pull, 0.65f);
    }
}

// Fewer wins of random play make a larger figure, a point for each tenfold; a level random play
// never won still has a finite figure, larger the more sequences it took; a run whose least
// forgiving shot keeps fewer grid neighbours adds to it.
TEST(SolverDifficultyTest, TheFigureGrowsAsWinsGetRarerAndTheBestRunTighter) {
    auto sampled = [](int wins, int sequences) {
        solver::Sampling s;
        s.sequences = sequences;
        s.wins = wins;
        return s;
    };
    const double common = solver::difficulty(sampled(100, 1000), 1.f);
    const double rare = solver::difficulty(sampled(10, 1000), 1.f);
    EXPECT_NEAR(rare - common, 1.0, 0.03);
    const double never = solver::difficulty(sampled(0, 1000), 1.f);
    EXPECT_TRUE(std::isfinite(never));
    EXPECT_GT(never, rare);
    EXPECT_GT(solver::difficulty(sampled(0, 4000), 1.f), never);
    EXPECT_NEAR(solver::difficulty(sampled(10, 1000), 0.25f) - rare, 0.75, 1e-6);
    EXPECT_NEAR(solver::difficulty(sampled(10, 1000), 0.f) - rare, 1.0, 1e-6);
}

// Of two wins of the same length the search keeps the one every nudge of the hand still wins,
// even against one that collects all three stars (a run a nudge loses fails the levels' checks);
// between runs alike in that, the one with all three stars, then the more forgiving least
// forgiving shot, then more stars.
TEST(SolverRunOrderTest, ANudgeThatLosesWeighsMoreThanTheStars) {
    const std::vector<solver::ShotRobustness> firm{{5, 5}, {8, 8}}, shaky{{5, 5}, {3, 8}};
    auto win = [](int stars, std::vector<solver::ShotRobustness> grid, std::vector<solver::ShotRobustness> hand) {
        solver::Candidate c;
        c.moves = {Move{0, 90.f, 1.f}, Move{1, 60.f, 1.f}};
        c.stars = stars;
        c.robustness = std::move(grid);
        c.hand = std::move(hand);
        return c;
    };
    const std::vector<solver::ShotRobustness> tight{{5, 5}, {2, 8}}, loose{{5, 5}, {6, 8}};
    struct Case {
        const char* what;
        solver::Candidate kept, other;
        int levelStars;
    };
    const Case cases[] = {
        {"every nudge wins over all three stars", win(1, loose, firm), win(3, loose, shaky), 3},
        {"all three stars when both are forgiving", win(3, tight, firm), win(2, loose, firm), 3},
        {"a looser weakest shot on a level of fewer stars", win(1, loose, firm), win(2, tight, firm), 2},
        {"more stars at the same looseness", win(2, loose, firm), win(1, loose, firm), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(solver::better(c.kept, c.other, c.levelStars));
        EXPECT_FALSE(solver::better(c.other, c.kept, c.levelStars));
    }
}

// ---------------------------------------------------------------- the stored runs file

class RunsFileTest : public leveltest::TempFolderTest {};

solver::LevelRef ref(const char* world, int index, const char* name) {
    solver::LevelRef l;
    l.world = world;
    l.level = index;
    l.name = name;
    return l;
}

solver::Solution run(std::vector<Move> moves, int stars, int fewest) {
    solver::Solution s;
    s.moves = std::move(moves);
    s.stars = stars;
    s.fewest = fewest;
    return s;
}

// After a world's levels are put in a new order, each run follows its level by name; the run of
// a level that is gone is dropped and named; shots, stars and the fewest shots stay.
TEST_F(RunsFileTest, RenumberingFollowsEachLevelByNameAndDropsTheGoneOnes) {
    const std::string path = folder + "runs.json";
    const std::vector<solver::LevelRef> before{ref("Math", 0, "A"), ref("Math", 1, "B"), ref("Math", 2, "C"),
                                              ref("Art", 0, "A")};
    ASSERT_TRUE(runsfile::write(path, 4.f,
                                {{before[0], run({{0, 88.f, 1.f}}, 1, 1)},
                                 {before[1], run({{1, 100.f, 0.65f}, {2, 8.f, 1.f}}, 3, 2)},
                                 {before[2], run({{2, 44.f, 0.45f}}, 0, 1)},
                                 {before[3], run({{0, 92.f, 1.f}}, 0, 1)}},
                                before));
    // B now comes first, A second, C is gone; Art keeps its place.
    const std::vector<solver::LevelRef> after{ref("Math", 0, "B"), ref("Math", 1, "A"), ref("Art", 0, "A")};
    std::vector<std::string> dropped;
    ASSERT_TRUE(runsfile::renumber(path, 4.f, after, &dropped));
    EXPECT_EQ(dropped, std::vector<std::string>{"Math \"C\""});

    const std::vector<runsfile::Entry> entries = runsfile::read(path);
    ASSERT_EQ(entries.size(), 3u);
    struct Expected {
        const char* world;
        int level;
        const char* name;
        size_t shots;
        int stars;
        int fewest;
    };
    const Expected expected[] = {{"Math", 0, "B", 2, 3, 2}, {"Math", 1, "A", 1, 1, 1}, {"Art", 0, "A", 1, 0, 1}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].world, expected[i].world);
        EXPECT_EQ(entries[i].level, expected[i].level);
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].moves.size(), expected[i].shots);
        EXPECT_EQ(entries[i].stars, expected[i].stars);
        EXPECT_EQ(entries[i].fewest, expected[i].fewest);
    }
    EXPECT_FLOAT_EQ(entries[0].moves[0].angle, 100.f);
    EXPECT_FLOAT_EQ(entries[0].moves[0].pull, 0.65f);
    EXPECT_FALSE(runsfile::renumber(folder + "missing.json", 4.f, after, &dropped));
}

// ---------------------------------------------------------------- checks played on levels

/// Levels of one world "Math" on the first Math track (384 × 704 points; a pit at (70, 160)).
struct Layout {
    const char* name;
    float coins[6];
    float button[2];
    std::string items;  ///< the inside of "items"
};

std::string fraction(float x, float y) {
    char text[96];
    std::snprintf(text, sizeof text, "\"positionX\": %.5f, \"positionY\": %.5f", x / 384.f, y / 704.f);
    return text;
}

/// A level file of `world` whose levels all lie on the track `path`.
std::string levelFile(const std::vector<Layout>& layouts, const char* world = "Math", const char* path = "track_01") {
    std::string levels;
    for (const Layout& l : layouts) {
        if (!levels.empty()) levels += ", ";
        levels += std::string("{\"name\": \"") + l.name + "\", \"path\": \"" + path + "\", \"par\": 1, \"hole\": {" +
                  fraction(l.button[0], l.button[1]) + "}, \"items\": {" + l.items + "}, \"coins\": [{" +
                  fraction(l.coins[0], l.coins[1]) + "}, {" + fraction(l.coins[2], l.coins[3]) + "}, {" +
                  fraction(l.coins[4], l.coins[5]) + "}]}";
    }
    return std::string("{\"worlds\": [{\"name\": \"") + world + "\", \"levels\": [" + levels + "]}]}";
}

std::string starAt(float x, float y) { return "{\"name\": \"star\", " + fraction(x, y) + ", \"zOrderOffset\": 0.0}"; }

/// The straight level: the shooter at the bottom middle, a gate of two coins `half` points either
/// side of the way 132 points up, the button 400 points above the shooter.
Layout straight(const char* name, float half, std::string items = "") {
    return Layout{name, {192.f, 120.f, 192.f - half, 252.f, 192.f + half, 252.f}, {192.f, 520.f}, std::move(items)};
}

/// The slanted level: the same, the way from (150, 120) up to the button at (230, 520), or its
/// mirror image.
Layout slanted(const char* name, bool mirror) {
    auto x = [mirror](float v) { return mirror ? 384.f - v : v; };
    // The gate 132 points along the way, 60 points either side of it.
    const float ux = 80.f / 407.92f, uy = 400.f / 407.92f;
    const float gx = 150.f + ux * 132.f, gy = 120.f + uy * 132.f;
    return Layout{name,
                  {x(150.f), 120.f, x(gx - uy * 60.f), gy + ux * 60.f, x(gx + uy * 60.f), gy - ux * 60.f},
                  {x(230.f), 520.f},
                  ""};
}

class SolverChecksTest : public leveltest::TempFolderTest {
protected:
    solver::Options use(const std::vector<Layout>& layouts) { return useFile(levelFile(layouts)); }
    solver::Options useFile(const std::string& file) {
        std::ofstream(folder + "LevelsConfig.json", std::ios::binary | std::ios::trunc) << file;
        solver::Options options;
        options.resourceDir = PENNIVO_RESOURCE_DIR;
        options.levelsFolder = folder;
        options.jobs = 3;
        options.progress = false;
        return options;
    }

    static solver::LevelRef level(int index, const char* name) { return ref("Math", index, name); }
};

/// The straight shot up at the button with the longest pull.
const Move kStraightUp{0, 90.f, 1.f};

std::string can(float x, float y) {
    return "{\"name\": \"can\", \"number\": 1, " + fraction(x, y) + ", \"zOrderOffset\": 0.0}";
}

// Through a wide gate with nothing beside the way every nudge of the straight shot still wins;
// with two cans either side of the way just below the button, a passage a hair over a coin
// wide, a degree of aim strikes a can and the coin misses the button, while the nudges of the
// pull alone still win.
TEST_F(SolverChecksTest, ForgivenessCountsTheNudgesThatStillWin) {
    struct Case {
        const char* label;
        std::string items;
        bool full;
    };
    const Case cases[] = {
        {"open way", "", true},
        {"tight passage", "\"static\": [" + can(141.8f, 470.f) + ", " + can(242.2f, 470.f) + "]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const solver::Options options = use({straight("Gate", 60.f, c.items)});
        const std::vector<solver::ShotRobustness> r = solver::forgiveness(level(0, "Gate"), options, {kStraightUp});
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].neighbours, 5);
        EXPECT_EQ(solver::fullyForgiving(r), c.full);
        if (c.full) {
            EXPECT_EQ(r[0].same, 5);
        } else {
            EXPECT_GE(r[0].same, 1) << "a shorter pull straight up still wins";
            EXPECT_LT(r[0].same, 5);
        }
    }
    EXPECT_TRUE(solver::forgiveness(level(0, "Gate"), use({straight("Gate", 60.f)}), {}).empty());
}

// A run wins a level it was not made for when that level repeats its layout, mirrored runs
// included; a level whose button stands elsewhere is won by neither.
TEST_F(SolverChecksTest, CrossReplayFindsTheLevelsAnotherRunWins) {
    Layout elsewhere = slanted("Elsewhere", false);
    elsewhere.button[0] = 300.f;
    elsewhere.button[1] = 180.f;
    const solver::Options options = use({slanted("Slanted", false), slanted("Mirrored", true), elsewhere});
    const std::vector<solver::LevelRef> levels{level(0, "Slanted"), level(1, "Mirrored"), level(2, "Elsewhere")};
    // The straight way up the slant: 78.69 degrees.
    const Move up{0, static_cast<float>(std::atan2(400.0, 80.0) * 180.0 / 3.14159265358979323846), 1.f};
    const std::vector<solver::StoredRun> runs{{levels[0], {up}}, {levels[1], {solver::mirrored(up)}}};
    const std::vector<solver::CrossWin> wins =
        solver::crossReplay(levels, runs, options, [](const solver::LevelRef&) { return true; });
    ASSERT_EQ(wins.size(), 2u);
    EXPECT_EQ(wins[0].run, 0u);
    EXPECT_EQ(wins[0].level, 1u);
    EXPECT_TRUE(wins[0].mirrored);
    EXPECT_EQ(wins[0].shots, 1);
    EXPECT_EQ(wins[1].run, 1u);
    EXPECT_EQ(wins[1].level, 0u);
    EXPECT_TRUE(wins[1].mirrored);

    // Only the pairs of a named level are played.
    EXPECT_TRUE(solver::crossReplay(levels, runs, options, [](const solver::LevelRef& l) {
                    return l.name == "Elsewhere";
                }).empty());
}

// A star must show at load: one under a coin or an item, or none at all, fails the check.
TEST_F(SolverChecksTest, StarsUnderACoinOrAnItemAtLoadAreFound) {
    struct Case {
        const char* label;
        std::string items;
        int stars;
        bool ok;
        const char* covered;  ///< a word of the finding, or nullptr
        int collected;        ///< a star a coin lies on is collected as the bodies are built
    };
    const Case cases[] = {
        {"a star in the clear", "\"collect\": [" + starAt(300.f, 400.f) + "]", 1, true, nullptr, 0},
        {"no star", "", 0, false, nullptr, 0},
        {"a star under the shooter", "\"collect\": [" + starAt(192.f, 150.f) + "]", 1, false, "coin 0", 1},
        {"a star beside the button", "\"collect\": [" + starAt(240.f, 530.f) + "]", 1, false, "button", 0},
        {"a star whose bob reaches a gate coin", "\"collect\": [" + starAt(132.f, 210.f) + "]", 1, false, "coin 1", 1},
        {"a star on a can", "\"static\": [" + can(300.f, 400.f) + "], \"collect\": [" + starAt(310.f, 405.f) + "]", 1,
         false, "can", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const solver::Options options = use({straight("Stars", 60.f, c.items)});
        const solver::StarCheck check = solver::checkStars(level(0, "Stars"), options);
        EXPECT_EQ(check.stars, c.stars);
        EXPECT_EQ(check.ok(), c.ok);
        EXPECT_EQ(check.collectedAtLoad, c.collected);
        if (c.covered) {
            ASSERT_FALSE(check.covered.empty());
            EXPECT_NE(check.covered[0].find(c.covered), std::string::npos) << check.covered[0];
        } else {
            EXPECT_TRUE(check.covered.empty());
        }
    }
}

// Random play through a gate that faces the pit of the first Math track mostly ends in it; on
// the tutorial's track, which holds no fall-off zone inside its walls, no coin falls off. The
// same level gives the same answer on every run and at any place in its world, and the play
// stops once enough sequences won.
TEST_F(SolverChecksTest, RandomPlayCountsWinsAndFallOffs) {
    const Layout towardsPit{"Pit", {200.f, 160.f, 130.f, 110.f, 130.f, 210.f}, {192.f, 520.f}, ""};
    const Layout open{"Open", {120.f, 160.f, 190.f, 110.f, 190.f, 210.f}, {192.f, 500.f}, ""};
    const solver::Sampling walled =
        solver::sample(ref("tutorial", 0, "Open"), useFile(levelFile({open}, "tutorial", "t1")), 1, 60, 1000);
    EXPECT_EQ(walled.sequences, 60);
    EXPECT_GE(walled.shots, walled.sequences);
    EXPECT_EQ(walled.fellOff, 0);

    const solver::Options options = use({towardsPit, straight("Gate", 60.f)});
    const solver::Sampling pit = solver::sample(level(0, "Pit"), options, 1, 60, 1000);
    EXPECT_EQ(pit.sequences, 60);
    EXPECT_GT(pit.fallOffShare(), 0.3);

    const solver::Sampling gate = solver::sample(level(1, "Gate"), options, 1, 600, 3);
    EXPECT_GE(gate.wins, 3);
    EXPECT_LT(gate.sequences, 600) << "stopped once three sequences won";
    const solver::Sampling again = solver::sample(level(1, "Gate"), options, 1, 600, 3);
    EXPECT_EQ(again.sequences, gate.sequences);
    EXPECT_EQ(again.wins, gate.wins);
    EXPECT_EQ(again.shots, gate.shots);

    // Put first in its world, the same level draws the same shots: its figures do not hang on
    // its place in the order.
    const solver::Sampling moved =
        solver::sample(level(0, "Gate"), use({straight("Gate", 60.f), towardsPit}), 1, 600, 3);
    EXPECT_EQ(moved.sequences, gate.sequences);
    EXPECT_EQ(moved.wins, gate.wins);
    EXPECT_EQ(moved.shots, gate.shots);
}

}  // namespace
