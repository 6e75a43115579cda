#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Helpers/Physics/MyPhysicsBody.h"
#include "Helpers/Physics/PhysicsBodyParser.h"
#include "ItemsTestSupport.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShapePolygon.h"
#include "engine/scene/Node.h"

using namespace engine;

namespace {

// Allowed error in points for a vertex, enough for float rounding in products of width, scale and
// file fraction.
constexpr float kTolerance = 1e-4f;

/// A parser loaded with `json`, and a 100 × 50 node with its anchor in the middle.
class ParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Nodes take their services from the director, so it is made first, as the game does.
        Director::getInstance();
        node = Node::create();
        node->retain();
        node->setContentSize(Size(100.f, 50.f));
        node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        body = PhysicsBody::create();
        body->retain();
    }
    void TearDown() override {
        body->release();
        node->release();
        PhysicsBodyParser::getInstance()->clearCache();
    }

    // Static, so that the lambdas without a capture in the case tables can call it. The exact byte
    // count is passed along, as parse takes a length and needs no terminator.
    static bool load(const std::string& json) {
        std::vector<unsigned char> bytes(json.begin(), json.end());
        return PhysicsBodyParser::getInstance()->parse(bytes.data(), static_cast<long>(bytes.size()));
    }
    // Adds to whatever the body already has, so tests that look up twice remove the old shapes
    // first. The density of 1 makes a shape's mass equal to its area.
    void addShapes(const std::string& name, float scale = 1.f) {
        PhysicsBodyParser::getInstance()->addShapesFromJsonToBody(*body, node, name, scale, scale,
                                                                  PhysicsMaterial(1.f, 0.8f, 0.1f));
    }
    // An index past the end throws from at(), which fails the test; a shape of another kind gives
    // null.
    const PhysicsShapePolygon* polygon(size_t index) const {
        return dynamic_cast<const PhysicsShapePolygon*>(body->getShapes().at(index));
    }

    Node* node = nullptr;
    PhysicsBody* body = nullptr;
};

// A triangle listed counter-clockwise in the file, with the points of the worked example.
const char* kTriangle = R"({"rigidBodies":[{"name":"tri","origin":{"x":0,"y":0},"polygons":[
    [{"x":0.5,"y":0.25},{"x":1.0,"y":0.0},{"x":1.0,"y":0.5}]]}]})";

struct ScaleCase {
    float scale;
    Vec2 first;   // file point (1.0, 0.5), the last one listed
    Vec2 second;  // file point (1.0, 0.0)
    Vec2 third;   // file point (0.5, 0.25), the first one listed
};

class ParserScaleTest : public ParserTest, public ::testing::WithParamInterface<ScaleCase> {};

