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
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/director/Application.h"
#include "engine/director/Device.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Label.h"
#include "host/audio/SdlMixerAudioBackend.h"
#include "host/desktop/ApplicationFactory.h"
#include "host/offscreen/OffscreenDisplay.h"
#include "host/window/SdlWindow.h"
#include "plugins/PluginManager.h"

#ifndef PENNIVO_RESOURCE_DIR
// A build that defines neither path gets relative ones, which are looked up from the directory the
// program is started in.
#define PENNIVO_RESOURCE_DIR "Resources"
#endif
#ifndef PENNIVO_DEFAULT_SETTINGS
#define PENNIVO_DEFAULT_SETTINGS "Resources/config/settings.json"
#endif
#ifndef PENNIVO_DEFAULT_FONT
// Debian's fonts-dejavu-core: what a label shows when its own font cannot be found.
#define PENNIVO_DEFAULT_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace {

namespace fs = std::filesystem;

// Set by onStopSignal and read by runFrames between frames, so a stop lets the running frame
// finish and main go through its normal shutdown.
std::atomic<bool> g_stopRequested{false};

// A signal handler may do very little: storing to a lock-free atomic is allowed, logging or
// closing the engine is not.
void onStopSignal(int) { g_stopRequested = true; }

// Goes to stdout for --help and to stderr after a bad option. The defaults and limits quoted here
// are repeated by hand from DesktopOptions and parseOptions, so a change there needs one here too.
const char* const kUsage =
    "usage: pennivo [options]\n"
    "  --headless          run without a window (a window opens when a display is there)\n"
    "  --frames N          run N frames of 1/60 s (headless: as fast as possible), then exit\n"
    "  --screenshot FILE   render off-screen (EGL) and write the last frame to FILE as PNG;\n"
    "                      implies --headless and needs --frames N with N >= 1\n"
    "  --width W           frame width in pixels (default 720)\n"
    "  --height H          frame height in pixels (default 960)\n"
    "  --dpi D             screen density reported to the game (default 160)\n"
    "  --window-scale S    window size as a multiple of the frame size, 0.25 to 4 (default 1)\n"
    "  --api-url URL       the back end's base URL (http:// or https://), in place of the\n"
    "                      settings file's \"apiBaseUrl\"\n"
    "  --writable DIR      writable directory (default $XDG_DATA_HOME/pennivo or ~/.local/share/pennivo)\n"
    "  --resources DIR     resource root (default the source tree's Resources)\n"
    "  --settings FILE     settings file (JSON) for the game and the offline plug-ins\n"
    "                      (default the resources' config/settings.json)\n"
    "  --help              show this text\n";

// Parses a whole decimal number in [minimum, maximum]; false for anything else.
bool parseNumber(const char* text, long minimum, long maximum, long& out) {
    if (!text || !*text) return false;
    // strtol reports overflow through errno but never clears it, so an old error would make a good
    // number fail.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // Text left at end refuses input such as "12px". The result is stored only on success, so the
    // caller's value survives a failure.
    if (errno != 0 || *end != '\0' || value < minimum || value > maximum) return false;
    out = value;
    return true;
}

// Parses a decimal number in [minimum, maximum]; false for anything else.
bool parseScale(const char* text, double minimum, double maximum, double& out) {
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text, &end);
    // The range test is negated so that NaN, which strtod accepts and which fails both
    // comparisons, is refused; testing for below minimum or above maximum would let it through.
    if (errno != 0 || *end != '\0' || !(value >= minimum && value <= maximum)) return false;
    out = value;
    return true;
}

// An http or https URL with a host and no spaces or control characters.
bool isUsableBaseUrl(const std::string& url) {
    size_t schemeEnd = 0;
    if (url.compare(0, 7, "http://") == 0) {
        schemeEnd = 7;
    } else if (url.compare(0, 8, "https://") == 0) {
        schemeEnd = 8;
    } else {
        return false;
    }
    if (url.size() <= schemeEnd || url[schemeEnd] == '/') return false;
    // Read as unsigned char, the bytes from 0x80 up pass; as signed char they would be negative,
    // compare below the space and be refused.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

// Both "a/b" and "a/b/" give "a/b/"; an empty path would become the root "/".
std::string withTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// Only builds the name; parseOptions creates the directory.
std::string defaultWritableDirectory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask, and HOME is tried
    // next.
    if (xdg && *xdg == '/') return std::string(xdg) + "/pennivo";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/pennivo";
    return (fs::temp_directory_path() / "pennivo").string();
}

enum class ParseResult { RUN, HELP, ERROR };

