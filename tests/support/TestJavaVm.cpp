/*
 * Creates the process's Java VM on first use and hands out the same pointer afterwards.
 */
#include "TestJavaVm.h"

namespace testsupport {

JavaVM* startJavaVM(const std::string& classPath) {
    // The static is initialised once, even with several threads calling. A null result is kept
    // too, so a failed start is not tried again.
    static JavaVM* vm = [&classPath] {
        // The options only point at these strings, so they must live until `JNI_CreateJavaVM`
        // returns.
        std::string classPathOption = "-Djava.class.path=" + classPath;
        std::string checkJni = "-Xcheck:jni";
        JavaVMOption options[2];
        options[0].optionString = classPathOption.data();
        options[0].extraInfo = nullptr;
        options[1].optionString = checkJni.data();
        options[1].extraInfo = nullptr;
        JavaVMInitArgs args;
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK) return (JavaVM*)nullptr;
        return created;
    }();
    return vm;
}

}  // namespace testsupport
