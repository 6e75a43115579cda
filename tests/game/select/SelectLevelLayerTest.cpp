/*
 * Drives the level selection as a player would, with taps on its arrows, level buttons and PLAY
 * and with the back key, and checks what it lists, where its buttons stand and which level it
 * starts. A test opens the popup on a bare screen layer, turns it until the wanted level is
 * centred, and then either reads the buttons or follows the fade into the level scene. The world
 * and level that the scene records in the shared GameManager tell which level was really started.
 * Tests that need a special list replace the level file before they open the popup.
 */
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "GameManager.h"
#include "Items/Track.h"
#include "Scenes/GameScene.h"
#include "Scenes/Layers/SelectLevelLayer.h"
#include "Scenes/Layers/SelectWorldLayer.h"
#include "SelectTestSupport.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/NodeFinder.h"

using engine::Director;
using engine::Label;
using engine::MenuItem;
using engine::Node;

namespace selecttest {
namespace {

// The popup is a child of `screen` and not the scene's root, because going back swaps it for
// another child of the same parent. Tests look at `screen` to see what took its place.
class SelectLevelTest : public SelectTest {
protected:
    // The level selection of `world` at z 200 on a plain screen layer, with a named blur.
    SelectLevelLayer* open(const char* world) {
        // Each call makes a new screen and scene, so a test that loops over cases should use the
        // popup from the latest call.
        screen = engine::Layer::create();
        runInScene(screen);
        SelectLevelLayer* levels = SelectLevelLayer::create(world);
        // A null result means that creation failed. A world name without a match still gives a
        // popup, with an empty list.
        if (!levels) return nullptr;
        // The blur has no picture. Its name lets the back test find out whether it was handed on
        // to the world selection.
        engine::Sprite* blur = engine::Sprite::create();
        blur->setName("blur");
        levels->addChild(blur, -1);
        screen->addChild(levels, 200);
        frames.step();
        frames.advance(PopupLayer::APPEARING_SECONDS);  // the player sees it before tapping
        return levels;
    }
    // Searches again on each call, so a test can read the title after a turn without holding on to
    // a label from before it.
    static Label* title(Node* root) {
        return dynamic_cast<Label*>(engine::NodeFinder::findByName(root, SelectLevelLayer::kTitleName));
    }
    static MenuItem* item(Node* root, const char* name) {
        return engine::UiHarness::findMenuItem(root, name);
    }
    // Returns nothing because ASSERT_TRUE can only be used in a void function. The half second
    // lets the buttons finish moving, so the positions read afterwards are their resting places.
    void turn(SelectLevelLayer* levels, bool right) {
        ASSERT_TRUE(ui.tap(
            item(levels, right ? SelectLevelLayer::kRightArrowName : SelectLevelLayer::kLeftArrowName)));
        frames.advance(0.5f);
    }
    template <typename T>
    T* childOfScreen() const {
        // Looks at direct children and takes the first match. Null for a popup type therefore
        // means that it has left the screen.
        for (Node* child : screen->getChildren()) {
            if (auto* typed = dynamic_cast<T*>(child)) return typed;
        }
        return nullptr;
    }
    // Taps PLAY (or the centred level) and checks the fade through black into the level.
    GameScene* playInto(MenuItem* what) {
        // A null result covers a tap that did not land, a transition that did not finish and a
        // root that is no GameScene, so callers assert on it before they read the GameManager.
        if (!ui.tap(what)) return nullptr;
        auto* fade = dynamic_cast<engine::TransitionFade*>(Director::getInstance()->getRunningScene());
        // The fade may become the running scene only with the next frame, hence the second look.
        if (!fade) frames.step();
        fade = dynamic_cast<engine::TransitionFade*>(Director::getInstance()->getRunningScene());
        EXPECT_NE(fade, nullptr);
        if (fade) {
            EXPECT_EQ(fade->getFadeColor(), engine::Color3B(0, 0, 0));
        }
        if (!finishTransition()) return nullptr;
        // The level scene records its world and level while it sets itself up.
        frames.runUntil([] { return !GameManager::getInstance()->getWorld().empty(); }, 300);
        return dynamic_cast<GameScene*>(runningRoot());
    }
    engine::Layer* screen = nullptr;
};

TEST_F(SelectLevelTest, ListsTheLevelsOfTheNamedWorldTitledWithTheirNames) {
    SelectLevelLayer* levels = open("Math");
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ(levels->getLevels().size(), 10u);
    EXPECT_EQ(levels->getLevels()[0].name, "One Two Three");
    EXPECT_EQ(levels->getLevels()[0].path, "track_01");
    EXPECT_EQ(title(levels)->getString(), "One Two Three");
    // Turning on titles the next level by its own name, whichever level the world plays second.
    turn(levels, true);
    // Makes sure the two names differ. If they were equal, the title check below would pass even
    // without a turn.
    EXPECT_NE(levels->getLevels()[1].name, levels->getLevels()[0].name);
    EXPECT_EQ(title(levels)->getString(), levels->getLevels()[1].name);
    EXPECT_EQ(levels->getCurrentIndex(), 1);
}

// "math" does not find "Math": the popup opens, but its list stays empty.
TEST_F(SelectLevelTest, TheWorldNameIsMatchedWithItsCase) {
    SelectLevelLayer* levels = open("math");
    ASSERT_NE(levels, nullptr);
    EXPECT_TRUE(levels->getLevels().empty());
    // With nothing to start, PLAY is hidden and a direct call logs and stays.
    EXPECT_FALSE(item(levels, SelectLevelLayer::kPlayButtonName)->isVisible());
    engine::LogCapture logs;
    // Called directly because a hidden button cannot be tapped. The root check below shows that no
    // transition began.
    levels->didClickPlay();
    EXPECT_TRUE(logs.contains("no level to play"));
    EXPECT_EQ(runningRoot(), screen);
}

TEST_F(SelectLevelTest, ALevelTapStartsTheCentredLevelThroughBlack) {
    GameManager::getInstance()->setGameMode(GameModeSingle);
    SelectLevelLayer* levels = open("Math");
    ASSERT_NE(levels, nullptr);
    // Button 0 is centred when the popup opens, and tapping the centred level does the same as
    // PLAY. Levels count from 0, so the first one is recorded as level 0.
    GameScene* level = playInto(levels->getLevelButtons()[0]);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(GameManager::getInstance()->getWorld(), "Math");
    EXPECT_EQ(GameManager::getInstance()->getLevel(), 0);
    EXPECT_EQ(GameManager::getInstance()->getGameMode(), GameModeSingle);
}

TEST_F(SelectLevelTest, PlayAfterTurnsStartsTheLevelAtTheCentredIndex) {
    struct Case {
        const char* what;
        std::vector<bool> turns;  // true: right arrow
        int index;
    };
    // The list is a ring that starts at 0: two forward turns go 0, 1, 2, while one backward turn
    // goes from 0 round to the last index, 9.
    const std::vector<Case> cases = {
        {"two forward turns", {true, true}, 2},
        {"one backward turn", {false}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // playInto() waits for a world name that is not empty. If "Science" were left over from
        // the first case, that wait would end at once and the old level 2 could be read in place
        // of 9.
        GameManager::getInstance()->reset();
        SelectLevelLayer* levels = open("Science");
        ASSERT_NE(levels, nullptr);
        for (bool right : c.turns) turn(levels, right);
        GameScene* level = playInto(item(levels, SelectLevelLayer::kPlayButtonName));
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(GameManager::getInstance()->getWorld(), "Science");
        EXPECT_EQ(GameManager::getInstance()->getLevel(), c.index);
    }
}

TEST_F(SelectLevelTest, BackOpensANewWorldSelectionInItsPlace) {
    struct Case {
        const char* what;
        bool key;
    };
    for (const Case& c : {Case{"back button", false}, Case{"back key", true}}) {
        SCOPED_TRACE(c.what);
        SelectLevelLayer* levels = open("Art");
        ASSERT_NE(levels, nullptr);
        // Moves away from the first level, so that index 0 at the end shows a fresh start and not
        // an unchanged position.
        turn(levels, true);
        engine::LogCapture logs;
        if (c.key) {
            input.pressBack();
        } else {
            ASSERT_TRUE(ui.tap(item(levels, SelectLevelLayer::kBackButtonName)));
        }
        // The old popup is replaced by the time this frame has run. The new one must sit at the
        // same z order, 200, and carry the blur.
        frames.step();
        EXPECT_EQ(childOfScreen<SelectLevelLayer>(), nullptr);
        auto* worlds = childOfScreen<SelectWorldLayer>();
        ASSERT_NE(worlds, nullptr);
        EXPECT_EQ(worlds->getLocalZOrder(), 200);
        EXPECT_NE(dynamic_cast<engine::Sprite*>(worlds->getChildByName("blur")), nullptr);
        // The world selection starts at its first world and not at "Art", the one just left. PLAY
        // below therefore opens the first world, whose first level is "One Two Three".
        EXPECT_EQ(worlds->getCurrentIndex(), 0);
        // This popup logs no keys.
        EXPECT_FALSE(logs.contains("clicked 6 key"));

        // Choosing the world again starts from its first level.
        frames.advance(PopupLayer::APPEARING_SECONDS);
        ASSERT_TRUE(ui.tap(item(worlds, SelectWorldLayer::kPlayButtonName)));
        frames.step();
        auto* again = childOfScreen<SelectLevelLayer>();
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->getCurrentIndex(), 0);
        EXPECT_EQ(title(again)->getString(), "One Two Three");
    }
}

// A level file with one world "Math" of `count` levels named "L0" … and paths "p0" ….
std::string mathWorldOf(int count) {
    // The comma goes before each entry but the first, as JSON allows none after the last. A count
    // of 2 gives L0 with p0 and L1 with p1, and a count of 0 an empty but valid list.
    std::string levels;
    for (int i = 0; i < count; ++i) {
        if (i) levels += ", ";
        levels += "{\"name\": \"L" + std::to_string(i) + "\", \"path\": \"p" + std::to_string(i) + "\"}";
    }
    return "{\"worlds\": [{\"name\": \"Math\", \"description\": \"d\", \"levels\": [" + levels + "]}]}";
}

TEST_F(SelectLevelTest, WithTwoLevelsTheOtherOneAlwaysEndsOnTheRight) {
    overrideLevelFile(mathWorldOf(2));
    SelectLevelLayer* levels = open("Math");
    ASSERT_NE(levels, nullptr);
    const float W = Director::getInstance()->getWinSize().width;
    const auto& buttons = levels->getLevelButtons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_FLOAT_EQ(buttons[1]->getPosition().x, 0.3f * W);  // the last item starts on the left
    // With two levels the left and right neighbour are the same button. The centre goes 0, 1, 0, 1
    // through these turns, and 1 - centre is the index of the other one. It must end at 0.7 of the
    // width after turns in both directions, and just the centred button takes taps.
    for (bool right : {true, false, false}) {
        turn(levels, right);
        const int centre = levels->getCurrentIndex();
        EXPECT_FLOAT_EQ(buttons[centre]->getPosition().x, 0.5f * W);
        EXPECT_FLOAT_EQ(buttons[1 - centre]->getPosition().x, 0.7f * W);
        EXPECT_TRUE(buttons[centre]->isEnabled());
        EXPECT_FALSE(buttons[1 - centre]->isEnabled());
    }
}

TEST_F(SelectLevelTest, WithFourLevelsTheThirdWaitsAndTheLeavingOneHidesBehindTheCentre) {
    overrideLevelFile(mathWorldOf(4));
    SelectLevelLayer* levels = open("Math");
    ASSERT_NE(levels, nullptr);
    const float W = Director::getInstance()->getWinSize().width;
    const auto& buttons = levels->getLevelButtons();
    ASSERT_EQ(buttons.size(), 4u);
    // At the start level 0 is centred, level 3 stands on the left, and level 2 waits unseen at the
    // centre with opacity 0.
    EXPECT_FLOAT_EQ(buttons[3]->getPosition().x, 0.3f * W);
    EXPECT_FLOAT_EQ(buttons[2]->getPosition().x, 0.5f * W);
    EXPECT_EQ(buttons[2]->getOpacity(), 0);
    // The turn moves everything one place to the left: 1 to the centre, 0 to the left side, 2 out
    // of hiding to the right side, and 3 from the left side to behind the centre, where it becomes
    // invisible.
    turn(levels, true);
    EXPECT_FLOAT_EQ(buttons[3]->getPosition().x, 0.5f * W);
    EXPECT_EQ(buttons[3]->getOpacity(), 0);
    EXPECT_FLOAT_EQ(buttons[2]->getPosition().x, 0.7f * W);
    EXPECT_EQ(buttons[2]->getOpacity(), 100);
    EXPECT_FLOAT_EQ(buttons[0]->getPosition().x, 0.3f * W);
    EXPECT_EQ(title(levels)->getString(), "L1");
}

// The levels of a world are the object entries of the first world of its name, as the level
// scene reads them: later worlds of the same name and entries that are no objects add nothing.
TEST_F(SelectLevelTest, OnlyObjectLevelsOfTheFirstWorldOfTheNameAreListed) {
    // The string is skipped, "math" differs in case, and the first "Math" gives A and B without
    // the 7. The later "Math" worlds must neither add C nor upset the reading with a `levels` that
    // is no list.
    overrideLevelFile(R"({"worlds": [
        "not a world",
        {"name": "math", "description": "b", "levels": [{"name": "lower", "path": "p9"}]},
        {"name": "Math", "description": "a", "levels": [{"name": "A", "path": "p1"}, 7, {"name": "B", "path": "p2"}]},
        {"name": "Math", "description": "c", "levels": "none"},
        {"name": "Math", "description": "d", "levels": [{"name": "C", "path": "p3"}]}]})");
    SelectLevelLayer* levels = open("Math");
    ASSERT_NE(levels, nullptr);
    std::vector<std::string> names;
    for (const LevelInfo& level : levels->getLevels()) names.push_back(level.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
    // B is third in the file but second in the list. Its path has to move up together with its
    // name.
    EXPECT_EQ(levels->getLevels()[1].path, "p2");
}

// The level picked in the selection is the level the scene plays, also when the world's list
// holds entries that are no levels: the second listed level opens with its own track.
TEST_F(SelectLevelTest, TheListedLevelIsTheLevelThatIsPlayed) {
    // Real shipped levels are used because the level scene has to load the track that the path
    // names. `math` points into this document, so the document must live as long as the pointer is
    // used.
    rapidjson::Document shipped;
    const std::string text = shippedLevelFile();
    shipped.Parse(text.c_str(), text.size());
    ASSERT_TRUE(shipped.IsObject());
    const rapidjson::Value* math = nullptr;
    for (const rapidjson::Value& world : shipped["worlds"].GetArray()) {
        if (!math && world.IsObject() && world["name"] == "Math") math = &world;
    }
    ASSERT_NE(math, nullptr);
    ASSERT_GE((*math)["levels"].Size(), 3u);
    // Turns a shipped level back into JSON text, so it can be pasted unchanged into the made-up
    // file.
    auto json = [](const rapidjson::Value& value) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        value.Accept(writer);
        return std::string(buffer.GetString(), buffer.GetSize());
    };
    const rapidjson::Value& levelList = (*math)["levels"];
    // The first world holds 7, level 0, a string and level 1; a second "Math" holds level 2. The
    // second listed level is thus the fourth raw entry. A scene that counted raw entries would
    // open level 0 for index 1, and the track's name would give it away.
    overrideLevelFile(R"({"worlds": [{"name": "Math", "description": "a", "levels": [7, )" + json(levelList[0]) +
                      R"(, "no level", )" + json(levelList[1]) + R"(]}, {"name": "Math", "description": "b", "levels": [)" +
                      json(levelList[2]) + "]}]}");
    GameManager::getInstance()->setGameMode(GameModeSingle);
    SelectLevelLayer* levels = open("Math");
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ(levels->getLevels().size(), 2u);
    turn(levels, true);
    GameScene* level = playInto(item(levels, SelectLevelLayer::kPlayButtonName));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(GameManager::getInstance()->getLevel(), 1);
    // The track may appear some frames after the level scene has recorded its world, so the test
    // gives it up to 60 more.
    ASSERT_TRUE(frames.runUntil(
        [&] {
            return !engine::NodeFinder::findAll(level, [](Node* n) { return dynamic_cast<Track*>(n) != nullptr; })
                        .empty();
        },
        60));
    const auto tracks = engine::NodeFinder::findAll(level, [](Node* n) { return dynamic_cast<Track*>(n) != nullptr; });
    ASSERT_EQ(tracks.size(), 1u);
    // The cast needs no check, since the search above kept nothing but Track nodes.
    EXPECT_EQ(static_cast<Track*>(tracks[0])->getTrackName(), levelList[1]["path"].GetString());
}