// Vertices are the file's points reversed, relative to the anchor, both axes in widths.
TEST_P(ParserScaleTest, PlacesReversedPointsRelativeToTheAnchorInWidths) {
    // Each vertex is the file point times the scaled width, less the anchor's offset. For (1.0,
    // 0.5) at scale 1 that is 100 - 50 = 50 and 50 - 25 = 25; at scale 2 both double to (100, 50).
    const ScaleCase& c = GetParam();
    ASSERT_TRUE(load(kTriangle));
    addShapes("tri", c.scale);
    // The count comes before the access, so a failed lookup shows up as a wrong number of shapes.
    ASSERT_EQ(body->getShapes().size(), 1u);
    const PhysicsShapePolygon* shape = polygon(0);
    ASSERT_EQ(shape->getPointsCount(), 3);
    EXPECT_NEAR(shape->getPoint(0).x, c.first.x, kTolerance);
    EXPECT_NEAR(shape->getPoint(0).y, c.first.y, kTolerance);
    EXPECT_NEAR(shape->getPoint(1).x, c.second.x, kTolerance);
    EXPECT_NEAR(shape->getPoint(1).y, c.second.y, kTolerance);
    EXPECT_NEAR(shape->getPoint(2).x, c.third.x, kTolerance);
    EXPECT_NEAR(shape->getPoint(2).y, c.third.y, kTolerance);
    // Counter-clockwise in the file, clockwise on the body: the area is positive either way.
    EXPECT_NEAR(shape->getArea(), 0.5f * 50.f * 50.f * c.scale * c.scale, 1e-2f);
    // The mass is area times density, and the density is 1. At scale 2 the triangle has 0.5 × 100
    // × 100 = 5000, four times the area at scale 1.
    EXPECT_NEAR(body->getMass(), shape->getArea(), 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Parser, ParserScaleTest,
                         ::testing::Values(ScaleCase{1.f, {50.f, 25.f}, {50.f, -25.f}, {0.f, 0.f}},
                                           ScaleCase{2.f, {100.f, 50.f}, {100.f, -50.f}, {0.f, 0.f}},
                                           ScaleCase{0.5f, {25.f, 12.5f}, {25.f, -12.5f}, {0.f, 0.f}}));

TEST_F(ParserTest, ScalesEachAxisOfTheAnchorOffsetOnItsOwn) {
    ASSERT_TRUE(load(kTriangle));
    // Called directly because addShapes uses one scale for both axes. Point 2 is the file's first
    // point, (0.5, 0.25), since the order is reversed.
    PhysicsBodyParser::getInstance()->addShapesFromJsonToBody(*body, node, "tri", 2.f, 1.f, PhysicsMaterial());
    ASSERT_EQ(body->getShapes().size(), 1u);
    // x: -0.5·100·2 + 200·0.5; y: -0.5·50·1 + 200·0.25 (the unit is the width × scaleX).
    EXPECT_NEAR(polygon(0)->getPoint(2).x, 0.f, kTolerance);
    EXPECT_NEAR(polygon(0)->getPoint(2).y, 25.f, kTolerance);
}

TEST_F(ParserTest, FirstBodyOfADuplicatedNameWinsAndNamesMatchExactly) {
    // The two entries differ in size and in number of polygons, so the result shows which was
    // used. A leg of 0.1 is 10 points on a node 100 wide, giving an area of 50; the second entry
    // would have added two shapes.
    ASSERT_TRUE(load(R"({"rigidBodies":[
        {"name":"dup","polygons":[[{"x":0,"y":0},{"x":0.1,"y":0},{"x":0,"y":0.1}]]},
        {"name":"dup","polygons":[[{"x":0,"y":0},{"x":0.2,"y":0},{"x":0,"y":0.2}],
                                   [{"x":0.5,"y":0},{"x":0.6,"y":0},{"x":0.5,"y":0.1}]]}]})"));
    addShapes("dup");
    ASSERT_EQ(body->getShapes().size(), 1u);
    EXPECT_NEAR(polygon(0)->getArea(), 0.5f * 10.f * 10.f, 1e-3f);

    LogCapture capture;
    // One name differs in case and the other is a prefix. Neither may match, so the body keeps the
    // single shape it had.
    addShapes("Dup");
    addShapes("du");
    EXPECT_EQ(body->getShapes().size(), 1u);
    EXPECT_TRUE(capture.contains("PhysicsBodyParser: no body \"Dup\""));
}

TEST_F(ParserTest, EmptyPolygonListGivesNoShapes) {
    // An entry that exists but lists nothing isn't an error; the body simply stays empty.
    ASSERT_TRUE(load(R"({"rigidBodies":[{"name":"empty","origin":{"x":0,"y":0},"polygons":[]}]})"));
    addShapes("empty");
    EXPECT_TRUE(body->getShapes().empty());
}

