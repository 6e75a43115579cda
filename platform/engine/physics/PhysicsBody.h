#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

struct cpBody;

namespace engine {

class Node;
class PhysicsShape;
class PhysicsWorld;

/// A rigid body: the physics side of a node.
///
/// Attach it with `Node::setPhysicsBody`; it joins the physics world of the node's scene while
/// the node is running. Units: positions in the scene's world points (y up), velocities in
/// points/s, rotation in degrees clockwise (as nodes use), angular velocity in radians/s
/// counter-clockwise, forces in mass × points/s². A dynamic body moves by the simulation and
/// writes its position and rotation back to its node after each step; any other body follows its
/// node. Mass and moment are the sums of the shapes' (taken about the body's origin); a dynamic
/// body with none gets mass 1 and moment 200. Everything runs on the main thread.
class PhysicsBody : public Ref {
public:
    /// Mass of a dynamic body whose shapes give none.
    static constexpr float MASS_DEFAULT = 1.f;
    /// Moment of a dynamic body whose shapes give none.
    static constexpr float MOMENT_DEFAULT = 200.f;

    /// A dynamic body without shapes; autoreleased.
    static PhysicsBody* create();
    ~PhysicsBody() override;
    /// Second construction phase; subclasses call it from their own `create`.
    virtual bool init();

    // --- shapes ----------------------------------------------------------------------
    /// Adds `shape` (retained) and, when asked, its mass and moment to the body's. Returns the
    /// shape, or null when it is null or belongs to another body. Safe inside contact callbacks:
    /// the world then takes the change in after the step.
    PhysicsShape* addShape(PhysicsShape* shape, bool addMassAndMoment = true);
    /// Removes `shape` and, when asked, its mass and moment. Separate callbacks fire for the
    /// contacts it had; inside a step this happens after the step.
    void removeShape(PhysicsShape* shape, bool reduceMassAndMoment = true);
    void removeAllShapes(bool reduceMassAndMoment = true);
    const std::vector<PhysicsShape*>& getShapes() const { return _shapes; }

    // --- masks (applied to every shape the body has now) ------------------------------
    void setCategoryBitmask(int bitmask);
    void setCollisionBitmask(int bitmask);
    void setContactTestBitmask(int bitmask);
    void setGroup(int group);
    /// The first shape's value (the default of new shapes when there is none).
    int getCategoryBitmask() const;
    int getCollisionBitmask() const;
    int getContactTestBitmask() const;
    int getGroup() const;

    // --- kind and mass ----------------------------------------------------------------
    /// Dynamic bodies are moved by the simulation; others stay where their node puts them.
    void setDynamic(bool dynamic);
    bool isDynamic() const { return _dynamic; }
    /// Overrides the mass (> 0, finite); later shapes add to it.
    void setMass(float mass);
    /// The mass in use: the shapes' sum (capped at the largest finite float), or MASS_DEFAULT
    /// when they give none.
    float getMass() const;
    /// Overrides the moment (> 0, finite); later shapes add to it.
    void setMoment(float moment);
    float getMoment() const;
    /// When off the body never turns (infinite moment).
    void setRotationEnable(bool enable);
    bool isRotationEnabled() const { return _rotationEnabled; }

    // --- motion -----------------------------------------------------------------------
    /// Velocity in world points/s.
    void setVelocity(const Vec2& velocity);
    Vec2 getVelocity() const;
    /// Radians per second, counter-clockwise.
    void setAngularVelocity(float velocity);
    float getAngularVelocity() const;
    /// Damping applied after each step of length dt to a dynamic body that is not at rest:
    /// velocity × clamp(1 − dt × linearDamping, 0, 1), angular velocity likewise.
    void setLinearDamping(float damping);
    float getLinearDamping() const { return _linearDamping; }
    void setAngularDamping(float damping);
    float getAngularDamping() const { return _angularDamping; }

    /// Changes the velocity at once by impulse / mass; `offset` is the point of application in
    /// the body's space (0: the centre), the impulse in world axes.
    void applyImpulse(const Vec2& impulse, const Vec2& offset = Vec2::ZERO);
    /// Adds a force (world axes) at `offset` in the body's space. Forces stay and act on every
    /// step until `resetForces`.
    void applyForce(const Vec2& force, const Vec2& offset = Vec2::ZERO);
    /// Removes every force applied so far.
    void resetForces();
    /// The sum of the forces applied since the last reset.
    Vec2 getForce() const { return Vec2(static_cast<float>(_forceX), static_cast<float>(_forceY)); }

    /// Position of the body's origin in world points.
    Vec2 getPosition() const;
    /// Rotation in degrees, clockwise.
    float getRotation() const;
    /// True while the simulation has put the body to sleep (never, as sleeping is off).
    bool isResting() const;

    /// A disabled body stays attached but takes no part in the world.
    void setEnabled(bool enable);
    bool isEnabled() const { return _enabled; }

    /// The node this body is attached to, or null.
    Node* getNode() const { return _node; }
    /// The world this body is in, or null.
    PhysicsWorld* getWorld() const { return _world; }
    /// Takes the body out of its world (after the step when inside one); the node keeps it.
    void removeFromWorld();

    /// The Chipmunk body (for the engine and its benchmarks).
    cpBody* getCPBody() const { return _cpBody; }

protected:
    PhysicsBody();
    /// Sets the rotation (degrees clockwise) of the body itself; the node follows at the next
    /// write-back. Kept for subclasses that need to turn the body directly.
    virtual void setRotation(float degrees);

private:
    friend class PhysicsWorld;
    friend class PhysicsNodeBinding;

    /// Pushes mass and moment to Chipmunk (dynamic bodies only).
    void updateMassAndMoment();
    /// Asks the world to bring Chipmunk in line with this body's shapes and state.
    void requestSync();
    /// Moves the Chipmunk body to a world pose (rotation in degrees clockwise).
    void setPose(const Vec2& position, float degrees);

    cpBody* _cpBody = nullptr;
    std::vector<PhysicsShape*> _shapes;
    /// Shapes removed from the body that Chipmunk still holds (removal deferred by a step).
    std::vector<PhysicsShape*> _detachedShapes;
    Node* _node = nullptr;
    PhysicsWorld* _world = nullptr;

    bool _dynamic = true;
    bool _enabled = true;
    bool _rotationEnabled = true;
    float _mass = 0.f;
    float _moment = 0.f;
    float _linearDamping = 0.f;
    float _angularDamping = 0.f;
    double _forceX = 0.0;
    double _forceY = 0.0;
    double _torque = 0.0;

    // Bookkeeping of the world's node sync (world pose of the node when last synced, and the
    // Chipmunk pose right after the last sync or write-back).
    bool _poseKnown = false;
    Vec2 _nodeWorldPosition;
    float _nodeWorldRotation = 0.f;
    double _bodyX = 0.0, _bodyY = 0.0, _bodyAngle = 0.0;
    /// Node clock time of the last sync or write-back (see Node::getTransformStamp).
    uint64_t _poseStamp = 0;
    bool _writingBack = false;
    bool _syncQueued = false;
    /// A static body moved (or turned static): its shapes are re-indexed at the next sync.
    bool _reindexWanted = false;
};

}  // namespace engine
