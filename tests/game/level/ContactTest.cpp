#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "Constants.h"
#include "Items/Coin.h"
#include "Items/Hole.h"
#include "Items/Magnet.h"
#include "LevelTestSupport.h"
#include "Scenes/Layers/ScoreLayer.h"
#include "engine/base/Clock.h"
#include "engine/physics/PhysicsBody.h"

using namespace engine;
using namespace leveltest;

namespace {

// Test levels on the first Math track (384 × 704 points): the coins and the button of its
// first level, with items put on the first coin's straight line up through the gate.
constexpr float kTrackWidth = 384.f;
constexpr float kTrackHeight = 704.f;

std::string point(float x, float y) {
    char text[96];
    std::snprintf(text, sizeof(text), "\"positionX\": %.6f, \"positionY\": %.6f", x / kTrackWidth,
                  y / kTrackHeight);
    return text;
}

std::string item(const char* name, int number, float x, float y) {
    return std::string("{\"name\": \"") + name + "\", \"number\": " + std::to_string(number) + ", " +
           point(x, y) + "}";
}

std::string star(float x, float y) {
    return "{\"name\": \"star\", " + point(x, y) + ", \"zOrderOffset\": 0.0}";
}

/// A level file of one world "Math" whose only level has `items` (the inside of "items").
std::string levelFile(const std::string& items) {
    return "{\"worlds\": [{\"name\": \"Math\", \"description\": \"test\", \"levels\": [{"
           "\"name\": \"Test\", \"path\": \"track_01\", \"par\": 2, \"hole\": {" +
           point(192.f, 520.f) + "}, \"items\": {" + items + "}, \"coins\": [{" + point(192.f, 120.f) +
           "}, {" + point(131.6f, 252.f) + "}, {" + point(252.4f, 252.f) + "}]}]}]}";
}

/// Speed of the shot coin after each frame of a shot, from the frame after the release until
/// the verdict.
class ContactTest : public LevelTest {
protected:
    std::vector<float> shootAndRecordSpeeds(const Shot& shot) {
        // The rate limits count whole seconds: start the shot at the beginning of one.
        Clock::setManual(Clock::nowMilliseconds(), 1700003600);
        shoot(shot);
        std::vector<float> speeds;
        Coin* coin = access->coins()[static_cast<size_t>(shot.coin)];
        frames.runUntil(
            [&] {
                speeds.push_back(coin->getPhysicsBody()->getVelocity().length());
                return !access->shotCoin() || access->finished();
            },
            kShotFrames);
        return speeds;
    }

