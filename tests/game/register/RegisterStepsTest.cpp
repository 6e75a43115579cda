// Registration, steps 1 and 2: the input checks with their messages, the account creation with
// and without e-mail and country, the Facebook road through the scripted agent, the failures,
// the step-2 back button and the back key on every step.

#include <ostream>
#include <string>

#include "ApiManager.h"
#include "Helpers/LoadingPopupLayer.h"
#include "Helpers/PopupLayer.h"
#include "RegisterTestSupport.h"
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
#include "engine/scene/Layer.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/EditBox.h"
#include "engine/scene/Scene.h"
#include "engine/testing/NodeFinder.h"
#include "plugins/FacebookAgent.h"
#include "plugins/PluginManager.h"

using testbackend::ScriptedAnswer;
using testbackend::TestBackend;

namespace registertest {
namespace {

// Types into and taps the live registration screen, steps its frames by hand and compares labels,
// buttons and layer positions with what the input should lead to. A refused input leaves a message
// on the current step and sends nothing; an accepted one slides on, and creating the account also
// leaves a POST in the scripted back end. Tables of cases feed one test body each for inputs,
// server failures and Facebook failures. Step 2 has to be reached before its fields are used, and
// frames must be advanced past a slide before positions are read.
const char* const kUsernameMessage = "Please enter a valid username.";
const char* const kLongNameMessage = "Please limit your name to 15 characters.";
const char* const kPasswordMessage = "Please enter a valid password. (Min 6 characters.)";
const char* const kEmailMessage = "Please enter a valid email.";
const char* const kGenericMessage = "Something went wrong, please try again.";
// The gender is spelled out here, while the request is expected to carry its one-letter form.
const char* const kProfileJson =
    "{\"id\": \"fb-1001\", \"first_name\": \"Ada\", \"last_name\": \"Lovelace\", \"gender\": \"female\"}";

// Searches whichever scene is running now and gives null when there is none or the name is not
// found. The two helpers below turn that null into a plain value, so a test fails on it and does
// not crash.
engine::Node* inRunningScene(const std::string& name) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene ? engine::NodeFinder::findByName(scene, name) : nullptr;
}
// A missing button counts as disabled, so an expected false alone does not prove that the button
// exists.
bool isEnabled(const std::string& name) {
    auto* item = dynamic_cast<engine::MenuItem*>(inRunningScene(name));
    return item && item->isEnabled();
}
std::string fieldText(const std::string& name) {
    auto* field = dynamic_cast<engine::ui::EditBox*>(inRunningScene(name));
    // The marker matches none of the expected texts, so a missing field cannot pass for an empty
    // one.
    return field ? field->getText() : "<no field>";
}

TEST_F(RegisterTest, OpensOnStepOneWithItsTextsAndThePageView) {
    EXPECT_EQ(screen->getStep(), 1);
    for (const char* text : {"SYNC YOUR ACCOUNT", "UNLOCK ACHIEVEMENTS", "PLAY AGAINST OTHER PEOPLE",
                             "Register with facebook", "OR", "Register with username"}) {
        EXPECT_NE(engine::UiHarness::findLabelWithText(screen, text), nullptr) << text;
    }
    // The error label exists from the start and is merely hidden; the tests below wait for its
    // visibility and not for its creation.
    EXPECT_FALSE(named<engine::Label>(RegisterScene::kStep1ErrorName)->isVisible());
    EXPECT_FALSE(screen->getStepLayer(2)->isVisible());
    EXPECT_FALSE(named<LoadingPopupLayer>(RegisterScene::kLoadingPopupName)->isVisible());
}

// One row of the input table: what is typed and what should come of it.
struct Step1Case {
    // Becomes the end of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    const char* username;
    const char* password;
    const char* message;  // null: step 2 follows
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const Step1Case& c, std::ostream* os) { *os << c.name; }

class Step1InputTest : public RegisterTest, public ::testing::WithParamInterface<Step1Case> {};

TEST_P(Step1InputTest, RefusesWithTheMessageOrGoesOnToStepTwo) {
    const Step1Case& c = GetParam();
    submitStep1(c.username, c.password);
    if (c.message) {
        EXPECT_TRUE(shows(RegisterScene::kStep1ErrorName, c.message))
            << named<engine::Label>(RegisterScene::kStep1ErrorName)->getString();
        EXPECT_EQ(screen->getStep(), 1);
        // A refused name stays in its field, so the player can correct it without typing it again.
        EXPECT_EQ(fieldText(RegisterScene::kUsernameFieldName), c.username);
        EXPECT_TRUE(isEnabled(RegisterScene::kUsernameButtonName));
        // The rest of the body is for accepted input only.
        return;
    }
    // The step number changes with the tap, before the slide has moved anything, so no frames are
    // needed yet.
    EXPECT_EQ(screen->getStep(), 2);
    EXPECT_FALSE(named<engine::Label>(RegisterScene::kStep1ErrorName)->isVisible());
    EXPECT_FALSE(isEnabled(RegisterScene::kUsernameButtonName));
    // Runs the slide to its end; the positions read below are those at rest.
    frames.advance(0.4f);
    EXPECT_FLOAT_EQ(screen->getStepLayer(2)->getPositionX(), 0.f);
    // Step 1 has left to the left by exactly one screen width.
    EXPECT_FLOAT_EQ(screen->getStepLayer(1)->getPositionX(), -engine::Director::getInstance()->getVisibleSize().width);
    // The fields of step 1 are emptied on the way out; the screen itself holds on to what it needs
    // for the request.
    EXPECT_EQ(fieldText(RegisterScene::kUsernameFieldName), "");
}

// The limits count bytes, not characters: eight two-byte letters are 16 bytes and too long for the
// limit of 15, while three of them are 6 bytes and just enough for a password. With both fields
// wrong, the name's message comes first. The two cases without a message sit at or within the
// limits.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Step1InputTest,
    ::testing::Values(Step1Case{"EmptyNameShortPassword", "", "123", kUsernameMessage},
                      Step1Case{"EmptyNameGoodPassword", "", "secret99", kUsernameMessage},
                      Step1Case{"SixteenBytes", "abcdefghijklmnop", "secret99", kLongNameMessage},
                      Step1Case{"EightTwoByteCharacters", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
                                "secret99", kLongNameMessage},
                      Step1Case{"FiveBytePassword", "bob", "12345", kPasswordMessage},
                      Step1Case{"EmptyPassword", "bob", "", kPasswordMessage},
                      Step1Case{"FifteenBytesSixBytes", "abcdefghijklmno", "123456", nullptr},
                      Step1Case{"ThreeTwoByteCharacters", "bob", "\xC3\xA9\xC3\xA9\xC3\xA9", nullptr}),
    [](const ::testing::TestParamInfo<Step1Case>& info) { return std::string(info.param.name); });

