/*
 * Runs the desktop image picker against small shell scripts that act as the file chooser, and
 * checks what the delegate hears. Each test writes its files into a temporary directory, names a
 * script in the game settings where it needs one, and calls pickImage. The script runs as a child
 * process, so its answer comes back through later frames, and the tests step frames and sleep in
 * turn until the recorder has been called. Picker and settings are singletons shared by the tests,
 * so teardown waits for an open chooser, detaches the recorder and resets the settings.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "GameConfig.h"
#include "ImagePicker.h"
#include "PngFixture.h"
#include "TempDir.h"
#include "engine/base/Log.h"
#include "engine/scene/Texture2D.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/TestEngine.h"
#include "host/bridge/JniHelper.h"
#include "host/picker/FileChooser.h"

namespace {

// Remembers what the picker handed over, and on which thread.
class PickRecorder : public ImagePickerDelegate {
public:
    // Size and corner pixel are copied during the call, so later checks on them need no access to
    // the texture; the tests compare `last` with null and nothing more.
    void didFinishPickingWithResult(engine::Texture2D* result) override {
        ++calls;
        last = result;
        thread = std::this_thread::get_id();
        if (result) {
            size = result->getContentSizeInPixels();
            topLeft = result->getPixel(0, 0);
        }
    }
    int calls = 0;
    engine::Texture2D* last = nullptr;
    std::thread::id thread;
    engine::Size size;
    engine::Color4B topLeft;
};

// The desktop picker with the chooser command pointed at scripts that stand in for zenity:
// the real picker code runs them as child processes and reads the file they name.
class DesktopPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        host::JniHelper::setJavaVM(nullptr);  // the desktop: no Java host
        const std::vector<unsigned char> png = testsupport::makePng(3, 2);
        picture = dir.write("pictures/coin face.png", std::string(png.begin(), png.end()));
        // The name ends in .png but the content is plain text, so a picker that judged by the
        // extension would accept it.
        notAPicture = dir.write("pictures/notes.png", "just some text, not a picture\n");
    }
    void TearDown() override {
        // A dialog still open must not answer into the next test.
        for (int i = 0; i < 1000 && host::FileChooser::isRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // One more frame lets an answer that is already queued arrive while the recorder still
        // exists; cancelPick then detaches it.
        driver.step(1);
        ImagePicker::getInstance()->cancelPick(&picker);
        GameConfig::getInstance()->resetToDefaults();
    }

    // An executable script standing in for the chooser; it records its arguments.
    std::string script(const std::string& name, const std::string& body) {
        // The script first writes its arguments, one per line, to a file named after itself, then
        // runs the body. script("chooser", ...) fills "chooser.args", which argsOf("chooser")
        // reads back.
        const std::string path =
            dir.write(name, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (dir / name) + ".args'\n" + body + "\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }
    // The command is pasted into the JSON text unescaped, so it must not contain double quotes or
    // backslashes.
    void useChooser(const std::string& command) {
        GameConfig::getInstance()->loadFromString("{\"imagePickerCommand\": \"" + command + "\"}",
                                                  "test settings");
    }
    // Runs frames until the delegate heard something (the chooser is a real process).
    bool waitForAnswer() {
        // At most 1000 rounds with 10 ms of sleep, so a chooser that never answers fails the test
        // after roughly ten seconds instead of hanging it.
        for (int i = 0; i < 1000; ++i) {
            driver.step(1);
            if (picker.calls > 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // A script that never ran leaves no file, and the result is then an empty string.
    std::string argsOf(const std::string& name) {
        std::ifstream in(dir / (name + ".args"));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Declared first and so destroyed last: the scripts and pictures outlive the engine and the
    // recorder.
    testsupport::TempDir dir{"picker"};
    engine::TestEngine testEngine;
    engine::FrameDriver driver;
    PickRecorder picker;
    std::string picture;
    std::string notAPicture;
};

TEST_F(DesktopPickerTest, TheChosenPictureReachesTheDelegateAsATextureOnTheMainThread) {
    useChooser(script("chooser", "printf '%s\\n' '" + picture + "'"));
    ImagePicker::getInstance()->pickImage(&picker);
    // No frame has run since pickImage, so a call counted here would mean that it had blocked for
    // the answer.
    EXPECT_EQ(picker.calls, 0) << "the dialog runs beside the frame loop";

    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(picker.calls, 1);
    ASSERT_NE(picker.last, nullptr);
    EXPECT_EQ(picker.thread, std::this_thread::get_id());
    EXPECT_FLOAT_EQ(picker.size.width, 3.f);
    EXPECT_FLOAT_EQ(picker.size.height, 2.f);
    // The fixture's pattern: pixel (0, 0) = (0, 0, 200, 255).
    EXPECT_EQ(picker.topLeft.b, 200);
    EXPECT_EQ(picker.topLeft.a, 255);

    // zenity's own arguments, one by one (no shell joins or splits them).
    EXPECT_EQ(argsOf("chooser"),
              "--file-selection\n--title=Choose a picture\n"
              "--file-filter=Pictures | *.png *.PNG *.jpg *.JPG *.jpeg *.JPEG\n");
}

TEST_F(DesktopPickerTest, NothingUsableReachesTheDelegateAsNullWithOneLogLine) {
    struct Case {
        const char* name;
        std::string command;
        const char* logged;
    };
    const std::string oneByte = dir.write("pictures/one.png", "x");
    // truncate stretches the empty file to one byte over the limit, the smallest size that must be
    // refused, without writing that much data.
    const std::string bigFile = dir / "pictures/big.png";
    ::truncate(dir.write("pictures/big.png", "").c_str(), ImagePicker::kMaxPickedFileBytes + 1);
    // Exit status 1 and a silent exit 0 both count as no choice and share a log line; status 5 is
    // reported as a failure with its number.
    const Case cases[] = {
        {"cancelled", script("cancel", "exit 1"), "picker: no file was chosen"},
        {"nothing printed", script("silent", "exit 0"), "picker: no file was chosen"},
        {"chooser failed", script("broken", "exit 5"), "picker: the chooser failed (exit status 5)"},
        {"missing program", dir / "no-such-zenity", "picker: the chooser"},
        {"not a picture", script("text", "printf '%s\\n' '" + notAPicture + "'"),
         "picker: the picked file is not a picture"},
        {"one byte", script("tiny", "printf '%s\\n' '" + oneByte + "'"),
         "picker: the picked file is not a picture"},
        {"missing file", script("gone", "printf '%s\\n' '" + (dir / "pictures/gone.png") + "'"),
         "picker: the chosen file cannot be opened"},
        {"a folder", script("folder", "printf '%s\\n' '" + (dir / "pictures") + "'"),
         "picker: the chosen path is not a regular file"},
        {"too large", script("big", "printf '%s\\n' '" + bigFile + "'"),
         "picker: the chosen file is larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the call count back to 0. Otherwise waitForAnswer would return at once on the
        // answer of the case before.
        picker = PickRecorder();
        useChooser(c.command);
        // A new capture for each case, so a line logged by an earlier case cannot satisfy this
        // one.
        engine::LogCapture log;
        ImagePicker::getInstance()->pickImage(&picker);
        ASSERT_TRUE(waitForAnswer());
        EXPECT_EQ(picker.calls, 1);
        EXPECT_EQ(picker.last, nullptr);
        EXPECT_EQ(picker.thread, std::this_thread::get_id());
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
    }
}

TEST_F(DesktopPickerTest, TheFrameLoopRunsWhileTheDialogIsOpen) {
    // The stand-in waits until the test lets it answer: frames run meanwhile, and a second
    // pick while the dialog is open opens no second dialog.
    const std::string gate = dir / "gate";
    // The script polls for the gate file up to 1000 times, 0.01 s apart, so it ends by itself even
    // if the test stops before opening the gate.
    useChooser(script("slow", "i=0; while [ ! -e '" + gate +
                                  "' ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done\n"
                                  "printf '%s\\n' '" +
                                  picture + "'"));
    ImagePicker::getInstance()->pickImage(&picker);
    driver.step(30);
    EXPECT_EQ(picker.calls, 0);
    EXPECT_TRUE(host::FileChooser::isRunning());

    PickRecorder later;
    engine::LogCapture log;
    // No second chooser starts, yet this call still makes `later` the receiver of the pending
    // answer.
    ImagePicker::getInstance()->pickImage(&later);
    EXPECT_TRUE(log.contains("picker: the file chooser is already open"));
    dir.write("gate", "");
    // waitForAnswer watches `picker`, which must stay silent here, so the same wait is written out
    // for `later`.
    for (int i = 0; i < 1000 && later.calls == 0; ++i) {
        driver.step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The open dialog answers for the delegate of the last pick.
    EXPECT_EQ(picker.calls, 0);
    ASSERT_EQ(later.calls, 1);
    EXPECT_NE(later.last, nullptr);
    // `later` is a local object, so the picker must let go of it before the test returns.
    ImagePicker::getInstance()->cancelPick(&later);
}

TEST_F(DesktopPickerTest, WithoutAChooserSetTheDelegateHearsNullAtOnce) {
    // With the defaults back no command is set, and the answer comes inside pickImage itself: the
    // count is 1 without a single frame.
    GameConfig::getInstance()->resetToDefaults();
    engine::LogCapture log;
    ImagePicker::getInstance()->pickImage(&picker);
    EXPECT_EQ(picker.calls, 1);
    EXPECT_EQ(picker.last, nullptr);
    EXPECT_TRUE(log.contains("picker: no file chooser is set"));
}

}  // namespace
