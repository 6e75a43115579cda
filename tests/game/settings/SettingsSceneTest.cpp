// The settings screen played through the engine: the switches, the coin row, the account
// changes through the client against a loopback back end, and the log-out.

#include <chrono>
#include <climits>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ApiManager.h"
#include "Constants.h"
#include "GameApp.h"
#include "GameFixture.h"
#include "Helpers/ErrorPopupLayer.h"
#include "Helpers/LoadingPopupLayer.h"
#include "Items/Coin.h"
#include "ProductCatalogue.h"
#include "Scenes/GameScene.h"
#include "Scenes/LoginScene.h"
#include "Scenes/SettingsScene.h"
#include "Scenes/StartScene.h"
#include "STValueMapFromJSON.h"
#include "SoundManager.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Scene.h"
#include "engine/testing/NodeFinder.h"
#include "engine/ui/EditBox.h"
#include "store/StoreInventory.h"

using engine::MenuItem;
using engine::MenuItemToggle;
using engine::Node;
using testbackend::ScriptedAnswer;

namespace settingstest {
namespace {

// Each test runs the real settings screen against a scripted back end. SetUp signs a player in and
// waits for the profile, showSettings puts the screen up, and the tests then tap, swipe or type
// and let frames run. Results are read from the screen, from the singletons behind it (sound,
// inventory, client), from the requests the back end recorded and from what is stored. Those
// singletons and the stored values outlive a single screen, so a second showSettings within a test
// shows what really survived. Frames have to be run after an input before an animated result is
// checked.
constexpr int kUserId = 42;

// Three coin skins besides the default coin.
const char* const kProducts = R"({"products": [
  {"id": 4, "type_id": 30, "type": "coin_euro", "name": "Euro", "category": "coins", "currency": 1, "price": 90},
  {"id": 5, "type_id": 31, "type": "coin_dime", "name": "Dime", "category": "coins", "currency": 1, "price": 120},
  {"id": 6, "type_id": 32, "type": "coin_yen", "name": "Yen", "category": "coins", "currency": 1, "price": 150}
]})";

// The account tests rely on these values: the e-mail fills the field when the screen opens, and
// the user name must come back in a later update.
const char* const kProfile =
    R"({"id": 42, "username": "setter", "email": "setter@example.com", "country": "276", "chips": "10"})";

class SettingsSceneTest : public testsupport::GameFixture {
protected:
    // The writable directory must exist because the product catalogue goes there and the log-out
    // test looks for the player's saved files in it.
    SettingsSceneTest() : GameFixture("settings") { createWritableDirectory = true; }

    // The back end is scripted before signing in, so the profile request finds its answer. The
    // fatal-failure check is needed because a failed ASSERT in the base SetUp returns from that
    // function only and would let this one carry on.
    void SetUp() override {
        GameFixture::SetUp();
        if (HasFatalFailure()) return;
        // The answer stands for every such request, since a test may cause the profile to be
        // fetched more than once.
        backend.on("GET", "/api/users/42", ScriptedAnswer::json(200, kProfile).always());
        signIn(kUserId);
        // The profile the screen shows, as after the home screen's start.
        ApiManager::getInstance()->getUserInfo();
        // The profile arrives asynchronously. Without this wait a screen could be built from an
        // empty profile and its e-mail field would not hold the address the tests expect.
        ASSERT_TRUE(pumpUntil([] { return !ApiManager::getInstance()->getUser().empty(); }));
    }

    // The test products replace the fixture's usual store contents, which gives the coin row a
    // known set and order.
    void startStore() override {
        ASSERT_TRUE(testsupport::startStoreWithProducts(root() + "writable/", kProducts));
    }

