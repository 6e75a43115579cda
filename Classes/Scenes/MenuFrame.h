#pragma once

#include <functional>

namespace engine {
class MenuItem;
class Node;
}

// Pieces of the frame that menu screens and popups share.
namespace MenuFrame {

/// Adds the round back button to `owner` at the top-left corner (0.04 W, 0.97 H of the window
/// size `W` × `H`), named "back", calling `onBack` when tapped. Returns the button (null when
/// it could not be made), for screens that disable it while they wait.
engine::MenuItem* addBackButton(engine::Node* owner, float W, float H, const std::function<void()>& onBack);

/// Registers a key listener on `owner` that stops every key event from going further and calls
/// `onBack` on the release of the back key. With `logKeys` each released key is logged first.
/// `onBack` is called anew at each release, so a screen with steps registers one listener
/// whose action looks at the step shown then (one release, one action).
void addBackKey(engine::Node* owner, const std::function<void()>& onBack, bool logKeys = false);

/// Replaces the running scene by the log-in screen through the menus' 0.3 s fade, once: a
/// second request in the same frame from the same running scene (the application object and
/// the settings screen both answering one log-out) changes nothing. False when nothing was done.
bool replaceWithLogIn();

}  // namespace MenuFrame
