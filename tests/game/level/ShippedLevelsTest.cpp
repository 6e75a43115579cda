/*
 * Plays stored winning shots through the actual level and checks that they still win with the
 * stored stars and the score their count earns. The shots come from LevelsSolutions.json and the
 * levels from LevelsConfig.json; the two are matched by world and index, then confirmed by level
 * name. The replay reports its outcome as text, empty for a win, so one routine serves both the
 * tests that expect success and the one that moves the button and expects failure. A further test
 * looks the other way, for stored runs that match no shipped level.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <fstream>
#include <sstream>

#include "LevelTestSupport.h"
#include "engine/base/Log.h"

using namespace engine;
using namespace leveltest;

namespace {

/// The winning shots the level solver stored for one level.
struct StoredSolution {
    std::string world;
    // Zero-based place within the world, so reordering the levels makes it point at another one;
    // the name below is what reveals that.
    int level = 0;
    std::string name;
    int stars = 0;
    std::vector<Shot> shots;
};

const char* kSolutionsFile = "LevelsSolutions.json";
const char* kRegenerate = "regenerate them with: build/tools/solver/pennivo_solver --write Resources/LevelsSolutions.json";

// A file that cannot be opened yields an empty string, which the JSON parser then reports as a
// parse error.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns an empty list when the file is missing, malformed or has no "levels" array, so callers
// fail on a missing solution instead of on the parse.
std::vector<StoredSolution> storedSolutions() {
    rapidjson::Document doc;
    doc.Parse(readText(std::string(PENNIVO_RESOURCE_DIR) + "/" + kSolutionsFile).c_str());
    std::vector<StoredSolution> all;
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("levels") || !doc["levels"].IsArray()) return all;
    for (const auto& entry : doc["levels"].GetArray()) {
        StoredSolution s;
        s.world = entry["world"].GetString();
        s.level = entry["level"].GetInt();
        s.name = entry["name"].GetString();
        s.stars = entry["stars"].GetInt();
        for (const auto& shot : entry["shots"].GetArray())
            s.shots.push_back(levelplay::shotAt(shot["coin"].GetInt(), shot["angle"].GetFloat(), shot["pull"].GetFloat()));
        all.push_back(s);
    }
    return all;
}

/// The names of the shipped levels by world and index.
std::string shippedName(const std::string& world, int level) {
    rapidjson::Document doc;
    doc.Parse(readText(std::string(PENNIVO_RESOURCE_DIR) + "/LevelsConfig.json").c_str());
    for (const auto& w : doc["worlds"].GetArray()) {
        // An index past the end falls through to the empty string, as does an unknown world.
        if (w["name"].GetString() == world && level < static_cast<int>(w["levels"].Size()))
            return w["levels"][static_cast<rapidjson::SizeType>(level)]["name"].GetString();
    }
    return std::string();
}

class ShippedLevelsTest : public LevelTest {
protected:
    /// Plays `solution` from the level's start through the fingers: every shot but the last must
    /// stand (the coins stay where they stopped) and must not win, the last must win. Empty on
    /// success, else what went wrong.
    std::string replay(const StoredSolution& solution) {
        if (!openReady(solution.world.c_str(), solution.level)) return "the level does not open";
        // Every star shows at the start: none lies where a coin already takes it.
        if (access->starsCollected() != 0) return "a star was collected before the first shot";
        for (size_t i = 0; i < solution.shots.size(); ++i) {
            const std::string shot = "shot " + std::to_string(i + 1);
            if (!playUntilReady(levelplay::kReadyBound)) return "the level never got ready for " + shot;
            // Taken only once the level is ready, so the coins are at rest and the comparison
            // after the shot is exact.
            const std::vector<Vec2> before = coinPositions();
            shoot(solution.shots[i]);
            if (!playUntilDecided(levelplay::kShotBound)) return shot + " never came to a verdict";
            const bool last = i + 1 == solution.shots.size();
            // Winning is right only on the last shot: with three stored, a win on shot 2 means the
            // run is longer than it needs to be.
            if (access->finished()) return last ? std::string() : "the level was won early, by " + shot;
            if (last) return "the last shot did not win";
            // The coins are compared only when input is back, by which time a shot that did not
            // stand has put them back where they were.
            if (!playUntilReady(levelplay::kReadyBound)) return "the level never got ready after " + shot;
            if (coinPositions() == before) return shot + " was undone";
        }
        return "no shots stored";
    }

    void SetUp() override {
        LevelTest::SetUp();
        // The coins' spin frames log a line per change; the replays keep the log quiet.
        previousSink = setLogSink([](const std::string&) {});
    }
    void TearDown() override {
        // Restored before the base class tears down, the reverse of the set-up order.
        setLogSink(previousSink);
        LevelTest::TearDown();
    }

    LogSink previousSink;
};

class StoredSolutionTest : public ShippedLevelsTest, public ::testing::WithParamInterface<ShippedLevel> {};

TEST_P(StoredSolutionTest, WinsInExactlyItsShotsWithinPar) {
    const ShippedLevel& level = GetParam();
    const std::vector<StoredSolution> all = storedSolutions();
    // Points into the list above, which therefore has to outlive it.
    const StoredSolution* solution = nullptr;
    for (const StoredSolution& s : all) {
        if (s.world == level.world && s.level == level.level) solution = &s;
    }
    ASSERT_NE(solution, nullptr) << "no stored solution for " << level.world << " " << level.level << "; "
                                 << kRegenerate;
    ASSERT_EQ(solution->name, shippedName(level.world, level.level))
        << "the stored solution is for another level; " << kRegenerate;

    // Fatal on failure, since the moves, stars and score below mean something only for a won
    // level.
    const std::string failure = replay(*solution);
    ASSERT_EQ(failure, "") << level.world << " " << level.level << ": " << kRegenerate;
    const int moves = access->moves();
    EXPECT_EQ(moves, static_cast<int>(solution->shots.size()));
    EXPECT_LE(moves, access->par());
    EXPECT_EQ(access->starsCollected(), solution->stars);
    // With the 500 points per star taken off, par 3 won in 2 moves leaves 10000 + 1000 * 1 =
    // 11000; the remainder never drops below 1000.
    EXPECT_EQ(overlayScore() - 500 * access->starsCollected(), std::max(10000 + 1000 * (access->par() - moves), 1000));
}

// GoogleTest accepts only letters, digits and underscores here and needs unique names; world
// "Math", level 2 gives "Math_2".
std::string levelName(const ::testing::TestParamInfo<ShippedLevel>& info) {
    std::ostringstream name;
    name << info.param.world << "_" << info.param.level;
    return name.str();
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, StoredSolutionTest, ::testing::ValuesIn(shippedLevels()), levelName);

// Catches runs left behind when a level is removed, which the per-level test cannot see because it
// starts from the shipped levels.
TEST_F(ShippedLevelsTest, EveryStoredSolutionBelongsToAShippedLevel) {
    const std::vector<ShippedLevel> shipped = shippedLevels();
    for (const StoredSolution& s : storedSolutions()) {
        bool found = false;
        for (const ShippedLevel& level : shipped) found = found || (level.world == s.world && level.level == s.level);
        EXPECT_TRUE(found) << s.world << " " << s.level << " is not shipped";
    }
}

// A level file whose button moved no longer lets the stored shots win: the replay catches it.
TEST_F(ShippedLevelsTest, AMovedButtonBreaksTheStoredSolution) {
    const std::vector<StoredSolution> all = storedSolutions();
    ASSERT_FALSE(all.empty());
    const StoredSolution& solution = all.back();
    rapidjson::Document doc;
    doc.Parse(readText(std::string(PENNIVO_RESOURCE_DIR) + "/LevelsConfig.json").c_str());
    for (auto& w : doc["worlds"].GetArray()) {
        if (w["name"].GetString() != solution.world) continue;
        auto& hole = w["levels"][static_cast<rapidjson::SizeType>(solution.level)]["hole"];
        // Across the track from where it was.
        hole["positionX"].SetDouble(1.0 - hole["positionX"].GetDouble());
        // Mirroring leaves a button at 0.5 where it was, so the height is changed too.
        hole["positionY"].SetDouble(0.5);
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    // Has to come before the replay, which opens the level.
    useLevelFile(buffer.GetString());
    EXPECT_NE(replay(solution), "");
}

}  // namespace
