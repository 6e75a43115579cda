// The shape file: every entry well formed and convex, every entry the
// levels need present, and each outline fitting the picture it belongs to.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "ResourceLocator.h"
#include "ResourceTestSupport.h"

using namespace restest;

namespace {

// Slack on outline coordinates, which count in picture widths on both axes. On a picture 200
// points wide it allows 2 points past any edge.
constexpr double kFit = 0.01;  // outlines may reach 1 % of the width past the picture

// Changes the ASCII letters A to Z and leaves other bytes alone, whatever the locale. World names
// such as "Math" become "math", the form used in shape names and picture paths.
std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// Projects p onto the line through a and b, then clamps t to 0..1 so that the nearest point stays
// on the segment. For a (0,0), b (2,0) and p (3,1), t is 6/4 = 1.5, clamped to 1, and the distance
// is hypot(1,1), about 1.41. A segment of zero length gives the distance to a and avoids a
// division by zero.
double segmentDistance(const Point& p, const Point& a, const Point& b) {
    const double dx = b.first - a.first, dy = b.second - a.second;
    const double len2 = dx * dx + dy * dy;
    double t = len2 == 0 ? 0 : ((p.first - a.first) * dx + (p.second - a.second) * dy) / len2;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(p.first - (a.first + t * dx), p.second - (a.second + t * dy));
}

// Distance from a point to a polygon's area (0 inside).
double polygonDistance(const Point& p, const Polygon& poly) {
    if (insidePolygon(p, poly))
        return 0.0;
    double best = std::numeric_limits<double>::infinity();
    // The modulo joins the last point back to the first, so the closing edge is measured too. With
    // no points the loop does not run and the result stays infinite.
    for (std::size_t i = 0; i < poly.size(); ++i)
        best = std::min(best, segmentDistance(p, poly[i], poly[(i + 1) % poly.size()]));
    return best;
}

// Bounding box grown by each add(), so several polygons can share one box. It starts inside out,
// which lets the first point set all four sides; if no point is ever added the width stays
// negative and the minimum-size checks in expectFits fail.
struct Bounds {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    void add(const Polygon& poly) {
        for (const Point& p : poly) {
            x0 = std::min(x0, p.first);
            y0 = std::min(y0, p.second);
            x1 = std::max(x1, p.first);
            y1 = std::max(y1, p.second);
        }
    }
};

// Loads the shape file and the level file before each test and indexes the shapes by name. Tests
// on the file's form read shapes_, the raw document; tests on geometry read bodies_.
class ShapeFile : public ::testing::Test {
protected:
    // Builds bodies_ leniently: entries without a name and points without numeric coordinates are
    // skipped without a failure. EveryEntryIsWellFormed walks the raw document and reports them.
    void SetUp() override {
        locator_ = std::make_unique<ResourceLocator>(resourceRoot(), resolutionSets()[0].folder);
        std::string error;
        ASSERT_TRUE(parseJson(locator_->read("physics/Physics.json"), shapes_, &error)) << error;
        ASSERT_TRUE(parseJson(locator_->read("LevelsConfig.json"), levels_, &error)) << error;
        // The type checks must come before GetArray(), because rapidjson does not allow array
        // access on a value of another type.
        ASSERT_TRUE(shapes_.IsObject() && shapes_.HasMember("rigidBodies") && shapes_["rigidBodies"].IsArray());
        for (const auto& body : shapes_["rigidBodies"].GetArray()) {
            if (!body.IsObject() || !body.HasMember("name") || !body["name"].IsString())
                continue;
            std::vector<Polygon> polys;
            if (body.HasMember("polygons") && body["polygons"].IsArray()) {
                for (const auto& poly : body["polygons"].GetArray()) {
                    Polygon pts;
                    if (poly.IsArray()) {
                        for (const auto& pt : poly.GetArray()) {
                            if (pt.IsObject() && pt.HasMember("x") && pt["x"].IsNumber() && pt.HasMember("y") &&
                                pt["y"].IsNumber())
                                pts.emplace_back(pt["x"].GetDouble(), pt["y"].GetDouble());
                        }
                    }
                    // An entry that is not an array is still added, as a polygon without points,
                    // so the polygon count of the body matches the file.
                    polys.push_back(pts);
                }
            }
            // A map's emplace leaves an existing key untouched, so a later duplicate cannot
            // replace the polygons stored first.
            bodies_.emplace(body["name"].GetString(), polys);  // the first entry of a name wins
        }
    }

