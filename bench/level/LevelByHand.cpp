/*
 * Builds a complete level scene node by node from two JSON files, and takes a census of what a
 * scene contains so that two scenes can be compared. The constructor indexes the physics outlines
 * by name. createScene() then makes a physics scene with a backdrop and a loading label, and
 * schedules buildLevel() for a later tick. That step finds the level's entry and adds track, hole,
 * items and coins, taking most outlines from bodyFromShapeFile(), before it adds the HUD and the
 * hidden pause layer. The LevelByHand object must still exist when the scheduled build runs,
 * because the callback uses its paths and parsed shapes. Input and contact handlers are present
 * but carry no game rules.
 */
#include "LevelByHand.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/physics/EventListenerPhysicsContact.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShapeBox.h"
#include "engine/physics/PhysicsShapeCircle.h"
#include "engine/physics/PhysicsShapePolygon.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "store/StoreInventory.h"

using namespace engine;

namespace bench {

namespace {

constexpr const char* kTitleFont = "fonts/Lavanderia-Regular.ttf";
constexpr const char* kTextFont = "fonts/LondrinaSolid-Regular.ttf";
const Color4B kShadow(0, 0, 0, 40);
// Z order of the HUD inside the root layer. The power-up menu sits one below it and the pause
// layer at 19999 covers both.
constexpr int kHudZ = 10000;
// Bit 1 is the category given to the coins' bodies, so a body whose collision mask is 1 collides
// with coins and nothing else.
constexpr int kCollidesWithCoins = 1;
// -1 has each bit set, so the contact test passes whatever category the other body has.
constexpr int kEveryContact = -1;
// These dampings go to bodies made non-dynamic. The hole's button replaces the linear one
// afterwards, and coins set their own.
constexpr float kStaticLinearDamping = 2.8f;
constexpr float kStaticAngularDamping = 2.5f;

// Base names only: the end of buildLevel() adds the "audio/ogg/" folder and the ".ogg" ending when
// it preloads them.
const char* const kEffects[] = {"arrow_stretch", "arrow_release", "bounce",       "hit_coin",
                                "coin_slide",    "hit_can",       "hit_magnet",   "magnet_attract",
                                "star_collect",  "water_paint",   "schoolbell",   "hit_painttube",
                                "hit_sticky",    "hit_side",      "hit_testtube", "poof"};

/// The root of the hand-built scene: it keeps the snapshot texture for the pause and the parsed
/// levels file for as long as the level is shown.
class LevelLayer : public Layer {
public:
    // Two-step creation: a layer whose init() fails is deleted and null returned. Otherwise it is
    // autoreleased, so it lives on only if a parent such as the scene retains it.
    static LevelLayer* create() {
        auto* layer = new LevelLayer();
        if (!layer->init()) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }
    // Balances the safeRetain() in buildLevel(). The texture is not a child of any node, so
    // nothing else here would release it.
    ~LevelLayer() override { safeRelease(snapshot); }
    RenderTexture* snapshot = nullptr;
    // Values found through memberOf() point into this document, so it must not be parsed again or
    // destroyed while such pointers are in use.
    rapidjson::Document levels;
};

// Text beyond 255 characters is cut off, since snprintf never writes past the buffer. A pattern
// that uses just the text may ignore the number, as extra arguments to snprintf are evaluated and
// dropped.
std::string formatted(const char* pattern, const char* text, int number) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, text, number);
    return buffer;
}

std::string formatted(const char* pattern, int number) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, number);
    return buffer;
}

// Returns null when the label can't be created, so callers test the result before placing it. The
// shadow falls one unit straight down.
Label* label(const std::string& text, const char* font, float size, bool shadow) {
    Label* made =
        Label::createWithTTF(text, font, size, Size::ZERO, TextHAlignment::CENTER, TextVAlignment::CENTER);
    if (made && shadow) made->enableShadow(kShadow, Size(0.f, -1.f));
    return made;
}