TEST_F(RegisterTest, ARefusedEmailSendsNothing) {
    reachStep2();
    // One address for each way to fail: no at sign, no dot after it, and a space inside.
    for (const char* address : {"no-at-sign", "bob@example", "bob @example.com"}) {
        type(RegisterScene::kEmailFieldName, address);
        tapNamed(RegisterScene::kNextButtonName);
        EXPECT_TRUE(shows(RegisterScene::kStep2ErrorName, kEmailMessage)) << address;
        // The button stays usable after a refusal; the next round of this loop taps it again.
        EXPECT_TRUE(isEnabled(RegisterScene::kNextButtonName));
    }
    // Gives a wrongly sent request time to reach the server, since it would leave in the
    // background.
    pumpFor(std::chrono::milliseconds(150));
    EXPECT_EQ(backend.requestCount(), 0u);
}

TEST_F(RegisterTest, RegistersWithoutEmailOrCountry) {
    reachStep2("newbie", "secret99");
    createAccount();
    // Fatal, because the body is read from this request next.
    ASSERT_EQ(requestsTo("POST", kUsersPath).size(), 1u);
    const engine::ValueMap body = bodyOf("POST", kUsersPath);
    EXPECT_EQ(body.at("username").asString(), "newbie");
    EXPECT_EQ(body.at("password").asString(), "secret99");
    // The client puts a placeholder address in for an empty one.
    EXPECT_EQ(body.at("email").asString(), "newbie@users.invalid");
    // Without a choice the key is left out altogether and not sent with an empty value.
    EXPECT_EQ(body.count("country"), 0u);
    // Creating the account also signs the player in; there is no separate log-in.
    EXPECT_TRUE(ApiManager::getInstance()->isLoggedIn());
    EXPECT_EQ(ApiManager::getInstance()->getApiUserId(), kNewUserId);
}

