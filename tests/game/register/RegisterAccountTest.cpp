// What a registration leaves the client holding, played through the screens against a back end
// that keeps the account: right after it the client holds what a log-in of the new account
// would give (profile, e-mail, welcome chips, the leaderboard's own row), whoever was signed in
// before; and the back key while the account is being created loses nothing of what is sent.

#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "ApiManager.h"
#include "RegisterTestSupport.h"
#include "STValueMapFromJSON.h"
#include "Scenes/RankingScene.h"
#include "Scenes/RegisterScene.h"
#include "Scenes/SettingsScene.h"
#include "Scenes/StartScene.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TableViewCell.h"
#include "engine/ui/EditBox.h"
#include "store/StoreInventory.h"

using engine::Node;
using testbackend::RecordedRequest;
using testbackend::ScriptedAnswer;
using testbackend::TestBackend;

namespace registertest {
namespace {

// The new account as the back end keeps it: what the creation and each update sent.
struct Account {
    std::mutex mutex;
    std::string username;
    std::string email;
    std::string country;
    std::string firstname;
    std::string lastname;
};

class RegisterAccountTest : public RegisterTest {
protected:
    // The screen is shown by each test, once it has chosen who is signed in before.
    void SetUp() override { ScreenTest::SetUp(); }

    void showRegistration() {
        runScene(RegisterScene::createScene());
        screen = dynamic_cast<RegisterScene*>(runningRoot());
        ASSERT_NE(screen, nullptr);
    }

    // Scripts a back end that keeps the new account (user id 7, welcome chips 250, rank 30);
    // the creation is answered once `creationHeld` (when given) opens.
    void scriptAccountBackend(std::shared_ptr<testbackend::AnswerGate> creationHeld = nullptr) {
        auto account = this->account;
        auto keep = [account](const RecordedRequest& request) {
            const engine::ValueMap body = STValueMapFromJSON::getValueMapFromJsonString(request.body);
            std::lock_guard<std::mutex> lock(account->mutex);
            for (auto member : {std::make_pair("username", &account->username), std::make_pair("email", &account->email),
                                std::make_pair("country", &account->country),
                                std::make_pair("firstname", &account->firstname),
                                std::make_pair("lastname", &account->lastname)}) {
                if (body.count(member.first)) *member.second = body.at(member.first).asString();
            }
        };
        backend.on("POST", kUsersPath, ScriptedAnswer::computed([keep, creationHeld](const RecordedRequest& request) {
                                           keep(request);
                                           return ScriptedAnswer::json(
                                                      200, TestBackend::sessionBody("new-access", "new-refresh",
                                                                                    kNewUserId))
                                               .heldBy(creationHeld);
                                       }).always());
        backend.on("PUT", kNewUserPath, ScriptedAnswer::computed([keep](const RecordedRequest& request) {
                                            keep(request);
                                            return ScriptedAnswer::noBody(204);
                                        }).always());
        backend.on("GET", kNewUserPath, ScriptedAnswer::computed([account](const RecordedRequest&) {
                                            std::lock_guard<std::mutex> lock(account->mutex);
                                            return ScriptedAnswer::json(
                                                200, "{\"id\": 7, \"username\": " + TestBackend::jsonString(account->username) +
                                                         ", \"email\": " + TestBackend::jsonString(account->email) +
                                                         ", \"country\": " + TestBackend::jsonString(account->country) +
                                                         ", \"rank\": 30, \"score\": 0, \"chips\": \"250\"}");
                                        }).always());
        backend.on("GET", "/api/users/7/purchases", ScriptedAnswer::json(200, R"({"data": []})").always());
        backend.on("GET", "/api/users/7/games", ScriptedAnswer::json(200, R"({"data": []})").always());
        backend.on("GET", "/api/leaderboard",
                   ScriptedAnswer::json(200, R"({"data": [{"id": 5, "username": "ann", "rank": 1, "score": 9000},)"
                                             R"( {"id": 6, "username": "bob", "rank": 2, "score": 8000}]})")
                       .always());
    }


