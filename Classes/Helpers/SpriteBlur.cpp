/*
 * Gives a sprite its own blur program, compiled from a shader file at run time. Initialisation
 * runs the base sprite first and then initProgram, which reads the texture size for its uniforms.
 * The setters keep their value in a member and write it to the current program state; when the
 * renderer is recreated, a listener runs initProgram again.
 */
#include "Helpers/SpriteBlur.h"

#include "engine/base/Log.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/io/FileUtils.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {

const char* const kBlurShaderFile = "shaders/blur.fsh";
const float kSpriteBlurSamples = 6.f;

}  // namespace

SpriteBlur* SpriteBlur::create(const char* file) {
    if (!file) {
        log("SpriteBlur: no picture file given");
        return nullptr;
    }
    auto* sprite = new SpriteBlur();
    if (sprite->initWithFile(file)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

SpriteBlur* SpriteBlur::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* sprite = new SpriteBlur();
    if (sprite->initWithTexture(texture, rect)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

bool SpriteBlur::initWithTexture(Texture2D* texture, const Rect& rect) {
    // Must come before the program build, which uploads this member. A rebuild does not pass here,
    // so a radius of 8 set by the caller is uploaded again after the renderer is recreated.
    _blurRadius = 0.f;
    if (!Sprite::initWithTexture(texture, rect)) return false;

    if (EventDispatcher* dispatcher = getEventDispatcher()) {
        auto* listener = EventListenerCustom::create(Renderer::EVENT_RENDERER_RECREATED, [this](EventCustom*) {
            setGLProgramState(nullptr);
            initProgram();
        });
        if (listener) dispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    }
    return initProgram();
}

void SpriteBlur::setBlurRadius(float radius) {
    _blurRadius = radius;
    if (GLProgramState* state = getGLProgramState()) state->setUniformFloat("blurRadius", _blurRadius);
}

void SpriteBlur::setBlurSampleNum(float sampleNum) {
    _blurSampleNum = sampleNum;
    if (GLProgramState* state = getGLProgramState()) state->setUniformFloat("sampleNum", _blurSampleNum);
}

bool SpriteBlur::initProgram() {
    FileUtils* files = FileUtils::getInstance();
    // A missing file, an empty source and a failed build all end in a null state, so the one check
    // below covers them.
    const std::string fullPath = files->fullPathForFilename(kBlurShaderFile);
    const std::string source = fullPath.empty() ? std::string() : files->getStringFromFile(fullPath);
    GLProgram* program =
        source.empty() ? nullptr : GLProgram::createWithByteArrays(ccPositionTextureColor_noMVP_vert, source.c_str());
    GLProgramState* state = program ? GLProgramState::getOrCreateWithGLProgram(program) : nullptr;
    if (!state) {
        log("SpriteBlur: the blur shader \"%s\" does not build", kBlurShaderFile);
        return false;
    }
    setGLProgramState(state);

    // Runs on each build, so a count chosen through setBlurSampleNum goes back to 6 when the
    // renderer is recreated.
    _blurSampleNum = kSpriteBlurSamples;
    // This is the size of the whole texture, not of the sprite's rect: a 100 × 50 rect of a 1024 ×
    // 1024 texture uploads 1024 × 1024.
    Size pixels = _texture ? _texture->getContentSizeInPixels() : Size::ZERO;
    state->setUniformVec2("resolution", Vec2(pixels.width, pixels.height));
    state->setUniformFloat("blurRadius", _blurRadius);
    state->setUniformFloat("sampleNum", _blurSampleNum);
    return true;
}
