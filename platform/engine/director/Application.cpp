/*
 * Holds the process-wide application pointer and the launch sequence. The constructor registers
 * the object, `getInstance` hands it out, and `run` turns the subclass's launch result into an
 * exit code.
 */
#include "engine/director/Application.h"

#include "engine/base/Log.h"

namespace engine {

namespace {
Application* g_application = nullptr;
}  // namespace

Application::Application() {
    if (g_application) log("application: a second application object replaces the first");
    g_application = this;
}

Application::~Application() {
    // After a replacement, destroying the older object must not clear the newer one's
    // registration.
    if (g_application == this) g_application = nullptr;
}

Application* Application::getInstance() { return g_application; }

int Application::run() {
    initGLContextAttrs();
    if (!applicationDidFinishLaunching()) {
        log("application: launch failed");
        return 1;
    }
    return 0;
}

}  // namespace engine