TEST_F(RegisterTest, RegistersWithEmailAndTheChosenCountrysCode) {
    reachStep2("newbie", "secret99");
    // The choice below uses index 2, so the list needs at least three countries.
    ASSERT_GE(screen->getCountries().size(), 3u);
    chooseCountry(2);
    if (HasFatalFailure()) return;
    const CountryInfo& chosen = screen->getCountries()[2];
    EXPECT_EQ(screen->getSelectedCountry(), 2);
    EXPECT_FALSE(screen->getCountryPopup()->isVisible());
    // The field shows the country's name, while the request below carries its code.
    EXPECT_EQ(fieldText(RegisterScene::kCountryFieldName), chosen.name);

    type(RegisterScene::kEmailFieldName, "new@example.com");
    createAccount();
    const engine::ValueMap body = bodyOf("POST", kUsersPath);
    EXPECT_EQ(body.at("email").asString(), "new@example.com");
    // Fatal, because at() throws on a missing key and would hide the reason.
    ASSERT_EQ(body.count("country"), 1u);
    EXPECT_EQ(body.at("country").asString(), chosen.countryCode);
}

TEST_F(RegisterTest, TheCountryPickerListsTheFileInOrderAndAChoiceShowsItsFlag) {
    reachStep2();
    tapNamed(RegisterScene::kCountryItemName);
    frames.advance(0.4f);
    PopupLayer* popup = screen->getCountryPopup();
    ASSERT_NE(popup, nullptr);
    // The largest 32-bit int, so no sibling can be drawn over the list.
    EXPECT_EQ(popup->getLocalZOrder(), 2147483647);
    // 178 of 255 is about 70 per cent.
    EXPECT_EQ(popup->getOpacity(), 178);
    EXPECT_NE(engine::UiHarness::findLabelWithText(popup, "Countries"), nullptr);
    // The first rows show the first countries of the file, top down.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NE(engine::UiHarness::findLabelWithText(popup, screen->getCountries()[i].name), nullptr) << i;
    }
    auto* flag = named<engine::Sprite>(RegisterScene::kFlagSpriteName);
    ASSERT_NE(flag, nullptr);
    // Remembered before the choice, so that the comparison afterwards shows a change of picture
    // without knowing which flag it is.
    engine::Texture2D* placeholder = flag->getTexture();
    tapCountryRow(1);
    if (HasFatalFailure()) return;
    EXPECT_NE(flag->getTexture(), placeholder);
    EXPECT_EQ(fieldText(RegisterScene::kCountryFieldName), screen->getCountries()[1].name);

    // A second opening makes a new popup; a second choice replaces the first. The first one is
    // held until the comparison, so a new popup cannot be made at its address.
    PopupLayer* first = screen->getCountryPopup();
    first->retain();
    chooseCountry(0);
    // Compared while the first popup is still held and released right after, ahead of the early
    // return, so that a failure in between cannot leak it.
    const bool newPopup = screen->getCountryPopup() != first;
    first->release();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(newPopup);
    EXPECT_EQ(screen->getSelectedCountry(), 0);
    EXPECT_EQ(fieldText(RegisterScene::kCountryFieldName), screen->getCountries()[0].name);
}

// Going back empties the field on display but not the choice behind it: the field is blank on the
// second visit, yet country 1 is still in the request.
TEST_F(RegisterTest, ACountryChosenBeforeGoingBackIsStillSent) {
    reachStep2();
    chooseCountry(1);
    if (HasFatalFailure()) return;
    tapNamed(RegisterScene::kStep2BackButtonName);
    frames.advance(0.4f);
    // Step 1 is filled in afresh here, because going back has cleared its fields.
    reachStep2();
    EXPECT_EQ(fieldText(RegisterScene::kCountryFieldName), "");
    createAccount();
    EXPECT_EQ(bodyOf("POST", kUsersPath).at("country").asString(), screen->getCountries()[1].countryCode);
}

