#pragma once

#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

namespace engine {

/// Turns the font names labels and edit boxes are given into font files.
///
/// Order for a name: the file itself (through FileUtils); a registered alias; the aliases
/// of "fonts/fallback.json" (read once: {"fonts": {name: font file}}); a bare name
/// (no extension) as "fonts/<name>.ttf" then "<name>.ttf"; finally the default font that
/// the host names, with one log line per missing name. Thread-safe.
class FontResolver {
public:
    /// The file with the aliases, searched through FileUtils.
    static const char* const FALLBACK_FILE;

    static FontResolver* getInstance();

    /// The full path of the font to use for `name`, or "" when nothing (not even the default) exists.
    std::string resolve(const std::string& name);
    /// The full path when `name` itself (or an alias) exists, "" otherwise; never the default.
    std::string resolveWithoutDefault(const std::string& name);

    /// The font used when a name resolves to nothing (a path FileUtils can find).
    void setDefaultFontPath(const std::string& path);
    std::string getDefaultFontPath() const;
    /// Maps `name` to `file` (checked before the fallback file).
    void registerAlias(const std::string& name, const std::string& file);
    /// Forgets aliases, the fallback file and the names already reported (tests).
    void reset();

    FontResolver(const FontResolver&) = delete;
    FontResolver& operator=(const FontResolver&) = delete;

private:
    FontResolver() = default;
    void loadFallbackFileLocked();
    std::string lookUpLocked(const std::string& name);

    mutable std::mutex _mutex;
    std::string _defaultFont;
    std::unordered_map<std::string, std::string> _aliases;
    std::unordered_map<std::string, std::string> _fileAliases;
    bool _fallbackLoaded = false;
    std::set<std::string> _reported;
};

}  // namespace engine
