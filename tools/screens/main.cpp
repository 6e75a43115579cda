// pennivo_screens: renders one built screen of the game off-screen (EGL) at a given frame size
// and writes it as PNG, so a change can be looked at again. The game launches as on a device
// (its own application object and settings), against a loopback test back end and with the
// cached data and stored session the screen's table entry asks for; then the entry builds the
// screen through the game's own code and plays it until it shows what the picture is of.
//
//   pennivo_screens --list
//   pennivo_screens --screen NAME --width W --height H --out FILE.png [--resources DIR]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "GameApp.h"
#include "ScreenShots.h"
#include "TestBackend.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/director/Device.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Label.h"
#include "host/offscreen/OffscreenDisplay.h"

#ifndef PENNIVO_RESOURCE_DIR
#define PENNIVO_RESOURCE_DIR "Resources"
#endif

namespace fs = std::filesystem;

namespace screens {

void ScreenContext::pumpFor(std::chrono::milliseconds wall) {
    const auto until = std::chrono::steady_clock::now() + wall;
    while (std::chrono::steady_clock::now() < until) {
        frames.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace screens

namespace {

const char* const kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

int usage() {
    std::fputs("usage: pennivo_screens --list\n"
               "       pennivo_screens --screen NAME --width W --height H --out FILE.png [--resources DIR]\n",
               stderr);
    return 2;
}

// The stored state a start of the game finds: the tutorial flag and, signed in, a session.
void prepareSettings(const screens::ScreenStart& start) {
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->setBoolForKey("kUDTutorialFinished", start.tutorialFinished);
    if (start.signedIn) {
        settings->setStringForKey("PennivoUDApiAccessToken", "access-token");
        settings->setStringForKey("PennivoUDApiRefreshToken", "refresh-token");
        settings->setIntegerForKey("PennivoUDApiUserId", 42);
    }
    settings->flush();
}

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    std::string name, out, resources = PENNIVO_RESOURCE_DIR;
    int width = 720, height = 960;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--list") {
            list = true;
        } else if (arg == "--screen" && hasValue) {
            name = argv[++i];
        } else if (arg == "--out" && hasValue) {
            out = argv[++i];
        } else if (arg == "--resources" && hasValue) {
            resources = argv[++i];
        } else if ((arg == "--width" || arg == "--height") && hasValue) {
            const int v = std::atoi(argv[++i]);
            if (v < 1 || v > 8192) return usage();
            (arg == "--width" ? width : height) = v;
        } else {
            return usage();
        }
    }
    if (list) {
        for (const screens::ScreenEntry& entry : screens::screenTable()) std::printf("%s\n", entry.name);
        return 0;
    }
    const screens::ScreenEntry* entry = nullptr;
    for (const screens::ScreenEntry& e : screens::screenTable())
        if (name == e.name) entry = &e;
    if (!entry || out.empty()) return usage();

    // A fresh writable directory per picture, so no stored state carries over.
    char pattern[] = "/tmp/pennivo-screens-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("pennivo_screens: mkdtemp");
        return 1;
    }
    const std::string writable = std::string(pattern) + "/";

    testbackend::TestBackend backend;
    if (!backend.start()) {
        std::fprintf(stderr, "pennivo_screens: the loopback back end does not start\n");
        return 1;
    }
    const std::string settingsFile = writable + "settings.json";
    writeText(settingsFile, "{\"apiBaseUrl\": \"" + backend.baseUrl() + "/api\", \"resultSigningSecret\": \"screens\", \"termsUrl\": \"" +
                                backend.baseUrl() + "/terms-and-conditions\"}");

    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setWritablePath(writable);
    files->setDefaultResourceRootPath(fs::absolute(resources).lexically_normal().string() + "/");
    engine::Device::setDPI(160);
    if (fs::is_regular_file(kDefaultFont)) engine::Label::setDefaultFontPath(kDefaultFont);
    const engine::Size frame(static_cast<float>(width), static_cast<float>(height));
    engine::GLView::setDefaultFrameSize(frame);
    engine::Director::getInstance()->setOpenGLView(
        engine::GLView::createWithRect("Pennivo", engine::Rect(0.f, 0.f, frame.width, frame.height)));
    auto display = host::OffscreenDisplay::create(width, height);
    if (!display) {
        std::fprintf(stderr, "pennivo_screens: needs EGL with Mesa's surfaceless platform\n");
        return 1;
    }
    prepareSettings(entry->start);

    engine::FrameDriver frames;
    engine::InputInjector input(&frames);
    engine::UiHarness ui(input);
    screens::ScreenContext context{frames, input, ui, backend, writable};

    if (entry->prepare) entry->prepare(context);
    auto* app = new GameApp();
    app->setSettingsPath(settingsFile);
    if (app->run() != 0) {
        std::fprintf(stderr, "pennivo_screens: the game did not start\n");
        return 1;
    }
    frames.step();
    entry->show(context);
    // One more frame, so the picture is of what the last step left.
    frames.step();
    const bool written = display->writeScreenshot(out);
    engine::Director::getInstance()->purgeDirector();
    engine::AutoreleasePool::getInstance()->clear();
    display.reset();
    backend.stop();
    std::error_code ec;
    fs::remove_all(pattern, ec);
    return written ? 0 : 1;
}
