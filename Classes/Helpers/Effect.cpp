/*
 * Builds a shader program from a fragment file and keeps it alive through a retained program
 * state. The constructor registers for the renderer-recreated event, and the handler compiles the
 * kept fragment text into the same program object, so sprites that hold the state need not be
 * told. A subclass loads through `initGLProgramState` first and writes its uniforms later, in
 * `setTarget`.
 */
#include "Helpers/Effect.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/io/FileUtils.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shaders.h"

using namespace engine;

Effect::Effect() {
    // The listener hears the event whether or not any sprite using the effect is on screen.
    _rendererListener = EventListenerCustom::create(Renderer::EVENT_RENDERER_RECREATED,
                                                    [this](EventCustom*) { rebuildProgram(); });
    if (_rendererListener) {
        // The effect holds its own reference, so the pointer is still valid when the destructor
        // hands it to the dispatcher.
        _rendererListener->retain();
        if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher())
            dispatcher->addEventListenerWithFixedPriority(_rendererListener, -1);
    }
}

Effect::~Effect() {
    if (_programState) {
        _programState->release();
        _programState = nullptr;
    }
    // The callback captures a bare `this`, so a listener left registered would call into a
    // destroyed effect.
    if (_rendererListener) {
        if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher())
            dispatcher->removeEventListener(_rendererListener);
        _rendererListener->release();
        _rendererListener = nullptr;
    }
}

void Effect::setTarget(EffectSprite*) {}

bool Effect::initGLProgramState(const std::string& fragmentFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(fragmentFile);
    if (fullPath.empty()) {
        log("Effect: shader file \"%s\" not found", fragmentFile.c_str());
        return false;
    }
    const std::string source = files->getStringFromFile(fullPath);
    GLProgram* program = GLProgram::createWithByteArrays(ccPositionTextureColor_noMVP_vert, source.c_str());
    if (!program) {
        log("Effect: shader \"%s\" does not build", fragmentFile.c_str());
        return false;
    }
    // Stored only after the build succeeded: a failed load returns earlier and leaves the previous
    // text and state as a matching pair.
    _fragmentSource = source;

    GLProgramState* state = GLProgramState::getOrCreateWithGLProgram(program);
    // The new state is retained before the old one is released, so being handed the state already
    // held cannot destroy it in between.
    if (state) state->retain();
    if (_programState) _programState->release();
    _programState = state;
    return _programState != nullptr;
}

void Effect::rebuildProgram() {
    if (!_programState || !_programState->getGLProgram()) return;
    GLProgram* program = _programState->getGLProgram();
    // The program object is refilled rather than replaced, because the program state keeps
    // pointing at it.
    program->reset();
    program->initWithByteArrays(ccPositionTextureColor_noMVP_vert, _fragmentSource.c_str());
    if (!program->link()) {
        log("Effect: shader does not rebuild after the renderer was recreated: %s", program->getErrorLog().c_str());
        return;
    }
    program->updateUniforms();
}
