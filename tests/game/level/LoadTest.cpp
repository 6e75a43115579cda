#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "GameManager.h"
#include "Helpers/Physics/MyPhysicsBody.h"
#include "Helpers/Physics/PhysicsBodySprite.h"
#include "Items/Coin.h"
#include "Items/Hole.h"
#include "Items/Static.h"
#include "Items/Track.h"
#include "LevelTestSupport.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/MessageBox.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

using namespace engine;
using namespace leveltest;

namespace {

// Parsed apart from the game's own loader, so expectations come from the file and not from the
// code under test. Values taken from the document point into it, so the caller keeps it alive
// while using them.
rapidjson::Document shippedLevelFile() {
    std::ifstream in(std::string(PENNIVO_RESOURCE_DIR) + "/LevelsConfig.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    return doc;
}

// Returns a reference into `doc`. The world name is matched exactly, and `level` is a zero-based
// index that must exist in that world.
const rapidjson::Value& shippedLevel(const rapidjson::Document& doc, const char* world, int level) {
    for (const auto& entry : doc["worlds"].GetArray()) {
        if (std::string(entry["name"].GetString()) == world)
            return entry["levels"][static_cast<unsigned>(level)];
    }
    // This marks the test as failed but does not leave the function, so some valid reference still
    // has to be returned.
    ADD_FAILURE() << "no world " << world;
    return doc["worlds"][0]["levels"][0];
}

class LoadTest : public LevelTest {
protected:
    /// The level shows nothing to play and takes no shot, however it is touched.
    void expectNoPlay() {
        EXPECT_TRUE(access->coins().empty());
        EXPECT_TRUE(access->items().empty());
        EXPECT_EQ(access->track(), nullptr);
        EXPECT_EQ(access->hole(), nullptr);
        // The intro still runs over the empty level.
        ASSERT_TRUE(frames.runUntil([this] { return !access->zooming(); }, 200));
        const Vec2 centre(192.f, 256.f);
        // One finger drags 150 points straight down, the gesture that would pull a coin or pan the
        // view.
        input.touchBegin(1, InputInjector::framePixelFor(centre));
        input.touchMove(1, InputInjector::framePixelFor(centre + Vec2(0.f, -150.f)));
        input.touchEnd(1);
        // Two fingers start 100 points apart and end 150 apart, a pinch that spreads by a factor
        // of 1.5.
        input.touchBegin(1, InputInjector::framePixelFor(centre));
        input.touchBegin(2, InputInjector::framePixelFor(centre + Vec2(100.f, 0.f)));
        input.touchMove(2, InputInjector::framePixelFor(centre + Vec2(150.f, 0.f)));
        input.touchEnd(2);
        input.touchEnd(1);
        // Sixty frames are one second of game time, so a reaction that comes some frames after the
        // touch is caught too.
        frames.step(60);
        EXPECT_EQ(access->moves(), 0);
        EXPECT_EQ(access->shotCoin(), nullptr);
    }
};

// The level's objects stand where the file's fractions of the track put them, the bodies are
// built only once the intro has zoomed to 1.0, and the coins' mean ends at the screen centre.
/// The item groups of the level file in the order the scene places them, with the kind each makes.
struct ItemGroup {
    const char* name;
    int type;
};
const ItemGroup kItemGroups[] = {{"bouncy", PhysicsBodySprite::kTypeBounce},   {"sticky", PhysicsBodySprite::kTypeSticky},
                                 {"slippery", PhysicsBodySprite::kTypeSlippery}, {"static", PhysicsBodySprite::kTypeStatic},
                                 {"attract", PhysicsBodySprite::kTypeAttract},  {"collect", PhysicsBodySprite::kTypeCollect}};

/// The index of the shipped Math level that holds the most kinds of items (the first of them).
int richestMathLevel(const rapidjson::Document& doc) {
    for (const auto& entry : doc["worlds"].GetArray()) {
        if (std::string(entry["name"].GetString()) != "Math") continue;
        int best = 0;
        size_t kinds = 0;
        for (rapidjson::SizeType i = 0; i < entry["levels"].Size(); ++i) {
            const rapidjson::Value& level = entry["levels"][i];
            size_t n = level.HasMember("items") ? level["items"].MemberCount() : 0;
            if (n > kinds) {
                kinds = n;
                best = static_cast<int>(i);
            }
        }
        return best;
    }
    return 0;
}

TEST_F(LoadTest, TheLevelIsPlacedByTheFileAndZoomedIn) {
    // The shipped Math level with the most kinds of items, among them the world's static item.
    const rapidjson::Document doc = shippedLevelFile();
    const int kLevel = richestMathLevel(doc);
    ASSERT_NE(open("Math", kLevel), nullptr);
    frames.step(1);
    ASSERT_NE(access->track(), nullptr);
    EXPECT_FLOAT_EQ(access->gameLayer()->getScale(), 0.3f);
    EXPECT_FALSE(access->track()->hasPhysics());
    EXPECT_TRUE(access->coins()[0]->getBody()->getShapes().empty());

    const rapidjson::Value& level = shippedLevel(doc, "Math", kLevel);
    const Size track = access->track()->getContentSize();
    ASSERT_EQ(access->coins().size(), 3u);
    for (unsigned i = 0; i < 3; ++i) {
        const Vec2 expected(static_cast<float>(level["coins"][i]["positionX"].GetDouble() * track.width),
                            static_cast<float>(level["coins"][i]["positionY"].GetDouble() * track.height));
        EXPECT_NEAR(access->coins()[i]->getPosition().x, expected.x, 1e-3f) << "coin " << i;
        EXPECT_NEAR(access->coins()[i]->getPosition().y, expected.y, 1e-3f) << "coin " << i;
    }
    const Vec2 button = access->hole()->getParent()->getPosition();
    EXPECT_NEAR(button.x, level["hole"]["positionX"].GetDouble() * track.width, 1e-3);
    EXPECT_NEAR(button.y, level["hole"]["positionY"].GetDouble() * track.height, 1e-3);
    EXPECT_EQ(access->par(), level["par"].GetInt());
    EXPECT_EQ(access->levelCount(), 10);
    EXPECT_EQ(GameManager::getInstance()->getWorld(), "Math");
    EXPECT_EQ(GameManager::getInstance()->getLevel(), kLevel);

    // The items in the scene's order of kinds (bouncy, sticky, slippery, static, attract,
    // collect), each where the file puts it; static items carry their name. Depth: flat items
    // (sticky, slippery) lie at 100, the others and the coins by their height on the track.
    size_t placed = 0, statics = 0, flat = 0;
    for (const ItemGroup& group : kItemGroups) {
        if (!level["items"].HasMember(group.name)) continue;
        for (const auto& item : level["items"][group.name].GetArray()) {
            SCOPED_TRACE(std::string(group.name) + " " + std::to_string(placed));
            ASSERT_LT(placed, access->items().size());
            PhysicsBodySprite* made = access->items()[placed++];
            EXPECT_EQ(made->getType(), group.type);
            EXPECT_NEAR(made->getPosition().x, item["positionX"].GetDouble() * track.width, 1e-3);
            const double y = item["positionY"].GetDouble() * track.height;
            if (group.type == PhysicsBodySprite::kTypeCollect) {
                // A star bobs up to 10 points above its place from the start.
                EXPECT_GE(made->getPosition().y, y - 1e-3);
                EXPECT_LE(made->getPosition().y, y + 10.0 + 1e-3);
            } else {
                EXPECT_NEAR(made->getPosition().y, y, 1e-3);
            }
            if (group.type == PhysicsBodySprite::kTypeStatic) {
                EXPECT_EQ(made->getName(), item["name"].GetString());
                ++statics;
            }
            if (group.type == PhysicsBodySprite::kTypeSticky || group.type == PhysicsBodySprite::kTypeSlippery) {
                EXPECT_EQ(made->getLocalZOrder(), 100);
                ++flat;
            }
        }
    }
    EXPECT_EQ(placed, access->items().size());
    EXPECT_GT(statics, 0u) << "the chosen level holds a static item";
    EXPECT_GT(flat, 0u) << "the chosen level holds a flat item";
    for (Coin* coin : access->coins()) {
        // The height is taken in whole points.
        const float r =
            std::min(static_cast<float>(static_cast<int>(coin->getPosition().y)) / track.height, 1.f);
        EXPECT_EQ(coin->getLocalZOrder(), static_cast<int>((1.f - r) * 500.f + 200.f));
    }
    EXPECT_EQ(scene->getZOrderForYPosition(0), 700);
    EXPECT_EQ(scene->getZOrderForYPosition(static_cast<int>(track.height) + 50), 200);
    EXPECT_GT(scene->getZOrderForYPosition(-20), 700);

    ASSERT_TRUE(playUntilReady());
    EXPECT_FLOAT_EQ(access->gameLayer()->getScale(), 1.f);
    EXPECT_TRUE(access->track()->hasPhysics());
    EXPECT_FALSE(access->coins()[0]->getBody()->getShapes().empty());
    const Vec2 mean = scene->getCenterCoinPoint();
    EXPECT_NEAR(mean.x, 192.f, 1.f);
    EXPECT_NEAR(mean.y, 256.f, 1.f);
    EXPECT_TRUE(scene->getCoinsAreVisisble());
}

TEST_F(LoadTest, TheLevelsEffectsArePreloadedOnceAndUnloadedOnExit) {
    ASSERT_NE(openReady("tutorial", 0), nullptr);
    // Counts recorded calls by name alone, whatever their path, so a second preload of the same
    // effect would raise the number.
    auto count = [this](const char* call) {
        return std::count_if(audio->calls().begin(), audio->calls().end(),
                             [call](const AudioCall& c) { return c.name == call; });
    };
    EXPECT_EQ(count("preloadEffect"), 16);
    // Replacing the scene makes the level exit; the frames after it let the director carry out the
    // change before the unloads are counted.
    Director::getInstance()->replaceScene(Scene::create());
    frames.step(2);
    EXPECT_EQ(count("unloadEffect"), 16);
}

// Levels that cannot be played never start: nothing is placed and no touch takes a shot.
TEST_F(LoadTest, ALevelThatIsNotFoundIsNotPlayed) {
    struct Case {
        const char* world;
        int level;
    };
    // An unknown world, a name that differs only in case, the index just past the ten Math levels,
    // and a negative index.
    for (const Case& c : {Case{"Nowhere", 0}, Case{"math", 0}, Case{"Math", 10}, Case{"Math", -1}}) {
        SCOPED_TRACE(std::string(c.world) + " " + std::to_string(c.level));
        // Each case gets its own engine, so nothing left by the case before can pass for a result
        // of this one.
        restart();
        ASSERT_NE(open(c.world, c.level), nullptr);
        frames.step(1);
        EXPECT_TRUE(shownMessageBoxes().empty()) << "a missing level shows no message";
        expectNoPlay();
    }
}

TEST_F(LoadTest, ALevelFileThatDoesNotParseShowsTheError) {
    // A document cut off inside an array, and an empty file.
    for (const char* text : {"{\"worlds\": [", ""}) {
        SCOPED_TRACE(text);
        restart();
        // Has to stand between `restart`, which replaces the temporary folder, and `open`, which
        // reads the file.
        useLevelFile(text);
        ASSERT_NE(open("Math", 0), nullptr);
        frames.step(1);
        const auto shown = shownMessageBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, "Error");
        EXPECT_EQ(shown[0].second, "Error parsing file");
        expectNoPlay();
    }
}

// A JSON object with just a position, used for the goal button as well as for coins. Both numbers
// are fractions of the track and are written with six decimals, so 0.5 becomes 0.500000.
std::string coin(float x, float y) {
    return "{\"positionX\": " + std::to_string(x) + ", \"positionY\": " + std::to_string(y) + "}";
}

// A file with the single world "Math" and one level at index 0, so tests open it as ("Math", 0).
// `coins` is the inside of the array, already separated by commas. Without a button the "hole" key
// is left out entirely, not set to null.
std::string level(const std::string& path, const std::string& coins, bool withButton = true) {
    return "{\"worlds\": [{\"name\": \"Math\", \"levels\": [{\"name\": \"T\", \"path\": \"" + path +
           "\", \"par\": 2, " + (withButton ? "\"hole\": " + coin(0.5f, 0.74f) + ", " : std::string()) +
           "\"items\": {\"static\": [{\"name\": \"can\", \"number\": 1, \"positionX\": 0.2, \"positionY\": "
           "0.8}]}, "
           "\"coins\": [" +
           coins + "]}]}]}";
}

TEST_F(LoadTest, ALevelWithoutThreeCoinsOrTrackIsNotPlayed) {
    const std::string two = coin(0.5f, 0.17f) + ", " + coin(0.34f, 0.36f);
    const std::string three = two + ", " + coin(0.66f, 0.36f);
    const std::string four = three + ", " + coin(0.5f, 0.5f);
    struct Case {
        const char* label;
        std::string file;
    };
    // Each case breaks one condition only: the first two have a valid track with a wrong number of
    // coins, the last two have three coins but no usable track.
    const Case cases[] = {
        {"two coins", level("track_01", two)},
        {"four coins", level("track_01", four)},
        {"no track picture", level("track_99", three)},
        {"no path",
         "{\"worlds\": [{\"name\": \"Math\", \"levels\": [{\"par\": 2, \"coins\": [" + three + "]}]}]}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        restart();
        useLevelFile(c.file);
        // The capture starts before `open`, since the reason is logged while the level loads.
        LogCapture log;
        ASSERT_NE(open("Math", 0), nullptr);
        frames.step(1);
        EXPECT_TRUE(shownMessageBoxes().empty());
        expectNoPlay();
        EXPECT_TRUE(log.contains("GameScene: ")) << "the reason is logged";
    }
}

// A level without a button plays (it just cannot be won).
TEST_F(LoadTest, ALevelWithoutAButtonPlaysWithoutCrashing) {
    useLevelFile(level(
        "track_01", coin(0.5f, 0.17f) + ", " + coin(0.3427f, 0.358f) + ", " + coin(0.6573f, 0.358f), false));
    ASSERT_NE(openReady("Math", 0), nullptr);
    EXPECT_EQ(access->hole(), nullptr);
    ASSERT_EQ(access->coins().size(), 3u);
    shoot(Shot{0, Vec2(0.f, 1.f), 1.f});
    ASSERT_TRUE(playUntilDecided());
    // The shot passes and the level is not won, so play returns to the ready state for another
    // shot.
    EXPECT_TRUE(access->passed());
    EXPECT_FALSE(access->finished());
    EXPECT_TRUE(playUntilReady());
}

// "zOrderOffset" counts only when written as a floating-point number.
TEST_F(LoadTest, TheDepthOffsetIsTakenOnlyAsAFloatingPointNumber) {
    const std::string three = coin(0.5f, 0.17f) + ", " + coin(0.34f, 0.36f) + ", " + coin(0.66f, 0.36f);
    // The two items differ in side and in how the offset is written, 1 against 1.0. JSON parsing
    // keeps the first as an integer and the second as a double, and only the double is taken.
    const std::string file =
        "{\"worlds\": [{\"name\": \"Math\", \"levels\": [{\"name\": \"T\", \"path\": \"track_01\", "
        "\"par\": 2, \"items\": {\"static\": ["
        "{\"name\": \"can\", \"number\": 1, \"positionX\": 0.2, \"positionY\": 0.8, \"zOrderOffset\": 1},"
        "{\"name\": \"can\", \"number\": 1, \"positionX\": 0.8, \"positionY\": 0.8, \"zOrderOffset\": "
        "1.0}]}, "
        "\"coins\": [" +
        three + "]}]}]}";
    useLevelFile(file);
    ASSERT_NE(open("Math", 0), nullptr);
    frames.step(1);
    ASSERT_EQ(access->items().size(), 2u);
    // Items keep their order in the file, so index 0 is the one with the integer.
    EXPECT_FLOAT_EQ(access->items()[0]->getZOrderYOffset(), 0.f);
    EXPECT_FLOAT_EQ(access->items()[1]->getZOrderYOffset(), 1.f);
}

// A number far off the track is a broken file, not a place: the entry that holds it is
// refused when the level is read (one log line each) and the rest of the level is placed and
// played. Such a y could not even be turned into a depth order.
TEST_F(LoadTest, APlaceOrDepthOffsetFarOffTheTrackIsRefusedAndTheRestPlaced) {
    struct Case {
        const char* label;
        std::string hole;    // the "hole" object
        std::string items;   // the "items" object
        std::string extraCoin;
        bool hasHole;
        float offset;  // depth offset of the placed can
        bool refused;  // something was refused (and logged)
    };
    const std::string can = "{\"name\": \"can\", \"number\": 1, \"positionX\": 0.2, \"positionY\": 0.8}";
    const Case cases[] = {
        {"a coin far above", coin(0.5f, 0.74f), "{\"static\": [" + can + "]}",
         "{\"positionX\": 0.5, \"positionY\": 66666632}", true, 0.f, true},
        {"a coin far to the left", coin(0.5f, 0.74f), "{\"static\": [" + can + "]}",
         "{\"positionX\": -1e300, \"positionY\": 0.5}", true, 0.f, true},
        {"the button far below", "{\"positionX\": 0.5, \"positionY\": -4.5e10}", "{\"static\": [" + can + "]}", "",
         false, 0.f, true},
        {"a star and a gum far off",
         coin(0.5f, 0.74f),
         "{\"collect\": [{\"name\": \"star\", \"positionX\": 0.5, \"positionY\": 1e10}], "
         "\"sticky\": [{\"name\": \"gum\", \"number\": 1, \"positionX\": 11, \"positionY\": 0.5}], "
         "\"static\": [" + can + "]}",
         "", true, 0.f, true},
        {"a depth offset of 1e30",
         coin(0.5f, 0.74f),
         "{\"static\": [{\"name\": \"can\", \"number\": 1, \"positionX\": 0.2, \"positionY\": 0.8, "
         "\"zOrderOffset\": 1e30}]}",
         "", true, 0.f, true},
        {"a depth offset of -0.5 is kept",
         coin(0.5f, 0.74f),
         "{\"static\": [{\"name\": \"can\", \"number\": 1, \"positionX\": 0.2, \"positionY\": 0.8, "
         "\"zOrderOffset\": -0.5}]}",
         "", true, -0.5f, false},
    };
    const std::string three = coin(0.5f, 0.17f) + ", " + coin(0.3427f, 0.358f) + ", " + coin(0.6573f, 0.358f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        restart();
        useLevelFile("{\"worlds\": [{\"name\": \"Math\", \"levels\": [{\"name\": \"T\", \"path\": \"track_01\", "
                     "\"par\": 2, \"hole\": " + c.hole + ", \"items\": " + c.items + ", \"coins\": [" + three +
                     (c.extraCoin.empty() ? "" : ", " + c.extraCoin) + "]}]}]}");
        LogCapture log;
        ASSERT_NE(openReady("Math", 0), nullptr);
        EXPECT_EQ(access->coins().size(), 3u);
        // Only the can stands.
        ASSERT_EQ(access->items().size(), 1u);
        EXPECT_FLOAT_EQ(access->items()[0]->getZOrderYOffset(), c.offset);
        EXPECT_EQ(access->hole() != nullptr, c.hasHole);
        const bool refused = log.contains("is not placed") || log.contains("depth offset");
        EXPECT_EQ(refused, c.refused) << "each refusal is logged";
        // The rest plays: a shot is taken and decided.
        shoot(Shot{0, Vec2(0.f, 1.f), 1.f});
        EXPECT_TRUE(playUntilDecided());
        EXPECT_EQ(access->moves(), 1);
    }
}

}  // namespace
