#pragma once

#include <string>

namespace engine {
class Application;
}

namespace host {

/// What the desktop host decided before it creates the application object.
struct DesktopOptions {
    /// Frame size in pixels.
    int width = 720;
    int height = 960;
    /// Runs without a window; `frames` < 0 means until stopped (Ctrl-C).
    bool headless = false;
    long frames = -1;
    /// Writable directory (ends in "/"), resource root, optional settings file.
    std::string writablePath;
    std::string resourceRoot;
    std::string settingsFile;
    int dpi = 160;
    /// `--screenshot FILE`: render off-screen with EGL and write the last frame there as PNG.
    std::string screenshotFile;
    /// Screen pixels per frame pixel of the window (`--window-scale`).
    float windowScale = 1.f;
    /// `--api-url URL`: the back end's base URL, in place of the settings file's "apiBaseUrl".
    std::string apiBaseUrl;
};

/// Creates the one application object the host runs (never deleted): the game's, with the
/// settings file and the back end's base URL the options name; the game's picture picker gets
/// the desktop's file chooser.
engine::Application* createApplication(const DesktopOptions& options);

}  // namespace host
