/*
 * Puts popups over a one-button screen, taps at both, and checks who gets the tap, how the dimming
 * fades and where the parts are laid out. The fixture builds the screen and counts the taps that
 * reach it, so a count that stays put means a popup swallowed the tap. Tests add a popup above
 * that screen, show or hide it, and step frames by hand, because the fades and the guard on a
 * popup's buttons move with frame time. A tap meant for a popup's button therefore needs enough
 * frames between it and the call to show.
 */
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "Helpers/ErrorPopupLayer.h"
#include "Helpers/GameUtils.h"
#include "Helpers/LoadingPopupLayer.h"
#include "Helpers/PopupLayer.h"
#include "UiTestSupport.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

using engine::Director;
using engine::InputInjector;
using engine::Layer;
using engine::Menu;
using engine::MenuItem;
using engine::Ref;
using engine::Scene;
using engine::Size;
using engine::Vec2;

namespace {

/// Frames of 1/60 s in the 0.3 s fade.
constexpr int kFadeFrames = 18;

}  // namespace

/// A screen (a root layer with one button near its top) with a popup above it at the
/// largest z-order, as the screens add theirs.
class PopupLayerTest : public uitest::UiTest {
protected:
    // Builds the scene without running it, so that a test can add its popup first. The button sits
    // at 0.9 of the window height, well above a popup's own button row, which the layout test puts
    // near 0.4, so taps aimed at the two land in different places.
    void SetUp() override {
        uitest::UiTest::SetUp();
        win = Director::getInstance()->getWinSize();
        scene = Scene::create();
        screen = Layer::create();
        scene->addChild(screen);
        screenButton = GameUtils::createDefaultButton("BELOW");
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // screenButton without a null check.
        ASSERT_NE(screenButton, nullptr);
        screenButton->setCallback([this](Ref*) { ++screenTaps; });
        Menu* menu = Menu::create(screenButton, nullptr);
        menu->setPosition(Vec2(0.5f * win.width, 0.9f * win.height));
        screen->addChild(menu);
    }

    // A null parent stands for the screen itself. INT_MAX puts the popup above siblings with a
    // smaller z-order, such as the screen's menu.
    void addPopup(engine::Node* popup, engine::Node* parent = nullptr) {
        (parent ? parent : screen)->addChild(popup, INT_MAX);
    }

    // Sends a tap at the button's place instead of calling its callback, so a popup lying above
    // can take it first.
    void tapScreenButton() { input.tapNode(screenButton); }

    /// A one-button message popup over the running screen, just shown; its button counts `taps`.
    ErrorPopupLayer* showYesPopup(int& taps) {
        // Gives null when the popup can't be made, so callers assert on the result. The callback
        // holds a reference to the caller's counter, which must live as long as the popup can
        // still be tapped.
        ErrorPopupLayer* popup = ErrorPopupLayer::create("Play again?", "YES", nullptr);
        if (!popup) return nullptr;
        popup->setButton1Callback([&taps](Ref*) { ++taps; });
        addPopup(popup);
        runScene(scene);
        popup->show(true);
        return popup;
    }

    Size win;
    Scene* scene = nullptr;
    Layer* screen = nullptr;
    MenuItem* screenButton = nullptr;
    // Running total of taps that reached the screen. Checks compare it with the total so far, so
    // an unchanged value after a tap means the tap was swallowed.
    int screenTaps = 0;
};

// Uses the plain popup and never calls show: it starts out visible, black and fully transparent,
// so what it blocks here depends on visibility and not on how it looks.
TEST_F(PopupLayerTest, AVisiblePopupSwallowsTouchesEvenWhenTransparent) {
    PopupLayer* popup = PopupLayer::create();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getContentSize(), win);
    EXPECT_EQ(popup->getOpacity(), 0);
    EXPECT_EQ(popup->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_TRUE(popup->isSwallowsTouches());
    addPopup(popup);
    runScene(scene);

    tapScreenButton();
    EXPECT_EQ(screenTaps, 0) << "visible at opacity 0 still blocks";

    popup->setVisible(false);
    tapScreenButton();
    EXPECT_EQ(screenTaps, 1) << "an invisible popup lets the tap through";
}

