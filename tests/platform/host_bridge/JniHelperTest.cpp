/*
 * Exercises the C++ side of the Java bridge against a real Java VM started inside the test
 * process. Small functions look up a static Java method, convert their text, make the call and
 * clean up after it; the tests then read from static fields of the Java class what arrived. The
 * fixture gives JniHelper the VM before each test and takes it away afterwards, so a test that
 * needs a VM must use the fixture. The last test runs without one on purpose.
 */
#include <gtest/gtest.h>

#include <jni.h>

#include <string>
#include <thread>
#include <vector>

#include "TestJavaVm.h"
#include "engine/base/Log.h"
#include "host/bridge/JniHelper.h"
#include "host/bridge/TextCodec.h"

using host::JniHelper;
using host::JniMethodInfo;

namespace {

// JNI look-ups want slashes between the package names, not dots.
const char* const kBridgeClass = "com/quorvane/helpers/AndroidBridge";

// The one Java VM of this process, with the stand-in of the host's helper class on its class path.
JavaVM* javaVM() { return testsupport::startJavaVM(PENNIVO_TEST_JAVA_CLASSPATH); }

// The calls the game's analytics entry points make, written the way the game writes them.
void trackPageView(const std::string& name) {
    JniMethodInfo t;
    // A failed look-up leaves no class reference behind, so there is nothing to delete on this
    // path.
    if (!JniHelper::getStaticMethodInfo(t, kBridgeClass, "TrackPageView", "(Ljava/lang/String;)V")) return;
    jstring text = JniHelper::newString(t.env, name);
    t.env->CallStaticVoidMethod(t.classID, t.methodID, text);
    // An exception thrown by the Java method ends here; left pending, it would disturb the next
    // JNI call on this thread.
    JniHelper::clearException(t.env);
    // Deleted by hand because local references are freed on their own only when a native method
    // returns to Java or the thread detaches, and these calls start from C++.
    JniHelper::deleteLocalRefs(t.env, {t.classID, text});
}

void setPNSUserId(const std::string& id) {
    JniMethodInfo t;
    if (!JniHelper::getStaticMethodInfo(t, kBridgeClass, "SetPNSUserId", "(Ljava/lang/String;)V")) return;
    jstring text = JniHelper::newString(t.env, id);
    t.env->CallStaticVoidMethod(t.classID, t.methodID, text);
    JniHelper::clearException(t.env);
    JniHelper::deleteLocalRefs(t.env, {t.classID, text});
}

// Shares its Java name with the form below that takes a number; the signature alone selects the
// overload.
void trackEvent(const std::string& a, const std::string& b, const std::string& c) {
    JniMethodInfo t;
    if (!JniHelper::getStaticMethodInfo(t, kBridgeClass, "TrackEvent",
                                        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V")) {
        return;
    }
    jstring ja = JniHelper::newString(t.env, a);
    jstring jb = JniHelper::newString(t.env, b);
    jstring jc = JniHelper::newString(t.env, c);
    // The arguments are variadic and the compiler does not compare them with the signature, so
    // their number, order and types must be kept in step with it by hand.
    t.env->CallStaticVoidMethod(t.classID, t.methodID, ja, jb, jc);
    JniHelper::clearException(t.env);
    JniHelper::deleteLocalRefs(t.env, {t.classID, ja, jb, jc});
}

void trackEventValue(const std::string& a, const std::string& b, const std::string& c, int value) {
    JniMethodInfo t;
    if (!JniHelper::getStaticMethodInfo(t, kBridgeClass, "TrackEvent",
                                        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V")) {
        return;
    }
    jstring ja = JniHelper::newString(t.env, a);
    jstring jb = JniHelper::newString(t.env, b);
    jstring jc = JniHelper::newString(t.env, c);
    // The `I` at the end of the signature stands for a Java int, passed as a jint.
    t.env->CallStaticVoidMethod(t.classID, t.methodID, ja, jb, jc, static_cast<jint>(value));
    JniHelper::clearException(t.env);
    JniHelper::deleteLocalRefs(t.env, {t.classID, ja, jb, jc});
}

class JavaBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(javaVM(), nullptr) << "the Java VM did not start";
        // Must come before getEnv, which has no VM to ask otherwise.
        JniHelper::setJavaVM(javaVM());
        env = JniHelper::getEnv();
        ASSERT_NE(env, nullptr);
        bridge = env->FindClass(kBridgeClass);
        ASSERT_NE(bridge, nullptr) << "the stand-in class is not on the class path";
        // Static Java fields live as long as the VM, which all tests share. Without the reset,
        // counts such as trackEventCalls would carry on from an earlier test.
        env->CallStaticVoidMethod(bridge, env->GetStaticMethodID(bridge, "reset", "()V"));
        ASSERT_FALSE(JniHelper::clearException(env));
    }
    void TearDown() override {
        // TearDown also runs after SetUp has failed, when either pointer may still be null.
        if (env && bridge) env->DeleteLocalRef(bridge);
        JniHelper::setJavaVM(nullptr);
    }

    std::string staticString(const char* field) {
        auto value = static_cast<jstring>(
            env->GetStaticObjectField(bridge, env->GetStaticFieldID(bridge, field, "Ljava/lang/String;")));
        // Keeps a Java null apart from an empty string, which the tests with empty text depend on.
        if (!value) return "<null>";
        std::string text = JniHelper::jstring2string(env, value);
        env->DeleteLocalRef(value);
        return text;
    }
    int staticInt(const char* field) {
        return env->GetStaticIntField(bridge, env->GetStaticFieldID(bridge, field, "I"));
    }

    // Valid on the thread that fetched it and no other; code on a worker thread has to get its
    // own.
    JNIEnv* env = nullptr;
    jclass bridge = nullptr;
};

size_t codePoints(const std::string& utf8) {
    size_t count = 0;
    // Counts the bytes that do not have the form 10xxxxxx, that is, the first byte of each
    // character: C3 A9 gives 1, and so does F0 9F 98 80. Valid UTF-8 is assumed.
    for (unsigned char c : utf8) count += (c & 0xC0) != 0x80;
    return count;
}

TEST_F(JavaBridgeTest, PageViewsArriveWithTheirExactText) {
    const std::vector<std::string> names = {
        "Shop",
        "",
        "Shop/Detail/Caf\xC3\xA9",                            // é: two bytes
        "WebView/\xE6\x97\xA5\xE6\x9C\xAC",                    // CJK: three bytes each
        "emoji \xF0\x9F\x98\x80 and clef \xF0\x9D\x84\x9E",  // outside the BMP: four bytes each
    };
    for (const std::string& name : names) {
        trackPageView(name);
        EXPECT_EQ(staticString("lastPageView"), name);
        // Code points and Java's length differ outside the BMP, where one character takes two
        // UTF-16 units. The last name has 18 code points but a length of 20, so text damaged on
        // the way would show in one of the two.
        EXPECT_EQ(staticInt("lastPageViewCodePoints"), static_cast<int>(codePoints(name))) << name;
        EXPECT_EQ(staticInt("lastPageViewLength"), static_cast<int>(host::TextCodec::utf8ToUtf16(name).size()))
            << name;
    }
}

TEST_F(JavaBridgeTest, BothTrackEventFormsReachTheirOwnOverload) {
    trackEvent("level", "won", "Math 3");
    EXPECT_EQ(staticInt("trackEventCalls"), 1);
    EXPECT_EQ(staticInt("trackEventValueCalls"), 0);
    EXPECT_EQ(staticString("lastEventCategory"), "level");
    EXPECT_EQ(staticString("lastEventAction"), "won");
    EXPECT_EQ(staticString("lastEventLabel"), "Math 3");

    trackEventValue("shop", "buy", "coin_dime", 150);
    // Still 1: the call with a value must not have gone through the overload without one.
    EXPECT_EQ(staticInt("trackEventCalls"), 1);
    EXPECT_EQ(staticInt("trackEventValueCalls"), 1);
    EXPECT_EQ(staticString("lastEventLabel"), "coin_dime");
    EXPECT_EQ(staticInt("lastEventValue"), 150);
}

TEST_F(JavaBridgeTest, PushUserIdArrives) {
    setPNSUserId("42");
    EXPECT_EQ(staticString("lastPNSUserId"), "42");
    setPNSUserId("");
    // Empty text must arrive as an empty Java string; a null would read back as "<null>".
    EXPECT_EQ(staticString("lastPNSUserId"), "");
}

TEST_F(JavaBridgeTest, AMissingClassOrMethodFailsCleanly) {
    // One case for each way a look-up can miss: an unknown class, an unknown method name, and two
    // known names whose signature matches no overload.
    struct Case {
        const char* className;
        const char* method;
        const char* signature;
    } cases[] = {
        {"com/quorvane/helpers/Missing", "TrackPageView", "(Ljava/lang/String;)V"},
        {kBridgeClass, "TrackPageViews", "(Ljava/lang/String;)V"},
        {kBridgeClass, "TrackPageView", "(I)V"},
        {kBridgeClass, "TrackEvent", "(Ljava/lang/String;)V"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a message from an earlier one cannot satisfy the check.
        engine::LogCapture log;
        JniMethodInfo info;
        EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, c.className, c.method, c.signature)) << c.method;
        EXPECT_EQ(info.env, nullptr);
        EXPECT_EQ(info.classID, nullptr);
        // JNI itself throws when a class or method is not found, so the helper has to clear that
        // exception before it returns false.
        EXPECT_FALSE(env->ExceptionCheck()) << "no exception is left pending";
        EXPECT_TRUE(log.contains("not found")) << log.text();
    }
    trackPageView("still works");
    EXPECT_EQ(staticString("lastPageView"), "still works");
}

