#pragma once

#include <string>

namespace plugin {

/// Base of every plug-in that PluginManager loads. Main thread only.
class PluginProtocol {
public:
    virtual ~PluginProtocol();

    /// The name the plug-in is loaded by ("AdsAdmob").
    virtual std::string getPluginName() const = 0;
    virtual std::string getPluginVersion() const = 0;
    /// Debug mode makes the plug-in log more (never secrets or ids).
    virtual void setDebugMode(bool debug);
    bool isDebugMode() const { return _debugMode; }

protected:
    PluginProtocol();

private:
    bool _debugMode = false;
};

}  // namespace plugin
