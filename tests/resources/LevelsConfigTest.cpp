// The level file: every world and level field the game reads is present
// with the right type, three coins a level, and every obstacle kind in use.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ResourceLocator.h"
#include "ResourceTestSupport.h"

using namespace restest;

namespace {

// Looks for the member before indexing, because rapidjson asserts on a missing key. A missing
// field or a wrong type therefore gives a failed check with the test still running. Integers and
// floating-point values both pass.
bool isNumber(const rapidjson::Value& v, const char* key) {
    return v.IsObject() && v.HasMember(key) && v[key].IsNumber();
}

// An empty string counts as missing, so callers may read the first character of a string that
// passed.
bool isString(const rapidjson::Value& v, const char* key) {
    return v.IsObject() && v.HasMember(key) && v[key].IsString() && v[key].GetStringLength() > 0;
}

// The names the level scene makes an object for, by group.
const std::map<std::string, std::set<std::string>>& knownNames() {
    // Built on the first call and shared by later ones. A name is valid only within its own group:
    // "gum" passes under "sticky" but fails under "bouncy".
    static const std::map<std::string, std::set<std::string>> names = {
        {"bouncy", {"eraser"}},
        {"sticky", {"petridish", "gum", "clay", "tape"}},
        {"slippery", {"water", "paint"}},
        {"static", {"can", "paint_tube", "testtube"}},  // any name works; these have sounds
        {"attract", {"magnet"}},
        {"collect", {"star"}},
    };
    return names;
}

// Parses the level file afresh for each test. A fatal failure in SetUp() keeps the test body from
// running, so the tests can index doc_["worlds"] without checking it again.
class LevelFile : public ::testing::Test {
protected:
    void SetUp() override {
        ResourceLocator locator(resourceRoot(), resolutionSets()[0].folder);
        std::string error;
        ASSERT_TRUE(parseJson(locator.read("LevelsConfig.json"), doc_, &error)) << error;
        ASSERT_TRUE(doc_.IsObject() && doc_.HasMember("worlds") && doc_["worlds"].IsArray());
        ASSERT_FALSE(doc_["worlds"].Empty());
    }

    // Returns the first world whose name matches exactly, case included, or nullptr. The pointer
    // leads into doc_ and is valid only as long as the document is unchanged.
    const rapidjson::Value* world(const char* name) const {
        for (const auto& w : doc_["worlds"].GetArray()) {
            if (w.IsObject() && w.HasMember("name") && w["name"].IsString() && std::string(w["name"].GetString()) == name)
                return &w;
        }
        return nullptr;
    }

    rapidjson::Document doc_;
};

}  // namespace

TEST_F(LevelFile, EveryWorldAndLevelFieldIsPresent) {
    std::set<std::string> worldNames;
    for (const auto& w : doc_["worlds"].GetArray()) {
        // Fields that later lines index are checked with ASSERT, which ends the test when they are
        // absent. The other checks use EXPECT, so one run can report several faults.
        ASSERT_TRUE(w.IsObject());
        ASSERT_TRUE(isString(w, "name"));
        const std::string name = w["name"].GetString();
        SCOPED_TRACE(name);
        // insert() reports false in second when the name is already in the set, which exposes a
        // duplicate.
        EXPECT_TRUE(worldNames.insert(name).second) << "only the first world of a name is ever found";
        EXPECT_TRUE(isString(w, "description"));
        if (w.HasMember("product_type")) {
            EXPECT_TRUE(isString(w, "product_type"));
        }
        // The world selection capitalises the first letter and compares exactly.
        if (name != "tutorial") {
            EXPECT_TRUE(name[0] >= 'A' && name[0] <= 'Z');
        }
        ASSERT_TRUE(w.HasMember("levels") && w["levels"].IsArray());
        ASSERT_FALSE(w["levels"].Empty());
        // Declared inside the world loop, so a path has to be unique within its world only.
        std::set<std::string> paths;
        for (const auto& level : w["levels"].GetArray()) {
            ASSERT_TRUE(level.IsObject());
            ASSERT_TRUE(isString(level, "name"));
            SCOPED_TRACE(level["name"].GetString());
            ASSERT_TRUE(isString(level, "path"));
            EXPECT_TRUE(paths.insert(level["path"].GetString()).second) << "two levels share a track";
            ASSERT_TRUE(level.HasMember("par") && level["par"].IsInt());
            EXPECT_GE(level["par"].GetInt(), 1);
            ASSERT_TRUE(level.HasMember("hole") && level["hole"].IsObject());
            EXPECT_TRUE(isNumber(level["hole"], "positionX") && isNumber(level["hole"], "positionY"));
            ASSERT_TRUE(level.HasMember("coins") && level["coins"].IsArray());
            ASSERT_EQ(level["coins"].Size(), 3u) << "the shot coin must pass between the other two";
            for (const auto& coin : level["coins"].GetArray()) {
                EXPECT_TRUE(isNumber(coin, "positionX") && isNumber(coin, "positionY"));
            }
            // A level without obstacles may leave "items" out altogether.
            if (!level.HasMember("items"))
                continue;
            ASSERT_TRUE(level["items"].IsObject());
            for (const auto& group : level["items"].GetObject()) {
                const std::string g = group.name.GetString();
                // Must be fatal: the at(g) call further down throws for a group that is not in the
                // table.
                ASSERT_TRUE(knownNames().count(g)) << "unknown group " << g;
                ASSERT_TRUE(group.value.IsArray());
                for (const auto& item : group.value.GetArray()) {
                    ASSERT_TRUE(item.IsObject());
                    ASSERT_TRUE(isString(item, "name"));
                    EXPECT_TRUE(knownNames().at(g).count(item["name"].GetString()))
                        << item["name"].GetString() << " places nothing in " << g;
                    EXPECT_TRUE(isNumber(item, "positionX") && isNumber(item, "positionY"));
                    // Collected items need no "number"; in every other group it must be an integer
                    // of at least 1.
                    if (g != "collect") {
                        ASSERT_TRUE(item.HasMember("number") && item["number"].IsInt());
                        EXPECT_GE(item["number"].GetInt(), 1);
                    }
                    // The offset is optional. rapidjson keeps 2 as an integer and 2.0 as a double,
                    // so only the second form passes the type check below.
                    if (item.HasMember("zOrderOffset")) {
                        EXPECT_TRUE(g == "static" || g == "collect") << "the offset is read only for these";
                        // Read only when written as a floating-point number.
                        EXPECT_TRUE(item["zOrderOffset"].IsDouble());
                    }
                }
            }
        }
    }
}

