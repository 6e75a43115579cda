// One game frame (three sub-steps of 1/180 s) of a level-sized world: 3 coins, a track of 40
// convex wall quads and 10 items, half of them pass-through. Measured through the engine's
// physics world and, beside it, the same world stepped with Chipmunk directly. The difference
// is the wrapper's cost: node sync, forces, mask rules, contact events, damping and write-back.
#include <benchmark/benchmark.h>
#include <chipmunk/chipmunk.h>

#include <cmath>
#include <vector>

#include "../BenchStats.h"
#include "RawWorld.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/physics/EventListenerPhysicsContact.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsShapeBox.h"
#include "engine/physics/PhysicsShapeCircle.h"
#include "engine/physics/PhysicsShapePolygon.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Three of these make one 1/60 s frame. Both sides step by it, and the raw side also derives its
// damping factors from it, so changing it alters the damping there as well.
constexpr float kSubStep = 1.f / 180.f;
// A shot is fired on frames 0, 90, 180 and so on. That leaves 270 sub-steps in between, and on the
// raw side the linear factor of about 0.9667 per sub-step shrinks a coin's speed to roughly a
// ten-thousandth by the next shot, even without collisions.
constexpr int kFramesPerShot = 90;
constexpr float kArenaWidth = 400.f;
constexpr float kArenaHeight = 800.f;
constexpr float kWallThickness = 30.f;

// The values share bits: 22 is 16 + 4 + 2 and so contains kWall's 2. That is why `passesThrough`
// compares whole values instead of testing bits.
constexpr int kCoin = 1, kCoinMask = 1407, kWall = 2, kBouncy = 8, kSticky = 22, kSlippery = 50, kStatic = 100,
              kStar = 598;

struct Quad {
    Vec2 points[4];
};

/// 40 wall quads, 10 on each side of the arena, each a convex quad.
std::vector<Quad> trackWalls() {
    std::vector<Quad> walls;
    const float t = kWallThickness;
    for (int i = 0; i < 10; ++i) {
        // Segment i = 3 spans x 120 to 160 and y 240 to 320. A segment's end is computed by the
        // same expression as its neighbour's start, so the two edges match exactly and leave no
        // gap.
        const float x0 = kArenaWidth * i / 10.f, x1 = kArenaWidth * (i + 1) / 10.f;
        const float y0 = kArenaHeight * i / 10.f, y1 = kArenaHeight * (i + 1) / 10.f;
        // The quads lie outside the arena with their inner faces on its border, and all four list
        // their corners in the same turning direction.
        walls.push_back({{{x0, -t}, {x1, -t}, {x1, 0.f}, {x0, 0.f}}});
        walls.push_back({{{x0, kArenaHeight}, {x1, kArenaHeight}, {x1, kArenaHeight + t}, {x0, kArenaHeight + t}}});
        walls.push_back({{{-t, y0}, {0.f, y0}, {0.f, y1}, {-t, y1}}});
        walls.push_back({{{kArenaWidth, y0}, {kArenaWidth + t, y0}, {kArenaWidth + t, y1}, {kArenaWidth, y1}}});
    }
    return walls;
}

// `position` is the centre of the item. `circle` picks a circle of radius 20 over a 50 × 40 box,
// and both benchmarks repeat those sizes.
struct ItemLayout {
    int category;
    Vec2 position;
    bool circle;
};

// Built on the first call and then shared by reference, so both benchmarks place the same items.
// Six of the ten pass through: two each of kSticky, kSlippery and kStar.
const std::vector<ItemLayout>& itemLayouts() {
    static const std::vector<ItemLayout> items = {
        {kBouncy, {100.f, 200.f}, false},   {kBouncy, {300.f, 600.f}, false},   {kStatic, {300.f, 200.f}, false},
        {kStatic, {100.f, 600.f}, false},   {kSticky, {200.f, 300.f}, false},   {kSticky, {200.f, 500.f}, false},
        {kSlippery, {120.f, 400.f}, false}, {kSlippery, {280.f, 400.f}, false}, {kStar, {200.f, 150.f}, true},
        {kStar, {200.f, 700.f}, true},
    };
    return items;
}

// Both begin callbacks decide through this function, which keeps the two worlds refusing the same
// pairs.
bool passesThrough(int category) { return category == kSticky || category == kSlippery || category == kStar; }

// Entry i here goes with entry i of `kShots`, and the shot loops index `kShots` by coin, so it
// needs at least as many entries as there are coins.
const Vec2 kCoinStarts[3] = {{150.f, 100.f}, {250.f, 100.f}, {200.f, 250.f}};
// Velocity changes, not impulses: each is multiplied by the coin's mass when applied. The fastest,
// about 2668 units/s, moves a coin some 15 units per sub-step, half the wall thickness.
const Vec2 kShots[3] = {{900.f, 2400.f}, {-1200.f, 2000.f}, {600.f, -2600.f}};

