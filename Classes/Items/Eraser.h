#pragma once

#include <string>

#include "Items/Obstacle.h"

/// A bouncy eraser: coins bounce off it harder than they came (restitution above 1); category 8.
class Eraser : public Obstacle {
public:
    /// The item `name` number `number`, autoreleased; null when its picture cannot be loaded.
    static Eraser* create(const std::string& name, int number);

    int getType() override;

protected:
    Eraser() = default;
    friend class PhysicsBodySprite;

    engine::PhysicsMaterial getMaterial() const override;
    int getCategory() const override;
};
