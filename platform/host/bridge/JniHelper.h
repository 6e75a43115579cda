#pragma once

#include <jni.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace host {

/// A static Java method found by JniHelper::getStaticMethodInfo. `classID` is a local
/// reference the caller deletes (DeleteLocalRef) when done; `env` belongs to the calling thread.
struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
};

/// The native side's access to the host's Java code.
///
/// The host hands over its Java VM once at start (`setJavaVM`). Each call then uses the
/// calling thread's JNIEnv, attaching a native thread to the VM on first use and detaching it
/// when the thread ends. Without a Java VM (the desktop host) every call logs one line tagged
/// "host:" and does nothing: look-ups fail, conversions give empty results. A Java exception
/// left pending by a failed look-up is logged and cleared.
class JniHelper {
public:
    /// Sets the Java VM (once, at start); null forgets it (a host without Java).
    static void setJavaVM(JavaVM* javaVM);
    static JavaVM* getJavaVM();
    /// The calling thread's JNIEnv, attaching the thread when needed; null (one log line)
    /// without a VM or when attaching fails.
    static JNIEnv* getEnv();

    /// Finds the static method `methodName` with the JNI `signature` of `className`
    /// ("com/quorvane/helpers/AndroidBridge"). True with `info` filled; false, with a log line
    /// and no reference left behind, when there is no VM or the class or method is missing.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature);

    /// A new local Java string of the UTF-8 `text` (non-BMP characters kept exactly); null
    /// without `env`. The caller deletes the reference.
    static jstring newString(JNIEnv* env, const std::string& text);
    /// The UTF-8 text of a Java string; "" for null.
    static std::string jstring2string(JNIEnv* env, jstring text);
    /// A copy of a Java byte array's bytes; empty for null.
    static std::vector<uint8_t> jbyteArray2bytes(JNIEnv* env, jbyteArray bytes);

    /// Deletes local references in the given order, skipping nulls.
    static void deleteLocalRefs(JNIEnv* env, std::initializer_list<jobject> refs);
    /// Logs and clears a pending Java exception; true when there was one. Call it after every
    /// call into Java, before the next JNI call.
    static bool clearException(JNIEnv* env);
};

}  // namespace host
