#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace engine {
class EventListenerCustom;
class GLProgramState;
}  // namespace engine

class EffectSprite;

/// A shader program made from a fragment-shader file and the engine's no-MVP sprite vertex
/// shader, with its uniform values. It keeps the fragment text and rebuilds the program under
/// the same program state when the renderer is recreated. Reference-counted; main thread only.
class Effect : public engine::Ref {
public:
    ~Effect() override;

    /// Called when the effect is given to `sprite`; writes the effect's uniforms. The base does nothing.
    virtual void setTarget(EffectSprite* sprite);

    /// Reads `fragmentFile` (a resource name), links it and keeps its (shared, retained)
    /// program state; false and a log line when the file is missing or does not link.
    bool initGLProgramState(const std::string& fragmentFile);
    /// The program state, or null before a successful `initGLProgramState`.
    engine::GLProgramState* getGLProgramState() const { return _programState; }

protected:
    /// Registers the renderer-recreated listener with the director's dispatcher (fixed priority −1).
    Effect();

    /// Rebuilds the program from the kept fragment text (after the renderer was recreated).
    void rebuildProgram();

    engine::GLProgramState* _programState = nullptr;
    std::string _fragmentSource;
    engine::EventListenerCustom* _rendererListener = nullptr;
};
