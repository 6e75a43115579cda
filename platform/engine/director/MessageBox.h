#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {

/// Shows `message` under `title` to the player as a modal notice. The desktop host has no
/// dialog, so the notice is one log line "MessageBox: <title>: <message>"; every notice is
/// also kept, so tests can see what was shown. Null texts are taken as "". Main thread only.
void MessageBox(const char* message, const char* title);

/// The notices shown since the last `clearShownMessageBoxes`, oldest first: (title, message).
std::vector<std::pair<std::string, std::string>> shownMessageBoxes();
/// Forgets the notices shown so far.
void clearShownMessageBoxes();

}  // namespace engine
