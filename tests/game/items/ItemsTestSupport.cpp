/*
 * Sets up and tears down the engine world the item tests run in, and supplies the contact rules
 * and shape checks they share. A PlayWorld must exist before items are created, because its
 * constructor prepares the search paths, parsed shapes and running scene; after that, time passes
 * only when a test asks for it. PassThroughRules hooks into that scene and reacts to contacts
 * raised while physics is stepped. The remaining helpers read the shape file independently of the
 * game's parser and compare its polygons with the vertices of live bodies.
 */
#include "ItemsTestSupport.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Constants.h"
#include "Helpers/Physics/PhysicsBodyParser.h"
#include "Items/Coin.h"
#include "Items/Magnet.h"
#include "Items/Star.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/physics/EventListenerPhysicsContact.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsShapePolygon.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;

namespace itemstest {

namespace {

// Category masks are compared as whole values with ==, not tested bit by bit: 22 is 16 + 4 + 2, so
// a bit test for 4 would match sticky shapes too.
constexpr int kCoinCategory = 1;
constexpr int kKillCategory = 4;
constexpr int kStickyCategory = 22;
constexpr int kSlipperyCategory = 50;
constexpr int kFieldCategory = 296;
constexpr int kStarCategory = 598;

// mkdtemp replaces the trailing X characters in place, hence the writable, null-terminated copy.
// On failure the result is an empty string, which the destructor checks before deleting anything.
std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pennivo-items-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    return made ? std::string(made) : std::string();
}

// Null when the shape has no body or the body's node is not a Coin, so callers must check the
// result.
Coin* coinOf(PhysicsShape* shape) {
    if (!shape || !shape->getBody()) return nullptr;
    return dynamic_cast<Coin*>(shape->getBody()->getNode());
}

}  // namespace

PlayWorld::PlayWorld(const ResolutionSet& resolution) : set(resolution), _driver(kFrame) {
    Director* director = Director::getInstance();
    director->setContentScaleFactor(set.contentScale);
    // Drops pictures cached by an earlier world, which may have used another resolution set.
    TextureCache::getInstance()->removeAllTextures();
    SpriteFrameCache::getInstance()->removeSpriteFrames();

    _writableDir = makeTempDir();
    FileUtils* files = FileUtils::getInstance();
    files->setWritablePath(_writableDir);
    UserDefault::resetForTests();
    UserDefault::getInstance()->setStringForKey(kUDResourcePath, set.folder);

    // As the game sets them at start-up: the one resolution folder, "PVResources" first.
    files->setDefaultResourceRootPath(PENNIVO_RESOURCE_DIR);
    files->setSearchResolutionsOrder({set.folder});
    std::vector<std::string> paths = files->getSearchPaths();
    // Inserted at the front, so this folder wins over the existing paths, which stay behind it.
    paths.insert(paths.begin(), "PVResources");
    files->setSearchPaths(paths);

    // The name is relative, so the search paths have to be in place by now.
    PhysicsBodyParser::getInstance()->parseJsonFile("physics/Physics.json");

    scene = Scene::createWithPhysics();
    world = scene->getPhysicsWorld();
    world->setGravity(Vec2::ZERO);
    // Without this the frame driver would also advance physics, on top of the steps made by
    // subSteps.
    world->setAutoStep(false);
    gameLayer = Layer::create();
    scene->addChild(gameLayer);
    director->runWithScene(scene);
}

// The director lets go of the scene first, then the pool is drained. Destroying one object may
// autorelease others, so clearing repeats, at most eight times so that it cannot loop forever.
PlayWorld::~PlayWorld() {
    Director::getInstance()->resetForTests();
    for (int i = 0; i < 8 && AutoreleasePool::getInstance()->size() > 0; ++i) AutoreleasePool::getInstance()->clear();
    UserDefault::resetForTests();
    if (!_writableDir.empty()) {
        std::error_code ignored;
        // The error_code overload reports failure without throwing, which matters inside a
        // destructor.
        std::filesystem::remove_all(_writableDir, ignored);
    }
}

void PlayWorld::frames(int count) {
    for (int i = 0; i < count; ++i) {
        // Three steps of 1/180 s make up the 1/60 s frame: frames(24) runs 72 physics steps and
        // 0.4 s of actions.
        subSteps(3);
        _driver.step(1);
    }
}

void PlayWorld::subSteps(int steps) {
    for (int i = 0; i < steps; ++i) world->step(kSubStep);
}

void PlayWorld::actionFrames(int count) { _driver.step(count); }

// Changes the layer's scale only; a test that needs a coin's outline rebuilt calls updatePhysics
// on the coin as well.
void PlayWorld::setZoom(float zoom) { gameLayer->setScale(zoom); }