TEST_F(SelectLevelTest, ASingleLevelIsCentredAndPlayableWithoutArrows) {
    overrideLevelFile(mathWorldOf(1));
    SelectLevelLayer* levels = open("Math");
    ASSERT_NE(levels, nullptr);
    const float W = Director::getInstance()->getWinSize().width;
    ASSERT_EQ(levels->getLevelButtons().size(), 1u);
    MenuItem* only = levels->getLevelButtons()[0];
    EXPECT_FLOAT_EQ(only->getPosition().x, 0.5f * W);
    EXPECT_TRUE(only->isEnabled());
    EXPECT_EQ(levels->getCurrentIndex(), 0);
    // The arrows are hidden through their parent, so the test asks the parent and not the arrow
    // itself.
    EXPECT_FALSE(item(levels, SelectLevelLayer::kRightArrowName)->getParent()->isVisible());
    // Called directly, as hidden arrows cannot be tapped. With one level there is nowhere to turn
    // to, and input must still be on afterwards, or the popup would take no more taps.
    levels->moveButtons(true, true);
    frames.advance(0.5f);
    EXPECT_EQ(levels->getCurrentIndex(), 0);
    EXPECT_TRUE(levels->isInputEnabled());
    EXPECT_EQ(title(levels)->getString(), "L0");
}

