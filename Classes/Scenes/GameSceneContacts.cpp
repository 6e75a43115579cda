// GameScene: the contact rules of the coins against each other, the track, the obstacles, the
// magnet fields, the stars and the goal button. They run inside the physics steps of `tick`.
#include <cmath>
#include <cstdint>

#include "Constants.h"
#include "Items/Coin.h"
#include "Items/Hole.h"
#include "Items/Magnet.h"
#include "Items/Star.h"
#include "Items/Track.h"
#include "Scenes/GameScene.h"
#include "SoundManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Clock.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/scene/Layer.h"

using namespace engine;

namespace {

// Collision categories, compared for equality (never as bits).
constexpr int kCategoryCoin = 1;
constexpr int kCategoryWall = 2;
constexpr int kCategoryFallOff = 4;
constexpr int kCategoryBouncy = 8;
constexpr int kCategorySticky = 22;
constexpr int kCategorySlippery = 50;
constexpr int kCategoryStatic = 100;
constexpr int kCategoryField = 296;
constexpr int kCategoryStar = 598;
constexpr int kCategoryButton = 1298;

constexpr float kFallOffMinSpeed = 1.f;
constexpr float kSlipperyMinSpeed = 100.f;
constexpr double kStickyGap = 1.0;
constexpr double kSlipperyGap = 2.0;
constexpr double kCoinSoundGap = 1.0;
constexpr float kFallOffUndoDelay = 1.3f;

constexpr float kButtonFullSpeed = 1200.f;
constexpr float kButtonPressStrength = 0.3f;
constexpr float kButtonTravel = 0.175f;
constexpr float kButtonBumpTime = 0.1f;

constexpr float kSlipperyFactor = 2.4f;
constexpr float kStickyFactor = 0.2f;

/// The engaged marker an obstacle node carries in its user data: 1 while a coin is on it.
intptr_t markerOf(Node* node) {
    return node ? reinterpret_cast<intptr_t>(node->getUserData()) : 0;
}
void setMarker(Node* node, intptr_t value) {
    if (node) node->setUserData(reinterpret_cast<void*>(value));
}

/// The rate limits count whole seconds of the wall clock.
double nowSeconds() {
    return static_cast<double>(Clock::wallSeconds());
}

Node* nodeOf(PhysicsShape* shape) {
    return shape && shape->getBody() ? shape->getBody()->getNode() : nullptr;
}

/// The shape of category 1 and the other one; false when neither is a coin.
bool splitCoinPair(PhysicsContact& contact, PhysicsShape*& coin, PhysicsShape*& other) {
    PhysicsShape* a = contact.getShapeA();
    PhysicsShape* b = contact.getShapeB();
    if (a->getCategoryBitmask() == kCategoryCoin) {
        coin = a;
        other = b;
        return true;
    }
    if (b->getCategoryBitmask() == kCategoryCoin) {
        coin = b;
        other = a;
        return true;
    }
    return false;
}

Magnet* magnetOfField(PhysicsBody* field) {
    Node* node = field ? field->getNode() : nullptr;
    return node ? static_cast<Magnet*>(node->getUserData()) : nullptr;
}

}  // namespace