// Returns a pointer into the document rather than a copy, or null when the key is missing. The
// IsObject() test comes first because FindMember() may be called on objects only. It also lets
// callers look things up in a document that was never parsed, which holds a null value.
const rapidjson::Value* memberOf(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// Accepts integers and fractions alike. A missing or non-numeric value reads as 0, so an item
// without "positionX" lands on the left edge of the track.
double numberOf(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = memberOf(object, key);
    return value && value->IsNumber() ? value->GetDouble() : 0.0;
}

/// A round HUD button: the picture, and when pressed the picture over a small shine.
MenuItemSprite* roundButton(const char* picture) {
    // Two sprites of the same picture are needed because each button state is a node of its own.
    // Either one failing gives up the button, while a missing shine just leaves the pressed state
    // plain.
    Sprite* normal = Sprite::create(picture);
    Sprite* pressed = Sprite::create(picture);
    if (!normal || !pressed) return nullptr;
    if (Sprite* shine = Sprite::create("images/ui/bg_btn_shine_small.png")) {
        shine->setPosition(
            Vec2(pressed->getContentSize().width * 0.5f, pressed->getContentSize().height * 0.5f));
        // A negative z order draws the child behind its parent, so the shine shows around the
        // picture and not over it.
        pressed->addChild(shine, -1);
    }
    return MenuItemSprite::create(normal, pressed);
}

/// A picture with a text centred on it.
Sprite* labelledPicture(const char* picture, const char* text, float anchorY) {
    Sprite* sprite = Sprite::create(picture);
    if (!sprite) return nullptr;
    // Cascading lets a fade on the enclosing button reach both the picture and its title.
    sprite->setCascadeOpacityEnabled(true);
    if (Label* title = label(text, kTextFont, 18.f, false)) {
        title->setCascadeOpacityEnabled(true);
        title->setPosition(
            Vec2(sprite->getContentSize().width * 0.5f, sprite->getContentSize().height * 0.5f));
        // The anchor shifts the text around the centre: with 0.4 its middle sits a tenth of its
        // height above the centre, with 0.6 a tenth below.
        title->setAnchorPoint(Vec2(0.5f, anchorY));
        sprite->addChild(title);
    }
    return sprite;
}

// The two anchors make the caption drop by a fifth of its height when the button is pressed. If
// either picture fails to load there is no button, and the caller has to cope with null.
MenuItemSprite* defaultButton(const char* text) {
    Sprite* normal = labelledPicture("images/ui/btn_default.png", text, 0.4f);
    Sprite* pressed = labelledPicture("images/ui/btn_default_pressed.png", text, 0.6f);
    if (!normal || !pressed) return nullptr;
    MenuItemSprite* item = MenuItemSprite::create(normal, pressed);
    if (item) item->setCascadeOpacityEnabled(true);
    return item;
}

/// The picture name of a power-up's badge, pressed or not.
std::string powerUpPicture(const std::string& id, bool active) {
    // An id other than the first two falls through to "gum": "powerup_anti_sticky" gives
    // img_powerup_gum.png, or img_powerup_gum_active.png when active.
    const char* name = id == "powerup_magnet_shield" ? "magnet" : id == "powerup_anti_slip" ? "slip" : "gum";
    return std::string("images/ui/badges/powerup/img_powerup_") + name + (active ? "_active.png" : ".png");
}

/// Depth of a thing standing on the track at height `y`: lower on the track is nearer.
int depthFor(float y, float trackHeight) {
    // Guards the division below; a track without height puts things at the front value, 700.
    if (trackHeight <= 0.f) return 700;
    // Heights at or above the top of the track are clamped to 1 and get 200, while y = 0 gets 700.
    // On a track 1000 high, y = 250.7 is cut to 250, so r is 0.25 and the depth 0.75 * 500 + 200 =
    // 575. A negative y is not clamped and gives more than 700.
    const float r = std::min(static_cast<float>(static_cast<int>(y)) / trackHeight, 1.f);
    return static_cast<int>((1.f - r) * 500.f + 200.f);
}

// Counts the node itself and then its whole subtree. A node is counted under each type it is or
// derives from, so the counts by type need not add up to the number of nodes. Hidden nodes count
// too.
void countNode(Node* node, SceneCensus& census) {
    ++census.nodes;
    if (dynamic_cast<Label*>(node)) ++census.labels;
    if (dynamic_cast<Sprite*>(node)) ++census.sprites;
    if (dynamic_cast<Menu*>(node)) ++census.menus;
    if (dynamic_cast<MenuItem*>(node)) ++census.menuItems;
    if (dynamic_cast<ClippingNode*>(node)) ++census.clippingNodes;
    if (dynamic_cast<Layer*>(node)) ++census.layers;
    // Takes the actions running on this very node; those of its children are added when the
    // recursion reaches them.
    census.actions += static_cast<int>(node->getNumberOfRunningActions());
    for (Node* child : node->getChildren()) countNode(child, census);
}

}  // namespace

// Compares each count but the shapes, so scenes whose bodies are cut into different numbers of
// shapes can still match. A new counter has to be added here by hand to take part.
bool SceneCensus::sameNodesAndBodies(const SceneCensus& other) const {
    return nodes == other.nodes && sprites == other.sprites && labels == other.labels &&
           menus == other.menus && menuItems == other.menuItems && clippingNodes == other.clippingNodes &&
           layers == other.layers && actions == other.actions && bodies == other.bodies;
}

// The arguments must stay in the order of the placeholders, since they are matched by position
// alone.
std::string SceneCensus::describe() const {
    char text[256];
    std::snprintf(
        text, sizeof text,
        "%d nodes (%d sprites, %d labels, %d menus, %d menu items, %d clipping, %d layers), %d actions, "
        "%d bodies, %d shapes",
        nodes, sprites, labels, menus, menuItems, clippingNodes, layers, actions, bodies, shapes);
    return text;
}

// A null scene gives an untouched census. The scene node is itself part of the node count, and
// bodies and shapes are filled in only when the scene has a physics world.
SceneCensus takeCensus(Scene* scene) {
    SceneCensus census;
    if (!scene) return census;
    countNode(scene, census);
    if (PhysicsWorld* world = scene->getPhysicsWorld()) {
        census.bodies = static_cast<int>(world->getAllBodies().size());
        // One body can hold several shapes, one for each polygon of its outline, which is why the
        // two are counted apart.
        for (PhysicsBody* body : world->getAllBodies())
            census.shapes += static_cast<int>(body->getShapes().size());
    }
    return census;
}

// Reads the outlines once, so that building a level needs only lookups by name. If the file is
// unreadable, malformed or lacks a "rigidBodies" array, the index stays empty and bodies are later
// made without shapes.
LevelByHand::LevelByHand(const std::string& resourceDir, const BusyLevel& level)
    : _levelsPath(resourceDir + "/LevelsConfig.json"), _level(level) {
    std::string text;
    if (!readRaw(resourceDir + "/physics/Physics.json", text)) return;
    _shapeFile.Parse(text.c_str(), text.size());
    const rapidjson::Value* bodies = memberOf(_shapeFile, "rigidBodies");
    if (_shapeFile.HasParseError() || !bodies || !bodies->IsArray()) return;
    for (const rapidjson::Value& body : bodies->GetArray()) {
        const rapidjson::Value* name = memberOf(body, "name");
        // The index holds addresses of values inside _shapeFile, so that document must stay
        // unchanged for as long as the index is used.
        if (name && name->IsString()) _shapeBodies.emplace(name->GetString(), &body);
    }
}

// Returns a scene that shows just the backdrop and the loading label at first; the level itself
// arrives when the scheduled callback runs. Null means the scene or its root could not be made.
Scene* LevelByHand::createScene() {
    Scene* scene = Scene::createWithPhysics();
    LevelLayer* root = LevelLayer::create();
    if (!scene || !root) return nullptr;
    if (PhysicsWorld* world = scene->getPhysicsWorld()) {
        world->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_NONE);
        // No gravity pulls on the bodies, so whatever moves has to be pushed and then slows down
        // through its damping.
        world->setGravity(Vec2::ZERO);
        // With automatic stepping off, the simulation advances only when something steps the world
        // explicitly.
        world->setAutoStep(false);
    }
    scene->addChild(root);
    addBackdrop(root);
    const Size visible = Director::getInstance()->getVisibleSize();
    if (Label* loading = label("Loading...", kTitleFont, 42.f, true)) {
        loading->setPosition(Vec2(visible.width * 0.5f, visible.height * 0.5f));
        // buildLevel() finds the label again by this name in order to fade it out.
        loading->setName("loading");
        root->addChild(loading, kHudZ);
    }
    // Deferring the build by a tick lets this function return before the slow loading starts. The
    // lambda keeps this and root as plain pointers, and so does not keep either alive.
    root->scheduleOnce([this, root](float) { buildLevel(root); }, 0.f, "build");
    return scene;
}