TEST_F(JavaBridgeTest, AnExceptionLeftByAJavaCallIsClearedBeforeTheNextLookUp) {
    JniMethodInfo failing;
    ASSERT_TRUE(JniHelper::getStaticMethodInfo(failing, kBridgeClass, "Fail", "()V"));
    // No clearException follows, unlike in the functions above, so the exception stays pending for
    // the next look-up to deal with.
    failing.env->CallStaticVoidMethod(failing.classID, failing.methodID);
    // DeleteLocalRef is one of the few JNI functions that may be called while an exception is
    // pending.
    failing.env->DeleteLocalRef(failing.classID);
    ASSERT_TRUE(env->ExceptionCheck());

    trackPageView("after the failure");

    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(staticString("lastPageView"), "after the failure");
}

TEST_F(JavaBridgeTest, AWorkerThreadIsAttachedForTheCallAndDetachedWhenItEnds) {
    // A thread started by C++ has no JNIEnv until it is attached, so the look-up inside
    // trackPageView must attach it.
    std::thread worker([] { trackPageView("from a worker"); });
    // The detach happens as the thread ends, so the checks below have to wait for the join.
    worker.join();

    EXPECT_EQ(staticString("lastPageView"), "from a worker");
    // The Java class keeps the Thread object that made the call, so the thread can still be
    // examined after it has ended.
    jobject thread = env->GetStaticObjectField(bridge, env->GetStaticFieldID(bridge, "lastPageViewThread",
                                                                            "Ljava/lang/Thread;"));
    ASSERT_NE(thread, nullptr);
    jclass threadClass = env->GetObjectClass(thread);
    auto name = static_cast<jstring>(
        env->CallObjectMethod(thread, env->GetMethodID(threadClass, "getName", "()Ljava/lang/String;")));
    ASSERT_FALSE(JniHelper::clearException(env));
    // The name given on attaching; a thread attached without one gets a generated name.
    EXPECT_EQ(JniHelper::jstring2string(env, name), "native");
    // To Java, an attached thread is alive until it detaches, even if the native thread behind it
    // has already gone.
    jboolean alive = env->CallBooleanMethod(thread, env->GetMethodID(threadClass, "isAlive", "()Z"));
    ASSERT_FALSE(JniHelper::clearException(env));
    EXPECT_FALSE(alive) << "the worker was detached from the VM when it ended";
    JniHelper::deleteLocalRefs(env, {name, threadClass, thread});
}