    // Builds a new screen on each call, so a test that calls it again must take the new pointer
    // and fetch buttons and fields anew. Returns null when no scene could be made or when the
    // running root is something else.
    SettingsScene* showSettings() {
        engine::Scene* scene = SettingsScene::createScene();
        if (!scene) return nullptr;
        engine::Director* director = engine::Director::getInstance();
        // The director needs a first scene before one can be replaced, so the first call in a test
        // starts it and later calls swap the scene without a transition.
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        // One frame lets the director make the new scene the running one before its root is read.
        frames.step();
        return dynamic_cast<SettingsScene*>(runningRoot());
    }
    static MenuItem* item(Node* root, const char* name) { return engine::UiHarness::findMenuItem(root, name); }
    // Gives null both when no item has the name and when the item found is not a toggle.
    static MenuItemToggle* toggle(Node* root, const char* name) {
        return dynamic_cast<MenuItemToggle*>(item(root, name));
    }
    static engine::ui::EditBox* field(Node* root, const char* name) {
        return dynamic_cast<engine::ui::EditBox*>(find(root, name));
    }
    // The buttons carry their coin id as node name, so this names the coin in the middle, whether
    // it is locked or owned. It can differ from getSelectedCoin, which stays on an owned coin.
    static std::string centreCoin(SettingsScene* settings) {
        const int centre = settings->getCentreIndex();
        if (centre < 0 || static_cast<size_t>(centre) >= settings->getCoinButtons().size()) return "<none>";
        return settings->getCoinButtons()[static_cast<size_t>(centre)]->getName();
    }
    static std::string popupMessage(SettingsScene* settings) {
        ErrorPopupLayer* popup = settings->getErrorPopup();
        if (!popup || !popup->isVisible() || !popup->getMessageLabel()) return "<none>";
        return popup->getMessageLabel()->getString();
    }
    // Counts the click effects in the whole audio record, whichever of the numbered variants was
    // played. The total only grows as clicks are added, so callers take it before an action and
    // compare the difference.
    size_t clicks() const {
        size_t count = 0;
        for (const auto& call : audio->calls()) {
            if (call.name == "playEffect" && call.path.find("audio/ogg/click_") == 0) ++count;
        }
        return count;
    }
    // Reads the stored choice and falls back to the default coin when the key is missing.
    static std::string storedCoin() {
        return engine::UserDefault::getInstance()->getStringForKey(kUDSelectedCoin, kIAPCoinDefault);
    }
    static void own(const char* coin) { store::StoreInventory::getInstance()->giveItem(coin, 1); }
};

TEST_F(SettingsSceneTest, TheSwitchesAreStoredAndSurviveARestart) {
    SettingsScene* settings = showSettings();
    ASSERT_NE(settings, nullptr);
    // Index 0 is the "on" state and index 1 the "off" state, for both switches.
    EXPECT_EQ(toggle(settings, SettingsScene::kMusicToggleName)->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle(settings, SettingsScene::kSoundToggleName)->getSelectedIndex(), 0u);

    size_t before = clicks();
    ASSERT_TRUE(ui.tap(toggle(settings, SettingsScene::kMusicToggleName)));
    EXPECT_FALSE(SoundManager::getInstance()->getMusicOn());
    // The sound is still on at this point, so the music switch is heard. The sound switch below
    // clicks according to its new state: silent when it goes off, heard when it comes on.
    EXPECT_EQ(clicks(), before + 1);
    before = clicks();
    ASSERT_TRUE(ui.tap(toggle(settings, SettingsScene::kSoundToggleName)));
    EXPECT_FALSE(SoundManager::getInstance()->getSoundOn());
    EXPECT_EQ(clicks(), before) << "switching the sound off is silent";

    // A restart reads the stored settings back.
    engine::UserDefault::resetForTests();
    // The sound manager keeps its settings in memory, so it has to load them again for the checks
    // to see the stored values.
    SoundManager::getInstance()->loadData();
    EXPECT_FALSE(SoundManager::getInstance()->getMusicOn());
    EXPECT_FALSE(SoundManager::getInstance()->getSoundOn());
    settings = showSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(toggle(settings, SettingsScene::kMusicToggleName)->getSelectedIndex(), 1u);
    EXPECT_EQ(toggle(settings, SettingsScene::kSoundToggleName)->getSelectedIndex(), 1u);
    before = clicks();
    ASSERT_TRUE(ui.tap(toggle(settings, SettingsScene::kSoundToggleName)));
    EXPECT_TRUE(SoundManager::getInstance()->getSoundOn());
    EXPECT_EQ(clicks(), before + 1) << "switching the sound on clicks";
}