    /// Frames whose speed changed by more than plain damping, as (frame, factor).
    static std::vector<std::pair<size_t, float>> jumps(const std::vector<float>& speeds) {
        std::vector<std::pair<size_t, float>> found;
        for (size_t i = 1; i < speeds.size(); ++i) {
            if (speeds[i - 1] < 20.f) break;
            const float factor = speeds[i] / speeds[i - 1];
            // Damping alone keeps about 0.90 of the speed per frame.
            if (factor < 0.6f || factor > 1.2f) found.emplace_back(i, factor);
        }
        return found;
    }
};

// Sticky items cut the speed to a fifth, once per visit and once per second across items.
TEST_F(ContactTest, StickyItemsSlowTheCoinOnceASecond) {
    struct Case {
        const char* label;
        std::string items;
        bool antiSticky;
        size_t slowDowns;
    };
    const Case cases[] = {
        {"one gum", "\"sticky\": [" + item("gum", 2, 192.f, 190.f) + "]", false, 1},
        {"two gums within a second",
         "\"sticky\": [" + item("gum", 2, 192.f, 175.f) + ", " + item("gum", 2, 192.f, 245.f) + "]", false,
         1},
        {"anti-sticky", "\"sticky\": [" + item("gum", 2, 192.f, 190.f) + "]", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        restart();
        useLevelFile(levelFile(c.items));
        ASSERT_NE(openReady("Math", 0), nullptr);
        setup->setAntiSticky(c.antiSticky);
        const std::vector<float> speeds = shootAndRecordSpeeds(Shot{0, Vec2(0.f, 1.f), 1.f});
        const auto changes = jumps(speeds);
        ASSERT_EQ(changes.size(), c.slowDowns);
        for (const auto& change : changes) EXPECT_NEAR(change.second, 0.2f * 0.9033f, 0.03f);
        // The sound and the rate limit are taken even when the power-up leaves the speed.
        EXPECT_EQ(plays(kSoundHitSticky), 1);
    }
}

// Slippery items speed a coin up 2.4 times, unless the anti-slip power-up is in force.
TEST_F(ContactTest, SlipperyItemsSpeedTheCoinUp) {
    for (bool antiSlip : {false, true}) {
        SCOPED_TRACE(antiSlip ? "anti-slip" : "plain");
        restart();
        useLevelFile(levelFile("\"slippery\": [" + item("water", 1, 192.f, 200.f) + "]"));
        ASSERT_NE(openReady("Math", 0), nullptr);
        setup->setAntiSlip(antiSlip);
        const std::vector<float> speeds = shootAndRecordSpeeds(Shot{0, Vec2(0.f, 1.f), 0.5f});
        const auto changes = jumps(speeds);
        if (antiSlip) {
            EXPECT_TRUE(changes.empty());
        } else {
            ASSERT_GE(changes.size(), 1u);
            EXPECT_NEAR(changes[0].second, 2.4f * 0.9033f, 0.1f);
        }
        EXPECT_EQ(plays(kSoundWaterPaint), 1);
    }
}

// A magnet to the left of the line pulls the coin sideways while it crosses the field; the
// magnet shield keeps the field from pulling at all.
TEST_F(ContactTest, MagnetsPullCoinsInTheirFieldUnlessShielded) {
    float endX[2] = {0.f, 0.f};
    for (bool shield : {false, true}) {
        SCOPED_TRACE(shield ? "shield" : "plain");
        restart();
        useLevelFile(levelFile("\"attract\": [" + item("magnet", 1, 110.f, 200.f) + "]"));
        ASSERT_NE(openReady("Math", 0), nullptr);
        setup->setMagnetShield(shield);
        Magnet* magnet = nullptr;
        for (PhysicsBodySprite* placed : access->items()) {
            if (auto* m = dynamic_cast<Magnet*>(placed)) magnet = m;
        }
        ASSERT_NE(magnet, nullptr);
        Coin* coin = access->coins()[0];
        const float startX = coin->getPosition().x;
        shoot(Shot{0, Vec2(0.f, 1.f), 0.3f});
        bool pulled = false;
        ASSERT_TRUE(frames.runUntil(
            [&] {
                for (Coin* listed : magnet->getAttracting()) pulled = pulled || listed == coin;
                return !access->shotCoin();
            },
            kShotFrames));
        EXPECT_EQ(pulled, !shield);
        EXPECT_EQ(plays(kSoundMagnetAttract), shield ? 0 : 1);
        EXPECT_TRUE(magnet->getAttracting().empty()) << "the coin is released when it leaves the field";
        endX[shield ? 1 : 0] = coin->getPosition().x - startX;
    }
    EXPECT_NEAR(endX[1], 0.f, 0.5f) << "a shielded shot runs straight";
    EXPECT_LT(endX[0], endX[1] - 3.f) << "the pull bends the shot towards the magnet";
}

// Stars on the line are collected once each and come to the score overlay as one bonus row.
TEST_F(ContactTest, StarsCountAndBecomeABonusRow) {
    useLevelFile(levelFile("\"collect\": [" + star(192.f, 190.f) + ", " + star(192.f, 330.f) + "]"));
    ASSERT_NE(openReady("Math", 0), nullptr);
    shoot(plannedShot());
    ASSERT_TRUE(frames.runUntil([this] { return access->finished(); }, kShotFrames));
    EXPECT_EQ(access->starsCollected(), 2);
    EXPECT_EQ(plays(kSoundStarCollect), 2);
    auto* overlayLayer = overlay<ScoreLayer>(GameScene::kZOverlay);
    ASSERT_NE(overlayLayer, nullptr);
    ASSERT_EQ(overlayLayer->getBonuses().size(), 1u);
    EXPECT_EQ(overlayLayer->getBonuses()[0].points, 1000);
    EXPECT_EQ(overlayLayer->getScore(), 10000 + 1000 * (2 - 1) + 1000);
}

// Coins that meet are marked for the level (the achievement of a level without touches).
TEST_F(ContactTest, CoinsThatMeetAreMarked) {
    ASSERT_NE(openReady("tutorial", 0), nullptr);
    EXPECT_FALSE(access->coinsTouched());
    // The first coin straight at the second one.
    const Vec2 towards = screenCentre(access->coins()[1]) - screenCentre(access->coins()[0]);
    shoot(Shot{0, towards, 0.6f});
    ASSERT_TRUE(playUntilDecided());
    EXPECT_TRUE(access->coinsTouched());
    EXPECT_EQ(plays(kSoundHitCoin), 1);
}

// The goal button's press, struck by a coin at a given vertical speed: strength
// min(|v.y| / 1200, 1); above 0.3 it presses (at once when the shot has passed, else pending
// until the verdict); every strike bumps the button by 0.175 × its height × the strength.
struct PressCase {
    float speedY;
    bool passed;
    bool presses;
    float strength;
};

void PrintTo(const PressCase& c, std::ostream* os) {
    *os << "v.y " << c.speedY << (c.passed ? " passed" : " not passed");
}

class ButtonPressTest : public LevelTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(ButtonPressTest, TheStrikesStrengthDecidesThePress) {
    const PressCase& c = GetParam();
    ASSERT_NE(openReady("tutorial", 0), nullptr);
    Hole* button = access->hole();
    ASSERT_NE(button, nullptr);
    PhysicsBody* body = access->coins()[0]->getPhysicsBody();
    ASSERT_NE(body, nullptr);
    setup->setPassed(c.passed);
    const float rest = button->getPositionY();

    body->setVelocity(Vec2(30.f, c.speedY));
    scene->handleBuzzerBody(body);
    ASSERT_NE(button->getActionByTag(GameScene::kButtonBumpTag), nullptr);
    EXPECT_EQ(access->buttonHitPending(), c.presses && !c.passed);
    // A weak second strike while the bump runs changes nothing.
    setup->setPassed(true);
    body->setVelocity(Vec2(0.f, 300.f));
    scene->handleBuzzerBody(body);
    setup->setPassed(c.passed);

    float top = rest;
    for (int i = 0; i < 18; ++i) {
        frames.step(1);
        top = std::max(top, button->getPositionY());
    }
    EXPECT_NEAR(top - rest, button->getContentSize().height * c.strength * 0.175f, 0.01f);
    EXPECT_FLOAT_EQ(button->getPositionY(), rest) << "the button moves back";
    EXPECT_EQ(button->getActionByTag(GameScene::kButtonBumpTag), nullptr);
    EXPECT_EQ(access->finished(), c.presses && c.passed);
    EXPECT_EQ(overlay<ScoreLayer>(GameScene::kZOverlay) != nullptr, c.presses && c.passed);
}

INSTANTIATE_TEST_SUITE_P(Strikes, ButtonPressTest,
                         ::testing::Values(PressCase{360.f, true, false, 0.3f}, PressCase{-361.f, true, true, 361.f / 1200.f},
                                           PressCase{361.f, false, true, 361.f / 1200.f},
                                           PressCase{120.f, false, false, 0.1f}, PressCase{2400.f, true, true, 1.f},
                                           PressCase{-1200.f, false, true, 1.f}));

}  // namespace