TEST_F(JavaBridgeTest, StringsAndByteArraysConvertBothWays) {
    const std::u16string fromJava = u"a\U0001F600\u00E9";
    // The length is in UTF-16 units: 1 + 2 + 1 = 4 here, which become 1 + 4 + 2 = 7 bytes of
    // UTF-8.
    jstring javaText = env->NewString(reinterpret_cast<const jchar*>(fromJava.data()),
                                      static_cast<jsize>(fromJava.size()));
    EXPECT_EQ(JniHelper::jstring2string(env, javaText), "a\xF0\x9F\x98\x80\xC3\xA9");
    // A high surrogate without its partner is no character; it becomes U+FFFD, the bytes EF BF BD,
    // and its neighbours stay intact.
    const char16_t lone[] = {u'x', 0xD800, u'y'};
    jstring loneText = env->NewString(reinterpret_cast<const jchar*>(lone), 3);
    EXPECT_EQ(JniHelper::jstring2string(env, loneText), "x\xEF\xBF\xBDy");
    EXPECT_EQ(JniHelper::jstring2string(env, nullptr), "");
    // The explicit length keeps the zero byte, which would otherwise end the text after "a". Both
    // directions must go by length too.
    const std::string withNul("a\0b", 3);
    jstring nulText = JniHelper::newString(env, withNul);
    EXPECT_EQ(env->GetStringLength(nulText), 3);
    EXPECT_EQ(JniHelper::jstring2string(env, nulText), withNul);

    // Holds a zero and a byte above 0x7F, so stopping at zero or mishandling Java's signed bytes
    // would change the result.
    const std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', 0x00, 0xFF, 0x7F};
    jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
    env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
    EXPECT_EQ(JniHelper::jbyteArray2bytes(env, array), bytes);
    jbyteArray empty = env->NewByteArray(0);
    EXPECT_TRUE(JniHelper::jbyteArray2bytes(env, empty).empty());
    EXPECT_TRUE(JniHelper::jbyteArray2bytes(env, nullptr).empty());
    // The null at the end checks that the helper accepts one in the list.
    JniHelper::deleteLocalRefs(env, {javaText, loneText, nulText, array, empty, nullptr});
}

