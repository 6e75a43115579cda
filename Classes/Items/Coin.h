#pragma once

#include <string>

#include "engine/scene/Sprite.h"

class MyPhysicsBody;

/// The player's coin: a sprite with a dynamic physics body. The picture never turns; the body's
/// turning picks one of 72 spin pictures ("coin_3d_00000" … "coin_3d_00071", 5 degrees apart).
/// It also carries a selection ring, green and red feedback glows and a fall-off cloud.
/// Main thread only.
class Coin : public engine::Sprite {
public:
    /// A coin of `coinType` (a store item id such as "coin_pence"; the skin folder is the type
    /// from its sixth character on), autoreleased; null when the skin's sheet or its first spin
    /// frame is missing.
    static Coin* create(const std::string& coinType);
    ~Coin() override;

    using engine::Sprite::setPosition;
    /// Sets the node's position, then `setPhysicsPosition` with the zero vector.
    void setPosition(const engine::Vec2& position) override;
    /// The spin step run on every write-back of the body's state; `angle` is ignored.
    void setRotation(float angle) override;

    /// Removes every shape from the body (the body stays attached); nothing without a body.
    virtual void clearPhysics();
    /// `clearPhysics`, then `initPhysics(scale)`; `scale` is the play layer's zoom.
    virtual void updatePhysics(float scale);
    /// Loads the skin and cloud sheets, shows the first spin frame, builds the body and the
    /// feedback pictures; false when the skin's sheet or its frame "coin_3d_00000" is missing.
    virtual bool initWithCoinType(const std::string& coinType);
    /// Falling off: once, until `reset`; the cloud plays after 0.2 s while the coin fades out.
    virtual void kill();
    /// Applies `impulse` (mass × points/s, world axes) to the body at its centre.
    virtual void shoot(const engine::Vec2& impulse);
    /// True when `point` (world points) lies within content width × 0.5 × `factor` of the centre.
    virtual bool containsPoint(const engine::Vec2& point, float factor);
    /// Hook for play objects whose bodies sit on child nodes; does nothing for the coin.
    virtual void setPhysicsPosition(const engine::Vec2& offset);
    /// Makes the body once and attaches it; adds the coin's shapes at `scale` and its properties.
    virtual void initPhysics(float scale);

    bool isKilled() const { return killed; }
    /// Distance in world points from `point` to the coin's centre; `factor` is not used.
    float distanceToPoint(const engine::Vec2& point, float factor);
    /// Fades the selection ring in (true) or out (false, once while a fade-out runs), 0.15 s.
    void setSelected(bool selected);
    /// Flashes the green glow: fade in 0.3 s, hold 0.2 s, fade out 0.3 s.
    void animateCorrectMove();
    /// Flashes the red glow, as `animateCorrectMove`.
    void animateWrongMove();
    /// Puts the coin back after an undo: visible, alive, at `position`, unscaled, white, without
    /// velocity or forces, with its shapes rebuilt at `scale`; the spin picture is kept.
    void reset(const engine::Vec2& position, float scale);
    /// True while the body's squared speed, truncated to an integer, is above 10.
    bool isMoving();

    const std::string& getCoinType() const { return coinType; }
    MyPhysicsBody* getBody() const { return body; }
    float getSpinAngle() const { return spinAngle; }
    int getSpinFrame() const { return spinFrame; }
    engine::Sprite* getCloud() const { return cloud; }
    engine::Sprite* getCorrectSprite() const { return correctSprite; }
    engine::Sprite* getWrongSprite() const { return wrongSprite; }
    engine::Sprite* getSelectedSprite() const { return selectedSprite; }

    /// Action tag of the selection ring's fade-out.
    static constexpr int kSelectFadeOutTag = 44;

protected:
    Coin() = default;

    bool killed = false;
    engine::Sprite* cloud = nullptr;
    float spinAngle = 0.f;
    int spinFrame = 0;
    MyPhysicsBody* body = nullptr;
    std::string coinType;
    engine::Sprite* correctSprite = nullptr;
    engine::Sprite* wrongSprite = nullptr;
    engine::Sprite* selectedSprite = nullptr;

private:
    /// The glow flash shared by the green and the red glow.
    static void flash(engine::Sprite* glow);
    /// True once this coin counts as a user of its skin's and the cloud's sprite sheets.
    bool holdsSheets = false;
};
