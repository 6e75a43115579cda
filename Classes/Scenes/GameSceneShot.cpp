// GameScene: the per-frame shot loop, the pass-between test, the verdict, the intro, the zoom
// with its rebuild of the bodies, the depth order and the camera.
#include <algorithm>
#include <cmath>

#include "GameManager.h"
#include "Helpers/BackgroundLayer.h"
#include "Helpers/GameUtils.h"
#include "Helpers/Physics/PhysicsBodySprite.h"
#include "Items/Coin.h"
#include "Items/Hole.h"
#include "Items/Track.h"
#include "Scenes/GameScene.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"

using namespace engine;

namespace {

constexpr int kPhysicsStepsPerFrame = 3;
constexpr float kIntroDelay = 0.5f;
constexpr float kTutorialIntroDelay = 1.f;
constexpr float kZoomDuration = 0.5f;
constexpr float kRebuildQuietTime = 0.5f;
constexpr float kWrongShotUndoDelay = 0.8f;
/// Coins that moved no more than this (screen points) over the window count as at rest, and
/// no shot runs longer than the bound (s). Both lie far outside what a free coin does: its
/// damping stops it within a point of where its speed falls under the rest limit.
constexpr float kStillDistance = 1.f;
constexpr float kStillWindow = 1.5f;
constexpr float kSettleBound = 20.f;
/// Per-frame share of the remaining offset the camera covers while following a shot.
constexpr float kCameraFollowFactor = 0.07f;
constexpr float kMaxZoom = 1.2f;
/// The camera's central rectangle, as fractions of the visible size.
constexpr float kFollowMargin = 0.2f;
constexpr float kFollowExtent = 0.6f;
/// Flat items lie under everything that stands on the track.
constexpr int kFlatItemZOrder = 100;

/// A y of the game layer as the whole number the depth ordering takes (truncated). The level
/// file keeps positions near the track; a y beyond what an int holds (or not a number) is
/// clamped rather than converted, since that conversion is undefined.
int depthRowOf(float y) {
    if (std::isnan(y)) return 0;
    constexpr float kLimit = 1.0e9f;
    return static_cast<int>(std::max(-kLimit, std::min(y, kLimit)));
}

constexpr int kTutorialTagMissed = 1004;
constexpr int kTutorialTagPassed = 1005;
constexpr float kTutorialFade = 0.15f;

/// True when segment p1–p2 crosses segment q1–q2 (end points included); parallel segments and
/// segments of zero length never cross.
bool segmentsIntersect(const Vec2& p1, const Vec2& p2, const Vec2& q1, const Vec2& q2) {
    const double rx = p2.x - p1.x, ry = p2.y - p1.y;
    const double sx = q2.x - q1.x, sy = q2.y - q1.y;
    const double denominator = rx * sy - ry * sx;
    if (denominator == 0.0) return false;
    const double qpx = q1.x - p1.x, qpy = q1.y - p1.y;
    const double t = (qpx * sy - qpy * sx) / denominator;
    const double u = (qpx * ry - qpy * rx) / denominator;
    return t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0;
}

/// The point (width, height / 2) of `coin`, the middle of its right edge, turned
/// counter-clockwise by `angle` radians about the coin's centre, in the coin's own space.
Vec2 gatePointLocal(const Coin* coin, float angle) {
    const Size& size = coin->getContentSize();
    const Vec2 centre(size.width * 0.5f, size.height * 0.5f);
    const Vec2 edge(size.width * 0.5f, 0.f);
    const float c = std::cos(angle), s = std::sin(angle);
    return centre + Vec2(edge.x * c - edge.y * s, edge.x * s + edge.y * c);
}

void showTutorialText(Label* label, int tag, const char* text) {
    label->setTag(tag);
    label->setString(text);
    label->runAction(FadeTo::create(kTutorialFade, 255));
}

}  // namespace

void GameScene::tick(float dt) {
    // Nothing moves while the level is paused.
    if (paused) return;
    // Only magnets work here.
    for (PhysicsBodySprite* item : items) item->tick(dt);
    // The backdrop zooms with the game layer, less far.
    const float s = gameLayer ? gameLayer->getScale() : 1.f;
    if (backdrop) backdrop->setScale(1.55f - (1.f - s / kMaxZoom) * 0.55f);
    // Without coins there is nothing to play.
    if (coins.empty()) return;
    // Three physics steps of a third of the frame; the contact handlers run inside them.
    PhysicsWorld* physics = physicsWorld();
    if (physics && dt > 0.f) {
        for (int i = 0; i < kPhysicsStepsPerFrame; ++i) physics->step(dt / kPhysicsStepsPerFrame);
    }
    // The shot coin's depth follows its height on the track; then the pass-between test.
    if (shotCoin) updateCoinsZOrders();
    if (shotCoin && !passed) testPass();

    const Vec2 centre(visibleSize.width * 0.5f, visibleSize.height * 0.5f);
    // No verdict and no camera step while the player pans.
    if (panning) {
        if (!pinching) cameraNode->setPosition(gameLayer->convertToNodeSpace(centre));
        return;
    }
    // The camera's target: the shot coin while the coins move, the coins' centre while zooming,
    // else the camera marker.
    Vec2 target = centre;
    if (shotCoin && !coinsSettled(dt)) {
        // It follows the shot coin only as far as the coin leaves its frame.
        target = screenCentreOf(shotCoin);
        if (!cameraFollows(target)) return;
    } else if (shotCoin) {
        // Every coin rests: the verdict on the shot.
        decideShot();
    } else if (zooming) {
        // The intro's zoom keeps the coins centred.
        target = getCenterCoinPoint();
    } else {
        // After an undo the level is ready once the coins have come to rest.
        if (!ready && !undoing && coinsSettled(dt)) ready = true;
        // While pinching the marker keeps the point the pinch began on.
        if (!pinching) cameraNode->setPosition(gameLayer->convertToNodeSpace(centre));
        target = screenCentreOf(cameraNode);
    }
    moveCamera(target);
}