TEST_F(SettingsSceneTest, TheCoinRowStartsOnTheStoredCoinOrTheDefaultCoin) {
    struct Case {
        const char* stored;
        bool ownEuro;
        const char* centre;
    };
    const Case cases[] = {
        {"coin_pence", false, "coin_pence"},
        {"coin_euro", true, "coin_euro"},
        {"coin_euro", false, "coin_pence"},   // locked
        {"coin_bogus", false, "coin_pence"},  // unknown to the store
        {"", false, "coin_pence"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The inventory outlives each pass of the loop, so the balance is set both ways. Otherwise
        // the euro owned in the second case would still be unlocked in the third.
        store::StoreInventory::getInstance()->resetBalance("coin_euro", c.ownEuro ? 1 : 0);
        engine::UserDefault::getInstance()->setStringForKey(kUDSelectedCoin, c.stored);
        SettingsScene* settings = showSettings();
        ASSERT_NE(settings, nullptr);
        // The catalogue's coins come first in their listed order and the default coin is added
        // last, so euro is 0, dime 1, yen 2 and pence 3. The index checks in the other tests build
        // on this order.
        EXPECT_EQ(settings->getCoinIds(),
                  (std::vector<std::string>{"coin_euro", "coin_dime", "coin_yen", "coin_pence"}));
        ASSERT_EQ(settings->getCoinButtons().size(), 4u);
        EXPECT_EQ(centreCoin(settings), c.centre);
        EXPECT_EQ(settings->getSelectedCoin(), c.centre);
        EXPECT_TRUE(settings->isInputEnabled());
        // The centre at the row's origin, its neighbours at ±0.15 W.
        const float W = engine::Director::getInstance()->getVisibleSize().width;
        ASSERT_GT(W, 0.f);
        const auto& buttons = settings->getCoinButtons();
        const int centre = settings->getCentreIndex();
        EXPECT_FLOAT_EQ(buttons[static_cast<size_t>(centre)]->getPositionX(), 0.f);
        EXPECT_FLOAT_EQ(buttons[static_cast<size_t>(centre)]->getScale(), 0.5f);
        // The row is a ring: getNewIndex with true gives the left neighbour and with false the
        // right one. With pence (3) in the centre they are yen (2) and euro (0); with euro (0)
        // they are pence (3) and dime (1). For W = 1000 they stand at -150 and 150.
        EXPECT_FLOAT_EQ(buttons[static_cast<size_t>(settings->getNewIndex(centre, true))]->getPositionX(), -0.15f * W);
        EXPECT_FLOAT_EQ(buttons[static_cast<size_t>(settings->getNewIndex(centre, false))]->getPositionX(), 0.15f * W);
    }
    // With the stored default coin, the category's last coin stands left and its first right.
    engine::UserDefault::getInstance()->setStringForKey(kUDSelectedCoin, "coin_pence");
    SettingsScene* settings = showSettings();
    ASSERT_NE(settings, nullptr);
    const auto& buttons = settings->getCoinButtons();
    EXPECT_EQ(buttons[2]->getName(), "coin_yen");
    EXPECT_LT(buttons[2]->getPositionX(), 0.f);
    EXPECT_EQ(buttons[0]->getName(), "coin_euro");
    EXPECT_GT(buttons[0]->getPositionX(), 0.f);
    // The euro is locked here because the last case of the loop set its balance to 0.
    EXPECT_EQ(buttons[0]->getTag(), SettingsScene::kLockedTag);
    EXPECT_NE(engine::UiHarness::findLabelWithText(buttons[0], "LOCKED"), nullptr);
    EXPECT_EQ(engine::UiHarness::findLabelWithText(buttons[3], "LOCKED"), nullptr);
}

TEST_F(SettingsSceneTest, AnUnanimatedTurnArrivesAtOnce) {
    own("coin_euro");
    own("coin_dime");
    SettingsScene* settings = showSettings();
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(centreCoin(settings), "coin_pence");
    // The coin reached the centre and was selected before the call returned; a second turn
    // right after it takes nothing back.
    settings->moveButtons(true, false);
    // The first turn goes from pence (3) over the end of the row to euro (0), the second to dime
    // (1). No frame runs in between, so the selection must change inside moveButtons. Both coins
    // are owned, otherwise they could be centred but not selected.
    EXPECT_EQ(settings->getSelectedCoin(), "coin_euro");
    settings->moveButtons(true, false);
    EXPECT_EQ(settings->getSelectedCoin(), "coin_dime");
    const float W = engine::Director::getInstance()->getVisibleSize().width;
    EXPECT_FLOAT_EQ(settings->getCoinButtons()[1]->getPositionX(), 0.f);
    EXPECT_FLOAT_EQ(settings->getCoinButtons()[0]->getPositionX(), -0.15f * W);
    // A few frames show that no action left over from the turns moves the row or changes the
    // selection afterwards.
    frames.step(3);
    EXPECT_EQ(settings->getSelectedCoin(), "coin_dime");
    EXPECT_EQ(centreCoin(settings), "coin_dime");
    EXPECT_TRUE(settings->isInputEnabled());
}

TEST_F(SettingsSceneTest, TheCoinRowEndsWhenEvenTheDefaultCoinIsLocked) {
    // The stored coin is unknown and the default coin it would fall back to is locked too, as are
    // the other three. The search for a usable coin has to stop and leave the screen open for
    // input.
    store::StoreInventory::getInstance()->resetBalance(kIAPCoinDefault, 0);
    engine::UserDefault::getInstance()->setStringForKey(kUDSelectedCoin, "coin_bogus");
    SettingsScene* settings = showSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getSelectedCoin(), "");
    EXPECT_TRUE(settings->isInputEnabled());
    // Back with a locked coin in the centre stores nothing.
    input.pressBack();
    ASSERT_TRUE(finishTransition());
    EXPECT_EQ(storedCoin(), "coin_bogus");
}

