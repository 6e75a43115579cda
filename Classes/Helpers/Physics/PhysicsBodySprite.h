#pragma once

#include "engine/scene/Sprite.h"

/// Base of the level items: a sprite that carries static physics bodies, rebuilt at the zoom of
/// the layer that holds the play objects, and reports its kind to the contact rules.
class PhysicsBodySprite : public engine::Sprite {
public:
    /// Item kinds, the value of `getType`.
    enum Type { kTypeBounce = 0, kTypeSticky = 1, kTypeSlippery = 2, kTypeStatic = 3, kTypeAttract = 4, kTypeCollect = 5 };

    /// Removes every shape and adds them again at `scale` (the play layer's zoom).
    virtual void updatePhysics(float scale) = 0;
    /// Removes every shape of the item's bodies; the bodies stay.
    virtual void clearPhysics() = 0;
    /// The item's kind (see `Type`).
    virtual int getType() = 0;
    /// The y the drawing depth is ordered by: position y + content height × the offset.
    virtual float getYPositionForZOrder();
    virtual void setZOrderYOffset(float offset);
    /// Called once a frame by the level scene before the physics steps; nothing in the base.
    virtual void tick(float dt);

    float getZOrderYOffset() const { return zOrderYOffset; }

protected:
    PhysicsBodySprite() = default;

    /// new + `initialise(item)` + autorelease; the item is destroyed and null returned when
    /// initialisation fails.
    template <typename Item, typename Init>
    static Item* build(Init initialise) {
        auto* item = new Item();
        if (initialise(item)) {
            item->autorelease();
            return item;
        }
        delete item;
        return nullptr;
    }

    float zOrderYOffset = 0.f;
};