bool GameScene::onContactBegin(PhysicsContact& contact) {
    PhysicsShape* coinShape = nullptr;
    PhysicsShape* otherShape = nullptr;
    if (!splitCoinPair(contact, coinShape, otherShape)) {
        // Every pair the level makes holds a coin; a coin-less contact would restart the pass
        // segment at the shot coin.
        if (shotCoin) shotStart = gameLayer->convertToNodeSpace(screenCentreOf(shotCoin));
        return true;
    }
    PhysicsBody* coinBody = coinShape->getBody();
    PhysicsBody* otherBody = otherShape->getBody();
    Node* otherNode = nodeOf(otherShape);
    const int category = otherShape->getCategoryBitmask();
    const float speed = coinBody ? coinBody->getVelocity().length() : 0.f;

    switch (category) {
        case kCategoryCoin:
            // Coins collide with each other; the level remembers that they touched.
            coinsTouched = true;
            return true;
        case kCategoryWall: {
            // A killed coin passes through the walls on its way off the track.
            auto* coin = dynamic_cast<Coin*>(nodeOf(coinShape));
            return !(coin && coin->isKilled());
        }
        case kCategoryFallOff: {
            // The zone never blocks a coin.
            auto* coin = dynamic_cast<Coin*>(nodeOf(coinShape));
            if (speed > kFallOffMinSpeed && inputEnabled && coin) killCoin(coin);
            return false;
        }
        case kCategorySticky: {
            // Sticky ground slows the coin once per patch (unless the anti-sticky power-up is in force).
            const double now = nowSeconds();
            if (markerOf(otherNode) != 1 && lastStickyTime + kStickyGap <= now && !rebuildingPhysics) {
                handleStickyBody(coinBody);
                setMarker(otherNode, 1);
                SoundManager::getInstance()->playEffect(kSoundHitSticky);
                lastStickyTime = now;
            }
            return false;
        }
        case kCategorySlippery: {
            // Slippery ground speeds a fast coin once per patch (unless the anti-slip power-up is in force).
            const double now = nowSeconds();
            if (markerOf(otherNode) != 1 && lastSlipperyTime + kSlipperyGap <= now && !rebuildingPhysics &&
                speed > kSlipperyMinSpeed) {
                handleSlipperyBody(coinBody);
                setMarker(otherNode, 1);
                SoundManager::getInstance()->playEffect(kSoundWaterPaint);
                lastSlipperyTime = now;
            }
            return false;
        }
        case kCategoryField:
            // A magnet's field pulls the coin; the coin passes through the field.
            handleMagnetBody(otherBody, coinBody, true);
            return false;
        case kCategoryStar:
            // A star is collected; the coin passes through it.
            handleCollectBody(otherBody);
            return false;
        case kCategoryButton:
            // The goal button is solid, and a hit on it may win the level.
            handleBuzzerBody(coinBody);
            return true;
        default:
            // Bouncy and static items and the magnets' own bodies are solid.
            return true;
    }
}

void GameScene::onContactSeperate(PhysicsContact& contact) {
    PhysicsShape* coinShape = nullptr;
    PhysicsShape* otherShape = nullptr;
    if (!splitCoinPair(contact, coinShape, otherShape)) return;
    const int category = otherShape->getCategoryBitmask();
    Node* otherNode = nodeOf(otherShape);

    // The impact sound: at most one, and none while the view or the bodies are being changed.
    if (!pinching && !panning && !undoing && !rebuildingPhysics) {
        SoundManager* sound = SoundManager::getInstance();
        if (category == kCategoryBouncy) {
            sound->playEffect(kSoundBounce);
        } else if (category == kCategoryWall || category == kCategoryButton) {
            sound->playEffect(kSoundHitSide);
        } else if (category == kCategoryStatic) {
            const std::string name = otherNode ? otherNode->getName() : std::string();
            if (name == "can") {
                sound->playEffect(kSoundHitCan);
            } else if (name == "magnet") {
                sound->playEffect(kSoundHitMagnet);
            } else if (name == "paint_tube") {
                sound->playEffect(kSoundHitPaintTube);
            } else if (name == "testtube") {
                sound->playEffect(kSoundHitTestTube);
            }
        } else if (category == kCategoryCoin) {
            const double now = nowSeconds();
            if (lastHitCoinSoundTime + kCoinSoundGap <= now) {
                sound->playEffect(kSoundHitCoin);
                lastHitCoinSoundTime = now;
            }
        }
    }

    PhysicsBody* coinBody = coinShape->getBody();
    PhysicsBody* otherBody = otherShape->getBody();
    if (category == kCategoryField) handleMagnetBody(otherBody, coinBody, false);
    if (category == kCategorySlippery || category == kCategorySticky) setMarker(otherNode, 0);
}

