/*
 * Holds the uniform values to draw a program with, and shares one such state per program through a
 * process-wide map. The typed setters each fill a new UniformValue and pass it to `store`, which
 * warns about undeclared names but keeps the value anyway. A state retains its program and the map
 * holds its states, so a shared state lives until `removeUnusedSharedStates` finds no other
 * holder.
 */
#include "engine/render/GLProgramState.h"

#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// Shared states by program; each entry holds one reference to its state. Lives as long
// as the process, like the other caches.
std::unordered_map<GLProgram*, GLProgramState*>& sharedStates() {
    static auto* states = new std::unordered_map<GLProgram*, GLProgramState*>();
    return *states;
}

}  // namespace

// Compares every field whatever the type. That works because the setters start from a zeroed value
// and fill only what their type uses. The float 3 and the int 3 are unequal.
bool GLProgramState::UniformValue::operator==(const UniformValue& o) const {
    return type == o.type && floats[0] == o.floats[0] && floats[1] == o.floats[1] && floats[2] == o.floats[2] &&
           floats[3] == o.floats[3] && intValue == o.intValue && textureName == o.textureName;
}

GLProgramState* GLProgramState::create(GLProgram* program) {
    if (!program) {
        log("GLProgramState: no program");
        return nullptr;
    }
    auto* state = new GLProgramState();
    state->setGLProgram(program);
    // The pool takes over the creation reference, so a caller that keeps the state must retain it.
    state->autorelease();
    return state;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* program) {
    if (!program) {
        log("GLProgramState: no program");
        return nullptr;
    }
    auto& states = sharedStates();
    auto it = states.find(program);
    if (it != states.end()) return it->second;
    auto* state = new GLProgramState();
    state->setGLProgram(program);
    states[program] = state;
    return state;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& name) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(name);
    return program ? getOrCreateWithGLProgram(program) : nullptr;
}

void GLProgramState::removeUnusedSharedStates() {
    auto& states = sharedStates();
    for (auto it = states.begin(); it != states.end();) {
        // A count of 1 is the map's own reference, so a state whose pointer was kept without a
        // retain is dropped too.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = states.erase(it);
        } else {
            ++it;
        }
    }
}

GLProgramState::~GLProgramState() { safeRelease(_program); }

void GLProgramState::setGLProgram(GLProgram* program) {
    if (program == _program) return;
    safeRetain(program);
    safeRelease(_program);
    _program = program;
}

void GLProgramState::store(const std::string& name, const UniformValue& value) {
    // Checked only against a linked program, since the link reads the uniforms. The insert comes
    // last in the condition, so a name is marked only when it is missing, and is logged once per
    // state, even after `setGLProgram`.
    if (_program && _program->isLinked() && !_program->getUniform(name) && _warned.insert(name).second)
        log("GLProgramState: the program declares no uniform \"%s\"", name.c_str());
    _values[name] = value;
}

void GLProgramState::setUniformFloat(const std::string& name, float value) {
    UniformValue v;
    v.type = UniformValue::Type::FLOAT;
    v.floats[0] = value;
    store(name, v);
}

void GLProgramState::setUniformInt(const std::string& name, int value) {
    UniformValue v;
    v.type = UniformValue::Type::INT;
    v.intValue = value;
    store(name, v);
}

void GLProgramState::setUniformVec2(const std::string& name, const Vec2& value) {
    UniformValue v;
    v.type = UniformValue::Type::VEC2;
    v.floats[0] = value.x;
    v.floats[1] = value.y;
    store(name, v);
}

void GLProgramState::setUniformVec3(const std::string& name, float x, float y, float z) {
    UniformValue v;
    v.type = UniformValue::Type::VEC3;
    v.floats[0] = x;
    v.floats[1] = y;
    v.floats[2] = z;
    store(name, v);
}

void GLProgramState::setUniformVec4(const std::string& name, const Color4F& value) {
    UniformValue v;
    v.type = UniformValue::Type::VEC4;
    v.floats[0] = value.r;
    v.floats[1] = value.g;
    v.floats[2] = value.b;
    v.floats[3] = value.a;
    store(name, v);
}

void GLProgramState::setUniformTexture(const std::string& name, Texture2D* texture) {
    UniformValue v;
    v.type = UniformValue::Type::TEXTURE;
    // Null is stored as name 0. The name is read at this call, not when drawing.
    v.textureName = texture ? texture->getName() : 0u;
    store(name, v);
}

const GLProgramState::UniformValue* GLProgramState::getUniformValue(const std::string& name) const {
    auto it = _values.find(name);
    // Points into the map: setting the same name again changes the value behind the pointer, while
    // adding other names leaves it valid.
    return it == _values.end() ? nullptr : &it->second;
}

}  // namespace engine