TEST_F(PopupLayerTest, AnErrorPopupStaysOutOfTheWayUntilShown) {
    ErrorPopupLayer* popup = ErrorPopupLayer::create("Something went wrong, please try again.", "OK", nullptr);
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->isVisible());
    addPopup(popup);
    runScene(scene);
    tapScreenButton();
    EXPECT_EQ(screenTaps, 1);

    // Shown without a fade, the popup blocks at once. The next tap leaves the count at 1, the
    // value from the tap made while it was still hidden.
    popup->show(false);
    tapScreenButton();
    EXPECT_EQ(screenTaps, 1);
}

TEST_F(PopupLayerTest, AShownPopupBlocksTheScreenButKeepsItsOwnButtons) {
    const struct {
        const char* name;
        const char* title2;
    } cases[] = {{"one button", nullptr}, {"two buttons", "NO"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorPopupLayer* popup = ErrorPopupLayer::create("Play again?", "YES", c.title2);
        ASSERT_NE(popup, nullptr);
        std::vector<std::string> calls;
        // The sender is checked as well as the call, so a callback wired to the wrong button shows
        // up as a different string in the list.
        popup->setButton1Callback([&calls, popup](Ref* sender) {
            calls.push_back(sender == popup->getButton1() ? "button1" : "button1 with a wrong sender");
        });
        popup->setButton2Callback([&calls, popup](Ref* sender) {
            calls.push_back(sender == popup->getButton2() ? "button2" : "button2 with a wrong sender");
        });
        addPopup(popup);
        // The scene is started in the first round only; in the second, the popup joins a scene
        // that is already running.
        if (!Director::getInstance()->getRunningScene()) runScene(scene);
        popup->show(true);
        // Waits out the fade-in, 18 frames or 0.3 s, since the popup's buttons drop taps that come
        // while it appears.
        frames.step(kFadeFrames);

        tapScreenButton();
        EXPECT_EQ(screenTaps, 0);
        input.tapNode(popup->getButton1());
        // Both taps go into one list, so the comparison also checks their order and that no tap
        // was counted twice.
        if (c.title2) {
            ASSERT_NE(popup->getButton2(), nullptr);
            input.tapNode(popup->getButton2());
            EXPECT_EQ(calls, (std::vector<std::string>{"button1", "button2"}));
        } else {
            EXPECT_EQ(popup->getButton2(), nullptr);
            EXPECT_EQ(calls, (std::vector<std::string>{"button1"}));
        }
        // The callbacks refer to this round's `calls`, which dies with the round, so the popup
        // leaves the screen first. That also keeps it from covering the next popup.
        popup->removeFromParent();
        screenTaps = 0;
    }
}

// Taps that come while the popup appears were meant for the screen that opened it: its
// buttons take them only once it has been shown for its fade-in.
// The one-button message the screens share: made once over its screen at the top z-order, OK
// hides it and lets the screen's taps through again, and the next message reuses it.
TEST_F(PopupLayerTest, AScreensMessageIsMadeOnceHiddenByOkAndReused) {
    // The caller's pointer is the memory between messages: while it is null, showMessage makes a
    // popup and stores it there, and once it is set, the same popup is shown again with the new
    // text.
    runScene(scene);
    ErrorPopupLayer* popup = nullptr;
    ErrorPopupLayer::showMessage(screen, popup, ErrorPopupLayer::kTryAgainText);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getParent(), screen);
    EXPECT_EQ(popup->getLocalZOrder(), INT_MAX);
    EXPECT_EQ(popup->getMessageLabel()->getString(), "Something went wrong, please try again.");
    // Goes 0.1 s past the guard so that the OK tap below counts. The screen tap in between is
    // swallowed but doesn't start the guard again, because the guard is already over.
    frames.advance(PopupLayer::APPEARING_SECONDS + 0.1f);
    tapScreenButton();
    EXPECT_EQ(screenTaps, 0);

    input.tapNode(popup->getButton1());
    frames.advance(ErrorPopupLayer::kFadeDuration + 0.1f);
    EXPECT_FALSE(popup->isVisible());
    tapScreenButton();
    EXPECT_EQ(screenTaps, 1);

    // Comparing pointers shows that the variable wasn't replaced. The count over the screen's
    // children below also catches a second popup that was added without being stored.
    ErrorPopupLayer* first = popup;
    ErrorPopupLayer::showMessage(screen, popup, "Another message");
    EXPECT_EQ(popup, first);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->getMessageLabel()->getString(), "Another message");
    size_t popups = 0;
    for (engine::Node* child : screen->getChildren()) popups += dynamic_cast<ErrorPopupLayer*>(child) ? 1 : 0;
    EXPECT_EQ(popups, 1u);
}

