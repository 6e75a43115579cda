#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace solver {

/// A convex polygon in game-layer points.
using Polygon = std::vector<engine::Vec2>;

/// The ways over a track's board to its goal button: over a grid of cells, how far a coin has to
/// roll round the walls and the fall-off zones to reach the button. The search ranks the lies it
/// goes on from by it, so that on a track that bends a coin nearer the button round the bend
/// counts as nearer, not one just behind a wall from it.
class RouteMap {
public:
    /// Cells of this many points.
    static constexpr float kCell = 8.f;

    /// Builds the map of `walls` and `falls` (game-layer points) for a coin of `coinRadius` to
    /// the button at `goal`.
    RouteMap(const std::vector<Polygon>& walls, const std::vector<Polygon>& falls, const engine::Vec2& goal,
             float coinRadius = 19.2f);

    /// Reads the walls and fall-off zones of `world`'s track `path` from the shape file (a track's
    /// shapes lie in the file's fractions of its width, 384 points); false when there are none.
    static bool readTrack(const std::string& shapeFile, const std::string& world, const std::string& path,
                          std::vector<Polygon>* walls, std::vector<Polygon>* falls);

    /// The way from `p` to the button round the walls and fall-off zones (points); a very large
    /// number where no way leads.
    float distance(const engine::Vec2& p) const;
    /// Whether a coin can roll straight from `a` to `b` without meeting a wall or a fall-off zone.
    bool clear(const engine::Vec2& a, const engine::Vec2& b) const;

    static constexpr float kNoWay = 1e9f;

private:
    int cellOf(const engine::Vec2& p) const;

    float _x0 = 0.f, _y0 = 0.f;
    int _columns = 0, _rows = 0;
    std::vector<char> _blocked;
    std::vector<float> _distance;
};

}  // namespace solver
