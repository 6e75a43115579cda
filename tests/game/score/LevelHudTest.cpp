// The level's HUD (paid retry, power-ups, pause, tutorial) and the end of a won level.

#include <climits>
#include <string>
#include <vector>

#include "Achievement.h"
#include "Constants.h"
#include "GameManager.h"
#include "IAPEventHandler.h"
#include "Items/Coin.h"
#include "LevelFile.h"
#include "Scenes/GameScene.h"
#include "Scenes/GameSceneView.h"
#include "Scenes/Layers/HudLayer.h"
#include "Scenes/Layers/PauseLayer.h"
#include "Scenes/Layers/ScoreLayer.h"
#include "Scenes/Layers/TutorialFinishLayer.h"
#include "Scenes/LoginScene.h"
#include "Scenes/StartScene.h"
#include "ScoreTestSupport.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/io/UserDefault.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "store/StoreInventory.h"
#include "store/StoreService.h"

namespace scoretest {
namespace {

// Plays the level scene frame by frame and checks what retries, power-ups, pause and the end of a
// level do to the HUD, the store balance, the saved settings and the requests sent. The tests set
// up account, chips and prices first, then open() starts the scene and waits until a shot can be
// taken. From there they put the scene into a state through setup, call its handlers or tap its
// buttons, and read the outcome through access. Undos, popups and overlays take time, so frames
// are advanced between an action and the checks on its end.
constexpr float kFrame = 1.f / 60.f;
/// The first shipped Science level whose items call for all three power-ups (sticky, slippery,
/// magnet), found by its content so that reordering the world moves the tests with it; -1 when
/// there is none.
int allPowerUpsLevel() {
    rapidjson::Document document;
    if (!readLevelFile(document)) return -1;
    // The list holds pointers to JSON values, not copies, so document stays in scope for as long
    // as they are read.
    const std::vector<const rapidjson::Value*> levels = worldLevels(document, "Science");
    for (size_t i = 0; i < levels.size(); ++i) {
        auto items = levels[i]->FindMember("items");
        // The member is looked up with FindMember because rapidjson's operator[] asserts on a
        // missing key; a level without an items object is passed over.
        if (items == levels[i]->MemberEnd() || !items->value.IsObject()) continue;
        if (items->value.HasMember("sticky") && items->value.HasMember("slippery") && items->value.HasMember("attract")) {
            // The index counts within the world's own list, and it is the number the tests hand to
            // open() as the level.
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Fixture for a running level. scene, access and setup are empty until open() succeeds, so each
// test asserts on its result before touching them.
class LevelHudTest : public OverlayTest {
protected:
    /// Runs the level scene as the first scene and plays its intro.
    GameScene* open(const char* world, int level, GameMode mode) {
        // createScene takes only the world and the level, so the mode has to reach the GameManager
        // before the scene is built.
        GameManager::getInstance()->setGameMode(mode);
        engine::Scene* physicsScene = GameScene::createScene(world, level);
        if (!physicsScene) return nullptr;
        // createScene returns the physics scene that wraps the level; the GameScene itself is one
        // of its children and is found by its type.
        for (engine::Node* child : physicsScene->getChildren()) {
            if (auto* layer = dynamic_cast<GameScene*>(child)) scene = layer;
        }
        if (!scene) return nullptr;
        access = std::make_unique<GameSceneView>(scene);
        setup = std::make_unique<GameSceneView::Setup>(scene);
        engine::Director::getInstance()->runWithScene(physicsScene);
        // Two waits: first for the level to be loaded, then for ready(). If either runs out,
        // open() returns null although scene is already set.
        if (!frames.runUntil([&] { return access->loaded(); }, 10)) return nullptr;
        if (!frames.runUntil([&] { return ready(); }, 300)) return nullptr;
        return scene;
    }
    void giveChips(int chips) { store::StoreInventory::getInstance()->giveItem("currency_chips", chips); }
    template <typename T>
    T* child(int z) const {
        // Both the type and the z-order have to match, and the first such direct child wins. Null
        // is a useful answer too: the tutorial's win uses it to show that no ScoreLayer lies at
        // the overlay's z-order.
        for (engine::Node* node : scene->getChildren()) {
            auto* typed = dynamic_cast<T*>(node);
            if (typed && node->getLocalZOrder() == z) return typed;
        }
        return nullptr;
    }
    size_t childrenOf(int z) const {
        size_t count = 0;
        // Counts children of whatever type, so a second overlay at the same z-order shows up even
        // if it is of another class.
        for (engine::Node* node : scene->getChildren()) count += node->getLocalZOrder() == z ? 1 : 0;
        return count;
    }

    /// A shot can be taken and no undo runs.
    bool ready() const { return access->playable() && !access->undoing(); }

    GameScene* scene = nullptr;
    std::unique_ptr<GameSceneView> access;
    std::unique_ptr<GameSceneView::Setup> setup;
};

// --- Building the HUD ---------------------------------------------------------------------------

TEST_F(LevelHudTest, TheHudShowsRetryPauseMovesAndTheLevelsPowerUps) {
    signIn();
    giveChips(120);
    store::StoreInventory::getInstance()->giveItem("powerup_anti_sticky", 2);
    ASSERT_NE(open("Science", allPowerUpsLevel(), GameModeSingle), nullptr);
    const engine::Size win = engine::Director::getInstance()->getVisibleSize();

    engine::MenuItemSprite* retry = access->retryButton();
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isVisible());
    EXPECT_TRUE(retry->isEnabled());
    EXPECT_EQ(retry->getAnchorPoint(), engine::Vec2(0.f, 1.f));
    EXPECT_EQ(retry->getPosition(), engine::Vec2(0.04f * win.width, 0.97f * win.height));
    ASSERT_NE(access->retryBubble(), nullptr);
    EXPECT_EQ(access->retryBubble()->getOpacity(), 0) << "the retry is offered only after a wrong shot";
    EXPECT_NE(engine::UiHarness::findLabelWithText(access->retryBubble(), "50"), nullptr) << "the cost of a retry";
    EXPECT_EQ(access->retryCost(), 50);

    ASSERT_NE(access->movesLabel(), nullptr);
    EXPECT_EQ(access->movesLabel()->getString(), "0");
    EXPECT_EQ(access->movesLabel()->getPosition(), engine::Vec2(0.5f * win.width, 0.95f * win.height));
    EXPECT_NE(engine::UiHarness::findLabelWithText(scene, "MOVES"), nullptr);

    engine::Menu* powerUps = access->powerUpMenu();
    ASSERT_NE(powerUps, nullptr);
    // Folded, the menu is both hidden and disabled, so its buttons can neither be seen nor tapped
    // before the power-ups button unfolds it.
    EXPECT_FALSE(powerUps->isVisible());
    EXPECT_FALSE(powerUps->isEnabled());
    std::vector<std::string> names;
    for (engine::Node* button : powerUps->getChildren()) names.push_back(button->getName());
    // The count catches a button too many, which the lookups by name below would not notice.
    EXPECT_EQ(names.size(), 3u);
    auto* sticky = dynamic_cast<engine::MenuItemSprite*>(powerUps->getChildByName(kIAPPowerUpSticky));
    auto* slip = dynamic_cast<engine::MenuItemSprite*>(powerUps->getChildByName(kIAPPowerUpSlip));
    ASSERT_NE(sticky, nullptr);
    ASSERT_NE(slip, nullptr);
    EXPECT_TRUE(sticky->isEnabled());
    EXPECT_FLOAT_EQ(sticky->getScale(), 0.5f);
    // The count label sits inside the badge sprite, so it is reached in two steps; 2 is the stock
    // given before the level was opened.
    EXPECT_EQ(dynamic_cast<engine::Label*>(sticky->getChildByName("countBgSprite")->getChildByName("countLbl"))->getString(), "2");
    EXPECT_FALSE(slip->isEnabled()) << "a power-up the player lacks is dimmed and disabled";
    EXPECT_EQ(slip->getOpacity(), 50);

    ASSERT_NE(access->powerUpHintBubble(), nullptr) << "a signed-in player who never opened the power-ups";
    // The hint fades in, so its opacity is read only after 1.6 s, when it has to be complete.
    frames.advance(1.6f);
    EXPECT_EQ(access->powerUpHintBubble()->getOpacity(), 255);

    ASSERT_NE(access->pauseLayer(), nullptr);
    EXPECT_FALSE(access->pauseLayer()->isVisible());
    EXPECT_EQ(GameManager::getInstance()->getWorld(), "Science");
    EXPECT_EQ(GameManager::getInstance()->getLevel(), allPowerUpsLevel());
}

// A retry costs the chips price of the store's "powerup_retry"; the tutorial always asks 50.
TEST_F(LevelHudTest, TheRetryCostsTheStorePriceOfTheRetryOutsideTheTutorial) {
    signIn();
    priceRetry(30);
    giveChips(40);
    ASSERT_NE(open("Math", 0, GameModeSingle), nullptr);
    EXPECT_EQ(access->retryCost(), 30);
    EXPECT_NE(engine::UiHarness::findLabelWithText(access->retryBubble(), "30"), nullptr);
    EXPECT_TRUE(access->retryButton()->isEnabled()) << "40 chips pay a retry of 30";
    // A retry needs a shot to take back. With one recorded, 40 − 30 leaves 10 chips, less than the
    // next 30, so the button goes disabled.
    setup->recordShot(true);
    scene->didClickUndo(access->retryButton());
    EXPECT_EQ(balance("currency_chips"), 10);
    EXPECT_FALSE(access->retryButton()->isEnabled());
}

TEST_F(LevelHudTest, TheTutorialsRetryCostIsFiftyWhateverTheStoreSays) {
    // A store price other than 50 is set on purpose: with 50 in the store the check could not tell
    // the tutorial's fixed cost from the store's.
    priceRetry(30);
    ASSERT_NE(open("tutorial", 0, GameModeTutorial), nullptr);
    EXPECT_EQ(access->retryCost(), 50);
}

TEST_F(LevelHudTest, SignedOutThereIsNeitherRetryNorPowerUps) {
    // Plenty of chips, so that a missing button can only come from being signed out and not from a
    // low balance.
    giveChips(500);
    ASSERT_NE(open("Science", allPowerUpsLevel(), GameModeSingle), nullptr);
    EXPECT_FALSE(access->retryButton()->isVisible());
    EXPECT_EQ(access->powerUpHintBubble(), nullptr);
    engine::MenuItem* powerUpsButton = nullptr;
    // Nothing gives direct access to the power-ups button, so it is looked for as a hidden sibling
    // of the retry button.
    for (engine::Node* node : access->retryButton()->getParent()->getChildren()) {
        if (node != access->retryButton() && !node->isVisible()) powerUpsButton = dynamic_cast<engine::MenuItem*>(node);
    }
    EXPECT_NE(powerUpsButton, nullptr) << "the power-ups button is hidden too";
}

// --- Paid retry ---------------------------------------------------------------------------------

TEST_F(LevelHudTest, APaidRetryTakesItsChipsFromTheStoreUntilTheyRunShort) {
    signIn();
    giveChips(120);
    ASSERT_NE(open("Math", 0, GameModeSingle), nullptr);

    // The first retry goes straight to the handler, the second through a tap on the button. At 50
    // chips each the balance runs 120, 70, 20, and 20 no longer pays for a third.
    setup->recordShot(true);
    scene->didClickUndo(access->retryButton());
    EXPECT_EQ(balance("currency_chips"), 70);
    EXPECT_EQ(access->retries(), 1);
    // The move is given back at once, while the coins are still on their way back; the shot's
    // record is gone only when the undo has ended.
    EXPECT_EQ(access->moves(), 0);
    EXPECT_EQ(access->movesLabel()->getString(), "0");
    EXPECT_TRUE(access->undoing()) << "the shot is taken back";
    EXPECT_TRUE(access->retryButton()->isEnabled());
    // The next shot may be recorded only once the undo is over; recorded earlier, it would mix
    // with the one being taken back.
    ASSERT_TRUE(frames.runUntil([&] { return ready(); }, 300));
    EXPECT_EQ(access->coinsHistory().size(), 0u);

    setup->recordShot(true);
    ASSERT_TRUE(ui.tap(access->retryButton()));
    EXPECT_EQ(balance("currency_chips"), 20);
    EXPECT_EQ(access->retries(), 2);
    EXPECT_FALSE(access->retryButton()->isEnabled()) << "20 chips do not pay another retry";
}

// The chips a paid retry spends show on the chip counter of the menus that follow, as the
// game wires the store's balance changes (through its event bridge).
TEST_F(LevelHudTest, TheChipCounterAfterAPaidRetryShowsTheNewBalance) {
    IAPEventHandler bridge;
    // The bridge is registered before the chips are given, so that it hears each balance change of
    // the test, the gift as well as the purchase.
    store::StoreService::getInstance()->getEventDispatcher()->addEventHandler(&bridge);
    signIn();
    giveChips(120);
    ApiManager::getInstance()->loadScore();
    ASSERT_NE(open("Math", 0, GameModeSingle), nullptr);
    setup->recordShot(true);
    frames.step();
    ASSERT_TRUE(ui.tap(access->retryButton()));
    ASSERT_EQ(balance("currency_chips"), 70);

    // The counter is created after the purchase and so cannot have heard the change itself: the 70
    // it shows has to come from a balance kept elsewhere.
    HudLayer* counter = HudLayer::create();
    ASSERT_NE(counter, nullptr);
    scene->addChild(counter);
    frames.step();
    ASSERT_NE(counter->getChipsLabel(), nullptr);
    EXPECT_EQ(counter->getChipsLabel()->getString(), "70");
    store::StoreService::getInstance()->getEventDispatcher()->removeEventHandler(&bridge);
}

// A won level stands still under its blurred picture: a coin still rolling when the button
// is struck stops where the picture shows it.
TEST_F(LevelHudTest, AWonLevelStandsStillUnderItsBlurredPicture) {
    ASSERT_NE(open("Math", 0, GameModeSingle), nullptr);
    Coin* coin = access->coins().at(0);
    ASSERT_NE(coin->getPhysicsBody(), nullptr);
    // At 300 units a second the coin would travel far within the half second below if the physics
    // went on running.
    coin->getPhysicsBody()->setVelocity(engine::Vec2(0.f, 300.f));
    scene->didScore();
    // Read after didScore(), since the position at the moment of the win is the one the coin must
    // keep.
    const engine::Vec2 atWin = coin->getPosition();
    frames.advance(0.5f);
    EXPECT_EQ(coin->getPosition(), atWin);
}

TEST_F(LevelHudTest, ARetryWithoutAShotChargesNothing) {
    signIn();
    giveChips(120);
    ASSERT_NE(open("Math", 0, GameModeSingle), nullptr);
    // No shot has been recorded, so there is neither a record to undo nor a move to give back, and
    // the handler must leave before it charges.
    scene->didClickUndo(access->retryButton());
    EXPECT_EQ(balance("currency_chips"), 120);
    EXPECT_EQ(access->retries(), 0);
    EXPECT_FALSE(access->undoing());
}

TEST_F(LevelHudTest, ARetryAfterAWrongShotAlreadyUndoneGivesTheMoveBackWithoutASecondUndo) {
    signIn();
    giveChips(120);
    ASSERT_NE(open("Math", 0, GameModeSingle), nullptr);
    setup->recordShot(false);
    // The record is gone but the move still counts. The retry therefore charges 50 and sets the
    // moves back to 0, yet starts no undo, as no record is left to play back.
    setup->dropLastRecord();  // the automatic undo of the wrong shot has run
    scene->didClickUndo(access->retryButton());
    EXPECT_EQ(balance("currency_chips"), 70);
    EXPECT_EQ(access->moves(), 0);
    EXPECT_EQ(access->retries(), 1);
    EXPECT_FALSE(access->undoing());
}

// Once the wrong shot's move has been given back there is nothing left to buy: a second retry
// charges nothing.
TEST_F(LevelHudTest, ARetryWithNoMoveLeftToGiveBackChargesNothing) {
    signIn();
    giveChips(120);
    ASSERT_NE(open("Math", 0, GameModeSingle), nullptr);
    setup->recordShot(false);
    setup->dropLastRecord();  // the automatic undo of the wrong shot has run
    scene->didClickUndo(access->retryButton());
    ASSERT_EQ(access->moves(), 0);
    ASSERT_EQ(balance("currency_chips"), 70);
    // Records and moves are both at zero now. Were only the balance checked, this second call
    // would take another 50 and leave 20.
    scene->didClickUndo(access->retryButton());
    EXPECT_EQ(balance("currency_chips"), 70);
    EXPECT_EQ(access->retries(), 1);
    EXPECT_EQ(access->moves(), 0);
    EXPECT_FALSE(access->undoing());
}

// A paid retry pressed while an automatic undo waits (the 1.3 s after a coin slid off, the
// 0.8 s after a miss) takes the shot back itself: the waiting undo must not then take back the
// shot before it as well.
enum class Waiting { FallOffAfterPass, FallOffBeforePass, Miss };

// Runs the same test body once for each way an automatic undo can be pending.
class RetryWhileUndoWaitsTest : public LevelHudTest, public ::testing::WithParamInterface<Waiting> {};

TEST_P(RetryWhileUndoWaitsTest, APaidRetryDuringTheWaitUndoesTheShotOnce) {
    signIn();
    giveChips(120);
    ASSERT_NE(open("Math", 0, GameModeSingle), nullptr);
    // This first record is the bait: an undo that ran twice would take it as well and leave no
    // history instead of one entry.
    setup->recordShot(true);  // a shot that stands
    // A pass that has already happened is recorded with true, a shot still without one with false.
    // The coin's fall or the miss then starts the wait for the automatic undo.
    switch (GetParam()) {
        case Waiting::FallOffAfterPass:
            setup->recordShot(true);
            setup->fallOff(1);
            break;
        case Waiting::FallOffBeforePass:
            setup->recordShot(false);
            setup->fallOff(1);
            break;
        case Waiting::Miss:
            setup->recordShot(false);
            setup->missAtRest(1);
            break;
    }
    ASSERT_EQ(access->coinsHistory().size(), 2u);
    // Input is off during the wait, which proves that the automatic undo has really been set going
    // before the retry comes.
    ASSERT_FALSE(access->inputEnabled());
    // 0.1 s lies well inside both the 0.8 s and the 1.3 s wait, so the automatic undo is still
    // pending when the retry is clicked.
    frames.advance(0.1f);

    // Capturing starts only here, so that just the undos from the retry onwards are counted.
    engine::LogCapture log;
    scene->didClickUndo(access->retryButton());
    EXPECT_TRUE(access->undoing());
    // Longer than the longest wait of 1.3 s, so an automatic undo that had not been called off
    // would have run by now and appear in the log.
    frames.advance(3.f);

    size_t undos = 0;
    // The coins alone cannot tell one undo from two that end alike, so the log lines that announce
    // the animation are counted.
    for (const std::string& line : log.lines()) undos += line.find("UNDO: ANIM") != std::string::npos ? 1 : 0;
    EXPECT_EQ(undos, 1u);
    EXPECT_EQ(access->coinsHistory().size(), 1u) << "the shot that stood keeps its record";
    // Two shots were recorded and one was taken back, so the move of the standing shot remains.
    EXPECT_EQ(access->moves(), 1);
    EXPECT_EQ(access->retries(), 1);
    EXPECT_EQ(balance("currency_chips"), 70);
    EXPECT_TRUE(access->inputEnabled());
    EXPECT_TRUE(ready());
}

INSTANTIATE_TEST_SUITE_P(Waits, RetryWhileUndoWaitsTest,
                         ::testing::Values(Waiting::FallOffAfterPass, Waiting::FallOffBeforePass, Waiting::Miss),
                         [](const ::testing::TestParamInfo<Waiting>& info) {
                             // googletest accepts only letters, digits and underscores in these
                             // names, hence plain words for each case in place of a printed value.
                             switch (info.param) {
                                 case Waiting::FallOffAfterPass: return std::string("FallOffAfterPass");
                                 case Waiting::FallOffBeforePass: return std::string("FallOffBeforePass");
                                 case Waiting::Miss: return std::string("Miss");
                             }
                             // Reached only by a value outside the three enumerators; the lambda
                             // has to return a string on that path too.
                             return std::string("Unknown");
                         });

TEST_F(LevelHudTest, WithoutEnoughChipsTheRetryIsDisabledAndChargesNothing) {
    signIn();
    giveChips(30);
    ASSERT_NE(open("Math", 0, GameModeSingle), nullptr);
    EXPECT_FALSE(access->retryButton()->isEnabled());
    setup->recordShot(true);
    // The direct call bypasses the disabled button, so the handler has to compare the balance with
    // the cost itself: 30 chips against 50, and both the move and the chips stay.
    scene->didClickUndo(access->retryButton());
    EXPECT_EQ(balance("currency_chips"), 30);
    EXPECT_EQ(access->moves(), 1);
    EXPECT_FALSE(access->undoing());
}

// --- Power-ups ----------------------------------------------------------------------------------

TEST_F(LevelHudTest, PowerUpsUnfoldToTheLeftAndUsingOneTakesItFromTheStore) {
    signIn();
    // Three of each enable all the buttons, and they leave stock after one use, so a button
    // disabled later cannot be explained by an empty store.
    for (const char* id : {kIAPPowerUpSticky, kIAPPowerUpSlip, kIAPPowerUpAttract}) {
        store::StoreInventory::getInstance()->giveItem(id, 3);
    }
    ASSERT_NE(open("Science", allPowerUpsLevel(), GameModeSingle), nullptr);
    engine::Menu* menu = access->powerUpMenu();
    // The order of the children decides the place of each button in the row, so the list is kept
    // for the position formula below.
    const std::vector<engine::Node*> buttons = menu->getChildren();
    ASSERT_EQ(buttons.size(), 3u);

    scene->didClickPowerUps();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey(kTutorialPowerUpKey, false))
        << "the hint never shows again";
    // The buttons slide and grow into place, so their positions are read only when the movement is
    // over.
    frames.advance(1.f);
    const float b = access->powerUpButtonWidth();
    for (size_t i = 0; i < 3; ++i) {
        const float w = buttons[i]->getContentSize().width;
        const float n = 3.f;
        const float k = static_cast<float>(i);
        // Each button stands left of the menu's origin by the widths and 10-point gaps from itself
        // to the end of the row, plus 0.4 of the opening button's width b. For buttons of width w
        // this gives −(3w + 20 + 0.4b) for the first, −(2w + 10 + 0.4b) for the second and −(w +
        // 0.4b) for the last.
        EXPECT_NEAR(buttons[i]->getPositionX(), -(w * (n - k) + 10.f * (n - k - 1.f) + 0.4f * b), 1e-3) << i;
        EXPECT_FLOAT_EQ(buttons[i]->getScale(), 1.f);
    }

    auto* sticky = dynamic_cast<engine::MenuItemSprite*>(menu->getChildByName(kIAPPowerUpSticky));
    ASSERT_TRUE(ui.tap(sticky));
    EXPECT_TRUE(access->antiSticky());
    EXPECT_FALSE(access->antiSlip());
    EXPECT_EQ(access->usedPowerUps(), std::vector<std::string>{kIAPPowerUpSticky});
    // One of three is taken at the tap itself. The button goes disabled although two are left,
    // because a power-up works once per level.
    EXPECT_EQ(balance(kIAPPowerUpSticky), 2);
    EXPECT_FALSE(sticky->isEnabled()) << "used for the rest of the level";
    EXPECT_EQ(dynamic_cast<engine::Label*>(sticky->getChildByName("countBgSprite")->getChildByName("countLbl"))->getString(), "2");
    frames.advance(1.f);
    EXPECT_FALSE(menu->isVisible()) << "the menu folds away";
    // Folded away, the buttons are back at the origin, from where the next unfolding starts.
    for (engine::Node* button : buttons) EXPECT_FLOAT_EQ(button->getPositionX(), 0.f);
}

// --- Pause --------------------------------------------------------------------------------------

TEST_F(LevelHudTest, PauseAndResumeAndThePauseHoldsOneBlurredPicture) {
    signIn();
    ASSERT_NE(open("Math", 0, GameModeSingle), nullptr);
    scene->didClickPause(nullptr);
    // The second click comes while the level is already paused and must change nothing; otherwise
    // a second blurred picture would lie over the first.
    scene->didClickPause(nullptr);
    EXPECT_TRUE(access->paused());
    EXPECT_TRUE(access->pauseLayer()->isVisible());
    size_t blurs = 0;
    for (engine::Node* node : access->pauseLayer()->getChildren()) {
        if (node->getName() == "blur") {
            ++blurs;
            // Below zero, so the picture is drawn behind the pause layer's own content and does
            // not cover the buttons.
            EXPECT_EQ(node->getLocalZOrder(), -1);
        }
    }
    EXPECT_EQ(blurs, 1u);
    frames.advance(PopupLayer::APPEARING_SECONDS);  // the player sees the pause before tapping
    ASSERT_TRUE(ui.tap(access->pauseLayer()->getResumeButton()));
    EXPECT_FALSE(access->paused());
    EXPECT_FALSE(access->pauseLayer()->isVisible());
}

TEST_F(LevelHudTest, GivingUpAnAnsweredChallengeRejectsItAndGoesHome) {
    signIn();
    GameManager* game = GameManager::getInstance();
    // The final player is the one who answers a challenge, so the game already exists on the
    // server and leaving has to update it with a PUT, not create one.
    game->setFinalPlayer(true);
    // The id is too large for 32 bits but held exactly by a double. The path must spell out all
    // twelve digits, neither cut off nor in exponent form.
    game->setGameId(123456789012.0);
    game->setOpponent({{"id", engine::Value(7)}, {"username", engine::Value("rival")}, {"score", engine::Value(9000)}});
    backend.on("PUT", "/api/users/42/games/123456789012", testbackend::ScriptedAnswer::noBody(204));
    ASSERT_NE(open("Math", 0, GameModeVersus), nullptr);
    EXPECT_NE(access->pauseLayer()->getChildByName(PauseLayer::kOpponentBadgeName), nullptr);
    scene->didClickPause(nullptr);
    frames.advance(PopupLayer::APPEARING_SECONDS);
    ASSERT_TRUE(ui.tap(access->pauseLayer()->getLeaveButton()));
    // The request is waited for before the scene change is checked, as it travels independently of
    // the frames.
    ASSERT_TRUE(pumpUntilRequests(1));
    auto puts = requestsTo("PUT", "/api/users/42/games/123456789012");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(jsonBody(puts[0].body)["status"].asString(), "rejected");
    frames.advance(0.4f);
    EXPECT_TRUE(runningRootIs<StartScene>());
}

// --- Tutorial -----------------------------------------------------------------------------------

TEST_F(LevelHudTest, TheTutorialShowsItsOwnTextsAndSkipOpensTheLogIn) {
    ASSERT_NE(open("tutorial", 0, GameModeTutorial), nullptr);
    // The three buttons share a parent, so hiding that one node hides them all, whatever the state
    // of each.
    EXPECT_FALSE(access->retryButton()->getParent()->isVisible()) << "no retry, pause or power-ups";
    EXPECT_FALSE(access->movesLabel()->isVisible());
    EXPECT_NE(engine::UiHarness::findLabelWithText(scene, "Tutorial"), nullptr);
    ASSERT_NE(access->tutorialLabel(), nullptr);
    EXPECT_EQ(access->tutorialLabel()->getTag(), 1000);
    EXPECT_EQ(access->tutorialLabel()->getString(), "TOUCH A COIN AND PULL BACK TO SHOOT.");
    EXPECT_EQ(access->retryCost(), 50);

    scene->didClickRetryTutorial();  // no shot yet: nothing to go back to
    EXPECT_FALSE(access->undoing());

    scene->didClickSkipTutorial();
    // Dropping the instance makes the next getInstance() read the settings anew, so the flag must
    // have been saved and not just held in memory.
    engine::UserDefault::destroyInstance();
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey(kUDTutorialFinished, false));
    frames.advance(0.5f);
    EXPECT_TRUE(runningRootIs<LoginScene>());
}

TEST_F(LevelHudTest, TheTutorialsRetryGoesBackToBeforeTheFirstShot) {
    ASSERT_NE(open("tutorial", 0, GameModeTutorial), nullptr);
    // Two shots, because undoing just the last would leave one record; the tutorial's retry has to
    // empty the history.
    setup->recordShot(true);
    setup->recordShot(true);
    scene->didClickRetryTutorial();
    EXPECT_TRUE(access->undoing());
    ASSERT_TRUE(frames.runUntil([&] { return ready(); }, 300));
    EXPECT_EQ(access->coinsHistory().size(), 0u);
    // Unlike the paid retry, this one leaves the move count alone, so it still shows the two shots
    // taken.
    EXPECT_EQ(access->moves(), 2) << "the moves are not given back";
}

// --- Level end ----------------------------------------------------------------------------------

TEST_F(LevelHudTest, AWonLevelAloneCountsTheScoreWithItsStarRowAndGoesHomeAfterTheAd) {
    signIn();
    ASSERT_NE(open("Math", 0, GameModeSingle), nullptr);
    // The arguments are par, moves and stars. Two moves under par make 10000 + 2 × 1000 = 12000,
    // and two stars at 500 each bring the score to 13000.
    setup->setResult(3, 1, 2);
    scene->didScore();
    scene->didScore();  // a second strike of the button scores nothing more
    ASSERT_EQ(childrenOf(GameScene::kZOverlay), 1u);
    ScoreLayer* overlay = child<ScoreLayer>(GameScene::kZOverlay);
    ASSERT_NE(overlay, nullptr);
    EXPECT_NE(child<engine::Sprite>(GameScene::kZPause), nullptr) << "the blurred level";
    EXPECT_FALSE(access->inputEnabled());
    EXPECT_EQ(effectPlays(kSoundSchoolBell), 1u);
    // Both stars share one row worth 1000 points; they are not listed one by one.
    EXPECT_EQ(overlay->getBonuses().size(), 1u);
    EXPECT_EQ(overlay->getBonuses()[0].points, 1000);
    EXPECT_EQ(std::string(overlay->getBonuses()[0].image), "images/items/star/img_star.png");
    EXPECT_EQ(overlay->getScore(), 13000) << "10000 + 1000 × (3 − 1), then the two stars";
    EXPECT_TRUE(access->achievementsEarned().empty()) << "a game alone earns nothing";
    // The default of −1 comes back only if the key was never written, so a game alone does not
    // even start a streak at 0.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey((std::string(kAchievSuperStar) + "_count").c_str(), -1), -1);

    // The points count up and are read once they have arrived. The full-screen ad follows within
    // the next 0.6 s, and the home screen within another 0.5 s.
    frames.advance(3.6f);
    EXPECT_EQ(label(overlay, ScoreLayer::kPointsName)->getString(), "13000");
    frames.advance(0.6f);
    EXPECT_EQ(fullScreenAds(), 1u);
    frames.advance(0.5f);
    EXPECT_TRUE(runningRootIs<StartScene>());
}

// One row of the score table: the par and the moves that go in and the score expected from them.
struct FormulaCase {
    int par;
    int moves;
    int score;
};

class LevelScoreFormulaTest : public LevelHudTest, public ::testing::WithParamInterface<FormulaCase> {};

TEST_P(LevelScoreFormulaTest, TheScoreIsTenThousandPlusAThousandPerMoveUnderParNeverBelowAThousand) {
    const FormulaCase& c = GetParam();
    ASSERT_NE(open("Math", 0, GameModeSingle), nullptr);
    // Without stars the score rests on par and moves alone, and the list of bonuses has to stay
    // empty.
    setup->setResult(c.par, c.moves, 0);
    scene->didScore();
    ScoreLayer* overlay = child<ScoreLayer>(GameScene::kZOverlay);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getScore(), c.score);
    EXPECT_TRUE(overlay->getBonuses().empty());
}

// 3 − 5 costs 2000 and gives 8000; 4 − 2 adds 2000 and gives 12000. At par 3, twelve moves land on
// 1000 exactly, while thirteen would give 0 and are lifted to 1000, so the last move before the
// limit and the first past it are both covered.
INSTANTIATE_TEST_SUITE_P(Cases, LevelScoreFormulaTest,
                         ::testing::Values(FormulaCase{3, 5, 8000}, FormulaCase{3, 13, 1000}, FormulaCase{4, 2, 12000},
                                           FormulaCase{3, 12, 1000}));

TEST_F(LevelHudTest, AWonVersusLevelMarksItsAchievementsAndPostsTheirChips) {
    signIn();
    GameManager::getInstance()->setFinalPlayer(false);
    // The answer is scripted before the level opens, so that it is ready when the overlay posts
    // the finished game.
    backend.on("POST", "/api/users/42/games", testbackend::ScriptedAnswer::json(201, R"({"id": 1, "status": "created"})"));
    ASSERT_NE(open("Science", allPowerUpsLevel(), GameModeVersus), nullptr);
    setup->setResult(3, 3, 1);
    // No coin touched, none fell off and no retry was used: the three conditions behind the three
    // achievements expected below.
    setup->setMishaps(false, false, 0);
    scene->didScore();
    std::vector<std::string> ids;
    for (Achievement* a : access->achievementsEarned()) ids.push_back(a->getId());
    EXPECT_EQ(ids, (std::vector<std::string>{kAchievNoCoinTouch, kAchievNoFallOff, kAchievNoRetry}));
    // The level keeps its own flag under world, achievement and level number, apart from the
    // achievement itself. The world's achievement needs these flags for every level.
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey(
        (std::string("Science_") + kAchievNoCoinTouch + "_" + std::to_string(allPowerUpsLevel())).c_str(), false));
    // Winning only collects what was earned; the marking is the overlay's work and shows once the
    // request has gone out.
    EXPECT_FALSE(Achievement(kAchievNoRetry).isAchieved()) << "the overlay marks them, after the level";