// Tapping impatiently must not break through. The last of the six taps comes 5 x 0.25 = 1.25 s
// after the first, far beyond the 0.3 s after which an untouched popup accepts taps, so it is
// dropped only because earlier taps restarted the guard.
TEST_F(PopupLayerTest, ARunOfTapsKeepsTheAppearingPopupsButtonsGuarded) {
    int taps = 0;
    ErrorPopupLayer* popup = showYesPopup(taps);
    ASSERT_NE(popup, nullptr);
    // Taps 0.25 s apart: each lands inside the guard the one before restarted.
    for (int i = 0; i < 6; ++i) {
        input.tapNode(popup->getButton1());
        frames.step(15);
    }
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(screenTaps, 0);
    // A full guard time is waited from here, as the last dropped tap had started it anew.
    frames.advance(PopupLayer::APPEARING_SECONDS);
    input.tapNode(popup->getButton1());
    EXPECT_EQ(taps, 1);
}

TEST_F(PopupLayerTest, APopupsButtonsTakeNoTapWhileItAppears) {
    int taps = 0;
    ErrorPopupLayer* popup = showYesPopup(taps);
    ASSERT_NE(popup, nullptr);
    input.tapNode(popup->getButton1());
    // Six frames are 0.1 s, still inside the guard. The tap on the screen's button is lost too,
    // since the popup swallows touches while its own buttons refuse them.
    frames.step(6);
    input.tapNode(popup->getButton1());
    tapScreenButton();
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(screenTaps, 0);

    frames.advance(PopupLayer::APPEARING_SECONDS);
    input.tapNode(popup->getButton1());
    EXPECT_EQ(taps, 1);

    // Shown again later, it guards again.
    popup->hide(false);
    // The guard doesn't depend on the fade: shown without one, the popup is at full opacity at
    // once, yet the tap right after it is dropped and the count stays at 1.
    popup->show(false);
    input.tapNode(popup->getButton1());
    EXPECT_EQ(taps, 1);
}

// Needs no running scene, because the layout is ready after create. The label is centred at 0.6 of
// the window height and is about half the window high, so the button row lands near 0.6 - 0.4 x
// 0.5 = 0.4.
TEST_F(PopupLayerTest, TheMessageAndTheButtonRowAreLaidOutUnderEachOther) {
    ErrorPopupLayer* single = ErrorPopupLayer::create("Short", "OK", nullptr);
    ErrorPopupLayer* pair = ErrorPopupLayer::create("Short", "YES", "NO");
    ASSERT_TRUE(single && pair);
    for (ErrorPopupLayer* popup : {single, pair}) {
        engine::Label* label = popup->getMessageLabel();
        // The label's size is cut to whole units, so the same casts are made here. In a window
        // 1136 wide, 0.8 of the width is 908.8 and the label gets 908.
        EXPECT_EQ(label->getDimensions(), Size(static_cast<float>(static_cast<unsigned>(0.8f * win.width)),
                                               static_cast<float>(static_cast<unsigned>(0.5f * win.height))));
        EXPECT_EQ(label->getPosition(), Vec2(0.5f * win.width, 0.6f * win.height));
        EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
        EXPECT_EQ(label->getVerticalAlignment(), engine::TextVAlignment::CENTER);
        EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, 18.f);
        const Vec2 row = popup->getButtonMenu()->getPosition();
        EXPECT_FLOAT_EQ(row.x, label->getPositionX());
        EXPECT_FLOAT_EQ(row.y, label->getPositionY() - 0.4f * label->getContentSize().height);
        // With cascading on, the row passes its opacity on to its buttons, so they can fade with
        // it.
        EXPECT_TRUE(popup->getButtonMenu()->isCascadeOpacityEnabled());
    }
    EXPECT_FLOAT_EQ(single->getButton1()->getPositionX(), 0.f) << "a single button is centred";
    const engine::Rect left = pair->getButton1()->getBoundingBox();
    const engine::Rect right = pair->getButton2()->getBoundingBox();
    EXPECT_NEAR(right.getMinX() - left.getMaxX(), 25.f, 1e-3f);
    // Button positions are relative to the row, whose middle is x = 0. Buttons 100 and 80 wide
    // with the gap of 25 make a row of 205, from -102.5 to 102.5, so the two outer edges add up to
    // 0 even when the widths differ.
    EXPECT_NEAR(left.getMinX() + right.getMaxX(), 0.f, 1e-3f) << "the row is centred under the message";
    EXPECT_FLOAT_EQ(left.getMidY(), right.getMidY());

    // Long enough to need more than one line. The row must still hang from the label by the same
    // rule after setError, not only after create.
    const std::string longText(400, 'x');
    pair->setError(("A much longer message " + longText).c_str());
    EXPECT_EQ(pair->getMessageLabel()->getString(), "A much longer message " + longText);
    EXPECT_GT(pair->getMessageLabel()->getStringNumLines(), 1);
    EXPECT_FLOAT_EQ(pair->getButtonMenu()->getPositionY(),
                    pair->getMessageLabel()->getPositionY() - 0.4f * pair->getMessageLabel()->getContentSize().height);
}

