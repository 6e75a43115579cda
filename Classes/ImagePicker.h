#pragma once

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Texture2D;
}  // namespace engine

/// Receives the picture the player picked, as an engine texture (autoreleased; retain it to
/// keep it), or null when nothing usable was picked. Called on the main thread.
class ImagePickerDelegate {
public:
    virtual ~ImagePickerDelegate() = default;
    virtual void didFinishPickingWithResult(engine::Texture2D* result) = 0;
};

/// The process-wide picture picker: asks the host's activity to let the player pick a picture
/// and hands the result to the delegate of the last pick. Created on first use, never
/// destroyed. Main thread only.
class ImagePicker {
public:
    /// The host activity whose static "openImage" ()V opens the picker and whose native
    /// "ImagePickerResult" ([B)V delivers the picked file.
    static const char* const kActivityClass;
    /// The largest picked file the desktop's chooser reads (16 MiB); a larger one gives null.
    static constexpr size_t kMaxPickedFileBytes = 16u * 1024u * 1024u;
    /// The longest side of the picture handed on: a larger one is shrunk to it (keeping its
    /// shape) while it is decoded, off the main thread.
    static constexpr int kMaxPictureSide = 1024;

    /// The desktop's file chooser, which plays the host activity's part where there is no Java
    /// host: it runs the dialog program `argv` names and answers once, on a worker thread, with
    /// the chosen file's bytes. The desktop host gives its own (`setChooser`).
    class Chooser {
    public:
        struct Answer {
            /// True when `bytes` holds the chosen file (at most the cap).
            bool chosen = false;
            std::vector<uint8_t> bytes;
            /// Why nothing was chosen, for one log line ("" when chosen).
            std::string reason;
        };
        using Done = std::function<void(Answer)>;

        virtual ~Chooser() = default;
        /// Opens the dialog; `done` is called once when it has closed and its file was read
        /// (a file larger than `maxBytes` is refused). False, and `done` is never called,
        /// while a dialog opened here is still open.
        virtual bool open(const std::vector<std::string>& argv, size_t maxBytes, Done done) = 0;
        /// True while a dialog opened here is open or its `done` has not returned.
        virtual bool isOpen() const = 0;
        /// Ends the open dialog (it answers that nothing was chosen); false when it could not
        /// be ended.
        virtual bool close() = 0;
    };

    static ImagePicker* getInstance();

    /// The chooser the desktop uses (not owned; it must outlive every pick). Without one,
    /// nothing can be picked where there is no Java host.
    void setChooser(Chooser* chooser) { _chooser = chooser; }
    Chooser* getChooser() const { return _chooser; }

    /// Remembers `delegate` (replacing the last one) and asks the host to open its picker.
    /// Without the host's picker the delegate hears null before this returns.
    void pickImage(ImagePickerDelegate* delegate);
    /// Tells the current delegate, when there is one, about the result (null or a texture).
    void finishImage(engine::Texture2D* result);
    /// Forgets `delegate` when it is the current one; a delegate calls it before it is
    /// destroyed, so a pick still pending cannot reach a dead object. On the desktop the
    /// chooser still open for it is ended too (killed and reaped), so the next pick opens one.
    void cancelPick(ImagePickerDelegate* delegate);
    /// True while a picked file is being decoded or its picture waits for the main thread.
    bool isFinishing() const;
    ImagePickerDelegate* getDelegate() const { return _delegate; }

    ImagePicker(const ImagePicker&) = delete;
    ImagePicker& operator=(const ImagePicker&) = delete;

private:
    ImagePicker() = default;

    ImagePickerDelegate* _delegate = nullptr;
    Chooser* _chooser = nullptr;
};

/// The host side of the picker.
class ImagePickerImpl {
public:
    /// With a Java VM (the Android host): calls the host activity's static openImage(); when
    /// it is missing, finishes with null at once.
    /// Without one (the desktop): runs the settings' "imagePickerCommand" (zenity) through the
    /// picker's chooser; the chosen file's bytes are decoded as the activity's
    /// "ImagePickerResult" bytes are. A cancelled dialog, a chooser
    /// that cannot be run, an unreadable, too large or non-picture file give null, with one
    /// log line. No command set, or no chooser: null at once.
    static void openImage();
};

extern "C" {
/// The host's answer, on the host's thread: the picked file's bytes. They are copied there
/// and decoded on a thread of their own; the texture and the delegate call are made on the
/// main thread. Fewer than 2 bytes, or bytes
/// that are no picture, reach the delegate as null.
JNIEXPORT void JNICALL Java_com_quorvane_pennivo_AppActivity_ImagePickerResult(JNIEnv* env, jclass clazz,
                                                                               jbyteArray bytes);
}