    // Step 3 with the terms accepted and the stock avatar chosen at first, then the home screen.
    void completeRegistration() {
        ASSERT_TRUE(pumpUntil([&] { return screen->getStep() == 3; }));
        frames.advance(0.4f);
        acceptTerms();
        tapNamed(RegisterScene::kCompleteButtonName);
        ASSERT_TRUE(pumpUntil([] { return dynamic_cast<StartScene*>(runningRoot()) != nullptr; }));
    }

    std::string accountEmail() {
        std::lock_guard<std::mutex> lock(account->mutex);
        return account->email;
    }

    std::shared_ptr<Account> account = std::make_shared<Account>();
};

class RegistrationEndsAsALogInTest : public RegisterAccountTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RegistrationEndsAsALogInTest, ProfileChipsEmailAndLeaderboardRowAreTheNewAccounts) {
    const bool anotherUserBefore = GetParam();
    if (anotherUserBefore) {
        engine::ValueMap old;
        old["id"] = engine::Value(42);
        old["username"] = engine::Value("oldtimer");
        old["email"] = engine::Value("old@example.com");
        old["rank"] = engine::Value(3);
        ASSERT_TRUE(engine::FileUtils::getInstance()->writeValueMapToFile(old, root() + "writable/User.plist"));
        signIn(42);
        store::StoreInventory::getInstance()->resetBalance("currency_chips", 750);
        ASSERT_EQ(engine::valueForKey(ApiManager::getInstance()->getUser(), "username").asString(), "oldtimer");
    }
    scriptAccountBackend();
    showRegistration();
    if (HasFatalFailure()) return;
    reachStep2("newbie", "secret99");
    if (HasFatalFailure()) return;
    type(RegisterScene::kEmailFieldName, "newbie@example.com");
    tapNamed(RegisterScene::kNextButtonName);
    completeRegistration();
    if (HasFatalFailure()) return;

    // The profile, as a log-in of the new account would have it, and its welcome chips.
    ApiManager* api = ApiManager::getInstance();
    ASSERT_TRUE(pumpUntil([&] { return chipCounterText(runningRoot()) == "250"; })) << chipCounterText(runningRoot());
    const engine::ValueMap& user = api->getUser();
    EXPECT_EQ(engine::valueForKey(user, "username").asString(), "newbie");
    EXPECT_EQ(engine::valueForKey(user, "email").asString(), "newbie@example.com");
    EXPECT_EQ(engine::valueForKey(user, "id").asInt(), kNewUserId);
    EXPECT_EQ(engine::valueForKey(user, "rank").asInt(), 30);
    EXPECT_EQ(api->getUserChips(), 250);
    EXPECT_EQ(store::StoreInventory::getInstance()->getItemBalance("currency_chips"), 250);

    // The settings show the registered address, and a password change keeps it on the back end.
    frames.advance(0.5f);
    ASSERT_TRUE(ui.tapItemNamed(runningRoot(), "settingsButton"));
    ASSERT_TRUE(finishTransition());
    auto* settings = dynamic_cast<SettingsScene*>(runningRoot());
    ASSERT_NE(settings, nullptr);
    auto* emailField = dynamic_cast<engine::ui::EditBox*>(find(settings, SettingsScene::kEmailFieldName));
    ASSERT_NE(emailField, nullptr);
    EXPECT_STREQ(emailField->getText(), "newbie@example.com");
    auto* passwordField = dynamic_cast<engine::ui::EditBox*>(find(settings, SettingsScene::kPasswordFieldName));
    ASSERT_TRUE(engine::UiHarness::typeInto(passwordField, "n3w-secret"));
    const size_t updates = requestsTo("PUT", kNewUserPath).size();
    ASSERT_TRUE(ui.tapItemNamed(settings, SettingsScene::kChangePasswordName));
    ASSERT_TRUE(pumpUntil([&] { return requestsTo("PUT", kNewUserPath).size() == updates + 1; }));
    EXPECT_EQ(engine::valueForKey(bodyOf("PUT", kNewUserPath, updates), "email").asString(), "newbie@example.com");
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(accountEmail(), "newbie@example.com");

