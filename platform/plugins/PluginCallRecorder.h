#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace plugin {

/// One call the game made on a plug-in.
struct PluginCall {
    std::string plugin;                         ///< "AdsAdmob", "FacebookAgent"
    std::string method;                         ///< "showAds", "login", "api", …
    std::map<std::string, std::string> params;  ///< the parameter map of the call, if any
    int number = 0;                             ///< position, Graph method or debug flag
    std::string text;                           ///< permissions or Graph path
};

/// Keeps every plug-in call in order, for tests and the desktop host's diagnostics.
/// Kept in memory only. Thread-safe.
class PluginCallRecorder {
public:
    void record(const PluginCall& call);
    /// All calls so far, oldest first.
    std::vector<PluginCall> getCalls() const;
    /// The calls of one method, oldest first.
    std::vector<PluginCall> getCalls(const std::string& method) const;
    void clear();

private:
    mutable std::mutex _mutex;
    std::vector<PluginCall> _calls;
};

}  // namespace plugin
