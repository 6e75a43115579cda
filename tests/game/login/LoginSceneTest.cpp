// The log-in screen: the checks of the typed user name and password, the log-in request,
// the home screen after a log-in, the messages after a refusal, the Facebook road, the links
// and "Play on your own", and the back key it leaves alone.

#include <functional>
#include <string>

#include "GameManager.h"
#include "Helpers/LoadingPopupLayer.h"
#include "LoginTestSupport.h"
#include "Scenes/ForgotPasswordScene.h"
#include "Scenes/LoginScene.h"
#include "Scenes/RegisterScene.h"
#include "Scenes/StartScene.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/testing/NodeFinder.h"
#include "engine/ui/EditBox.h"
#include "plugins/PluginManager.h"

#include "Scenes/Layers/SelectWorldLayer.h"

using testbackend::ScriptedAnswer;
using testbackend::TestBackend;

namespace logintest {
namespace {

// Log-ins by user name and through Facebook both post here, so counting requests to this path
// covers either road.
const char* const kLoginPath = "/api/auth/login";
const char* const kUsernameMessage = "Please enter a valid username.";
const char* const kPasswordMessage = "Please enter a valid password. (Min 6 characters.)";
// Expected when there is no reason from the server to show: an answer without a detail, no answer,
// or a Facebook log-in that yields no id.
const char* const kGenericMessage = "Something went wrong, please try again.";

// Starts each test on a freshly opened log-in screen and gives it lookups by node name, so the
// tests depend on names and not on where a node sits in the tree.
class LoginSceneTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // A fatal assertion in the base set-up returns only from that function, so its failure has
        // to be checked here before a scene is run.
        if (HasFatalFailure()) return;
        runScene(LoginScene::createScene());
        screen = dynamic_cast<LoginScene*>(runningRoot());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can use the
        // screen without checking it again.
        ASSERT_NE(screen, nullptr);
    }

    // Searches below the current screen on each call and keeps nothing, so it follows when a test
    // points `screen` at a new scene. The result is null both when the name is missing and when
    // the node has another type.
    template <typename T>
    T* named(const char* name) const {
        return dynamic_cast<T*>(engine::NodeFinder::findByName(screen, name));
    }
    engine::Label* errorLabel() const { return named<engine::Label>(LoginScene::kErrorLabelName); }
    engine::MenuItem* loginButton() const { return named<engine::MenuItem>(LoginScene::kLoginButtonName); }
    engine::MenuItem* facebookButton() const { return named<engine::MenuItem>(LoginScene::kFacebookButtonName); }
    LoadingPopupLayer* loadingPopup() const { return named<LoadingPopupLayer>(LoginScene::kLoadingPopupName); }

    /// Types the two texts (empty ones are left untyped) and taps "Login with username".
    void typeAndLogin(const std::string& username, const std::string& password) {
        auto* user = named<engine::ui::EditBox>(LoginScene::kUsernameFieldName);
        auto* pass = named<engine::ui::EditBox>(LoginScene::kPasswordFieldName);
        ASSERT_NE(user, nullptr);
        ASSERT_NE(pass, nullptr);
        // Both fields are emptied first because an empty argument is not typed: without this, a
        // second attempt on the same screen would keep the text of the first.
        user->setText("");
        pass->setText("");
        if (!username.empty()) {
            ASSERT_TRUE(engine::UiHarness::typeInto(user, username));
        }
        if (!password.empty()) {
            ASSERT_TRUE(engine::UiHarness::typeInto(pass, password));
        }
        // Only taps and does not wait, so a caller can look at the state while the request is
        // still out. A failed assertion in this helper ends the helper, not the test that called
        // it.
        ASSERT_TRUE(ui.tap(loginButton()));
    }

    // True only for a visible label with exactly this text: a hidden label that still holds an old
    // message does not count, nor does a missing one.
    bool errorShows(const std::string& text) const {
        engine::Label* label = errorLabel();
        return label && label->isVisible() && label->getString() == text;
    }

    // The root of the log-in scene under test. A test that opens the scene again must set it anew
    // before using the lookups, which search from here.
    LoginScene* screen = nullptr;
};