TEST_F(SettingsSceneTest, ACoinChosenHereIsTheCoinTheNextLevelShows) {
    own("coin_euro");
    SettingsScene* settings = showSettings();
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(centreCoin(settings), "coin_pence");
    // Two quick taps turn once: the second falls within the turn.
    const size_t before = clicks();
    ASSERT_TRUE(ui.tapItemNamed(settings, SettingsScene::kRightArrowName));
    ASSERT_TRUE(ui.tapItemNamed(settings, SettingsScene::kRightArrowName));
    // Lets the turn finish, since an arrow tapped during a turn is ignored. Both taps above do hit
    // the arrow, yet only one click is heard and the row moves one place, from pence (3) to euro
    // (0).
    frames.advance(0.4f);
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_EQ(centreCoin(settings), "coin_euro");
    EXPECT_EQ(settings->getSelectedCoin(), "coin_euro");
    // Turning on to the locked dime keeps the euro selected.
    ASSERT_TRUE(ui.tapItemNamed(settings, SettingsScene::kRightArrowName));
    frames.advance(0.4f);
    EXPECT_EQ(centreCoin(settings), "coin_dime");
    EXPECT_EQ(settings->getSelectedCoin(), "coin_euro");
    ASSERT_TRUE(ui.tapItemNamed(settings, SettingsScene::kLeftArrowName));
    frames.advance(0.4f);
    ASSERT_EQ(centreCoin(settings), "coin_euro");

    input.pressBack();
    ASSERT_TRUE(finishTransition());
    EXPECT_NE(dynamic_cast<StartScene*>(runningRoot()), nullptr);
    // Dropping the loaded defaults makes the next read come from storage. The fallback is the
    // pence, so the euro can only be found if leaving the screen wrote it.
    engine::UserDefault::resetForTests();
    EXPECT_EQ(storedCoin(), "coin_euro");

    engine::Director::getInstance()->replaceScene(GameScene::createScene("Math", 0));
    ASSERT_TRUE(finishTransition());
    auto* level = dynamic_cast<GameScene*>(runningRoot());
    ASSERT_NE(level, nullptr);
    // The level is built once the scene is on screen.
    auto findCoins = [level] {
        return engine::NodeFinder::findAll(level, [](Node* node) { return dynamic_cast<Coin*>(node) != nullptr; });
    };
    // Waiting for the first coin also keeps the check below from passing on an empty list.
    ASSERT_TRUE(frames.runUntil([&] { return !findCoins().empty(); }));
    std::vector<Node*> coins = findCoins();
    // The cast needs no check because the search accepted Coin nodes only.
    for (Node* coin : coins) EXPECT_EQ(static_cast<Coin*>(coin)->getCoinType(), "coin_euro");
}

