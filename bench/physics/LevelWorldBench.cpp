// One game frame (three sub-steps of 1/180 s) of a real level's world: the busiest level of the
// shipped levels file, with the bodies, shapes and materials the game gives it (its track's
// walls and fall-off zone, the goal button, every item with its shapes from the shape file, each
// magnet's field, the stars, three coins), sizes from the pictures, positions from the levels
// file. The game's contact rules decide: coins pass through the fall-off zone, sticky and
// slippery items, fields and stars, and collide with the rest. One coin is shot every 90
// frames, in turn, between the other two, as a player would.
//
// The engine's world holds the bodies as the game holds them (nodes in a game layer, a field
// node under its magnet); the reference is the same world as a Chipmunk user builds it: static
// bodies where the pieces are, collision types and one handler, the damping applied after each
// sub-step. The game layer stands still in both; a third benchmark moves it every frame, as
// the camera does while it follows a shot, which moves every body of the engine's world.
#include <benchmark/benchmark.h>
#include <chipmunk/chipmunk.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "../BenchStats.h"
#include "RawWorld.h"
#include "../BusiestLevel.h"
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

constexpr float kSubStep = 1.f / 180.f;
constexpr int kFramesPerShot = 90;
constexpr float kShotSpeed = 2500.f;
/// Pictures of the 720 × 960 set are drawn at 1.875 pixels a point.
constexpr float kPixelsPerPoint = 1.875f;
const Vec2 kViewCentre(192.f, 256.f);

// Categories and masks as the game sets them.
constexpr int kCoin = 1, kCoinMask = 1407, kWall = 2, kFallOff = 4, kBouncy = 8, kSticky = 22, kSlippery = 50,
              kStatic = 100, kField = 296, kStar = 598, kButton = 1298, kButtonMask = 4133;

bool passesThrough(int category) {
    return category == kFallOff || category == kSticky || category == kSlippery || category == kField ||
           category == kStar;
}

struct Shape {
    enum Kind { POLYGON, CIRCLE, BOX } kind = POLYGON;
    std::vector<Vec2> points;  // node points about the node's anchor
    float radius = 0.f;
    Size box;
};

/// One body of the level: where its node sits in the game layer (or, for a field, in its
/// magnet's node), its node's size, its shapes, material and category.
struct Piece {
    int category = 0;
    bool dynamic = false;
    Vec2 position;
    float rotation = 0.f;  // degrees clockwise, as nodes turn
    Size size;
    int parent = -1;  // the piece whose node holds this one's node
    float density = 1.f, restitution = 0.f, friction = 0.f;
    std::vector<Shape> shapes;
};

struct LevelWorld {
    std::string name;
    std::vector<Piece> pieces;
    std::vector<int> coins;
    Vec2 layerPosition;  // the game layer centres the coins on the view, as the level does
    std::string error;
};

