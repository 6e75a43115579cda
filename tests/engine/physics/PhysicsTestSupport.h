#pragma once

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/physics/EventListenerPhysicsContact.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsShapeBox.h"
#include "engine/physics/PhysicsShapeCircle.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace physics_test {

using namespace engine;

/// One frame of the game: three sub-steps of a 60 Hz frame.
constexpr float kSubStep = 1.f / 180.f;
/// Tolerance for positions that went through float node transforms.
constexpr float kPointTolerance = 1e-3f;

/// The game's collision categories and masks.
constexpr int kCoin = 1, kCoinMask = 1407;
constexpr int kWall = 2, kKill = 4, kBouncy = 8, kSticky = 22, kSlippery = 50, kStatic = 100, kField = 296,
              kStar = 598;
constexpr int kButton = 1298, kButtonMask = 4133;
constexpr int kOtherMask = 1;
constexpr int kAllBits = -1;

/// A body's node placed at a world position in a running physics scene, with one shape.
struct Placed {
    Node* node = nullptr;
    PhysicsBody* body = nullptr;
};

/// Counts what a contact listener receives, per event kind.
struct ContactLog {
    int begins = 0;
    int preSolves = 0;
    int postSolves = 0;
    int separates = 0;
    /// Begins still waiting for their separate.
    int open() const { return begins - separates; }
};

/// A running scene with a physics world (zero gravity, manual stepping) and one contact listener
/// on the scene whose begin answer each test can choose.
class PhysicsSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->resetForTests();
        scene = Scene::createWithPhysics();
        ASSERT_NE(scene, nullptr);
        scene->retain();
        world = scene->getPhysicsWorld();
        ASSERT_NE(world, nullptr);
        world->setGravity(Vec2::ZERO);
        world->setAutoStep(false);
        scene->onEnter();

        listener = EventListenerPhysicsContact::create();
        listener->onContactBegin = [this](PhysicsContact& contact) {
            ++log.begins;
            return onBegin ? onBegin(contact) : true;
        };
        listener->onContactPreSolve = [this](PhysicsContact&, PhysicsContactPreSolve&) {
            ++log.preSolves;
            return true;
        };
        listener->onContactPostSolve = [this](PhysicsContact&, const PhysicsContactPostSolve&) { ++log.postSolves; };
        listener->onContactSeparate = [this](PhysicsContact& contact) {
            ++log.separates;
            if (onSeparate) onSeparate(contact);
        };
        world->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    }

    void TearDown() override {
        if (scene) {
            if (scene->isRunning()) scene->onExit();
            scene->release();
            scene = nullptr;
        }
        Director::getInstance()->resetForTests();
        AutoreleasePool::getInstance()->clear();
    }

    /// A node of `size` (anchor in the middle) at `position` in `parent` (the scene by default)
    /// carrying `body`.
    Node* addNode(PhysicsBody* body, const Vec2& position, const Size& size = Size(32.f, 32.f),
                  Node* parent = nullptr) {
        Node* node = Node::create();
        node->setContentSize(size);
        node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        node->setPosition(position);
        node->setPhysicsBody(body);
        (parent ? parent : scene)->addChild(node);
        return node;
    }

    /// A coin: dynamic circle of radius 16, density 1, no friction, no damping.
    Placed addCoin(const Vec2& position, const Vec2& velocity = Vec2::ZERO, float radius = 16.f) {
        Placed placed;
        placed.body = PhysicsBody::create();
        placed.body->addShape(PhysicsShapeCircle::create(radius, PhysicsMaterial(1.f, 0.8f, 0.f)));
        placed.body->setCategoryBitmask(kCoin);
        placed.body->setCollisionBitmask(kCoinMask);
        placed.body->setContactTestBitmask(kAllBits);
        placed.node = addNode(placed.body, position, Size(radius * 2.f, radius * 2.f));
        placed.body->setVelocity(velocity);
        return placed;
    }

    /// A level item: a non-dynamic box with the given category and collision mask.
    Placed addItem(int category, int collisionMask, const Vec2& position, const Size& size = Size(40.f, 40.f)) {
        Placed placed;
        placed.body = PhysicsBody::create();
        placed.body->setDynamic(false);
        placed.body->addShape(PhysicsShapeBox::create(size, PhysicsMaterial(1.f, 0.8f, 0.f)));
        placed.body->setCategoryBitmask(category);
        placed.body->setCollisionBitmask(collisionMask);
        placed.body->setContactTestBitmask(kAllBits);
        placed.node = addNode(placed.body, position, size);
        return placed;
    }

    void stepFrames(int subSteps, float dt = kSubStep) {
        for (int i = 0; i < subSteps; ++i) world->step(dt);
    }

    Scene* scene = nullptr;
    PhysicsWorld* world = nullptr;
    EventListenerPhysicsContact* listener = nullptr;
    ContactLog log;
    std::function<bool(PhysicsContact&)> onBegin;
    std::function<void(PhysicsContact&)> onSeparate;
};

/// The shape of `contact` whose category is `category`, or null.
inline PhysicsShape* shapeOfCategory(PhysicsContact& contact, int category) {
    if (contact.getShapeA()->getCategoryBitmask() == category) return contact.getShapeA();
    if (contact.getShapeB()->getCategoryBitmask() == category) return contact.getShapeB();
    return nullptr;
}

}  // namespace physics_test