TEST_F(SettingsSceneTest, BackWithALockedCoinInTheCentreKeepsTheStoredCoin) {
    engine::UserDefault::getInstance()->setStringForKey(kUDSelectedCoin, "coin_pence");
    SettingsScene* settings = showSettings();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(ui.tapItemNamed(settings, SettingsScene::kLeftArrowName));
    frames.advance(0.4f);
    // One step left from pence (3) is yen (2), which this player does not own.
    ASSERT_EQ(centreCoin(settings), "coin_yen");
    input.pressBack();
    ASSERT_TRUE(finishTransition());
    EXPECT_EQ(storedCoin(), "coin_pence");
}

TEST_F(SettingsSceneTest, OnlyAHorizontalSwipeOnTheCoinRowTurnsIt) {
    SettingsScene* settings = showSettings();
    ASSERT_NE(settings, nullptr);
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    // The swipes are placed relative to the coin row, so the test follows the row if the layout
    // moves it.
    const float rowY = find(settings, SettingsScene::kCoinRowName)->getPositionY();
    auto swipe = [&](float fromX, float toX, float fromY, float toY) {
        // Positions are given in scene coordinates and converted, because the injector takes frame
        // pixels.
        input.drag(engine::InputInjector::framePixelFor(engine::Vec2(fromX, fromY)),
                   engine::InputInjector::framePixelFor(engine::Vec2(toX, toY)));
        // The turn must end before the next swipe starts, so that every swipe finds the row at
        // rest and accepting input.
        frames.advance(0.4f);
    };
    swipe(0.8f * size.width, 0.2f * size.width, rowY + 0.15f * size.height, rowY + 0.15f * size.height);
    EXPECT_EQ(centreCoin(settings), "coin_pence") << "above the band";
    // This one starts inside the band and runs down by 0.35 of the height with no sideways
    // movement, so only its direction can be the reason it is ignored.
    swipe(0.5f * size.width, 0.5f * size.width, rowY + 0.05f * size.height, rowY - 0.3f * size.height);
    EXPECT_EQ(centreCoin(settings), "coin_pence") << "vertical";
    swipe(0.8f * size.width, 0.2f * size.width, rowY, rowY);
    EXPECT_EQ(centreCoin(settings), "coin_euro") << "to the left: forward";
    // A start 0.05 of the height off the row still counts, while 0.15 above did not. The row goes
    // from pence (3) to euro (0) and back, so a locked coin can be swiped into the centre.
    swipe(0.2f * size.width, 0.8f * size.width, rowY + 0.05f * size.height, rowY + 0.05f * size.height);
    EXPECT_EQ(centreCoin(settings), "coin_pence") << "to the right: back";
}

