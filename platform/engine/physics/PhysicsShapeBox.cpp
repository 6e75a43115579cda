/*
 * Creates box shapes by turning a size into four corners centred on the offset's origin and
 * handing them to the shared polygon setup.
 */
#include "engine/physics/PhysicsShapeBox.h"

#include <cmath>

#include "engine/base/Log.h"

namespace engine {

PhysicsShapeBox* PhysicsShapeBox::create(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
    auto* shape = new PhysicsShapeBox();
    if (shape->init(size, material, offset)) {
        shape->autorelease();
        return shape;
    }
    // Not autoreleased yet, so a failed shape is deleted directly.
    delete shape;
    return nullptr;
}

bool PhysicsShapeBox::init(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
    if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width <= 0.f || size.height <= 0.f) {
        log("physics: box rejected: both sides must be finite and above 0");
        return false;
    }
    _size = size;
    const float hw = size.width * 0.5f;
    const float hh = size.height * 0.5f;
    // Counter-clockwise with y up: a 40 by 20 box gives (-20,-10), (20,-10), (20,10), (-20,10).
    const Vec2 corners[4] = {Vec2(-hw, -hh), Vec2(hw, -hh), Vec2(hw, hh), Vec2(-hw, hh)};
    return initPolygon(Type::BOX, corners, 4, material, offset);
}

}  // namespace engine