// Fills one scaled layer with a gradient, six swaying waves and up to nine drifting pictures.
// Random values pick pictures, places and timings; they don't change how many pictures are
// attempted.
void LevelByHand::addBackdrop(Layer* root) {
    struct Look {
        const char* world;
        int waveOpacity;
        int itemKinds;
    };
    static const Look kLooks[] = {{"math", 60, 3}, {"science", 10, 2}, {"art", 150, 4}};
    std::string world = _level.world;
    for (char& c : world) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Defaults for a world not in the table: -1 leaves the waves' opacity alone and 0 kinds means
    // no pictures of its own. The gradient is still looked up under the world's name.
    Look look{world.c_str(), -1, 0};
    for (const Look& known : kLooks)
        if (world == known.world) look = known;

    Layer* backdrop = Layer::create();
    backdrop->setScale(1.1375f);
    root->addChild(backdrop);
    const Size win = Director::getInstance()->getWinSize();
    // The seed changes once a second, so the random choices vary between runs.
    Random::seed(static_cast<long>(Clock::wallSeconds()));

    if (Sprite* gradient =
            Sprite::create(formatted("images/worlds/%s/background/bg_gradient.png", world.c_str(), 0))) {
        gradient->setAnchorPoint(Vec2::ZERO);
        const Size& size = gradient->getContentSize();
        // The larger of the two ratios makes the picture cover the window without distortion. For
        // a 320 by 480 window and a 160 by 480 picture the ratios are 2 and 1, so it is drawn at
        // 320 by 960 and the surplus height overhangs.
        gradient->setScale(std::max(win.width / size.width, win.height / size.height));
        backdrop->addChild(gradient);
    }
    // Heights are fractions of the window, from top to bottom. Three pictures serve six waves,
    // varied by flips and rotation.
    static const struct {
        int picture;
        float height;
        bool flipX, flipY;
        float rotation;
    } kWaves[] = {{1, 0.98f, false, false, 0.f}, {2, 0.75f, false, true, 20.f},
                  {3, 0.58f, false, true, 20.f}, {1, 0.35f, true, true, 0.f},
                  {2, 0.22f, true, true, 0.f},   {3, 0.05f, false, false, 0.f}};
    for (const auto& placement : kWaves) {
        Sprite* wave = Sprite::create(formatted("images/background/waves/wave_%i.png", placement.picture));
        if (!wave) continue;
        // Up to 4 extra degrees for each of the four swings, so the waves don't move alike.
        float sway[4];
        for (float& extra : sway) extra = static_cast<float>(Random::next() % 5);
        // SkewTo aims at absolute angles, so the 14 second cycle (2.5 + 2.5 + 4.5 + 4.5) can
        // repeat without the skew building up.
        wave->runAction(RepeatForever::create(Sequence::create(
            SkewTo::create(2.5f, -(10.f + sway[0]), 1.f), SkewTo::create(2.5f, 10.f + sway[1], -1.f),
            SkewTo::create(4.5f, -(15.f + sway[2]), 1.f), SkewTo::create(4.5f, 15.f + sway[3], -1.f),
            nullptr)));
        if (look.waveOpacity >= 0) wave->setOpacity(static_cast<uint8_t>(look.waveOpacity));
        wave->setPosition(Vec2(0.5f * win.width, placement.height * win.height));
        wave->setFlippedX(placement.flipX);
        wave->setFlippedY(placement.flipY);
        wave->setRotation(placement.rotation);
        backdrop->addChild(wave);
    }
    // Drifting pictures: across the window from a random start, then round and round.
    auto drift = [&](Sprite* item, float y, bool spins) {
        // The width serves as a modulus here and a divisor below, so the window must be at least
        // one unit wide.
        const float x0 = static_cast<float>(Random::next() % static_cast<long>(win.width));
        const float crossing = static_cast<float>(Random::next() % 5) + 10.f + rand_0_1();
        if (spins) {
            const float turn = static_cast<float>(Random::next() % 5) + 10.f + rand_0_1();
            item->runAction(RepeatForever::create(RotateBy::create(turn, 360.f)));
        }
        item->setPosition(Vec2(x0, y));
        const float width = item->getContentSize().width;
        // The first leg takes the share of the crossing time that matches the way left: in a
        // window 320 wide, a start at 80 with a crossing of 12 seconds takes 9. The endless loop
        // is started by a callback because an action that never ends can't be a step of a
        // sequence. The callback runs as part of the item's own action, so the item is still there
        // to use.
        item->runAction(
            Sequence::create(MoveTo::create(crossing * (1.f - x0 / win.width), Vec2(win.width + width, y)),
                             CallFunc::create([item, crossing, width, y, win] {
                                 item->runAction(RepeatForever::create(Sequence::create(
                                     MoveTo::create(0.f, Vec2(-width, y)),
                                     MoveTo::create(crossing, Vec2(win.width + width, y)), nullptr)));
                             }),
                             nullptr));
        backdrop->addChild(item);
    };
    // Each height gets one of four shared pictures, turned to a random angle and kept spinning.
    for (float height : {0.9f, 0.7f, 0.5f, 0.3f, 0.1f}) {
        Sprite* item = Sprite::create(
            formatted("images/background/random/bg_item_%i.png", static_cast<int>(Random::next() % 4) + 1));
        if (!item) continue;
        item->setRotation(static_cast<float>(Random::next() % 360));
        drift(item, height * win.height, true);
    }
    // The test on itemKinds skips worlds without pictures of their own and also keeps the modulo
    // below from dividing by zero. The four pictures drift upright at 0.2, 0.4, 0.6 and 0.8 of the
    // window's height.
    for (int i = 0; look.itemKinds > 0 && i < 4; ++i) {
        const int picture = static_cast<int>(Random::next() % look.itemKinds) + 1;
        if (Sprite* item = Sprite::create(
                formatted("images/worlds/%s/background/bg_item_%i.png", world.c_str(), picture)))
            drift(item, 0.2f * win.height * static_cast<float>(i + 1), false);
    }
}

