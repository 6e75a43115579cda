/*
 * Lays a grid over a track's board, marks the cells where a coin cannot be, and measures the way
 * from the goal to the other cells in a single shortest-path run. The constructor does all of
 * this, so the later queries merely look cells up: distance reads the measured ways and clear
 * reads the blocked marks. Both arrays are stored row by row and share one index, row * columns +
 * column, which cellOf yields for a point. readTrack is a separate first step that gets the
 * polygons from the JSON shape file.
 */
#include "RouteMap.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <queue>
#include <sstream>

using namespace engine;

namespace solver {

namespace {

/// Every track measures this many points across; the shape file's fractions are of it.
constexpr float kTrackWidth = 384.f;

// The point is inside when it lies on the same side of every edge, whichever way round the corners
// run. For the square (0,0), (10,0), (10,10), (0,10) the point (5,5) gives 50 at each edge, while
// (15,5) gives -50 at the second and is outside. A point in line with an edge has no side there,
// so that edge is passed over. This holds for convex shapes only.
bool insideConvex(const Vec2& p, const Polygon& poly) {
    int sign = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2& a = poly[i];
        const Vec2& b = poly[(i + 1) % poly.size()];
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        const int s = cross > 0.f ? 1 : cross < 0.f ? -1 : 0;
        if (s == 0) continue;
        if (sign == 0) sign = s;
        if (s != sign) return false;
    }
    return true;
}

float segmentDistance(const Vec2& p, const Vec2& a, const Vec2& b) {
    const Vec2 ab = b - a;
    const float l = ab.x * ab.x + ab.y * ab.y;
    // The nearest point of the line is clamped to the segment: from (13,4) to the segment
    // (0,0)-(10,0), t is cut from 1.3 to 1 and the distance is 5. A segment without length counts
    // as its point a, which avoids a division by zero.
    const float t = l > 0.f ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / l, 0.f, 1.f) : 0.f;
    return p.distance(a + ab * t);
}

/// Distance from `p` to the polygon's area (0 inside).
float polygonDistance(const Vec2& p, const Polygon& poly) {
    // The size check matters because insideConvex finds no contradiction in an empty polygon and
    // would call every point inside.
    if (poly.size() >= 3 && insideConvex(p, poly)) return 0.f;
    float best = 1e9f;
    for (size_t i = 0; i < poly.size(); ++i) best = std::min(best, segmentDistance(p, poly[i], poly[(i + 1) % poly.size()]));
    return best;
}

std::vector<Polygon> polygonsOf(const rapidjson::Value& body) {
    std::vector<Polygon> out;
    // The member has to be looked for first, as rapidjson's operator[] asserts on a missing name.
    if (!body.HasMember("polygons") || !body["polygons"].IsArray()) return out;
    for (const auto& poly : body["polygons"].GetArray()) {
        if (!poly.IsArray()) continue;
        Polygon p;
        for (const auto& pt : poly.GetArray()) {
            // A malformed point is left out, and the polygon is kept if three points remain. A
            // fraction of 0.25 becomes 96 points.
            if (pt.IsObject() && pt.HasMember("x") && pt.HasMember("y") && pt["x"].IsNumber() && pt["y"].IsNumber())
                p.emplace_back(pt["x"].GetFloat() * kTrackWidth, pt["y"].GetFloat() * kTrackWidth);
        }
        if (p.size() >= 3) out.push_back(p);
    }
    return out;
}

}  // namespace

RouteMap::RouteMap(const std::vector<Polygon>& walls, const std::vector<Polygon>& falls, const Vec2& goal,
                   float coinRadius) {
    // The board: the cells between the walls (the net of fall-off zones round the outside lies
    // beyond them and is left out of the extent).
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Polygon& poly : walls) {
        for (const Vec2& p : poly) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    // Without walls the extent would stay inverted, from 1e9 to -1e9, so a single cell at the
    // origin stands in for the board.
    if (walls.empty()) {
        x0 = y0 = 0.f;
        x1 = y1 = kCell;
    }
    _x0 = x0;
    _y0 = y0;
    // Rounded up so that the far edge is covered: a board 100 points wide gets 13 columns, which
    // span 104.
    _columns = std::max(1, static_cast<int>(std::ceil((x1 - x0) / kCell)));
    _rows = std::max(1, static_cast<int>(std::ceil((y1 - y0) / kCell)));
    _blocked.assign(static_cast<size_t>(_columns * _rows), 0);
    for (int r = 0; r < _rows; ++r) {
        for (int c = 0; c < _columns; ++c) {
            const Vec2 p(_x0 + (static_cast<float>(c) + 0.5f) * kCell, _y0 + (static_cast<float>(r) + 0.5f) * kCell);
            bool blocked = false;
            // Walls are in effect grown by the coin's radius, measured from the middle of the
            // cell, so the search below can treat the coin as a point.
            for (const Polygon& poly : walls) blocked = blocked || polygonDistance(p, poly) < coinRadius;
            // A coin touching a fall-off zone falls: its middle keeps a radius off it.
            for (const Polygon& poly : falls) blocked = blocked || polygonDistance(p, poly) < coinRadius;
            _blocked[static_cast<size_t>(r * _columns + c)] = blocked ? 1 : 0;
        }
    }
    // Round the walls from the button (its own cells may lie near a wall: it starts the ways).
    _distance.assign(_blocked.size(), kNoWay);
    using Entry = std::pair<float, int>;
    // std::greater turns the queue round so that the shortest way comes out first; by default the
    // longest would.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    const int start = cellOf(goal);
    // A goal outside the grid starts no search, and every cell keeps kNoWay.
    if (start >= 0) {
        _distance[static_cast<size_t>(start)] = 0.f;
        open.push({0.f, start});
    }
    const float diagonal = kCell * std::sqrt(2.f);
    while (!open.empty()) {
        const auto [d, cell] = open.top();
        open.pop();
        // A cell is pushed again whenever a shorter way to it turns up. The older, longer entry
        // stays in the queue and is dropped here.
        if (d > _distance[static_cast<size_t>(cell)]) continue;
        const int r = cell / _columns, c = cell % _columns;
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                if (!dr && !dc) continue;
                const int nr = r + dr, nc = c + dc;
                if (nr < 0 || nc < 0 || nr >= _rows || nc >= _columns) continue;
                const int n = nr * _columns + nc;
                // Tested for the cell being entered, not the one being left, so a blocked start
                // still spreads outwards. Every other blocked cell keeps kNoWay.
                if (_blocked[static_cast<size_t>(n)]) continue;
                // A straight step costs 8 points and a diagonal one about 11.3.
                const float nd = d + (dr && dc ? diagonal : kCell);
                if (nd < _distance[static_cast<size_t>(n)]) {
                    _distance[static_cast<size_t>(n)] = nd;
                    open.push({nd, n});
                }
            }
        }
    }
}

