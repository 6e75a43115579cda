// The password recovery screen: the address check, the reset request as typed, the outcomes
// (mail sent, address unknown, a server fault or no answer at all), the back button and the
// back key.

#include <ostream>
#include <string>

#include "Helpers/LoadingPopupLayer.h"
#include "RegisterTestSupport.h"
#include "Scenes/ForgotPasswordScene.h"
#include "Scenes/LoginScene.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/events/EventKeyboard.h"
#include "engine/scene/Label.h"
#include "engine/testing/UiHarness.h"

using testbackend::ScriptedAnswer;
using testbackend::TestBackend;

namespace registertest {
namespace {

// The scripted answers and the request lookups share this path, so an answer is found and a
// request is counted under the same key.
const char* const kResetPath = "/api/auth/forgot-password";

// Each test starts with the recovery screen already running and nothing typed or scripted; a test
// that expects a request scripts its answer before calling send().
class ForgotPasswordTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A failed ASSERT in the base's SetUp returns from that function alone, so without this
        // check the scene would be built on a half-prepared fixture.
        if (HasFatalFailure()) return;
        runScene(ForgotPasswordScene::createScene());
        screen = dynamic_cast<ForgotPasswordScene*>(runningRoot());
        // A fatal failure in SetUp keeps the test body from running, so the tests use `screen`
        // without a null check.
        ASSERT_NE(screen, nullptr);
    }

    // Returns without waiting for an answer: callers that expect one pump until the message label
    // is visible.
    void send(const std::string& address) {
        type(ForgotPasswordScene::kEmailFieldName, address);
        tapNamed(ForgotPasswordScene::kSendButtonName);
    }
    LoadingPopupLayer* loadingPopup() const { return named<LoadingPopupLayer>(ForgotPasswordScene::kLoadingPopupName); }
    engine::Label* message() const { return named<engine::Label>(ForgotPasswordScene::kMessageLabelName); }

    // Not owned. Comparing it with runningRoot() tells whether the screen was left, so it is not
    // used after the change to the log-in screen.
    ForgotPasswordScene* screen = nullptr;
};

TEST_F(ForgotPasswordTest, ShowsTheTextsTheFieldAndNoMessage) {
    for (const char* text : {"PLEASE ENTER YOUR EMAIL", "Send me my password"}) {
        EXPECT_NE(engine::UiHarness::findLabelWithText(screen, text), nullptr) << text;
    }
    EXPECT_FALSE(engine::UiHarness::findLabelsContaining(screen, "you're able to reset your password.").empty());
    ASSERT_NE(message(), nullptr);
    EXPECT_FALSE(message()->isVisible());
    ASSERT_NE(loadingPopup(), nullptr);
    EXPECT_FALSE(loadingPopup()->isVisible());
}

class RefusedAddressTest : public ForgotPasswordTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedAddressTest, SaysSoAndSendsNothing) {
    send(GetParam());
    EXPECT_TRUE(shows(ForgotPasswordScene::kMessageLabelName, "Please enter a valid email.")) << message()->getString();
    EXPECT_FALSE(loadingPopup()->isVisible());
    // A request sent by mistake needs time to reach the back end; counting at once could pass with
    // 0 before it arrived.
    pumpFor(std::chrono::milliseconds(150));
    EXPECT_EQ(backend.requestCount(), 0u);
}

// In order: nothing at all, no @, nothing after the @, nothing before it, a domain without a dot,
// and a space inside the name.
INSTANTIATE_TEST_SUITE_P(Addresses, RefusedAddressTest,
                         ::testing::Values("", "abc", "bob@", "@example.com", "bob@example", "bo b@example.com"));

// `name` becomes the suffix of the test's name, so it must be unique among the cases and free of
// spaces; `message` is the exact text expected on the label.
struct OutcomeCase {
    const char* name;
    ScriptedAnswer answer;
    const char* message;
};