// Makes a body with one polygon shape per outline in the shape file, positioned relative to the
// node's anchor. The node only supplies size and anchor; the caller attaches the body, possibly to
// another node. An unknown name yields a body with its masks set but no shapes, so it touches
// nothing.
PhysicsBody* LevelByHand::bodyFromShapeFile(const std::string& name, Node* node, float scale,
                                            const PhysicsMaterial& material, int category, int collisionMask,
                                            bool dynamic) {
    PhysicsBody* body = PhysicsBody::create();
    auto entry = _shapeBodies.find(name);
    const rapidjson::Value* polygons =
        entry == _shapeBodies.end() ? nullptr : memberOf(*entry->second, "polygons");
    if (polygons && polygons->IsArray()) {
        // The file gives each point as fractions of the picture's width from its lower-left
        // corner, turning the other way from Chipmunk's.
        const Size& size = node->getContentSize();
        const Vec2& anchor = node->getAnchorPoint();
        // Both coordinates are scaled by the width, even for a picture that is not square. For a
        // 200 by 100 picture anchored at its centre with scale 1, unit is 200, left -100 and
        // bottom -50, so the point (0.25, 0.25) becomes (-50, 0).
        const double unit = static_cast<double>(size.width) * scale;
        const double left = -static_cast<double>(anchor.x) * size.width * scale;
        const double bottom = -static_cast<double>(anchor.y) * size.height * scale;
        std::vector<Vec2> points;
        for (const rapidjson::Value& polygon : polygons->GetArray()) {
            points.clear();
            // Walks the points backwards to reverse their winding. The test happens before the
            // decrement, so the unsigned index also ends properly for an empty polygon.
            for (rapidjson::SizeType k = polygon.Size(); k-- > 0;) {
                points.emplace_back(static_cast<float>(left + unit * numberOf(polygon[k], "x")),
                                    static_cast<float>(bottom + unit * numberOf(polygon[k], "y")));
            }
            body->addShape(
                PhysicsShapePolygon::create(points.data(), static_cast<int>(points.size()), material));
        }
    }
    body->setDynamic(dynamic);
    body->setCategoryBitmask(category);
    body->setCollisionBitmask(collisionMask);
    body->setContactTestBitmask(kEveryContact);
    // Dynamic bodies get no damping here; the caller sets it, as the coins do.
    if (!dynamic) {
        body->setRotationEnable(false);
        body->setLinearDamping(kStaticLinearDamping);
        body->setAngularDamping(kStaticAngularDamping);
    }
    return body;
}

