#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "Items/Coin.h"
#include "LevelTestSupport.h"
#include "engine/base/Log.h"

using namespace engine;
using namespace leveltest;

namespace {

/// Shots a level may take before the search gives up: every shipped level leaves one to two
/// shots of slack over its par, so this bound is generous.
constexpr int kMoveBound = 10;
/// Turns (degrees) tried around each aim, nearest first.
constexpr float kTurns[] = {0.f, 1.5f, -1.5f, 3.f, -3.f, 5.f, -5.f, 8.f, -8.f};
constexpr float kPulls[] = {1.f, 0.85f};

Vec2 turned(const Vec2& v, float degrees) {
    const float r = degrees * 3.14159265f / 180.f;
    return Vec2(v.x * std::cos(r) - v.y * std::sin(r), v.x * std::sin(r) + v.y * std::cos(r));
}

class ShippedLevelsTest : public LevelTest, public ::testing::WithParamInterface<ShippedLevel> {
protected:
    /// The unit vector from coin `coin` to the middle of the other two.
    Vec2 directionToGate(int coin) const {
        Vec2 middle = Vec2::ZERO;
        for (int other = 0; other < 3; ++other) {
            if (other != coin)
                middle = middle + screenCentre(access->coins()[static_cast<size_t>(other)]) * 0.5f;
        }
        const Vec2 way = middle - screenCentre(access->coins()[static_cast<size_t>(coin)]);
        return way * (1.f / way.length());
    }

    /// The shots to try from the present lie, best first: each shooter in turn, aimed at the
    /// goal button and then through the middle of the other two, straight and then turned a
    /// little, at a full pull and then a softer one.
    std::vector<Shot> candidates() const {
        std::vector<Shot> shots;
        for (int coin = 0; coin < 3; ++coin) {
            for (int aim = 0; aim < 2; ++aim) {
                const Vec2 base = aim == 0 ? directionToButton(coin) : directionToGate(coin);
                for (float pull : kPulls) {
                    for (float turn : kTurns) shots.push_back(Shot{coin, turned(base, turn), pull});
                }
            }
        }
        return shots;
    }

    /// Plays candidate shots until the level is won or the bound is reached; a shot that stands
    /// (it passed but did not win) starts the list again from the new lie. The moves it took,
    /// or -1.
    int searchForWin() {
        while (access->moves() < kMoveBound) {
            bool lieChanged = false;
            for (const Shot& shot : candidates()) {
                if (access->moves() >= kMoveBound) return -1;
                const std::vector<Vec2> before = coinPositions();
                shoot(shot);
                if (!playUntilDecided()) return -1;
                if (access->finished()) return access->moves();
                if (!playUntilReady(600)) return -1;
                if (coinPositions() != before) {
                    lieChanged = true;
                    break;
                }
            }
            if (!lieChanged) return -1;
        }
        return -1;
    }
};

TEST_P(ShippedLevelsTest, IsWonWithinTheBound) {
    // The coins' spin frames log a line per change; a long search keeps the log quiet.
    const LogSink previous = setLogSink([](const std::string&) {});
    const ShippedLevel& level = GetParam();
    GameScene* game = openReady(level.world.c_str(), level.level);
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(access->coins().size(), 3u);
    const int moves = searchForWin();
    setLogSink(previous);
    EXPECT_GT(moves, 0) << level.world << " level " << level.level << " was not won in " << kMoveBound
                        << " moves";
    if (moves > 0) {
        EXPECT_LE(moves, access->par() + 2) << level.world << " level " << level.level;
        EXPECT_EQ(overlayScore() - 500 * access->starsCollected(),
                  std::max(10000 + 1000 * (access->par() - moves), 1000));
    }
    RecordProperty("moves", moves);
}

std::string levelName(const ::testing::TestParamInfo<ShippedLevel>& info) {
    std::ostringstream name;
    name << info.param.world << "_" << info.param.level;
    return name.str();
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, ShippedLevelsTest, ::testing::ValuesIn(shippedLevels()), levelName);

}  // namespace
