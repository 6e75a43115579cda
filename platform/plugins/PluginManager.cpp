/*
 * Creates plug-ins on first request and keeps them in a map by name, which owns them; callers get
 * plain pointers that last until unloadPlugin() or destroyInstance(). The instance is built on the
 * first getInstance(), so a call after destroyInstance() starts afresh with no plug-ins, script or
 * recorded calls.
 */
#include "plugins/PluginManager.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "plugins/AdsAdmob.h"

namespace plugin {

namespace {

PluginManager* s_instance = nullptr;

}  // namespace

PluginManager* PluginManager::getInstance() {
    if (!s_instance) s_instance = new PluginManager();
    return s_instance;
}

void PluginManager::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

PluginManager::PluginManager() = default;
PluginManager::~PluginManager() = default;

PluginProtocol* PluginManager::loadPlugin(const std::string& name) {
    auto found = _plugins.find(name);
    if (found != _plugins.end()) return found->second.get();
    std::unique_ptr<PluginProtocol> created;
    if (name == AdsAdmob::kPluginName) created = std::make_unique<AdsAdmob>();
    if (!created) {
        engine::log("PluginManager: no plug-in named \"%s\"", name.c_str());
        return nullptr;
    }
    PluginProtocol* plugin = created.get();
    // The plain pointer is taken above because `created` is empty once moved into the map.
    _plugins.emplace(name, std::move(created));
    return plugin;
}

void PluginManager::unloadPlugin(const std::string& name) {
    _plugins.erase(name);
}

bool PluginManager::loadScriptFromFile(const std::string& path) {
    auto* files = engine::FileUtils::getInstance();
    if (!files->isFileExist(path)) {
        engine::log("PluginManager: no plug-in script at %s", path.c_str());
        return false;
    }
    OfflineScript script;
    std::string error;
    // Parsed into a local, so a refused file leaves `_script` as it was.
    if (!OfflineScript::parseJson(files->getStringFromFile(path), script, error)) {
        engine::log("PluginManager: plug-in script %s refused: %s", path.c_str(), error.c_str());
        return false;
    }
    _script = std::move(script);
    return true;
}

}  // namespace plugin
