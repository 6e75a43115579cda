#pragma once

#include <string>

#include "Items/Obstacle.h"

/// A slippery paint; category 50.
class Paint : public Obstacle {
public:
    /// The item `name` number `number`, autoreleased; null when its picture cannot be loaded.
    static Paint* create(const std::string& name, int number);

    int getType() override;

protected:
    Paint() = default;
    friend class PhysicsBodySprite;

    engine::PhysicsMaterial getMaterial() const override;
    int getCategory() const override;
};
