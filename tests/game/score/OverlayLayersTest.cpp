// The pause overlay, the tutorial's end overlay, the player badge and the products text.

#include <string>
#include <vector>

#include "Constants.h"
#include "GameManager.h"
#include "ScoreTestSupport.h"
#include "Scenes/Layers/PauseLayer.h"
#include "Scenes/Layers/PlayerBadge.h"
#include "Scenes/Layers/ScoreLayer.h"
#include "Scenes/Layers/TutorialFinishLayer.h"
#include "Scenes/LoginScene.h"
#include "Scenes/StartScene.h"
#include "Helpers/UrlSprite.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using testbackend::ScriptedAnswer;

namespace scoretest {
namespace {

// A screen layer under an overlay that counts the touches and keys reaching it.
class CountingLayer : public engine::Layer {
public:
    // Counts a touch when it begins and a key when it is released, so one tap and one back press
    // each add exactly one. Both lambdas hold the raw layer pointer without retaining it, and the
    // two listeners are registered for that same layer.
    static CountingLayer* create() {
        auto* layer = new CountingLayer();
        layer->init();
        layer->autorelease();
        auto* touch = engine::EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [layer](engine::Touch*, engine::Event*) {
            ++layer->touches;
            return true;
        };
        auto* keys = engine::EventListenerKeyboard::create();
        keys->onKeyReleased = [layer](engine::EventKeyboard::KeyCode, engine::Event*) { ++layer->keys; };
        engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        dispatcher->addEventListenerWithSceneGraphPriority(touch, layer);
        dispatcher->addEventListenerWithSceneGraphPriority(keys, layer);
        return layer;
    }
    int touches = 0;
    int keys = 0;
};

// Takes the first label found under the item as its title. An item without a label gives an empty
// string, so a missing title fails as a text mismatch instead of calling front() on an empty
// vector.
std::string buttonTitle(engine::MenuItem* item) {
    std::vector<engine::Label*> labels = engine::UiHarness::findLabelsContaining(item, "");
    return labels.empty() ? std::string() : labels.front()->getString();
}

// --- Pause --------------------------------------------------------------------------------------

struct LeaveCase {
    const char* name;
    bool signedIn;
    GameMode mode;
    bool finalPlayer;
    const char* title;
    // True when leaving must tell the back end that the challenge is rejected. When false, the
    // test demands that no PUT for the game goes out.
    bool expectRejected;
    // Picks the screen after the tap: StartScene when true, LoginScene when false.
    bool expectHome;
};

class PauseLeaveTest : public OverlayTest, public ::testing::WithParamInterface<LeaveCase> {};
class PauseTest : public OverlayTest {};

// Sets the sign-in and the game's flags before the layer is created, then reads the title, taps
// the button and follows both effects: the request, if one is due, and the next scene. The PUT
// answer is scripted for each case, also where no request is expected, so an unexpected PUT shows
// up in the request list.
TEST_P(PauseLeaveTest, TheLeaveButtonNamesAndTakesTheWayOut) {
    const LeaveCase& c = GetParam();
    if (c.signedIn) signIn();
    GameManager* game = GameManager::getInstance();
    game->setGameMode(c.mode);
    game->setFinalPlayer(c.finalPlayer);
    // The id needs more than 32 bits, but a double still holds it exactly. The path expected below
    // therefore also proves that the id is written with all its digits, without an exponent or a
    // decimal part.
    game->setGameId(123456789012.0);
    backend.on("PUT", "/api/users/42/games/123456789012", ScriptedAnswer::noBody(204));

    PauseLayer* pause = PauseLayer::create();
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->getOpacity(), 170);
    EXPECT_EQ(buttonTitle(pause->getResumeButton()), "Resume");
    EXPECT_EQ(buttonTitle(pause->getLeaveButton()), c.title);
    EXPECT_NE(engine::UiHarness::findLabelWithText(pause, "Paused"), nullptr);
    runInScene(pause);
    frames.advance(PopupLayer::APPEARING_SECONDS);  // the player sees it before tapping

