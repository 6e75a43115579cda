/*
 * Describes a solid item to the shared obstacle set-up: density 1, restitution and friction 0.8,
 * category 100.
 */
#include "Items/Static.h"

Static* Static::create(const std::string& name, int number) {
    return build<Static>([&](Static* item) { return item->initWithFile(name, number); });
}

int Static::getType() { return kTypeStatic; }

engine::PhysicsMaterial Static::getMaterial() const { return engine::PhysicsMaterial(1.0f, 0.8f, 0.8f); }

int Static::getCategory() const { return 100; }
