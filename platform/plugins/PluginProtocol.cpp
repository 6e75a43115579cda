/*
 * Holds the debug flag, which overrides of setDebugMode() must pass on here for isDebugMode() to
 * see it.
 */
#include "plugins/PluginProtocol.h"

namespace plugin {

PluginProtocol::PluginProtocol() = default;
PluginProtocol::~PluginProtocol() = default;

void PluginProtocol::setDebugMode(bool debug) {
    _debugMode = debug;
}

}  // namespace plugin