TEST_F(LoginSceneTest, BuildsTheScreenWithItsFieldsAndHiddenMessage) {
    auto* user = named<engine::ui::EditBox>(LoginScene::kUsernameFieldName);
    auto* pass = named<engine::ui::EditBox>(LoginScene::kPasswordFieldName);
    ASSERT_NE(user, nullptr);
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(user->getInputMode(), engine::ui::EditBox::InputMode::EMAIL_ADDRESS);
    EXPECT_EQ(user->getInputFlag(), engine::ui::EditBox::InputFlag::SENSITIVE);
    EXPECT_EQ(pass->getInputFlag(), engine::ui::EditBox::InputFlag::PASSWORD);
    ASSERT_NE(errorLabel(), nullptr);
    EXPECT_FALSE(errorLabel()->isVisible());
    ASSERT_NE(loadingPopup(), nullptr);
    EXPECT_FALSE(loadingPopup()->isVisible());
    // The largest value of a 32-bit signed int, so no sibling can have a higher order than the
    // popup.
    EXPECT_EQ(loadingPopup()->getLocalZOrder(), 2147483647);
    // These labels are found by their text; the streamed text tells which one is missing when the
    // check fails.
    for (const char* text : {"Play on your own", "OR PLAY AGAINST OTHER PEOPLE", "Login with facebook", "OR",
                             "Login with username", "I don't have an account yet.", "I forgot my password."}) {
        EXPECT_NE(engine::UiHarness::findLabelWithText(screen, text), nullptr) << text;
    }
}

// One typed pair and its expected outcome. The name becomes part of the test's name, so it must be
// unique and made of letters and digits.
struct InputCase {
    const char* name;
    const char* username;
    const char* password;
    const char* message;  // null: the request is sent
};

class LoginInputTest : public LoginSceneTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(LoginInputTest, RefusesBadInputAndSendsGoodInputAsTyped) {
    const InputCase& c = GetParam();
    // Scripted for the bad inputs too, though they should not use it. For good input it is a
    // refusal, so the attempt does not open the home screen.
    backend.on("POST", kLoginPath, ScriptedAnswer::json(401, TestBackend::errorBody("/auth/login", "Wrong password")));
    typeAndLogin(c.username, c.password);

    if (c.message) {
        EXPECT_TRUE(errorShows(c.message)) << errorLabel()->getString();
        EXPECT_TRUE(loginButton()->isEnabled());
        EXPECT_FALSE(loadingPopup()->isVisible());
        // The message appears at once, but a request could still go out a little later; the wait
        // gives it time to be counted before zero is expected.
        pumpFor(std::chrono::milliseconds(150));
        EXPECT_EQ(backend.requestCount(), 0u);
        return;
    }
    // State between the tap and the answer: the tapped button is locked against a second request,
    // while the Facebook button stays enabled.
    EXPECT_FALSE(errorLabel()->isVisible());
    EXPECT_FALSE(loginButton()->isEnabled());
    EXPECT_TRUE(facebookButton()->isEnabled());
    EXPECT_TRUE(loadingPopup()->isVisible());
    ASSERT_TRUE(backend.waitForRequests(1, std::chrono::seconds(5)));
    const auto sent = requestsTo("POST", kLoginPath);
    ASSERT_EQ(sent.size(), 1u);
    const rapidjson::Document body = TestBackend::parseJson(sent[0].body);
    // The members are checked before they are read, because RapidJSON's operator[] asserts on a
    // missing member instead of returning null.
    ASSERT_TRUE(body.IsObject() && body.HasMember("username") && body.HasMember("password")) << sent[0].body;
    EXPECT_STREQ(body["username"].GetString(), c.username);
    EXPECT_STREQ(body["password"].GetString(), c.password);
}

