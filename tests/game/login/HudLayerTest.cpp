// The chip counter: what it shows with and without a session, how it counts to a new
// number, and the two sources of new numbers (the store's balance event while on stage, the
// back-end client's chip count).

#include <string>

#include "LoginTestSupport.h"
#include "Scenes/Layers/HudLayer.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "store/StoreInventory.h"

namespace logintest {
namespace {

// Each test runs a real counter against the store and a scripted back end. With a session,
// signInWithChips must come before runCounter, because without one the counter builds no icon and
// no label. New numbers then come by a direct didUpdateUserChips call, a store gift or take, or a
// pumped getUserInfo answer. getChips gives the target at once, while the label reaches it through
// an action that frames.advance drives. The store and ApiManager are singletons that the fixture
// and the counter share.
const char* const kChipsId = "currency_chips";
const char* const kCountEffect = "scorescreen_points";

class HudLayerTest : public MenuTest {
protected:
    /// Gives the store `chips` chips and signs in, so a fresh client reads them.
    void signInWithChips(int chips) {
        // giveItem adds to the balance, so the equality check at the end of this helper needs a
        // store that starts with no chips.
        ASSERT_TRUE(store::StoreInventory::getInstance()->giveItem(kChipsId, chips));
        signIn();
        // As the application does at start: the client reads the store's chips.
        ApiManager::getInstance()->loadScore();
        ASSERT_EQ(ApiManager::getInstance()->getUserChips(), chips);
    }

    /// A counter running in its own scene.
    HudLayer* runCounter() {
        // The counter is returned unretained and its scene keeps it alive, so a test that takes it
        // off stage must retain it first.
        HudLayer* hud = HudLayer::create();
        runInScene(hud);
        return hud;
    }
};

TEST_F(HudLayerTest, WithoutSessionShowsNothingAndIgnoresCounts) {
    HudLayer* hud = runCounter();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->getChipsIcon(), nullptr);
    EXPECT_EQ(hud->getChipsLabel(), nullptr);
    EXPECT_TRUE(hud->getChildren().empty());

    // Both sources are tried, a direct call and a store gift. Neither may create children, play
    // the effect or leave an action running, even after 0.6 s, which is longer than a count takes.
    hud->didUpdateUserChips(75.0);
    ASSERT_TRUE(store::StoreInventory::getInstance()->giveItem(kChipsId, 30));
    frames.advance(0.6f);
    EXPECT_TRUE(hud->getChildren().empty());
    EXPECT_EQ(effectPlays(kCountEffect), 0u);
    EXPECT_EQ(hud->getNumberOfRunningActions(), 0u);
}

TEST_F(HudLayerTest, WithSessionShowsChipsBesideTheIcon) {
    signInWithChips(120);
    HudLayer* hud = runCounter();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->getChipsIcon(), nullptr);
    ASSERT_NE(hud->getChipsLabel(), nullptr);

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    engine::Sprite* icon = hud->getChipsIcon();
    EXPECT_FLOAT_EQ(icon->getPosition().x, 0.95f * win.width);
    EXPECT_FLOAT_EQ(icon->getPosition().y, 0.95f * win.height);

    engine::Label* label = hud->getChipsLabel();
    EXPECT_EQ(label->getString(), "120");
    // Anchored at its right edge, the label keeps its gap to the icon and grows to the left as
    // digits are added. With an icon 100 points wide, the text ends 70 points left of the icon's
    // position.
    EXPECT_FLOAT_EQ(label->getAnchorPoint().x, 1.f);
    EXPECT_FLOAT_EQ(label->getAnchorPoint().y, 0.5f);
    EXPECT_FLOAT_EQ(label->getPosition().x, icon->getPosition().x - 0.7f * icon->getContentSize().width);
    EXPECT_FLOAT_EQ(label->getPosition().y, icon->getPosition().y);
    EXPECT_DOUBLE_EQ(hud->getChips(), 120.0);
}

// One change from 120 chips to newChips. The field counts tells whether the label runs an action,
// and sounds how often the effect plays, which is once for a rise and not at all for a fall or an
// equal number.
struct CountCase {
    const char* name;
    double newChips;
    bool counts;
    size_t sounds;
    const char* finalText;
};

class HudLayerCountTest : public HudLayerTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(HudLayerCountTest, CountsToTheNewNumber) {
    const CountCase& c = GetParam();
    signInWithChips(120);
    HudLayer* hud = runCounter();
    ASSERT_NE(hud, nullptr);
    engine::Label* label = hud->getChipsLabel();
    ASSERT_NE(label, nullptr);

    hud->didUpdateUserChips(c.newChips);
    // These checks come before any frame runs: the action, the sound and the stored number must
    // all be there when the call returns, and only the text lags behind.
    EXPECT_EQ(label->getNumberOfRunningActions(), c.counts ? 1u : 0u);
    EXPECT_EQ(effectPlays(kCountEffect), c.sounds);
    EXPECT_DOUBLE_EQ(hud->getChips(), c.newChips);