    ASSERT_TRUE(ui.tap(pause->getLeaveButton()));
    if (c.expectRejected) {
        ASSERT_TRUE(pumpUntilRequests(1));
        auto puts = requestsTo("PUT", "/api/users/42/games/123456789012");
        ASSERT_EQ(puts.size(), 1u);
        // Giving up a challenge reports a result with nothing in it: score 0, no chips and an
        // empty products list, whatever happened in the level.
        engine::ValueMap body = jsonBody(puts[0].body);
        EXPECT_EQ(body["status"].asString(), "rejected");
        EXPECT_EQ(body["score"].asInt(), 0);
        EXPECT_EQ(body["chips_spend"].asInt(), 0);
        EXPECT_TRUE(body["products"].asValueVector().empty());
    } else {
        // Half a second of frames passes before the list is checked. Checked right after the tap,
        // it could be empty simply because a request had not gone out yet.
        frames.advance(0.5f);
        EXPECT_TRUE(requestsTo("PUT", "/api/users/42/games/123456789012").empty());
    }
    frames.advance(0.5f);
    if (c.expectHome) {
        EXPECT_TRUE(runningRootIs<StartScene>());
    } else {
        EXPECT_TRUE(runningRootIs<LoginScene>());
    }
}

// Only a signed-in versus player who is the final player sends the rejection. OwnChallenge has the
// same "Give Up" title, but with finalPlayer false nothing is sent. SignedOutVersusFlags sets both
// versus flags without a sign-in and still expects "Quit", no request and the log-in screen, so
// the sign-in is decided first.
INSTANTIATE_TEST_SUITE_P(
    Cases, PauseLeaveTest,
    ::testing::Values(LeaveCase{"AloneSignedIn", true, GameModeSingle, false, "Dashboard", false, true},
                      LeaveCase{"AnsweringAChallenge", true, GameModeVersus, true, "Give Up", true, true},
                      LeaveCase{"OwnChallenge", true, GameModeVersus, false, "Give Up", false, true},
                      LeaveCase{"TutorialSignedIn", true, GameModeTutorial, false, "Dashboard", false, true},
                      LeaveCase{"SignedOut", false, GameModeSingle, false, "Quit", false, false},
                      LeaveCase{"SignedOutVersusFlags", false, GameModeVersus, true, "Quit", false, false}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return info.param.name; });

// The callback must run once for one tap and receive the resume button itself as its sender. It
// captures locals by reference, so it may not be called after this test body ends.
TEST_F(PauseTest, ResumeCallsTheCallbackWithTheButton) {
    PauseLayer* pause = PauseLayer::create();
    engine::Ref* sender = nullptr;
    int calls = 0;
    pause->setResumeCallback([&](engine::Ref* item) {
        sender = item;
        ++calls;
    });
    runInScene(pause);
    frames.advance(PopupLayer::APPEARING_SECONDS);
    ASSERT_TRUE(ui.tap(pause->getResumeButton()));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sender, pause->getResumeButton());
}

// The level is the parent and the pause its child, so both listen in the same scene. The same tap
// and back press are sent twice, first with the pause visible, then with it hidden.
TEST_F(PauseTest, WhileVisibleThePauseSwallowsTouchesAndKeysOfTheLevelBeneath) {
    CountingLayer* level = CountingLayer::create();
    PauseLayer* pause = PauseLayer::create();
    level->addChild(pause, 19999);
    runInScene(level);

    input.tap(engine::InputInjector::framePixelFor(engine::Vec2(30.f, 300.f)));
    input.pressBack();
    EXPECT_EQ(level->touches, 0);
    EXPECT_EQ(level->keys, 0);

    // The second half also guards the first: the counts go from 0 to 1 with the same input, so the
    // zeros above come from the pause and not from a tap or key that missed the level.
    pause->setVisible(false);
    input.tap(engine::InputInjector::framePixelFor(engine::Vec2(30.f, 300.f)));
    input.pressBack();
    EXPECT_EQ(level->touches, 1) << "a hidden pause lets the level play";
    EXPECT_EQ(level->keys, 1);
}

struct OpponentCase {
    const char* name;
    engine::ValueMap map;
    const char* score;
    bool flagShown;
};

class PauseOpponentTest : public OverlayTest, public ::testing::WithParamInterface<OpponentCase> {};

// Checks the panel built from an opponent map in which only the username is present in each case.
// Setting the same opponent twice must leave one badge, with the name, flag and score still found
// under their names.
TEST_P(PauseOpponentTest, TheOpponentPanelShowsBadgeAndScore) {
    const OpponentCase& c = GetParam();
    PauseLayer* pause = PauseLayer::create();
    pause->setOpponent(c.map);
    pause->setOpponent(c.map);  // a second call replaces the panel
    runInScene(pause);

    EXPECT_NE(engine::UiHarness::findLabelWithText(pause, "YOU ARE PLAYING AGAINST"), nullptr);
    engine::Node* badge = pause->getChildByName(PauseLayer::kOpponentBadgeName);
    ASSERT_NE(badge, nullptr);
    EXPECT_FLOAT_EQ(badge->getScale(), 0.7f);
    size_t badges = 0;
    // Counts the children by name, because getChildByName returns a single node and would hide a
    // badge left over from the first call.
    for (engine::Node* child : pause->getChildren()) badges += child->getName() == PauseLayer::kOpponentBadgeName ? 1 : 0;
    EXPECT_EQ(badges, 1u);
    EXPECT_EQ(label(badge, PlayerBadge::kNameLabelName)->getString(), "rival");
    EXPECT_EQ(find(badge, PlayerBadge::kFlagGroupName)->isVisible(), c.flagShown);
    EXPECT_EQ(label(pause, PauseLayer::kOpponentScoreName)->getString(), c.score);
    auto* avatar = dynamic_cast<UrlSprite*>(find(badge, PlayerBadge::kAvatarName));
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->getUrl(), "");
}