    // Content size in points of a picture in a set; false when missing.
    static bool contentSize(const ResolutionSet& set, const std::string& picture, double& w, double& h,
                            bool track = false) {
        ResourceLocator locator(resourceRoot(), set.folder);
        int pw = 0, ph = 0;
        // On failure w and h are left unset, so callers must check the result before they use
        // either.
        if (!pngSize(locator.resolve(picture), pw, ph))
            return false;
        // Converts pixels to points. With a content scale of 2 and a track scale of 1.5, for
        // instance, a track picture 512 pixels wide measures 512 * 1.5 / 2 = 384 points.
        const double k = (track ? set.trackScale : 1.0) / set.contentScale;
        w = pw * k;
        h = ph * k;
        return true;
    }

    // Each outline lies inside its picture and fills most of it.
    void expectFits(const std::string& body, double w, double h) {
        // The assertions below return from this helper only; the calling test goes on with its
        // next shape. The trace puts the body's name into each failure message.
        SCOPED_TRACE(body);
        ASSERT_TRUE(bodies_.count(body));
        const auto& polys = bodies_.at(body);
        ASSERT_FALSE(polys.empty());
        Bounds b;
        for (const Polygon& poly : polys)
            b.add(poly);
        // Shape coordinates are divided by the picture's width on both axes, so the upper limit
        // for y is h / w and not 1. A 200 by 100 picture gives 0.5: its outline may reach y = 0.51
        // and must be at least 0.25 high. Because only this ratio is used, w and h may be in any
        // common unit.
        const double top = h / w;
        EXPECT_GE(b.x0, -kFit);
        EXPECT_LE(b.x1, 1 + kFit);
        EXPECT_GE(b.y0, -kFit);
        EXPECT_LE(b.y1, top + kFit);
        EXPECT_GE(b.x1 - b.x0, 0.5) << "outline much narrower than the picture";
        EXPECT_GE(b.y1 - b.y0, 0.5 * top) << "outline much lower than the picture";
    }

    std::unique_ptr<ResourceLocator> locator_;
    rapidjson::Document shapes_, levels_;
    // Holds copies of the points under each body's name, with no references into shapes_.
    std::map<std::string, std::vector<Polygon>> bodies_;
};

}  // namespace

// Walks the document itself, since bodies_ has already lost malformed entries and duplicates.
// Assertions guard what the following lines read and end the test; expectations cover rules whose
// breach still lets the walk go on, so several bad polygons can show up in one run.
TEST_F(ShapeFile, EveryEntryIsWellFormed) {
    std::set<std::string> names;
    for (const auto& body : shapes_["rigidBodies"].GetArray()) {
        ASSERT_TRUE(body.IsObject());
        ASSERT_TRUE(body.HasMember("name") && body["name"].IsString());
        const std::string name = body["name"].GetString();
        SCOPED_TRACE(name);
        EXPECT_TRUE(names.insert(name).second) << "duplicate entry: only the first would be used";
        ASSERT_TRUE(body.HasMember("origin") && body["origin"].IsObject());
        ASSERT_TRUE(body.HasMember("polygons") && body["polygons"].IsArray());
        for (const auto& poly : body["polygons"].GetArray()) {
            ASSERT_TRUE(poly.IsArray());
            Polygon pts;
            for (const auto& pt : poly.GetArray()) {
                ASSERT_TRUE(pt.IsObject() && pt.HasMember("x") && pt.HasMember("y"));
                ASSERT_TRUE(pt["x"].IsNumber() && pt["y"].IsNumber());
                ASSERT_TRUE(std::isfinite(pt["x"].GetDouble()) && std::isfinite(pt["y"].GetDouble()));
                pts.emplace_back(pt["x"].GetDouble(), pt["y"].GetDouble());
            }
            EXPECT_GE(pts.size(), 3u);
            EXPECT_TRUE(isConvex(pts)) << "a polygon is not convex";
        }
    }
}

