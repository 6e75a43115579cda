#pragma once

#include <jni.h>

/// The settings file among the game's resources that the Android entry hands to the game.
extern const char* const kShippedSettingsFile;

extern "C" {
/// The native entry the Android host calls once, on its own thread, before the frame loop:
/// logs one line under the tag "main", creates the one GameApp (never destroyed) with the
/// settings file `kShippedSettingsFile` found among the resources (none: an empty path, read
/// at launch as "no settings", offline) and hands the host's Java VM to the plug-in framework
/// and the Java bridge helpers. The object is then reachable as
/// engine::Application::getInstance().
JNIEXPORT void JNICALL pennivo_android_app_init(JNIEnv* env, jobject activity);
}
