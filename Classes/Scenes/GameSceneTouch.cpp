// GameScene: the all-at-once touch handlers: selecting and aiming a coin, the shot, panning
// and pinching the view.
#include <algorithm>
#include <cstdio>

#include "Constants.h"
#include "GameManager.h"
#include "Helpers/GameUtils.h"
#include "Helpers/Physics/MyPhysicsBody.h"
#include "Items/Coin.h"
#include "Scenes/GameScene.h"
#include "SoundManager.h"
#include "engine/actions/ActionInterval.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// A pull up to this share of the coin's size is a dead zone: letting go there makes no shot.
// kPullRange comes on top, in screen points, so a coin 100 points wide has minPull 40 and maxPull
// 190.
constexpr float kMinPullFactor = 0.4f;
constexpr float kPullRange = 150.f;
constexpr float kShotSpeedPerPull = 25.f;
// Zoom gained per point the fingers move apart: 60 points add 0.3.
constexpr float kPinchRate = 0.005f;
constexpr float kMinZoom = 0.3f;
constexpr float kMaxZoom = 1.2f;
constexpr int kArrowLastFrame = 39;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kFade = 0.15f;
constexpr float kRetryBubbleFade = 0.5f;

// The label's tag holds the tutorial's step. The values must keep rising, because steps are also
// compared with < and >=, and 1004 is defined again beside the shot loop, where it has to stay the
// same.
constexpr int kTutorialTagStart = 1000;
constexpr int kTutorialTagAimed = 1001;
constexpr int kTutorialTagShoot = 1002;
constexpr int kTutorialTagShot = 1003;
constexpr int kTutorialTagMissed = 1004;

/// The unit vector of `v`, or zero for a zero vector.
Vec2 normalised(const Vec2& v) {
    const float length = v.length();
    return length > 0.f ? v * (1.f / length) : Vec2::ZERO;
}

bool inTutorial() {
    return GameManager::getInstance()->getGameMode() == GameModeTutorial;
}

}  // namespace

// Picks one of three gestures: two fingers pinch, one finger on a coin aims, one finger elsewhere
// pans. The chosen flag steers onTouchesMoved and lasts until onTouchesEnded clears it.
void GameScene::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    // The count is kept even while touches are ignored.
    touchCount += static_cast<int>(touches.size());
    // Nothing is selected, aimed or shot while an undo or a retry runs: the shot would take
    // the record the undo is about to restore.
    if (!inputEnabled || zooming || paused || undoing || touches.empty()) return;

    // Two fingers down while the level is ready: a pinch begins.
    if (touchCount == 2 && ready) {
        panning = false;
        aiming = false;
        pinching = true;
        // The aim, if any, ends here: its arrow must not stay up through the pinch.
        if (arrow) arrow->setVisible(false);
        if (selectedCoin) selectedCoin->setSelected(false);
        selectedCoin = nullptr;
        // The bodies stay away for the whole pinch, while the scale changes with each move;
        // onTouchesEnded rebuilds them once, at the final zoom.
        clearPhysicsObjects();
        return;
    }

    // One finger: the coin under it is selected and aimed, else the view is panned.
    if (touchCount != 1 || pinching || shotCoin) return;
    const Vec2 p = touches[0]->getLocation();
    selectedCoin = nullptr;
    // Starts above any distance on the screen, so the first coin that contains the point is taken.
    float best = 1e8f;
    // The nearest coin under the finger wins; on equal distances the earlier one stays.
    for (Coin* coin : coins) {
        const float d = coin->distanceToPoint(p, 1.f);
        if (best > d && coin->containsPoint(p, 1.f)) {
            if (retryBubble && retryBubble->getOpacity() != 0)
                retryBubble->runAction(FadeOut::create(kRetryBubbleFade));
            best = d;
            aiming = true;
            touchStart = p;
            selectedCoin = coin;
        }
    }
    if (!selectedCoin) {
        panning = true;
        // Keeps the gap between layer and finger, so the layer doesn't jump to the finger. With
        // the layer at (100, 50) and the finger at (300, 200) the offset is (-200, -150); a finger
        // moved to (320, 200) puts the layer at (120, 50).
        panOffset = gameLayer->getPosition() - p;
        return;
    }
    selectedCoin->setSelected(true);
    if (inTutorial() && tutorialLabel && tutorialLabel->getTag() >= kTutorialTagMissed) {
        // A fade-in still running would work against the fade-out started next.
        tutorialLabel->stopAllActions();
        tutorialLabel->runAction(FadeTo::create(kFade, 0));
    }
}

