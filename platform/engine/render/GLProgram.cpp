/*
 * Turns a vertex and a fragment source into a linked program by examining their text and then
 * asking the active backend to compile them. The sources are stored first; `link` then strips
 * comments, looks for main(), gathers the uniforms and calls the backend, and `updateUniforms`
 * follows a successful link. `initWithByteArrays` and `link` both clear `_linked` and `_uniforms`
 * before their checks, so a failed call leaves no uniforms from an earlier link behind.
 */
#include "engine/render/GLProgram.h"

#include <regex>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// Removes // and /* */ comments so declarations inside them are not read.
std::string stripComments(const std::string& source) {
    std::string out;
    out.reserve(source.size());
    for (size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '/' && i + 1 < source.size() && source[i + 1] == '/') {
            while (i < source.size() && source[i] != '\n') ++i;
            // The newline that ended the comment is written back, so a `#` directive on the next
            // line still starts a line of its own.
            if (i < source.size()) out += '\n';
        } else if (source[i] == '/' && i + 1 < source.size() && source[i + 1] == '*') {
            i += 2;
            while (i + 1 < source.size() && !(source[i] == '*' && source[i + 1] == '/')) ++i;
            ++i;
            out += ' ';
        } else {
            out += source[i];
        }
    }
    return out;
}

// Accepts `void main()` and `void main(void)` with any spacing. A longer name such as `mainImage`
// does not match, because the bracket must follow `main`.
bool hasMain(const std::string& code) {
    static const std::regex mainRe(R"(\bvoid\s+main\s*\(\s*(void\s*)?\))");
    return std::regex_search(code, mainRe);
}

// Appends the uniforms declared in `code`, splitting each declaration at its commas. For `uniform
// mediump vec4 a, b[2];` the type is `vec4` and the list is `a, b[2]`; the comma at index 1 yields
// `a`, and the search resumes at 2 to yield `b`. Starting from an empty `out`, they get locations
// 0 and 1, so an array takes a single location.
void readUniforms(const std::string& code, std::vector<GLProgram::Uniform>& out) {
    static const std::regex uniformRe(R"(\buniform\s+(?:(?:lowp|mediump|highp)\s+)?(\w+)\s+([^;]+);)");
    static const std::regex nameRe(R"(^\s*(\w+)\s*(\[[^\]]*\])?\s*$)");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), uniformRe); it != std::sregex_iterator(); ++it) {
        std::string type = (*it)[1];
        std::string names = (*it)[2];
        size_t start = 0;
        while (start <= names.size()) {
            size_t comma = names.find(',', start);
            std::string one = names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            std::smatch m;
            if (std::regex_match(one, m, nameRe)) {
                std::string name = m[1];
                bool known = false;
                // A uniform declared in both shaders is listed once. The first declaration read
                // supplies its type, which is the vertex one as `link` calls this.
                for (const auto& u : out) known = known || u.name == name;
                if (!known) out.push_back({name, type, static_cast<int>(out.size())});
            }
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
}

}  // namespace

const char* const GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* const GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* const GLProgram::VARYING_NAME_COLOR = "v_fragmentColor";
const char* const GLProgram::VARYING_NAME_TEX_COORD = "v_texCoord";
const char* const GLProgram::UNIFORM_NAME_SAMPLER0 = "CC_Texture0";
const char* const GLProgram::UNIFORM_NAME_PROJECTION = "u_projection";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
const char* const GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
const char* const GLProgram::SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";

GLProgram* GLProgram::createWithByteArrays(const char* vertexSource, const char* fragmentSource) {
    auto* program = new GLProgram();
    if (program->initWithByteArrays(vertexSource, fragmentSource) && program->link()) {
        program->updateUniforms();
        program->autorelease();
        return program;
    }
    // Nothing else holds the new program yet, so a failed one is deleted directly; only a finished
    // one goes to the autorelease pool.
    delete program;
    return nullptr;
}