    // The leaderboard places the player by the profile's rank and marks the row "YOU".
    input.pressBack();
    ASSERT_TRUE(finishTransition());
    frames.advance(0.5f);
    ASSERT_TRUE(ui.tapItemNamed(runningRoot(), "rankingButton"));
    ASSERT_TRUE(finishTransition());
    auto* ranking = dynamic_cast<RankingScene*>(runningRoot());
    ASSERT_NE(ranking, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return ranking->getEntries().size() == 3; }));
    engine::TableViewCell* own = ranking->getTableView()->cellAtIndex(2);
    ASSERT_NE(own, nullptr);
    auto* name = dynamic_cast<engine::Label*>(own->getChildByName("nameLbl"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), "3. newbie");
    Node* you = own->getChildByName("youSprite");
    ASSERT_NE(you, nullptr);
    EXPECT_TRUE(you->isVisible());
    auto* panelName = dynamic_cast<engine::Label*>(ranking->getUserPanel()->getChildByName("nameLbl"));
    ASSERT_NE(panelName, nullptr);
    EXPECT_EQ(panelName->getString(), "30. newbie");
}

INSTANTIATE_TEST_SUITE_P(Before, RegistrationEndsAsALogInTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AnotherUserSignedIn" : "SignedOut");
                         });

// The back key on step 2 while the account is being created does not go back to step 1 (which
// would clear what was typed): the creation and step 3's update send what the player entered.
struct PathCase {
    const char* name;
    bool facebook;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class BackDuringCreationTest : public RegisterAccountTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(BackDuringCreationTest, KeepsWhatTheCreationAndTheUpdateSend) {
    const PathCase& c = GetParam();
    auto creationHeld = std::make_shared<testbackend::AnswerGate>();
    scriptAccountBackend(creationHeld);
    showRegistration();
    if (HasFatalFailure()) return;
    if (c.facebook) {
        scriptFacebook(0, "fb-1001", 0,
                       R"({"first_name": "Fay", "last_name": "Book", "id": "fb-1001", "gender": "female"})");
        tapNamed(RegisterScene::kFacebookButtonName);
        ASSERT_TRUE(pumpUntil([&] { return screen->getStep() == 2; }));
        frames.advance(0.4f);
        type(RegisterScene::kFacebookUsernameFieldName, "fay");
    } else {
        reachStep2("newbie", "secret99");
        if (HasFatalFailure()) return;
    }
    type(RegisterScene::kEmailFieldName, "keep@example.com");
    tapNamed(RegisterScene::kNextButtonName);
    ASSERT_TRUE(backend.waitForRequests(1, std::chrono::seconds(5)));
    input.pressBack();
    frames.advance(0.4f);
    EXPECT_EQ(screen->getStep(), 2) << "the back key waits for the creation";
    EXPECT_STREQ(named<engine::ui::EditBox>(RegisterScene::kEmailFieldName)->getText(), "keep@example.com");

    creationHeld->open();
    ASSERT_TRUE(pumpUntil([&] { return screen->getStep() == 3; }));
    frames.advance(0.4f);
    acceptTerms();
    // On the Facebook road the own picture is chosen first and no picture service is set up
    // here: the first stock avatar goes instead.
    if (c.facebook) {
        ASSERT_TRUE(ui.tap(avatarButton(RegisterScene::kOwnPictureTag + 1)));
    }
    tapNamed(RegisterScene::kCompleteButtonName);
    ASSERT_TRUE(pumpUntil([] { return dynamic_cast<StartScene*>(runningRoot()) != nullptr; }));

    const engine::ValueMap update = bodyOf("PUT", kNewUserPath);
    EXPECT_EQ(engine::valueForKey(update, "email").asString(), "keep@example.com");
    EXPECT_EQ(engine::valueForKey(update, "username").asString(), c.facebook ? "fay" : "newbie");
    if (c.facebook) {
        EXPECT_EQ(engine::valueForKey(update, "firstname").asString(), "Fay");
        EXPECT_EQ(engine::valueForKey(update, "lastname").asString(), "Book");
        EXPECT_EQ(engine::valueForKey(bodyOf("POST", kUsersPath), "facebook_uid").asString(), "fb-1001");
    }
    EXPECT_EQ(requestsTo("POST", kUsersPath).size(), 1u);
    EXPECT_EQ(accountEmail(), "keep@example.com");
}

INSTANTIATE_TEST_SUITE_P(Paths, BackDuringCreationTest,
                         ::testing::Values(PathCase{"UserName", false}, PathCase{"Facebook", true}),
                         [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace registertest