    ASSERT_TRUE(pumpUntilRequests(1));
    for (const char* id : {kAchievNoCoinTouch, kAchievNoFallOff, kAchievNoRetry}) {
        EXPECT_TRUE(Achievement(id).isAchieved()) << id;
    }
    auto posts = requestsTo("POST", "/api/users/42/games");
    ASSERT_EQ(posts.size(), 1u);
    engine::ValueMap body = jsonBody(posts[0].body);
    // The chips of all three achievements go out as one sum, 8, under the same key as spent chips.
    EXPECT_EQ(body["chips_spend"].asInt(), 2 + 1 + 5);
    // Level with par gives 10000, and the single star adds 500.
    EXPECT_EQ(body["score"].asInt(), 10000 + 500);
    EXPECT_EQ(body["world"].asString(), "Science");
    EXPECT_EQ(body["level"].asInt(), allPowerUpsLevel());
}

// Every level of a world won without two coins touching earns the world's achievement at the
// last of them, although the level's own one was earned (and marked by the overlay) at the
// first; a level won with a touch in between counts once it is won again without.
TEST_F(LevelHudTest, EveryLevelOfAWorldWonWithoutACoinTouchEarnsTheWorldsAchievement) {
    ASSERT_NE(open("Math", 0, GameModeVersus), nullptr);
    const int levels = access->levelCount();
    // Levels 0, 1 and 2 have separate parts to play, and with fewer than three the loop from level
    // 2 would check nothing.
    ASSERT_GT(levels, 2);
    auto earned = [&](const char* id) {
        for (Achievement* a : access->achievementsEarned()) {
            if (a->getId() == id) return true;
        }
        return false;
    };
    // Wins one level without playing it: the number is changed inside the same scene and
    // checkAchievements() is called directly, so no score overlay opens and its marking has to be
    // done by hand.
    auto win = [&](int level, bool touched) {
        setup->setLevel(level);
        setup->setResult(3, 3, 0);
        // The coin that fell off and the one retry rule out the other two achievements, so only
        // the touch decides what is earned.
        setup->setMishaps(touched, true, 1);
        scene->checkAchievements();
        // What the score overlay does after the level.
        for (Achievement* a : access->achievementsEarned()) a->achieve();
    };
    win(0, false);
    EXPECT_TRUE(earned(kAchievNoCoinTouch));
    win(1, true);
    // The level's own achievement was marked after level 0 and is not earned again, yet each of
    // these clean wins must still be noted for the world. Level 1 keeps the set incomplete up to
    // the last level.
    for (int level = 2; level < levels; ++level) {
        win(level, false);
        EXPECT_FALSE(earned(kAchievNoCoinTouch)) << "earned once";
        EXPECT_FALSE(earned(kAchievWorldNoCoinTouch)) << "level 1 was won with a touch";
    }
    // The clean repeat of level 1 fills the only gap, so the world's achievement comes now,
    // although this is not the world's last level.
    win(1, false);
    EXPECT_TRUE(earned(kAchievWorldNoCoinTouch));
    EXPECT_TRUE(Achievement(kAchievWorldNoCoinTouch).isAchieved());
    // With the set complete and the achievement marked, a further clean win must not bring it
    // back.
    win(2, false);
    EXPECT_FALSE(earned(kAchievWorldNoCoinTouch)) << "earned once";
}