GLProgram* GLProgram::createWithFilenames(const std::string& vertexFile, const std::string& fragmentFile) {
    auto* program = new GLProgram();
    if (program->initWithFilenames(vertexFile, fragmentFile) && program->link()) {
        program->updateUniforms();
        program->autorelease();
        return program;
    }
    delete program;
    return nullptr;
}

GLProgram::GLProgram() = default;

GLProgram::~GLProgram() {
    if (RenderBackend* backend = Renderer::getActiveBackend()) backend->releaseProgram(this);
}

bool GLProgram::initWithByteArrays(const char* vertexSource, const char* fragmentSource) {
    _linked = false;
    _uniforms.clear();
    if (!vertexSource || !*vertexSource || !fragmentSource || !*fragmentSource) {
        _errorLog = "empty shader source";
        log("GLProgram: %s", _errorLog.c_str());
        return false;
    }
    _vertexSource = vertexSource;
    _fragmentSource = fragmentSource;
    _errorLog.clear();
    return true;
}

bool GLProgram::initWithFilenames(const std::string& vertexFile, const std::string& fragmentFile) {
    FileUtils* files = FileUtils::getInstance();
    std::string vertex = files->getStringFromFile(vertexFile);
    std::string fragment = files->getStringFromFile(fragmentFile);
    // An empty file is handled like a missing one, since both come back as an empty string.
    if (vertex.empty() || fragment.empty()) {
        _errorLog = "cannot read shader file";
        log("GLProgram: cannot read shader \"%s\" or \"%s\"", vertexFile.c_str(), fragmentFile.c_str());
        return false;
    }
    return initWithByteArrays(vertex.c_str(), fragment.c_str());
}

bool GLProgram::link() {
    _linked = false;
    _uniforms.clear();
    if (_vertexSource.empty() || _fragmentSource.empty()) {
        _errorLog = "no sources";
        log("GLProgram: link without sources");
        return false;
    }
    // Only these local copies lose their comments; the stored sources stay as given, and the
    // backend can read them through the getters.
    std::string vertex = stripComments(_vertexSource);
    std::string fragment = stripComments(_fragmentSource);
    if (!hasMain(vertex) || !hasMain(fragment)) {
        _errorLog = "a shader has no main()";
        log("GLProgram: link failed: %s", _errorLog.c_str());
        return false;
    }
    readUniforms(vertex, _uniforms);
    readUniforms(fragment, _uniforms);
    // Without an active backend the text checks alone decide the result. While the backend
    // compiles, the uniforms are already filled in, but `isLinked` is still false and the
    // generation is still the previous one.
    if (RenderBackend* backend = Renderer::getActiveBackend()) {
        std::string error;
        if (!backend->compileProgram(this, error)) {
            _errorLog = error.empty() ? "compile failed" : error;
            _uniforms.clear();
            log("GLProgram: link failed: %s", _errorLog.c_str());
            return false;
        }
    }
    _errorLog.clear();
    _linked = true;
    // Reached only on success, so a failed link leaves the generation unchanged.
    ++_linkGeneration;
    return true;
}

void GLProgram::updateUniforms() {
    // The location is simply the index in `_uniforms`, the same number `readUniforms` assigned.
    for (size_t i = 0; i < _uniforms.size(); ++i) _uniforms[i].location = _linked ? static_cast<int>(i) : -1;
}

void GLProgram::reset() {
    if (RenderBackend* backend = Renderer::getActiveBackend()) backend->releaseProgram(this);
    _linked = false;
    _uniforms.clear();
}

// The result points into `_uniforms`, so it must not be kept across `link`, `reset` or
// `initWithByteArrays`, which clear that vector.
const GLProgram::Uniform* GLProgram::getUniform(const std::string& name) const {
    for (const auto& u : _uniforms)
        if (u.name == name) return &u;
    return nullptr;
}

int GLProgram::getUniformLocation(const std::string& name) const {
    const Uniform* u = getUniform(name);
    return (u && _linked) ? u->location : -1;
}

}  // namespace engine