void BM_EngineWorldFrame(benchmark::State& state) {
    Director::getInstance()->resetForTests();
    Scene* scene = Scene::createWithPhysics();
    // Held for the whole run and balanced by the `release` after the loop. The scene is not given
    // to the Director here, so `onEnter` and `onExit` are called by hand too.
    scene->retain();
    PhysicsWorld* world = scene->getPhysicsWorld();
    world->setGravity(Vec2::ZERO);
    world->setAutoStep(false);
    scene->onEnter();

    Node* gameLayer = Node::create();
    scene->addChild(gameLayer);

    PhysicsBody* walls = PhysicsBody::create();
    walls->setDynamic(false);
    for (const Quad& quad : trackWalls()) {
        // The 0.8 and 0.5 reappear as elasticity and friction on the raw side; change them
        // together or the two worlds no longer match.
        walls->addShape(PhysicsShapePolygon::create(quad.points, 4, PhysicsMaterial(1.f, 0.8f, 0.5f)));
    }
    walls->setCategoryBitmask(kWall);
    // 1 is the coins' category. The contact test mask of -1 has every bit set, so it overlaps any
    // non-zero category.
    walls->setCollisionBitmask(1);
    walls->setContactTestBitmask(-1);
    Node* holder = Node::create();
    holder->setPhysicsBody(walls);
    gameLayer->addChild(holder);

    for (const ItemLayout& layout : itemLayouts()) {
        PhysicsBody* body = PhysicsBody::create();
        body->setDynamic(false);
        if (layout.circle) {
            body->addShape(PhysicsShapeCircle::create(20.f, PhysicsMaterial(0.f, 0.f, 0.f)));
        } else {
            body->addShape(PhysicsShapeBox::create(Size(50.f, 40.f), PhysicsMaterial(1.f, 0.8f, 0.8f)));
        }
        body->setCategoryBitmask(layout.category);
        body->setCollisionBitmask(1);
        body->setContactTestBitmask(-1);
        Node* item = Node::create();
        item->setContentSize(Size(50.f, 40.f));
        item->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        item->setPosition(layout.position);
        item->setPhysicsBody(body);
        gameLayer->addChild(item);
    }

    std::vector<PhysicsBody*> coins;
    for (const Vec2& start : kCoinStarts) {
        PhysicsBody* body = PhysicsBody::create();
        body->addShape(PhysicsShapeCircle::create(16.f, PhysicsMaterial(1.f, 0.8f, 0.1f)));
        body->setCategoryBitmask(kCoin);
        body->setCollisionBitmask(kCoinMask);
        body->setContactTestBitmask(-1);
        // The raw side applies the same rates, 6 and 2.5, by hand after each sub-step.
        body->setLinearDamping(6.f);
        body->setAngularDamping(2.5f);
        Node* coin = Node::create();
        coin->setContentSize(Size(32.f, 32.f));
        coin->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        coin->setPosition(start);
        coin->setPhysicsBody(body);
        gameLayer->addChild(coin);
        // Plain pointers in `kCoinStarts` order, used only in the loop, while the scene is still
        // retained.
        coins.push_back(body);
    }

    EventListenerPhysicsContact* listener = EventListenerPhysicsContact::create();
    int64_t contacts = 0;
    // Counts before deciding, so refused pass-through contacts are included in begins/frame.
    listener->onContactBegin = [&contacts](PhysicsContact& contact) {
        ++contacts;
        return !passesThrough(contact.getShapeA()->getCategoryBitmask()) &&
               !passesThrough(contact.getShapeB()->getCategoryBitmask());
    };
    listener->onContactSeparate = [](PhysicsContact&) {};
    world->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);

    int frame = 0;
    for (auto _ : state) {
        // The post-increment fires a shot in the very first iteration and leaves `frame` equal to
        // the number of iterations, which the counter below divides by.
        if (frame++ % kFramesPerShot == 0) {
            for (size_t i = 0; i < coins.size(); ++i) coins[i]->applyImpulse(kShots[i] * coins[i]->getMass());
        }
        world->step(kSubStep);
        world->step(kSubStep);
        world->step(kSubStep);
    }
    state.counters["begins/frame"] = benchmark::Counter(static_cast<double>(contacts) / frame);

    // `onExit` answers the earlier `onEnter`, and `release` the `retain`.
    scene->onExit();
    scene->release();
    Director::getInstance()->resetForTests();
    AutoreleasePool::getInstance()->clear();
}

// Reads the categories back from the user data pointers, which hold plain integers and are never
// dereferenced. Returning cpFalse makes Chipmunk ignore the pair until its shapes separate.
cpBool rawBegin(cpArbiter* arb, cpSpace*, cpDataPointer) {
    CP_ARBITER_GET_SHAPES(arb, a, b);
    const auto categoryA = static_cast<int>(reinterpret_cast<intptr_t>(cpShapeGetUserData(a)));
    const auto categoryB = static_cast<int>(reinterpret_cast<intptr_t>(cpShapeGetUserData(b)));
    return passesThrough(categoryA) || passesThrough(categoryB) ? cpFalse : cpTrue;
}