// Carries on the gesture chosen in onTouchesBegan. Aiming only updates the arrow, the sound and
// the tutorial text; the shot itself is worked out afresh when the finger lifts.
void GameScene::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
    if (!inputEnabled || zooming || paused || undoing || touches.empty()) return;

    if (aiming && selectedCoin) {
        // The arrow turns and stretches with the pull.
        const Vec2 p = touches[0]->getLocation();
        const Vec2 q = screenCentreOf(selectedCoin);
        // The direction runs from the coin's centre to the finger, but the pull's length is
        // measured from where the finger came down. Touching a coin near its edge therefore starts
        // with no pull.
        const Vec2 dir = normalised(p - q);
        // While aiming the sizes come from the coin's width.
        const float minPull = selectedCoin->getContentSize().width * kMinPullFactor;
        const float maxPull = minPull + kPullRange;
        const float pull = std::min(p.distance(touchStart), maxPull);
        if (pull > minPull) {
            // The stretch sound plays once per upward crossing of its threshold.
            const float threshold = maxPull - (maxPull - minPull) / 1.5f;
            // The threshold lies 100 points below maxPull, at 90 for a coin 100 wide. The flag
            // keeps a finger held beyond it from replaying the sound with every move.
            if (pull > threshold && stretchRearm) {
                stretchRearm = false;
                SoundManager::getInstance()->playEffect(kSoundArrowStretch);
            } else if (pull < threshold && !stretchRearm) {
                stretchRearm = true;
            }
            if (arrow) {
                arrow->setVisible(true);
                arrow->setPosition(selectedCoin->getPosition() + dir * minPull - Vec2(3.f, 0.f));
                const float ratio = pull / maxPull;
                // The first term makes up for a small zoom and reaches 0 at kMaxZoom. At zoom 1, a
                // pull of 95 out of 190 gives ratio 0.5 and an arrow scale of 0.7.
                arrow->setScale((1.2f - gameLayer->getScale()) + ratio);
                // Ratio 0.5 gives 19.5, cut to frame 19 and the name "img_arrow_00019". The lowest
                // frames don't show, since the arrow needs a pull above minPull: for a coin 100
                // wide it starts at frame 8.
                const int frame =
                    std::max(0, std::min(static_cast<int>(ratio * kArrowLastFrame), kArrowLastFrame));
                char frameName[32];
                std::snprintf(frameName, sizeof(frameName), "img_arrow_000%02d", frame);
                arrow->setSpriteFrame(frameName);
                const float theta = GameUtils::getAngleBetweenVec(p, q);
                arrow->setRotation((180.f - theta * kRadiansToDegrees) - 90.f);
            }
            selectedCoin->setSelected(false);
            if (inTutorial() && tutorialLabel) {
                if (tutorialLabel->getTag() == kTutorialTagStart) {
                    tutorialLabel->setTag(kTutorialTagAimed);
                    tutorialLabel->runAction(FadeTo::create(kFade, 0));
                } else if (tutorialLabel->getTag() == kTutorialTagAimed && tutorialLabel->getOpacity() == 0) {
                    tutorialLabel->setTag(kTutorialTagShoot);
                    tutorialLabel->setString("GREAT! NOW SHOOT IT BETWEEN THE OTHER TWO COINS.");
                    tutorialLabel->runAction(FadeTo::create(kFade, 255));
                }
            }
        } else {
            // A pull too short to shoot: the coin shows selected, without the arrow.
            selectedCoin->setSelected(true);
            if (arrow) arrow->setVisible(false);
        }
        return;
    }

    if (panning) {
        const Vec2 p = touches[0]->getLocation();
        Vec2 position = p + panOffset;
        const Size& content = gameLayer->getContentSize();
        const float s = gameLayer->getScale();
        // The vertical lower bound is not scaled by the zoom.
        const Vec2 lower(-0.9f * content.width * s - visibleSize.width,
                         -0.9f * content.height - visibleSize.height);
        // The layer's position stops at 80% of the visible size to the right and upwards, so the
        // level can't be dragged out of reach.
        const Vec2 upper(0.8f * visibleSize.width, 0.8f * visibleSize.height);
        position.x = std::max(lower.x, std::min(position.x, upper.x));
        position.y = std::max(lower.y, std::min(position.y, upper.y));
        gameLayer->setPosition(position);
        return;
    }

    if (pinching && touchCount == 2 && ready) {
        for (size_t i = 0; i < touches.size(); ++i) {
            const Vec2 point = touches[i]->getLocation();
            // A distance needs both fingers in the same event; an event with a single touch
            // changes no zoom.
            if (i == 0) {
                lastTouchLocation = point;
                continue;
            }
            const float distance = lastTouchLocation.distance(point);
            // The first distance of a pinch only sets the baseline, so the zoom doesn't jump when
            // the fingers land. A negative value means that none has been measured yet.
            if (lastPinchDistance < 0.f) lastPinchDistance = distance;
            const float scale = std::max(
                kMinZoom,
                std::min(gameLayer->getScale() + (distance - lastPinchDistance) * kPinchRate, kMaxZoom));
            zoom(scale, false);
            lastPinchDistance = distance;
        }
    }
}