// One way in which creating the account can fail, with the text the player should then read.
struct CreationFailureCase {
    const char* name;
    ScriptedAnswer answer;
    const char* message;
};

void PrintTo(const CreationFailureCase& c, std::ostream* os) { *os << c.name; }

class CreationFailureTest : public RegisterTest, public ::testing::WithParamInterface<CreationFailureCase> {};

TEST_P(CreationFailureTest, ShowsTheReasonAndLetsThePlayerTryAgain) {
    const CreationFailureCase& c = GetParam();
    reachStep2();
    // Scripted before the tap, so that the failure is the answer to the first attempt.
    backend.on("POST", kUsersPath, c.answer);
    tapNamed(RegisterScene::kNextButtonName);
    // Read right after the tap, before a frame is pumped: both buttons have to lock at once, or a
    // second tap could create a second account or leave the step while the request is out.
    EXPECT_FALSE(isEnabled(RegisterScene::kNextButtonName));
    EXPECT_FALSE(isEnabled(RegisterScene::kStep2BackButtonName));
    EXPECT_TRUE(named<LoadingPopupLayer>(RegisterScene::kLoadingPopupName)->isVisible());
    // The answer arrives over later frames, and the visible label is the sign that it has been
    // handled.
    ASSERT_TRUE(pumpUntil([&] { return named<engine::Label>(RegisterScene::kStep2ErrorName)->isVisible(); }));
    EXPECT_EQ(named<engine::Label>(RegisterScene::kStep2ErrorName)->getString(), c.message);
    // Both buttons have to come back after the failure, otherwise the player would be stuck on
    // this step.
    EXPECT_TRUE(isEnabled(RegisterScene::kNextButtonName));
    EXPECT_TRUE(isEnabled(RegisterScene::kStep2BackButtonName));
    EXPECT_EQ(screen->getStep(), 2);
    // Lets the loading popup close before the next attempt taps the button.
    frames.advance(0.5f);

    // The second attempt starts from the state the failure left, with nothing typed again.
    createAccount();
    EXPECT_EQ(requestsTo("POST", kUsersPath).size(), 2u);
}

// A detail in the answer is shown word for word. An answer without one and a connection that drops
// with no answer both lead to the general message.
INSTANTIATE_TEST_SUITE_P(
    Failures, CreationFailureTest,
    ::testing::Values(
        CreationFailureCase{"ServerDetail",
                            ScriptedAnswer::json(409, TestBackend::errorBody("/users", "This username is already taken.")),
                            "This username is already taken."},
        CreationFailureCase{"NoDetail", ScriptedAnswer::json(500, "{}"), kGenericMessage},
        CreationFailureCase{"NoAnswer", ScriptedAnswer::drop(), kGenericMessage}),
    [](const ::testing::TestParamInfo<CreationFailureCase>& info) { return std::string(info.param.name); });

TEST_F(RegisterTest, TheStepTwoBackButtonShowsAnEmptyStepOne) {
    reachStep2();
    type(RegisterScene::kEmailFieldName, "typed@example.com");
    tapNamed(RegisterScene::kStep2BackButtonName);
    frames.advance(0.4f);
    EXPECT_EQ(screen->getStep(), 1);
    EXPECT_FLOAT_EQ(screen->getStepLayer(1)->getPositionX(), 0.f);
    EXPECT_EQ(fieldText(RegisterScene::kUsernameFieldName), "");
    EXPECT_EQ(fieldText(RegisterScene::kPasswordFieldName), "");
    // Going back means that the player types a new password, so the held one is dropped together
    // with the field's text.
    EXPECT_FALSE(screen->holdsPassword());
    EXPECT_TRUE(isEnabled(RegisterScene::kUsernameButtonName));
    EXPECT_TRUE(isEnabled(RegisterScene::kFacebookButtonName));
}

TEST_F(RegisterTest, ThePasswordIsNotKeptOnceTheAccountExistsAndIsNeverLogged) {
    // Starts before the password is typed, so the log of both steps is covered.
    engine::LogCapture log;
    reachStep2("newbie", "pa55-word!");
    // The field of step 1 is already empty here, but the request goes out from step 2, so the
    // screen has to carry the password in between.
    EXPECT_TRUE(screen->holdsPassword());
    createAccount();
    // The creation was its last use; step 3 sends an update without it.
    EXPECT_FALSE(screen->holdsPassword());
    EXPECT_EQ(fieldText(RegisterScene::kPasswordFieldName), "");
    EXPECT_FALSE(log.contains("pa55-word!"));
}