void BM_RawChipmunkFrame(benchmark::State& state) {
    cpSpace* space = cpSpaceNew();
    cpSpaceSetGravity(space, cpvzero);
    // No other handler is added, so this one serves every pair of shapes, coin against coin
    // included.
    cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(space);
    handler->beginFunc = rawBegin;
    std::vector<cpShape*> shapes;
    std::vector<cpBody*> bodies;
    auto tag = [](cpShape* shape, int category) {
        cpShapeSetUserData(shape, reinterpret_cast<cpDataPointer>(static_cast<intptr_t>(category)));
    };

    // Statics as a Chipmunk user makes them: static bodies, placed before their shapes are
    // added, so the static index is built once and never re-bounded by a step.
    cpBody* walls = cpSpaceAddBody(space, cpBodyNewStatic());
    // Listed so that `freeRawWorld` removes and frees it with the others.
    bodies.push_back(walls);
    for (const Quad& quad : trackWalls()) {
        cpVect verts[4];
        for (int i = 0; i < 4; ++i) verts[i] = cpv(quad.points[i].x, quad.points[i].y);
        // Chipmunk copies the vertices into the shape, so the array on the stack may go out of
        // scope.
        cpShape* shape = cpSpaceAddShape(space, cpPolyShapeNew(walls, 4, verts, cpTransformIdentity, 0.0));
        cpShapeSetElasticity(shape, 0.8);
        cpShapeSetFriction(shape, 0.5);
        tag(shape, kWall);
        shapes.push_back(shape);
    }
    for (const ItemLayout& layout : itemLayouts()) {
        cpBody* body = cpSpaceAddBody(space, cpBodyNewStatic());
        cpBodySetPosition(body, cpv(layout.position.x, layout.position.y));
        cpShape* shape = layout.circle ? cpCircleShapeNew(body, 20.0, cpvzero) : cpBoxShapeNew(body, 50.0, 40.0, 0.0);
        cpSpaceAddShape(space, shape);
        cpShapeSetElasticity(shape, layout.circle ? 0.0 : 0.8);
        cpShapeSetFriction(shape, layout.circle ? 0.0 : 0.8);
        tag(shape, layout.category);
        shapes.push_back(shape);
        bodies.push_back(body);
    }
    std::vector<cpBody*> coins;
    for (const Vec2& start : kCoinStarts) {
        // The area serves as mass, which means density 1: π × 16² is about 804.
        const cpFloat mass = cpAreaForCircle(0.0, 16.0);
        cpBody* body = cpSpaceAddBody(space, cpBodyNew(mass, cpMomentForCircle(mass, 0.0, 16.0, cpvzero)));
        cpBodySetPosition(body, cpv(start.x, start.y));
        cpShape* shape = cpSpaceAddShape(space, cpCircleShapeNew(body, 16.0, cpvzero));
        cpShapeSetElasticity(shape, 0.8);
        cpShapeSetFriction(shape, 0.1);
        tag(shape, kCoin);
        shapes.push_back(shape);
        bodies.push_back(body);
        coins.push_back(body);
    }

    // 1 - 6/180 is about 0.9667 per sub-step, or 0.903 over a frame; the angular factor is about
    // 0.9861. A rate times step above 1 would turn the factor negative and reverse the motion.
    const double linear = 1.0 - static_cast<double>(kSubStep) * 6.0;
    const double angular = 1.0 - static_cast<double>(kSubStep) * 2.5;
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % kFramesPerShot == 0) {
            for (size_t i = 0; i < coins.size(); ++i) {
                const cpVect j = cpvmult(cpv(kShots[i].x, kShots[i].y), cpBodyGetMass(coins[i]));
                // Applied at the body's position, which is its centre of gravity here, so the shot
                // adds no spin.
                cpBodyApplyImpulseAtWorldPoint(coins[i], j, cpBodyGetPosition(coins[i]));
            }
        }
        for (int s = 0; s < 3; ++s) {
            cpSpaceStep(space, kSubStep);
            // Damping follows each sub-step, not each frame, so the next sub-step already moves
            // with the reduced speed.
            for (cpBody* coin : coins) {
                cpBodySetVelocity(coin, cpvmult(cpBodyGetVelocity(coin), linear));
                cpBodySetAngularVelocity(coin, cpBodyGetAngularVelocity(coin) * angular);
            }
        }
    }

    // `coins` only repeats pointers already in `bodies`, so it needs no freeing of its own.
    // Freeing the space does not free shapes or bodies, so each one must be in these lists.
    freeRawWorld(space, shapes, bodies);
}

}  // namespace

// Both are registered with the same settings, so their times can be compared directly.
BENCHMARK(BM_EngineWorldFrame)->Apply(withMinimum);
BENCHMARK(BM_RawChipmunkFrame)->Apply(withMinimum);
BENCHMARK_MAIN();