// Does the whole build in one call, and its order matters: the track's size comes first because
// each position and depth derives from it, the items decide which power-ups the HUD offers, and
// the coins' average place decides where the intro is centred.
void LevelByHand::buildLevel(Layer* rootLayer) {
    // The cast holds because createScene() passes the LevelLayer it made; a different kind of
    // layer must not be handed in.
    auto* root = static_cast<LevelLayer*>(rootLayer);
    const Size visible = Director::getInstance()->getVisibleSize();
    std::string world = _level.world;
    // Resource folders and shape names use the lower-case world name, while the search in the
    // levels file compares _level.world exactly as given.
    for (char& c : world) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    root->snapshot = RenderTexture::create(
        static_cast<int>(root->getContentSize().width), static_cast<int>(root->getContentSize().height),
        Texture2D::PixelFormat::RGBA4444, RenderTexture::DEPTH24_STENCIL8, 0.5f);
    // Without this retain the new texture would go away with the autorelease pool, as no parent
    // holds it.
    safeRetain(root->snapshot);

    EventDispatcher* events = root->getEventDispatcher();
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [](EventKeyboard::KeyCode, Event* event) { event->stopPropagation(); };
    events->addEventListenerWithSceneGraphPriority(keys, root);
    auto* touches = EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [](const std::vector<Touch*>&, Event*) {};
    touches->onTouchesMoved = [](const std::vector<Touch*>&, Event*) {};
    touches->onTouchesEnded = [](const std::vector<Touch*>&, Event*) {};
    touches->onTouchesCancelled = [](const std::vector<Touch*>&, Event*) {};
    events->addEventListenerWithSceneGraphPriority(touches, root);
    auto* contacts = EventListenerPhysicsContact::create();
    // Returning true accepts the contact, so the bodies go on to collide; false would let them
    // pass through each other.
    contacts->onContactBegin = [](PhysicsContact&) { return true; };
    contacts->onContactSeparate = [](PhysicsContact&) {};
    contacts->onContactPostSolve = [](PhysicsContact&, const PhysicsContactPostSolve&) {};
    events->addEventListenerWithSceneGraphPriority(contacts, root);

    Layer* game = Layer::create();
    // The layer starts out transparent for the fade-in that closes the build.
    game->setOpacity(0);
    root->addChild(game);
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // The sheet has to be in the cache before a sprite can be made from one of its frame names.
    frames->addSpriteFramesWithFile("images/ui/arrow/arrow.plist");
    if (Sprite* arrow = Sprite::createWithSpriteFrameName("img_arrow_00000")) {
        arrow->setAnchorPoint(Vec2(0.5f, 1.f));
        arrow->setVisible(false);
        // 2000 lies above the depths of 200 to 700 that depthFor() gives to things on the track.
        game->addChild(arrow, 2000);
    }
    Node* camera = Node::create();
    camera->setPosition(Vec2(game->getContentSize().width * 0.5f, game->getContentSize().height * 0.5f));
    game->addChild(camera, 1000);

    // The level's entry in the levels file.
    std::string text;
    rapidjson::Document& levels = root->levels;
    // If reading or parsing fails, levels stays a null value, the lookups below find nothing and
    // entry remains null.
    if (readRaw(_levelsPath, text)) levels.Parse(text.c_str(), text.size());
    const rapidjson::Value* entry = nullptr;
    if (const rapidjson::Value* worlds = memberOf(levels, "worlds"); worlds && worlds->IsArray()) {
        for (const rapidjson::Value& candidate : worlds->GetArray()) {
            const rapidjson::Value* name = memberOf(candidate, "name");
            if (!name || !name->IsString() || _level.world != name->GetString()) continue;
            const rapidjson::Value* list = memberOf(candidate, "levels");
            int index = 0;
            if (list && list->IsArray()) {
                for (const rapidjson::Value& level : list->GetArray()) {
                    // The index advances only on objects, because && skips the increment
                    // otherwise. In a list of object, string, object, object, index 2 therefore
                    // picks the fourth element.
                    if (level.IsObject() && index++ == _level.index) entry = &level;
                }
            }
            // Names are taken to be unique: the search ends at the first world that matches, even
            // if it lacks the wanted level.
            break;
        }
    }
    std::vector<std::string> powerUps;
    const rapidjson::Value* path = entry ? memberOf(*entry, "path") : nullptr;
    Node* track = Node::create();
    Sprite* trackPicture =
        path && path->IsString()
            ? Sprite::create("images/worlds/" + world + "/tracks/" + path->GetString() + "/track.png")
            : nullptr;
    // A missing world, level, path or picture ends the build here, before the HUD, the pause layer
    // and the fading of the loading label. Past this point entry and path are known to be set,
    // which is why they are used below without a test.
    if (!trackPicture) return;
    track->setCascadeOpacityEnabled(true);
    trackPicture->setScale(1.2195122f);
    track->addChild(trackPicture);
    // The size after scaling. Item positions are fractions of it, and it is also the height that
    // depthFor() works with.
    const Size trackSize(trackPicture->getContentSize().width * trackPicture->getScale(),
                         trackPicture->getContentSize().height * trackPicture->getScale());
    track->setContentSize(trackSize);
    const PhysicsMaterial trackMaterial(1.f, 0.8f, 0.5f);
    // Wall and kill outlines need separate holders, since each carries a body with its own
    // category. For world "math" and path "a" the shape names are "math_wall_a" and "math_kill_a".
    const struct {
        const char* part;
        int category;
    } kTrackParts[] = {{"_wall_", 2}, {"_kill_", 4}};
    for (const auto& part : kTrackParts) {
        Node* holder = Node::create();
        holder->setAnchorPoint(Vec2(0.5f, 0.5f));
        // The outline is measured on the picture, but the body goes onto an unscaled holder, so
        // the picture's scale is passed in to make both match.
        holder->setPhysicsBody(bodyFromShapeFile(world + part.part + path->GetString(), trackPicture,
                                                 trackPicture->getScale(), trackMaterial, part.category,
                                                 kCollidesWithCoins, false));
        track->addChild(holder);
    }
    game->addChild(track, 4);
    // Half the size is the centre of the area that placed() maps its fractions onto, so track and
    // items line up.
    track->setPosition(Vec2(trackSize.width * 0.5f, trackSize.height * 0.5f));
    auto placed = [&](const rapidjson::Value& item) {
        return Vec2(static_cast<float>(numberOf(item, "positionX") * trackSize.width),
                    static_cast<float>(numberOf(item, "positionY") * trackSize.height));
    };

    if (const rapidjson::Value* hole = memberOf(*entry, "hole"); hole && hole->IsObject()) {
        Sprite* button = Sprite::create("images/items/button/img_button.png");
        Sprite* mask = Sprite::create("images/items/button/img_button_mask.png");
        ClippingNode* clip = ClippingNode::create(mask);
        button->setCascadeOpacityEnabled(true);
        // 4133 is 4096 + 32 + 4 + 1, so the button's collision mask includes the coins' bit 1.
        button->setPhysicsBody(
            bodyFromShapeFile("push_button", button, 1.f, PhysicsMaterial(1.f, 1.f, 1.f), 1298, 4133, false));
        // Must follow bodyFromShapeFile(), which has already set the common damping on this
        // non-dynamic body.
        button->getPhysicsBody()->setLinearDamping(6.f);
        clip->addChild(button);
        clip->setCascadeOpacityEnabled(true);
        clip->setPosition(placed(*hole));
        // Inverted, the mask hides the button where the two overlap and leaves it visible outside.
        // The threshold keeps nearly transparent mask pixels from counting as part of the mask.
        clip->setInverted(true);
        clip->setAlphaThreshold(0.09f);
        game->addChild(clip, 5);
    }

    // One row for each array of items in a level. Categories are sums of bits, and rows share
    // some: 22 is 16 + 4 + 2 and so includes the wall's 2 and the kill part's 4. Rows "static" and
    // "attract" have the same category, so it can't tell them apart.
    static const Kind kKinds[] = {
        {"bouncy", PhysicsMaterial(1.f, 1.1f, 0.2f), 8, false, nullptr},
        {"sticky", PhysicsMaterial(0.f, 0.f, 1.f), 22, true, "powerup_anti_sticky"},
        {"slippery", PhysicsMaterial(0.f, 0.f, 1.f), 50, true, "powerup_anti_slip"},
        {"static", PhysicsMaterial(1.f, 0.8f, 0.8f), 100, false, nullptr},
        {"attract", PhysicsMaterial(1.f, 0.5f, 1.f), 100, false, "powerup_magnet_shield"},
        {"collect", PhysicsMaterial(0.f, 0.f, 0.f), 598, false, nullptr},
    };
    const rapidjson::Value* items = memberOf(*entry, "items");
    for (const Kind& kind : kKinds) {
        const rapidjson::Value* list = items ? memberOf(*items, kind.array) : nullptr;
        if (!list || !list->IsArray()) continue;
        for (const rapidjson::Value& item : list->GetArray()) {
            // A power-up is offered once, however many items call for it, and in the order of the
            // table. This comes before the picture is loaded, so an item whose picture is missing
            // still counts.
            if (kind.powerUp && std::find(powerUps.begin(), powerUps.end(), kind.powerUp) == powerUps.end())
                powerUps.emplace_back(kind.powerUp);
            const rapidjson::Value* nameValue = memberOf(item, "name");
            const rapidjson::Value* numberValue = memberOf(item, "number");
            const std::string name = nameValue && nameValue->IsString() ? nameValue->GetString() : "";
            const int number = numberValue && numberValue->IsInt() ? numberValue->GetInt() : 0;
            // IsDouble() is true for numbers written with a fraction or exponent, so 1.0 counts as
            // an offset while a plain 1 reads as 0.
            const rapidjson::Value* offsetValue = memberOf(item, "zOrderOffset");
            float depthOffset =
                offsetValue && offsetValue->IsDouble() ? static_cast<float>(offsetValue->GetDouble()) : 0.f;
            Sprite* sprite = nullptr;
            if (std::string(kind.array) == "collect") {
                sprite = Sprite::create("images/items/star/img_star.png");
                if (!sprite) continue;
                // Stars don't use the shape file: their outline is a circle with a radius of 0.4
                // of the picture's width, 20 for a star 50 wide. The settings below repeat what
                // bodyFromShapeFile() gives a non-dynamic body.
                auto* body = PhysicsBody::create();
                body->addShape(
                    PhysicsShapeCircle::create(sprite->getContentSize().width * 0.4f, kind.material));
                body->setDynamic(false);
                body->setCategoryBitmask(kind.category);
                body->setCollisionBitmask(kCollidesWithCoins);
                body->setContactTestBitmask(kEveryContact);
                body->setRotationEnable(false);
                body->setLinearDamping(kStaticLinearDamping);
                body->setAngularDamping(kStaticAngularDamping);
                sprite->setPhysicsBody(body);
                if (Sprite* stripes = Sprite::create("images/items/star/img_star_stripes.png")) {
                    stripes->setPosition(
                        Vec2(sprite->getContentSize().width * 0.5f, sprite->getContentSize().height * 0.5f));
                    sprite->addChild(stripes, -1);
                    stripes->runAction(RepeatForever::create(RotateBy::create(1.5f, 360.f)));
                }
                sprite->setCascadeOpacityEnabled(true);
                // The two moves cancel out, so the star bobs by 10 units without wandering off
                // over many cycles.
                sprite->runAction(RepeatForever::create(
                    EaseInOut::create(Sequence::create(MoveBy::create(0.5f, Vec2(0.f, 10.f)),
                                                       MoveBy::create(0.5f, Vec2(0.f, -10.f)), nullptr),
                                      0.5f)));
            } else {
                // The same string names both picture and outline: "can" with number 2 loads
                // images/items/can/can_2.png and the shapes of "can_2".
                const std::string shapes = formatted("%s_%i", name.c_str(), number);
                sprite = Sprite::create("images/items/" + name + "/" + shapes + ".png");
                if (!sprite) continue;
                if (std::string(kind.array) == "attract") {
                    // The magnet's field: a box beside it, where the magnet's number points.
                    const Size& size = sprite->getContentSize();
                    // The field is a child of the magnet with a body of its own, so it has its own
                    // category, 296, and contacts with it can be told from contacts with the
                    // magnet itself.
                    Node* field = Node::create();
                    auto* fieldBody = PhysicsBody::create();
                    fieldBody->addShape(PhysicsShapeBox::create(size, PhysicsMaterial(0.f, 0.f, 0.f)));
                    fieldBody->setDynamic(false);
                    fieldBody->setCategoryBitmask(296);
                    fieldBody->setCollisionBitmask(kCollidesWithCoins);
                    fieldBody->setContactTestBitmask(kEveryContact);
                    fieldBody->setRotationEnable(false);
                    fieldBody->setLinearDamping(kStaticLinearDamping);
                    fieldBody->setAngularDamping(kStaticAngularDamping);
                    field->setPhysicsBody(fieldBody);
                    // Positions are fractions of the magnet's size. Number 1 puts the box's centre
                    // at 1.5 widths, so it spans 1 to 2 and adjoins the right side; 2 is below, 3
                    // to the left, and 4 and 5 are tilted at the lower corners.
                    static const struct {
                        float x, y, rotation, depth;
                    } kFields[] = {{1.5f, 0.5f, 0.f, -0.9f},
                                   {0.5f, -0.5f, 0.f, -0.9f},
                                   {-0.5f, 0.5f, 0.f, -0.9f},
                                   {1.2f, -0.1f, 40.f, 0.5f},
                                   {-0.2f, -0.1f, -40.f, 0.5f}};
                    if (number >= 1 && number <= 5) {
                        const auto& place = kFields[number - 1];
                        field->setPosition(Vec2(place.x * size.width, place.y * size.height));
                        field->setRotation(place.rotation);
                        // Replaces the offset from the file. With -0.9 a magnet 100 high is sorted
                        // as if it stood 90 lower, hence nearer; 0.5 sorts it further back.
                        // Numbers outside 1 to 5 keep the file's offset and an unplaced field.
                        depthOffset = place.depth;
                    }
                    sprite->addChild(field);
                    sprite->setName("magnet");
                }
                sprite->setPhysicsBody(bodyFromShapeFile(shapes, sprite, 1.f, kind.material, kind.category,
                                                         kCollidesWithCoins, false));
                if (std::string(kind.array) == "static") sprite->setName(name);
            }
            // The position must be set before the z order, which is worked out from it.
            sprite->setPosition(placed(item));
            // Flat items go to 100: above the track at 4 and the hole at 5, but below what stands
            // on the track, as depthFor() gives at least 200.
            game->addChild(sprite, kind.flat ? 100
                                             : depthFor(sprite->getPositionY() +
                                                            sprite->getContentSize().height * depthOffset,
                                                        trackSize.height));
        }
    }

    frames->addSpriteFramesWithFile("images/coins/pence/coin.plist");
    frames->addSpriteFramesWithFile("images/cloud/cloud.plist");
    const rapidjson::Value* coins = memberOf(*entry, "coins");
    Vec2 coinsCentre;
    int coinCount = 0;
    // An empty array stands in for missing coins, so the loop simply runs zero times. It has to be
    // an array because GetArray() requires one, and being an lvalue it lets the conditional below
    // yield a reference instead of copying a value.
    const rapidjson::Value noCoins(rapidjson::kArrayType);
    for (const rapidjson::Value& place : (coins && coins->IsArray() ? *coins : noCoins).GetArray()) {
        Sprite* coin = Sprite::createWithSpriteFrameName("coin_3d_00000");
        if (!coin) continue;
        // 1407 shares at least one bit with each category used in this build, so coins collide
        // with the track parts, the button, the items and each other. These are the build's only
        // dynamic bodies.
        coin->setPhysicsBody(
            bodyFromShapeFile("coin_pence", coin, 1.f, PhysicsMaterial(1.f, 0.8f, 0.1f), 1, 1407, true));
        coin->getPhysicsBody()->setLinearDamping(6.f);
        coin->getPhysicsBody()->setAngularDamping(2.5f);
        const Vec2 centre(coin->getContentSize().width * 0.5f, coin->getContentSize().height * 0.5f);
        // The cloud, glows and selection ring are created up front but unseen, the cloud by
        // visibility and the others by zero opacity.
        if (Sprite* cloud = Sprite::createWithSpriteFrameName("cloud_00008")) {
            cloud->setPosition(centre);
            cloud->setVisible(false);
            coin->addChild(cloud);
        }
        for (const char* glowPicture : {"images/ui/feedback_green.png", "images/ui/feedback_red.png"}) {
            if (Sprite* glow = Sprite::create(glowPicture)) {
                glow->setPosition(centre);
                glow->setOpacity(0);
                coin->addChild(glow, -1);
            }
        }
        if (Sprite* selected = Sprite::create("images/ui/coin_selected.png")) {
            selected->setPosition(centre);
            selected->setOpacity(0);
            // An anchor slightly right of the middle moves the ring left by 2% of its width.
            selected->setAnchorPoint(Vec2(0.52f, 0.5f));
            coin->addChild(selected, -1);
        }
        game->addChild(coin);
        coin->setPosition(placed(place));
        coin->setLocalZOrder(depthFor(coin->getPositionY(), trackSize.height));
        // Sums the positions so that the intro can centre on their average; the count is kept
        // beside it because coins that fail to load are skipped.
        coinsCentre += coin->getPosition();
        ++coinCount;
    }

    // Needs the list gathered from the items, so it can't move ahead of the item loop.
    addHud(root, powerUps);
    addPauseLayer(root);

    // The intro: the level fades in at a third of its size, centred on its coins.
    game->setCascadeOpacityEnabled(true);
    // The scale has to be set before the conversion below, which measures where the coins' centre
    // appears with the scale applied.
    game->setScale(0.3f);
    if (coinCount > 0) {
        const Vec2 onScreen = game->convertToWorldSpace(coinsCentre / static_cast<float>(coinCount));
        // Shifts the layer by the gap between the middle of the screen and the coins' centre: if
        // the middle is (160, 240) and the centre shows at (100, 200), it moves by (60, 40).
        // Without coins there is no average to divide out, and the layer stays put.
        game->setPosition(game->getPosition() + Vec2(visible.width * 0.5f, visible.height * 0.5f) - onScreen);
    }
    for (const char* effect : kEffects)
        AudioEngine::getInstance()->preloadEffect(std::string("audio/ogg/") + effect + ".ogg");
    root->scheduleUpdate();
    // The label fades out but is not removed, so it still counts as a node in a census.
    if (Node* loading = root->getChildByName("loading")) loading->runAction(FadeOut::create(0.2f));
    game->runAction(FadeIn::create(0.3f));
    // The callback does nothing; its effect is one more running action on the root during the
    // first second, which a census taken then includes.
    root->runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([] {}), nullptr));
}

