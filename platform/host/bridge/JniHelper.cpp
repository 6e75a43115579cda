/*
 * Connects native threads to a Java VM and copies strings and byte arrays across JNI. One
 * process-wide VM pointer is the shared state: getEnv turns it into an environment for the calling
 * thread, and getStaticMethodInfo builds on that to resolve a class and method. The conversions
 * take the environment from their caller and finish with clearException, so a copy that raised a
 * Java exception gives null or an empty value. setJavaVM must have stored a VM before a look-up
 * can succeed.
 */
#include "host/bridge/JniHelper.h"

#include <atomic>

#include "engine/base/Log.h"
#include "host/bridge/TextCodec.h"

namespace host {

namespace {

std::atomic<JavaVM*> s_javaVM{nullptr};
// Without a Java VM (the desktop host) every call is skipped; that is said once, not per call.
std::atomic<bool> s_missingVmReported{false};

// exchange sets the flag and returns its old value in one step, so when several threads get here
// together just one of them logs.
void reportMissingVm(const std::string& what) {
    if (s_missingVmReported.exchange(true)) return;
    engine::log("host: no Java VM; %s (said once; later calls are skipped quietly)", what.c_str());
}

// Detaches a thread that the bridge attached when that thread ends; a thread that was
// attached by someone else (the host's own threads) is left alone.
struct ThreadAttachment {
    // Stays null on a thread that getEnv found already attached, which is how the destructor knows
    // to leave that thread alone.
    JavaVM* attachedTo = nullptr;
    ~ThreadAttachment() {
        if (attachedTo) attachedTo->DetachCurrentThread();
    }
};
thread_local ThreadAttachment t_attachment;

}  // namespace

void JniHelper::setJavaVM(JavaVM* javaVM) {
    s_javaVM.store(javaVM);
    // Arms the report again, so if the VM is later set to null, the next skipped call is logged
    // once more.
    s_missingVmReported.store(false);
}

JavaVM* JniHelper::getJavaVM() {
    return s_javaVM.load();
}

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = s_javaVM.load();
    if (!vm) {
        reportMissingVm("the call is skipped");
        return nullptr;
    }
    void* env = nullptr;
    jint status = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_OK) return static_cast<JNIEnv*>(env);
    // Only a detached thread can be helped by attaching; another status, such as an unsupported
    // JNI version, ends in null.
    if (status != JNI_EDETACHED) {
        engine::log("host: the Java VM refused this thread (status %d)", static_cast<int>(status));
        return nullptr;
    }
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("native"), nullptr};
    if (vm->AttachCurrentThread(&env, &args) != JNI_OK) {
        engine::log("host: could not attach this thread to the Java VM");
        return nullptr;
    }
    // Set only after a successful attach. The thread_local destructor then detaches at thread
    // exit, so later calls on this thread take the JNI_OK path above.
    t_attachment.attachedTo = vm;
    return static_cast<JNIEnv*>(env);
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature) {
    // Reset first, so a failed look-up can't leave the caller holding handles from an earlier one.
    info = JniMethodInfo{};
    if (!className || !methodName || !signature) {
        engine::log("host: a static-method look-up needs a class, a name and a signature");
        return false;
    }
    // getEnv tests the VM too, but testing here lets the one report name the method, for example
    // "a/B.run()V is not called".
    if (!s_javaVM.load()) {
        reportMissingVm(std::string(className) + "." + methodName + signature + " is not called");
        return false;
    }
    JNIEnv* env = getEnv();
    if (!env) return false;
    clearException(env);  // a pending exception would make FindClass undefined
    jclass classID = env->FindClass(className);
    if (!classID || env->ExceptionCheck()) {
        // A failed FindClass leaves a Java exception pending, and most JNI calls are not allowed
        // until it is cleared.
        env->ExceptionClear();
        engine::log("host: Java class %s not found", className);
        return false;
    }
    jmethodID methodID = env->GetStaticMethodID(classID, methodName, signature);
    if (!methodID || env->ExceptionCheck()) {
        env->ExceptionClear();
        // A native thread has no Java frame to return to that would free local references, so the
        // class reference is deleted here.
        env->DeleteLocalRef(classID);
        engine::log("host: static method %s.%s%s not found", className, methodName, signature);
        return false;
    }
    info.env = env;
    info.classID = classID;
    info.methodID = methodID;
    return true;
}

jstring JniHelper::newString(JNIEnv* env, const std::string& text) {
    if (!env) {
        engine::log("host: no JNIEnv; no Java string is made");
        return nullptr;
    }
    const std::u16string utf16 = TextCodec::utf8ToUtf16(text);
    static_assert(sizeof(jchar) == sizeof(char16_t), "jchar is a UTF-16 code unit");
    // The length counts UTF-16 units, not characters or bytes: a character outside the BMP is 4
    // bytes in `text` but counts as 2 here.
    jstring result = env->NewString(reinterpret_cast<const jchar*>(utf16.data()), static_cast<jsize>(utf16.size()));
    if (clearException(env)) return nullptr;
    return result;
}

std::string JniHelper::jstring2string(JNIEnv* env, jstring text) {
    if (!env) {
        engine::log("host: no JNIEnv; the Java string reads as empty");
        return std::string();
    }
    if (!text) return std::string();
    const jsize length = env->GetStringLength(text);
    std::u16string utf16(static_cast<size_t>(length), u'\0');
    if (length > 0) env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(&utf16[0]));
    if (clearException(env)) return std::string();
    return TextCodec::utf16ToUtf8(utf16);
}

std::vector<uint8_t> JniHelper::jbyteArray2bytes(JNIEnv* env, jbyteArray bytes) {
    if (!env) {
        engine::log("host: no JNIEnv; the Java byte array reads as empty");
        return {};
    }
    if (!bytes) return {};
    const jsize length = env->GetArrayLength(bytes);
    std::vector<uint8_t> copy(static_cast<size_t>(length));
    // A region copy needs no release, so the Java array is never written back.
    if (length > 0) env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(copy.data()));
    if (clearException(env)) return {};
    return copy;
}

void JniHelper::deleteLocalRefs(JNIEnv* env, std::initializer_list<jobject> refs) {
    if (!env) return;
    for (jobject ref : refs) {
        if (ref) env->DeleteLocalRef(ref);
    }
}

bool JniHelper::clearException(JNIEnv* env) {
    if (!env || !env->ExceptionCheck()) return false;
    engine::log("host: a Java exception was pending; cleared");
    // Prints the Java stack trace, so it has to run before ExceptionClear discards the exception.
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}

}  // namespace host
