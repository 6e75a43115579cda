// The shape file ("physics/Physics.json") rebuilt into the game's own objects: a coin, a track
// with its goal button and a handful of the items the shipped levels use, each made as a level
// makes it, put into a physics world, rebuilt at two zooms (as the intro and a pinch do),
// stepped, and cleared. The seeds are the shipped shape file with a few choices of objects and
// zooms (written from the shipped file when the target is built).
//
// Invariants: nothing crashes or reaches a physics library assertion; every body's mass and
// moment are numbers and every dynamic body stays at a finite place; clearing leaves no shape.
//
//   input: an object byte, two zoom bytes, then the shape file.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <rapidjson/document.h>

#include "FuzzSupport.h"
#include "Helpers/Physics/PhysicsBodyParser.h"
#include "Helpers/Physics/PhysicsBodySprite.h"
#include "Items/Clay.h"
#include "Items/Coin.h"
#include "Items/Eraser.h"
#include "Items/Gum.h"
#include "Items/Hole.h"
#include "Items/Magnet.h"
#include "Items/Paint.h"
#include "Items/Petridish.h"
#include "Items/Puddle.h"
#include "Items/Star.h"
#include "Items/Static.h"
#include "Items/Tape.h"
#include "Items/Track.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace {

// The bytes before the shape text are the object pick, the first zoom and the second zoom. The
// list writeSeeds passes to writeSeed must keep this length and order, or the seeds' shape text
// would start at the wrong byte.
constexpr size_t kChoiceBytes = 3;
constexpr size_t kItemsPerInput = 6;
const char* const kCoinTypes[] = {"coin_pence", "coin_dime", "coin_euro", "coin_fengshui", "coin_rupee", "coin_won", "coin_yen"};

// One distinct item of the levels: the key of the list it stands in, its name and its number. The
// ordering covers all three fields, so a set keeps "gum" 1 and "gum" 2 apart but drops an exact
// repeat.
struct ItemKind {
    std::string array;
    std::string name;
    int number;
    bool operator<(const ItemKind& o) const { return std::tie(array, name, number) < std::tie(o.array, o.name, o.number); }
};

struct Shipped {
    std::vector<std::pair<std::string, std::string>> tracks;  // world, track
    std::vector<ItemKind> items;
};

// The tracks and items of the shipped levels.
const Shipped& shipped() {
    // Built on the first call and kept for the process, so the level file is parsed once and not
    // for each input.
    static const Shipped made = [] {
        Shipped out;
        const std::string text = engine::FileUtils::getInstance()->getStringFromFile("LevelsConfig.json");
        rapidjson::Document document;
        document.Parse(text.c_str(), text.size());
        std::set<ItemKind> items;
        std::set<std::pair<std::string, std::string>> tracks;
        // Members are tested for presence and type before they are read, because rapidjson asserts
        // on a missing member or a wrong type. An entry that fails a test is skipped and the rest
        // still count.
        if (document.IsObject() && document.HasMember("worlds") && document["worlds"].IsArray()) {
            for (const auto& world : document["worlds"].GetArray()) {
                if (!world.IsObject() || !world.HasMember("name") || !world["name"].IsString()) continue;
                if (!world.HasMember("levels") || !world["levels"].IsArray()) continue;
                for (const auto& level : world["levels"].GetArray()) {
                    if (!level.IsObject()) continue;
                    if (level.HasMember("path") && level["path"].IsString()) {
                        tracks.emplace(world["name"].GetString(), level["path"].GetString());
                    }
                    if (!level.HasMember("items") || !level["items"].IsObject()) continue;
                    for (const auto& array : level["items"].GetObject()) {
                        if (!array.value.IsArray()) continue;
                        for (const auto& item : array.value.GetArray()) {
                            if (!item.IsObject() || !item.HasMember("name") || !item["name"].IsString()) continue;
                            // A missing or non-integer number counts as 1.
                            const int number = item.HasMember("number") && item["number"].IsInt() ? item["number"].GetInt() : 1;
                            items.insert(ItemKind{array.name.GetString(), item["name"].GetString(), number});
                        }
                    }
                }
            }
        }
        // The sets hand over sorted entries without repeats, so an index depends on which objects
        // the levels use and not on their order in the file. Adding a new one can shift what a
        // saved input picks.
        out.tracks.assign(tracks.begin(), tracks.end());
        out.items.assign(items.begin(), items.end());
        return out;
    }();
    return made;
}

// The list key decides first: anything under "collect" or "static" ignores the name tests below.
// An unknown name in another list gives null, which the caller leaves out.
PhysicsBodySprite* makeItem(const ItemKind& kind) {
    const std::string& n = kind.name;
    if (kind.array == "collect") return Star::create(500);
    if (kind.array == "static") return Static::create(n, kind.number);
    if (n == "eraser") return Eraser::create(n, kind.number);
    if (n == "petridish") return Petridish::create(n, kind.number);
    if (n == "gum") return Gum::create(n, kind.number);
    if (n == "clay") return Clay::create(n, kind.number);
    if (n == "tape") return Tape::create(n, kind.number);
    if (n == "water") return Puddle::create(n, kind.number);
    if (n == "paint") return Paint::create(n, kind.number);
    if (n == "magnet") return Magnet::create(n, kind.number);
    return nullptr;
}

// Visits a node's body before those of its children, to any depth. The visitors used here only
// read, so the child lists do not change during the walk.
void forEachBody(engine::Node* node, const std::function<void(engine::PhysicsBody*)>& visit) {
    if (engine::PhysicsBody* body = node->getPhysicsBody()) visit(body);
    for (engine::Node* child : node->getChildren()) forEachBody(child, visit);
}

