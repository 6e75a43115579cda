/*
 * Makes the desktop host's application object.
 */
#include "host/desktop/ApplicationFactory.h"

#include "GameApp.h"

namespace host {

engine::Application* createApplication(const DesktopOptions& options) {
    auto* app = new GameApp();
    // Must precede launch, whose first step loads this file.
    app->setSettingsPath(options.settingsFile);
    return app;
}

}  // namespace host