// Country "826" shows a flag, while "000" and a missing country both hide it. The number 10900
// appears as plain digits without a separator.
INSTANTIATE_TEST_SUITE_P(
    Cases, PauseOpponentTest,
    ::testing::Values(
        OpponentCase{"Full",
                     {{"username", engine::Value("rival")}, {"country", engine::Value("826")}, {"score", engine::Value(10900)},
                      {"avatar", engine::Value("")}, {"id", engine::Value(7)}},
                     "10900", true},
        OpponentCase{"NoAvatarNoCountry", {{"username", engine::Value("rival")}, {"score", engine::Value(300)}}, "300", false},
        OpponentCase{"UnknownCountryNoScore", {{"username", engine::Value("rival")}, {"country", engine::Value("000")}},
                     "???", false}),
    [](const ::testing::TestParamInfo<OpponentCase>& info) { return info.param.name; });

// --- Tutorial end -------------------------------------------------------------------------------

class TutorialFinishTest : public OverlayTest {};

// Follows the three entrances in time order, then taps the button and checks the stored finish and
// the next scene. Each element first fades in at scale 0 and starts to scale at its own moment, so
// opacity and scale are tested separately.
TEST_F(TutorialFinishTest, TheElementsEnterInTurnAndPlayMoreStoresTheFinishBeforeTheLogIn) {
    TutorialFinishLayer* end = TutorialFinishLayer::create();
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->getOpacity(), 170);
    engine::Label* title = engine::UiHarness::findLabelWithText(end, "Well done!");
    engine::Label* message = engine::UiHarness::findLabelWithText(end, "GO GET YOURSELF\nREGISTERED, YOU PLAYA!");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(message, nullptr);
    runInScene(end);

    // Pairs a node with the second at which its scaling starts. The entries must stay in rising
    // order, as the loop below only moves time forward.
    struct Entrance {
        engine::Node* node;
        float visibleAt;
    } entrances[] = {{title, 0.5f}, {message, 0.8f}, {end->getPlayButton(), 1.1f}};
    // Runs up to two sixtieths of a second before the entrance, so about 0.467 s for the title,
    // and finds it faded in but unscaled. Four more frames carry it past 0.5 s, where it must be
    // opaque and growing. The tiny 1e-6 absorbs rounding in the summed frame times, which could
    // otherwise cost an extra frame.
    for (const Entrance& e : entrances) {
        while (frames.getElapsed() + 1e-6 < e.visibleAt - 2.f / 60.f) frames.step();
        EXPECT_EQ(e.node->getScale(), 0.f) << "hidden until " << e.visibleAt;
        EXPECT_GT(e.node->getOpacity(), 0) << "the fade comes first";
        frames.step(4);
        EXPECT_EQ(e.node->getOpacity(), 255);
        EXPECT_GT(e.node->getScale(), 0.f) << "scaling up from " << e.visibleAt;
    }

    ASSERT_TRUE(ui.tap(end->getPlayButton()));
    // Read back from the file, as the next start would.
    engine::UserDefault::destroyInstance();
    // The fallback is false, so true can only come from a stored value.
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey(kUDTutorialFinished, false));
    frames.advance(0.5f);
    EXPECT_TRUE(runningRootIs<LoginScene>());
}

// Taps at 0.5 s, while the button enters at 1.1 s, and looks again at 1.0 s. The tap call itself
// must return true, so its result does not show that the button reacted; the unchanged scene and
// the unset flag do.
TEST_F(TutorialFinishTest, TheButtonCannotBeHitBeforeItShows) {
    TutorialFinishLayer* end = TutorialFinishLayer::create();
    runInScene(end);
    frames.advance(0.5f);
    ASSERT_TRUE(ui.tap(end->getPlayButton()));
    frames.advance(0.5f);
    EXPECT_FALSE(runningRootIs<LoginScene>());
    EXPECT_FALSE(engine::UserDefault::getInstance()->getBoolForKey(kUDTutorialFinished, false));
}

