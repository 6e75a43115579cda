/*
 * Darkens the screen behind a looping spinner by driving two opacities separately: the black layer
 * fades, while the spinner is switched fully on or off. Init loads the sheet into the shared frame
 * cache before it looks up any frame, and the spinner then animates whether or not the popup is
 * shown. Show and hide both run their fades on the layer itself, so each first stops what the
 * other left running.
 */
#include "Helpers/LoadingPopupLayer.h"

#include <cstdio>
#include <vector>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/base/Log.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;

namespace {

const char* const kFirstFrame = "loader_00016";
const int kFirstLoopFrame = 12;
const int kLastLoopFrame = 40;
const float kFrameDelay = 0.05f;
const uint8_t kDimmedOpacity = 170;

}  // namespace

const char* const LoadingPopupLayer::kLoaderSheet = "images/ui/loader/loader.plist";
const char* const LoadingPopupLayer::kSpinnerName = "animation";

LoadingPopupLayer* LoadingPopupLayer::create() {
    auto* popup = new LoadingPopupLayer();
    if (popup->init()) {
        popup->autorelease();
        return popup;
    }
    // Not yet autoreleased here, so a failed popup has to be deleted directly.
    delete popup;
    return nullptr;
}

bool LoadingPopupLayer::init() {
    if (!PopupLayer::init()) return false;
    setColor(Color3B(0, 0, 0));
    // Transparent is not invisible: until a hide clears the visible flag, the popup still claims
    // touches.
    setOpacity(0);

    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(kLoaderSheet);
    Sprite* spinner = Sprite::createWithSpriteFrameName(kFirstFrame);
    if (!spinner) {
        log("LoadingPopupLayer: no spinner frames in \"%s\"", kLoaderSheet);
        return false;
    }
    const Size& size = getContentSize();
    spinner->setPosition(Vec2(0.5f * size.width, 0.6f * size.height));
    spinner->setName(kSpinnerName);
    addChild(spinner);

    std::vector<SpriteFrame*> loop;
    // Both ends are included, so a full set is 29 frames, 29 × 0.05 = 1.45 s a turn; 12 gives
    // "loader_00012". A name not found is skipped, which shortens the loop.
    for (int i = kFirstLoopFrame; i <= kLastLoopFrame; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "loader_000%02d", i);
        if (SpriteFrame* frame = frames->getSpriteFrameByName(name)) loop.push_back(frame);
    }
    Animation* animation = Animation::createWithSpriteFrames(loop, kFrameDelay, 1);
    Animate* animate = animation ? Animate::create(animation) : nullptr;
    if (!animate) {
        log("LoadingPopupLayer: the spinner has no animation");
        return false;
    }
    spinner->runAction(RepeatForever::create(animate));
    return true;
}

void LoadingPopupLayer::show(bool animated) {
    setVisible(true);
    // The latest show or hide wins: a hide still fading must not turn the popup invisible later.
    stopAllActions();
    // An animated hide leaves the spinner at opacity 0, so it must be restored here.
    if (Sprite* spinner = getSpinner()) spinner->setOpacity(255);
    if (animated)
        runAction(FadeTo::create(kFadeDuration, kDimmedOpacity));
    else
        setOpacity(kDimmedOpacity);
}

void LoadingPopupLayer::hide(bool animated) {
    // A show still fading in would otherwise keep raising the opacity towards 170. The spinner's
    // loop runs on its own node and is not stopped.
    stopAllActions();
    if (animated) {
        if (Sprite* spinner = getSpinner()) spinner->setOpacity(0);
        runAction(Sequence::create(FadeTo::create(kFadeDuration, 0),
                                   CallFunc::create([this]() { loadingLayerFinishedFade(); }), nullptr));
    } else {
        setOpacity(0);
        setVisible(false);
    }
}

void LoadingPopupLayer::loadingLayerFinishedFade() { setVisible(false); }

void LoadingPopupLayer::onExit() {
    PopupLayer::onExit();
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kLoaderSheet);
}

// Gives null for a missing child as well as for one that is not a sprite, hence the checks in show
// and hide.
Sprite* LoadingPopupLayer::getSpinner() const { return dynamic_cast<Sprite*>(getChildByName(kSpinnerName)); }