TEST_F(LevelHudTest, ThreeStraightThreeStarVersusWinsEarnTheSuperStar) {
    ASSERT_NE(open("Science", allPowerUpsLevel(), GameModeVersus), nullptr);
    const std::string key = std::string(kAchievSuperStar) + "_count";
    auto earnedSuperStar = [&] {
        for (Achievement* a : access->achievementsEarned()) {
            if (a->getId() == kAchievSuperStar) return true;
        }
        return false;
    };
    setup->setMishaps(true, true, 1);  // nothing else to earn
    // The stored counter rises by 2 with each three-star win, so the third win brings it to 6, and
    // that is when the achievement is earned.
    const int counters[] = {2, 4, 6};
    for (int i = 0; i < 3; ++i) {
        setup->setResult(3, 3, 3);
        scene->checkAchievements();
        EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey(key.c_str(), 0), counters[i]);
        EXPECT_EQ(earnedSuperStar(), i == 2) << "win " << i + 1;
    }
    setup->setResult(3, 3, 2);
    scene->checkAchievements();
    // The default of −1 tells a counter written back to 0 from one that is missing.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey(key.c_str(), -1), 0) << "fewer stars break the streak";
    EXPECT_TRUE(access->achievementsEarned().empty());

    // Once it is marked, three more perfect wins in a row must not earn it a second time.
    Achievement(kAchievSuperStar).achieve();
    for (int i = 0; i < 3; ++i) {
        setup->setResult(3, 3, 3);
        scene->checkAchievements();
    }
    EXPECT_FALSE(earnedSuperStar()) << "an achievement already achieved is never earned again";
}

