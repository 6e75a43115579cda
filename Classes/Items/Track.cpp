#include "Items/Track.h"

#include "Constants.h"
#include "Helpers/GameUtils.h"
#include "Helpers/Physics/PhysicsBodyParser.h"
#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

const PhysicsMaterial kTrackMaterial(1.f, 0.8f, 0.5f);
constexpr int kWallCategory = 2;
constexpr int kKillCategory = 4;
constexpr int kTrackCollisionMask = 1;
constexpr int kAllBits = -1;

/// The track picture's scale for the resource folder the game chose at start-up.
float pictureScaleForFolder(const std::string& folder) {
    if (folder == "resources-ipadhd") return 1.2941633f;
    if (folder == "resources-ipad") return 1.2987013f;
    if (folder == "resources-iphonehd") return 1.2195122f;
    return 1.f;
}

}  // namespace

Track* Track::create(const std::string& trackName, const std::string& world) {
    auto* track = new Track();
    if (track->initWithTrackName(trackName, world)) {
        track->autorelease();
        track->initPhysics(1.f);
        return track;
    }
    delete track;
    return nullptr;
}

Track::~Track() = default;

void Track::setPosition(const Vec2& position) {
    Node::setPosition(position);
    setPhysicsPosition(Vec2::ZERO);
}

bool Track::initWithTrackName(const std::string& aTrackName, const std::string& aWorld) {
    // 1.
    trackName = aTrackName;
    world = aWorld;
    // Lowercased before use, since the picture path and both shape entries start from it; the
    // track name keeps its case.
    GameUtils::stringToLower(world);
    // 2.
    if (!Node::init()) return false;

    // Everything below takes its size from the picture, so a missing one fails the track.
    const std::string picture = "images/worlds/" + world + "/tracks/" + trackName + "/track.png";
    trackSprite = Sprite::create(picture);
    if (!trackSprite) {
        log("Track: no picture \"%s\"", picture.c_str());
        return false;
    }

    // The picture is drawn at the size the resource set's folder calls for.
    const std::string folder = UserDefault::getInstance()->getStringForKey(kUDResourcePath, "");
    trackSprite->setScale(pictureScaleForFolder(folder));

    // The track fades as a whole.
    setCascadeOpacityEnabled(true);
    // The picture's anchor is its centre, so it is centred on the origin.
    trackSprite->setPosition(Vec2::ZERO);
    addChild(trackSprite);
    // The track is as large as its scaled picture.
    const Size& size = trackSprite->getContentSize();
    // The node reports the size as drawn: a picture 1000 points wide at scale 1.2195122 makes the
    // track about 1219.5 wide.
    setContentSize(Size(size.width * trackSprite->getScale(), size.height * trackSprite->getScale()));
    return true;
}

void Track::clearPhysics() {
    if (killBody) killBody->removeAllShapes();
    if (wallBody) wallBody->removeAllShapes();
}

void Track::updatePhysics(float scale) {
    clearPhysics();
    initPhysics(scale);
}

// The offset is relative to the track, as the holders are its children. The checks matter because
// a position can be set before the bodies exist.
void Track::setPhysicsPosition(const Vec2& offset) {
    if (killBody && killBody->getNode()) killBody->getNode()->setPosition(offset);
    if (wallBody && wallBody->getNode()) wallBody->getNode()->setPosition(offset);
}

// World "desk" and track "3" read the entries "desk_wall_3" and "desk_kill_3". Shapes are added to
// what is there, so updatePhysics clears first.
void Track::initPhysics(float scale) {
    // The walls.
    buildBody(kWallHolderTag, wallBody, world + "_wall_" + trackName, scale, kWallCategory);
    // The fall-off zones.
    buildBody(kKillHolderTag, killBody, world + "_kill_" + trackName, scale, kKillCategory);
    // Puts both holders back at the track's origin.
    setPosition(getPosition());
}

// Looks at the fall-off body alone, so it turns false after clearPhysics even though both bodies
// remain.
bool Track::hasPhysics() const { return killBody && !killBody->getShapes().empty(); }

// The body is passed by reference, so a new one lands directly in wallBody or killBody and the
// next call finds it. The holder is found again by its tag.
PhysicsBody* Track::buildBody(int tag, PhysicsBody*& body, const std::string& entry, float scale, int category) {
    Node* holder = getChildByTag(tag);
    if (!holder) {
        holder = Node::create();
        holder->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        holder->setTag(tag);
        addChild(holder);
    }
    if (!body) {
        body = PhysicsBody::create();
        if (!body) return nullptr;
        holder->setPhysicsBody(body);
    }
    if (trackSprite) {
        // Outlined against the picture, whose centre is the holders' origin.
        const float factor = trackSprite->getScale() * scale;
        PhysicsBodyParser::getInstance()->addShapesFromJsonToBody(*body, trackSprite, entry, factor, factor,
                                                                  kTrackMaterial);
    }
    body->setDynamic(false);
    body->setCollisionBitmask(kTrackCollisionMask);
    // Walls and fall-off zones share their material and the other settings here; this category is
    // what separates them in a contact.
    body->setCategoryBitmask(category);
    body->setContactTestBitmask(kAllBits);
    return body;
}