// Derives the required names from the level file, so a new level, item or coin skin is covered
// without a change here. A name must be present and have at least one polygon.
TEST_F(ShapeFile, EveryEntryTheLevelsNeedExistsWithShapes) {
    std::vector<std::string> needed = {"push_button"};
    for (const std::string& skin : coinSkins())
        needed.push_back("coin_" + skin);
    for (const auto& world : levels_["worlds"].GetArray()) {
        // The parts join into names such as "math_wall_" followed by the level's path; the same
        // lower-case name leads to the track pictures.
        const std::string w = lower(world["name"].GetString());
        for (const auto& level : world["levels"].GetArray()) {
            const std::string path = level["path"].GetString();
            needed.push_back(w + "_wall_" + path);
            // Without a fall-off entry the track reports no physics and the zoom skips its clean-up.
            needed.push_back(w + "_kill_" + path);
            // The items member is optional. Where present, it is an object whose values are
            // arrays, one per group.
            if (!level.HasMember("items"))
                continue;
            for (const auto& group : level["items"].GetObject()) {
                for (const auto& item : group.value.GetArray()) {
                    // Items without a number ask for no shape here. An item named "box" with
                    // number 3 would need "box_3".
                    if (item.HasMember("number"))
                        needed.push_back(std::string(item["name"].GetString()) + "_" +
                                         std::to_string(item["number"].GetInt()));
                }
            }
        }
    }
    for (const std::string& name : needed) {
        ASSERT_TRUE(bodies_.count(name)) << name;
        EXPECT_FALSE(bodies_.at(name).empty()) << name;
    }
}

TEST_F(ShapeFile, ItemCoinAndButtonOutlinesFitTheirPictures) {
    for (const ResolutionSet& set : resolutionSets()) {
        SCOPED_TRACE(set.folder);
        double w, h;
        ASSERT_TRUE(contentSize(set, "images/items/button/img_button.png", w, h));
        expectFits("push_button", w, h);
        // Goes from the shapes to the pictures, so a shape left behind after its picture was
        // removed fails as well.
        for (const auto& [name, polys] : bodies_) {
            // Cuts at the last underscore, because the item's own name may contain some:
            // "big_box_3" belongs to item "big_box" and leads to
            // images/items/big_box/big_box_3.png.
            const auto cut = name.rfind('_');
            // Walls and fall-off zones are measured against the track in a test of their own, and
            // the button was checked above.
            if (name.find("_wall_") != std::string::npos || name.find("_kill_") != std::string::npos ||
                name == "push_button" || cut == std::string::npos)
                continue;
            if (name.rfind("coin_", 0) == 0) {
                // The coin's reference node is its spin frame.
                ResourceLocator locator(resourceRoot(), set.folder);
                // Dropping the five characters of "coin_" leaves the skin's folder name.
                const std::string plist = "images/coins/" + name.substr(5) + "/coin.plist";
                const Sheet sheet = parseSheet(locator.read(plist));
                ASSERT_TRUE(sheet.ok) << plist;
                // The first frame of the sheet stands for the coin's size. Frame sizes are in
                // pixels, hence the division by the content scale.
                expectFits(name, sheet.frames.front().w / set.contentScale,
                           sheet.frames.front().h / set.contentScale);
                continue;
            }
            const std::string item = name.substr(0, cut);
            const std::string picture = "images/items/" + item + "/" + name + ".png";
            ASSERT_TRUE(contentSize(set, picture, w, h)) << picture;
            expectFits(name, w, h);
        }
    }
}

