/*
 * Builds the game's application object for the desktop host, after giving ImagePicker its chooser;
 * an empty apiBaseUrl sets no override in GameConfig.
 */
#include "host/desktop/ApplicationFactory.h"

#include "GameApp.h"
#include "GameConfig.h"
#include "ImagePicker.h"
#include "host/desktop/DesktopPictureChooser.h"

namespace host {

engine::Application* createApplication(const DesktopOptions& options) {
    ImagePicker::getInstance()->setChooser(DesktopPictureChooser::getInstance());
    auto* app = new GameApp();
    app->setSettingsPath(options.settingsFile);
    if (!options.apiBaseUrl.empty()) GameConfig::getInstance()->setApiBaseUrlOverride(options.apiBaseUrl);
    return app;
}

}  // namespace host
