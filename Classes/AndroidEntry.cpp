#include "AndroidEntry.h"

#include "GameApp.h"
#include "engine/io/FileUtils.h"
#include "host/bridge/JniHelper.h"
#include "plugins/PluginManager.h"

#ifdef __ANDROID__
#include <android/log.h>
#else
#include "engine/base/Log.h"
#endif

const char* const kShippedSettingsFile = "config/settings.json";

extern "C" {

JNIEXPORT void JNICALL pennivo_android_app_init(JNIEnv* env, jobject /*activity*/) {
#ifdef __ANDROID__
    __android_log_print(ANDROID_LOG_DEBUG, "main", "starting the game");
#else
    engine::log("main: starting the game");
#endif
    // Lives until the process ends; reached through Application::getInstance().
    auto* app = new GameApp();
    // The settings file ships with the game's resources (the desktop host's default file);
    // without one the path stays empty and the launch logs its line and runs offline.
    app->setSettingsPath(engine::FileUtils::getInstance()->fullPathForFilename(kShippedSettingsFile));
    JavaVM* vm = nullptr;
    if (env && env->GetJavaVM(&vm) == JNI_OK && vm) {
        // The plug-in framework keeps the VM under Android's own name of the type.
        plugin::PluginManager::getInstance()->setJavaVM(reinterpret_cast<_JavaVM*>(vm));
        host::JniHelper::setJavaVM(vm);
    }
}

}  // extern "C"
