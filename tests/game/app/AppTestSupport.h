#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ApiManager.h"
#include "GameConfig.h"
#include "GameManager.h"
#include "SoundManager.h"
#include "TempDir.h"
#include "TestFiles.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "host/desktop/ApplicationFactory.h"
#include "plugins/PluginManager.h"
#include "store/StoreService.h"

namespace apptest {

/// Settings file text with the given members (texts), in the game's settings format.
inline std::string settingsJson(const std::vector<std::pair<std::string, std::string>>& members) {
    std::string json = "{";
    for (size_t i = 0; i < members.size(); ++i) {
        if (i) json += ", ";
        json += "\"" + members[i].first + "\": \"" + members[i].second + "\"";
    }
    return json + "}";
}

/// Puts every process-wide service the game uses back to a first start in a fresh
/// writable directory with the shipped resources, as a new process would see them.
inline void resetGameServices(const std::string& writablePath) {
    engine::Director::getInstance()->resetForTests();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(PENNIVO_RESOURCE_DIR);
    files->setSearchResolutionsOrder({});
    files->setWritablePath(writablePath);
    engine::UserDefault::resetForTests();
    engine::AudioEngine::destroyInstance();
    plugin::PluginManager::destroyInstance();
    store::StoreService::destroyInstance();
    ApiManager::destroyInstance();
    GameManager::getInstance()->reset();
    GameConfig::getInstance()->resetToDefaults();
    SoundManager::getInstance()->loadData();
}

/// The audio engine's recording backend.
inline engine::NullAudioBackend* audioRecorder() {
    return dynamic_cast<engine::NullAudioBackend*>(engine::AudioEngine::getInstance()->getBackend());
}

/// Stores a signed-in session the way the back-end client keeps it.
inline void storeSession(const std::string& accessToken, int userId) {
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setStringForKey("PennivoUDApiAccessToken", accessToken);
    settings->setStringForKey("PennivoUDApiRefreshToken", "refresh-" + accessToken);
    settings->setIntegerForKey("PennivoUDApiUserId", userId);
    settings->flush();
}

/// The back-end requests of the client's call log (session saves and score loads left out).
inline std::vector<std::string> requestsMade() {
    std::vector<std::string> requests;
    for (const std::string& call : ApiManager::getInstance()->getCallLog()) {
        if (call.rfind("saveData", 0) == 0 || call.rfind("loadScore", 0) == 0) continue;
        requests.push_back(call);
    }
    return requests;
}

/// Starts the game the way the desktop host does: a view of the frame size, the application
/// from the game's factory, the settings path handed over, then `run()`.
class HostLaunch {
public:
    HostLaunch(const host::DesktopOptions& options, bool withView = true) {
        if (withView) {
            engine::GLView::setDefaultFrameSize(
                engine::Size(static_cast<float>(options.width), static_cast<float>(options.height)));
            engine::GLView* view = engine::GLView::createWithRect(
                "Pennivo", engine::Rect(0.f, 0.f, static_cast<float>(options.width), static_cast<float>(options.height)));
            engine::Director::getInstance()->setOpenGLView(view);
        }
        _app.reset(host::createApplication(options));
        _app->setSettingsPath(options.settingsFile);
        _result = _app->run();
    }
    /// Ends the game: the application object goes, the HTTP worker stops (so no late answer
    /// can reach a client a later test replaces) and the engine is reset.
    ~HostLaunch() {
        _app.reset();
        engine::network::HttpClient::destroyInstance();
        engine::Director::getInstance()->resetForTests();
    }
    HostLaunch(const HostLaunch&) = delete;
    HostLaunch& operator=(const HostLaunch&) = delete;

    engine::Application* app() const { return _app.get(); }
    int result() const { return _result; }

private:
    std::unique_ptr<engine::Application> _app;
    int _result = -1;
};

}  // namespace apptest