// The limit of six counts bytes: two two-byte characters make 4 and are refused, three make 6 and
// pass. With both fields bad, the user name's message wins. Spaces are neither trimmed nor treated
// as empty, so "   " and " pass word " must arrive unchanged.
INSTANTIATE_TEST_SUITE_P(
    Inputs, LoginInputTest,
    ::testing::Values(InputCase{"EmptyUserAndShortPassword", "", "123", kUsernameMessage},
                      InputCase{"EmptyUserGoodPassword", "", "secret99", kUsernameMessage},
                      InputCase{"EmptyPassword", "bob", "", kPasswordMessage},
                      InputCase{"FiveBytes", "bob", "12345", kPasswordMessage},
                      InputCase{"TwoTwoByteCharacters", "bob", "\xC3\xA9\xC3\xA9", kPasswordMessage},
                      InputCase{"SixBytes", "bob", "123456", nullptr},
                      InputCase{"ThreeTwoByteCharacters", "bob", "\xC3\xA9\xC3\xA9\xC3\xA9", nullptr},
                      InputCase{"UserOfSpacesSentAsTyped", "   ", " pass word ", nullptr}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// The first attempt has only three password bytes and is refused on the screen itself, so the one
// request waited for at the end belongs to the second.
TEST_F(LoginSceneTest, AValidAttemptAfterARefusalHidesTheMessage) {
    backend.on("POST", kLoginPath, ScriptedAnswer::json(401, TestBackend::errorBody("/auth/login", "Wrong password")));
    typeAndLogin("bob", "123");
    EXPECT_TRUE(errorShows(kPasswordMessage));
    typeAndLogin("bob", "1234567");
    // Checked before waiting for the answer, since a refusal from the server may bring the label
    // back with its own text.
    EXPECT_FALSE(errorLabel()->isVisible());
    EXPECT_TRUE(backend.waitForRequests(1, std::chrono::seconds(5)));
}

TEST_F(LoginSceneTest, ALogInOpensTheHomeScreenThroughBlack) {
    backend.on("POST", kLoginPath, ScriptedAnswer::json(200, TestBackend::sessionBody("new-access", "new-refresh", 7)));
    typeAndLogin("bob", "secret99");

    engine::TransitionFade* fade = nullptr;
    // During the change of scenes the running scene is the transition itself, so the test pumps
    // until the cast succeeds. The colour is read right after, while the fade is still the running
    // scene.
    ASSERT_TRUE(pumpUntil([&] {
        fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
        return fade != nullptr;
    }));
    EXPECT_EQ(fade->getFadeColor().r, 0);
    EXPECT_EQ(fade->getFadeColor().g, 0);
    EXPECT_EQ(fade->getFadeColor().b, 0);
    // The session already counts as logged in during the fade, before the home screen is reached.
    EXPECT_TRUE(ApiManager::getInstance()->isLoggedIn());

    ASSERT_TRUE(pumpUntil([&] { return dynamic_cast<StartScene*>(runningRoot()) != nullptr; }));
}

// Holds its scripted answer by value, so a case brings along everything the test needs to stage
// the failure.
struct FailureCase {
    const char* name;
    ScriptedAnswer answer;
    const char* message;
};

class LoginFailureTest : public LoginSceneTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoginFailureTest, ShowsTheReasonAndEnablesBothButtons) {
    const FailureCase& c = GetParam();
    backend.on("POST", kLoginPath, c.answer);
    typeAndLogin("bob", "secret99");
    // Shows that the attempt really locked the button; otherwise the later check that it is
    // enabled would prove nothing.
    ASSERT_FALSE(loginButton()->isEnabled());

    ASSERT_TRUE(pumpUntil([&] { return errorLabel()->isVisible(); }));
    EXPECT_EQ(errorLabel()->getString(), c.message);
    EXPECT_TRUE(loginButton()->isEnabled());
    EXPECT_TRUE(facebookButton()->isEnabled());
    // The popup may take a moment to go after the message appears, so it gets half a second; the
    // buttons must be usable at once.
    frames.advance(0.5f);
    EXPECT_FALSE(loadingPopup()->isVisible());
    EXPECT_NE(dynamic_cast<LoginScene*>(runningRoot()), nullptr);
    EXPECT_FALSE(ApiManager::getInstance()->isLoggedIn());
}

// A 400 with a detail shows the server's own words. A 500 with an empty object and a dropped
// connection have none to show, so both fall back to the generic message.
INSTANTIATE_TEST_SUITE_P(
    Failures, LoginFailureTest,
    ::testing::Values(
        FailureCase{"ServerDetail",
                    ScriptedAnswer::json(400, TestBackend::errorBody("/auth/login", "Invalid username or password.")),
                    "Invalid username or password."},
        FailureCase{"NoDetail", ScriptedAnswer::json(500, "{}"), kGenericMessage},
        FailureCase{"NoAnswer", ScriptedAnswer::drop(), kGenericMessage}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(LoginSceneTest, FacebookAgentFailureShowsTheMessageAndEnablesTheButton) {
    // A first argument of 1 makes the agent report a failure; 0, as in the next test, lets the
    // log-in succeed with the given id.
    scriptFacebook(1, "");
    ASSERT_TRUE(ui.tap(facebookButton()));
    EXPECT_FALSE(facebookButton()->isEnabled());
    ASSERT_TRUE(pumpUntil([&] { return errorLabel()->isVisible(); }));
    EXPECT_EQ(errorLabel()->getString(), kGenericMessage);
    EXPECT_TRUE(facebookButton()->isEnabled());
    EXPECT_FALSE(loadingPopup()->isVisible());
    EXPECT_EQ(backend.requestCount(), 0u);
}

TEST_F(LoginSceneTest, FacebookLogInSendsTheAgentsIdAndToken) {
    scriptFacebook(0, "fb-77");
    // Refusing the log-in keeps the test on this screen, where the message and both buttons can
    // still be checked after the request.
    backend.on("POST", kLoginPath, ScriptedAnswer::json(400, TestBackend::errorBody("/auth/login", "Unknown account")));
    ASSERT_TRUE(ui.tap(facebookButton()));
    ASSERT_TRUE(pumpUntil([&] { return errorLabel()->isVisible(); }));
    EXPECT_EQ(errorLabel()->getString(), "Unknown account");
    const auto sent = requestsTo("POST", kLoginPath);
    ASSERT_EQ(sent.size(), 1u);
    const rapidjson::Document body = TestBackend::parseJson(sent[0].body);
    ASSERT_TRUE(body.IsObject()) << sent[0].body;
    EXPECT_STREQ(body["facebook_uid"].GetString(), "fb-77");
    // This token is not passed in by the test, unlike the id; it has to match what the scripted
    // agent hands out.
    EXPECT_STREQ(body["facebook_access_token"].GetString(), "fb-token");
    EXPECT_TRUE(facebookButton()->isEnabled());
    EXPECT_TRUE(loginButton()->isEnabled());
}

TEST_F(LoginSceneTest, FacebookCallbackFromAWorkerThreadIsHandledOnTheMainThread) {
    // The script is taken as a copy, so the change takes effect only once it is set again, and
    // that must happen before the tap.
    plugin::OfflineScript script = plugin::PluginManager::getInstance()->getScript();
    script.setFacebookCallbacksOnWorkerThread(true);
    plugin::PluginManager::getInstance()->setScript(script);
    scriptFacebook(1, "");
    ASSERT_TRUE(ui.tap(facebookButton()));
    ASSERT_TRUE(pumpUntil([&] { return errorLabel()->isVisible(); }));
    EXPECT_EQ(errorLabel()->getString(), kGenericMessage);
    EXPECT_TRUE(facebookButton()->isEnabled());
}

TEST_F(LoginSceneTest, FacebookIdThatNeverArrivesEndsAfterOneRetry) {
    // Created before the tap so that it catches the line logged when the retry gives up.
    engine::LogCapture log;
    // The log-in succeeds, but the id is delayed by 60 seconds, longer than the scene waits for
    // it.
    scriptFacebook(0, "", 60.f);
    ASSERT_TRUE(ui.tap(facebookButton()));
    // The popup without a message is the waiting state; the error follows only after the retry
    // finds no id either.
    ASSERT_TRUE(pumpUntil([&] { return loadingPopup()->isVisible(); }));
    EXPECT_FALSE(errorLabel()->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return errorLabel()->isVisible(); }));
    EXPECT_EQ(errorLabel()->getString(), kGenericMessage);
    EXPECT_TRUE(log.contains("still no fb id"));
    EXPECT_TRUE(facebookButton()->isEnabled());
    frames.advance(0.5f);
    EXPECT_FALSE(loadingPopup()->isVisible());
    EXPECT_EQ(backend.requestCount(), 0u);
}

TEST_F(LoginSceneTest, FacebookIdArrivingWithinASecondLogsInOnTheRetry) {
    // The id comes after half a second: too late for the first look, in time for the retry.
    scriptFacebook(0, "fb-late", 0.5f);
    backend.on("POST", kLoginPath, ScriptedAnswer::json(200, TestBackend::sessionBody("a", "r", 9)));
    ASSERT_TRUE(ui.tap(facebookButton()));
    ASSERT_TRUE(pumpUntil([&] { return dynamic_cast<StartScene*>(runningRoot()) != nullptr; }));
    const auto sent = requestsTo("POST", kLoginPath);
    // Exactly one request, so the first look, still without an id, sent nothing.
    ASSERT_EQ(sent.size(), 1u);
    const rapidjson::Document body = TestBackend::parseJson(sent[0].body);
    ASSERT_TRUE(body.IsObject()) << sent[0].body;
    EXPECT_STREQ(body["facebook_uid"].GetString(), "fb-late");
}

TEST_F(LoginSceneTest, TheBackKeyIsNotHandled) {
    int seen = 0;
    auto* sentinel = engine::EventListenerKeyboard::create();
    // Counts the key releases that get through to it; a count of one after one press means the
    // screen did not swallow the key.
    sentinel->onKeyReleased = [&](engine::EventKeyboard::KeyCode, engine::Event*) { ++seen; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(sentinel, 1);

    input.pressBack();
    frames.advance(0.5f);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(runningRoot(), screen);
    // The listener writes to a local variable by reference, so it must be gone before the test
    // returns. The checks above are non-fatal, which ensures that this line is reached even when
    // they fail.
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(sentinel);
}

TEST_F(LoginSceneTest, TheTwoLinksOpenRegistrationAndPasswordRecoveryThroughTheFrameColour) {
    struct Link {
        const char* item;
        std::function<bool(engine::Node*)> isDestination;
    };
    // The destination is a predicate because the two scenes are different types, which a loop over
    // plain values could not cast to.
    const Link links[] = {
        {LoginScene::kCreateAccountItemName, [](engine::Node* root) { return dynamic_cast<RegisterScene*>(root) != nullptr; }},
        {LoginScene::kForgotPasswordItemName,
         [](engine::Node* root) { return dynamic_cast<ForgotPasswordScene*>(root) != nullptr; }}};
    for (const Link& link : links) {
        // Following a link leaves the log-in screen, so each round opens a new one and resets
        // `screen`; the lookup of the item would otherwise search the old scene.
        runScene(LoginScene::createScene());
        screen = dynamic_cast<LoginScene*>(runningRoot());
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(ui.tap(named<engine::MenuItem>(link.item))) << link.item;
        engine::TransitionFade* fade = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
            return fade != nullptr;
        })) << link.item;
        // The links fade through this colour, whereas a successful log-in fades through black.
        EXPECT_EQ(fade->getFadeColor().r, 98);
        EXPECT_EQ(fade->getFadeColor().g, 221);
        EXPECT_EQ(fade->getFadeColor().b, 251);
        ASSERT_TRUE(pumpUntil([&] { return link.isDestination(runningRoot()); })) << link.item;
    }
}