void GameScene::testPass() {
    Coin* a = nullptr;
    Coin* b = nullptr;
    for (Coin* coin : coins) {
        if (coin == shotCoin) continue;
        if (!a) {
            a = coin;
        } else if (!b) {
            b = coin;
        }
    }
    if (!a || !b) return;

    // Everything in game-layer points, the space of shotStart, so a moving camera changes nothing.
    const Vec2 p = gameLayer->convertToNodeSpace(screenCentreOf(shotCoin));
    const float angleA = GameUtils::getAngleBetweenVec(a->getPosition(), b->getPosition());
    const float angleB = GameUtils::getAngleBetweenVec(b->getPosition(), a->getPosition());
    const Vec2 gateA = gameLayer->convertToNodeSpace(a->convertToWorldSpace(gatePointLocal(a, angleA)));
    const Vec2 gateB = gameLayer->convertToNodeSpace(b->convertToWorldSpace(gatePointLocal(b, angleB)));
    passed = segmentsIntersect(shotStart, p, gateA, gateB);
}

bool GameScene::cameraFollows(const Vec2& target) {
    if (cameraLatched) return true;
    const float left = visibleSize.width * kFollowMargin;
    const float bottom = visibleSize.height * kFollowMargin;
    const float right = left + visibleSize.width * kFollowExtent;
    const float top = bottom + visibleSize.height * kFollowExtent;
    if (target.x >= left && target.x <= right && target.y >= bottom && target.y <= top) return false;

    Vec2 v = shotCoin->getPhysicsBody() ? shotCoin->getPhysicsBody()->getVelocity() : Vec2::ZERO;
    const float speed = v.length();
    v = speed > 0.f ? v * (1.f / speed) : Vec2::ZERO;
    const bool backOnX = (target.x < left && v.x >= 0.f) || (target.x > right && v.x <= 0.f) ||
                         (target.x > left && target.x < right);
    const bool backOnY = (target.y < bottom && v.y >= 0.f) || (target.y > top && v.y <= 0.f) ||
                         (target.y > bottom && target.y < top);
    if (backOnX && backOnY) return false;
    cameraLatched = true;
    return true;
}

void GameScene::moveCamera(const Vec2& target) {
    const Vec2 offset = Vec2(visibleSize.width * 0.5f, visibleSize.height * 0.5f) - target;
    if (offset.length() <= 1.f) return;
    const float k = (pinching || zooming) ? 1.f : kCameraFollowFactor;
    gameLayer->setPosition(gameLayer->getPosition() + offset * k);
}

void GameScene::decideShot() {
    const bool tutorial = GameManager::getInstance()->getGameMode() == GameModeTutorial;
    if (passed) {
        shotCoin->animateCorrectMove();
        // The button was struck during this shot before the gate was crossed.
        if (buttonHitPending) didScore();
        if (tutorial && tutorialLabel && tutorialLabel->getTag() <= kTutorialTagMissed) {
            showTutorialText(tutorialLabel, kTutorialTagPassed,
                             "NICE! NOW REACH FOR THE BUTTON AND SHOOT IT AS HARD AS YOU CAN.");
        }
    } else {
        buttonHitPending = false;
        shotCoin->animateWrongMove();
        scheduleUndo(kWrongShotUndoDelay);
        inputEnabled = false;
        if (tutorial && tutorialLabel && tutorialLabel->getTag() < kTutorialTagMissed) {
            showTutorialText(tutorialLabel, kTutorialTagMissed,
                             "AW, REMEMBER TO SHOOT BETWEEN THE OTHER TWO COINS");
        }
    }
    shotCoin = nullptr;
    ready = true;
    cameraLatched = false;
}

void GameScene::startAnimation() {
    if (loadingLabel) loadingLabel->runAction(FadeOut::create(0.2f));
    gameLayer->runAction(FadeIn::create(0.3f));
    const bool tutorial = GameManager::getInstance()->getGameMode() == GameModeTutorial;
    runAction(Sequence::create(DelayTime::create(tutorial ? kTutorialIntroDelay : kIntroDelay),
                               CallFunc::create([this] { didWaitForIntro(); }), nullptr));
}