TEST_F(LevelFile, WorldsAreTheTutorialAndThreeListedClasses) {
    const rapidjson::Value* tutorial = world("tutorial");
    ASSERT_NE(tutorial, nullptr);
    // The first start plays level index 0 of "tutorial".
    EXPECT_EQ((*tutorial)["levels"].Size(), 1u);

    struct Listed {
        const char* name;
        const char* product;  // nullptr: free
    };
    // The product decides which branch is checked: "Science" must carry exactly "class_science",
    // while "Math" has a null product and must not have the field at all, not even an empty one.
    for (const Listed& l : {Listed{"Math", nullptr}, Listed{"Science", "class_science"}, Listed{"Art", "class_art"}}) {
        SCOPED_TRACE(l.name);
        const rapidjson::Value* w = world(l.name);
        ASSERT_NE(w, nullptr);
        EXPECT_GE((*w)["levels"].Size(), 6u);
        if (l.product) {
            ASSERT_TRUE(w->HasMember("product_type"));
            EXPECT_STREQ((*w)["product_type"].GetString(), l.product);
        } else {
            EXPECT_FALSE(w->HasMember("product_type"));
        }
    }
}

// Gathers names over all worlds and levels, so a kind passes if a single level uses it. Fields are
// read directly, on the assumption that the file has the shape EveryWorldAndLevelFieldIsPresent
// checks.
TEST_F(LevelFile, EveryObstacleKindIsUsed) {
    std::set<std::string> names;
    std::set<int> magnetOrientations;
    for (const auto& w : doc_["worlds"].GetArray()) {
        for (const auto& level : w["levels"].GetArray()) {
            if (!level.HasMember("items"))
                continue;
            for (const auto& group : level["items"].GetObject()) {
                for (const auto& item : group.value.GetArray()) {
                    names.insert(item["name"].GetString());
                    if (std::string(item["name"].GetString()) == "magnet")
                        magnetOrientations.insert(item["number"].GetInt());
                }
            }
        }
    }
    for (const char* kind : {"eraser", "paint", "water", "gum", "clay", "tape", "petridish", "can", "testtube",
                             "paint_tube", "magnet", "star"})
        EXPECT_TRUE(names.count(kind)) << kind;
    // Compares whole sets: a magnet orientation that no level uses fails, and so does a number
    // outside 1 to 5. The loop above only looks for missing kinds and ignores extra names.
    EXPECT_EQ(magnetOrientations, (std::set<int>{1, 2, 3, 4, 5}));
}

TEST_F(LevelFile, PositionsLieOnTheTrack) {
    for (const auto& w : doc_["worlds"].GetArray()) {
        for (const auto& level : w["levels"].GetArray()) {
            SCOPED_TRACE(level["name"].GetString());
            // Gathers the hole, the coins and the items as pointers into doc_, so that one loop
            // can apply the same rule to all of them without copying values.
            std::vector<const rapidjson::Value*> placed = {&level["hole"]};
            for (const auto& c : level["coins"].GetArray())
                placed.push_back(&c);
            if (level.HasMember("items")) {
                for (const auto& group : level["items"].GetObject()) {
                    for (const auto& item : group.value.GetArray())
                        placed.push_back(&item);
                }
            }
            for (const rapidjson::Value* v : placed) {
                const double x = (*v)["positionX"].GetDouble(), y = (*v)["positionY"].GetDouble();
                // Coordinates are fractions, and the bounds are strict: 0.5 passes, while 0 and 1,
                // exactly on the edge, fail.
                EXPECT_TRUE(x > 0 && x < 1 && y > 0 && y < 1) << x << ", " << y;
            }
        }
    }
}