TEST_F(SettingsSceneTest, AccountChangesReachTheBackEndAndRefusedInputIsExplained) {
    backend.on("PUT", "/api/users/42", ScriptedAnswer::noBody(204).always());
    SettingsScene* settings = showSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_STREQ(field(settings, SettingsScene::kEmailFieldName)->getText(), "setter@example.com");
    EXPECT_EQ(field(settings, SettingsScene::kPasswordFieldName)->getInputFlag(),
              engine::ui::EditBox::InputFlag::PASSWORD);

    struct Case {
        const char* field;
        const char* button;
        const char* text;
        const char* message;  // null: sent
    };
    // The passwords mark the limit: five characters are refused and six are sent. The order
    // matters for the refusal after the loop, which relies on the valid address staying in the
    // e-mail field.
    const Case cases[] = {
        {SettingsScene::kEmailFieldName, SettingsScene::kChangeEmailName, "", SettingsScene::kInvalidEmailText},
        {SettingsScene::kEmailFieldName, SettingsScene::kChangeEmailName, "no-at-sign", SettingsScene::kInvalidEmailText},
        {SettingsScene::kEmailFieldName, SettingsScene::kChangeEmailName, "new@example.com", nullptr},
        {SettingsScene::kPasswordFieldName, SettingsScene::kChangePasswordName, "12345",
         SettingsScene::kInvalidPasswordText},
        {SettingsScene::kPasswordFieldName, SettingsScene::kChangePasswordName, "123456", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Recorded requests add up over the cases, so each one compares with the count before its
        // own tap.
        const size_t sent = requestsTo("PUT", "/api/users/42").size();
        engine::ui::EditBox* box = field(settings, c.field);
        // Clears the profile's address or the previous case's text, so that the field ends up with
        // this case's text alone.
        box->setText("");
        if (*c.text) {
            ASSERT_TRUE(engine::UiHarness::typeInto(box, c.text));
        }
        ASSERT_TRUE(ui.tapItemNamed(settings, c.button));
        if (c.message) {
            frames.advance(0.4f);
            EXPECT_EQ(popupMessage(settings), c.message);
            // Gives a request sent by mistake time to reach the back end before the count is
            // checked.
            pumpFor(std::chrono::milliseconds(50));
            EXPECT_EQ(requestsTo("PUT", "/api/users/42").size(), sent);
            // The popup keeps taps from what lies under it, so it has to be closed before the next
            // case.
            ASSERT_TRUE(ui.tap(settings->getErrorPopup()->getButton1()));
            frames.advance(0.4f);
        } else {
            EXPECT_TRUE(settings->getLoadingPopup()->isVisible());
            ASSERT_TRUE(pumpUntil([&] { return requestsTo("PUT", "/api/users/42").size() == sent + 1; }));
            // The back end records a request before the client has handled the answer, so the
            // loading popup may still be up when the count rises. The extra time lets the answer
            // arrive.
            pumpFor(std::chrono::milliseconds(100));
            frames.advance(0.4f);
            EXPECT_FALSE(settings->getLoadingPopup()->isVisible());
            EXPECT_EQ(popupMessage(settings), "<none>");
            EXPECT_NE(requestsTo("PUT", "/api/users/42").back().body.find(c.text), std::string::npos);
            EXPECT_STREQ(box->getText(), c.text) << "the field keeps the new text";
        }
    }

    // A refusal by the back end shows the general message, not the server's text.
    backend.clearScript();
    backend.on("PUT", "/api/users/42",
               ScriptedAnswer::json(400, testbackend::TestBackend::errorBody("email", "Email taken")).always());
    ASSERT_TRUE(ui.tapItemNamed(settings, SettingsScene::kChangeEmailName));
    ASSERT_TRUE(pumpUntil([&] { return !settings->getLoadingPopup()->isVisible() || popupMessage(settings) != "<none>"; }));
    frames.advance(0.4f);
    EXPECT_EQ(popupMessage(settings), SettingsScene::kSomethingWrongText);
}

// A new e-mail address, once the back end has taken it, is the profile's: the password change
// that follows sends it (not the old one, which would put the old address back on the back
// end), and the settings opened again, even after a restart, show it.
TEST_F(SettingsSceneTest, ANewEmailIsWhatTheNextPasswordChangeAndTheNextVisitSee) {
    // The back end keeps the address each update sends.
    auto mutex = std::make_shared<std::mutex>();
    // The handlers capture both shared pointers by value, so the address and its lock live as long
    // as the script holds the handlers. The lock keeps a profile answer from reading the address
    // while an update writes it.
    auto address = std::make_shared<std::string>("setter@example.com");
    // The fixture's fixed profile answer would report the old address for ever, so it goes before
    // the computed ones are set.
    backend.clearScript();
    backend.on("PUT", "/api/users/42",
               ScriptedAnswer::computed([mutex, address](const testbackend::RecordedRequest& request) {
                   const engine::ValueMap body = STValueMapFromJSON::getValueMapFromJsonString(request.body);
                   std::lock_guard<std::mutex> lock(*mutex);
                   *address = engine::valueForKey(body, "email").asString();
                   return ScriptedAnswer::noBody(204);
               }).always());
    backend.on("GET", "/api/users/42", ScriptedAnswer::computed([mutex, address](const testbackend::RecordedRequest&) {
                                          std::lock_guard<std::mutex> lock(*mutex);
                                          return ScriptedAnswer::json(
                                              200, R"({"id": 42, "username": "setter", "email": ")" + *address +
                                                       R"(", "country": "276", "chips": "10"})");
                                      }).always());
    SettingsScene* settings = showSettings();
    ASSERT_NE(settings, nullptr);
    // Returns only once the request has been recorded and the loading popup is gone, in that
    // order. The next change must not start earlier, because it sends the address the client took
    // over from this answer.
    auto change = [&](const char* fieldName, const char* button, const char* text) {
        engine::ui::EditBox* box = field(settings, fieldName);
        box->setText("");
        ASSERT_TRUE(engine::UiHarness::typeInto(box, text));
        const size_t sent = requestsTo("PUT", "/api/users/42").size();
        ASSERT_TRUE(ui.tapItemNamed(settings, button));
        ASSERT_TRUE(pumpUntil([&] { return requestsTo("PUT", "/api/users/42").size() == sent + 1; }));
        ASSERT_TRUE(pumpUntil([&] { return !settings->getLoadingPopup()->isVisible(); }));
        frames.advance(0.4f);
        EXPECT_EQ(popupMessage(settings), "<none>");
    };
    change(SettingsScene::kEmailFieldName, SettingsScene::kChangeEmailName, "fresh@example.com");
    change(SettingsScene::kPasswordFieldName, SettingsScene::kChangePasswordName, "n3w-secret");
    // The last update is the password change, since each change sends exactly one request and
    // waits for it.
    const engine::ValueMap passwordBody =
        STValueMapFromJSON::getValueMapFromJsonString(requestsTo("PUT", "/api/users/42").back().body);
    EXPECT_EQ(engine::valueForKey(passwordBody, "email").asString(), "fresh@example.com");
    EXPECT_EQ(engine::valueForKey(passwordBody, "username").asString(), "setter");

    input.pressBack();
    ASSERT_TRUE(finishTransition());
    settings = showSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_STREQ(field(settings, SettingsScene::kEmailFieldName)->getText(), "fresh@example.com");

    // The client's profile in memory goes with the instance. The test does not sign in again, so
    // the new client has to come up with the session and the address by itself.
    ApiManager::destroyInstance();
    settings = showSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_STREQ(field(settings, SettingsScene::kEmailFieldName)->getText(), "fresh@example.com") << "after a restart";
}