TEST(JavaBridgeWithoutVM, TheFirstCallSaysSoOnceAndEveryCallDoesNothing) {
    // Set here as well, so the test does not depend on which tests ran before it.
    JniHelper::setJavaVM(nullptr);
    {
        engine::LogCapture log;
        trackPageView("Home");
        trackPageView("Shop");
        // Two calls but one line, and that line names the Java method that was asked for.
        ASSERT_EQ(log.lines().size(), 1u) << log.text();
        EXPECT_NE(log.lines()[0].find("no Java VM"), std::string::npos);
        EXPECT_NE(log.lines()[0].find("TrackPageView"), std::string::npos);
    }
    engine::LogCapture log;
    EXPECT_EQ(JniHelper::getEnv(), nullptr);
    EXPECT_EQ(JniHelper::newString(nullptr, "text"), nullptr);
    EXPECT_EQ(JniHelper::jstring2string(nullptr, nullptr), "");
    EXPECT_TRUE(JniHelper::jbyteArray2bytes(nullptr, nullptr).empty());
    // The missing VM was said already; conversions without an env still say what they skip.
    EXPECT_FALSE(log.contains("no Java VM")) << log.text();
    // One line for each of the three conversions; getEnv adds none, as the missing VM has been
    // reported.
    EXPECT_EQ(log.lines().size(), 3u) << log.text();
}

}  // namespace
