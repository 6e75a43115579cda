#include <gtest/gtest.h>

#include <jni.h>

#include <string>
#include <chrono>
#include <thread>
#include <vector>

#include "AndroidEntry.h"
#include "AppTestSupport.h"
#include "GameApp.h"
#include "GameConfig.h"
#include "ImagePicker.h"
#include "JNIBridge.h"
#include "NativeManager.h"
#include "TestJavaVm.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/TestEngine.h"
#include "host/bridge/JniHelper.h"

using host::JniHelper;

namespace {

// JNI's FindClass wants slashes between the package parts, not dots.
const char* const kBridgeClass = "com/quorvane/helpers/AndroidBridge";

// The one Java VM of this process, with the stand-ins of the host's helper class and activity on
// its class path.
JavaVM* javaVM() { return testsupport::startJavaVM(PENNIVO_TEST_JAVA_CLASSPATH); }

// Remembers every result the picker hands over.
class PickRecorder : public ImagePickerDelegate {
public:
    // The count tells a null answer (calls 1, last null) from no answer at all (calls 0). The size
    // is copied during the call because the recorder takes no reference on the texture, so the
    // pointer may not outlive the call.
    void didFinishPickingWithResult(engine::Texture2D* result) override {
        ++calls;
        last = result;
        if (result) lastSize = result->getContentSizeInPixels();
    }
    int calls = 0;
    engine::Texture2D* last = nullptr;
    engine::Size lastSize;
};

class HostBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.folder().empty());
        apptest::resetGameServices(dir.folder());
        ASSERT_NE(javaVM(), nullptr) << "the Java VM did not start";
        // Must come before getEnv(), which gets its environment from the VM installed here.
        JniHelper::setJavaVM(javaVM());
        env = JniHelper::getEnv();
        ASSERT_NE(env, nullptr);
        bridge = env->FindClass(kBridgeClass);
        ASSERT_NE(bridge, nullptr) << "the helper stand-in is not on the class path";
        activity = env->FindClass(ImagePicker::kActivityClass);
        ASSERT_NE(activity, nullptr) << "the activity stand-in is not on the class path";
        // Static Java fields live as long as their class, so without this reset the counts and
        // texts of an earlier test would still be there.
        for (jclass standIn : {bridge, activity}) {
            jmethodID reset = env->GetStaticMethodID(standIn, "reset", "()V");
            ASSERT_NE(reset, nullptr);
            env->CallStaticVoidMethod(standIn, reset);
            // An exception left pending by the Java call would make most later JNI calls illegal.
            ASSERT_FALSE(JniHelper::clearException(env));
        }
    }
    void TearDown() override {
        // The recorder dies with the fixture, while the picker lives on and could still hold a
        // pointer to it after a test that left a pick open.
        ImagePicker::getInstance()->cancelPick(&picker);
        // GoogleTest runs TearDown even when an ASSERT ended SetUp early, so these may still be
        // null.
        if (env) {
            if (bridge) env->DeleteLocalRef(bridge);
            if (activity) env->DeleteLocalRef(activity);
        }
        JniHelper::setJavaVM(nullptr);
        engine::Director::getInstance()->resetForTests();
    }

    // Gives "<null>" for a field that was not set since the reset, which keeps that apart from a
    // call that passed an empty text.
    std::string staticString(const char* field) {
        auto value = static_cast<jstring>(
            env->GetStaticObjectField(bridge, env->GetStaticFieldID(bridge, field, "Ljava/lang/String;")));
        if (!value) return "<null>";
        std::string text = JniHelper::jstring2string(env, value);
        env->DeleteLocalRef(value);
        return text;
    }
    int staticInt(jclass clazz, const char* field) {
        return env->GetStaticIntField(clazz, env->GetStaticFieldID(clazz, field, "I"));
    }

    // Calls the picker's native result from a host thread, with these bytes (null: no array).
    void deliverPickFromHostThread(const std::vector<unsigned char>* bytes) {
        // The lambda copies the pointer, not the bytes; the join below keeps the caller's vector
        // alive for as long as the thread reads it.
        std::thread host([bytes] {
            // A JNIEnv is valid only on its own thread, so the fixture's env cannot be used here.
            JNIEnv* threadEnv = JniHelper::getEnv();
            // A failed ASSERT leaves the lambda only; the join and the rest of the test still run.
            ASSERT_NE(threadEnv, nullptr);
            jbyteArray array = nullptr;
            if (bytes) {
                array = threadEnv->NewByteArray(static_cast<jsize>(bytes->size()));
                threadEnv->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes->size()),
                                              reinterpret_cast<const jbyte*>(bytes->data()));
            }
            Java_com_quorvane_pennivo_AppActivity_ImagePickerResult(threadEnv, nullptr, array);
            if (array) threadEnv->DeleteLocalRef(array);
        });
        // Once this returns the native call has finished, so a test can check at once that the
        // delegate has not been called yet.
        host.join();
    }
    // Runs frames while the picked bytes are decoded beside the frame loop, then one more.
    void finishPick() {
        engine::FrameDriver frames;
        // The limit keeps a decode that never ends from hanging the test: at most 1000 rounds with
        // 2 ms of sleep, about two seconds plus the frames themselves.
        for (int i = 0; i < 1000 && ImagePicker::getInstance()->isFinishing(); ++i) {
            frames.step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        frames.step(1);
    }

    testsupport::TempDir dir{"app"};
    JNIEnv* env = nullptr;
    jclass bridge = nullptr;
    jclass activity = nullptr;
    PickRecorder picker;
};