void checkBodies(engine::Node* root) {
    forEachBody(root, [](engine::PhysicsBody* body) {
        // Only NaN fails here; an infinite mass or moment passes. Positions must be finite as
        // well, but only for dynamic bodies.
        FUZZ_CHECK(!std::isnan(body->getMass()) && !std::isnan(body->getMoment()));
        if (body->isDynamic()) {
            const engine::Vec2 p = body->getPosition();
            FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y));
        }
    });
}

// Maps a byte evenly onto 0.3 to 1.2, so a zoom is never zero or negative: 0 gives 0.3, 85 gives
// 0.6 and 255 gives 1.2.
float zoomOf(uint8_t byte) { return 0.3f + static_cast<float>(byte) * (0.9f / 255.f); }

// A few seeds of the shipped shape file.
void writeSeeds(const std::string& folder, const std::string& text) {
    for (int seed = 0; seed < 8; ++seed) {
        // The first zoom rises with the seed while the second falls. Seed 0 has bytes 0, 0, 255
        // and seed 7 has 35, 217, 52, so no value wraps.
        fuzz::writeSeed(folder, "shipped-" + std::to_string(seed),
                        {static_cast<uint8_t>(seed * 5), static_cast<uint8_t>(seed * 31), static_cast<uint8_t>(255 - seed * 29)},
                        text);
    }
    std::printf("game_shapes: 8 seeds in %s\n", folder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // When seeds are asked for, this call ends the process; otherwise it returns and the run goes
    // on.
    fuzz::writeSeedsWhenAsked(*argc, *argv, writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpEngineOnce();
    const Shipped& objects = shipped();
    if (size < kChoiceBytes) return 0;
    const uint8_t pick = data[0];
    const float firstZoom = zoomOf(data[1]), secondZoom = zoomOf(data[2]);
    // The parser gets a copy, since a fuzz target must not alter its input. With exactly three
    // input bytes the shape text is empty.
    std::vector<unsigned char> bytes(data + kChoiceBytes, data + size);
    PhysicsBodyParser* parser = PhysicsBodyParser::getInstance();
    // Must come before any object is made, because objects build their bodies from the parsed
    // shapes on creation.
    parser->parse(bytes.data(), static_cast<long>(bytes.size()));

    engine::Scene* scene = engine::Scene::createWithPhysics();
    engine::Director* director = engine::Director::getInstance();
    director->runWithScene(scene);
    director->mainLoop(1.f / 60.f);
    // From here the world moves only through the explicit step calls below, so each input runs a
    // fixed number of steps.
    scene->getPhysicsWorld()->setAutoStep(false);
    engine::Layer* layer = engine::Layer::create();
    scene->addChild(layer);

    // The objects, made as a level makes them (each builds its bodies at zoom 1 when made).
    Coin* coin = Coin::create(kCoinTypes[pick % (sizeof kCoinTypes / sizeof kCoinTypes[0])]);
    Track* track = nullptr;
    Hole* hole = nullptr;
    if (!objects.tracks.empty()) {
        const auto& [world, path] = objects.tracks[pick % objects.tracks.size()];
        track = Track::create(path, world);
        hole = Hole::create(world);
    }
    std::vector<PhysicsBodySprite*> items;
    for (size_t i = 0; i < kItemsPerInput && !objects.items.empty(); ++i) {
        // Takes neighbouring entries, wrapping at the end: with 40 kinds, pick 10 starts at 70 %
        // 40 = 30 and takes 30 to 35. With fewer than six kinds some repeat.
        if (PhysicsBodySprite* item = makeItem(objects.items[(pick * 7 + i) % objects.items.size()])) items.push_back(item);
    }
    float x = 40.f;
    // Sets objects 60 points apart in a row; a null one takes no slot. With a track and a hole,
    // the coin stands at 160 and the first item at 220.
    auto place = [&](engine::Node* node) {
        if (!node) return;
        node->setPosition(engine::Vec2(x, 200.f));
        x += 60.f;
        layer->addChild(node);
    };
    place(track);
    place(hole);
    place(coin);
    for (PhysicsBodySprite* item : items) place(item);

    // The layer's scale and the bodies get the same zoom. Checking before and after the three
    // steps, 1/60 s together, tells a bad rebuild from a bad simulation.
    auto rebuild = [&](float zoom) {
        layer->setScale(zoom);
        if (track) track->updatePhysics(zoom);
        if (hole) hole->updatePhysics(zoom);
        if (coin) coin->updatePhysics(zoom);
        for (PhysicsBodySprite* item : items) item->updatePhysics(zoom);
        checkBodies(layer);
        for (int i = 0; i < 3; ++i) scene->getPhysicsWorld()->step(1.f / 180.f);
        checkBodies(layer);
    };
    // The bodies stay on their nodes but must have lost every shape. The last step runs the world
    // in that state, and the second rebuild starts from it.
    auto clear = [&] {
        if (track) track->clearPhysics();
        if (hole) hole->clearPhysics();
        if (coin) coin->clearPhysics();
        for (PhysicsBodySprite* item : items) item->clearPhysics();
        forEachBody(layer, [](engine::PhysicsBody* body) { FUZZ_CHECK(body->getShapes().empty()); });
        scene->getPhysicsWorld()->step(1.f / 180.f);
    };
    // Covers the bodies as creation left them, before any rebuild.
    checkBodies(layer);
    rebuild(firstZoom);
    clear();
    rebuild(secondZoom);
    clear();

    fuzz::endScenes();
    // The parser is shared by all inputs, so its shapes are dropped before the next one.
    parser->clearCache();
    fuzz::drainAutorelease();
    return 0;
}
