#pragma once

#include <map>
#include <memory>
#include <string>

#include "plugins/OfflineScript.h"
#include "plugins/PluginCallRecorder.h"

struct _JavaVM;

namespace plugin {

class PluginProtocol;

/// Loads plug-ins by name and holds what the offline plug-ins share: the script they answer
/// from and the recorder of the calls made on them. Main thread only (the recorder is thread-safe).
class PluginManager {
public:
    static PluginManager* getInstance();
    /// Unloads every plug-in and forgets the script and the recorded calls.
    static void destroyInstance();

    /// The plug-in of that name ("AdsAdmob" gives a ProtocolAds), the same object on every call
    /// until unloaded; null with a log line for a name it does not know. Owned by the manager.
    PluginProtocol* loadPlugin(const std::string& name);
    /// Destroys a loaded plug-in; results still queued for it are dropped.
    void unloadPlugin(const std::string& name);

    /// Replaces the script the offline plug-ins answer from.
    void setScript(const OfflineScript& script) { _script = script; }
    const OfflineScript& getScript() const { return _script; }
    /// Reads a script from a small JSON file (the desktop host's settings); false with a log
    /// line, keeping the current script, when the file is missing or malformed.
    bool loadScriptFromFile(const std::string& path);

    PluginCallRecorder& getCallRecorder() { return _recorder; }

    /// The Java VM the host hands over at start (null on the desktop host).
    void setJavaVM(_JavaVM* javaVM) { _javaVM = javaVM; }
    _JavaVM* getJavaVM() const { return _javaVM; }

    PluginManager(const PluginManager&) = delete;
    PluginManager& operator=(const PluginManager&) = delete;

private:
    PluginManager();
    ~PluginManager();

    std::map<std::string, std::unique_ptr<PluginProtocol>> _plugins;
    OfflineScript _script;
    PluginCallRecorder _recorder;
    _JavaVM* _javaVM = nullptr;
};

}  // namespace plugin
