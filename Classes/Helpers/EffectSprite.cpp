/*
 * Draws a sprite with the program state of an effect it retains, and can queue extra effects
 * around its own quad. `setEffect` lets the effect write its uniforms before the sprite takes over
 * its state. `draw` splits `_effects` at the first order that is not negative, so the list has to
 * be sorted by order.
 */
#include "Helpers/EffectSprite.h"

#include "Helpers/Effect.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

using namespace engine;

EffectSprite* EffectSprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* sprite = new EffectSprite();
    if (sprite->initWithTexture(texture, rect)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

EffectSprite::EffectSprite() { _effects.reserve(2); }

EffectSprite::~EffectSprite() {
    for (auto& entry : _effects) {
        if (entry.effect) entry.effect->release();
    }
    if (_defaultEffect) _defaultEffect->release();
}

void EffectSprite::setEffect(Effect* effect) {
    if (!effect) {
        log("EffectSprite: setEffect without an effect is ignored");
        return;
    }
    // Returning here also skips `setTarget`: parameters changed on an effect the sprite already
    // has are not written by giving it again.
    if (effect == _defaultEffect) return;
    effect->setTarget(this);
    effect->retain();
    if (_defaultEffect) _defaultEffect->release();
    _defaultEffect = effect;
    setGLProgramState(effect->getGLProgramState());
}

void EffectSprite::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
    if (!renderer || !_texture) return;
    // `_boundsKnown` forces the first test, even when the sprite is drawn with flags 0.
    if ((flags & FLAGS_TRANSFORM_DIRTY) || !_boundsKnown) {
        _insideBounds = renderer->checkVisibility(transform, getContentSize());
        _boundsKnown = true;
    }
    if (!_insideBounds) return;

    updateColor();
    size_t next = 0;
    for (; next < _effects.size() && _effects[next].order < 0; ++next)
        queueEntry(_effects[next], renderer, transform, flags);

    _quadCommand.init(_globalZOrder, _texture, getGLProgramState(), _blendFunc, &_quad, 1, transform, flags);
    // The renderer receives a pointer, so the command is a member and not a local of `draw`.
    renderer->addCommand(&_quadCommand);

    for (; next < _effects.size(); ++next) queueEntry(_effects[next], renderer, transform, flags);
}

void EffectSprite::queueEntry(EffectEntry& entry, Renderer* renderer, const AffineTransform& transform,
                              uint32_t flags) {
    if (!entry.effect || !entry.command) return;
    entry.command->init(_globalZOrder, _texture, entry.effect->getGLProgramState(), _blendFunc, &_quad, 1, transform,
                        flags);
    renderer->addCommand(entry.command.get());
}