// --- The back key ------------------------------------------------------------------------------

class BackKeyTest : public RegisterTest {
protected:
    /// A listener after the screen's: it hears a key only when the screen let it through.
    void SetUp() override {
        RegisterTest::SetUp();
        if (HasFatalFailure()) return;
        sentinel = engine::EventListenerKeyboard::create();
        sentinel->onKeyReleased = [this](engine::EventKeyboard::KeyCode, engine::Event*) { ++passedThrough; };
        // The listener belongs to no node, so it does not go away with the scene and has to be
        // removed by hand.
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(sentinel, 1);
    }
    void TearDown() override {
        // The callback holds a pointer to this fixture, so it must be gone before the fixture is.
        // The check covers a SetUp() that ended before the listener was made.
        if (sentinel) engine::Director::getInstance()->getEventDispatcher()->removeEventListener(sentinel);
        RegisterTest::TearDown();
    }
    engine::EventListenerKeyboard* sentinel = nullptr;
    // Counts releases that got past the screen; zero means that the screen took every one of them.
    int passedThrough = 0;
};

TEST_F(BackKeyTest, OnStepOneLeavesForTheLogInScreenWithoutAClick) {
    input.pressBack();
    // The log-in screen comes up over later frames, so the root is polled.
    ASSERT_TRUE(pumpUntil([&] { return dynamic_cast<LoginScene*>(runningRoot()) != nullptr; }));
    EXPECT_EQ(passedThrough, 0);
    // The click has three variants, and the sum shows that none of them was played.
    EXPECT_EQ(effectPlays("click_1") + effectPlays("click_2") + effectPlays("click_3"), 0u);
}

TEST_F(BackKeyTest, OnStepTwoReturnsToStepOneOnceEvenAfterManyVisits) {
    // Several visits would reveal a key listener added anew on each one: a single release would
    // then go from step 2 to step 1 and straight on to the log-in screen.
    for (int visit = 0; visit < 3; ++visit) {
        reachStep2();
        input.pressBack();
        // The slide back has to end before the position is read and before the next round types
        // into step 1.
        frames.advance(0.4f);
        ASSERT_EQ(screen->getStep(), 1) << visit;
        EXPECT_FLOAT_EQ(screen->getStepLayer(1)->getPositionX(), 0.f);
        ASSERT_EQ(runningRoot(), screen) << "one release performed more than one action";
    }
    // Another key does nothing on this screen and is not handed on either.
    input.pressKey(engine::EventKeyboard::KeyCode::KEY_SPACE);
    frames.step();
    // Covers the three back keys and the space key together.
    EXPECT_EQ(passedThrough, 0);
    EXPECT_EQ(runningRoot(), screen);
}

TEST_F(BackKeyTest, OnStepTwoWithTheCountryListOpenStepOneShowsWithoutTheList) {
    reachStep2();
    if (HasFatalFailure()) return;
    tapNamed(RegisterScene::kCountryItemName);
    frames.advance(0.4f);
    ASSERT_NE(screen->getCountryPopup(), nullptr);
    ASSERT_TRUE(screen->getCountryPopup()->isVisible());

    input.pressBack();
    frames.advance(0.4f);
    ASSERT_EQ(screen->getStep(), 1);
    // The list may be gone or merely hidden; both count as closed.
    EXPECT_FALSE(screen->getCountryPopup() && screen->getCountryPopup()->isVisible());
    // Step 1 takes its taps: its button answers the empty fields, and no country was set.
    tapNamed(RegisterScene::kUsernameButtonName);
    EXPECT_TRUE(shows(RegisterScene::kStep1ErrorName, "Please enter a valid username."));
    // -1 is the value for no country chosen.
    EXPECT_EQ(screen->getSelectedCountry(), -1);
}