TEST_F(SettingsSceneTest, TheMessagePopupKeepsTheFieldsUnderItFromTapsAndTheKeyboard) {
    SettingsScene* settings = showSettings();
    ASSERT_NE(settings, nullptr);
    engine::ui::EditBox* password = field(settings, SettingsScene::kPasswordFieldName);
    engine::ui::EditBox* email = field(settings, SettingsScene::kEmailFieldName);
    // Three characters are below the limit of six, so the change is refused on the screen and the
    // message popup opens.
    ASSERT_TRUE(engine::UiHarness::typeInto(password, "123"));
    ASSERT_TRUE(ui.tapItemNamed(settings, SettingsScene::kChangePasswordName));
    frames.advance(0.4f);
    ASSERT_EQ(popupMessage(settings), SettingsScene::kInvalidPasswordText);

    for (engine::ui::EditBox* box : {password, email}) {
        // The tap goes to the field's place on the screen through the normal input path, where the
        // popup can take it.
        input.tapNode(box);
        frames.advance(0.4f);
        EXPECT_FALSE(box->isEditing()) << box->getName() << " took a tap through the popup";
    }
    // Once the popup is gone a tap on a field gives it the keyboard.
    ASSERT_TRUE(ui.tap(settings->getErrorPopup()->getButton1()));
    frames.advance(0.4f);
    input.tapNode(email);
    EXPECT_TRUE(email->isEditing());
    EXPECT_FALSE(password->isEditing());
    // A popup that comes while a field has the keyboard takes it away.
    settings->didClickChangePassword();
    frames.step();
    // The password field still holds "123", so the direct call leads to the same refusal while the
    // e-mail field has the keyboard.
    ASSERT_EQ(popupMessage(settings), SettingsScene::kInvalidPasswordText);
    EXPECT_FALSE(email->isEditing());
}

