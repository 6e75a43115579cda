#pragma once

#include <jni.h>

// The native side of the bridge to the host's Java helper class
// "com/quorvane/helpers/AndroidBridge": four exported calls into it and the native method it
// calls when a push notification arrives. Texts are NUL-terminated UTF-8; null counts as "".

extern "C" {

/// Calls AndroidBridge.TrackPageView(String); returns quietly when the class or method is missing.
void JNITrackPageView(const char* name);
/// Calls AndroidBridge.SetPNSUserId(String).
void JNISetPNSUserId(const char* id);
/// Calls AndroidBridge.TrackEvent(String, String, String).
void JNITrackEvent(const char* first, const char* second, const char* third);
/// Calls AndroidBridge.TrackEvent(String, String, String, int).
void JNITrackEventValue(const char* first, const char* second, const char* third, int value);

/// The host's push notification, on the host's own thread: the text is converted there and
/// the games refresh (NativeManager::didReceivePushNotification) runs on the main thread.
JNIEXPORT void JNICALL Java_com_quorvane_helpers_AndroidBridge_DidReceivePushNotification(JNIEnv* env, jclass clazz,
                                                                                         jstring message);
}
