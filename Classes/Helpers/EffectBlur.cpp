/*
 * Turns a radius, a sample count and, for a pass blur, an axis into the uniforms of a blur
 * program. Both create functions build the program through init; the setters only store values,
 * and setTarget copies them into the program state when a sprite receives the effect.
 */
#include "Helpers/EffectBlur.h"

#include "Helpers/EffectSprite.h"
#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Texture2D.h"

using namespace engine;

const char* const EffectBlur::kShaderFile = "shaders/blur.fsh";
const char* const EffectBlur::kPassShaderFile = "shaders/blur_pass.fsh";

EffectBlur* EffectBlur::create() {
    auto* effect = new EffectBlur();
    if (effect->init(10.f, 5.f)) {
        effect->autorelease();
        return effect;
    }
    // The object has not been handed to the autorelease pool on this path, so it is deleted
    // directly.
    delete effect;
    return nullptr;
}

EffectBlur* EffectBlur::createPass() {
    auto* effect = new EffectBlur();
    if (effect->init(10.f, 5.f, kPassShaderFile)) {
        effect->autorelease();
        return effect;
    }
    delete effect;
    return nullptr;
}

bool EffectBlur::init(float blurRadius, float sampleNum, const char* shaderFile) {
    _blurRadius = blurRadius;
    _blurSampleNum = sampleNum;
    // Compares addresses, not text: the default argument is kShaderFile itself and gives the
    // one-pass blur, while a different pointer turns on the direction uniform in setTarget.
    _pass = shaderFile != kShaderFile;
    if (!initGLProgramState(shaderFile)) {
        log("EffectBlur: no blur program; the effect is not made");
        return false;
    }
    // Both blurs average the texture with weights that add up to one: the blur of an opaque
    // picture is opaque, so it is drawn without blending and hides what lies under it.
    if (_programState && _programState->getGLProgram()) _programState->getGLProgram()->setKeepsOpaqueTexturesOpaque(true);
    return true;
}

void EffectBlur::setTarget(EffectSprite* sprite) {
    if (!_programState || !sprite) return;
    Size pixels;
    if (Texture2D* texture = sprite->getTexture()) pixels = texture->getContentSizeInPixels();
    _programState->setUniformVec2("resolution", Vec2(pixels.width, pixels.height));
    _programState->setUniformFloat("blurRadius", _blurRadius);
    _programState->setUniformFloat("sampleNum", _blurSampleNum);
    if (_pass) _programState->setUniformVec2("direction", _direction);
}