    if (c.counts) {
        // Half way the label shows a whole number between the two.
        frames.advance(0.25f);
        // stoi stops at the first character that is not a digit, so "160.5" would pass as 160.
        // Turning the number back into text and comparing catches such a label.
        const int shown = std::stoi(label->getString());
        EXPECT_EQ(label->getString(), std::to_string(shown));
        // min and max let one pair of checks serve both directions: a rise must show 121 to 199
        // here, a fall 41 to 119. The strict bounds fail a label that has not started or has
        // already arrived.
        EXPECT_GT(shown, std::min(120.0, c.newChips));
        EXPECT_LT(shown, std::max(120.0, c.newChips));
    }
    // With the 0.25 s above this makes 0.55 s in all, by which time the count must have ended on
    // the exact number.
    frames.advance(0.3f);
    EXPECT_EQ(label->getString(), c.finalText);
    EXPECT_EQ(label->getNumberOfRunningActions(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Counts, HudLayerCountTest,
                         ::testing::Values(CountCase{"Equal", 120.0, false, 0, "120"},
                                           CountCase{"Higher", 200.0, true, 1, "200"},
                                           CountCase{"Lower", 40.0, true, 0, "40"}),
                         [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

TEST_F(HudLayerTest, FollowsTheStoreBalanceOnlyWhileOnStage) {
    signInWithChips(120);
    HudLayer* hud = runCounter();
    ASSERT_NE(hud, nullptr);
    engine::Label* label = hud->getChipsLabel();
    ASSERT_NE(label, nullptr);

    ASSERT_TRUE(store::StoreInventory::getInstance()->giveItem(kChipsId, 30));
    // The balance event arrives inside giveItem, so 120 + 30 = 150 is readable before any frame
    // runs. Taking 50 later gives 100 and leaves the effect count at 1, since a fall is silent.
    EXPECT_DOUBLE_EQ(hud->getChips(), 150.0);
    EXPECT_EQ(effectPlays(kCountEffect), 1u);
    frames.advance(0.6f);
    EXPECT_EQ(label->getString(), "150");

    ASSERT_TRUE(store::StoreInventory::getInstance()->takeItem(kChipsId, 50));
    frames.advance(0.6f);
    EXPECT_EQ(label->getString(), "100");
    EXPECT_EQ(effectPlays(kCountEffect), 1u);

    // Off stage the balance event no longer reaches it.
    hud->retain();
    // Without the retain above, removal could destroy the counter before the last check. The store
    // goes on to 110 while the counter stays at 100.
    hud->removeFromParent();
    ASSERT_TRUE(store::StoreInventory::getInstance()->giveItem(kChipsId, 10));
    EXPECT_DOUBLE_EQ(hud->getChips(), 100.0);
    hud->release();
}

TEST_F(HudLayerTest, IgnoresABalanceEventWithoutUserData) {
    signInWithChips(120);
    HudLayer* hud = runCounter();
    ASSERT_NE(hud, nullptr);
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("onCurrencyBalanceChanged", nullptr);
    EXPECT_DOUBLE_EQ(hud->getChips(), 120.0);
    EXPECT_EQ(hud->getChipsLabel()->getNumberOfRunningActions(), 0u);
}

TEST_F(HudLayerTest, TakesBackEndCountsFromConstructionToDestruction) {
    signInWithChips(120);
    // Not on stage: the back-end client still tells it.
    HudLayer* hud = HudLayer::create();
    ASSERT_NE(hud, nullptr);
    // No parent holds this counter, so the test needs its own reference to keep it alive while
    // frames are pumped.
    hud->retain();
    backend.on("GET", "/api/users/42", testbackend::ScriptedAnswer::json(200, "{\"id\": 42, \"username\": \"bob\", \"chips\": 321}"));
    ApiManager::getInstance()->getUserInfo();
    EXPECT_TRUE(pumpUntil([&] { return hud->getChips() == 321.0; }));
    hud->release();
}

// A destroyed counter is no longer told: a later chip count reaches only the live observers.
TEST_F(HudLayerTest, ADestroyedCounterIsNoLongerTold) {
    signInWithChips(120);
    // Starting at -1 keeps "not told yet" apart from a real count. The observer lives on the
    // stack, so it must be taken off the client before the test returns.
    struct ChipsSeen : ApiManagerDelegate {
        double chips = -1.0;
        void didUpdateUserChips(double value) override { chips = value; }
    } seen;
    {
        HudLayer* hud = HudLayer::create();
        ASSERT_NE(hud, nullptr);
        hud->retain();
        // Clearing the pool drops the reference left by create, so the release that follows is the
        // last one and destroys the counter here rather than at some later frame.
        engine::AutoreleasePool::getInstance()->clear();
        hud->release();
    }
    ApiManager::getInstance()->addDelegate(&seen);
    backend.on("GET", "/api/users/42", testbackend::ScriptedAnswer::json(200, "{\"id\": 42, \"username\": \"bob\", \"chips\": \"77\"}"));
    ApiManager::getInstance()->getUserInfo();
    // The live observer marks the moment when the count was handed out; without it the test could
    // end before that. The chips come as the string "77" this time and must still arrive as a
    // number.
    EXPECT_TRUE(pumpUntil([&] { return seen.chips == 77.0; }));
    ApiManager::getInstance()->removeDelegate(&seen);
}

}  // namespace
}  // namespace logintest