// The dimming depends on the popup's parent, not on what is drawn below it: the black layer is on
// the screen in both rounds, yet a popup added to the screen goes to 170 and one added to the
// black layer to 100.
TEST_F(PopupLayerTest, ShowAndHideFadeOverThreeTenthsOfASecond) {
    auto* black = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255));
    screen->addChild(black);
    const struct {
        const char* name;
        engine::Node* parent;
        uint8_t target;
    } cases[] = {{"over a screen", nullptr, 170}, {"over black", black, 100}};
    runScene(scene);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorPopupLayer* popup = ErrorPopupLayer::create("Hello", "OK", nullptr);
        addPopup(popup, c.parent);
        popup->show(true);
        EXPECT_TRUE(popup->isVisible());
        frames.step(kFadeFrames / 2);
        // The fade is linear, so after 9 of 18 frames the opacity is about half the target, 85 or
        // 50; the tolerance of 1 allows for rounding to a whole opacity.
        EXPECT_NEAR(popup->getOpacity(), c.target / 2, 1);
        frames.step(kFadeFrames / 2);
        EXPECT_EQ(popup->getOpacity(), c.target);
        EXPECT_FLOAT_EQ(popup->getTargetOpacity(), c.target);

        popup->hide(true);
        // One frame short of the end, about 1/18 of the opacity is left, some 9 of 170 or 5 of
        // 100. The popup may turn invisible only with the last frame, or it would vanish before
        // the fade is done.
        frames.step(kFadeFrames - 1);
        EXPECT_TRUE(popup->isVisible()) << "still fading";
        EXPECT_GT(popup->getOpacity(), 0);
        frames.step(1);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(popup->getOpacity(), 0);

        // Without animation both calls take full effect before the next frame, so no step is
        // needed in between.
        popup->show(false);
        EXPECT_EQ(popup->getOpacity(), c.target);
        popup->hide(false);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(popup->getOpacity(), 0);
    }
}

// The popup blocks until it turns invisible: a tap after 9 of the 18 frames is swallowed, and one
// after all 18 reaches the screen.
TEST_F(PopupLayerTest, APopupFadingOutStillSwallowsTouches) {
    ErrorPopupLayer* popup = ErrorPopupLayer::create("Hello", "OK", nullptr);
    addPopup(popup);
    runScene(scene);
    popup->show(false);
    popup->hide(true);
    frames.step(kFadeFrames / 2);
    tapScreenButton();
    EXPECT_EQ(screenTaps, 0);
    frames.step(kFadeFrames / 2);
    tapScreenButton();
    EXPECT_EQ(screenTaps, 1);
}

TEST_F(PopupLayerTest, AShowDuringAFadeOutWins) {
    ErrorPopupLayer* error = ErrorPopupLayer::create("Hello", "OK", nullptr);
    LoadingPopupLayer* loading = LoadingPopupLayer::create();
    ASSERT_TRUE(error && loading);
    addPopup(error);
    addPopup(loading);
    runScene(scene);
    error->show(false);
    loading->show(false);
    error->hide(true);
    loading->hide(true);
    frames.step(kFadeFrames / 2);
    error->show(true);
    loading->show(true);
    // The interrupted fade-out had 9 frames left, so 54 frames are enough for a leftover end step
    // to hide the popup again. Both must still be visible at full dimming, which means show has to
    // cancel the pending hide.
    frames.step(3 * kFadeFrames);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->getOpacity(), 170);
    EXPECT_TRUE(loading->isVisible());
    EXPECT_EQ(loading->getOpacity(), 170);
    // hide drops the spinner to 0 at once, so show has to bring it back even when the fade-out
    // never finished.
    EXPECT_EQ(loading->getSpinner()->getOpacity(), 255);
}