TEST_F(BackKeyTest, OnStepThreeTheSignedInAccountGoesHomeNotToTheLogInScreen) {
    reachStep3();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ApiManager::getInstance()->isLoggedIn());
    input.pressBack();
    // During a fade the transition is itself the running scene, so the wait needs both: a new
    // root, and no transition any more.
    ASSERT_TRUE(pumpUntil([&] { return runningRoot() != screen && dynamic_cast<engine::TransitionFade*>(
                                                                       engine::Director::getInstance()->getRunningScene()) == nullptr; }));
    EXPECT_NE(dynamic_cast<StartScene*>(runningRoot()), nullptr);
    EXPECT_EQ(dynamic_cast<LoginScene*>(runningRoot()), nullptr);
    // Leaving by the back key must not sign the player out: the account already exists at this
    // point.
    EXPECT_TRUE(ApiManager::getInstance()->isLoggedIn());
}

// --- Facebook --------------------------------------------------------------------------------

TEST_F(RegisterTest, FacebookRoadBuildsStepTwoFromTheProfileAndCreatesTheAccount) {
    engine::LogCapture log;
    // The two zeros are the codes for a successful log-in and a successful profile request.
    scriptFacebook(0, "fb-1001", 0, kProfileJson);
    tapNamed(RegisterScene::kFacebookButtonName);
    // Locked with the tap, so that a second log-in cannot start while the first is under way.
    EXPECT_FALSE(isEnabled(RegisterScene::kFacebookButtonName));
    ASSERT_TRUE(pumpUntil([&] { return screen->getStep() == 2; }));
    frames.advance(0.4f);
    EXPECT_TRUE(screen->isFacebookRegistration());
    EXPECT_NE(engine::UiHarness::findLabelWithText(screen, "PLEASE ENTER A USERNAME"), nullptr);
    // This road has a user name field of its own on step 2, as step 1 was skipped.
    ASSERT_NE(named<engine::ui::EditBox>(RegisterScene::kFacebookUsernameFieldName), nullptr);

    // The e-mail is checked before the user name.
    type(RegisterScene::kEmailFieldName, "not-an-address");
    tapNamed(RegisterScene::kNextButtonName);
    // The user name is empty at this moment too, so this message shows which check runs first.
    EXPECT_TRUE(shows(RegisterScene::kStep2ErrorName, kEmailMessage));
    type(RegisterScene::kEmailFieldName, "");
    tapNamed(RegisterScene::kNextButtonName);
    EXPECT_TRUE(shows(RegisterScene::kStep2ErrorName, kUsernameMessage));
    // Sixteen bytes, one more than allowed.
    type(RegisterScene::kFacebookUsernameFieldName, "adaadaadaadaadaa");
    tapNamed(RegisterScene::kNextButtonName);
    EXPECT_TRUE(shows(RegisterScene::kStep2ErrorName, kLongNameMessage));
    pumpFor(std::chrono::milliseconds(100));
    // Three refused attempts, and not one request.
    EXPECT_EQ(requestsTo("POST", kUsersPath).size(), 0u);

    type(RegisterScene::kFacebookUsernameFieldName, "ada");
    createAccount();
    const engine::ValueMap body = bodyOf("POST", kUsersPath);
    EXPECT_EQ(body.at("facebook_uid").asString(), "fb-1001");
    // The token comes from the scripted log-in and not from the profile.
    EXPECT_EQ(body.at("facebook_access_token").asString(), "fb-token");
    EXPECT_EQ(body.at("firstname").asString(), "Ada");
    EXPECT_EQ(body.at("lastname").asString(), "Lovelace");
    // The profile's "female" is shortened to its first letter.
    EXPECT_EQ(body.at("gender").asString(), "f");
    EXPECT_EQ(body.at("username").asString(), "ada");
    // The Facebook identity takes the place of a password, so the key is absent and not empty.
    EXPECT_EQ(body.count("password"), 0u);
    // The profile stays out of the log; its code is there.
    EXPECT_TRUE(log.contains("type is 0"));
    EXPECT_FALSE(log.contains("Lovelace"));
    EXPECT_FALSE(log.contains("fb-1001"));
}

