/*
 * Compiles the engine's built-in shader programs from a fixed table of names and sources, the
 * first time a program is looked up, added or reloaded. Later lookups only read the map. A reload
 * recompiles the same program objects in place, so pointers held elsewhere stay good.
 */
#include "engine/render/GLProgramCache.h"

#include "engine/render/GLProgram.h"
#include "engine/render/Shaders.h"

namespace engine {

namespace {

struct BuiltIn {
    const char* name;
    const char* vertex;
    const char* fragment;
};

const BuiltIn kBuiltIns[] = {
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, ccPositionTextureColor_vert, ccPositionTextureColor_frag},
    {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, ccPositionTextureColor_noMVP_vert,
     ccPositionTextureColor_frag},
    {GLProgram::SHADER_NAME_POSITION_COLOR, ccPositionColor_vert, ccPositionColor_frag},
};

}  // namespace

GLProgramCache* GLProgramCache::getInstance() {
    static GLProgramCache* cache = new GLProgramCache();
    return cache;
}

void GLProgramCache::loadDefaults() {
    // Set before the builds, so a built-in that fails is not tried again at each lookup; its name
    // just finds null.
    _defaultsLoaded = true;
    for (const BuiltIn& b : kBuiltIns) {
        if (_programs.count(b.name)) continue;
        auto* program = new GLProgram();
        if (program->initWithByteArrays(b.vertex, b.fragment) && program->link()) {
            program->updateUniforms();
            // The texture programs draw the texture's colour times the vertex colour.
            program->setKeepsOpaqueTexturesOpaque(b.fragment == ccPositionTextureColor_frag);
            // The reference the program was created with becomes the cache's, so there is no
            // retain here.
            _programs[b.name] = program;
        } else {
            delete program;
        }
    }
}

GLProgram* GLProgramCache::getGLProgram(const std::string& name) {
    if (!_defaultsLoaded) loadDefaults();
    auto it = _programs.find(name);
    return it == _programs.end() ? nullptr : it->second;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& name) {
    if (!_defaultsLoaded) loadDefaults();
    if (!program) return;
    // Retained before the old entry is released, so adding the same program again under its name
    // cannot free it in between.
    program->retain();
    auto it = _programs.find(name);
    if (it != _programs.end()) it->second->release();
    _programs[name] = program;
}

void GLProgramCache::reloadDefaultGLPrograms() {
    if (!_defaultsLoaded) {
        loadDefaults();
        return;
    }
    for (const BuiltIn& b : kBuiltIns) {
        auto it = _programs.find(b.name);
        // A built-in that failed to build when the defaults were loaded has no entry and stays
        // absent.
        if (it == _programs.end()) continue;
        GLProgram* program = it->second;
        program->reset();
        if (program->initWithByteArrays(b.vertex, b.fragment) && program->link()) program->updateUniforms();
    }
}

}  // namespace engine
