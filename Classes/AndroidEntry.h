#pragma once

#include <jni.h>

extern "C" {
/// The native entry the Android host calls once, on its own thread, before the frame loop:
/// logs one line under the tag "main", creates the one GameApp (never destroyed) and hands
/// the host's Java VM to the plug-in framework and the Java bridge helpers. The object is
/// then reachable as engine::Application::getInstance().
JNIEXPORT void JNICALL pennivo_android_app_init(JNIEnv* env, jobject activity);
}
