// The reference for the level load: the busiest level's scene built by hand, the way a careful
// user of the engine (and of Chipmunk underneath it) writes it without the game's own classes,
// and a census of what a scene holds, so that the reference can be held to building what the
// real load builds.
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "../BusiestLevel.h"
#include "engine/base/Geometry.h"
#include "engine/physics/PhysicsMaterial.h"

namespace engine {
class Layer;
class Node;
class PhysicsBody;
class Scene;
}  // namespace engine

namespace bench {

/// What a scene holds: its nodes (all, and the engine kinds among them), the actions running on
/// them, the bodies of its physics world and the shapes on those bodies.
struct SceneCensus {
    int nodes = 0;
    int sprites = 0;
    int labels = 0;
    int menus = 0;
    int menuItems = 0;
    int clippingNodes = 0;
    int layers = 0;
    int actions = 0;
    int bodies = 0;
    int shapes = 0;

    /// Everything but the shapes, which the level scene builds, takes off at the end of its
    /// load and builds again when its intro ends (see LevelByHand).
    bool sameNodesAndBodies(const SceneCensus& other) const;
    std::string describe() const;
};

/// The census of `scene` and of its physics world.
SceneCensus takeCensus(engine::Scene* scene);

/// Builds the level `level` of the levels file as the level scene shows it once its load has
/// run, by hand: the world's backdrop and the loading text, the snapshot texture the pause will
/// draw into, the input and contact listeners, the track picture with its wall and fall-off
/// bodies, the goal button under its clipping mask, the items, stars and coins with their
/// bodies, the HUD's buttons, power-ups and labels, the hidden pause layer, the effects'
/// preload and the intro's actions. Pictures, sprite sheets and fonts come from the engine's
/// caches; the shape file is parsed once and kept, as the game keeps it; the levels file is
/// read and parsed on every build, as the load reads it.
///
/// Every body gets its shapes once, at the picture's scale. The level scene builds the same
/// shapes while it makes its items and takes them off again at the end of its load (the intro
/// builds them anew at the zoom it ends on); the census compares the reference's shapes with
/// those of the real level once it can be played.
class LevelByHand {
public:
    /// The player of the benchmark is signed out (as in the real load's runs): the retry and
    /// power-ups buttons are made and hidden, and no power-ups hint is made.
    LevelByHand(const std::string& resourceDir, const BusyLevel& level);

    /// False when the shape file could not be read.
    bool ready() const { return _shapeBodies.size() > 0; }

    /// A scene with the backdrop and the loading text; the rest is built on its first frame.
    /// Null when the scene cannot be made.
    engine::Scene* createScene();

private:
    struct Kind {
        const char* array;
        engine::PhysicsMaterial material;
        int category;
        bool flat;  // drawn under everything that stands on the track
        const char* powerUp;
    };

    void buildLevel(engine::Layer* root);
    void addBackdrop(engine::Layer* root);
    void addHud(engine::Layer* root, const std::vector<std::string>& powerUps);
    void addPauseLayer(engine::Layer* root);
    /// A body with the polygons of the shape file's entry `name`, outlined against `node`'s
    /// picture at `scale`. Static bodies take no rotation.
    engine::PhysicsBody* bodyFromShapeFile(const std::string& name, engine::Node* node, float scale,
                                           const engine::PhysicsMaterial& material, int category,
                                           int collisionMask, bool dynamic);

    std::string _levelsPath;
    BusyLevel _level;
    rapidjson::Document _shapeFile;
    std::unordered_map<std::string, const rapidjson::Value*> _shapeBodies;
};

}  // namespace bench