TEST_F(TutorialFinishTest, SignedInTheLogInScreenStillFollows) {
    signIn();
    TutorialFinishLayer* end = TutorialFinishLayer::create();
    runInScene(end);
    // 1.7 s lies 0.6 s past the button's entrance at 1.1 s, so this tap counts, unlike the early
    // one in the test above.
    frames.advance(1.7f);
    ASSERT_TRUE(ui.tap(end->getPlayButton()));
    frames.advance(0.5f);
    EXPECT_TRUE(runningRootIs<LoginScene>());
}

// The test sends its input without advancing any frames first, so the overlay must block the level
// from the start and not only once its title or button has appeared.
TEST_F(TutorialFinishTest, TheOverlaySwallowsTheBackKeyAndTouchesBeneath) {
    CountingLayer* level = CountingLayer::create();
    level->addChild(TutorialFinishLayer::create(), 20000);
    runInScene(level);
    input.tap(engine::InputInjector::framePixelFor(engine::Vec2(30.f, 300.f)));
    input.pressBack();
    EXPECT_EQ(level->touches, 0);
    EXPECT_EQ(level->keys, 0);
}

// The same check for the score overlay, here with a score of 12000 and no retries, power-ups,
// bonuses or achievements. Swallowing must not depend on there being something to count or list.
TEST_F(TutorialFinishTest, TheScoreOverlaySwallowsTheBackKeyAndTouchesBeneathToo) {
    signIn();
    CountingLayer* level = CountingLayer::create();
    level->addChild(ScoreLayer::create(12000, 0, {}, {}, {}), 20000);
    runInScene(level);
    input.tap(engine::InputInjector::framePixelFor(engine::Vec2(30.f, 300.f)));
    input.pressBack();
    EXPECT_EQ(level->touches, 0) << "the level's touches stay under the result";
    EXPECT_EQ(level->keys, 0) << "and so does its back key";
}

// --- Player badge -------------------------------------------------------------------------------

class PlayerBadgeTest : public OverlayTest {};

// Positions are fractions of the stencil's size, so a new stencil picture moves everything with
// it. With a stencil of 200 by 200 the flag sits at x 60 or -60 and y -80, and the name at y -136.
// The loop builds the badge for both sides, and only the sign of the flag's x may differ.
TEST_F(PlayerBadgeTest, TheBadgeLaysOutPictureFlagAndNameFromTheStencilSize) {
    for (bool flagRight : {true, false}) {
        engine::Node* badge = PlayerBadge::createUserNode("ann", "", "GB", flagRight);
        ASSERT_NE(badge, nullptr);
        auto* clip = dynamic_cast<engine::ClippingNode*>(find(badge, PlayerBadge::kAvatarClipName));
        ASSERT_NE(clip, nullptr);
        ASSERT_NE(clip->getStencil(), nullptr);
        EXPECT_FALSE(clip->isInverted());
        EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 0.4f);
        const engine::Size s = clip->getStencil()->getContentSize();
        auto* avatar = dynamic_cast<UrlSprite*>(find(badge, PlayerBadge::kAvatarName));
        ASSERT_NE(avatar, nullptr);
        EXPECT_NEAR(avatar->getContentSize().width, 0.99f * s.width, 1e-3);
        EXPECT_FALSE(avatar->isClippingEnabled());
        EXPECT_FLOAT_EQ(find(badge, PlayerBadge::kBorderName)->getScale(), 1.05f);
        EXPECT_EQ(find(badge, PlayerBadge::kBorderName)->getLocalZOrder(), 10);

        engine::Node* group = find(badge, PlayerBadge::kFlagGroupName);
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(group->isVisible());
        EXPECT_EQ(group->getLocalZOrder(), 15);
        EXPECT_FLOAT_EQ(group->getPositionX(), (flagRight ? 0.3f : -0.3f) * s.width);
        EXPECT_FLOAT_EQ(group->getPositionY(), -0.4f * s.height);
        EXPECT_FLOAT_EQ(find(badge, PlayerBadge::kNameLabelName)->getPositionY(), -0.68f * s.height);
        EXPECT_EQ(label(badge, PlayerBadge::kNameLabelName)->getString(), "ann");
    }
}

