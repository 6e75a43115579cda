/*
 * Gives the same sticky kind, material and category 22 as the gum; only the picture and shapes can
 * differ.
 */
#include "Items/Petridish.h"

Petridish* Petridish::create(const std::string& name, int number) {
    return build<Petridish>([&](Petridish* item) { return item->initWithFile(name, number); });
}

int Petridish::getType() { return kTypeSticky; }

engine::PhysicsMaterial Petridish::getMaterial() const { return engine::PhysicsMaterial(0.0f, 0.0f, 1.0f); }

int Petridish::getCategory() const { return 22; }
