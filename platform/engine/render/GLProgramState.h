#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class GLProgram;
class Texture2D;

/// A program together with the uniform values to draw with. `getOrCreateWithGLProgram`
/// shares one state per program (kept by a cache); `create` makes a private one. Values
/// are kept by name and handed to the backend at each draw that uses the state.
class GLProgramState : public Ref {
public:
    /// One stored uniform value.
    struct UniformValue {
        enum class Type { FLOAT, INT, VEC2, VEC3, VEC4, TEXTURE };
        Type type = Type::FLOAT;
        float floats[4] = {0.f, 0.f, 0.f, 0.f};
        int intValue = 0;
        uint32_t textureName = 0;
        bool operator==(const UniformValue& o) const;
    };

    /// A new state of its own for `program` (autoreleased); null for a null program.
    static GLProgramState* create(GLProgram* program);
    /// The shared state of `program`, made on first use; null for a null program.
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* program);
    /// The shared state of a built-in program of `GLProgramCache`; null for an unknown name.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& name);
    /// Drops the shared states nothing else holds.
    static void removeUnusedSharedStates();

    ~GLProgramState() override;

    GLProgram* getGLProgram() const { return _program; }
    /// Replaces the program (retained); the values stay.
    void setGLProgram(GLProgram* program);

    void setUniformFloat(const std::string& name, float value);
    void setUniformInt(const std::string& name, int value);
    void setUniformVec2(const std::string& name, const Vec2& value);
    void setUniformVec3(const std::string& name, float x, float y, float z);
    void setUniformVec4(const std::string& name, const Color4F& value);
    /// Binds `texture` (not retained; looked up by name at draw time) to a sampler.
    void setUniformTexture(const std::string& name, Texture2D* texture);

    /// The value set for `name`, or null.
    const UniformValue* getUniformValue(const std::string& name) const;
    const std::map<std::string, UniformValue>& getUniformValues() const { return _values; }

private:
    GLProgramState() = default;
    void store(const std::string& name, const UniformValue& value);

    GLProgram* _program = nullptr;
    std::map<std::string, UniformValue> _values;
    std::set<std::string> _warned;
};

}  // namespace engine
