/*
 * Supplies a scene that writes its life-cycle calls and its destruction to a log owned by the
 * test, and a filter that picks one scene's entries out of that log.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace coretest {

/// Every life-cycle call, in order, as "<name>.<call>".
using CallLog = std::vector<std::string>;

/// A scene that records its life-cycle calls and its destruction.
class RecordingScene : public engine::Scene {
public:
    // The returned scene belongs to the autorelease pool, so whoever keeps it past the next drain
    // must hold a reference. If init() fails, the result is null and the log still gets a
    // "destroyed" entry.
    static RecordingScene* create(const std::string& name, CallLog* calls) {
        auto* scene = new RecordingScene(name, calls);
        if (scene->init()) {
            scene->autorelease();
            return scene;
        }
        delete scene;
        return nullptr;
    }
    ~RecordingScene() override { record("destroyed"); }

    void onEnter() override {
        // The base class goes first here and in the other overrides, so an entry means that the
        // engine's part of the call is over.
        engine::Scene::onEnter();
        record("onEnter");
    }
    void onEnterTransitionDidFinish() override {
        engine::Scene::onEnterTransitionDidFinish();
        record("onEnterTransitionDidFinish");
    }
    void onExitTransitionDidStart() override {
        engine::Scene::onExitTransitionDidStart();
        record("onExitTransitionDidStart");
    }
    void onExit() override {
        engine::Scene::onExit();
        record("onExit");
    }
    void cleanup() override {
        engine::Scene::cleanup();
        record("cleanup");
    }

private:
    RecordingScene(const std::string& name, CallLog* calls) : _label(name), _calls(calls) {}
    void record(const std::string& what) {
        if (_calls) _calls->push_back(_label + "." + what);
    }

    std::string _label;
    // Not owned, and written to by the destructor, so the log must outlive the scene. Null turns
    // recording off.
    CallLog* _calls;
};

/// Calls of `log` that start with `prefix`, in order.
inline CallLog callsOf(const CallLog& log, const std::string& prefix) {
    CallLog out;
    for (const auto& line : log) {
        // Pass the dot with the name: "B." cannot match a scene labelled "B2".
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    }
    return out;
}

}  // namespace coretest