// Works in two stages: the loop checks each argument as it reads it, then the code after it
// settles what depends on several options or on one being left out. An ERROR result comes with
// error filled in, and an option given twice keeps its last value. On HELP or ERROR the options
// may be half filled, so main uses them only after RUN.
ParseResult parseOptions(int argc, char** argv, host::DesktopOptions& options, std::string& error) {
    std::string writable;
    std::string resources = PENNIVO_RESOURCE_DIR;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument by advancing i, so the for loop then steps past it. Whatever
        // follows counts as the value, even with leading dashes: in "--frames --headless" the
        // second word reaches parseNumber and fails there. When this returns null, error is
        // already set.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        long number = 0;
        if (arg == "--help" || arg == "-h") {
            // Ends parsing at once, so arguments after --help go unchecked, while a mistake before
            // it is still reported.
            return ParseResult::HELP;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames") {
            const char* v = value("--frames");
            if (!v) return ParseResult::ERROR;
            // 0 is allowed: without a window, the application starts, runFrames runs no frame and
            // the program shuts down. Leaving the option out keeps -1, which runs until stopped.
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
        } else if (arg == "--screenshot") {
            const char* v = value("--screenshot");
            if (!v) return ParseResult::ERROR;
            if (!*v) {
                error = "--screenshot needs a file name";
                return ParseResult::ERROR;
            }
            options.screenshotFile = v;
        } else if (arg == "--window-scale") {
            const char* v = value("--window-scale");
            if (!v) return ParseResult::ERROR;
            double scale = 1.0;
            if (!parseScale(v, 0.25, 4.0, scale)) {
                error = "--window-scale needs a number between 0.25 and 4";
                return ParseResult::ERROR;
            }
            options.windowScale = static_cast<float>(scale);
        } else if (arg == "--api-url") {
            const char* v = value("--api-url");
            if (!v) return ParseResult::ERROR;
            if (!isUsableBaseUrl(v)) {
                error = "--api-url needs an http:// or https:// URL with a host";
                return ParseResult::ERROR;
            }
            options.apiBaseUrl = v;
        } else if (arg == "--writable") {
            const char* v = value("--writable");
            if (!v) return ParseResult::ERROR;
            writable = v;
        } else if (arg == "--resources") {
            const char* v = value("--resources");
            if (!v) return ParseResult::ERROR;
            resources = v;
            std::error_code ec;
            // With an error_code, a failed look-up gives false instead of an exception. Only a
            // directory named on the command line is fatal when missing; for the built-in default,
            // prepareEngine just logs a line.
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

    // Checked after the loop so that --screenshot and --frames may come in either order. With no
    // frame count there would be no last frame to save.
    if (!options.screenshotFile.empty()) {
        if (options.frames < 1) {
            error = "--screenshot needs --frames N with N >= 1";
            return ParseResult::ERROR;
        }
        // Since main opens a window only when headless is false, this also keeps a window and an
        // off-screen display from existing together.
        options.headless = true;
    }
    if (options.settingsFile.empty()) {
        // The repository's file of non-secret defaults, when it is there.
        std::error_code ec;
        // When the file is absent the name stays empty, which loadSettings takes as nothing to
        // load.
        if (fs::is_regular_file(PENNIVO_DEFAULT_SETTINGS, ec)) options.settingsFile = PENNIVO_DEFAULT_SETTINGS;
    }
    if (writable.empty()) writable = defaultWritableDirectory();
    std::error_code ec;
    // The is_directory test below decides the outcome, because create_directories also returns
    // false when the directory was already there.
    fs::create_directories(writable, ec);
    if (!fs::is_directory(writable, ec)) {
        error = "cannot create the writable directory " + writable;
        return ParseResult::ERROR;
    }
    // An absolute path keeps its meaning if the working directory changes later. lexically_normal
    // removes "." and ".." by text alone, without following symbolic links.
    options.writablePath = withTrailingSlash(fs::absolute(writable, ec).lexically_normal().string());
    options.resourceRoot = withTrailingSlash(fs::absolute(resources, ec).lexically_normal().string());
    return ParseResult::RUN;
}

// Sets up the engine the way the Android host does before the application starts.
void prepareEngine(const host::DesktopOptions& options) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // Both paths are in place before main loads the settings and starts the application.
    files->setWritablePath(options.writablePath);
    files->setDefaultResourceRootPath(options.resourceRoot);
    if (!files->isDirectoryExist(options.resourceRoot)) {
        engine::log("host: resource root %s is missing; pictures and sounds will not load",
                    options.resourceRoot.c_str());
    }
    engine::Device::setDPI(options.dpi);
    std::error_code ec;
    if (fs::is_regular_file(PENNIVO_DEFAULT_FONT, ec)) {
        engine::Label::setDefaultFontPath(PENNIVO_DEFAULT_FONT);
        engine::log("host: default font %s", PENNIVO_DEFAULT_FONT);
    } else {
        engine::log("host: default font %s is missing; a label whose font is missing shows nothing",
                    PENNIVO_DEFAULT_FONT);
    }

    const engine::Size frame(static_cast<float>(options.width), static_cast<float>(options.height));
    engine::GLView::setDefaultFrameSize(frame);
    engine::GLView* view = engine::GLView::createWithRect("Pennivo", engine::Rect(0.f, 0.f, frame.width, frame.height));
    // The director gets its view here, so the application that main creates later starts with one
    // in place.
    engine::Director::getInstance()->setOpenGLView(view);
}

