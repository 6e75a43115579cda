/*
 * Builds the item through the shared build helper and overrides the type, material and category of
 * its base.
 */
#include "Items/Clay.h"

Clay* Clay::create(const std::string& name, int number) {
    return build<Clay>([&](Clay* item) { return item->initWithFile(name, number); });
}

int Clay::getType() { return kTypeSticky; }

engine::PhysicsMaterial Clay::getMaterial() const { return engine::PhysicsMaterial(0.0f, 0.0f, 1.0f); }

int Clay::getCategory() const { return 22; }
