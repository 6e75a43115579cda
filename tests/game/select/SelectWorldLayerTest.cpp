/*
 * Plays the world selection popup with taps, swipes and keys, and checks what it shows and which
 * screen or layer follows. A test first sets up what the popup depends on, such as the level file,
 * the session, the owned items or the game mode, and then calls open(). It finds the popup's nodes
 * by name, turns the ring of worlds and lets frames pass so that the move can end. Whether a popup
 * closed or gave way to another is read from the direct children of the shared screen layer.
 */
#include <string>
#include <vector>

#include "GameManager.h"
#include "Scenes/Layers/SelectLevelLayer.h"
#include "Scenes/Layers/SelectWorldLayer.h"
#include "Scenes/LoginScene.h"
#include "Scenes/ShopScene.h"
#include "SelectTestSupport.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/NodeFinder.h"
#include "store/StoreInventory.h"

using engine::Director;
using engine::Label;
using engine::MenuItem;
using engine::MenuItemSprite;
using engine::Node;

namespace selecttest {
namespace {

class SelectWorldTest : public SelectTest {
protected:
    // The world selection at z 200 on a plain screen layer, with a named blurred picture.
    SelectWorldLayer* open() {
        screen = engine::Layer::create();
        runInScene(screen);
        SelectWorldLayer* worlds = SelectWorldLayer::create();
        // The null goes back to the test, whose ASSERT_NE stops it there, before a member of the
        // popup is used.
        if (!worlds) return nullptr;
        engine::Sprite* blur = engine::Sprite::create();
        blur->setName(SelectWorldLayer::kBlurName);
        // Play hands a picture of this name on to the level selection, and the play test looks for
        // it there.
        worlds->addChild(blur, -1);
        screen->addChild(worlds, 200);
        frames.step();
        frames.advance(PopupLayer::APPEARING_SECONDS);  // the player sees it before tapping
        return worlds;
    }
    static Label* label(Node* root, const char* name) {
        return dynamic_cast<Label*>(engine::NodeFinder::findByName(root, name));
    }
    static MenuItem* item(Node* root, const char* name) {
        return engine::UiHarness::findMenuItem(root, name);
    }
    static std::vector<std::string> names(const SelectWorldLayer* worlds) {
        std::vector<std::string> out;
        for (const WorldInfo& world : worlds->getWorlds()) out.push_back(world.name);
        return out;
    }
    // Returns the first direct child of the given type, or null. It does not search deeper, so
    // null means that no such popup stands on the screen layer itself.
    template <typename T>
    T* childOfScreen() const {
        for (Node* child : screen->getChildren()) {
            if (auto* typed = dynamic_cast<T*>(child)) return typed;
        }
        return nullptr;
    }
    // Turns with an arrow and lets the move end.
    void turn(SelectWorldLayer* worlds, bool right) {
        // An ASSERT in a helper leaves only the helper: after a failed tap the calling test is
        // marked as failed but runs on, without the wait below.
        ASSERT_TRUE(ui.tap(
            item(worlds, right ? SelectWorldLayer::kRightArrowName : SelectWorldLayer::kLeftArrowName)));
        frames.advance(0.5f);
    }
    engine::Layer* screen = nullptr;
};

TEST_F(SelectWorldTest, TheShippedFileListsEveryWorldButTheTutorialInFileOrder) {
    SelectWorldLayer* worlds = open();
    ASSERT_NE(worlds, nullptr);
    EXPECT_EQ(names(worlds), (std::vector<std::string>{"Math", "Science", "Art"}));
    ASSERT_EQ(worlds->getWorlds().size(), 3u);
    EXPECT_EQ(worlds->getWorlds()[0].productId, "");
    EXPECT_EQ(worlds->getWorlds()[1].productId, "class_science");
    EXPECT_EQ(worlds->getWorlds()[2].productId, "class_art");
    EXPECT_EQ(worlds->getWorlds()[0].description, "Numbers, lines and angles");
    // The title is the world's name with " Class" added, and the description is shown in capitals.
    EXPECT_EQ(label(worlds, SelectWorldLayer::kTitleName)->getString(), "Math Class");
    EXPECT_EQ(label(worlds, SelectWorldLayer::kDescriptionName)->getString(), "NUMBERS, LINES AND ANGLES");
    EXPECT_TRUE(item(worlds, SelectWorldLayer::kPlayButtonName)->isVisible());
    EXPECT_FALSE(item(worlds, SelectWorldLayer::kBuyButtonName)->isVisible());
    // The lock node of an unlocked world is hidden, not absent, so the lookup still finds it.
    EXPECT_FALSE(engine::NodeFinder::findByName(worlds, SelectWorldLayer::kLockNodeName)->isVisible());
}

// A named way to spoil the level file: make takes the shipped text and returns the text to write.
// The lambdas capture nothing, so a plain function pointer can hold them.
struct ChangedFile {
    const char* what;
    std::string (*make)(const std::string& shipped);
};

// The first two cases leave the JSON well formed, so they show that a file which merely parses is
// not enough; the last two cover text that holds no JSON document at all.
TEST_F(SelectWorldTest, AChangedLevelFileListsNoWorldAndHidesThePlayControls) {
    const std::vector<ChangedFile> cases = {
        {"one character changed",
         [](const std::string& s) {
             std::string t = s;
             // "Math" turns into "Path", which keeps the length and the JSON syntax.
             t[t.find("Math")] = 'P';
             return t;
         }},
        {"a space appended", [](const std::string& s) { return s + " "; }},
        {"empty", [](const std::string&) { return std::string(); }},
        {"not JSON", [](const std::string&) { return std::string("{{{"); }},
    };
    const std::string shipped = shippedLevelFile();
    // With an empty text, find("Math") would give npos and the first case would write outside the
    // string.
    ASSERT_FALSE(shipped.empty());
    for (const ChangedFile& changed : cases) {
        SCOPED_TRACE(changed.what);
        overrideLevelFile(changed.make(shipped));
        // open() builds a new screen layer for each case, so screen refers to the current case's
        // layer and not to one left from the case before.
        SelectWorldLayer* worlds = open();
        ASSERT_NE(worlds, nullptr);
        EXPECT_TRUE(worlds->getWorlds().empty());
        EXPECT_TRUE(worlds->getWorldButtons().empty());
        EXPECT_EQ(label(worlds, SelectWorldLayer::kTitleName)->getString(), "");
        EXPECT_FALSE(item(worlds, SelectWorldLayer::kPlayButtonName)->isVisible());
        EXPECT_FALSE(item(worlds, SelectWorldLayer::kBuyButtonName)->isVisible());
        EXPECT_FALSE(engine::NodeFinder::findByName(worlds, SelectWorldLayer::kArrowsMenuName)->isVisible());
        // Taps and the back key on the empty popup do no harm; back still closes it.
        ui.tap(item(worlds, SelectWorldLayer::kPlayButtonName));
        input.pressBack();
        frames.step();
        EXPECT_EQ(childOfScreen<SelectWorldLayer>(), nullptr);
    }
}

TEST_F(SelectWorldTest, ThreeWorldsTurnAsARing) {
    SelectWorldLayer* worlds = open();
    ASSERT_NE(worlds, nullptr);
    const float W = Director::getInstance()->getWinSize().width;
    const auto& buttons = worlds->getWorldButtons();
    ASSERT_EQ(buttons.size(), 3u);
    // The current world stands at 0.5 W, the next one at 0.7 W and the previous one at 0.3 W. With
    // index 0 in the centre the previous world is 2, as the ring wraps.
    EXPECT_FLOAT_EQ(buttons[0]->getPosition().x, 0.5f * W);
    EXPECT_FLOAT_EQ(buttons[1]->getPosition().x, 0.7f * W);
    EXPECT_FLOAT_EQ(buttons[2]->getPosition().x, 0.3f * W);
    EXPECT_TRUE(buttons[0]->isEnabled());
    EXPECT_FALSE(buttons[1]->isEnabled());

    // Turning right moves the ring one place to the left: world 0 goes from 0.5 W to 0.3 W, world
    // 1 comes to the centre, and world 2 wraps from 0.3 W to 0.7 W.
    turn(worlds, true);
    EXPECT_EQ(worlds->getCurrentIndex(), 1);
    EXPECT_FLOAT_EQ(buttons[1]->getPosition().x, 0.5f * W);
    EXPECT_FLOAT_EQ(buttons[1]->getScale(), 1.f);
    EXPECT_FLOAT_EQ(buttons[0]->getPosition().x, 0.3f * W);
    EXPECT_FLOAT_EQ(buttons[2]->getPosition().x, 0.7f * W);
    EXPECT_EQ(label(worlds, SelectWorldLayer::kTitleName)->getString(), "Science Class");

    // Two turns to the left lead from 1 to 0 and then past the front of the list to 2.
    turn(worlds, false);
    turn(worlds, false);
    EXPECT_EQ(worlds->getCurrentIndex(), 2);
    EXPECT_EQ(label(worlds, SelectWorldLayer::kTitleName)->getString(), "Art Class");
}

TEST_F(SelectWorldTest, AnArrowDuringATurnDoesNothingAndPlaysNoSound) {
    SelectWorldLayer* worlds = open();
    ASSERT_NE(worlds, nullptr);
    // The handler is called directly and no frame passes before the second call, so that call
    // falls inside the turn.
    worlds->didClickRight();
    EXPECT_FALSE(worlds->isInputEnabled());
    // Counted after the first call, so that only a sound of the second one would change the
    // number.
    const size_t clicks = clickPlays();
    worlds->didClickRight();
    EXPECT_EQ(clickPlays(), clicks);
    frames.advance(0.5f);
    EXPECT_TRUE(worlds->isInputEnabled());
    // The index is 1 and not 2, so the ignored call was not kept for later either.
    EXPECT_EQ(worlds->getCurrentIndex(), 1);
}

TEST_F(SelectWorldTest, SwipesTurnLikeTheArrowsWithoutASound) {
    SelectWorldLayer* worlds = open();
    ASSERT_NE(worlds, nullptr);
    const engine::Size win = Director::getInstance()->getWinSize();
    const size_t clicks = clickPlays();
    // A swipe to the left brings the next world.
    input.drag(engine::InputInjector::framePixelFor(engine::Vec2(0.8f * win.width, 0.3f * win.height)),
               engine::InputInjector::framePixelFor(engine::Vec2(0.2f * win.width, 0.3f * win.height)));
    frames.advance(0.5f);
    EXPECT_EQ(worlds->getCurrentIndex(), 1);
    input.drag(engine::InputInjector::framePixelFor(engine::Vec2(0.2f * win.width, 0.3f * win.height)),
               engine::InputInjector::framePixelFor(engine::Vec2(0.8f * win.width, 0.3f * win.height)));
    frames.advance(0.5f);
    EXPECT_EQ(worlds->getCurrentIndex(), 0);
    EXPECT_EQ(clickPlays(), clicks);
}

TEST_F(SelectWorldTest, ALockedWorldOffersTheLogInWhileLoggedOut) {
    SelectWorldLayer* worlds = open();
    ASSERT_NE(worlds, nullptr);
    MenuItem* buy = item(worlds, SelectWorldLayer::kBuyButtonName);
    // The text can be checked before the turn: the button exists while Math is in the centre,
    // though it is hidden there.
    auto* buyText = engine::UiHarness::findLabelWithText(buy, "Login or register");
    EXPECT_NE(buyText, nullptr);
    turn(worlds, true);
    EXPECT_TRUE(buy->isVisible());
    EXPECT_TRUE(engine::NodeFinder::findByName(worlds, SelectWorldLayer::kLockNodeName)->isVisible());
    EXPECT_FALSE(item(worlds, SelectWorldLayer::kPlayButtonName)->isVisible());
    // Science now stands in the centre, so it is the lock and not its place in the ring that
    // disables the button.
    EXPECT_FALSE(worlds->getWorldButtons()[1]->isEnabled());
    EXPECT_EQ(label(worlds, SelectWorldLayer::kDescriptionName)->getString(),
              SelectWorldLayer::kLoginInvitation);

    // "Login or register" leaves for the log-in screen.
    ASSERT_TRUE(ui.tap(buy));
    ASSERT_TRUE(finishTransition());
    EXPECT_NE(dynamic_cast<LoginScene*>(runningRoot()), nullptr);
}

TEST_F(SelectWorldTest, ALockedWorldOffersBuyWithTheStoreTextWhileLoggedIn) {
    signIn();
    SelectWorldLayer* worlds = open();
    ASSERT_NE(worlds, nullptr);
    MenuItem* buy = item(worlds, SelectWorldLayer::kBuyButtonName);
    EXPECT_NE(engine::UiHarness::findLabelWithText(buy, "BUY"), nullptr);
    // One step left of index 0 wraps to index 2.
    turn(worlds, false);  // Art
    EXPECT_TRUE(buy->isVisible());
    EXPECT_FALSE(item(worlds, SelectWorldLayer::kPlayButtonName)->isVisible());
    // This is the catalogue's "Brushes and clay" in capitals; the invitation to log in shows only
    // while logged out.
    EXPECT_EQ(label(worlds, SelectWorldLayer::kDescriptionName)->getString(), "BRUSHES AND CLAY");

    // BUY leaves for the shop.
    ASSERT_TRUE(ui.tap(buy));
    ASSERT_TRUE(finishTransition());
    EXPECT_NE(dynamic_cast<ShopScene*>(runningRoot()), nullptr);
}

TEST_F(SelectWorldTest, AnOwnedWorldItemUnlocksTheWorld) {
    // No session is stored here: the item's balance alone unlocks the world. It is given before
    // open(), so the popup finds it from the start.
    ASSERT_TRUE(store::StoreInventory::getInstance()->giveItem("class_science", 1));
    SelectWorldLayer* worlds = open();
    ASSERT_NE(worlds, nullptr);
    turn(worlds, true);  // Science, owned
    EXPECT_TRUE(item(worlds, SelectWorldLayer::kPlayButtonName)->isVisible());
    EXPECT_FALSE(item(worlds, SelectWorldLayer::kBuyButtonName)->isVisible());
    EXPECT_TRUE(worlds->getWorldButtons()[1]->isEnabled());
    EXPECT_EQ(label(worlds, SelectWorldLayer::kDescriptionName)->getString(), "MAGNETS AND TEST TUBES");
    // The second turn shows that owning one world item leaves the other world locked.
    turn(worlds, true);  // Art, not owned
    EXPECT_TRUE(item(worlds, SelectWorldLayer::kBuyButtonName)->isVisible());
}

TEST_F(SelectWorldTest, PlayOpensTheLevelSelectionInItsPlaceWithTheBlur) {
    // The mode is set before the popup opens, so that the last check can tell whether the way to
    // the level selection changed it.
    GameManager::getInstance()->setGameMode(GameModeVersus);
    SelectWorldLayer* worlds = open();
    ASSERT_NE(worlds, nullptr);
    ASSERT_TRUE(ui.tap(item(worlds, SelectWorldLayer::kPlayButtonName)));
    frames.step();
    EXPECT_EQ(childOfScreen<SelectWorldLayer>(), nullptr);
    // The level selection takes over the popup's parent and its z order of 200, so it covers the
    // same screen layer.
    auto* levels = childOfScreen<SelectLevelLayer>();
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->getLocalZOrder(), 200);
    EXPECT_EQ(levels->getWorld(), "Math");
    EXPECT_NE(dynamic_cast<engine::Sprite*>(levels->getChildByName(SelectWorldLayer::kBlurName)), nullptr);
    EXPECT_EQ(GameManager::getInstance()->getGameMode(), GameModeVersus);
}

TEST_F(SelectWorldTest, ATapOnTheCentredWorldPlaysIt) {
    SelectWorldLayer* worlds = open();
    ASSERT_NE(worlds, nullptr);
    // Math is at index 0, stands in the centre after opening and needs no item, so its button is
    // enabled and acts like play.
    ASSERT_TRUE(ui.tap(worlds->getWorldButtons()[0]));
    frames.step();
    auto* levels = childOfScreen<SelectLevelLayer>();
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->getWorld(), "Math");
}

TEST_F(SelectWorldTest, TheBackKeyIsLoggedAndClosesOnlyThePopup) {
    SelectWorldLayer* worlds = open();
    ASSERT_NE(worlds, nullptr);
    // The capture starts after open(), so the messages checked below come from the key presses.
    engine::LogCapture logs;
    input.pressKey(engine::EventKeyboard::KeyCode::KEY_BACKSPACE);
    frames.step();
    // The log names a key by its number: 7 for backspace, which leaves the popup open, and 6 for
    // back, which closes it.
    EXPECT_TRUE(logs.contains("clicked 7 key"));
    EXPECT_EQ(childOfScreen<SelectWorldLayer>(), worlds);
    input.pressBack();
    frames.step();
    EXPECT_TRUE(logs.contains("clicked 6 key"));
    EXPECT_EQ(childOfScreen<SelectWorldLayer>(), nullptr);
    EXPECT_EQ(runningRoot(), screen);
}

}  // namespace
}  // namespace selecttest
