/*
 * Records each notice as a (title, message) pair in one list shared by the whole process, logs it,
 * and lets the list be read or emptied.
 */
#include "engine/director/MessageBox.h"

#include "engine/base/Log.h"

namespace engine {

namespace {

std::vector<std::pair<std::string, std::string>>& shown() {
    static std::vector<std::pair<std::string, std::string>> notices;
    return notices;
}

}  // namespace

void MessageBox(const char* message, const char* title) {
    const std::string text = message ? message : "";
    const std::string heading = title ? title : "";
    shown().emplace_back(heading, text);
    log("MessageBox: %s: %s", heading.c_str(), text.c_str());
}

std::vector<std::pair<std::string, std::string>> shownMessageBoxes() {
    // Returned by value, so later notices or a clear leave the caller's list as it was.
    return shown();
}

void clearShownMessageBoxes() {
    shown().clear();
}

}  // namespace engine