// The streak counter comes from the settings file, which may hold any number: a three-star win
// counts on from it without running past the largest number, and a count below zero is none.
TEST_F(LevelHudTest, AStoredStreakOfAnySizeCountsOnWithoutOverflow) {
    ASSERT_NE(open("Science", allPowerUpsLevel(), GameModeVersus), nullptr);
    const std::string key = std::string(kAchievSuperStar) + "_count";
    struct Case {
        int stored;
        int after;
        bool earned;
    };
    // Adding 2 to any of the first two values would overflow an int, so the counter stops at
    // INT_MAX; INT_MAX − 2 reaches it exactly. A negative count is taken as 0 and becomes 2, one
    // win into the streak, so nothing is earned.
    const Case cases[] = {
        {INT_MAX, INT_MAX, true},
        {INT_MAX - 1, INT_MAX, true},
        {INT_MAX - 2, INT_MAX, true},
        {-7, 2, false},
        {INT_MIN, 2, false},
    };
    setup->setMishaps(true, true, 1);  // nothing else to earn
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Each case overwrites what the one before it stored, so the order of the cases does not
        // matter.
        engine::UserDefault::getInstance()->setIntegerForKey(key.c_str(), c.stored);
        setup->setResult(3, 3, 3);
        scene->checkAchievements();
        EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey(key.c_str(), 0), c.after);
        // The list is empty when nothing was earned, so that is tested before its first entry is
        // read.
        const bool earned = !access->achievementsEarned().empty() &&
                            access->achievementsEarned()[0]->getId() == std::string(kAchievSuperStar);
        EXPECT_EQ(earned, c.earned);
    }
}

TEST_F(LevelHudTest, TheTutorialsWinShowsItsEndOverlayAndNoScore) {
    ASSERT_NE(open("tutorial", 0, GameModeTutorial), nullptr);
    scene->didScore();
    // Both kinds of end overlay use the same z-order, so the type tells them apart: the tutorial's
    // own must be there and the score's must not.
    EXPECT_NE(child<TutorialFinishLayer>(GameScene::kZOverlay), nullptr);
    EXPECT_EQ(child<ScoreLayer>(GameScene::kZOverlay), nullptr);
    // The bell belongs to a scored win, so the tutorial has to end without it.
    EXPECT_EQ(effectPlays(kSoundSchoolBell), 0u);
}

}  // namespace
}  // namespace scoretest