// A bad polygon is dropped with a log line naming it; the good ones of the body still count,
// and the physics library never sees the bad outline.
TEST_F(ParserTest, SkipsPolygonsThatAreNotConvexOrMalformedAndKeepsTheRest) {
    // In order: an outline with a dent at (0.2, 0.05), one with two points, one with text for a
    // number, a string, a good square and a huge square. The file as a whole is valid JSON, so
    // parse succeeds and the polygons are judged only when they are added.
    ASSERT_TRUE(load(R"({"rigidBodies":[{"name":"mixed","polygons":[
        [{"x":0,"y":0},{"x":0.4,"y":0},{"x":0.2,"y":0.05},{"x":0.4,"y":0.4},{"x":0,"y":0.4}],
        [{"x":0,"y":0},{"x":0.1,"y":0}],
        [{"x":0,"y":0},{"x":"a","y":0},{"x":0,"y":0.1}],
        "not a polygon",
        [{"x":0,"y":0},{"x":0.1,"y":0},{"x":0.1,"y":0.1},{"x":0,"y":0.1}],
        [{"x":0,"y":0},{"x":1e18,"y":0},{"x":1e18,"y":1e18},{"x":0,"y":1e18}]]}]})"));
    LogCapture capture;
    addShapes("mixed");
    ASSERT_EQ(body->getShapes().size(), 1u);
    // Index 0 is the body's first shape, not the file's first polygon. The log lines count by
    // place in the file, so the square is number 4 there and dropped neighbours don't shift the
    // numbers.
    EXPECT_EQ(polygon(0)->getPointsCount(), 4);
    EXPECT_TRUE(capture.contains("polygon 0 of \"mixed\" is not a convex outline"));
    EXPECT_TRUE(capture.contains("polygon 1 of \"mixed\" is not a convex outline"));
    EXPECT_TRUE(capture.contains("polygon 2 of \"mixed\" has a point without numbers"));
    EXPECT_TRUE(capture.contains("polygon 3 of \"mixed\" is not a list of points"));
    // Finite points, but a mass past a float (the body is dynamic): refused before the physics
    // library could assert on it.
    EXPECT_TRUE(capture.contains("the outline is too large for its mass"));
    // The side becomes 1e18 × 100 = 1e20 points and the area 1e40, more than the largest float of
    // about 3.4e38.
    EXPECT_TRUE(capture.contains("polygon 5 of \"mixed\""));
}

TEST_F(ParserTest, MissingBodyGivesNoShapesAndALogLine) {
    ASSERT_TRUE(load(kTriangle));
    LogCapture capture;
    addShapes("coin_missing");
    EXPECT_TRUE(body->getShapes().empty());
    EXPECT_TRUE(capture.contains("no body \"coin_missing\" in the shape file"));
}

// After a failed parse or a clear, the parser holds no bodies (the earlier file is gone too),
// and documents of the wrong form are looked up without a crash.
TEST_F(ParserTest, FailedParseClearAndWrongFormsHoldNoBodies) {
    // Each case is something that should leave the parser without a usable "tri". The cases that
    // expect true are valid JSON of the wrong shape: they parse, but the lookup finds no list of
    // polygons.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"malformed JSON", [] { EXPECT_FALSE(load("{\"rigidBodies\": [")); }},
        {"empty input", [] { EXPECT_FALSE(PhysicsBodyParser::getInstance()->parse(nullptr, 0)); }},
        {"negative length", [] { EXPECT_FALSE(PhysicsBodyParser::getInstance()->parse(nullptr, -4)); }},
        {"clearCache", [] { PhysicsBodyParser::getInstance()->clearCache(); }},
        {"root is an array", [] { EXPECT_TRUE(load("[1, 2]")); }},
        {"rigidBodies not an array", [] { EXPECT_TRUE(load(R"({"rigidBodies":{"name":"tri"}})")); }},
        {"entries of the wrong form",
         [] { EXPECT_TRUE(load(R"({"rigidBodies":[1, {"name":7}, {"name":"tri"}, {"name":"tri","polygons":3}]})")); }},
    };
    for (const auto& [label, breakIt] : cases) {
        SCOPED_TRACE(label);
        // A good document goes in before every case, so an empty result proves that the case
        // removed it.
        ASSERT_TRUE(load(kTriangle));
        breakIt();
        // Shapes from an earlier round would hide the outcome, so the body is emptied before the
        // lookup.
        body->removeAllShapes();
        addShapes("tri");
        EXPECT_TRUE(body->getShapes().empty());
    }
}

TEST_F(ParserTest, ParsesExactlyTheGivenBytes) {
    std::string json = kTriangle;
    json += "garbage that is not part of the file";
    std::vector<unsigned char> bytes(json.begin(), json.end());
    // The same buffer is parsed with two lengths. The shorter one ends where the JSON ends, so the
    // text after it must not be read; with the full length that text makes the document invalid.
    EXPECT_TRUE(PhysicsBodyParser::getInstance()->parse(bytes.data(), static_cast<long>(std::string(kTriangle).size())));
    EXPECT_FALSE(PhysicsBodyParser::getInstance()->parse(bytes.data(), static_cast<long>(bytes.size())));
}

