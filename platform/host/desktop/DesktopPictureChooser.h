#pragma once

#include "ImagePicker.h"

namespace host {

/// The game's picture picker's chooser on the desktop: the desktop's file chooser (zenity, run
/// as a child process without a shell; see FileChooser). The desktop host gives it to the
/// picker when it makes the game's application object.
class DesktopPictureChooser : public ImagePicker::Chooser {
public:
    /// The one chooser of the process (never destroyed).
    static DesktopPictureChooser* getInstance();

    bool open(const std::vector<std::string>& argv, size_t maxBytes, Done done) override;
    bool isOpen() const override;
    bool close() override;

private:
    DesktopPictureChooser() = default;
};

}  // namespace host