// Works in track widths throughout: x runs from 0 to 1 across the picture and y from 0 to top.
// Sizes in points are divided by tw, and vertical positions, stored as fractions of the height,
// are multiplied by top.
TEST_F(ShapeFile, TracksEncloseTheirPictureAndLeaveCoinsAndButtonClear) {
    for (const ResolutionSet& set : resolutionSets()) {
        for (const auto& world : levels_["worlds"].GetArray()) {
            const std::string w = lower(world["name"].GetString());
            for (const auto& level : world["levels"].GetArray()) {
                const std::string path = level["path"].GetString();
                SCOPED_TRACE(std::string(set.folder) + " " + w + "/" + path);
                double tw, th;
                ASSERT_TRUE(contentSize(set, "images/worlds/" + w + "/tracks/" + path + "/track.png", tw, th, true));
                // A missing entry makes at() throw, which gtest reports as a failure of this test.
                const auto& walls = bodies_.at(w + "_wall_" + path);
                const auto& kills = bodies_.at(w + "_kill_" + path);
                // Walls and fall-off zones share one box, so an edge left open by the walls may be
                // covered by a zone instead.
                Bounds b;
                for (const Polygon& p : walls)
                    b.add(p);
                for (const Polygon& p : kills)
                    b.add(p);
                const double top = th / tw;
                // Walls and fall-off zones reach past every edge of the picture.
                EXPECT_LT(b.x0, 0.0);
                EXPECT_GT(b.x1, 1.0);
                EXPECT_LT(b.y0, 0.0);
                EXPECT_GT(b.y1, top);

                // Coins and the button sit on the open track, clear of walls and holes.
                double buttonW, buttonH;
                ASSERT_TRUE(contentSize(set, "images/items/button/img_button.png", buttonW, buttonH));
                const Sheet coin = parseSheet(ResourceLocator(resourceRoot(), set.folder)
                                                  .read("images/coins/pence/coin.plist"));
                ASSERT_TRUE(coin.ok);
                // The radius is a little under half the frame's width. A frame of 80 pixels at
                // content scale 2 on a 384-point track gives 0.48 * 80 / 2 / 384 = 0.05. The size
                // of the "pence" coin is used for all levels.
                const double coinRadius = 0.48 * coin.frames.front().w / set.contentScale / tw;
                std::vector<std::pair<Point, double>> placed;
                for (const auto& c : level["coins"].GetArray()) {
                    // On a 384 by 256 track top is 0.667, so a positionY of 0.5 becomes 0.333 in
                    // track widths.
                    placed.push_back({{c["positionX"].GetDouble(), c["positionY"].GetDouble() * top}, coinRadius});
                }
                const auto& hole = level["hole"];
                // buttonH is already in points, as contentSize applied the scale, so it is divided
                // by the track's width alone.
                placed.push_back({{hole["positionX"].GetDouble(), hole["positionY"].GetDouble() * top},
                                  0.4 * buttonH / tw});
                for (const auto& [centre, radius] : placed) {
                    EXPECT_GT(centre.first, 0.0);
                    EXPECT_LT(centre.first, 1.0);
                    EXPECT_GT(centre.second, 0.0);
                    EXPECT_LT(centre.second, top);
                    // polygonDistance is 0 inside a polygon, so a centre within a wall fails as
                    // surely as one too near its edge. A distance equal to the radius passes.
                    for (const Polygon& p : walls)
                        EXPECT_GE(polygonDistance(centre, p), radius) << "coin or button touches a wall";
                    for (const Polygon& p : kills)
                        EXPECT_GE(polygonDistance(centre, p), radius) << "coin or button over a fall-off zone";
                }
            }
        }
    }
}