// Adds the button menu, the power-up menu and the move counter to the root. The three round
// buttons are a set: if one can't be made, none of the HUD is added.
void LevelByHand::addHud(Layer* root, const std::vector<std::string>& powerUps) {
    const Size visible = Director::getInstance()->getVisibleSize();
    const float w = visible.width;
    const float h = visible.height;
    store::StoreInventory* store = store::StoreInventory::getInstance();
    const int retryCost = 50;

    MenuItemSprite* retry = roundButton("images/ui/btn_retry.png");
    MenuItemSprite* pause = roundButton("images/ui/btn_pause.png");
    MenuItemSprite* powerUpsButton = roundButton("images/ui/btn_powerup.png");
    if (!retry || !pause || !powerUpsButton) return;
    if (Sprite* dimmed = Sprite::create("images/ui/btn_retry.png")) {
        dimmed->setOpacity(120);
        retry->setDisabledImage(dimmed);
    }
    retry->setCallback([](Ref*) {});
    retry->setAnchorPoint(Vec2(0.f, 1.f));
    retry->setPosition(Vec2(0.04f * w, 0.97f * h));
    pause->setCallback([](Ref*) {});
    pause->setAnchorPoint(Vec2(1.f, 1.f));
    pause->setPosition(Vec2(0.96f * w, 0.97f * h));
    const Size powerUpsSize = powerUpsButton->getContentSize();
    powerUpsButton->setCallback([](Ref*) {});
    // Places the button by its centre, half its size in from the margins: with a width of 320 and
    // a button 40 wide, x is 307.2 - 20 = 287.2. The power-up menu below reuses this point.
    powerUpsButton->setPosition(
        Vec2(0.96f * w - 0.5f * powerUpsSize.width, 0.03f * h + 0.5f * powerUpsSize.height));
    Menu* menu = Menu::create(retry, pause, powerUpsButton, nullptr);
    menu->setPosition(Vec2::ZERO);
    // Cascading lets the single fade on the menu bring in its buttons together.
    menu->setCascadeOpacityEnabled(true);
    menu->setOpacity(0);
    menu->runAction(FadeIn::create(0.2f));
    root->addChild(menu, kHudZ);

    // The bubble under the retry button offers a paid retry after a wrong shot.
    if (Sprite* bubble = Sprite::create("images/ui/img_retry_bubble.png")) {
        const Size button = retry->getContentSize();
        const Size size = bubble->getContentSize();
        bubble->setAnchorPoint(Vec2(0.18f, 1.f));
        bubble->setPosition(Vec2(0.5f * button.width, -0.15f * button.height));
        bubble->setCascadeOpacityEnabled(true);
        // The bubble's own zero opacity keeps it unseen while the menu around it fades in. As a
        // child of the retry button it also follows that button's position and visibility.
        bubble->setOpacity(0);
        retry->setCascadeOpacityEnabled(true);
        retry->addChild(bubble);
        if (Label* title = Label::createWithTTF("RETRY", kTextFont, 14.f, Size::ZERO, TextHAlignment::LEFT)) {
            title->setTextColor(Color4B(0, 0, 0, 255));
            title->setAnchorPoint(Vec2(0.f, 0.62f));
            title->setPosition(Vec2(0.07f * size.width, 0.5f * size.height));
            bubble->addChild(title);
        }
        if (Sprite* chips = Sprite::create("images/ui/ico_chips.png")) {
            chips->setAnchorPoint(Vec2(1.f, 0.5f));
            chips->setPosition(Vec2(0.95f * size.width, 0.45f * size.height));
            chips->setScale(0.5f);
            bubble->addChild(chips);
            if (Label* cost = Label::createWithTTF(formatted("%i", retryCost), kTextFont, 10.f, Size::ZERO,
                                                   TextHAlignment::RIGHT)) {
                cost->setTextColor(Color4B(0, 0, 0, 255));
                cost->setAnchorPoint(Vec2(1.f, 0.62f));
                // The chips are drawn at half size from their right edge, so their left edge lies
                // 0.5 of the full width away; 0.55 leaves a small gap. For a picture 40 wide the
                // price ends 22 units left of that right edge, 2 short of the chips.
                cost->setPosition(
                    Vec2(chips->getPositionX() - 0.55f * chips->getContentSize().width, 0.5f * size.height));
                bubble->addChild(cost);
            }
        }
    }
    // A balance equal to the price is enough: 50 keeps the button enabled, 49 disables it.
    if (store->getItemBalance("currency_chips") < retryCost) retry->setEnabled(false);
    // Signed out: no retries and no power-ups.
    retry->setVisible(false);
    powerUpsButton->setVisible(false);

    Menu* powerUpMenu = Menu::create();
    powerUpMenu->setPosition(powerUpsButton->getPosition());
    powerUpMenu->setOpacity(0);
    powerUpMenu->setCascadeOpacityEnabled(true);
    powerUpMenu->runAction(FadeIn::create(0.2f));
    // One below the main menu, so the round power-up button is drawn over these.
    root->addChild(powerUpMenu, kHudZ - 1);
    for (const std::string& id : powerUps) {
        const std::string picture = powerUpPicture(id, false);
        const std::string active = powerUpPicture(id, true);
        // Each state needs its own sprite, even where pressed and disabled share a picture. If one
        // of the three can't be loaded, this power-up is left out and the loop goes on.
        Sprite* normal = Sprite::create(picture);
        Sprite* pressed = Sprite::create(active);
        Sprite* disabled = Sprite::create(active);
        if (!normal || !pressed || !disabled) continue;
        MenuItemSprite* button = MenuItemSprite::create(normal, pressed, disabled);
        button->setScale(0.5f);
        // Named by its id so that the button can be looked up later.
        button->setName(id);
        const int balance = store->getItemBalance(id);
        // With none in stock the button shows the ordinary picture, faint and disabled, in place
        // of the active one that was given as its disabled state. The count badge is added in
        // either case and then reads 0.
        if (balance < 1) {
            if (Sprite* dimmed = Sprite::create(picture)) button->setDisabledImage(dimmed);
            button->setEnabled(false);
            button->setOpacity(50);
        } else {
            button->setCallback([](Ref*) {});
        }
        if (Sprite* badge = Sprite::create("images/ui/img_powerup_count.png")) {
            badge->setPosition(
                Vec2(0.85f * button->getContentSize().width, 0.85f * button->getContentSize().height));
            if (Label* count = label(formatted("%i", balance), kTextFont, 8.f, false)) {
                count->setPosition(
                    Vec2(0.5f * badge->getContentSize().width, 0.5f * badge->getContentSize().height));
                badge->addChild(count);
            }
            button->addChild(badge);
        }
        powerUpMenu->addChild(button);
    }
    // The menu is both hidden and disabled, so it has to be shown and enabled before its buttons
    // can be used.
    powerUpMenu->setVisible(false);
    powerUpMenu->setEnabled(false);

    Label* title = label("MOVES", kTextFont, 14.f, true);
    Label* moves = label("0", kTextFont, 30.f, true);
    // Caption and counter go together: if one label can't be made, neither is added, though the
    // menus above stay.
    if (!title || !moves) return;
    title->setPosition(Vec2(0.5f * w, 0.91f * h));
    moves->setPosition(Vec2(0.5f * w, 0.95f * h));
    for (Label* shown : {title, moves}) {
        shown->setOpacity(0);
        shown->runAction(FadeIn::create(0.2f));
        root->addChild(shown, kHudZ);
    }
}