// The callback captures this, so the object has to stay alive for as long as the scene can report
// contacts.
PassThroughRules::PassThroughRules(Scene* scene) {
    _listener = EventListenerPhysicsContact::create();
    _listener->onContactBegin = [this](PhysicsContact& contact) {
        PhysicsShape* a = contact.getShapeA();
        PhysicsShape* b = contact.getShapeB();
        // Shapes arrive in either order. With two coins, other is b, whose category 1 matches no
        // special case, so they collide.
        PhysicsShape* other = a->getCategoryBitmask() == kCoinCategory ? b : a;
        Coin* coin = coinOf(other == a ? b : a);
        const int category = other->getCategoryBitmask();
        if (category == kFieldCategory) {
            // The Magnet is found through the field node's user data, not by casting the node; the
            // static_cast relies on nothing else being stored there.
            auto* magnet = static_cast<Magnet*>(other->getBody()->getNode()->getUserData());
            if (magnet && coin) magnet->addAttracting(coin);
            return false;
        }
        if (category == kStarCategory) {
            auto* star = dynamic_cast<Star*>(other->getBody()->getNode());
            // A collected star may be touched again, for instance by another shape; the check
            // keeps it from being counted twice.
            if (star && !star->getIsCollected()) {
                star->collect();
                ++starsCollected;
            }
            return false;
        }
        return category != kKillCategory && category != kStickyCategory && category != kSlipperyCategory;
    };
    _listener->onContactSeparate = [](PhysicsContact& contact) {
        PhysicsShape* a = contact.getShapeA();
        PhysicsShape* b = contact.getShapeB();
        PhysicsShape* other = a->getCategoryBitmask() == kCoinCategory ? b : a;
        Coin* coin = coinOf(other == a ? b : a);
        if (other->getCategoryBitmask() != kFieldCategory || !coin || !other->getBody()) return;
        auto* magnet = static_cast<Magnet*>(other->getBody()->getNode()->getUserData());
        // Clears whatever force has built up on the coin, even if the field node carries no
        // magnet.
        if (coin->getPhysicsBody()) coin->getPhysicsBody()->resetForces();
        if (magnet) magnet->removeAttracting(coin);
    };
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener, scene);
}

const rapidjson::Document& shapeFile() {
    // Parsed on first use and kept for the whole run, so the returned reference stays valid. An
    // unreadable file leaves a document that is not an object, which filePolygons turns into an
    // empty list.
    static rapidjson::Document* doc = [] {
        auto* parsed = new rapidjson::Document();
        std::ifstream in(std::string(PENNIVO_RESOURCE_DIR) + "/physics/Physics.json", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        parsed->Parse(text.str().c_str());
        return parsed;
    }();
    return *doc;
}

std::vector<std::vector<Vec2>> filePolygons(const std::string& name) {
    std::vector<std::vector<Vec2>> polygons;
    const rapidjson::Document& doc = shapeFile();
    if (!doc.IsObject() || !doc.HasMember("rigidBodies")) return polygons;
    for (const auto& body : doc["rigidBodies"].GetArray()) {
        if (name != body["name"].GetString()) continue;
        for (const auto& polygon : body["polygons"].GetArray()) {
            std::vector<Vec2> points;
            for (const auto& point : polygon.GetArray()) {
                points.emplace_back(static_cast<float>(point["x"].GetDouble()), static_cast<float>(point["y"].GetDouble()));
            }
            polygons.push_back(points);
        }
        // Names are taken as unique: only the first matching body counts.
        break;
    }
    return polygons;
}

Vec2 worldVertex(const PhysicsShape* shape, int i) {
    const auto* polygon = dynamic_cast<const PhysicsShapePolygon*>(shape);
    // Circles and other non-polygon shapes, and shapes without a body, give the zero point.
    if (!polygon || !shape->getBody()) return Vec2::ZERO;
    const PhysicsBody* body = shape->getBody();
    const Vec2 local = polygon->getPoint(i);
    // Rotation is clockwise in degrees.
    const float radians = -body->getRotation() * 3.14159265358979f / 180.f;
    // Example: at 90 degrees clockwise, radians is -π/2 and the local point (1, 0) turns to (0,
    // -1).
    const Vec2 turned(local.x * std::cos(radians) - local.y * std::sin(radians),
                      local.x * std::sin(radians) + local.y * std::cos(radians));
    return body->getPosition() + turned;
}

Rect worldBounds(const PhysicsBody* body) {
    bool first = true;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const PhysicsShape* shape : body->getShapes()) {
        const auto* polygon = dynamic_cast<const PhysicsShapePolygon*>(shape);
        if (!polygon) continue;
        for (int i = 0; i < polygon->getPointsCount(); ++i) {
            const Vec2 p = worldVertex(shape, i);
            // The first vertex seeds the box. Starting from the zeros would stretch a box spanning
            // x 100 to 140 back to 0. A body without polygons yields an empty rectangle at the
            // origin.
            if (first) {
                minX = maxX = p.x;
                minY = maxY = p.y;
                first = false;
            }
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// A failed ASSERT leaves only this function; the calling test carries on with the failure
// recorded.
void expectShapesMatchFile(const PhysicsBody* body, const Node* reference, const std::string& entry, float tolerance) {
    ASSERT_NE(body, nullptr);
    const std::vector<std::vector<Vec2>> polygons = filePolygons(entry);
    ASSERT_FALSE(polygons.empty()) << "no entry " << entry << " in the shape file";
    ASSERT_EQ(body->getShapes().size(), polygons.size()) << entry;
    const float width = reference->getContentSize().width;
    for (size_t s = 0; s < polygons.size(); ++s) {
        const auto* shape = dynamic_cast<const PhysicsShapePolygon*>(body->getShapes()[s]);
        ASSERT_NE(shape, nullptr);
        const std::vector<Vec2>& points = polygons[s];
        // Equal counts are required before the loop, since k indexes both point lists.
        ASSERT_EQ(static_cast<size_t>(shape->getPointsCount()), points.size()) << entry << " polygon " << s;
        for (size_t k = 0; k < points.size(); ++k) {
            // The shape runs through the file's points in reverse.
            const Vec2 inFile = points[points.size() - 1 - k] * width;
            // Going back into the reference node's space cancels its position and zoom, so one
            // file entry fits any scale. With four points, shape vertex 0 is compared with file
            // point 3.
            const Vec2 onPicture = reference->convertToNodeSpace(worldVertex(shape, static_cast<int>(k)));
            EXPECT_NEAR(onPicture.x, inFile.x, tolerance) << entry << " polygon " << s << " vertex " << k;
            EXPECT_NEAR(onPicture.y, inFile.y, tolerance) << entry << " polygon " << s << " vertex " << k;
        }
    }
}

}  // namespace itemstest
