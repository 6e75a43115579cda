#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

/// A shader program made of a vertex and a fragment source (GLSL ES 1.00).
///
/// `link` checks both sources, reads the uniforms they declare and hands the program to
/// the active backend to compile (the null backend accepts any well-formed pair). On the
/// "event_renderer_recreated" custom event a program is rebuilt with `reset`,
/// `initWithByteArrays` (the kept sources), `link` and `updateUniforms`.
///
/// Vertex inputs of the engine's quads: attributes `a_position` (vec4, world points),
/// `a_texCoord` (vec2), `a_color` (vec4, 0–1); the built-in vertex shaders pass
/// `v_fragmentColor` (lowp vec4) and `v_texCoord` (mediump vec2) on; the texture sampler is
/// `CC_Texture0`, the projection `u_projection` (world points to clip space).
class GLProgram : public Ref {
public:
    static const char* const ATTRIBUTE_NAME_POSITION;
    static const char* const ATTRIBUTE_NAME_TEX_COORD;
    static const char* const ATTRIBUTE_NAME_COLOR;
    static const char* const VARYING_NAME_COLOR;
    static const char* const VARYING_NAME_TEX_COORD;
    static const char* const UNIFORM_NAME_SAMPLER0;
    static const char* const UNIFORM_NAME_PROJECTION;

    /// Names of the built-in programs in `GLProgramCache`.
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR;
    static const char* const SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    static const char* const SHADER_NAME_POSITION_COLOR;

    /// A uniform declared by one of the sources.
    struct Uniform {
        std::string name;
        std::string type;  ///< GLSL type, e.g. "vec2"
        int location = -1;
    };

    /// Initialised and linked from source texts; null (and a log line) when either fails.
    static GLProgram* createWithByteArrays(const char* vertexSource, const char* fragmentSource);
    /// Same from files found through FileUtils; null when a file is missing or fails.
    static GLProgram* createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile);

    GLProgram();
    ~GLProgram() override;

    /// Keeps both sources (not yet linked); false for a null or empty source.
    bool initWithByteArrays(const char* vertexSource, const char* fragmentSource);
    bool initWithFilenames(const std::string& vertexFile, const std::string& fragmentFile);
    /// Checks the sources, reads their uniforms and compiles through the active backend.
    bool link();
    /// Re-reads the uniform locations after a link (kept for callers that rebuild programs).
    void updateUniforms();
    /// Forgets the compiled program and its uniforms; the sources stay until re-initialised.
    void reset();
    /// Marks the program as the one in use (the backend binds at draw time).
    void use() {}

    bool isLinked() const { return _linked; }
    const std::string& getVertexSource() const { return _vertexSource; }
    const std::string& getFragmentSource() const { return _fragmentSource; }
    /// The uniforms read by the last link, in declaration order (vertex first).
    const std::vector<Uniform>& getUniforms() const { return _uniforms; }
    /// The uniform named `name`, or null when the sources do not declare it.
    const Uniform* getUniform(const std::string& name) const;
    /// Location of a declared uniform, -1 when undeclared or not linked.
    int getUniformLocation(const std::string& name) const;
    /// Why the last link failed ("" after a success).
    const std::string& getErrorLog() const { return _errorLog; }
    /// Increases with every successful link, so backends know when to rebuild.
    uint64_t getLinkGeneration() const { return _linkGeneration; }

    /// Says the fragment's alpha is the texture's alpha (or an average of its alphas with
    /// weights that add up to one) times the vertex alpha, as in the built-in texture
    /// programs: an opaque texture drawn at full vertex alpha then comes out opaque, so it
    /// needs no blending and hides what lies under it. Off unless set.
    void setKeepsOpaqueTexturesOpaque(bool keeps) { _keepsOpaque = keeps; }
    bool keepsOpaqueTexturesOpaque() const { return _keepsOpaque; }

private:
    std::string _vertexSource;
    std::string _fragmentSource;
    std::vector<Uniform> _uniforms;
    std::string _errorLog;
    bool _linked = false;
    bool _keepsOpaque = false;
    uint64_t _linkGeneration = 0;
};

}  // namespace engine
