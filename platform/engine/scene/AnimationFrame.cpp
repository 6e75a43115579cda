/*
 * Ties a reference-counted sprite frame to its length in delay units and its user info.
 */
#include "engine/scene/AnimationFrame.h"

#include "engine/scene/SpriteFrame.h"

namespace engine {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
    if (!spriteFrame) return nullptr;
    auto* frame = new AnimationFrame();
    frame->setSpriteFrame(spriteFrame);
    frame->_delayUnits = delayUnits;
    frame->_userInfo = userInfo;
    frame->autorelease();
    return frame;
}

AnimationFrame::~AnimationFrame() { safeRelease(_spriteFrame); }

void AnimationFrame::setSpriteFrame(SpriteFrame* frame) {
    if (frame == _spriteFrame) return;
    // Retaining first keeps the new frame alive even if releasing the old one drops another
    // reference to it.
    safeRetain(frame);
    safeRelease(_spriteFrame);
    _spriteFrame = frame;
}

// The clone has its own delay and user info but points to the same sprite frame.
AnimationFrame* AnimationFrame::clone() const { return create(_spriteFrame, _delayUnits, _userInfo); }

}  // namespace engine