// Closes the gesture. A lifted finger can end a pinch, but a shot and the full reset wait until
// the last finger is up.
void GameScene::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
    // 1.
    touchCount -= static_cast<int>(touches.size());
    // Touches are ignored now, but the gesture still ends with the last finger: a pinch left
    // open would keep the bodies removed and refuse every later touch.
    if (!inputEnabled || zooming || paused || undoing) {
        if (touchCount <= 0) {
            // Forced, because a pinch may end at the zoom it began with, and without the force the
            // rebuild would then be skipped and the bodies would stay removed.
            if (pinching) updatePhysicsObjects(true);
            if (arrow) arrow->setVisible(false);
            selectedCoin = nullptr;
            for (Coin* coin : coins) coin->setSelected(false);
            touchCount = 0;
            pinching = false;
            aiming = false;
            panning = false;
            lastTouchLocation = Vec2(-1.f, -1.f);
            lastPinchDistance = -1.f;
        }
        return;
    }

    // The pinch ends when a finger lifts: the bodies come back at the new zoom.
    if (touchCount <= 1 && ready && pinching) {
        // The finger still down does nothing more: the pinch cleared aiming and panning when it
        // began, so lifting that finger can't shoot.
        pinching = false;
        ready = true;
        updatePhysicsObjects(true);
    }
    // Nothing more while a finger is still down.
    if (touchCount > 0) return;

    // The last finger lifts off an aimed coin: the shot, or the coin put back after a short pull.
    if (aiming && selectedCoin && !touches.empty()) {
        const Vec2 p = touches[0]->getLocation();
        if (arrow) arrow->setVisible(false);
        const Vec2 q = screenCentreOf(selectedCoin);
        // The pass segment starts at the coin, kept in the game layer's space.
        shotStart = gameLayer->convertToNodeSpace(q);
        aimCentre = q;
        const Vec2 dir = normalised(p - q);
        // For the shot the sizes come from the coin's height.
        const float minPull = selectedCoin->getContentSize().height * kMinPullFactor;
        const float maxPull = minPull + kPullRange;
        const float pull = std::min(p.distance(touchStart), maxPull);
        if (pull > minPull) {
            const float ratio = pull / maxPull;
            const float mass = selectedCoin->getBody() ? selectedCoin->getBody()->getMass() : 0.f;
            // The minus sign sends the coin away from the finger, like a slingshot. With a height
            // of 100 and a pull of 95 the ratio is 0.5, giving 0.5 * 150 * 25 = 1875, times zoom
            // and mass. The mass factor makes the launch speed independent of the coin's weight;
            // without a body the impulse is zero, yet the move still counts.
            const Vec2 impulse =
                dir * (-(ratio * kPullRange) * kShotSpeedPerPull * gameLayer->getScale() * mass);
            SoundManager::getInstance()->stopEffect(kSoundArrowStretch);
            SoundManager::getInstance()->playEffect(kSoundCoinSlide);
            selectedCoin->shoot(impulse);
            passed = false;
            selectedCoin->setSelected(false);
            // From here tick tests the pass and waits for the coins to rest, and onTouchesBegan
            // selects no coin until decideShot or an undo clears this.
            shotCoin = selectedCoin;
            selectedCoin = nullptr;
            // Also keeps a second finger from starting a pinch, which would remove the bodies in
            // the middle of the shot.
            ready = false;
            // Without this reset, time left over from the last wait would count towards this
            // shot's bound and could end it early.
            startSettling();

            // The undo records, taken before the coin has moved.
            CoinsPosition record;
            // The order matters: didAnimUndo gives coin1 to coin3 back to the coins by index.
            if (coins.size() > 0) record.coin1 = coins[0]->getPosition();
            if (coins.size() > 1) record.coin2 = coins[1]->getPosition();
            if (coins.size() > 2) record.coin3 = coins[2]->getPosition();
            coinsHistory.push_back(record);
            GamePosition view;
            view.position = gameLayer->getPosition();
            view.scale = gameLayer->getScale();
            // Both histories grow together, since an undo takes one entry from each. The view is
            // saved before the camera starts to follow the coin.
            gameHistory.push_back(view);

            // Missed shots count too, and the undo doesn't take the move back, so each one lowers
            // the final score by 1000 until the minimum is reached.
            ++moves;
            if (movesLabel) {
                char text[16];
                std::snprintf(text, sizeof(text), "%i", moves);
                movesLabel->setString(text);
            }
            if (inTutorial() && tutorialLabel && tutorialLabel->getTag() == kTutorialTagShoot) {
                tutorialLabel->setTag(kTutorialTagShot);
                tutorialLabel->runAction(FadeTo::create(kFade, 0));
            }
        } else {
            // Let go inside the dead zone: no move is counted and nothing is recorded for undo.
            SoundManager::getInstance()->playEffect(kSoundArrowRelease);
            selectedCoin->setSelected(false);
            selectedCoin = nullptr;
            ready = true;
        }
    }

    // Every gesture ends with the last finger.
    for (Coin* coin : coins) coin->setSelected(false);
    // Set outright rather than trusted to the subtraction, so a count that has slipped below zero
    // can't spoil the next gesture.
    touchCount = 0;
    pinching = false;
    aiming = false;
    panning = false;
    lastTouchLocation = Vec2(-1.f, -1.f);
    lastPinchDistance = -1.f;
}

// A cancelled touch counts as a lifted one, which keeps touchCount balanced; an aim pulled beyond
// the dead zone still shoots.
void GameScene::onTouchesCancelled(const std::vector<Touch*>& touches, Event* event) {
    onTouchesEnded(touches, event);
}
