#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/base/Geometry.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/TestEngine.h"

namespace engine {
class EventListenerPhysicsContact;
class Layer;
class Node;
class PhysicsBody;
class PhysicsShape;
class PhysicsWorld;
class Scene;
}  // namespace engine

namespace itemstest {

/// One of the two resource sets the game picks at start-up.
struct ResolutionSet {
    const char* folder;
    float contentScale;
    /// The extra scale the track picture gets in this set.
    float trackScale;
};

inline void PrintTo(const ResolutionSet& set, std::ostream* os) { *os << set.folder; }

constexpr ResolutionSet kIPhoneHD{"resources-iphonehd", 1.875f, 1.2195122f};
constexpr ResolutionSet kIPadHD{"resources-ipadhd", 4.f, 1.2941633f};

/// A frame of the level: 1/60 s, stepped as three physics steps of a third each.
constexpr float kFrame = 1.f / 60.f;
constexpr float kSubStep = kFrame / 3.f;
/// Tolerance for positions that went through node transforms (points).
constexpr float kPointTolerance = 2e-3f;

/// The engine as the game sets it up, with a running scene that has a physics world (zero
/// gravity, stepped by the test) and a play layer that holds the play objects:
/// - resources from the shipped folder, "PVResources" first, the set's resolution folder,
///   its content scale, and "kUDResourcePath" stored as the game stores it;
/// - the shape file parsed;
/// - a fresh writable directory (removed afterwards) and empty picture caches.
class PlayWorld {
public:
    explicit PlayWorld(const ResolutionSet& set = kIPhoneHD);
    ~PlayWorld();
    PlayWorld(const PlayWorld&) = delete;
    PlayWorld& operator=(const PlayWorld&) = delete;

    /// Runs `frames` frames: three physics steps each, then the engine's frame (actions).
    void frames(int frames);
    /// Runs `steps` physics steps of a third of a frame, without advancing actions.
    void subSteps(int steps);
    /// Runs engine frames (actions and schedules) without stepping physics.
    void actionFrames(int frames);
    /// Scales the play layer about its centre, as the level's zoom does.
    void setZoom(float zoom);

    engine::Scene* scene = nullptr;
    engine::PhysicsWorld* world = nullptr;
    engine::Layer* gameLayer = nullptr;
    const ResolutionSet set;

private:
    engine::TestEngine _engine;
    engine::FrameDriver _driver;
    std::string _writableDir;
};

/// The contact rules the level scene applies to pass-through objects, enough to play magnets
/// and stars: a coin touching a magnet field (296) is listed by the field node's magnet and
/// released (forces reset) when it leaves; a star (598) is collected; fall-off zones (4),
/// sticky (22), slippery (50), fields and stars let the coin pass; everything else is solid.
class PassThroughRules {
public:
    explicit PassThroughRules(engine::Scene* scene);
    int starsCollected = 0;

private:
    engine::EventListenerPhysicsContact* _listener = nullptr;
};

/// The parsed shape file, read straight from the resource folder.
const rapidjson::Document& shapeFile();
/// The polygons of body `name` in the shape file, in the file's order ({x, y} fractions).
std::vector<std::vector<engine::Vec2>> filePolygons(const std::string& name);

/// Vertex `i` of a polygon shape in world points (the body's pose applied).
engine::Vec2 worldVertex(const engine::PhysicsShape* shape, int i);
/// The bounding box of every polygon vertex of `body` in world points.
engine::Rect worldBounds(const engine::PhysicsBody* body);

/// Expects that the shapes of `body` are the polygons of `entry`, point for point in reversed
/// order, where the file's {x, y} lies at (x, y) × the reference node's width in its own space.
void expectShapesMatchFile(const engine::PhysicsBody* body, const engine::Node* reference, const std::string& entry,
                           float tolerance = kPointTolerance);

}  // namespace itemstest
