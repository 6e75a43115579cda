/*
 * Describes a slippery item to the shared obstacle set-up: density and restitution 0, friction 1,
 * category 50.
 */
#include "Items/Paint.h"

Paint* Paint::create(const std::string& name, int number) {
    return build<Paint>([&](Paint* item) { return item->initWithFile(name, number); });
}

int Paint::getType() { return kTypeSlippery; }

engine::PhysicsMaterial Paint::getMaterial() const { return engine::PhysicsMaterial(0.0f, 0.0f, 1.0f); }

int Paint::getCategory() const { return 50; }