// The dimming is chosen by looking at the parent, so a popup without one must fall back to the
// ordinary 170.
TEST_F(PopupLayerTest, ShowingWithoutAParentDimsAsOverAScreen) {
    ErrorPopupLayer* popup = ErrorPopupLayer::create("Hello", "OK", nullptr);
    ASSERT_NE(popup, nullptr);
    popup->show(false);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->getOpacity(), 170);
}

TEST_F(PopupLayerTest, TheLoadingSpinnerLoopsFramesTwelveToFortyForever) {
    LoadingPopupLayer* popup = LoadingPopupLayer::create();
    ASSERT_NE(popup, nullptr);
    engine::Sprite* spinner = popup->getSpinner();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->getName(), "animation");
    EXPECT_EQ(spinner->getPosition(), Vec2(0.5f * popup->getContentSize().width, 0.6f * popup->getContentSize().height));
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    EXPECT_TRUE(spinner->isFrameDisplayed(cache->getSpriteFrameByName("loader_00016")));
    // Hidden before it runs, so the checks below also prove that the spinner keeps turning while
    // the popup can't be seen.
    popup->hide(false);
    addPopup(popup);
    // The frame numbers below count from the start of the animation, so no frame may pass between
    // here and the loop.
    Director::getInstance()->runWithScene(scene);

    // 0.05 s a frame is three frames of 1/60 s; check in the middle of each.
    const int loopFrames = 29 * 3;
    // Frames 12 to 40 are 29 pictures, so a loop takes 87 steps, and 180 steps cross its end
    // twice. Step 1 gives k = 0 and loader_00012, step 85 gives k = 28 and loader_00040, and step
    // 88 gives k = 29, which wraps to loader_00012 again.
    for (int n = 1; n <= 2 * loopFrames + 6; ++n) {
        frames.step();
        if (n % 3 != 1) continue;
        const int k = (n - 1) / 3;
        char name[32];
        std::snprintf(name, sizeof name, "loader_000%02d", 12 + k % 29);
        ASSERT_TRUE(spinner->isFrameDisplayed(cache->getSpriteFrameByName(name))) << "frame " << n << " " << name;
    }
}

TEST_F(PopupLayerTest, TheLoadingPopupDimsTheScreenAndShowsItsSpinner) {
    LoadingPopupLayer* popup = LoadingPopupLayer::create();
    ASSERT_NE(popup, nullptr);
    popup->hide(false);
    EXPECT_FALSE(popup->isVisible());
    addPopup(popup);
    runScene(scene);
    tapScreenButton();
    EXPECT_EQ(screenTaps, 1);

    popup->show(true);
    // Checked before a frame has passed: the spinner is at full opacity at once, while the dimming
    // behind it takes the 18 frames to reach 170.
    EXPECT_EQ(popup->getSpinner()->getOpacity(), 255);
    frames.step(kFadeFrames);
    EXPECT_EQ(popup->getOpacity(), 170);
    tapScreenButton();
    EXPECT_EQ(screenTaps, 1);

    popup->hide(true);
    // The spinner goes at once here too and doesn't wait for the dimming to fade out.
    EXPECT_EQ(popup->getSpinner()->getOpacity(), 0);
    frames.step(kFadeFrames);
    EXPECT_FALSE(popup->isVisible());

    // Shown again at once, the spinner must come back too.
    popup->show(false);
    EXPECT_EQ(popup->getOpacity(), 170);
    EXPECT_EQ(popup->getSpinner()->getOpacity(), 255);
}

TEST_F(PopupLayerTest, TheLoadingPopupDropsItsFramesWhenItLeaves) {
    LoadingPopupLayer* popup = LoadingPopupLayer::create();
    ASSERT_NE(popup, nullptr);
    addPopup(popup);
    runScene(scene);
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(LoadingPopupLayer::kLoaderSheet));
    // The frame cache is shared by the whole program, so the sheet would stay loaded after the
    // popup if leaving the scene didn't drop it.
    popup->removeFromParent();
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(LoadingPopupLayer::kLoaderSheet));
}