bool loadSettings(const host::DesktopOptions& options) {
    // Having no settings file counts as success; false means that a named file failed to load,
    // which main treats as fatal.
    if (options.settingsFile.empty()) return true;
    return plugin::PluginManager::getInstance()->loadScriptFromFile(options.settingsFile);
}

// Runs the frame loop: a fixed number of frames back to back, or paced at the animation
// interval until a stop signal arrives.
void runFrames(const host::DesktopOptions& options) {
    engine::Director* director = engine::Director::getInstance();
    const float dt = 1.f / 60.f;
    if (options.frames >= 0) {
        // Each frame is told 1/60 s whatever it really took, so a counted run covers the same game
        // time on any machine: 120 frames are two seconds.
        for (long i = 0; i < options.frames && !g_stopRequested; ++i) director->mainLoop(dt);
        return;
    }
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    while (!g_stopRequested) {
        // Read anew for each frame, so a changed interval takes effect from the next one.
        const float interval = director->getAnimationInterval();
        director->mainLoop(interval);
        // The deadline moves on by one interval from the previous deadline, not from the time of
        // waking, so small sleep errors do not add up. At 1/60 s, a frame that takes 5 ms is
        // followed by a sleep of about 11.7 ms, while one that takes 40 ms gets no sleep and the
        // schedule restarts from now.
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

// Runs the process in a fixed order: options, engine, settings, drawing context, application,
// frames, screenshot, shutdown. Exit code 2 stands for bad options or an unreadable settings file,
// 1 for a failed start or screenshot, and 0 for help or a normal end.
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
    // Installed before the engine is prepared, so a Ctrl-C during start-up is remembered and ends
    // runFrames at its first check.
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);

    prepareEngine(options);
    if (!loadSettings(options)) {
        std::fprintf(stderr, "pennivo: the settings file %s could not be read\n", options.settingsFile.c_str());
        return 2;
    }
    engine::log("host: frame %dx%d, writable %s, resources %s", options.width, options.height,
                options.writablePath.c_str(), options.resourceRoot.c_str());

    // The drawing context comes before the application, which makes textures and programs
    // as it starts: a window where a display is there, EGL off-screen for a screenshot.
    std::unique_ptr<host::SdlWindow> window;
    std::unique_ptr<host::OffscreenDisplay> offscreen;
    bool realAudio = false;
    if (!options.headless) {
        window = host::SdlWindow::open("Pennivo", options.width, options.height, options.windowScale);
        if (!window) {
            engine::log("host: no window can be opened; running headless");
            options.headless = true;
        } else if (auto audio = host::SdlMixerAudioBackend::create()) {
            // Real sound is tried only once a window is open. If create gives null, the engine
            // keeps the backend it had and realAudio stays false, so the shutdown leaves the
            // backend alone.
            engine::AudioEngine::getInstance()->setBackend(std::move(audio));
            realAudio = true;
        }
    }
    if (!options.screenshotFile.empty()) {
        offscreen = host::OffscreenDisplay::create(options.width, options.height);
        // Unlike a missing window, this ends the program, because the requested picture cannot be
        // made without the off-screen display.
        if (!offscreen) {
            std::fprintf(stderr, "pennivo: --screenshot needs EGL with Mesa's surfaceless platform "
                                 "(Debian libegl-mesa0, libgl1-mesa-dri)\n");
            return 1;
        }
    }

    // The application object lives for the whole process, as on Android.
    engine::Application* app = host::createApplication(options);
    if (app) app->setSettingsPath(options.settingsFile);
    if (!app || app->run() != 0) {
        std::fprintf(stderr, "pennivo: the application did not start\n");
        return 1;
    }
    if (window) {
        window->runFrameLoop(app, options.frames, g_stopRequested);
    } else {
        runFrames(options);
    }
    int exitCode = 0;
    // Written while the scenes and the off-screen display still exist. A failure only changes the
    // exit code, so the shutdown below still runs.
    if (offscreen && !offscreen->writeScreenshot(options.screenshotFile)) {
        std::fprintf(stderr, "pennivo: the screenshot %s could not be written\n", options.screenshotFile.c_str());
        exitCode = 1;
    }
    engine::Director::getInstance()->purgeDirector();
    // Sound and drawing contexts close after the scenes that use them.
    if (realAudio) engine::AudioEngine::getInstance()->setBackend(nullptr);
    offscreen.reset();
    window.reset();
    return exitCode;
}