TEST_F(HostBridgeTest, PageViewsEventsAndThePushUserIdReachTheJavaHelper) {
    NativeManager::trackPageView("Shop/Detail/coin_euro");
    EXPECT_EQ(staticString("lastPageView"), "Shop/Detail/coin_euro");
    // The last character lies outside the 16-bit range: Java stores it as two units and UTF-8 as
    // four bytes, so it comes back intact only if both conversions handle such pairs.
    NativeManager::trackPageView("Café ☕ 🎯");
    EXPECT_EQ(staticString("lastPageView"), "Café ☕ 🎯");
    // A null name arrives in Java as an empty text, not as a Java null.
    NativeManager::trackPageView(nullptr);
    EXPECT_EQ(staticString("lastPageView"), "");

    NativeManager::setPNSUserId("42");
    EXPECT_EQ(staticString("lastPNSUserId"), "42");
    NativeManager::setPNSUserId("");
    EXPECT_EQ(staticString("lastPNSUserId"), "");

    // Below 0 the three-text form; from 0 on the form with the value.
    NativeManager::trackEvent("game", "shot", "level 3", -1);
    EXPECT_EQ(staticInt(bridge, "trackEventCalls"), 1);
    EXPECT_EQ(staticInt(bridge, "trackEventValueCalls"), 0);
    EXPECT_EQ(staticString("lastEventCategory"), "game");
    EXPECT_EQ(staticString("lastEventAction"), "shot");
    EXPECT_EQ(staticString("lastEventLabel"), "level 3");
    // 0 is the lowest value that selects the form with a value; the unchanged count of the other
    // form shows that just one of them was called.
    NativeManager::trackEvent("game", "score", "level 4", 0);
    EXPECT_EQ(staticInt(bridge, "trackEventCalls"), 1);
    EXPECT_EQ(staticInt(bridge, "trackEventValueCalls"), 1);
    EXPECT_EQ(staticInt(bridge, "lastEventValue"), 0);
    EXPECT_EQ(staticString("lastEventLabel"), "level 4");
    NativeManager::trackEvent("game", "score", "level 5", 12500);
    EXPECT_EQ(staticInt(bridge, "trackEventValueCalls"), 2);
    EXPECT_EQ(staticInt(bridge, "lastEventValue"), 12500);
}

TEST_F(HostBridgeTest, WithoutJavaEveryCallReturnsQuietly) {
    JniHelper::setJavaVM(nullptr);
    engine::LogCapture log;
    NativeManager::trackPageView("Home");
    NativeManager::setPNSUserId("7");
    NativeManager::trackEvent("a", "b", "c", -1);
    NativeManager::trackEvent("a", "b", "c", 3);
    EXPECT_TRUE(log.contains("host: no Java VM"));
    // The fixture's env stays usable throughout, as only the helper's pointer was cleared. The
    // "<null>" texts and zero counts are the state left by SetUp, which proves that no call got
    // through.
    JniHelper::setJavaVM(javaVM());
    EXPECT_EQ(staticString("lastPageView"), "<null>");
    EXPECT_EQ(staticString("lastPNSUserId"), "<null>");
    EXPECT_EQ(staticInt(bridge, "trackEventCalls"), 0);
    EXPECT_EQ(staticInt(bridge, "trackEventValueCalls"), 0);
}

