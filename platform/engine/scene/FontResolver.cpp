/*
 * Maps a font name to a full path by trying a fixed series of places and stopping at the first
 * file that exists. Both public lookups lock the mutex and share one search; resolve() alone goes
 * on to the default font and logs. The JSON aliases are read lazily, when neither the name nor a
 * registered alias yields a file. The Locked methods expect the caller to hold the mutex; it is
 * not recursive, so they must not call the public ones.
 */
#include "engine/scene/FontResolver.h"

#include <rapidjson/document.h>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace {

// The dot counts only after the last slash: "fonts.v2/Arial" has no extension, "fonts/Arial.ttf"
// has one.
bool hasExtension(const std::string& name) {
    size_t dot = name.find_last_of('.');
    size_t slash = name.find_last_of('/');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

std::string existing(const std::string& name) {
    if (name.empty()) return "";
    return FileUtils::getInstance()->fullPathForFilename(name);
}

}  // namespace

const char* const FontResolver::FALLBACK_FILE = "fonts/fallback.json";

// The instance is never deleted, so its mutex stays valid for code running at program exit.
FontResolver* FontResolver::getInstance() {
    static FontResolver* resolver = new FontResolver();
    return resolver;
}

void FontResolver::loadFallbackFileLocked() {
    // Set before the early returns, so a missing or malformed file is tried once and not at each
    // failed lookup.
    _fallbackLoaded = true;
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(FALLBACK_FILE)) return;
    std::string text = files->getStringFromFile(FALLBACK_FILE);
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        log("Label: \"%s\" is not a JSON object of font names, ignored", FALLBACK_FILE);
        return;
    }
    // {"fonts": {name: file}}; a flat object of names is read the same way.
    const rapidjson::Value& map =
        doc.HasMember("fonts") && doc["fonts"].IsObject() ? static_cast<const rapidjson::Value&>(doc["fonts"]) : doc;
    for (auto it = map.MemberBegin(); it != map.MemberEnd(); ++it) {
        if (it->value.IsString()) _fileAliases[it->name.GetString()] = it->value.GetString();
    }
}

std::string FontResolver::lookUpLocked(const std::string& name) {
    std::string path = existing(name);
    if (!path.empty()) return path;
    auto alias = _aliases.find(name);
    // An alias whose file does not exist falls through to the next place instead of ending the
    // search.
    if (alias != _aliases.end() && !(path = existing(alias->second)).empty()) return path;
    if (!_fallbackLoaded) loadFallbackFileLocked();
    alias = _fileAliases.find(name);
    if (alias != _fileAliases.end() && !(path = existing(alias->second)).empty()) return path;
    // "Roboto" tries "fonts/Roboto.ttf" and "Roboto.ttf"; "Roboto.otf" tries neither.
    if (!name.empty() && !hasExtension(name)) {
        if (!(path = existing("fonts/" + name + ".ttf")).empty()) return path;
        if (!(path = existing(name + ".ttf")).empty()) return path;
    }
    return "";
}

std::string FontResolver::resolveWithoutDefault(const std::string& name) {
    std::lock_guard<std::mutex> lock(_mutex);
    return lookUpLocked(name);
}

std::string FontResolver::resolve(const std::string& name) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::string path = lookUpLocked(name);
    if (!path.empty()) return path;
    std::string fallback = existing(_defaultFont);
    if (_reported.insert(name).second) {
        if (fallback.empty()) {
            log("Label: font \"%s\" not found and no default font is available", name.c_str());
        } else {
            log("Label: font \"%s\" not found, using the default font \"%s\"", name.c_str(), _defaultFont.c_str());
        }
    }
    return fallback;
}

void FontResolver::setDefaultFontPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(_mutex);
    _defaultFont = path;
}

std::string FontResolver::getDefaultFontPath() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _defaultFont;
}

void FontResolver::registerAlias(const std::string& name, const std::string& file) {
    std::lock_guard<std::mutex> lock(_mutex);
    _aliases[name] = file;
}

// The default font path is kept.
void FontResolver::reset() {
    std::lock_guard<std::mutex> lock(_mutex);
    _aliases.clear();
    _fileAliases.clear();
    _fallbackLoaded = false;
    _reported.clear();
}

}  // namespace engine
