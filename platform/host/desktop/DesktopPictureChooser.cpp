/*
 * Forwards the picker's open, isOpen and close to FileChooser's static functions, and turns the
 * result that comes back into the picker's Answer.
 */
#include "host/desktop/DesktopPictureChooser.h"

#include <utility>

#include "host/picker/FileChooser.h"

namespace host {

DesktopPictureChooser* DesktopPictureChooser::getInstance() {
    static DesktopPictureChooser* chooser = new DesktopPictureChooser();
    return chooser;
}

bool DesktopPictureChooser::open(const std::vector<std::string>& argv, size_t maxBytes, Done done) {
    return FileChooser::start(argv, maxBytes, [done = std::move(done)](FileChooser::Result result) {
        // Bytes and reason are passed on whatever the status was, so a callback should look at
        // chosen first.
        Answer answer;
        answer.chosen = result.status == FileChooser::Result::Status::CHOSEN;
        answer.bytes = std::move(result.bytes);
        answer.reason = std::move(result.reason);
        done(std::move(answer));
    });
}

bool DesktopPictureChooser::isOpen() const { return FileChooser::isRunning(); }

bool DesktopPictureChooser::close() { return FileChooser::cancel(); }

}  // namespace host
