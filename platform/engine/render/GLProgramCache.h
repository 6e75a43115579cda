#pragma once

#include <string>
#include <unordered_map>

namespace engine {

class GLProgram;

/// The built-in programs by name (`GLProgram::SHADER_NAME_…`) and programs added by
/// callers. Each entry is retained by the cache.
class GLProgramCache {
public:
    /// The process-wide cache; the built-ins are made on first use.
    static GLProgramCache* getInstance();

    /// The program named `name`, or null.
    GLProgram* getGLProgram(const std::string& name);
    /// Adds (or replaces) a program under `name` (retained).
    void addGLProgram(GLProgram* program, const std::string& name);
    /// Rebuilds the built-ins from their sources (after the renderer was recreated).
    void reloadDefaultGLPrograms();

    GLProgramCache(const GLProgramCache&) = delete;
    GLProgramCache& operator=(const GLProgramCache&) = delete;

private:
    GLProgramCache() = default;
    void loadDefaults();

    bool _defaultsLoaded = false;
    std::unordered_map<std::string, GLProgram*> _programs;
};

}  // namespace engine
