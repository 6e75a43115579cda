// The desktop host: plays the Android host's part on Linux. It picks the frame size, the
// writable directory, the resource root and the settings, creates the application object
// and runs the frame loop at the animation interval.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "ApplicationFactory.h"
#include "engine/base/Log.h"
#include "engine/director/Application.h"
#include "engine/director/Device.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/io/FileUtils.h"
#ifdef PENNIVO_HAVE_PLUGINS
#include "plugins/PluginManager.h"
#endif

#ifndef PENNIVO_RESOURCE_DIR
#define PENNIVO_RESOURCE_DIR "Resources"
#endif
#ifndef PENNIVO_DEFAULT_SETTINGS
#define PENNIVO_DEFAULT_SETTINGS "config/settings.json"
#endif

namespace {

namespace fs = std::filesystem;

std::atomic<bool> g_stopRequested{false};

void onStopSignal(int) { g_stopRequested = true; }

const char* const kUsage =
    "usage: pennivo [options]\n"
    "  --headless          run without a window\n"
    "  --frames N          run N frames of 1/60 s as fast as possible, then exit\n"
    "  --width W           frame width in pixels (default 720)\n"
    "  --height H          frame height in pixels (default 960)\n"
    "  --dpi D             screen density reported to the game (default 160)\n"
    "  --writable DIR      writable directory (default $XDG_DATA_HOME/pennivo or ~/.local/share/pennivo)\n"
    "  --resources DIR     resource root (default the source tree's Resources)\n"
    "  --settings FILE     settings file (JSON) for the game and the offline plug-ins\n"
    "                      (default the source tree's config/settings.json)\n"
    "  --help              show this text\n";

// Parses a whole decimal number in [minimum, maximum]; false for anything else.
bool parseNumber(const char* text, long minimum, long maximum, long& out) {
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < minimum || value > maximum) return false;
    out = value;
    return true;
}

std::string withTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string defaultWritableDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/pennivo";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/pennivo";
    return (fs::temp_directory_path() / "pennivo").string();
}

enum class ParseResult { RUN, HELP, ERROR };

ParseResult parseOptions(int argc, char** argv, host::DesktopOptions& options, std::string& error) {
    std::string writable;
    std::string resources = PENNIVO_RESOURCE_DIR;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        long number = 0;
        if (arg == "--help" || arg == "-h") {
            return ParseResult::HELP;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames") {
            const char* v = value("--frames");
            if (!v) return ParseResult::ERROR;
            if (!parseNumber(v, 0, 100000000L, number)) {
                error = "--frames needs a whole number >= 0";
                return ParseResult::ERROR;
            }
            options.frames = number;
        } else if (arg == "--width" || arg == "--height") {
            const char* v = value(arg.c_str());
            if (!v) return ParseResult::ERROR;
            if (!parseNumber(v, 1, 16384, number)) {
                error = arg + " needs a whole number of pixels between 1 and 16384";
                return ParseResult::ERROR;
            }
            (arg == "--width" ? options.width : options.height) = static_cast<int>(number);
        } else if (arg == "--dpi") {
            const char* v = value("--dpi");
            if (!v) return ParseResult::ERROR;
            if (!parseNumber(v, 1, 10000, number)) {
                error = "--dpi needs a whole number between 1 and 10000";
                return ParseResult::ERROR;
            }
            options.dpi = static_cast<int>(number);
        } else if (arg == "--writable") {
            const char* v = value("--writable");
            if (!v) return ParseResult::ERROR;
            writable = v;
        } else if (arg == "--resources") {
            const char* v = value("--resources");
            if (!v) return ParseResult::ERROR;
            resources = v;
            std::error_code ec;
            if (!fs::is_directory(resources, ec)) {
                error = "--resources: no such directory: " + resources;
                return ParseResult::ERROR;
            }
        } else if (arg == "--settings") {
            const char* v = value("--settings");
            if (!v) return ParseResult::ERROR;
            options.settingsFile = v;
            std::error_code ec;
            if (!fs::is_regular_file(options.settingsFile, ec)) {
                error = "--settings: no such file: " + options.settingsFile;
                return ParseResult::ERROR;
            }
        } else {
            error = "unknown option: " + arg;
            return ParseResult::ERROR;
        }
    }

    if (options.settingsFile.empty()) {
        // The repository's file of non-secret defaults, when it is there.
        std::error_code ec;
        if (fs::is_regular_file(PENNIVO_DEFAULT_SETTINGS, ec)) options.settingsFile = PENNIVO_DEFAULT_SETTINGS;
    }
    if (writable.empty()) writable = defaultWritableDirectory();
    std::error_code ec;
    fs::create_directories(writable, ec);
    if (!fs::is_directory(writable, ec)) {
        error = "cannot create the writable directory " + writable;
        return ParseResult::ERROR;
    }
    options.writablePath = withTrailingSlash(fs::absolute(writable, ec).lexically_normal().string());
    options.resourceRoot = withTrailingSlash(fs::absolute(resources, ec).lexically_normal().string());
    return ParseResult::RUN;
}