TEST_F(ParserTest, BodyFromJsonIsFilledOrNullForAnUnknownName) {
    ASSERT_TRUE(load(kTriangle));
    // Unlike addShapesFromJsonToBody, this makes the body itself and returns null for an unknown
    // name, so callers have to check the result.
    PhysicsBody* made = PhysicsBodyParser::getInstance()->bodyFormJson(node, "tri", 1.f, 1.f, PhysicsMaterial());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getShapes().size(), 1u);
    EXPECT_EQ(PhysicsBodyParser::getInstance()->bodyFormJson(node, "nope", 1.f, 1.f, PhysicsMaterial()), nullptr);
}

TEST_F(ParserTest, ReadsTheShippedShapeFileThroughTheResourcePaths) {
    itemstest::PlayWorld play;
    EXPECT_TRUE(PhysicsBodyParser::getInstance()->parseJsonFile("physics/Physics.json"));
    addShapes("coin_pence");
    EXPECT_EQ(body->getShapes().size(), 1u);
    {
        LogCapture quiet;
        // A file that can't be read counts as a failed parse and also drops the document held
        // before, which is why coin_pence is found above but not below.
        EXPECT_FALSE(PhysicsBodyParser::getInstance()->parseJsonFile("physics/Missing.json"));
    }
    body->removeAllShapes();
    addShapes("coin_pence");
    EXPECT_TRUE(body->getShapes().empty());
}

// Every level asks for the shape file again: an unchanged file keeps the parsed document (its
// very values), a file changed since, another file, a document set by hand or cleared is read
// again.
TEST_F(ParserTest, TheShapeFileIsReadAgainOnlyWhenItChanged) {
    itemstest::PlayWorld play;
    const std::filesystem::path dir = std::filesystem::path(FileUtils::getInstance()->getWritablePath()) / "shapes";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "Shapes.json").string();
    const std::string other = (dir / "Other.json").string();
    auto write = [](const std::string& path, const std::string& text) { std::ofstream(path) << text; };
    // The first body of the parsed document, or null when nothing is parsed.
    auto bodies = []() -> const rapidjson::Value* {
        // The parser is itself a rapidjson document, so its members are searched directly. The
        // address of the first entry serves as a mark: if it is unchanged after a call, the
        // document wasn't parsed again.
        PhysicsBodyParser* parser = PhysicsBodyParser::getInstance();
        if (!parser->IsObject()) return nullptr;
        auto found = parser->FindMember("rigidBodies");
        return found == parser->MemberEnd() || !found->value.IsArray() ? nullptr : found->value.Begin();
    };
    // Tells which of the two names the current document knows by trying both. The result is "tri",
    // "tra" or an empty string when neither gives a shape.
    auto names = [&] {
        std::string out;
        for (const char* name : {"tri", "tra"}) {
            body->removeAllShapes();
            {
                // Each round is expected to miss one of the names, and its log line is caught
                // within this scope.
                LogCapture quiet;
                addShapes(name);
            }
            if (!body->getShapes().empty()) out += name;
        }
        return out;
    };
    // Five characters are replaced by five, quotes included, so the file keeps its size and only
    // the time of writing can show the change.
    const std::string renamed = std::string(kTriangle).replace(std::string(kTriangle).find("\"tri\""), 5, "\"tra\"");
    write(file, kTriangle);
    write(other, renamed);

    ASSERT_TRUE(PhysicsBodyParser::getInstance()->parseJsonFile(file));
    const auto* parsed = bodies();
    ASSERT_NE(parsed, nullptr);
    EXPECT_TRUE(PhysicsBodyParser::getInstance()->parseJsonFile(file));
    EXPECT_EQ(bodies(), parsed);
    EXPECT_EQ(names(), "tri");

    // The same size, written later.
    const auto written = std::filesystem::last_write_time(file);
    write(file, renamed);
    // The time is set after writing, because writing sets it too. Moving it a full second past the
    // old one makes the change visible even where file times are coarse.
    std::filesystem::last_write_time(file, written + std::chrono::seconds(1));
    EXPECT_TRUE(PhysicsBodyParser::getInstance()->parseJsonFile(file));
    EXPECT_EQ(names(), "tra");

    struct Case {
        const char* what;
        std::function<void()> before;
        std::string path;
        std::string expected;
    };
    // The rows build on each other and must stay in this order. Only one file is remembered, so
    // going to the other and back means reading twice. Until the last row the first file holds
    // "tra", which sets it apart from the "tri" loaded by hand. The last row makes it two bytes
    // longer, with "tri" again.
    const std::vector<Case> cases = {
        {"another file", [] {}, other, "tra"},
        {"back to the first", [] {}, file, "tra"},
        {"after a document set by hand", [] { ASSERT_TRUE(load(kTriangle)); }, file, "tra"},
        {"after clearCache", [] { PhysicsBodyParser::getInstance()->clearCache(); }, file, "tra"},
        {"a file grown since", [&] { write(file, std::string(kTriangle) + "  "); }, file, "tri"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        // Taken after the row's own step, so it marks the document that step left behind; after
        // clearCache it is null.
        const auto* before = bodies();
        EXPECT_TRUE(PhysicsBodyParser::getInstance()->parseJsonFile(c.path));
        EXPECT_NE(bodies(), before);
        EXPECT_EQ(names(), c.expected);
    }
    {
        LogCapture quiet;
        std::filesystem::remove(file);
        // A remembered document doesn't stand in for a deleted file: the call fails and its shapes
        // are gone as well.
        EXPECT_FALSE(PhysicsBodyParser::getInstance()->parseJsonFile(file));
    }
    EXPECT_EQ(names(), "");
}

