// GameScene: undo of the last shot behind a white flash.
#include "Items/Coin.h"
#include "Scenes/GameScene.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

constexpr float kFlashIn = 0.2f;
constexpr float kFlashHold = 0.2f;
constexpr float kFlashOut = 0.4f;
constexpr float kRetryBubbleFade = 0.5f;

}  // namespace

void GameScene::undo() {
    // A won level stays as it was won.
    if (undoing || finished) return;
    // An undo still waiting would take back the shot before this one as well.
    while (getActionByTag(kWaitingUndoTag)) stopActionByTag(kWaitingUndoTag);
    // The running shot is no longer judged, and a hit on the button it made is void.
    shotCoin = nullptr;
    buttonHitPending = false;
    cameraLatched = false;
    undoing = true;
    // Not ready again until the undo has ended and the coins rest.
    ready = false;
    // A white flash over the level; without one the undo happens at once.
    LayerColor* flash = LayerColor::create(Color4B(255, 255, 255, 0));
    if (!flash) {
        didAnimUndo();
        didFinishUndo();
        return;
    }
    addChild(flash, kZUndoFlash, kUndoFlashTag);
    // The flash fades in; the coins go back while it covers the level.
    flash->runAction(Sequence::create(FadeTo::create(kFlashIn, 255),
                                      CallFunc::create([this] { didAnimUndo(); }), nullptr));
}

void GameScene::scheduleUndo(float delay) {
    Action* wait = Sequence::create(DelayTime::create(delay), CallFunc::create([this] { undo(); }), nullptr);
    wait->setTag(kWaitingUndoTag);
    runAction(wait);
}

void GameScene::didAnimUndo() {
    log("UNDO: ANIM");
    // The camera goes back to where it was before the shot.
    if (!gameHistory.empty()) {
        const GamePosition& view = gameHistory.back();
        gameLayer->setPosition(view.position);
        gameLayer->setScale(view.scale);
        gameHistory.pop_back();
    }
    // The coins go back to where they were before the shot.
    if (!coinsHistory.empty()) {
        const CoinsPosition& record = coinsHistory.back();
        const Vec2 positions[] = {record.coin1, record.coin2, record.coin3};
        const float scale = gameLayer->getScale();
        for (size_t i = 0; i < coins.size() && i < 3; ++i) coins[i]->reset(positions[i], scale);
        coinsHistory.pop_back();
        updateCoinsZOrders();
    }
    // After a missed shot the paid retry is offered.
    if (retryButton && retryButton->isEnabled() && !passed && retryBubble) {
        retryBubble->runAction(FadeIn::create(kRetryBubbleFade));
    }
    // The next shot starts with no pass, the bodies rebuilt where the coins are; the flash then fades out.
    passed = false;
    updatePhysicsObjects(true);
    if (Node* flash = getChildByTag(kUndoFlashTag)) {
        flash->runAction(Sequence::create(DelayTime::create(kFlashHold), FadeTo::create(kFlashOut, 0),
                                          CallFunc::create([this] { didFinishUndo(); }), nullptr));
    }
}

void GameScene::didFinishUndo() {
    // A level won while the flash ran keeps its input off.
    inputEnabled = !finished;
    undoing = false;
    // Ready only once every coin rests (at once after the reset, unless a magnet pulls one);
    // else the frames decide it.
    startSettling();
    ready = !shotCoin && !getCoinsAreMoving();
    // The flash goes.
    if (Node* flash = getChildByTag(kUndoFlashTag)) flash->removeFromParent();
}