// Sets up the engine the way the Android host does before the application starts.
void prepareEngine(const host::DesktopOptions& options) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setWritablePath(options.writablePath);
    files->setDefaultResourceRootPath(options.resourceRoot);
    if (!files->isDirectoryExist(options.resourceRoot)) {
        engine::log("host: resource root %s is missing; pictures and sounds will not load",
                    options.resourceRoot.c_str());
    }
    engine::Device::setDPI(options.dpi);

    const engine::Size frame(static_cast<float>(options.width), static_cast<float>(options.height));
    engine::GLView::setDefaultFrameSize(frame);
    engine::GLView* view = engine::GLView::createWithRect("Pennivo", engine::Rect(0.f, 0.f, frame.width, frame.height));
    engine::Director::getInstance()->setOpenGLView(view);
}

bool loadSettings(const host::DesktopOptions& options) {
    if (options.settingsFile.empty()) return true;
#ifdef PENNIVO_HAVE_PLUGINS
    return plugin::PluginManager::getInstance()->loadScriptFromFile(options.settingsFile);
#else
    engine::log("host: no plug-ins in this build; settings file %s not used", options.settingsFile.c_str());
    return true;
#endif
}

// Runs the frame loop: a fixed number of frames back to back, or paced at the animation
// interval until a stop signal arrives.
void runFrames(const host::DesktopOptions& options) {
    engine::Director* director = engine::Director::getInstance();
    const float dt = 1.f / 60.f;
    if (options.frames >= 0) {
        for (long i = 0; i < options.frames && !g_stopRequested; ++i) director->mainLoop(dt);
        return;
    }
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    while (!g_stopRequested) {
        const float interval = director->getAnimationInterval();
        director->mainLoop(interval);
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(interval));
        auto now = Clock::now();
        if (next > now) {
            std::this_thread::sleep_until(next);
        } else {
            next = now;  // fell behind: do not try to catch up
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    host::DesktopOptions options;
    std::string error;
    switch (parseOptions(argc, argv, options, error)) {
        case ParseResult::HELP:
            std::fputs(kUsage, stdout);
            return 0;
        case ParseResult::ERROR:
            std::fprintf(stderr, "pennivo: %s\n%s", error.c_str(), kUsage);
            return 2;
        case ParseResult::RUN:
            break;
    }
    if (!options.headless) {
        engine::log("host: no display support in this build yet; running headless");
        options.headless = true;
    }
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);

    prepareEngine(options);
    if (!loadSettings(options)) {
        std::fprintf(stderr, "pennivo: the settings file %s could not be read\n", options.settingsFile.c_str());
        return 2;
    }
    engine::log("host: frame %dx%d, writable %s, resources %s", options.width, options.height,
                options.writablePath.c_str(), options.resourceRoot.c_str());

    // The application object lives for the whole process, as on Android.
    engine::Application* app = host::createApplication(options);
    if (app) app->setSettingsPath(options.settingsFile);
    if (!app || app->run() != 0) {
        std::fprintf(stderr, "pennivo: the application did not start\n");
        return 1;
    }
    runFrames(options);
    engine::Director::getInstance()->purgeDirector();
    return 0;
}
