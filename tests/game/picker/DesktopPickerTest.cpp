/*
 * Runs picks through the real picker code with small shell scripts in the place of the dialog
 * program. A test writes a script into its own temporary folder, names it in the game settings,
 * starts a pick and then steps frames until the delegate is called. It then checks the texture or
 * null, the log line and, where it matters, that the script's processes have ended. The picker,
 * the chooser and the settings are singletons shared by the tests, so SetUp puts the desktop
 * chooser back and TearDown waits for a dialog still open, withdraws the delegate and resets the
 * settings. The scripts run in real time, so each wait sleeps between frames and gives up after a
 * fixed number of rounds.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "FrameTimer.h"
#include "GameConfig.h"
#include "ImagePicker.h"
#include "PngFixture.h"
#include "TempDir.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/TestEngine.h"
#include "host/bridge/JniHelper.h"
#include "host/desktop/DesktopPictureChooser.h"
#include "host/picker/FileChooser.h"

namespace {

// Remembers what the picker handed over, and on which thread.
class PickRecorder : public ImagePickerDelegate {
public:
    // Takes its samples during the call, so the tests later read these copies and compare `last`
    // with null without looking into the texture again.
    void didFinishPickingWithResult(engine::Texture2D* result) override {
        ++calls;
        last = result;
        thread = std::this_thread::get_id();
        if (result) {
            size = result->getContentSizeInPixels();
            topLeft = result->getPixel(0, 0);
            const int w = result->getPixelsWide();
            const int h = result->getPixelsHigh();
            // The samples lie ten pixels in from the left and right edges at half height, clamped
            // for small pictures. A width of 4096 gives x = 10 and x = 4085. The 3-pixel picture
            // gives x = 2 and x = 0, so there the two swap sides; its tests read `topLeft` alone.
            nearLeft = result->getPixel(std::min(10, w - 1), h / 2);
            nearRight = result->getPixel(std::max(0, w - 11), h / 2);
        }
    }
    // Tells "no answer yet" from "answered with null", because `last` is null in both cases.
    int calls = 0;
    engine::Texture2D* last = nullptr;
    std::thread::id thread;
    // Stays at its default, like the colours below, when the answer is null.
    engine::Size size;
    engine::Color4B topLeft;
    engine::Color4B nearLeft;
    engine::Color4B nearRight;
};

// The desktop picker with the chooser command pointed at scripts that stand in for zenity:
// the real picker code runs them as child processes and reads the file they name.
class DesktopPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Everything below writes into this folder, so a fatal failure here ends the set-up before
        // any file is made.
        ASSERT_FALSE(dir.path().empty());
        host::JniHelper::setJavaVM(nullptr);  // the desktop: no Java host
        // Set for each test, because one test takes the chooser away from the shared picker.
        ImagePicker::getInstance()->setChooser(host::DesktopPictureChooser::getInstance());
        const std::vector<unsigned char> png = testsupport::makePng(3, 2);
        // The space in the file name is deliberate: a path split at blanks on its way back would
        // not be found.
        picture = dir.write("pictures/coin face.png", std::string(png.begin(), png.end()));
        notAPicture = dir.write("pictures/notes.png", "just some text, not a picture\n");
    }
    void TearDown() override {
        // A dialog still open must not answer into the next test.
        for (int i = 0; i < 1000 && (host::FileChooser::isRunning() || ImagePicker::getInstance()->isFinishing()); ++i) {
            // Up to 1000 rounds of 10 ms, about ten seconds. The loop also waits for
            // `isFinishing`, since the picker can still be at work on a file after the dialog has
            // closed.
            driver.step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // One more frame, for an answer queued between the last step and the check that ended the
        // loop.
        driver.step(1);
        // The recorder is a member of this fixture and dies with it, while the picker lives on and
        // must not keep its address.
        ImagePicker::getInstance()->cancelPick(&picker);
        GameConfig::getInstance()->resetToDefaults();
    }

    // An executable script standing in for the chooser; it records its arguments.
    std::string script(const std::string& name, const std::string& body) {
        // The shell repeats the printf format for each argument, so the `.args` file gets one
        // argument per line, written before `body` runs. Paths stand between single quotes, which
        // keeps their spaces; a path holding a single quote would end the quoting early.
        const std::string path =
            dir.write(name, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (dir / name) + ".args'\n" + body + "\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }
    // The command goes into the JSON text as it is, so it must hold no double quote or backslash.
    void useChooser(const std::string& command) {
        GameConfig::getInstance()->loadFromString("{\"imagePickerCommand\": \"" + command + "\"}",
                                                  "test settings");
    }
    // Runs frames until the delegate heard something (the chooser is a real process) and the
    // chooser's worker has finished too: the answer can reach the main thread a moment before
    // the worker returns, and a pick made in that moment finds the chooser still open.
    bool waitForAnswer() {
        // Looks at the fixture's `picker` alone. A test that picks twice must reset that recorder
        // first, or the old count would end the wait at once.
        for (int i = 0; i < 1000; ++i) {
            driver.step(1);
            if (picker.calls > 0 && !host::FileChooser::isRunning()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // The number a stand-in wrote into `name` (its pid), once it is there; 0 after 10 s.
    int pidIn(const std::string& name) {
        for (int i = 0; i < 1000; ++i) {
            std::ifstream in(dir / name);
            int pid = 0;
            // The shell creates the file before it writes the number, so an empty file is an
            // expected state: the read fails and the next round opens the file again.
            if (in >> pid && pid > 0) return pid;
            driver.step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }
    // Gone: reaped (no such process) or, for an orphan the container's init has not reaped
    // yet, a zombie.
    static bool gone(int pid) {
        // Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone means it
        // does not; another error, such as a refused permission, leaves the question to the state
        // below.
        if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The command name stands in parentheses and may hold a `)` itself, so the last one
        // counts, and the state letter comes two characters after it. In "123 (sh) Z 1" the
        // parenthesis is at 7 and the Z at 9. An unreadable file gives an empty text and the
        // answer false.
        const size_t close = text.rfind(')');
        return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
    }
    // A pick through a chooser that names the fixture's picture works.
    void expectAPickWorks() {
        // Starts from a fresh recorder, so the wait below cannot end on the answer to an earlier
        // pick.
        picker = PickRecorder();
        useChooser(script("good", "printf '%s\\n' '" + picture + "'"));
        engine::LogCapture log;
        ImagePicker::getInstance()->pickImage(&picker);
        // Checked before any frame runs: a chooser left over from the step before would have
        // refused this pick on the spot.
        EXPECT_FALSE(log.contains("already open")) << log.text();
        ASSERT_TRUE(waitForAnswer());
        EXPECT_NE(picker.last, nullptr);
    }
    // Gives an empty string when the script did not run, since opening the file then fails.
    std::string argsOf(const std::string& name) {
        std::ifstream in(dir / (name + ".args"));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Declared first and so destroyed last: the files outlive the engine and the recorder.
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
    // No frame has been stepped since the pick, so an answer here would have come from inside
    // `pickImage`.
    EXPECT_EQ(picker.calls, 0) << "the dialog runs beside the frame loop";

    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(picker.calls, 1);
    ASSERT_NE(picker.last, nullptr);
    // The delegate must be called from a frame step, which runs on this thread, and not from the
    // chooser's worker.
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
    // Shorter than the signature of any PNG or JPEG, so a type check has to look at the length
    // before it reads.
    const std::string oneByte = dir.write("pictures/one.png", "x");
    // Grown by truncate to one byte past the limit, the smallest size that must be refused,
    // without writing that many bytes.
    const std::string bigFile = dir / "pictures/big.png";
    ::truncate(dir.write("pictures/big.png", "").c_str(), ImagePicker::kMaxPickedFileBytes + 1);
    // Exit status 1 and a silent success both mean that the player chose nothing; status 5 is a
    // failure and appears in the log. For the program that does not exist, just the start of the
    // message is compared.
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
        picker = PickRecorder();
        useChooser(c.command);
        // A new capture for each case, so a line logged by the case before cannot satisfy the
        // check.
        engine::LogCapture log;
        ImagePicker::getInstance()->pickImage(&picker);
        // Also waits for the worker to end, without which the next round's pick could find the
        // chooser still open.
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
    // The script looks for the gate file every 0.01 s and stops looking after 1000 tries, so it
    // ends by itself even when the test fails before opening the gate.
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
    ImagePicker::getInstance()->pickImage(&later);
    EXPECT_TRUE(log.contains("picker: the file chooser is already open"));
    dir.write("gate", "");
    // A loop of its own, because `waitForAnswer` watches the fixture's recorder and this answer
    // goes to `later`.
    for (int i = 0; i < 1000 && later.calls == 0; ++i) {
        driver.step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The open dialog answers for the delegate of the last pick.
    EXPECT_EQ(picker.calls, 0);
    ASSERT_EQ(later.calls, 1);
    EXPECT_NE(later.last, nullptr);
    // `later` is a local, so the picker has to let go of it before the test returns.
    ImagePicker::getInstance()->cancelPick(&later);
}

TEST_F(DesktopPickerTest, TheWholeAnswerIsThePathAndOnlyAnAbsoluteOneWithoutControlCharactersIsOpened) {
    struct Case {
        const char* name;
        std::string printed;  // the stand-in's printf format and arguments
        const char* logged;   // "" when the picture is taken
    };
    // The same picture seen from the current folder: opened as it stands, it would be found.
    const std::string relative = std::filesystem::relative(picture).string();
    // Makes sure that the case below really gives the chooser a path without a leading slash.
    ASSERT_NE(relative.front(), '/');
    // One newline at the end belongs to the way a program prints a line and is dropped; everything
    // before it is the path. With "coin face.png\nmore.png\n" the inner newline remains, and with
    // "coin face.png\t\n" the tab does, so both are refused and not trimmed.
    const Case cases[] = {
        {"a newline inside", "'%s\\nmore.png\\n' '" + picture + "'", "picker: the chooser's answer holds a control character"},
        {"a tab at its end", "'%s\\t\\n' '" + picture + "'", "picker: the chooser's answer holds a control character"},
        {"a relative path", "'%s\\n' '" + relative + "'", "picker: the chooser's answer is not an absolute path"},
        {"no newline at its end", "'%s' '" + picture + "'", ""},
        {"its one newline", "'%s\\n' '" + picture + "'", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picker = PickRecorder();
        useChooser(script("answer", "printf " + c.printed));
        engine::LogCapture log;
        ImagePicker::getInstance()->pickImage(&picker);
        ASSERT_TRUE(waitForAnswer());
        EXPECT_EQ(picker.calls, 1);
        // An empty `logged` marks the cases in which the picture has to arrive.
        if (*c.logged) {
            EXPECT_EQ(picker.last, nullptr);
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
        } else {
            EXPECT_NE(picker.last, nullptr) << log.text();
        }
    }
}

TEST_F(DesktopPickerTest, AChooserThatPrintsWithoutEndIsEndedAndTheNextPickWorks) {
    // The script writes its own process id before it starts printing, so the test can ask for that
    // process after the picker has ended it.
    useChooser(script("endless", "echo $$ > '" + (dir / "endless.pid") + "'\nwhile :; do printf 'aaaaaaaaaaaaaaaa'; done"));
    engine::LogCapture log;
    ImagePicker::getInstance()->pickImage(&picker);
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(picker.last, nullptr);
    EXPECT_TRUE(log.contains("picker: the chooser printed more than 4096 bytes")) << log.text();
    const int pid = pidIn("endless.pid");
    ASSERT_GT(pid, 0);
    // Asked once and without waiting: the chooser's worker has already returned, and it has to
    // reap the program before that.
    EXPECT_TRUE(gone(pid)) << "the chooser was ended and reaped";
    EXPECT_FALSE(host::FileChooser::isRunning());
    expectAPickWorks();
}

TEST_F(DesktopPickerTest, AChooserThatNeverExitsEndsWithTheScreenThatAskedAndTheNextPickWorks) {
    struct Case {
        const char* name;
        // With its output closed, the reader sees the end of the output while the program still
        // runs, so the end of the output cannot stand for the end of the program.
        const char* body;
    };
    // The stand-in starts a child of its own and waits for it: both must end.
    const Case cases[] = {
        {"with its output open", "sleep 60 &"},
        {"with its output closed", "exec >/dev/null\nsleep 60 &"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Besides the recorder, the two pid files of the last case must go, or `pidIn` would at
        // once return numbers of processes that have already ended.
        picker = PickRecorder();
        ::unlink((dir / "chooser.pid").c_str());
        ::unlink((dir / "child.pid").c_str());
        // `$$` is the script's own process and `$!` the sleep it started; `wait` keeps the script
        // alive as long as its child.
        useChooser(script("stuck", "echo $$ > '" + (dir / "chooser.pid") + "'\n" + c.body + "\necho $! > '" +
                                       (dir / "child.pid") + "'\nwait"));
        ImagePicker::getInstance()->pickImage(&picker);
        const int chooser = pidIn("chooser.pid");
        const int child = pidIn("child.pid");
        ASSERT_GT(chooser, 0);
        ASSERT_GT(child, 0);
        driver.step(10);
        EXPECT_TRUE(host::FileChooser::isRunning());

        // The screen that asked goes: what its destructor does.
        engine::LogCapture log;
        // The call returns only when the chooser has ended, so the two checks after it need no
        // frame and no wait.
        ImagePicker::getInstance()->cancelPick(&picker);
        EXPECT_FALSE(host::FileChooser::isRunning());
        EXPECT_TRUE(gone(chooser));
        // The test is not the parent of this process and cannot reap it, so it gets up to two
        // seconds to disappear. That is far below the 60 s of the sleep, which therefore cannot
        // have run out by itself.
        for (int i = 0; i < 200 && !gone(child); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(gone(child)) << "what the chooser started ended with it";
        // Thirty frames over at least 150 ms give a late answer the chance to show itself.
        for (int i = 0; i < 30; ++i) {
            driver.step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(picker.calls, 0) << "the screen that left hears nothing";
        EXPECT_TRUE(log.contains("picker: the chooser was closed")) << log.text();
        expectAPickWorks();
        ImagePicker::getInstance()->cancelPick(&picker);
    }
}

TEST_F(DesktopPickerTest, ABigPhotoIsDecodedBesideTheFrameLoopAndHandedOnShrunk) {
    // 4096 × 2048: the left half red, the right half blue.
    const int width = 4096;
    const int height = 2048;
    // Four bytes per pixel make 33,554,432 bytes, enough work for a decode on the main thread to
    // show in a frame's time.
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows lie one after the other from the top, 16,384 bytes each.
            unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = x < width / 2 ? 220 : 20;
            p[1] = 30;
            p[2] = x < width / 2 ? 20 : 220;
            p[3] = 255;
        }
    const std::vector<unsigned char> png = testsupport::makePng(width, height, rgba);
    const std::string big = dir.write("pictures/big photo.png", std::string(png.begin(), png.end()));
    useChooser(script("photo", "printf '%s\\n' '" + big + "'"));

    ImagePicker::getInstance()->pickImage(&picker);
    testsupport::FrameTimer frames;
    for (int i = 0; i < 2000 && picker.calls == 0; ++i) {
        // The step alone is timed; the sleep after it does not count as part of a frame.
        frames.time([this] { driver.step(1); });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(picker.calls, 1);
    ASSERT_NE(picker.last, nullptr);
    // Fifty milliseconds are three frames at 60 per second.
    EXPECT_LT(frames.longestMs(), 50.0) << "a frame waited for the photo";
    // The longer side comes down to the limit and the other follows in proportion, here 2 to 1.
    EXPECT_FLOAT_EQ(picker.size.width, ImagePicker::kMaxPictureSide);
    EXPECT_FLOAT_EQ(picker.size.height, ImagePicker::kMaxPictureSide / 2);
    const engine::Color4B left = picker.nearLeft;
    const engine::Color4B right = picker.nearRight;
    // The halves were painted with 220 and 20, so limits of 200 and 40 leave room for rounding
    // while shrinking.
    EXPECT_GT(left.r, 200);
    EXPECT_LT(left.b, 40);
    EXPECT_GT(right.b, 200);
    EXPECT_LT(right.r, 40);
}

TEST_F(DesktopPickerTest, WithoutAChooserSetTheDelegateHearsNullAtOnce) {
    GameConfig::getInstance()->resetToDefaults();
    engine::LogCapture log;
    ImagePicker::getInstance()->pickImage(&picker);
    // No frame was stepped, so the delegate was called from inside `pickImage`.
    EXPECT_EQ(picker.calls, 1);
    EXPECT_EQ(picker.last, nullptr);
    EXPECT_TRUE(log.contains("picker: no file chooser is set"));
}

TEST_F(DesktopPickerTest, AHostWithoutAFileChooserGivesTheDelegateNullAtOnceAndRunsNothing) {
    useChooser(script("never-run", "printf '%s\\n' '" + picture + "'"));
    ImagePicker::getInstance()->setChooser(nullptr);
    engine::LogCapture log;
    ImagePicker::getInstance()->pickImage(&picker);
    EXPECT_EQ(picker.calls, 1);
    EXPECT_EQ(picker.last, nullptr);
    EXPECT_TRUE(log.contains("picker: this host has no file chooser"));
    // Writing the `.args` file is the first thing a script does, so its absence shows that the
    // script was not started.
    EXPECT_FALSE(std::filesystem::exists(dir / "never-run.args")) << "no chooser program was started";
    ImagePicker::getInstance()->cancelPick(&picker);  // nothing open: nothing to end
    EXPECT_FALSE(log.contains("could not be ended"));
}

}  // namespace