TEST_F(HostBridgeTest, APushFromAHostThreadRefreshesTheGamesOnTheMainThread) {
    engine::TestEngine testEngine;
    // Empties the record of requests, so that the exact comparison at the end sees just what the
    // push caused.
    ApiManager::getInstance()->clearCallLog();
    std::thread host([] {
        JNIEnv* threadEnv = JniHelper::getEnv();
        ASSERT_NE(threadEnv, nullptr);
        jstring message = threadEnv->NewStringUTF("{\"game\": 12}");
        Java_com_quorvane_helpers_AndroidBridge_DidReceivePushNotification(threadEnv, nullptr, message);
        threadEnv->DeleteLocalRef(message);
    });
    host.join();
    // Nothing ran on the host's thread: the refresh waits for the main thread's next frame.
    EXPECT_TRUE(apptest::requestsMade().empty());
    engine::FrameDriver().step(1);
    // Compares the whole list, so a second refresh or any other request would fail too.
    EXPECT_EQ(apptest::requestsMade(), std::vector<std::string>{"getGames(1, true)"});
}

TEST_F(HostBridgeTest, APickedPictureReachesTheDelegateAsATexture) {
    engine::TestEngine testEngine;
    // Three by two pixels of four bytes each, 24 bytes in all. The unequal sides would expose a
    // swapped width and height in the size check below.
    std::vector<unsigned char> rgba(3 * 2 * 4, 200);
    engine::Image image;
    ASSERT_TRUE(image.initWithRawData(rgba.data(), rgba.size(), 3, 2));
    std::vector<unsigned char> png;
    ASSERT_TRUE(image.encodePNG(png, true));

    ImagePicker::getInstance()->pickImage(&picker);
    EXPECT_EQ(staticInt(activity, "openImageCalls"), 1);
    EXPECT_EQ(picker.calls, 0) << "the answer comes later, from the host";

    deliverPickFromHostThread(&png);
    EXPECT_EQ(picker.calls, 0) << "the delegate hears on the main thread";
    finishPick();
    ASSERT_EQ(picker.calls, 1);
    ASSERT_NE(picker.last, nullptr);
    EXPECT_FLOAT_EQ(picker.lastSize.width, 3.f);
    EXPECT_FLOAT_EQ(picker.lastSize.height, 2.f);
}

