#pragma once

#include <vector>

#include "engine/physics/PhysicsShape.h"

namespace engine {

/// A solid convex polygon.
class PhysicsShapePolygon : public PhysicsShape {
public:
    /// A polygon through `count` points (in the body's space, moved by `offset`), in either
    /// winding; autoreleased. Null and a log line unless there are at least 3 points, every
    /// number is finite and the outline is convex with a non-zero area.
    static PhysicsShapePolygon* create(const Vec2* points, int count,
                                       const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                       const Vec2& offset = Vec2::ZERO);

    int getPointsCount() const { return static_cast<int>(_points.size()); }
    /// Point `i` in the body's space, in the order given to `create`.
    Vec2 getPoint(int i) const;
    const std::vector<Vec2>& getPoints() const { return _points; }

protected:
    PhysicsShapePolygon() = default;
    bool initPolygon(Type type, const Vec2* points, int count, const PhysicsMaterial& material, const Vec2& offset);

private:
    std::vector<Vec2> _points;
};

}  // namespace engine
