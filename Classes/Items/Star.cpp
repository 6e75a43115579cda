#include "Items/Star.h"

#include "Helpers/Physics/MyPhysicsBody.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/physics/PhysicsShapeCircle.h"

using namespace engine;

namespace {

const PhysicsMaterial kStarMaterial(0.f, 0.f, 0.f);
constexpr int kStarCategory = 598;
constexpr int kStarCollisionMask = 1;
constexpr int kAllBits = -1;
constexpr float kStarLinearDamping = 2.8f;
constexpr float kStarAngularDamping = 2.5f;
constexpr float kStarRadiusFactor = 0.4f;

}  // namespace

Star* Star::create(int points) {
    return build<Star>([&](Star* star) { return star->initWithPoints(points); });
}

Star::~Star() = default;

void Star::setPosition(const Vec2& position) {
    PhysicsBodySprite::setPosition(position);
    setPhysicsPosition(Vec2::ZERO);
}

void Star::clearPhysics() {
    if (body) body->removeAllShapes();
}

void Star::updatePhysics(float scale) {
    // Once collected, the star has no further use for shapes, so a zoom change leaves the body as
    // it is.
    if (isCollected) return;
    clearPhysics();
    initPhysics(scale);
}

int Star::getType() { return kTypeCollect; }

bool Star::initWithPoints(int) {
    // The star's picture and its round body.
    if (!initWithFile("images/items/star/img_star.png")) return false;
    // 2.
    initPhysics(1.f);
    // The stripes turn under the star.
    stripes = Sprite::create("images/items/star/img_star_stripes.png");
    // The stripes are optional: without their picture the star still works, which is why collect
    // checks the pointer too.
    if (stripes) {
        stripes->setPosition(Vec2(getContentSize().width * 0.5f, getContentSize().height * 0.5f));
        addChild(stripes, -1);
        stripes->runAction(RepeatForever::create(RotateBy::create(1.5f, 360.f)));
    }
    // It fades as a whole.
    setCascadeOpacityEnabled(true);
    // Relative moves: the star bobs between where the scene puts it and 10 points above.
    auto* bob = Sequence::create(MoveBy::create(0.5f, Vec2(0.f, 10.f)), MoveBy::create(0.5f, Vec2(0.f, -10.f)), nullptr);
    // The two moves cancel out, so repeating them does not make the star drift.
    runAction(RepeatForever::create(EaseInOut::create(bob, 0.5f)));
    return true;
}

void Star::setPhysicsPosition(const Vec2&) {}

void Star::collect() {
    // A star is collected once.
    if (isCollected) return;
    // Inside a physics step the engine takes the body out right after the step.
    if (body) body->removeFromWorld();
    // It flies up, grows and fades.
    isCollected = true;
    // 4.
    runAction(EaseOut::create(FadeTo::create(0.4f, 0), 0.7f));
    // Growth and lift last 0.5 s and the fade 0.4 s, so the star is fully transparent before it
    // stops moving. The node itself stays in the scene.
    runAction(EaseOut::create(ScaleTo::create(0.5f, 3.f), 0.7f));
    runAction(EaseOut::create(MoveBy::create(0.5f, Vec2(0.f, 100.f)), 0.7f));
    if (stripes) stripes->runAction(FadeTo::create(0.4f, 0));
}

void Star::initPhysics(float scale) {
    if (!body) {
        body = MyPhysicsBody::create();
        if (!body) return;
        setPhysicsBody(body);
    }
    // The radius follows the zoom: a picture 50 points wide at scale 2 gives 50 × 0.4 × 2 = 40.
    body->addShape(PhysicsShapeCircle::create(getContentSize().width * kStarRadiusFactor * scale, kStarMaterial));
    body->setDynamic(false);
    body->setCategoryBitmask(kStarCategory);
    body->setCollisionBitmask(kStarCollisionMask);
    body->setContactTestBitmask(kAllBits);
    body->setRotationEnable(false);
    body->setLinearDamping(kStarLinearDamping);
    body->setAngularDamping(kStarAngularDamping);
}
