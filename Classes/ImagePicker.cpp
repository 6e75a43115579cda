#include "ImagePicker.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "GameConfig.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "host/bridge/JniHelper.h"

namespace {

std::atomic<int> g_finishing{0};
// Which pick a result belongs to: a cancelled pick moves it on, so what that pick still
// delivers (a null from its ended chooser, a picture decoded just then) reaches nobody.
std::atomic<unsigned> g_generation{0};

// A picture larger than the picker hands on is shrunk on the decoding thread, each new pixel
// the average of the pixels it covers (colour weighted by alpha, so edges do not darken).
engine::Image* shrunk(engine::Image* image, int side) {
    const int width = image->getWidth();
    const int height = image->getHeight();
    if (width <= side && height <= side) return image;
    const double factor = static_cast<double>(side) / std::max(width, height);
    const int w = std::max(1, static_cast<int>(std::lround(width * factor)));
    const int h = std::max(1, static_cast<int>(std::lround(height * factor)));
    std::vector<unsigned char> out(static_cast<size_t>(w) * h * 4);
    const unsigned char* in = image->getData();
    for (int y = 0; y < h; ++y) {
        const int y0 = static_cast<int>(static_cast<long long>(y) * height / h);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * height / h));
        for (int x = 0; x < w; ++x) {
            const int x0 = static_cast<int>(static_cast<long long>(x) * width / w);
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * width / w));
            uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const unsigned char* p = in + (static_cast<size_t>(sy) * width + x0) * 4;
                for (int sx = x0; sx < x1; ++sx, p += 4) {
                    r += static_cast<uint64_t>(p[0]) * p[3];
                    g += static_cast<uint64_t>(p[1]) * p[3];
                    b += static_cast<uint64_t>(p[2]) * p[3];
                    a += p[3];
                    ++n;
                }
            }
            unsigned char* q = &out[(static_cast<size_t>(y) * w + x) * 4];
            q[0] = static_cast<unsigned char>(a ? r / a : 0);
            q[1] = static_cast<unsigned char>(a ? g / a : 0);
            q[2] = static_cast<unsigned char>(a ? b / a : 0);
            q[3] = static_cast<unsigned char>(a / n);
        }
    }
    auto* small = new engine::Image();
    if (!small->initWithRawData(out.data(), out.size(), w, h)) {
        small->release();
        return image;
    }
    image->release();
    return small;
}

// The main thread's half: a texture of the decoded picture (or null) for the delegate.
void finishWithImage(engine::Image* image, unsigned generation) {
    if (generation != g_generation) {
        if (image) image->release();
        --g_finishing;
        return;
    }
    engine::Texture2D* result = nullptr;
    if (image) {
        image->autorelease();
        auto* texture = new engine::Texture2D();
        texture->autorelease();
        if (texture->initWithImage(image)) result = texture;
    }
    --g_finishing;
    ImagePicker::getInstance()->finishImage(result);
}

// Decodes the picked bytes (or nothing) on a thread of their own, so a large photo never
// holds up a frame, and hands the picture to the main thread.
void handToMainThread(std::shared_ptr<std::vector<uint8_t>> bytes, unsigned generation) {
    ++g_finishing;
    std::thread([bytes = std::move(bytes), generation] {
        engine::Image* image = nullptr;
        if (bytes && !bytes->empty()) {
            image = new engine::Image();
            if (image->initWithImageData(bytes->data(), bytes->size())) {
                image = shrunk(image, ImagePicker::kMaxPictureSide);
            } else {
                engine::log("picker: the picked file is not a picture");
                image->release();
                image = nullptr;
            }
        }
        engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
            [image, generation] { finishWithImage(image, generation); });
    }).detach();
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
    ImagePicker::Chooser* chooser = ImagePicker::getInstance()->getChooser();
    if (!chooser) {
        engine::log("picker: this host has no file chooser; nothing can be picked");
        ImagePicker::getInstance()->finishImage(nullptr);
        return;
    }
    const unsigned generation = g_generation;
    const bool started = chooser->open(
        argv, ImagePicker::kMaxPickedFileBytes, [generation](ImagePicker::Chooser::Answer answer) {
            if (!answer.chosen) {
                engine::log("picker: %s", answer.reason.c_str());
                handToMainThread(nullptr, generation);
                return;
            }
            auto bytes = std::make_shared<std::vector<uint8_t>>(std::move(answer.bytes));
            if (bytes->size() < 2) {
                engine::log("picker: the picked file is not a picture");
                bytes.reset();
            }
            handToMainThread(std::move(bytes), generation);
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
    if (_delegate != delegate) return;
    _delegate = nullptr;
    ++g_generation;
    // The desktop's chooser is open for this delegate only: it ends with it.
    if (!host::JniHelper::getJavaVM() && _chooser && _chooser->isOpen() && !_chooser->close())
        engine::log("picker: the file chooser could not be ended");
}

bool ImagePicker::isFinishing() const {
    return g_finishing > 0;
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
    handToMainThread(std::move(copy), g_generation);
}

}  // extern "C"