TEST_F(RegisterTest, FacebookStepTwoIsBuiltOnALaterFrameThanTheProfile) {
    // This is a copy, so the change takes effect only when it is handed back.
    plugin::OfflineScript script = plugin::PluginManager::getInstance()->getScript();
    script.setFacebookCallbacksOnWorkerThread(true);
    plugin::PluginManager::getInstance()->setScript(script);
    scriptFacebook(0, "fb-1001", 0, "{\"id\": \"fb-1001\"}");
    tapNamed(RegisterScene::kFacebookButtonName);
    // Waits for the profile alone. The flag can be set while the step is still 1, and that gap is
    // what this test looks at.
    ASSERT_TRUE(pumpUntil([&] { return screen->isFacebookRegistration(); }));
    EXPECT_EQ(screen->getStep(), 1);
    // One frame is enough. The callback comes from a worker thread, while the nodes of step 2 are
    // built on the frame loop.
    frames.step();
    EXPECT_EQ(screen->getStep(), 2);
}

// The log-in and the profile request each have a result code, so either can be made to fail alone.
struct FacebookFailureCase {
    const char* name;
    int loginCode;
    int graphCode;
    // What the profile request returns; a failed log-in must keep even a good profile from being
    // used.
    const char* graphJson;
};

void PrintTo(const FacebookFailureCase& c, std::ostream* os) { *os << c.name; }

class FacebookFailureTest : public RegisterTest, public ::testing::WithParamInterface<FacebookFailureCase> {};

// Whichever of the two calls fails, the player reads the same message and can tap the button
// again.
TEST_P(FacebookFailureTest, ShowsTheMessageAndEnablesTheButtonAgain) {
    const FacebookFailureCase& c = GetParam();
    scriptFacebook(c.loginCode, "fb-1001", c.graphCode, c.graphJson);
    tapNamed(RegisterScene::kFacebookButtonName);
    ASSERT_TRUE(pumpUntil([&] { return named<engine::Label>(RegisterScene::kStep1ErrorName)->isVisible(); }));
    EXPECT_EQ(named<engine::Label>(RegisterScene::kStep1ErrorName)->getString(), kGenericMessage);
    EXPECT_TRUE(isEnabled(RegisterScene::kFacebookButtonName));
    EXPECT_EQ(screen->getStep(), 1);
}

// Code 1 is a failure and 0 a success; each case fails in one place only.
INSTANTIATE_TEST_SUITE_P(Failures, FacebookFailureTest,
                         ::testing::Values(FacebookFailureCase{"LogInCancelled", 1, 0, kProfileJson},
                                           FacebookFailureCase{"GraphFailed", 0, 1, "{\"error\": \"denied\"}"}),
                         [](const ::testing::TestParamInfo<FacebookFailureCase>& info) {
                             return std::string(info.param.name);
                         });

// The profile comes from outside: neither a text that is no object nor a nesting a million
// deep may change the screen, and the deep one must not take the stack with it.
class FacebookProfileNoObjectTest : public RegisterTest, public ::testing::WithParamInterface<std::string> {};

std::string profileCaseName(const ::testing::TestParamInfo<std::string>& info) {
    // Named by position, because the values themselves are no use as test names. The order has to
    // match the list of values below, and a new value needs a name here too, or the index would
    // run past the array.
    static const char* const names[] = {"AnArray", "AnArrayNestedAMillionDeep", "AnObjectOpenedAMillionTimes"};
    return names[info.index];
}

TEST_P(FacebookProfileNoObjectTest, ChangesNothing) {
    scriptFacebook(0, "fb-1001", 0, GetParam());
    tapNamed(RegisterScene::kFacebookButtonName);
    // Nothing happens that could be waited for, so the test allows a fixed time for a wrong change
    // to show.
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(screen->getStep(), 1);
    EXPECT_FALSE(screen->isFacebookRegistration());
    // Such a profile does not raise the error message of a failed log-in either.
    EXPECT_FALSE(named<engine::Label>(RegisterScene::kStep1ErrorName)->isVisible());
}

// The second value is closed properly and the third is not, so the depth is met both in valid and
// in broken text. A parser that calls itself for each level would need a million stack frames.
INSTANTIATE_TEST_SUITE_P(Profiles, FacebookProfileNoObjectTest,
                         ::testing::Values(std::string("[1, 2]"),
                                           std::string(1000000, '[') + std::string(1000000, ']'),
                                           std::string(1000000, '{')),
                         profileCaseName);

}  // namespace
}  // namespace registertest