// The test framework finds this by the argument's type, so it stays in the namespace of
// OutcomeCase; otherwise a failure would print the struct's raw bytes.
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class ResetOutcomeTest : public ForgotPasswordTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(ResetOutcomeTest, SendsTheAddressAsTypedAndShowsTheOutcome) {
    const OutcomeCase& c = GetParam();
    backend.on("POST", kResetPath, c.answer);
    // Capitals, a dot and a plus sign would reveal an address that was lower-cased or badly
    // encoded on its way.
    send("Bob.Smith+pv@example.com");
    EXPECT_TRUE(loadingPopup()->isVisible());
    EXPECT_FALSE(message()->isVisible());

    ASSERT_TRUE(pumpUntil([&] { return message()->isVisible(); }));
    EXPECT_EQ(message()->getString(), c.message);
    // The message can appear before the popup has gone, so half a second of frames passes before
    // the popup is checked.
    frames.advance(0.5f);
    EXPECT_FALSE(loadingPopup()->isVisible());
    const auto sent = requestsTo("POST", kResetPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(bodyOf("POST", kResetPath).at("email").asString(), "Bob.Smith+pv@example.com");
    EXPECT_EQ(runningRoot(), screen);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ResetOutcomeTest,
    ::testing::Values(
        OutcomeCase{"Sent", ScriptedAnswer::json(200, "{}"), "Please check your email for further instructions."},
        OutcomeCase{"UnknownAddress", ScriptedAnswer::json(404, TestBackend::errorBody("/auth/forgot-password", "No user")),
                    "Email address not found."},
        // No answer is a network failure, not an unknown address; so is a server fault.
        OutcomeCase{"NoAnswer", ScriptedAnswer::drop(), "Something went wrong, please try again."},
        OutcomeCase{"ServerFault", ScriptedAnswer::json(500, TestBackend::errorBody("server", "Internal error")),
                    "Something went wrong, please try again."},
        OutcomeCase{"Unavailable", ScriptedAnswer::noBody(503), "Something went wrong, please try again."}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

TEST_F(ForgotPasswordTest, ASecondSendHidesTheFirstOutcomeWhileItRuns) {
    backend.on("POST", kResetPath, ScriptedAnswer::json(200, "{}"));
    // Answers to one path are used in the order scripted: 200 for the first send, 404 for the
    // second. The 300 ms delay keeps the second request running while the label is checked to be
    // hidden.
    backend.on("POST", kResetPath, ScriptedAnswer::json(404, "{}").withDelay(std::chrono::milliseconds(300)));
    send("bob@example.com");
    ASSERT_TRUE(pumpUntil([&] { return message()->isVisible(); }));
    frames.advance(0.5f);
    // The address is still in the field, so tapping again without typing sends a second request.
    tapNamed(ForgotPasswordScene::kSendButtonName);
    EXPECT_FALSE(message()->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return message()->isVisible(); }));
    // The text differs from the first outcome's, which proves that the new answer is shown and not
    // the old message again.
    EXPECT_EQ(message()->getString(), "Email address not found.");
    EXPECT_EQ(requestsTo("POST", kResetPath).size(), 2u);
}

TEST_F(ForgotPasswordTest, TheSendButtonMakesNoClickAndTheBackButtonDoes) {
    backend.on("POST", kResetPath, ScriptedAnswer::json(200, "{}"));
    // Marks where the recorded calls end so far, so sounds made while the screen was set up are
    // not counted.
    const size_t before = audio->calls().size();
    send("bob@example.com");
    ASSERT_TRUE(pumpUntil([&] { return message()->isVisible(); }));
    size_t clicks = 0;
    for (size_t i = before; i < audio->calls().size(); ++i) {
        if (audio->calls()[i].name == "playEffect") ++clicks;
    }
    EXPECT_EQ(clicks, 0u);

    frames.advance(0.5f);
    tapNamed("back");
    ASSERT_TRUE(pumpUntil([&] { return dynamic_cast<LoginScene*>(runningRoot()) != nullptr; }));
    // The click may be any one of three effects, so their plays are added up: whichever was
    // chosen, the sum is 1.
    EXPECT_EQ(effectPlays("click_1") + effectPlays("click_2") + effectPlays("click_3"), 1u);
}

TEST_F(ForgotPasswordTest, EveryKeyIsLoggedAndOnlyTheBackKeyLeavesThroughTheFrameColour) {
    engine::LogCapture log;
    input.pressKey(engine::EventKeyboard::KeyCode::KEY_ENTER);
    // Gives a scene change time to begin, so that still finding the same screen below means
    // something.
    frames.advance(0.4f);
    EXPECT_TRUE(log.contains("clicked " + std::to_string(static_cast<int>(engine::EventKeyboard::KeyCode::KEY_ENTER)) +
                             " key"));
    EXPECT_EQ(runningRoot(), screen);

    input.pressBack();
    engine::TransitionFade* fade = nullptr;
    // The transition is the running scene just while it lasts, so it is caught while pumping, and
    // its colour is read before the next pump lets it finish.
    ASSERT_TRUE(pumpUntil([&] {
        fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
        return fade != nullptr;
    }));
    EXPECT_EQ(fade->getFadeColor().r, 98);
    EXPECT_EQ(fade->getFadeColor().g, 221);
    EXPECT_EQ(fade->getFadeColor().b, 251);
    ASSERT_TRUE(pumpUntil([&] { return dynamic_cast<LoginScene*>(runningRoot()) != nullptr; }));
}

}  // namespace
}  // namespace registertest