/// A picture's size in points (from its PNG header), or zero.
Size pictureSize(const std::string& root, const std::string& name) {
    std::string bytes;
    if (!bench::readRaw(root + "/resources-iphonehd/" + name, bytes) || bytes.size() < 24) return Size::ZERO;
    auto be32 = [&](size_t at) {
        return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
               (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
    };
    return Size(be32(16) / kPixelsPerPoint, be32(20) / kPixelsPerPoint);
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

/// The polygons of a shape-file entry for a node of `size` anchored in its middle: points are
/// fractions of the width from the picture's lower-left corner.
std::vector<Shape> polygonsOf(const rapidjson::Document& shapes, const std::string& name, const Size& size) {
    std::vector<Shape> out;
    for (const auto& body : shapes["rigidBodies"].GetArray()) {
        if (name != body["name"].GetString()) continue;
        for (const auto& polygon : body["polygons"].GetArray()) {
            Shape shape;
            for (const auto& point : polygon.GetArray()) {
                shape.points.emplace_back(-0.5f * size.width + size.width * point["x"].GetFloat(),
                                          -0.5f * size.height + size.width * point["y"].GetFloat());
            }
            out.push_back(shape);
        }
        break;
    }
    return out;
}

LevelWorld loadLevelWorld() {
    LevelWorld level;
    const std::string root = PENNIVO_RESOURCE_DIR;
    const bench::BusyLevel busy = bench::findBusiestLevel(root + "/LevelsConfig.json");
    std::string levelsText, shapesText;
    rapidjson::Document levels, shapes;
    if (!busy.found() || !bench::readRaw(root + "/LevelsConfig.json", levelsText) ||
        !bench::readRaw(root + "/physics/Physics.json", shapesText)) {
        level.error = "the level files are missing";
        return level;
    }
    levels.Parse(levelsText.c_str(), levelsText.size());
    shapes.Parse(shapesText.c_str(), shapesText.size());
    if (levels.HasParseError() || shapes.HasParseError()) {
        level.error = "the level files do not parse";
        return level;
    }
    level.name = busy.describe();
    const rapidjson::Value* entry = nullptr;
    for (const auto& world : levels["worlds"].GetArray()) {
        if (busy.world != world["name"].GetString()) continue;
        int index = 0;
        for (const auto& candidate : world["levels"].GetArray()) {
            if (candidate.IsObject() && index++ == busy.index) entry = &candidate;
        }
        break;
    }
    if (!entry) {
        level.error = "the busiest level is gone";
        return level;
    }
    const std::string world = lower(busy.world);
    const std::string track = (*entry)["path"].GetString();
    const Size trackSize = pictureSize(root, "images/worlds/" + world + "/tracks/" + track + "/track.png");
    if (trackSize.width <= 0.f) {
        level.error = "the track picture is missing";
        return level;
    }
    auto place = [&](const rapidjson::Value& at) {
        return Vec2(at["positionX"].GetFloat() * trackSize.width, at["positionY"].GetFloat() * trackSize.height);
    };
    auto add = [&](Piece piece) {
        level.pieces.push_back(piece);
        return static_cast<int>(level.pieces.size()) - 1;
    };

    // The track's walls and its fall-off zone, on nodes of the track's size over the track.
    const std::pair<const char*, int> trackParts[] = {{"_wall_", kWall}, {"_kill_", kFallOff}};
    for (const auto& [part, category] : trackParts) {
        Piece piece;
        piece.category = category;
        piece.position = Vec2(0.5f * trackSize.width, 0.5f * trackSize.height);
        piece.size = trackSize;
        piece.restitution = 0.8f;
        piece.friction = 0.5f;
        piece.shapes = polygonsOf(shapes, world + part + track, trackSize);
        add(piece);
    }
    {
        Piece button;
        button.category = kButton;
        button.position = place((*entry)["hole"]);
        button.size = pictureSize(root, "images/items/button/img_button.png");
        button.restitution = 1.f;
        button.friction = 1.f;
        button.shapes = polygonsOf(shapes, "push_button", button.size);
        add(button);
    }
    struct Kind {
        const char* key;
        int category;
        float density, restitution, friction;
    };
    const Kind kinds[] = {{"bouncy", kBouncy, 1.f, 1.1f, 0.2f}, {"sticky", kSticky, 0.f, 0.f, 1.f},
                          {"slippery", kSlippery, 0.f, 0.f, 1.f}, {"static", kStatic, 1.f, 0.8f, 0.8f},
                          {"attract", kStatic, 1.f, 0.5f, 1.f},   {"collect", kStar, 0.f, 0.f, 0.f}};
    const rapidjson::Value& items = (*entry)["items"];
    for (const Kind& kind : kinds) {
        if (!items.HasMember(kind.key)) continue;
        for (const auto& item : items[kind.key].GetArray()) {
            Piece piece;
            piece.category = kind.category;
            piece.position = place(item);
            piece.density = kind.density;
            piece.restitution = kind.restitution;
            piece.friction = kind.friction;
            const std::string name = item["name"].GetString();
            if (kind.category == kStar) {
                piece.size = pictureSize(root, "images/items/star/img_star.png");
                Shape circle;
                circle.kind = Shape::CIRCLE;
                circle.radius = 0.4f * piece.size.width;
                piece.shapes.push_back(circle);
                add(piece);
                continue;
            }
            const std::string numbered = name + "_" + std::to_string(item["number"].GetInt());
            piece.size = pictureSize(root, "images/items/" + name + "/" + numbered + ".png");
            piece.shapes = polygonsOf(shapes, numbered, piece.size);
            const int at = add(piece);
            if (std::string(kind.key) != "attract") continue;
            // The field: a box of the magnet's size beside it, on the side its number faces.
            Piece field;
            field.category = kField;
            field.parent = at;
            field.density = field.restitution = field.friction = 0.f;
            const float w = piece.size.width, h = piece.size.height;
            const Vec2 offsets[] = {{1.5f * w, 0.5f * h}, {0.5f * w, -0.5f * h}, {-0.5f * w, 0.5f * h},
                                    {1.2f * w, -0.1f * h}, {-0.2f * w, -0.1f * h}};
            const float turns[] = {0.f, 0.f, 0.f, 40.f, -40.f};
            const int orientation = item["number"].GetInt();
            if (orientation >= 1 && orientation <= 5) {
                field.position = offsets[orientation - 1];
                field.rotation = turns[orientation - 1];
            }
            Shape box;
            box.kind = Shape::BOX;
            box.box = piece.size;
            field.shapes.push_back(box);
            add(field);
        }
    }
    const Size coinSize(75.f / kPixelsPerPoint, 75.f / kPixelsPerPoint);
    Vec2 sum;
    for (const auto& at : (*entry)["coins"].GetArray()) {
        Piece coin;
        coin.category = kCoin;
        coin.dynamic = true;
        coin.position = place(at);
        coin.size = coinSize;
        coin.restitution = 0.8f;
        coin.friction = 0.1f;
        coin.shapes = polygonsOf(shapes, "coin_pence", coinSize);
        sum = sum + coin.position;
        level.coins.push_back(add(coin));
    }
    if (level.coins.size() != 3) level.error = "the level has no three coins";
    else level.layerPosition = kViewCentre - sum * (1.f / 3.f);
    for (const Piece& piece : level.pieces) {
        if (piece.shapes.empty()) level.error = "a piece of the level has no shapes";
    }
    return level;
}

const LevelWorld& levelWorld() {
    static const LevelWorld world = loadLevelWorld();
    return world;
}

/// The velocity of shot `shot`: its coin sent between the other two, a little off the middle
/// by turns, positions in the same space as `at`.
Vec2 shotVelocity(int shot, const Vec2 at[3]) {
    const int coin = shot % 3;
    const Vec2 gate = (at[(coin + 1) % 3] + at[(coin + 2) % 3]) * 0.5f;
    Vec2 d = gate - at[coin];
    const float length = d.length();
    if (!(length > 0.f)) return Vec2(0.f, kShotSpeed);
    const float turn = static_cast<float>((shot * 37) % 41 - 20) * 3.14159265f / 180.f;
    d = d * (1.f / length);
    return Vec2(d.x * std::cos(turn) - d.y * std::sin(turn), d.x * std::sin(turn) + d.y * std::cos(turn)) * kShotSpeed;
}

void runEngineLevelWorld(benchmark::State& state, bool cameraFollows) {
    const LevelWorld& level = levelWorld();
    if (!level.error.empty()) {
        state.SkipWithError(level.error.c_str());
        return;
    }
    Director::getInstance()->resetForTests();
    Scene* scene = Scene::createWithPhysics();
    scene->retain();
    PhysicsWorld* world = scene->getPhysicsWorld();
    world->setGravity(Vec2::ZERO);
    world->setAutoStep(false);
    scene->onEnter();

    Node* gameLayer = Node::create();
    gameLayer->setPosition(level.layerPosition);
    scene->addChild(gameLayer);
    std::vector<Node*> nodes;
    std::vector<PhysicsBody*> coins;
    for (const Piece& piece : level.pieces) {
        PhysicsBody* body = PhysicsBody::create();
        body->setDynamic(piece.dynamic);
        const PhysicsMaterial material(piece.density, piece.restitution, piece.friction);
        for (const Shape& shape : piece.shapes) {
            switch (shape.kind) {
                case Shape::POLYGON:
                    body->addShape(PhysicsShapePolygon::create(shape.points.data(),
                                                               static_cast<int>(shape.points.size()), material));
                    break;
                case Shape::CIRCLE: body->addShape(PhysicsShapeCircle::create(shape.radius, material)); break;
                case Shape::BOX: body->addShape(PhysicsShapeBox::create(shape.box, material)); break;
            }
        }
        body->setCategoryBitmask(piece.category);
        body->setCollisionBitmask(piece.category == kCoin ? kCoinMask : (piece.category == kButton ? kButtonMask : 1));
        body->setContactTestBitmask(-1);
        if (piece.dynamic) {
            body->setLinearDamping(6.f);
            body->setAngularDamping(2.5f);
            coins.push_back(body);
        }
        Node* node = Node::create();
        node->setContentSize(piece.size);
        // A field node is a plain node placed at its point; the pieces are pictures, anchored
        // in their middle.
        if (piece.parent < 0) node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        node->setPosition(piece.position);
        node->setRotation(piece.rotation);
        node->setPhysicsBody(body);
        (piece.parent < 0 ? gameLayer : nodes[static_cast<size_t>(piece.parent)])->addChild(node);
        nodes.push_back(node);
    }

    EventListenerPhysicsContact* listener = EventListenerPhysicsContact::create();
    int64_t begins = 0;
    listener->onContactBegin = [&begins](PhysicsContact& contact) {
        ++begins;
        return !passesThrough(contact.getShapeA()->getCategoryBitmask()) &&
               !passesThrough(contact.getShapeB()->getCategoryBitmask());
    };
    listener->onContactPostSolve = [](PhysicsContact&, const PhysicsContactPostSolve&) {};
    listener->onContactSeparate = [](PhysicsContact&) {};
    world->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);

    int frame = 0;
    int shot = 0;
    for (auto _ : state) {
        if (frame % kFramesPerShot == 0) {
            Vec2 at[3];
            for (int i = 0; i < 3; ++i) at[i] = coins[static_cast<size_t>(i)]->getPosition();
            coins[static_cast<size_t>(shot % 3)]->setVelocity(shotVelocity(shot, at));
            ++shot;
        }
        if (cameraFollows) {
            // The camera's step while it follows: the layer drifts with the shot coin.
            const float phase = static_cast<float>(frame % kFramesPerShot) / kFramesPerShot;
            gameLayer->setPosition(level.layerPosition + Vec2(12.f * phase, -18.f * phase));
        }
        ++frame;
        world->step(kSubStep);
        world->step(kSubStep);
        world->step(kSubStep);
    }
    state.counters["begins/frame"] = benchmark::Counter(static_cast<double>(begins) / std::max(frame, 1));
    state.SetLabel(level.name);

    scene->onExit();
    scene->release();
    Director::getInstance()->resetForTests();
    AutoreleasePool::getInstance()->clear();
}

void BM_EngineLevelWorldFrame(benchmark::State& state) { runEngineLevelWorld(state, false); }
void BM_EngineLevelWorldFrameCameraFollowing(benchmark::State& state) { runEngineLevelWorld(state, true); }

// --- the same world with Chipmunk alone ---------------------------------------------------

cpBool rawBegin(cpArbiter* arb, cpSpace*, cpDataPointer counter) {
    ++*static_cast<int64_t*>(counter);
    CP_ARBITER_GET_SHAPES(arb, a, b);
    return passesThrough(static_cast<int>(cpShapeGetCollisionType(a))) ||
                   passesThrough(static_cast<int>(cpShapeGetCollisionType(b)))
               ? cpFalse
               : cpTrue;
}
void rawPostSolve(cpArbiter*, cpSpace*, cpDataPointer) {}
void rawSeparate(cpArbiter*, cpSpace*, cpDataPointer) {}

void BM_RawLevelWorldFrame(benchmark::State& state) {
    const LevelWorld& level = levelWorld();
    if (!level.error.empty()) {
        state.SkipWithError(level.error.c_str());
        return;
    }
    cpSpace* space = cpSpaceNew();
    cpSpaceSetGravity(space, cpvzero);
    int64_t begins = 0;
    cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(space);
    handler->beginFunc = rawBegin;
    handler->postSolveFunc = rawPostSolve;
    handler->separateFunc = rawSeparate;
    handler->userData = &begins;

    std::vector<cpBody*> bodies;
    std::vector<cpShape*> shapes;
    std::vector<cpBody*> coins;
    std::vector<cpTransform> placed;  // each piece's node-to-world transform, for the field nodes
    for (const Piece& piece : level.pieces) {
        // Where the piece's node puts its anchor in the world (a field's node hangs from its
        // magnet's lower-left corner, as a child hangs from a picture).
        cpVect position = cpv(piece.position.x + level.layerPosition.x, piece.position.y + level.layerPosition.y);
        cpFloat angle = -piece.rotation * CP_PI / 180.0;
        if (piece.parent >= 0) {
            position = cpTransformPoint(placed[static_cast<size_t>(piece.parent)], cpv(piece.position.x, piece.position.y));
        }
        placed.push_back(cpTransformRigid(position, angle));
        if (piece.parent < 0) {
            placed.back() = cpTransformMult(cpTransformRigid(position, angle),
                                            cpTransformTranslate(cpv(-0.5 * piece.size.width, -0.5 * piece.size.height)));
        }
        cpBody* body;
        if (piece.dynamic) {
            // Mass and moment from the shapes' outlines (their convex hulls, as Chipmunk makes
            // polygons), about the body's origin.
            cpFloat mass = 0.0, moment = 0.0;
            for (const Shape& shape : piece.shapes) {
                std::vector<cpVect> verts, hull(shape.points.size());
                for (const Vec2& p : shape.points) verts.push_back(cpv(p.x, p.y));
                const int n = cpConvexHull(static_cast<int>(verts.size()), verts.data(), hull.data(), nullptr, 0.0);
                const cpFloat m = piece.density * cpAreaForPoly(n, hull.data(), 0.0);
                mass += m;
                moment += cpMomentForPoly(m, n, hull.data(), cpvzero, 0.0);
            }
            body = cpSpaceAddBody(space, cpBodyNew(mass, moment));
            coins.push_back(body);
        } else {
            body = cpSpaceAddBody(space, cpBodyNewStatic());
        }
        // Placed before its shapes go in, so the static index is built once.
        cpBodySetPosition(body, position);
        cpBodySetAngle(body, angle);
        bodies.push_back(body);
        for (const Shape& shape : piece.shapes) {
            cpShape* made = nullptr;
            switch (shape.kind) {
                case Shape::POLYGON: {
                    std::vector<cpVect> verts;
                    for (const Vec2& p : shape.points) verts.push_back(cpv(p.x, p.y));
                    made = cpPolyShapeNew(body, static_cast<int>(verts.size()), verts.data(), cpTransformIdentity, 0.0);
                    break;
                }
                case Shape::CIRCLE: made = cpCircleShapeNew(body, shape.radius, cpvzero); break;
                case Shape::BOX: made = cpBoxShapeNew(body, shape.box.width, shape.box.height, 0.0); break;
            }
            cpSpaceAddShape(space, made);
            cpShapeSetElasticity(made, piece.restitution);
            cpShapeSetFriction(made, piece.friction);
            cpShapeSetCollisionType(made, static_cast<cpCollisionType>(piece.category));
            shapes.push_back(made);
        }
    }

    const double linear = 1.0 - static_cast<double>(kSubStep) * 6.0;
    const double angular = 1.0 - static_cast<double>(kSubStep) * 2.5;
    int frame = 0;
    int shot = 0;
    for (auto _ : state) {
        if (frame++ % kFramesPerShot == 0) {
            Vec2 at[3];
            for (int i = 0; i < 3; ++i) {
                const cpVect p = cpBodyGetPosition(coins[static_cast<size_t>(i)]);
                at[i] = Vec2(static_cast<float>(p.x), static_cast<float>(p.y));
            }
            const Vec2 v = shotVelocity(shot, at);
            cpBodySetVelocity(coins[static_cast<size_t>(shot % 3)], cpv(v.x, v.y));
            ++shot;
        }
        for (int s = 0; s < 3; ++s) {
            cpSpaceStep(space, kSubStep);
            for (cpBody* coin : coins) {
                cpBodySetVelocity(coin, cpvmult(cpBodyGetVelocity(coin), linear));
                cpBodySetAngularVelocity(coin, cpBodyGetAngularVelocity(coin) * angular);
            }
        }
    }
    state.counters["begins/frame"] = benchmark::Counter(static_cast<double>(begins) / std::max(frame, 1));
    state.SetLabel(level.name);

    freeRawWorld(space, shapes, bodies);
}

}  // namespace

BENCHMARK(BM_EngineLevelWorldFrame)->Apply(withMinimum);
BENCHMARK(BM_EngineLevelWorldFrameCameraFollowing)->Apply(withMinimum);
BENCHMARK(BM_RawLevelWorldFrame)->Apply(withMinimum);