void GameScene::didWaitForIntro() {
    zooming = true;
    zoom(1.f, true);
}

void GameScene::zoom(float scale, bool animated) {
    if (animated) {
        gameLayer->runAction(
            Sequence::create(EaseCubicActionInOut::create(ScaleTo::create(kZoomDuration, scale)),
                             CallFunc::create([this] { didZoom(); }), nullptr));
        return;
    }
    // The bodies stay cleared until the caller rebuilds them.
    if (track && track->hasPhysics()) clearPhysicsObjects();
    gameLayer->setScale(scale);
}

void GameScene::didZoom() {
    updatePhysicsObjects(true);
    updateZOrders();
    zooming = false;
    ready = true;
}

void GameScene::updatePhysicsObjects(bool force) {
    if (gameLayer->getScale() == physicsScale && !force) return;
    // The bodies are rebuilt at the layer's scale; the level takes no shot until the quiet
    // period after the rebuild is over.
    rebuildingPhysics = true;
    const float s = gameLayer->getScale();
    if (track) track->updatePhysics(s);
    if (hole) hole->updatePhysics(s);
    for (Coin* coin : coins) coin->updatePhysics(s);
    for (PhysicsBodySprite* item : items) item->updatePhysics(s);
    physicsScale = s;
    runAction(Sequence::create(DelayTime::create(kRebuildQuietTime),
                               CallFunc::create([this] { didFinishUpdatePhysics(); }), nullptr));
}

void GameScene::clearPhysicsObjects() {
    rebuildingPhysics = true;
    if (track) track->clearPhysics();
    if (hole) hole->clearPhysics();
    for (Coin* coin : coins) coin->clearPhysics();
    for (PhysicsBodySprite* item : items) item->clearPhysics();
}

void GameScene::updateZOrders() {
    updateCoinsZOrders();
    for (PhysicsBodySprite* item : items) {
        const int type = item->getType();
        if (type == PhysicsBodySprite::kTypeSticky || type == PhysicsBodySprite::kTypeSlippery) {
            item->setLocalZOrder(kFlatItemZOrder);
        } else {
            item->setLocalZOrder(getZOrderForYPosition(depthRowOf(item->getYPositionForZOrder())));
        }
    }
}

void GameScene::updateCoinsZOrders() {
    for (Coin* coin : coins) {
        if (coin->isKilled()) continue;
        coin->setLocalZOrder(getZOrderForYPosition(depthRowOf(coin->getPosition().y)));
    }
}

int GameScene::getZOrderForYPosition(int y) {
    const float height = track ? track->getContentSize().height : 0.f;
    if (height <= 0.f) return 700;
    const float r = std::min(static_cast<float>(y) / height, 1.f);
    // At least 200 (r is capped at 1); far below the track the order stays an int.
    return static_cast<int>(std::min((1.f - r) * 500.f + 200.f, 1.0e9f));
}

bool GameScene::getCoinsAreMoving() {
    return std::any_of(coins.begin(), coins.end(), [](Coin* coin) { return coin->isMoving(); });
}

void GameScene::startSettling() {
    settleTime = 0.f;
    stillTime = 0.f;
    stillPositions.clear();
}

bool GameScene::coinsSettled(float dt) {
    settleTime += dt;
    if (!getCoinsAreMoving() || settleTime >= kSettleBound) return true;
    const float scale = gameLayer ? gameLayer->getScale() : 1.f;
    bool strayed = stillPositions.size() != coins.size();
    for (size_t i = 0; i < coins.size() && !strayed; ++i) {
        strayed = coins[i]->getPosition().distance(stillPositions[i]) * scale > kStillDistance;
    }
    if (strayed) {
        stillPositions.clear();
        for (Coin* coin : coins) stillPositions.push_back(coin->getPosition());
        stillTime = 0.f;
        return false;
    }
    stillTime += dt;
    return stillTime >= kStillWindow;
}

bool GameScene::getCoinsAreVisisble() {
    for (Coin* coin : coins) {
        const Vec2 p = screenCentreOf(coin);
        if (p.x < 0.f || p.y < 0.f || p.x > visibleSize.width || p.y > visibleSize.height) return false;
    }
    return true;
}

Vec2 GameScene::getCenterCoinPoint() {
    if (coins.empty()) return Vec2(visibleSize.width * 0.5f, visibleSize.height * 0.5f);
    Vec2 sum = Vec2::ZERO;
    for (Coin* coin : coins) sum = sum + screenCentreOf(coin);
    return sum * (1.f / static_cast<float>(coins.size()));
}

Vec2 GameScene::screenCentreOf(const Node* node) const {
    const Size& size = node->getContentSize();
    return node->convertToWorldSpace(Vec2(size.width * 0.5f, size.height * 0.5f));
}