bool RouteMap::readTrack(const std::string& shapeFile, const std::string& world, const std::string& path,
                         std::vector<Polygon>* walls, std::vector<Polygon>* falls) {
    std::ifstream in(shapeFile, std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("rigidBodies") || !doc["rigidBodies"].IsArray())
        return false;
    std::string lower = world;
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    // Only the world is lowered; the path goes into the name unchanged.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::string wallName = lower + "_wall_" + path, killName = lower + "_kill_" + path;
    bool foundWalls = false;
    for (const auto& body : doc["rigidBodies"].GetArray()) {
        if (!body.IsObject() || !body.HasMember("name") || !body["name"].IsString()) continue;
        const std::string name = body["name"].GetString();
        // The first body with the wall name counts. Fall-off zones are read only while the
        // caller's list is empty, so a list passed in with content is kept.
        if (name == wallName && !foundWalls) {
            *walls = polygonsOf(body);
            foundWalls = true;
        } else if (name == killName && falls->empty()) {
            *falls = polygonsOf(body);
        }
    }
    // Fall-off zones are optional: a track that has walls but none of them still succeeds.
    return foundWalls && !walls->empty();
}

int RouteMap::cellOf(const Vec2& p) const {
    // floor, not a bare cast: a point 4 points left of the grid gives -0.5, which a cast would
    // turn into column 0, while floor gives -1 and the point is rejected.
    const int c = static_cast<int>(std::floor((p.x - _x0) / kCell));
    const int r = static_cast<int>(std::floor((p.y - _y0) / kCell));
    if (c < 0 || r < 0 || c >= _columns || r >= _rows) return -1;
    return r * _columns + c;
}

float RouteMap::distance(const Vec2& p) const {
    const int cell = cellOf(p);
    if (cell < 0) return kNoWay;
    if (_distance[static_cast<size_t>(cell)] < kNoWay) return _distance[static_cast<size_t>(cell)];
    // A coin resting against a wall lies in a blocked cell: the best of its neighbours.
    float best = kNoWay;
    const int r = cell / _columns, c = cell % _columns;
    // Looks up to two cells each way and adds the straight line to the neighbour: one row and two
    // columns off costs about 17.9 points more. If none of them has a way, the result stays
    // kNoWay.
    for (int dr = -2; dr <= 2; ++dr) {
        for (int dc = -2; dc <= 2; ++dc) {
            const int nr = r + dr, nc = c + dc;
            if (nr < 0 || nc < 0 || nr >= _rows || nc >= _columns) continue;
            const float d = _distance[static_cast<size_t>(nr * _columns + nc)];
            if (d < kNoWay) best = std::min(best, d + kCell * std::hypot(static_cast<float>(dr), static_cast<float>(dc)));
        }
    }
    return best;
}

bool RouteMap::clear(const Vec2& a, const Vec2& b) const {
    const float length = a.distance(b);
    // Samples lie about half a cell apart, so 100 points are walked in 25 steps of 4.
    const int steps = std::max(1, static_cast<int>(length / (kCell * 0.5f)));
    // The ends may touch a wall (a coin at rest beside one, the button on its own cells).
    for (int i = 1; i < steps; ++i) {
        const Vec2 p = a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps));
        // The two ends are treated differently, 8 points being spared at a and 32 at b, so the
        // order of the arguments matters and the button belongs in b. With ends less than 40
        // points apart no sample is tested and the answer is true.
        if (p.distance(a) < kCell || p.distance(b) < kCell * 4.f) continue;
        const int cell = cellOf(p);
        if (cell < 0 || _blocked[static_cast<size_t>(cell)]) return false;
    }
    return true;
}

}  // namespace solver
