#include "Items/Coin.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "Helpers/Physics/MyPhysicsBody.h"
#include "Helpers/Physics/PhysicsBodyParser.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/base/Log.h"
#include "engine/scene/Animation.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;

namespace {

constexpr const char* kCloudSheet = "images/cloud/cloud.plist";
constexpr const char* kCloudStartFrame = "cloud_00008";
constexpr int kCloudFirstFrame = 5;
constexpr int kCloudLastFrame = 27;
constexpr float kCloudFrameDelay = 0.05f;

constexpr int kSpinFrameCount = 72;
constexpr float kDegreesPerSpinFrame = 5.f;
/// Below this absolute angular velocity (radians/s) the coin does not spin.
constexpr float kSpinThreshold = 0.5f;

const PhysicsMaterial kCoinMaterial(1.f, 0.8f, 0.1f);
constexpr int kCoinCategory = 1;
constexpr int kCoinCollisionMask = 1407;
constexpr int kAllBits = -1;
constexpr float kCoinLinearDamping = 6.f;
constexpr float kCoinAngularDamping = 2.5f;

/// Coins of several level scenes can be alive at once (a rematch opens a new level before the
/// old one is gone), and they look their frames up by name. A sheet's frames therefore stay in
/// the cache while any coin uses them. When its last coin goes, the sheet stays loaded too, so
/// that the next level's coins (most often of the same skin) find it without parsing it again.
/// Making a coin removes the sheets that no coin uses and that it does not need: the sheets
/// kept are those of the coins last shown, however many levels are played. (Every skin names
/// its frames alike, so another skin's sheet must be gone before a coin loads its own.)
std::unordered_map<std::string, int>& sheetUsers() {
    static std::unordered_map<std::string, int> users;
    return users;
}

/// Counts one more user of each sheet and loads it (a sheet that cannot be loaded says so in
/// the log), after removing the sheets no coin uses and not in `plists`.
void useSheets(std::initializer_list<std::string> plists) {
    auto& users = sheetUsers();
    for (auto it = users.begin(); it != users.end();) {
        if (it->second > 0 || std::find(plists.begin(), plists.end(), it->first) != plists.end()) {
            ++it;
            continue;
        }
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(it->first);
        it = users.erase(it);
    }
    for (const std::string& plist : plists) {
        ++users[plist];
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
    }
}

/// One user fewer; the sheet stays loaded until a coin that does not need it is made.
void releaseSheet(const std::string& plist) {
    auto it = sheetUsers().find(plist);
    if (it != sheetUsers().end() && it->second > 0) --it->second;
}

std::string skinSheet(const std::string& coinType) {
    return "images/coins/" + coinType.substr(5) + "/coin.plist";
}

std::string spinFrameName(int index) {
    char name[32];
    std::snprintf(name, sizeof(name), "coin_3d_000%02d", index);
    return name;
}

std::string cloudFrameName(int index) {
    char name[32];
    std::snprintf(name, sizeof(name), "cloud_000%02d", index);
    return name;
}

}  // namespace

Coin* Coin::create(const std::string& coinType) {
    auto* coin = new Coin();
    if (coin->initWithCoinType(coinType)) {
        coin->autorelease();
        return coin;
    }
    delete coin;
    return nullptr;
}

Coin::~Coin() {
    if (holdsSheets) {
        releaseSheet(kCloudSheet);
        releaseSheet(skinSheet(coinType));
    }
}

void Coin::setPosition(const Vec2& position) {
    Sprite::setPosition(position);
    setPhysicsPosition(Vec2::ZERO);
}

void Coin::setRotation(float) {
    // The picture never turns; the spin is drawn by the frames.
    Sprite::setRotation(0.f);
    if (killed || !body) return;

    const bool spinning = std::fabs(body->getAngularVelocity()) > kSpinThreshold;
    if (spinning) spinAngle += body->getRotation();
    // The body never keeps an angle: each write-back reports only the turning since the last.
    body->setRotation(0.f);
    if (!spinning) {
        body->setAngularVelocity(0.f);
        return;
    }

    while (spinAngle >= 360.f) spinAngle -= 360.f;
    while (spinAngle < 0.f) spinAngle += 360.f;

    int index = static_cast<int>(std::floor(spinAngle / kDegreesPerSpinFrame));
    if (index == spinFrame) return;
    if (index > kSpinFrameCount - 1) index -= kSpinFrameCount;
    if (index < 0) index = 0;
    if (index > kSpinFrameCount - 1) index = kSpinFrameCount - 1;
    spinFrame = index;
    const std::string name = spinFrameName(index);
    log("Spriteframe: %s", name.c_str());
    setSpriteFrame(name);
}

void Coin::clearPhysics() {
    if (body) body->removeAllShapes();
}

void Coin::updatePhysics(float scale) {
    clearPhysics();
    initPhysics(scale);
}

