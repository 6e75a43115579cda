#include "ImagePicker.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "GameConfig.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/scene/Image.h"
#include "engine/scene/Texture2D.h"
#include "host/bridge/JniHelper.h"
#include "host/picker/FileChooser.h"

namespace {

// Decodes the picked bytes on the main thread and hands the result to the picker.
void finishWithBytes(const std::shared_ptr<std::vector<uint8_t>>& bytes) {
    engine::Texture2D* result = nullptr;
    if (bytes && !bytes->empty()) {
        auto* image = new engine::Image();
        image->autorelease();
        if (image->initWithImageData(bytes->data(), bytes->size())) {
            auto* texture = new engine::Texture2D();
            texture->autorelease();
            if (texture->initWithImage(image)) result = texture;
        } else {
            engine::log("picker: the picked file is not a picture");
        }
    }
    ImagePicker::getInstance()->finishImage(result);
}

// Hands the host's answer (bytes or null) to the main thread, where it is decoded.
void handToMainThread(std::shared_ptr<std::vector<uint8_t>> bytes) {
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [bytes = std::move(bytes)] { finishWithBytes(bytes); });
}

// The desktop has no activity: its own file chooser (zenity, from the settings) plays that
// part. The dialog runs on a worker; its file reaches the main thread as the activity's
// answer would.
void openDesktopChooser() {
    const std::string& command = GameConfig::getInstance()->getImagePickerCommand();
    if (command.empty()) {
        engine::log("picker: no file chooser is set (\"imagePickerCommand\"); nothing can be picked");
        ImagePicker::getInstance()->finishImage(nullptr);
        return;
    }
    const std::vector<std::string> argv{command, "--file-selection", "--title=Choose a picture",
                                        "--file-filter=Pictures | *.png *.PNG *.jpg *.JPG *.jpeg *.JPEG"};
    const bool started = host::FileChooser::start(
        argv, ImagePicker::kMaxPickedFileBytes, [](host::FileChooser::Result result) {
            if (result.status != host::FileChooser::Result::Status::CHOSEN) {
                engine::log("picker: %s", result.reason.c_str());
                handToMainThread(nullptr);
                return;
            }
            auto bytes = std::make_shared<std::vector<uint8_t>>(std::move(result.bytes));
            if (bytes->size() < 2) {
                engine::log("picker: the picked file is not a picture");
                bytes.reset();
            }
            handToMainThread(std::move(bytes));
        });
    // A dialog already open answers for the current delegate; a second one is not opened.
    if (!started) engine::log("picker: the file chooser is already open");
}

}  // namespace

const char* const ImagePicker::kActivityClass = "com/quorvane/pennivo/AppActivity";

ImagePicker* ImagePicker::getInstance() {
    static ImagePicker* instance = new ImagePicker();
    return instance;
}

void ImagePicker::pickImage(ImagePickerDelegate* delegate) {
    _delegate = delegate;
    ImagePickerImpl::openImage();
}

void ImagePicker::finishImage(engine::Texture2D* result) {
    if (_delegate) _delegate->didFinishPickingWithResult(result);
}

void ImagePicker::cancelPick(ImagePickerDelegate* delegate) {
    if (_delegate == delegate) _delegate = nullptr;
}

void ImagePickerImpl::openImage() {
    if (!host::JniHelper::getJavaVM()) {
        openDesktopChooser();
        return;
    }
    host::JniMethodInfo info;
    if (!host::JniHelper::getStaticMethodInfo(info, ImagePicker::kActivityClass, "openImage", "()V")) {
        ImagePicker::getInstance()->finishImage(nullptr);
        return;
    }
    info.env->CallStaticVoidMethod(info.classID, info.methodID);
    host::JniHelper::clearException(info.env);
    host::JniHelper::deleteLocalRefs(info.env, {info.classID});
}

extern "C" {

JNIEXPORT void JNICALL Java_com_quorvane_pennivo_AppActivity_ImagePickerResult(JNIEnv* env, jclass /*clazz*/,
                                                                               jbyteArray bytes) {
    // A region copy: the Java array is neither pinned nor written back.
    auto copy = std::make_shared<std::vector<uint8_t>>(host::JniHelper::jbyteArray2bytes(env, bytes));
    if (copy->size() < 2) copy.reset();
    handToMainThread(std::move(copy));
}

}  // extern "C"