// Sets the angle on a body with neither node nor world. -725 is two full turns and 5 degrees more,
// and it must come back as it is instead of being reduced to -5.
TEST(MyPhysicsBody, RotationSetterTurnsTheBodyItself) {
    MyPhysicsBody* body = MyPhysicsBody::create();
    ASSERT_NE(body, nullptr);
    body->setRotation(30.f);
    EXPECT_NEAR(body->getRotation(), 30.f, 1e-4f);
    body->setRotation(-725.f);
    EXPECT_NEAR(body->getRotation(), -725.f, 1e-3f);
}

}  // namespace

// Reading the shape file again (a level start) must not keep the earlier documents' memory.
TEST_F(ParserTest, ParsingAgainDoesNotGrowTheParsersMemory) {
    std::string json = R"({"rigidBodies": [)";
    // Builds one document with the bodies b0 to b49. The comma goes before every entry but the
    // first, since JSON allows none at the end.
    for (int i = 0; i < 50; ++i) {
        json += std::string(i ? "," : "") + R"({"name": "b)" + std::to_string(i) +
                R"(", "polygons": [[{"x": 0, "y": 0}, {"x": 1, "y": 0}, {"x": 1, "y": 1}]]})";
    }
    json += "]}";
    ASSERT_TRUE(load(json));
    // The size after one parse is the measure. If each of the 200 further parses kept its memory,
    // the capacity would grow far past the limit of twice this value.
    const size_t once = PhysicsBodyParser::getInstance()->GetAllocator().Capacity();
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(load(json));
    EXPECT_LE(PhysicsBodyParser::getInstance()->GetAllocator().Capacity(), 2 * once);
    // The last entry must still be found, so the memory wasn't kept small by losing part of the
    // document.
    EXPECT_NE(PhysicsBodyParser::getInstance()->bodyFormJson(node, "b49", 1.f, 1.f, PhysicsMaterial()), nullptr);
}

// Nesting far beyond any recursive reader's stack fails the parse cleanly.
TEST_F(ParserTest, DeeplyNestedFileIsRefusedWithoutExhaustingTheStack) {
    // A reader that called itself for each bracket would need 200000 nested calls. The brackets
    // are never closed either, so the text is no valid document and has to be refused.
    EXPECT_FALSE(load(std::string(200000, '[')));
    EXPECT_FALSE(PhysicsBodyParser::getInstance()->IsObject());
}
