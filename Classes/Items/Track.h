#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace engine {
class PhysicsBody;
class Sprite;
}  // namespace engine

/// The level's track: the track picture, centred on the node's origin and scaled for the
/// resource set, with two static bodies on holder child nodes at that origin: the walls
/// (category 2) and the fall-off zones (category 4), outlined against the picture.
class Track : public engine::Node {
public:
    /// Tag of the holder node of the walls.
    static constexpr int kWallHolderTag = 7778;
    /// Tag of the holder node of the fall-off zones.
    static constexpr int kKillHolderTag = 7779;

    /// The track `trackName` of `world` (any case; lower-cased for file and shape names) with
    /// its bodies built at scale 1; autoreleased. Null when the track picture cannot be loaded.
    static Track* create(const std::string& trackName, const std::string& world);
    ~Track() override;

    using engine::Node::setPosition;
    /// Sets the node's position, then `setPhysicsPosition` with the zero vector.
    void setPosition(const engine::Vec2& position) override;

    /// Stores the names, shows "images/worlds/<world>/tracks/<track>/track.png" at the scale of
    /// the resource folder stored under "kUDResourcePath"; false when the picture is missing.
    virtual bool initWithTrackName(const std::string& trackName, const std::string& world);
    /// Removes every shape from the fall-off body, then from the wall body; the bodies stay.
    virtual void clearPhysics();
    /// `clearPhysics`, then `initPhysics(scale)`.
    virtual void updatePhysics(float scale);
    /// Puts both holder nodes at `offset` (points, relative to the track).
    virtual void setPhysicsPosition(const engine::Vec2& offset);
    /// Builds the walls and the fall-off zones at the picture's scale × `scale` (the zoom).
    virtual void initPhysics(float scale);

    /// True when the fall-off body exists and holds at least one shape.
    bool hasPhysics() const;

    const std::string& getTrackName() const { return trackName; }
    const std::string& getWorld() const { return world; }
    engine::Sprite* getTrackSprite() const { return trackSprite; }
    engine::PhysicsBody* getWallBody() const { return wallBody; }
    engine::PhysicsBody* getKillBody() const { return killBody; }

protected:
    Track() = default;

    std::string trackName;
    std::string world;
    engine::Sprite* trackSprite = nullptr;
    engine::PhysicsBody* killBody = nullptr;
    engine::PhysicsBody* wallBody = nullptr;

private:
    /// Makes the holder tagged `tag` and its body when missing, then adds the shapes of `entry`.
    engine::PhysicsBody* buildBody(int tag, engine::PhysicsBody*& body, const std::string& entry, float scale,
                                   int category);
};
