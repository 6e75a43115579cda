#pragma once

#include <string>

#include "engine/scene/Sprite.h"

class MyPhysicsBody;

/// The goal button: a sprite with one static body (category 1298) that the coins must strike.
class Hole : public engine::Sprite {
public:
    /// The button of `world` (every world has the same one), with its body built at scale 1;
    /// autoreleased. Null when the button picture cannot be loaded.
    static Hole* create(const std::string& world);
    ~Hole() override;

    /// Shows "images/items/button/img_button.png" and builds the body; false when the picture
    /// is missing.
    virtual bool initWithWorld(const std::string& world);
    /// Removes every shape from the body, if there is one.
    virtual void clearPhysics();
    /// `clearPhysics`, then `initPhysics(scale)`.
    virtual void updatePhysics(float scale);
    /// Makes the body once and attaches it; adds the shapes of "push_button" at `scale`.
    virtual void initPhysics(float scale);

    /// The position moved along x by 0.1 × half the smaller side of the content size.
    engine::Vec2 getCenterPosition();

    MyPhysicsBody* getBody() const { return body; }

protected:
    Hole() = default;

    MyPhysicsBody* body = nullptr;
};