// Builds the pause layer in full but leaves it hidden, so that pausing needs no more than making
// it visible.
void LevelByHand::addPauseLayer(Layer* root) {
    const Size win = Director::getInstance()->getWinSize();
    LayerColor* pause = LayerColor::create(Color4B(0, 0, 0, 170));
    if (!pause) return;
    // While shown it takes every touch, and while it appears it takes them before its buttons.
    auto* touches = EventListenerTouchOneByOne::create();
    // Claims touches only while the layer is visible, so the hidden layer leaves the game and HUD
    // reachable. Its buttons are drawn above it and so get a touch first; what they don't take is
    // swallowed here.
    touches->onTouchBegan = [pause](Touch*, Event*) { return pause->isVisible(); };
    touches->setSwallowTouches(true);
    EventDispatcher* events = root->getEventDispatcher();
    events->addEventListenerWithSceneGraphPriority(touches, pause);
    auto* appearing = EventListenerTouchOneByOne::create();
    appearing->onTouchBegan = [pause](Touch*, Event*) { return pause->isVisible(); };
    appearing->setSwallowTouches(true);
    // Negative fixed priorities are served before listeners tied to the scene graph, so this one
    // takes touches ahead of the buttons too. It belongs to no node and would not go away by
    // itself, hence the removal by timer after 0.3 seconds.
    events->addEventListenerWithFixedPriority(appearing, -1);
    pause->scheduleOnce([events, appearing](float) { events->removeEventListener(appearing); }, 0.3f,
                        "appearing");
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [](EventKeyboard::KeyCode, Event* event) { event->stopPropagation(); };
    keys->onKeyReleased = [](EventKeyboard::KeyCode, Event* event) { event->stopPropagation(); };
    events->addEventListenerWithSceneGraphPriority(keys, pause);

    if (Label* title = label("Paused", kTitleFont, 68.f, true)) {
        title->setPosition(Vec2(0.5f * win.width, 0.85f * win.height));
        pause->addChild(title);
    }
    MenuItemSprite* resume = defaultButton("Resume");
    MenuItemSprite* leave = defaultButton("Quit");
    // Both buttons are needed for the menu; if one is missing the layer still gets its dimming and
    // title.
    if (resume && leave) {
        resume->setCallback([](Ref*) {});
        leave->setCallback([](Ref*) {});
        Menu* menu = Menu::create(resume, leave, nullptr);
        menu->alignItemsVerticallyWithPadding(8.f);
        menu->setPosition(Vec2(0.5f * win.width, 0.15f * win.height));
        pause->addChild(menu);
    }
    // 19999 puts the layer above the HUD at 10000, so it dims and blocks the HUD as well as the
    // game.
    root->addChild(pause, 19999);
    pause->setVisible(false);
}

}  // namespace bench