TEST_F(LoginSceneTest, PlayAloneSetsSingleModeAndOpensTheWorldSelection) {
    // Starts from another mode, so that finding the single mode afterwards proves the tap set it.
    GameManager::getInstance()->setGameMode(GameModeVersus);
    ASSERT_TRUE(ui.tap(named<engine::MenuItem>(LoginScene::kPlayAloneButtonName)));
    EXPECT_EQ(GameManager::getInstance()->getGameMode(), GameModeSingle);
    SelectWorldLayer* worlds = nullptr;
    // The layer is looked for by type among the screen's direct children, so it must be attached
    // to the screen itself.
    for (engine::Node* child : screen->getChildren()) {
        if (auto* found = dynamic_cast<SelectWorldLayer*>(child)) worlds = found;
    }
    ASSERT_NE(worlds, nullptr);
    EXPECT_EQ(worlds->getLocalZOrder(), 200);
    engine::Node* blur = worlds->getChildByName(LoginScene::kBlurName);
    ASSERT_NE(blur, nullptr);
    // The negative order puts the blur behind those children of the layer that have order 0 or
    // more.
    EXPECT_EQ(blur->getLocalZOrder(), -1);
    EXPECT_FLOAT_EQ(blur->getScale(), 2.f);
    // The world selection lies on top of the log-in screen; no scene change takes place.
    EXPECT_EQ(runningRoot(), screen);
}

}  // namespace
}  // namespace logintest
