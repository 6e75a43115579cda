/*
 * Appends each plug-in call to one vector under a mutex. Readers get copies made under the same
 * lock, so a caller can walk its list while other threads go on recording or clear the log.
 */
#include "plugins/PluginCallRecorder.h"

namespace plugin {

void PluginCallRecorder::record(const PluginCall& call) {
    std::lock_guard<std::mutex> lock(_mutex);
    _calls.push_back(call);
}

std::vector<PluginCall> PluginCallRecorder::getCalls() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _calls;
}

std::vector<PluginCall> PluginCallRecorder::getCalls(const std::string& method) const {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<PluginCall> matching;
    for (const PluginCall& call : _calls) {
        if (call.method == method) matching.push_back(call);
    }
    return matching;
}

void PluginCallRecorder::clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _calls.clear();
}

}  // namespace plugin
