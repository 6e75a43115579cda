#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"

struct cpSpace;

namespace engine {

class EventDispatcher;
class Node;
class PhysicsBody;
class PhysicsContact;
class PhysicsShape;
class Scene;

/// The physics world of a scene made with physics: one Chipmunk space.
///
/// Coordinates are the scene's world points. Each step: bodies follow their nodes (nodes moved
/// by game code or by a moving parent move their bodies, velocity kept), forces are re-applied,
/// Chipmunk steps, changes asked for inside the step are taken in, damping is applied to dynamic
/// bodies, and every dynamic body writes its position and rotation back to its node (through the
/// node's own setters). Contact callbacks run inside `step`, on the main thread; adding or
/// removing bodies or shapes from inside them is safe (applied after the step, once per object).
class PhysicsWorld {
public:
    static constexpr int DEBUGDRAW_NONE = 0x00;
    static constexpr int DEBUGDRAW_SHAPE = 0x01;
    static constexpr int DEBUGDRAW_JOINT = 0x02;
    static constexpr int DEBUGDRAW_CONTACT = 0x04;
    static constexpr int DEBUGDRAW_ALL = DEBUGDRAW_SHAPE | DEBUGDRAW_JOINT | DEBUGDRAW_CONTACT;

    /// A world for `scene` (may be null in tests). Scenes make theirs through `Scene::initWithPhysics`.
    explicit PhysicsWorld(Scene* scene);
    /// Takes every body out (no contact callbacks are raised any more) and frees the space.
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Gravity in points/s² (default (0, −98)).
    void setGravity(const Vec2& gravity);
    Vec2 getGravity() const;

    /// When on (the default) the director steps the world once per frame by the frame's dt.
    void setAutoStep(bool autoStep) { _autoStep = autoStep; }
    bool isAutoStep() const { return _autoStep; }
    /// Advances the world by `delta` seconds (> 0) in one Chipmunk step.
    void step(float delta);

    /// Which debug outlines to draw (DEBUGDRAW_*); recorded only, nothing is drawn headless.
    void setDebugDrawMask(int mask) { _debugDrawMask = mask; }
    int getDebugDrawMask() const { return _debugDrawMask; }

    /// Adds `body` (retained while in the world). Bodies of nodes are added when the node enters.
    void addBody(PhysicsBody* body);
    /// Takes `body` out, raising separate for its contacts; inside a step, after the step.
    void removeBody(PhysicsBody* body);
    void removeAllBodies();
    /// Bodies in the world, in the order they were added.
    const std::vector<PhysicsBody*>& getAllBodies() const { return _bodies; }

    /// The dispatcher that delivers this world's contacts to `EventListenerPhysicsContact`s: the
    /// scene's, or one of the world's own when it has no scene.
    EventDispatcher* getEventDispatcher() const;

    Scene* getScene() const { return _scene; }
    /// True inside a step or a contact callback: structural changes are then queued.
    bool isLocked() const { return _lockDepth > 0; }
    /// The Chipmunk space (for the engine and its benchmarks).
    cpSpace* getCPSpace() const { return _space; }

private:
    friend class PhysicsBody;
    friend class PhysicsNodeBinding;
    struct Callbacks;

    /// Installs the Chipmunk collision handler that applies our mask rules and raises contacts.
    void installContactHandlers();
    /// Moves `body` to its node's world pose when the node moved since the last sync (or always
    /// when `force`); velocity is kept.
    static void syncBodyFromNode(PhysicsBody* body, bool force);

    /// Brings Chipmunk in line with `body` now, or after the step when locked.
    void requestSync(PhysicsBody* body);
    void syncBody(PhysicsBody* body);
    /// Applies every change queued while locked.
    void flushPending();
    void syncBodiesFromNodes();
    /// The bodies in the space that the simulation moves (kept until membership changes).
    const std::vector<PhysicsBody*>& dynamicBodies();
    /// World anchor position and rotation of `node`, through the cached parent frame.
    void nodeWorldPose(Node* node, Vec2& position, float& rotation);

    /// The world transform of the parent most bodies share, kept from step to step while no
    /// node on its chain moves (checked by transform stamps). The node is only compared, never
    /// used: the chain walked is that of the live parent asking, and a node made later at the
    /// same address has a newer stamp, so it never passes for this one.
    struct ParentFrame {
        Node* node = nullptr;
        uint64_t stamp = 0;
        AffineTransform toWorld;
        AffineTransform toNode;
        float rotation = 0.f;
    };
    const ParentFrame& parentFrame(Node* parent);
    void forgetParentFrame();
    void applyDamping(float dt);
    void writeBackToNodes();
    void dispatchContact(PhysicsContact& contact);
    void removeShapeFromSpace(PhysicsShape* shape);

    Scene* _scene = nullptr;
    cpSpace* _space = nullptr;
    bool _autoStep = true;
    int _debugDrawMask = DEBUGDRAW_NONE;
    int _lockDepth = 0;
    bool _destroying = false;
    std::vector<PhysicsBody*> _bodies;
    std::vector<PhysicsBody*> _pending;
    bool _flushing = false;
    EventDispatcher* _ownDispatcher = nullptr;
    bool _membershipChanged = true;
    std::vector<PhysicsBody*> _dynamicBodies;
    std::vector<PhysicsBody*> _writeBackList;
    ParentFrame _parentFrame;
    /// Node clock time at which every body was known to sit where its node is (0: unknown).
    uint64_t _settledClock = 0;
    /// Some body's node hangs below the node of a dynamic body; looked for again once bodies
    /// came, went or changed kind (a node that moves in the tree leaves and re-enters, so its
    /// body does too).
    bool _nestedUnderDynamic = false;
    bool _nestingStale = true;
    bool carriedByDynamicBody(const Node* node) const;
    void releaseRemovedDuringWriteBack();
    bool _writingBack = false;
    std::vector<PhysicsBody*> _removedDuringWriteBack;
    bool _stepping = false;
};

}  // namespace engine