bool Coin::initWithCoinType(const std::string& type) {
    // The skin folder is the type from its sixth character on ("pence" for "coin_pence").
    coinType = type;
    if (coinType.size() < 5) {
        log("Coin: coin type \"%s\" is too short to name a skin", coinType.c_str());
        return false;
    }

    // The sheets stay loaded while any coin uses them (see useSheets). Every skin names its
    // frames alike, so a missing sheet must fail here rather than show another skin's frames.
    holdsSheets = true;
    const std::string skin = skinSheet(coinType);
    useSheets({skin, kCloudSheet});
    if (!SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(skin)) {
        log("Coin: no sprite sheet for coin type \"%s\"", coinType.c_str());
        return false;
    }

    // The coin shows the first frame of its spin, and gets its body.
    if (!initWithSpriteFrameName(spinFrameName(0))) return false;

    initPhysics(1.f);

    const Vec2 centre(getContentSize().width * 0.5f, getContentSize().height * 0.5f);

    // The cloud is drawn over the coin.
    cloud = Sprite::createWithSpriteFrameName(kCloudStartFrame);
    if (cloud) {
        cloud->setPosition(centre);
        cloud->setVisible(false);
        addChild(cloud, 0);
    }

    // The glows are drawn under it.
    correctSprite = Sprite::create("images/ui/feedback_green.png");
    wrongSprite = Sprite::create("images/ui/feedback_red.png");
    for (Sprite* glow : {correctSprite, wrongSprite}) {
        if (!glow) continue;
        glow->setPosition(centre);
        glow->setOpacity(0);
        addChild(glow, -1);
    }

    // The ring that shows the coin selected, hidden until then.
    selectedSprite = Sprite::create("images/ui/coin_selected.png");
    if (selectedSprite) {
        selectedSprite->setPosition(centre);
        selectedSprite->setOpacity(0);
        selectedSprite->setAnchorPoint(Vec2(0.52f, 0.5f));
        addChild(selectedSprite, -1);
    }

    // Fading the coin leaves its cloud and glows alone.
    setCascadeOpacityEnabled(false);
    return true;
}

void Coin::kill() {
    if (killed) return;
    killed = true;

    std::vector<SpriteFrame*> frames;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (int i = kCloudFirstFrame; i <= kCloudLastFrame; ++i) {
        if (SpriteFrame* frame = cache->getSpriteFrameByName(cloudFrameName(i))) frames.push_back(frame);
    }
    if (cloud) {
        Animation* animation = Animation::createWithSpriteFrames(frames, kCloudFrameDelay, 1);
        cloud->runAction(Sequence::create(DelayTime::create(0.2f), Animate::create(animation), nullptr));
        cloud->setVisible(true);
    }
    runAction(Sequence::create(DelayTime::create(0.2f), FadeTo::create(0.2f, 0), nullptr));
}

void Coin::shoot(const Vec2& impulse) {
    if (body) body->applyImpulse(impulse);
}

bool Coin::containsPoint(const Vec2& point, float factor) {
    return distanceToPoint(point, factor) <= getContentSize().width * 0.5f * factor;
}

void Coin::setPhysicsPosition(const Vec2&) {}

void Coin::initPhysics(float scale) {
    if (!body) {
        body = MyPhysicsBody::create();
        if (!body) return;
        setPhysicsBody(body);
    }
    PhysicsBodyParser::getInstance()->addShapesFromJsonToBody(*body, this, coinType, scale, scale, kCoinMaterial);
    // Masks live on the shapes, so they are set after every build.
    body->setDynamic(true);
    body->setCategoryBitmask(kCoinCategory);
    body->setCollisionBitmask(kCoinCollisionMask);
    body->setContactTestBitmask(kAllBits);
    body->setRotationEnable(true);
    body->setLinearDamping(kCoinLinearDamping);
    body->setAngularDamping(kCoinAngularDamping);
}

float Coin::distanceToPoint(const Vec2& point, float) {
    const Vec2 centre = convertToWorldSpace(Vec2(getContentSize().width * 0.5f, getContentSize().height * 0.5f));
    return point.distance(centre);
}

void Coin::setSelected(bool selected) {
    if (!selectedSprite) return;
    if (selected) {
        selectedSprite->stopAllActions();
        selectedSprite->runAction(FadeTo::create(0.15f, 255));
        return;
    }
    if (selectedSprite->getActionByTag(kSelectFadeOutTag)) return;
    Action* fadeOut = FadeTo::create(0.15f, 0);
    fadeOut->setTag(kSelectFadeOutTag);
    selectedSprite->runAction(fadeOut);
}

void Coin::animateCorrectMove() { flash(correctSprite); }

void Coin::animateWrongMove() { flash(wrongSprite); }

void Coin::reset(const Vec2& position, float scale) {
    setOpacity(255);
    if (cloud) cloud->setVisible(false);
    killed = false;
    setPosition(position);
    setScale(1.f);
    if (body) {
        body->resetForces();
        body->setVelocity(Vec2::ZERO);
    }
    stopAllActions();
    updatePhysics(scale);
    setColor(Color3B::WHITE);
}

bool Coin::isMoving() {
    if (!body) return false;
    const Vec2 v = body->getVelocity();
    // The truncated squared speed is above 10 exactly when the squared speed is 11 or more;
    // compared as a double, a huge or undefined speed cannot overflow an integer.
    const double squared = static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y;
    return squared >= 11.0;
}

void Coin::flash(Sprite* glow) {
    if (!glow) return;
    glow->stopAllActions();
    glow->runAction(Sequence::create(FadeIn::create(0.3f), DelayTime::create(0.2f), FadeOut::create(0.3f), nullptr));
}