TEST_F(SettingsSceneTest, LogOutLandsOnTheLogInScreenOnceAndLeavesNoSession) {
    // Makes sure there is a saved profile to remove, so the check for an empty one after the
    // log-out means something.
    ASSERT_TRUE(engine::FileUtils::getInstance()->isFileExist(root() + "writable/" + kUserSaveFileName));
    own("coin_euro");
    engine::UserDefault::getInstance()->setStringForKey(kUDSelectedCoin, "coin_euro");
    // The application object answers every log-out with the log-in screen too.
    GameApp app;
    // With the application object listening, two delegates could each bring up a log-in screen for
    // the same log-out, the settings screen and the application.
    ApiManager::getInstance()->addDelegate(&app);
    SettingsScene* settings = showSettings();
    ASSERT_NE(settings, nullptr);

    settings->didClickLogout();
    // A log-in screen registers itself with the client, so counting such delegates finds a surplus
    // one even if it never becomes the running scene. This is done before any frame runs.
    size_t logInScreens = 0;
    for (ApiManagerDelegate* delegate : ApiManager::getInstance()->getDelegates()) {
        if (dynamic_cast<LoginScene*>(delegate)) ++logInScreens;
    }
    EXPECT_EQ(logInScreens, 1u) << "one log-in screen is made for the log-out";
    ASSERT_TRUE(finishTransition());
    EXPECT_NE(dynamic_cast<LoginScene*>(runningRoot()), nullptr);
    // Thirty more frames, half a second at 1/60 s each, would show a late second scene change.
    frames.step(30);
    EXPECT_NE(dynamic_cast<LoginScene*>(runningRoot()), nullptr);

    // No session is stored any more, and no profile or games of the player are left on disk.
    EXPECT_FALSE(ApiManager::getInstance()->isLoggedIn());
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The profile file may remain as long as it holds no values, while the game list must be gone
    // altogether.
    EXPECT_TRUE(files->getValueMapFromFile(root() + "writable/" + kUserSaveFileName).empty());
    EXPECT_FALSE(files->isFileExist(root() + "writable/GameList.plist"));
    engine::UserDefault::resetForTests();
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("PennivoUDApiAccessToken", "unset"), "");
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("PennivoUDApiRefreshToken", "unset"), "");
    // The fallback 0 differs from the expected -1, so a missing key would not pass: the log-out
    // has to store the "no user" id.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("PennivoUDApiUserId", 0), -1);
    // The euro was stored before the log-out, so the choice must not carry over to the next player
    // on the device.
    EXPECT_EQ(storedCoin(), kIAPCoinDefault);
    // The client keeps a plain pointer to this local object, so it is taken off the list before
    // the object goes out of scope.
    ApiManager::getInstance()->removeDelegate(&app);
}

TEST_F(SettingsSceneTest, TheHomeScreensSettingsIconOpensTheSettings) {
    // No scene is running yet in this test, so the home screen is started directly rather than by
    // replacement.
    engine::Director::getInstance()->runWithScene(StartScene::createScene());
    frames.step();
    frames.advance(0.5f);
    ASSERT_TRUE(ui.tapItemNamed(runningRoot(), "settingsButton"));
    ASSERT_TRUE(finishTransition());
    EXPECT_NE(dynamic_cast<SettingsScene*>(runningRoot()), nullptr);
}

}  // namespace
}  // namespace settingstest