namespace {

// The worlds whose levels are laid out to the levels' standard (as in LevelsConfigTest).
const char* const kTracksOfTheirOwn[] = {"Math"};

// A body's polygons rounded to a hundredth of a point of the 384-point track, for comparing.
std::set<std::vector<std::pair<long, long>>> outline(const std::vector<Polygon>& polys) {
    std::set<std::vector<std::pair<long, long>>> out;
    for (const Polygon& poly : polys) {
        std::vector<std::pair<long, long>> pts;
        // 38400 is 384 points times 100 steps. An x of 0.25 becomes 9600, and so does 0.250001, so
        // tiny differences in the file do not make two shapes differ.
        for (const Point& p : poly) pts.emplace_back(std::lround(p.first * 38400.0), std::lround(p.second * 38400.0));
        // Sorting removes the starting point and the winding from the comparison, and the outer
        // set removes the order of the polygons. Only the points grouped by polygon still count.
        std::sort(pts.begin(), pts.end());
        out.insert(pts);
    }
    return out;
}

}  // namespace

// In a world laid out to the standard every track has a shape of its own, with more to it than the
// four edge walls, and a place inside its walls where a coin falls off.
TEST_F(ShapeFile, TracksOfTheirOwnHaveShapesAndFallOffZonesInside) {
    // One set is enough here: both sets share the shape file, and the picture is used just for its
    // proportions.
    const ResolutionSet& set = resolutionSets()[0];
    for (const char* name : kTracksOfTheirOwn) {
        const std::string w = lower(name);
        std::vector<std::pair<std::string, std::set<std::vector<std::pair<long, long>>>>> seen;
        for (const auto& world : levels_["worlds"].GetArray()) {
            if (std::string(world["name"].GetString()) != name) continue;
            for (const auto& level : world["levels"].GetArray()) {
                const std::string path = level["path"].GetString();
                SCOPED_TRACE(w + "/" + path);
                double tw, th;
                ASSERT_TRUE(contentSize(set, "images/worlds/" + w + "/tracks/" + path + "/track.png", tw, th, true));
                const auto& walls = bodies_.at(w + "_wall_" + path);
                const auto& kills = bodies_.at(w + "_kill_" + path);
                // Inside the walls: the picture less its 32-point edge band (in the file's fractions of
                // the 384-point track; the picture's whole pixels measure a hair off); an open stretch
                // of the edge reaches it.
                const double band = 32.0 / 384.0, top = th / tw, eps = 1e-3;
                // Tests the zone's bounding box against the field. With band about 0.0833, a zone
                // on the left that ends at x = 0.05 stays within the edge band and does not count,
                // while one that ends at 0.0833 does, thanks to eps.
                auto reachesField = [&](const Polygon& p) {
                    Bounds b;
                    b.add(p);
                    return b.x1 > band - eps && b.x0 < 1.0 - band + eps && b.y1 > band - eps && b.y0 < top - band + eps;
                };
                EXPECT_TRUE(std::any_of(kills.begin(), kills.end(), reachesField)) << "no fall-off zone on the board";
                // A plain walled rectangle: its four edge bands and nothing else.
                auto edgeBand = [&](const Polygon& p) {
                    Bounds b;
                    b.add(p);
                    return p.size() == 4 && ((b.x0 < 0.0 && b.x1 <= band + eps) || (b.x1 > 1.0 && b.x0 >= 1.0 - band - eps) ||
                                             (b.y0 < 0.0 && b.y1 <= band + eps) || (b.y1 > top && b.y0 >= top - band - eps));
                };
                const bool plain = walls.size() == 4 && std::all_of(walls.begin(), walls.end(), edgeBand);
                // Compares addresses to find the world's first level, which may be a plain
                // rectangle. The loop variable must stay a reference for this to work.
                if (&level != &world["levels"][0]) {
                    EXPECT_FALSE(plain) << "a plain walled rectangle";
                }
                const auto shape = outline(walls);
                // Each level is compared with those before it, so every pair is checked once. The
                // first level takes part too.
                for (const auto& [other, otherShape] : seen) EXPECT_NE(shape, otherShape) << "the walls of " << other;
                seen.emplace_back(path, shape);
            }
        }
        // Fails when the level file has no world of this name or the world has no levels;
        // otherwise the loops would pass without checking anything.
        EXPECT_FALSE(seen.empty()) << name;
    }
}
