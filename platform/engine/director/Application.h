#pragma once

#include <string>

namespace engine {

/// The base of the game's application object. The host creates exactly one, then calls
/// `run()` once before the frame loop, and the background/foreground hooks when the app
/// leaves or returns to the screen.
class Application {
public:
    Application();
    virtual ~Application();

    /// The application object, null before it is created.
    static Application* getInstance();

    /// Sets the GL context attributes (GLView::setGLContextAttrs) before the view exists.
    virtual void initGLContextAttrs() {}
    /// Builds the first scene; false aborts the start.
    virtual bool applicationDidFinishLaunching() = 0;
    /// The app went to the background (the host stops the frame loop).
    virtual void applicationDidEnterBackground() {}
    /// The app is coming back to the foreground.
    virtual void applicationWillEnterForeground() {}

    /// The launch sequence the host calls: initGLContextAttrs, then
    /// applicationDidFinishLaunching. Returns 0 on success, 1 when the launch failed.
    /// The frame loop itself belongs to the host.
    int run();

    /// The settings file the host names (desktop: `--settings FILE`); "" when it names none.
    /// Set by the host before `run()`.
    void setSettingsPath(const std::string& path) { _settingsPath = path; }
    const std::string& getSettingsPath() const { return _settingsPath; }

private:
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    std::string _settingsPath;
};

}  // namespace engine
