#include "engine/physics/PhysicsShapePolygon.h"

#include <chipmunk/chipmunk.h>

#include <cmath>
#include <vector>

#include "engine/base/Log.h"

namespace engine {

namespace {

constexpr double kTwoPi = 6.283185307179586;

/// Why `points` cannot be a convex polygon, or null when it can. The outline must turn the same
/// way at every corner and go round exactly once; nearly straight corners count as straight, so
/// rounding in authored outlines does not reject them.
const char* polygonProblem(const std::vector<cpVect>& points) {
    const size_t n = points.size();
    if (n < 3) return "fewer than 3 points";
    for (const cpVect& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return "a point is not finite";
    }
    double signedArea2 = 0.0;
    for (size_t i = 0; i < n; ++i) signedArea2 += cpvcross(points[i], points[(i + 1) % n]);
    if (!std::isfinite(signedArea2)) return "the outline is too large";

    int turnSign = 0;
    double totalTurn = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const cpVect e1 = cpvsub(points[(i + 1) % n], points[i]);
        const cpVect e2 = cpvsub(points[(i + 2) % n], points[(i + 1) % n]);
        const double l1 = cpvlength(e1);
        const double l2 = cpvlength(e2);
        if (l1 == 0.0 || l2 == 0.0) return "two consecutive points are equal";
        const double cross = cpvcross(e1, e2);
        const double dot = cpvdot(e1, e2);
        if (std::fabs(cross) > 1e-6 * l1 * l2) {
            const int sign = cross > 0.0 ? 1 : -1;
            if (turnSign != 0 && sign != turnSign) return "the outline is not convex";
            turnSign = sign;
        } else if (dot < 0.0) {
            return "the outline folds back on itself";
        }
        totalTurn += std::atan2(cross, dot);
    }
    if (turnSign == 0) return "every point lies on one line";
    if (std::fabs(std::fabs(totalTurn) - kTwoPi) > 1e-3) return "the outline crosses itself";
    if (std::fabs(signedArea2) * 0.5 <= 1e-9) return "the area is zero";
    return nullptr;
}

}  // namespace

PhysicsShapePolygon* PhysicsShapePolygon::create(const Vec2* points, int count, const PhysicsMaterial& material,
                                                 const Vec2& offset) {
    auto* shape = new PhysicsShapePolygon();
    if (shape->initPolygon(Type::POLYGON, points, count, material, offset)) {
        shape->autorelease();
        return shape;
    }
    delete shape;
    return nullptr;
}

Vec2 PhysicsShapePolygon::getPoint(int i) const {
    if (i < 0 || i >= getPointsCount()) return Vec2::ZERO;
    return _points[static_cast<size_t>(i)];
}

bool PhysicsShapePolygon::initPolygon(Type type, const Vec2* points, int count, const PhysicsMaterial& material,
                                      const Vec2& offset) {
    if (!points || count < 3) {
        log("physics: polygon rejected: fewer than 3 points");
        return false;
    }
    if (!std::isfinite(material.density) || !std::isfinite(material.restitution) ||
        !std::isfinite(material.friction)) {
        log("physics: polygon rejected: the material holds a number that is not finite");
        return false;
    }
    std::vector<cpVect> verts;
    verts.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        verts.push_back(cpv(static_cast<cpFloat>(points[i].x) + offset.x, static_cast<cpFloat>(points[i].y) + offset.y));
    }
    if (const char* problem = polygonProblem(verts)) {
        log("physics: polygon rejected: %s", problem);
        return false;
    }

    // Chipmunk keeps the convex hull in counter-clockwise order; mass data come from that hull
    // so that either winding gives the same positive area.
    // Chipmunk's hull routine may write one element past `count` while it partitions, so the
    // buffer has room for one more.
    std::vector<cpVect> hull(verts.size() + 1);
    const int hullCount = cpConvexHull(count, verts.data(), hull.data(), nullptr, 0.0);
    const cpFloat area = std::fabs(cpAreaForPoly(hullCount, hull.data(), 0.0));
    const cpFloat mass = material.density * area;
    if (!std::isfinite(static_cast<float>(area)) || !std::isfinite(static_cast<float>(mass))) {
        // Chipmunk asserts on a body mass that is not finite.
        log("physics: polygon rejected: the outline is too large for its mass");
        return false;
    }
    const cpFloat moment = mass > 0.0 ? cpMomentForPoly(mass, hullCount, hull.data(), cpvzero, 0.0) : 0.0;

    _points.clear();
    for (const cpVect& v : verts) _points.emplace_back(static_cast<float>(v.x), static_cast<float>(v.y));
    cpShape* shape = cpPolyShapeNewRaw(placeholderBody(), hullCount, hull.data(), 0.0);
    return initShape(type, shape, material, static_cast<float>(area), static_cast<float>(moment));
}

}  // namespace engine