// Bytes that do not decode and a missing array must end alike: one call with null, so that a
// delegate waiting for its answer is not left without one.
TEST_F(HostBridgeTest, UnusablePicksReachTheDelegateAsNull) {
    engine::TestEngine testEngine;
    const std::vector<unsigned char> oneByte{0x89};
    const std::vector<unsigned char> notAPicture{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    const std::vector<unsigned char> brokenPng{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0};
    struct Case {
        const char* name;
        // Null means that no Java array is made, so the native function itself receives null.
        const std::vector<unsigned char>* bytes;
    };
    for (const Case& c : {Case{"one byte", &oneByte}, Case{"text", &notAPicture}, Case{"broken png", &brokenPng},
                          Case{"no array", nullptr}}) {
        SCOPED_TRACE(c.name);
        // Assigning a new value clears the count but keeps the object's address, which is the one
        // registered as delegate.
        picker = PickRecorder();
        ImagePicker::getInstance()->pickImage(&picker);
        deliverPickFromHostThread(c.bytes);
        finishPick();
        EXPECT_EQ(picker.calls, 1);
        EXPECT_EQ(picker.last, nullptr);
    }
}

// With no VM there is no host to wait for, so the answer comes inside pickImage() itself, with no
// frame run.
TEST_F(HostBridgeTest, WithoutThePickerInTheHostTheDelegateHearsNullAtOnce) {
    JniHelper::setJavaVM(nullptr);
    ImagePicker::getInstance()->pickImage(&picker);
    EXPECT_EQ(picker.calls, 1);
    EXPECT_EQ(picker.last, nullptr);
}

TEST_F(HostBridgeTest, ACancelledPickReachesNobody) {
    engine::TestEngine testEngine;
    ImagePicker::getInstance()->pickImage(&picker);
    ImagePicker::getInstance()->cancelPick(&picker);
    const std::vector<unsigned char> bytes{1, 2, 3};
    // The host answers although the pick was cancelled. Undecodable bytes would still bring a
    // waiting delegate one call with null, so a count of 0 shows that the cancel worked and not
    // that the bytes were ignored.
    deliverPickFromHostThread(&bytes);
    finishPick();
    EXPECT_EQ(picker.calls, 0);
    EXPECT_EQ(ImagePicker::getInstance()->getDelegate(), nullptr);

    // Cancelling for another delegate leaves the current one in place.
    PickRecorder other;
    ImagePicker::getInstance()->pickImage(&picker);
    ImagePicker::getInstance()->cancelPick(&other);
    EXPECT_EQ(ImagePicker::getInstance()->getDelegate(), &picker);
}

TEST_F(HostBridgeTest, TheNativeEntryMakesTheGameAndHandsOverTheJavaVM) {
    // Clears the pointer that SetUp installed, so that the checks below can pass only if the entry
    // function sets it again from env.
    JniHelper::setJavaVM(nullptr);
    engine::LogCapture log;
    pennivo_android_app_init(env, nullptr);
    // The entry function leaves the new application reachable through getInstance(); the
    // unique_ptr takes it over and deletes it when the test ends.
    std::unique_ptr<engine::Application> app(engine::Application::getInstance());
    EXPECT_NE(dynamic_cast<GameApp*>(app.get()), nullptr);
    EXPECT_EQ(reinterpret_cast<JavaVM*>(plugin::PluginManager::getInstance()->getJavaVM()), javaVM());
    EXPECT_EQ(JniHelper::getJavaVM(), javaVM());
    EXPECT_TRUE(log.contains("main: starting the game"));
}

// The Android entry hands the game the settings file that ships with its resources, so a
// game started there has its back-end address and keys; without the file it logs one line at
// launch and runs offline.
TEST_F(HostBridgeTest, TheNativeEntryReadsTheSettingsShippedWithTheResources) {
    for (bool shipped : {true, false}) {
        SCOPED_TRACE(shipped ? "shipped" : "no file");
        testsupport::TempDir empty{"app"};
        // With the resource root moved to an empty folder, the lookup of the settings file finds
        // nothing and the path stays empty.
        if (!shipped) engine::FileUtils::getInstance()->setDefaultResourceRootPath(empty.folder());
        // The first turn loads real settings, which would otherwise make the second turn look
        // loaded as well.
        GameConfig::getInstance()->resetToDefaults();
        // Starts before the entry function and spans run(), so that the count below takes in
        // settings lines from both.
        engine::LogCapture log;
        pennivo_android_app_init(env, nullptr);
        std::unique_ptr<engine::Application> app(engine::Application::getInstance());
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(app->getSettingsPath(),
                  shipped ? std::string(PENNIVO_RESOURCE_DIR "/config/settings.json") : std::string());
        engine::GLView::setDefaultFrameSize(engine::Size(720.f, 960.f));
        engine::Director::getInstance()->setOpenGLView(
            engine::GLView::createWithRect("Pennivo", engine::Rect(0.f, 0.f, 720.f, 960.f)));
        // The path was only stored up to here; the launch done by run() reads the file, hence the
        // checks on GameConfig come after it.
        app->run();
        EXPECT_EQ(GameConfig::getInstance()->isLoaded(), shipped);
        EXPECT_EQ(GameConfig::getInstance()->getTermsUrl(),
                  shipped ? "https://www.pennivo.example/terms-and-conditions" : "");
        int settingsLines = 0;
        // Each comparison adds 0 or 1, so the sum is the number of lines that mention the
        // settings.
        for (const std::string& line : log.lines()) settingsLines += line.find("settings:") != std::string::npos;
        EXPECT_EQ(settingsLines, 1) << log.text();
        // Both turns log one settings line, so the count alone cannot tell them apart; the wording
        // can.
        EXPECT_EQ(log.contains("no settings file named"), !shipped);
        // The application goes first, then the HTTP client, and last the services are reset on the
        // fixture's folder, so that nothing of this turn's application is carried into the next
        // one.
        app.reset();
        engine::network::HttpClient::destroyInstance();
        apptest::resetGameServices(dir.folder());
    }
}

}  // namespace
