#include "ImagePicker.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/scene/Image.h"
#include "engine/scene/Texture2D.h"
#include "host/bridge/JniHelper.h"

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
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread([copy] { finishWithBytes(copy); });
}

}  // extern "C"
