#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "LevelPlay.h"
#include "Solver.h"
#include "TempFolderTest.h"

namespace {

using solver::Grid;
using solver::Move;
using solver::ShotRobustness;

/// Grid steps between two shots of the same coin: directions round the circle, pulls by index.
struct Steps {
    int directions;
    int pulls;
};

Steps stepsBetween(const Grid& grid, const Move& a, const Move& b) {
    const int n = grid.directions();
    const int da = static_cast<int>(std::lround(a.angle / grid.stepDegrees));
    const int db = static_cast<int>(std::lround(b.angle / grid.stepDegrees));
    const int d = ((db - da) % n + n) % n;
    auto pullIndex = [&grid](float pull) {
        for (size_t i = 0; i < grid.pulls.size(); ++i)
            if (std::fabs(grid.pulls[i] - pull) < 1e-4f) return static_cast<int>(i);
        return -100;
    };
    return Steps{std::min(d, n - d), std::abs(pullIndex(a.pull) - pullIndex(b.pull))};
}

std::string shotName(const Move& m) {
    return "coin " + std::to_string(m.coin) + ", " + std::to_string(m.angle) + " deg, pull " + std::to_string(m.pull);
}

// The neighbours of a shot are the shots of the same coin one direction step and/or one pull
// step away: eight in the middle of the pulls, five at either end; directions wrap round.
TEST(SolverGridTest, TheNeighboursOfAShotAreOneStepAwayOnTheSameCoin) {
    const Grid grid;
    struct Case {
        Move shot;
        size_t neighbours;
    };
    const Case cases[] = {
        {{1, 0.f, 0.65f}, 8},    // wraps from 0 to 356 degrees
        {{2, 356.f, 0.85f}, 8},  // wraps from 356 to 0 degrees
        {{0, 180.f, 0.45f}, 5},  // the shortest pull has nothing below it
        {{2, 92.f, 1.f}, 5},     // the longest pull has nothing above it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shotName(c.shot));
        const int index = grid.indexOf(c.shot);
        ASSERT_GE(index, 0);
        const std::vector<int> neighbours = grid.neighbours(index);
        EXPECT_EQ(neighbours.size(), c.neighbours);
        EXPECT_EQ(std::set<int>(neighbours.begin(), neighbours.end()).size(), neighbours.size()) << "no shot twice";
        for (int n : neighbours) {
            const Move m = grid.move(n);
            EXPECT_EQ(m.coin, c.shot.coin);
            const Steps steps = stepsBetween(grid, c.shot, m);
            EXPECT_LE(steps.directions, 1) << m.angle;
            EXPECT_LE(steps.pulls, 1) << m.pull;
            EXPECT_GT(steps.directions + steps.pulls, 0) << "not the shot itself";
        }
    }
}

// A shot is found on the grid by its coin, direction and pull; one between the steps is not on it.
TEST(SolverGridTest, OnlyShotsOnTheGridHaveAnIndex) {
    const Grid grid;
    struct Case {
        Move shot;
        bool onGrid;
    };
    const Case cases[] = {
        {{0, 88.f, 0.85f}, true},  {{2, 356.f, 0.45f}, true}, {{1, 360.f, 1.f}, true},
        {{1, -4.f, 1.f}, true},    {{0, 90.f, 0.85f}, false}, {{0, 88.f, 0.9f}, false},
        {{3, 88.f, 0.85f}, false}, {{-1, 88.f, 0.85f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shotName(c.shot));
        const int index = grid.indexOf(c.shot);
        EXPECT_EQ(index >= 0, c.onGrid);
        if (index < 0) continue;
        const Move back = grid.move(index);
        EXPECT_EQ(back.coin, c.shot.coin);
        EXPECT_FLOAT_EQ(back.pull, c.shot.pull);
        EXPECT_EQ(stepsBetween(grid, back, c.shot).directions, 0);
    }
}

// Each neighbour of the last shot is tried in its place as it is; each neighbour of an earlier
// shot also with the next shot re-aimed by one grid step, the shots after that kept.
TEST(SolverGridTest, TheNeighbourPlansOfAPlanReplaceOneShotAndReaimTheNext) {
    const Grid grid;
    const std::vector<Move> plan{{1, 112.f, 0.85f}, {2, 44.f, 0.65f}, {0, 0.f, 1.f}};
    const std::vector<solver::NeighbourPlans> groups = solver::neighbourPlans(plan, grid);
    ASSERT_EQ(groups.size(), 8u + 8u + 5u);
    for (const solver::NeighbourPlans& group : groups) {
        SCOPED_TRACE(group.shot);
        const size_t k = group.shot;
        ASSERT_LT(k, plan.size());
        const bool last = k + 1 == plan.size();
        const size_t reaims = last ? 0 : grid.neighbours(grid.indexOf(plan[k + 1])).size();
        ASSERT_EQ(group.plans.size(), 1 + reaims);
        const Move neighbour = group.plans[0][k];
        for (size_t p = 0; p < group.plans.size(); ++p) {
            const std::vector<Move>& tried = group.plans[p];
            ASSERT_EQ(tried.size(), plan.size());
            EXPECT_EQ(tried[k].angle, neighbour.angle) << "one neighbour per group";
            EXPECT_EQ(tried[k].pull, neighbour.pull);
            const Steps away = stepsBetween(grid, plan[k], tried[k]);
            EXPECT_LE(std::max(away.directions, away.pulls), 1);
            EXPECT_GT(away.directions + away.pulls, 0);
            for (size_t other = 0; other < plan.size(); ++other) {
                if (other == k || (other == k + 1 && p > 0)) continue;
                EXPECT_EQ(tried[other].angle, plan[other].angle) << "shot " << other << " kept";
                EXPECT_EQ(tried[other].pull, plan[other].pull);
            }
            if (p > 0) {
                const Steps reaim = stepsBetween(grid, plan[k + 1], tried[k + 1]);
                EXPECT_LE(std::max(reaim.directions, reaim.pulls), 1);
                EXPECT_GT(reaim.directions + reaim.pulls, 0);
            }
        }
    }
    EXPECT_TRUE(solver::neighbourPlans({{0, 88.f, 0.85f}, {1, 45.f, 0.85f}}, grid).empty())
        << "a shot off the grid has no neighbours to try";
}

// The least forgiving shot ranks solutions; an empty measure (a plan that did not win) is the
// least forgiving of all.
TEST(SolverGridTest, TheLeastShareIsTheLeastForgivingShot) {
    struct Case {
        std::vector<ShotRobustness> shots;
        float least;
    };
    const Case cases[] = {
        {{}, 0.f},
        {{{8, 8}}, 1.f},
        {{{5, 5}, {2, 8}}, 0.25f},
        {{{1, 5}, {8, 8}, {4, 8}}, 0.2f},
        {{{0, 0}}, 0.f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(solver::leastShare(c.shots), c.least);
}

/// A one-level world on the first Math track (704 points high): the shooter at the bottom
/// middle, a gate of two coins `gateHalf` points either side of the middle 132 points above it,
/// the goal button 400 points above the shooter.
std::string straightLevel(float gateHalf) {
    const float w = 384.f, h = 704.f;
    auto coin = [&](float x, float y) {
        return "{\"positionX\": " + std::to_string(x / w) + ", \"positionY\": " + std::to_string(y / h) + "}";
    };
    return "{\"worlds\": [{\"name\": \"Math\", \"levels\": [{\"name\": \"Gate\", \"path\": \"track_01\", "
           "\"par\": 2, \"hole\": {\"positionX\": 0.5, \"positionY\": " +
           std::to_string(520.f / h) + "}, \"coins\": [" + coin(192.f, 120.f) + ", " + coin(192.f - gateHalf, 252.f) +
           ", " + coin(192.f + gateHalf, 252.f) + "]}]}]}";
}

class SolverRobustnessTest : public leveltest::TempFolderTest {
protected:

    std::vector<ShotRobustness> measure(const std::string& levelFile, const std::vector<Move>& plan) {
        std::ofstream(folder + "LevelsConfig.json", std::ios::binary | std::ios::trunc) << levelFile;
        solver::Options options;
        options.resourceDir = PENNIVO_RESOURCE_DIR;
        options.levelsFolder = folder;
        options.jobs = 3;
        // Steps of 6 degrees put the straight shot up on the grid; a step strays 14 points by
        // the gate.
        options.grid.stepDegrees = 6.f;
        const solver::LevelRef level{"Math", 0, "Gate", 2, 0, "track_01"};
        return solver::robustness(level, options, plan);
    }
};

// Straight up at the button with the longest pull: through a wide gate (coin centres 60 points
// either side of the way, over 20 points to spare where a direction step strays 14) every
// neighbour wins too; through a gate a little over a coin wide (38 points either side), a
// direction step strikes a gate coin and only the slightly shorter pull straight up still wins.
// A shot that does not win has no measure.
TEST_F(SolverRobustnessTest, CountsTheNeighboursThatStillWin) {
    const Move straightUp{0, 90.f, 1.f};
    struct Case {
        const char* label;
        float gateHalf;
        Move shot;
        bool wins;
        int same;
        int neighbours;
    };
    const Case cases[] = {
        {"wide gate", 60.f, straightUp, true, 5, 5},
        {"narrow gate", 38.f, straightUp, true, 1, 5},
        {"shot away from the button", 60.f, Move{0, 268.f, 1.f}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<ShotRobustness> r = measure(straightLevel(c.gateHalf), {c.shot});
        if (!c.wins) {
            EXPECT_TRUE(r.empty());
            continue;
        }
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].neighbours, c.neighbours);
        EXPECT_EQ(r[0].same, c.same);
    }
}

}  // namespace
