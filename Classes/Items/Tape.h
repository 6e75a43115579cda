#pragma once

#include <string>

#include "Items/Obstacle.h"

/// A sticky tape; category 22.
class Tape : public Obstacle {
public:
    /// The item `name` number `number`, autoreleased; null when its picture cannot be loaded.
    static Tape* create(const std::string& name, int number);

    int getType() override;

protected:
    Tape() = default;
    friend class PhysicsBodySprite;

    engine::PhysicsMaterial getMaterial() const override;
    int getCategory() const override;
};
