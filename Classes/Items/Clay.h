#pragma once

#include <string>

#include "Items/Obstacle.h"

/// A sticky clay; category 22.
class Clay : public Obstacle {
public:
    /// The item `name` number `number`, autoreleased; null when its picture cannot be loaded.
    static Clay* create(const std::string& name, int number);

    int getType() override;

protected:
    Clay() = default;
    friend class PhysicsBodySprite;

    engine::PhysicsMaterial getMaterial() const override;
    int getCategory() const override;
};