void GameScene::onContactPostSolve(PhysicsContact&, const PhysicsContactPostSolve&) {}

void GameScene::handleBuzzerBody(PhysicsBody*& body) {
    if (!hole || !body) return;
    const Vec2 velocity = body->getVelocity();
    const float strength = std::fmin(std::fabs(velocity.y / kButtonFullSpeed), 1.f);
    // A bump in progress ignores weak hits, but a scoring strike is never lost to it: it
    // scores 0.1 s later, or is kept as the pending hit, without a bump of its own.
    if (hole->getActionByTag(kButtonBumpTag)) {
        if (strength <= kButtonPressStrength) return;
        if (passed) {
            hole->runAction(Sequence::create(DelayTime::create(kButtonBumpTime),
                                             CallFunc::create([this] { didScore(); }), nullptr));
        } else {
            buttonHitPending = true;
        }
        return;
    }
    // The button bumps up by the strength of the hit and back to where it rests.
    const Vec2 restPosition = hole->getPosition();
    auto* bump =
        MoveBy::create(kButtonBumpTime, Vec2(0.f, hole->getContentSize().height * strength * kButtonTravel));
    auto* back = MoveTo::create(kButtonBumpTime, restPosition);
    Action* sequence = nullptr;
    if (strength > kButtonPressStrength && passed) {
        // The level is scored 0.1 s after the hit.
        sequence = Sequence::create(bump, CallFunc::create([this] { didScore(); }), back, nullptr);
    } else {
        // A hard hit before the pass is decided when the coins rest.
        if (strength > kButtonPressStrength) buttonHitPending = true;
        sequence = Sequence::create(bump, back, nullptr);
    }
    sequence->setTag(kButtonBumpTag);
    hole->runAction(sequence);
}

void GameScene::handleCollectBody(PhysicsBody*& body) {
    auto* star = body ? dynamic_cast<Star*>(body->getNode()) : nullptr;
    if (!star || star->getIsCollected()) return;
    star->collect();
    ++starsCollected;
    if (!rebuildingPhysics) SoundManager::getInstance()->playEffect(kSoundStarCollect);
}

void GameScene::handleMagnetBody(PhysicsBody*& field, PhysicsBody*& coin, bool attract) {
    // With the shield on, fields never pull.
    if (magnetShield) {
        if (Magnet* magnet = magnetOfField(field)) magnet->resetAttracting();
        return;
    }
    // The field's magnet pulls the coin (or lets it go).
    Magnet* magnet = magnetOfField(field);
    auto* coinNode = coin ? dynamic_cast<Coin*>(coin->getNode()) : nullptr;
    if (!magnet || !coinNode) return;
    if (attract) {
        if (magnet->addAttracting(coinNode) && !pinching && !panning && !undoing && !rebuildingPhysics) {
            SoundManager::getInstance()->playEffect(kSoundMagnetAttract);
        }
        return;
    }
    coin->resetForces();
    SoundManager::getInstance()->stopEffect(kSoundMagnetAttract);
    magnet->removeAttracting(coinNode);
}

void GameScene::handleSlipperyBody(PhysicsBody*& body) {
    if (!antiSlip && body) body->setVelocity(body->getVelocity() * kSlipperyFactor);
}

void GameScene::handleStickyBody(PhysicsBody*& body) {
    if (!antiSticky && body) body->setVelocity(body->getVelocity() * kStickyFactor);
}

void GameScene::didFinishUpdatePhysics() {
    rebuildingPhysics = false;
}

void GameScene::killCoin(Coin* coin) {
    // The coin falls off: no more play for it, the poof, and it sinks behind the track.
    fellOff = true;
    coin->kill();
    SoundManager::getInstance()->playEffect(kSoundPoof);
    if (track) coin->setLocalZOrder(track->getLocalZOrder() - 1);
    // No further kill and no touch until the undo has finished.
    inputEnabled = false;
    // The move still counts.
    scheduleUndo(kFallOffUndoDelay);
}