// The flag must fill its mask in both directions, so the larger of the two size ratios is its
// scale. For a mask of 40 by 40 and a picture of 60 by 30 the ratios are 0.67 and 1.33; scaling by
// 1.33 gives 80 by 40, whereas 0.67 would give 40 by 20 and leave a gap.
TEST_F(PlayerBadgeTest, TheFlagCoversItsMask) {
    engine::Node* badge = PlayerBadge::createUserNode("ann", "", "GB", true);
    auto* flag = dynamic_cast<engine::Sprite*>(find(badge, PlayerBadge::kFlagName));
    ASSERT_NE(flag, nullptr);
    auto* flagClip = dynamic_cast<engine::ClippingNode*>(flag->getParent());
    ASSERT_NE(flagClip, nullptr);
    EXPECT_FLOAT_EQ(flagClip->getAlphaThreshold(), 0.09f);
    const engine::Size mask = flagClip->getStencil()->getContentSize();
    const engine::Size picture = flag->getContentSize();
    EXPECT_FLOAT_EQ(flag->getScale(), std::max(mask.width / picture.width, mask.height / picture.height));
    EXPECT_GE(picture.width * flag->getScale(), mask.width - 1e-3);
    EXPECT_GE(picture.height * flag->getScale(), mask.height - 1e-3);
}

// Initials that match no flag must still give a complete badge, with the flag group present but
// hidden. A string shaped like a path counts as unknown too and must not bring up some other
// picture.
TEST_F(PlayerBadgeTest, NoFlagShowsWithoutUsableInitials) {
    for (const char* initials : {"", "../../shaders/blur", "ZZ9"}) {
        engine::Node* badge = PlayerBadge::createUserNode("ann", "", initials, false);
        ASSERT_NE(badge, nullptr) << initials;
        EXPECT_FALSE(find(badge, PlayerBadge::kFlagGroupName)->isVisible()) << initials;
    }
    PlayerBadge::Player unknown = PlayerBadge::playerFromMap({{"username", engine::Value("ann")}, {"country", engine::Value("000")}});
    EXPECT_EQ(unknown.countryInitials, "");
    // Missing or oddly typed entries are tolerated: without a username the name is empty, and an
    // avatar given as the number 5 becomes the text "5".
    PlayerBadge::Player known = PlayerBadge::playerFromMap({{"country", engine::Value("826")}, {"avatar", engine::Value(5)}});
    EXPECT_EQ(known.countryInitials, "GB");
    EXPECT_EQ(known.name, "");
    EXPECT_EQ(known.avatarUrl, "5");
}

// --- Products text ------------------------------------------------------------------------------

struct ProductsCase {
    const char* name;
    std::vector<std::string> powerUps;
    int retries;
    const char* text;
};

class ProductsTextTest : public OverlayTest, public ::testing::WithParamInterface<ProductsCase> {};

// Checks the text twice, from the static builder and from a layer created with the same lists, so
// the layer cannot drift from the builder. The getters also show that score and retries, both
// plain ints side by side in the parameter list, arrive in the right order.
TEST_P(ProductsTextTest, UsedPowerUpsAndRetriesMakeTheProductsText) {
    const ProductsCase& c = GetParam();
    EXPECT_EQ(ScoreLayer::buildProductsText(c.powerUps, c.retries), c.text);
    ScoreLayer* layer = ScoreLayer::create(11000, c.retries, c.powerUps, {}, {});
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getProductsText(), c.text);
    EXPECT_EQ(layer->getScore(), 11000) << "create's score is not swapped with the retries";
    EXPECT_EQ(layer->getRetries(), c.retries);
}

// The text is the inside of a JSON array: item numbers first, then one quoted "retry" for each
// retry. Two power-ups and two retries give 7,9,"retry","retry". A skipped item leaves no empty
// slot or stray comma, so an unknown name followed by powerup_anti_slip gives just 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProductsTextTest,
    ::testing::Values(ProductsCase{"Nothing", {}, 0, ""},
                      ProductsCase{"PowerUpsOnly", {"powerup_anti_sticky", "powerup_anti_slip"}, 0, "7,9"},
                      ProductsCase{"RetriesOnly", {}, 2, "\"retry\",\"retry\""},
                      ProductsCase{"OneRetry", {}, 1, "\"retry\""},
                      ProductsCase{"Both", {"powerup_anti_sticky", "powerup_anti_slip"}, 2, "7,9,\"retry\",\"retry\""},
                      ProductsCase{"UnknownItemSkipped", {"powerup_unknown", "powerup_anti_slip"}, 0, "9"},
                      ProductsCase{"BrokenBackEndIdSkipped", {"powerup_magnet_shield"}, 1, "\"retry\""}),
    [](const ::testing::TestParamInfo<ProductsCase>& info) { return info.param.name; });

}  // namespace
}  // namespace scoretest