TEST_F(SelectLevelTest, AWorldWithoutPicturesStillListsEveryLevel) {
    overrideLevelFile(R"({"worlds": [{"name": "Nowhere", "description": "n",
        "levels": [{"name": "A", "path": "a"}, {"name": "B", "path": "b"}]}]})");
    // Capturing starts before open(), because the message is logged while the popup is being set
    // up. It shows the world's name in lower case, "nowhere" for "Nowhere".
    engine::LogCapture logs;
    SelectLevelLayer* levels = open("Nowhere");
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->getLevels().size(), 2u);
    EXPECT_EQ(levels->getLevelButtons().size(), 2u);
    EXPECT_TRUE(logs.contains("SelectLevelLayer: no picture for the world \"nowhere\""));
}

TEST_F(SelectLevelTest, ALongLevelNameShrinksToStayOnTheScreenAndAShortOneShowsFullSize) {
    overrideLevelFile(R"({"worlds": [{"name": "Math", "description": "m", "levels": [
        {"name": "A Very Long Level Name That Runs Past Both Edges", "path": "track_01"},
        {"name": "Short", "path": "track_02"}]}]})");
    SelectLevelLayer* levels = open("Math");
    ASSERT_NE(levels, nullptr);
    const float width = Director::getInstance()->getVisibleSize().width;
    // The names must stand in the order of the file, since the turn at the end of each pass brings
    // up the next level.
    for (const char* name : {"A Very Long Level Name That Runs Past Both Edges", "Short"}) {
        SCOPED_TRACE(name);
        Label* shown = title(levels);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->getString(), name);
        const engine::Rect box = shown->getBoundingBox();
        EXPECT_GE(box.getMinX(), 0.f);
        EXPECT_LE(box.getMaxX(), width);
        // The title may fill a fixed share of the visible width. The extra half point allows for
        // rounding in the scaled size.
        EXPECT_LE(box.size.width, SelectLevelLayer::kTitleWidthShare * width + 0.5f);
        // The short name comes right after the long one, so full size here also shows that the
        // earlier shrinking does not carry over.
        if (std::string(name) == "Short") {
            EXPECT_FLOAT_EQ(shown->getScale(), 1.f) << "a short name is not shrunk";
        }
        turn(levels, true);
    }
}

}  // namespace
}  // namespace selecttest
