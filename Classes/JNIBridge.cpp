/*
 * Carries calls both ways between native code and a Java helper class. Outgoing calls look up a
 * static method by name and signature, turn C texts into Java strings, make the call, then clear
 * any exception and drop the local references. The incoming call converts its Java text on the
 * calling thread and queues the rest for the main thread.
 */
#include "JNIBridge.h"

#include <string>

#include "NativeManager.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "host/bridge/JniHelper.h"

namespace {

const char* const kBridgeClass = "com/quorvane/helpers/AndroidBridge";
const char* const kOneText = "(Ljava/lang/String;)V";
const char* const kThreeTexts = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
const char* const kThreeTextsAndInt = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";

// Building a std::string from a null pointer is undefined, so null becomes an empty text here.
std::string text(const char* value) { return value ? value : ""; }

// Calls a static void method of the helper class that takes one text.
void callWithText(const char* method, const char* value) {
    host::JniMethodInfo info;
    if (!host::JniHelper::getStaticMethodInfo(info, kBridgeClass, method, kOneText)) return;
    jstring argument = host::JniHelper::newString(info.env, text(value));
    info.env->CallStaticVoidMethod(info.classID, info.methodID, argument);
    // A pending Java exception must be cleared before further JNI calls, or it would break the
    // next one.
    host::JniHelper::clearException(info.env);
    // Local references otherwise last until control returns to Java, so repeated calls from native
    // code could fill the reference table.
    host::JniHelper::deleteLocalRefs(info.env, {info.classID, argument});
}

}  // namespace

extern "C" {

void JNITrackPageView(const char* name) { callWithText("TrackPageView", name); }

void JNISetPNSUserId(const char* id) { callWithText("SetPNSUserId", id); }

void JNITrackEvent(const char* first, const char* second, const char* third) {
    host::JniMethodInfo info;
    if (!host::JniHelper::getStaticMethodInfo(info, kBridgeClass, "TrackEvent", kThreeTexts)) return;
    jstring a = host::JniHelper::newString(info.env, text(first));
    jstring b = host::JniHelper::newString(info.env, text(second));
    jstring c = host::JniHelper::newString(info.env, text(third));
    info.env->CallStaticVoidMethod(info.classID, info.methodID, a, b, c);
    host::JniHelper::clearException(info.env);
    host::JniHelper::deleteLocalRefs(info.env, {info.classID, a, b, c});
}

void JNITrackEventValue(const char* first, const char* second, const char* third, int value) {
    host::JniMethodInfo info;
    if (!host::JniHelper::getStaticMethodInfo(info, kBridgeClass, "TrackEvent", kThreeTextsAndInt)) return;
    jstring a = host::JniHelper::newString(info.env, text(first));
    jstring b = host::JniHelper::newString(info.env, text(second));
    jstring c = host::JniHelper::newString(info.env, text(third));
    info.env->CallStaticVoidMethod(info.classID, info.methodID, a, b, c, static_cast<jint>(value));
    host::JniHelper::clearException(info.env);
    host::JniHelper::deleteLocalRefs(info.env, {info.classID, a, b, c});
}

JNIEXPORT void JNICALL Java_com_quorvane_helpers_AndroidBridge_DidReceivePushNotification(JNIEnv* env, jclass /*clazz*/,
                                                                                         jstring message) {
    std::string converted = host::JniHelper::jstring2string(env, message);
    // The lambda owns a copy of the text, because the jstring is valid only on this thread and
    // during this call.
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [converted] { NativeManager::didReceivePushNotification(converted.c_str()); });
}

}  // extern "C"
