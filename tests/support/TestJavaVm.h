#pragma once

#include <jni.h>

#include <string>

namespace testsupport {

/// The process's one Java VM (a process may create only one), started on the first call
/// with `classPath` as its class path and -Xcheck:jni, so the VM reports JNI misuse; later
/// calls return the same VM whatever they pass. Null when the VM cannot start. The test
/// executable links libjvm itself.
JavaVM* startJavaVM(const std::string& classPath);

}  // namespace testsupport
