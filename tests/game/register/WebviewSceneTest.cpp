// The web page screen over the registration screen: the page asked for, where the view sits,
// the page view, and the way back (button and key) to the registration screen as it was left.

#include <string>

#include "Constants.h"
#include "GameConfig.h"
#include "RegisterTestSupport.h"
#include "Scenes/RegisterScene.h"
#include "Scenes/StartScene.h"
#include "Scenes/WebviewScene.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/ui/WebView.h"

namespace registertest {
namespace {

// Opens the web page screen from step 3 of the registration and comes back from it, checking the
// address loaded, the view's box, the recorded page view and the screen underneath. SetUp writes a
// configuration that points at the test backend, then moves on to step 3. From there open() taps a
// link, waits out the fade and hands over the page. The tests leave by key or button and compare
// runningRoot() with the fixture's own screen pointer, which a rebuilt registration screen would
// not match.
class WebPageTest : public RegisterTest {
protected:
    void SetUp() override {
        RegisterTest::SetUp();
        // A fatal assertion only returns from the function it stands in, so SetUp has to ask for
        // the failure itself or it would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        useJavaHost();
        if (HasFatalFailure()) return;
        termsUrl = backend.baseUrl() + "/terms-and-conditions";
        ASSERT_TRUE(GameConfig::getInstance()->loadFromString(
            "{\"apiBaseUrl\": \"" + backend.baseUrl() + "/api\", \"termsUrl\": \"" + termsUrl + "\"}", "register test"));
        reachStep3();
    }

    /// Taps the link `name` and waits for the web page screen.
    WebviewScene* open(const std::string& name) {
        tapNamed(name);
        engine::TransitionFade* fade = nullptr;
        // EXPECT and not ASSERT: a fatal assertion cannot stand in a function that returns a
        // value. After a timeout fade stays null, hence the guard before its colour is read.
        EXPECT_TRUE(pumpUntil([&] {
            fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
            return fade != nullptr;
        })) << "the page is not pushed through a fade";
        if (fade) {
            EXPECT_EQ(fade->getFadeColor().g, 221);
        }
        WebviewScene* page = nullptr;
        EXPECT_TRUE(pumpUntil([&] {
            page = dynamic_cast<WebviewScene*>(runningRoot());
            return page != nullptr;
        }));
        // Null when the page never came up, so callers assert on the result before using it.
        return page;
    }

    std::string termsUrl;
};

TEST_F(WebPageTest, TheTermsPageShowsTheConfiguredAddressInItsBox) {
    acceptTerms();
    WebviewScene* page = open(RegisterScene::kTermsItemName);
    ASSERT_NE(page, nullptr);
    engine::ui::WebView* view = page->getWebView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getURL(), termsUrl);
    // One entry means the address was loaded a single time, with no second load while the page
    // opened.
    EXPECT_EQ(view->getLoadedURLs().size(), 1u);
    EXPECT_TRUE(view->getScalesPageToFit());
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    EXPECT_FLOAT_EQ(view->getAnchorPoint().x, 0.5f);
    // The anchor is the middle of the bottom edge, so the box spans 5% to 95% of the width and,
    // from 0.05 up by 0.75, 5% to 80% of the height.
    EXPECT_FLOAT_EQ(view->getAnchorPoint().y, 0.f);
    EXPECT_FLOAT_EQ(view->getPositionX(), 0.5f * win.width);
    EXPECT_FLOAT_EQ(view->getPositionY(), 0.05f * win.height);
    EXPECT_FLOAT_EQ(view->getContentSize().width, 0.9f * win.width);
    EXPECT_FLOAT_EQ(view->getContentSize().height, 0.75f * win.height);
    EXPECT_NE(engine::UiHarness::findLabelWithText(page, "Terms & Conditions"), nullptr);
    EXPECT_EQ(lastPageView(), "WebView/Terms & Conditions");
}

TEST_F(WebPageTest, ThePrivacyLinkOpensThePrivacyAddressUnderItsTitle) {
    WebviewScene* page = open(RegisterScene::kPrivacyItemName);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getWebView()->getURL(), std::string(kPrivacyUrl));
    EXPECT_EQ(lastPageView(), "WebView/Privacy");
}

TEST_F(WebPageTest, TheBackKeyReturnsToTheRegistrationScreenAsItWasAndOtherKeysStopThere) {
    acceptTerms();
    ASSERT_TRUE(ui.tap(avatarButton(104)));
    WebviewScene* page = open(RegisterScene::kTermsItemName);
    ASSERT_NE(page, nullptr);

    int passedThrough = 0;
    auto* sentinel = engine::EventListenerKeyboard::create();
    // Counts the key releases that get past the page; the count has to stay 0 for the space key
    // and for the back key alike.
    sentinel->onKeyReleased = [&](engine::EventKeyboard::KeyCode, engine::Event*) { ++passedThrough; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(sentinel, 1);
    input.pressKey(engine::EventKeyboard::KeyCode::KEY_SPACE);
    frames.step();
    EXPECT_EQ(passedThrough, 0);
    EXPECT_EQ(runningRoot(), page);

    input.pressBack();
    frames.step();
    // The sentinel's lambda refers to a local counter, so it is removed before the next ASSERT,
    // which could leave the test early.
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(sentinel);
    ASSERT_EQ(runningRoot(), screen);
    EXPECT_EQ(screen->getStep(), 3);
    EXPECT_EQ(screen->getSelectedAvatar(), 104);
    EXPECT_EQ(named<engine::MenuItemToggle>(RegisterScene::kTermsToggleName)->getSelectedIndex(), 1u);
    EXPECT_EQ(passedThrough, 0);
}

TEST_F(WebPageTest, BackFromEitherPageTheRegistrationScreensBackKeyWorksAgain) {
    for (const char* link : {RegisterScene::kTermsItemName, RegisterScene::kPrivacyItemName}) {
        SCOPED_TRACE(link);
        ASSERT_NE(open(link), nullptr);
        input.pressBack();
        frames.step();
        ASSERT_EQ(runningRoot(), screen);
    }
    // The signed-in account's back key on step 3: the home screen, once.
    input.pressBack();
    ASSERT_TRUE(pumpUntil([&] { return dynamic_cast<StartScene*>(runningRoot()) != nullptr; }));
    // A single scene on the stack shows that the home screen took the registration's place and was
    // not pushed over it.
    EXPECT_EQ(engine::Director::getInstance()->getSceneStackSize(), 1u);
}

TEST_F(WebPageTest, TheBackButtonPopsThePageToo) {
    WebviewScene* page = open(RegisterScene::kTermsItemName);
    ASSERT_NE(page, nullptr);
    tapNamed("back");
    frames.step();
    EXPECT_EQ(runningRoot(), screen);
    EXPECT_EQ(screen->getStep(), 3);
}

}  // namespace
}  // namespace registertest
