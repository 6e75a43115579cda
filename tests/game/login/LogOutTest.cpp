// What a log-out leaves for whoever plays next on the device, played through the screens: the
// log-in screen, the home screen, the settings' Logout, and the log-in screen again. Neither the
// chips of the player who left nor their Facebook session stay behind.

#include <memory>
#include <string>
#include <vector>

#include "ApiManager.h"
#include "LoginTestSupport.h"
#include "Scenes/LoginScene.h"
#include "Scenes/SettingsScene.h"
#include "Scenes/StartScene.h"
#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"
#include "plugins/FacebookAgent.h"
#include "plugins/PluginManager.h"
#include "store/StoreInventory.h"
#include "store/StoreService.h"

using engine::Node;
using testbackend::ScriptedAnswer;
using testbackend::TestBackend;

namespace logintest {
namespace {

const char* const kLoginPath = "/api/auth/login";

class LogOutTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        if (HasFatalFailure()) return;
        backend.on("POST", kLoginPath, ScriptedAnswer::json(200, TestBackend::sessionBody("acc", "ref", 42)).always());
        backend.on("GET", "/api/users/42",
                   ScriptedAnswer::json(200, R"({"id": 42, "username": "leaver", "chips": "750"})").always());
        runScene(LoginScene::createScene());
    }

    // Types `name` and a password on the log-in screen and taps "Login with username".
    void logInByName(const char* name) {
        Node* screen = runningRoot();
        auto* user = dynamic_cast<engine::ui::EditBox*>(find(screen, LoginScene::kUsernameFieldName));
        auto* pass = dynamic_cast<engine::ui::EditBox*>(find(screen, LoginScene::kPasswordFieldName));
        ASSERT_TRUE(user && pass);
        ASSERT_TRUE(engine::UiHarness::typeInto(user, name));
        ASSERT_TRUE(engine::UiHarness::typeInto(pass, "secret99"));
        ASSERT_TRUE(ui.tapItemNamed(screen, LoginScene::kLoginButtonName));
    }

    // Logs in on the log-in screen, by user name or through Facebook, and waits on the home
    // screen until the profile's 750 chips are counted.
    void logIn(bool facebook) {
        auto* screen = dynamic_cast<LoginScene*>(runningRoot());
        ASSERT_NE(screen, nullptr);
        if (facebook) {
            scriptFacebook(0, "fb-77");
            ASSERT_TRUE(ui.tapItemNamed(screen, LoginScene::kFacebookButtonName));
        } else {
            logInByName("leaver");
            if (HasFatalFailure()) return;
        }
        ASSERT_TRUE(pumpUntil([] { return dynamic_cast<StartScene*>(runningRoot()) != nullptr; }));
        ASSERT_TRUE(pumpUntil([this] { return chipCounterText(runningRoot()) == "750"; })) << chipCounterText(runningRoot());
        EXPECT_EQ(store::StoreInventory::getInstance()->getItemBalance("currency_chips"), 750);
    }

    // From the home screen: the settings, then Logout, landing on the log-in screen.
    void logOut() {
        frames.advance(0.5f);
        ASSERT_TRUE(ui.tapItemNamed(runningRoot(), "settingsButton"));
        ASSERT_TRUE(finishTransition());
        ASSERT_NE(dynamic_cast<SettingsScene*>(runningRoot()), nullptr);
        frames.advance(0.5f);
        ASSERT_TRUE(ui.tapItemNamed(runningRoot(), SettingsScene::kLogoutName));
        ASSERT_TRUE(finishTransition());
        ASSERT_NE(dynamic_cast<LoginScene*>(runningRoot()), nullptr);
        frames.advance(0.5f);
    }
};

// Signed out, nobody holds the chips of the player who left: not the store, not the client, not
// after a restart, and not the next player, whose home screen counts none of them while their
// own profile is on its way.
TEST_F(LogOutTest, TheNextPlayerHoldsNoneOfTheChipsOfThePlayerWhoLeft) {
    logIn(false);
    if (HasFatalFailure()) return;
    logOut();
    if (HasFatalFailure()) return;
    EXPECT_EQ(store::StoreInventory::getInstance()->getItemBalance("currency_chips"), 0);
    EXPECT_EQ(ApiManager::getInstance()->getUserChips(), 0);

    // Another player logs in; their profile answers late.
    auto profileHeld = std::make_shared<testbackend::AnswerGate>();
    backend.clearScript();
    backend.on("POST", kLoginPath, ScriptedAnswer::json(200, TestBackend::sessionBody("acc-2", "ref-2", 43)));
    backend.on("GET", "/api/users/43",
               ScriptedAnswer::json(200, R"({"id": 43, "username": "next", "chips": "120"})").heldBy(profileHeld));
    logInByName("next");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pumpUntil([] { return dynamic_cast<StartScene*>(runningRoot()) != nullptr; }));
    frames.advance(0.6f);
    EXPECT_EQ(chipCounterText(runningRoot()), "0");
    profileHeld->open();
    ASSERT_TRUE(pumpUntil([this] { return chipCounterText(runningRoot()) == "120"; })) << chipCounterText(runningRoot());

    // What the log-out stored is what a restart reads.
    logOut();
    if (HasFatalFailure()) return;
    store::StoreService::destroyInstance();
    startStore();
    ApiManager::destroyInstance();
    ApiManager::getInstance()->loadScore();
    EXPECT_EQ(store::StoreInventory::getInstance()->getItemBalance("currency_chips"), 0);
    EXPECT_EQ(ApiManager::getInstance()->getUserChips(), 0);
}

// The log-in screen after a log-out asks the Facebook agent to log in again rather than
// signing the next player straight into the previous player's Facebook account.
TEST_F(LogOutTest, TheNextFacebookTapAsksForAFacebookLogInAgain) {
    logIn(true);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(plugin::FacebookAgent::getInstance()->isLoggedIn());
    logOut();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(plugin::FacebookAgent::getInstance()->isLoggedIn());

    // The next player cancels Facebook's own log-in: nothing reaches the back end.
    scriptFacebook(1, "");
    const size_t logIns = requestsTo("POST", kLoginPath).size();
    auto* screen = dynamic_cast<LoginScene*>(runningRoot());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(ui.tapItemNamed(screen, LoginScene::kFacebookButtonName));
    auto* error = dynamic_cast<engine::Label*>(find(screen, LoginScene::kErrorLabelName));
    ASSERT_NE(error, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return error->isVisible(); }));
    EXPECT_EQ(error->getString(), "Something went wrong, please try again.");
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(requestsTo("POST", kLoginPath).size(), logIns);
    EXPECT_FALSE(ApiManager::getInstance()->isLoggedIn());
}

}  // namespace
}  // namespace logintest
