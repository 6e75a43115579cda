#pragma once

#include <functional>

namespace plugin {

/// Helpers shared by the plug-ins.
class PluginUtils {
public:
    /// Hands `function` to the engine's main thread (runs at the start of the next frame);
    /// callable from any thread.
    static void runOnMainThread(std::function<void()> function);
};

}  // namespace plugin
