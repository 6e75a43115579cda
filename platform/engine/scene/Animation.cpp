/*
 * Builds and copies animations as lists of frames with a shared delay per unit and a loop count.
 * Adding a picture narrows step by step: a file becomes a texture, a texture with a rectangle
 * becomes a sprite frame, and a sprite frame becomes a one-unit AnimationFrame. Every pointer in
 * _frames holds one reference, which the destructor gives back.
 */
#include "engine/scene/Animation.h"

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/AnimationFrame.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

Animation* Animation::create() {
    auto* animation = new Animation();
    animation->autorelease();
    return animation;
}

// A null entry leaves no gap in time: two frames and a null at 0.5 s play for 1 s.
Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay,
                                             unsigned int loops) {
    Animation* animation = create();
    for (SpriteFrame* frame : frames) animation->addSpriteFrame(frame);
    animation->_delayPerUnit = delay;
    animation->_loops = loops;
    return animation;
}

// Shares the given AnimationFrame objects instead of copying them, so a later setDelayUnits on one
// also changes this animation's timing; clone() makes separate frames.
Animation* Animation::create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops) {
    Animation* animation = create();
    for (AnimationFrame* frame : frames) {
        if (!frame) continue;
        frame->retain();
        animation->_frames.push_back(frame);
    }
    animation->_delayPerUnit = delayPerUnit;
    animation->_loops = loops;
    return animation;
}

Animation::~Animation() {
    for (AnimationFrame* frame : _frames) frame->release();
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    AnimationFrame* animationFrame = AnimationFrame::create(frame, 1.f);
    if (!animationFrame) return;
    animationFrame->retain();
    _frames.push_back(animationFrame);
}

void Animation::addSpriteFrameWithFile(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) {
        log("Animation: frame picture \"%s\" is missing", filename.c_str());
        return;
    }
    addSpriteFrameWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

// Units of 1, 1 and 2 add up to 4, which at 0.1 s per unit makes getDuration 0.4 s; an empty list
// gives 0.
float Animation::getTotalDelayUnits() const {
    float total = 0.f;
    for (const AnimationFrame* frame : _frames) total += frame->getDelayUnits();
    return total;
}

Animation* Animation::clone() const {
    auto* copy = create();
    for (AnimationFrame* frame : _frames) {
        AnimationFrame* f = frame->clone();
        f->retain();
        copy->_frames.push_back(f);
    }
    copy->_delayPerUnit = _delayPerUnit;
    copy->_loops = _loops;
    copy->_restoreOriginalFrame = _restoreOriginalFrame;
    return copy;
}

}  // namespace engine
