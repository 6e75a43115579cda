#pragma once

#include <functional>
#include <string>

class CustomTableView;

namespace engine {
class Label;
class MenuItem;
class Node;
class RenderTexture;
class Sprite;
}

// Pieces of the frame that menu screens and popups share.
namespace MenuFrame {

/// The share of the visible height that a banner takes at the bottom of a menu screen.
constexpr float kBannerShare = 0.076f;

/// Makes room for a banner of `bannerHeight` points under `list`: its view gets that much
/// shorter and it stands that much above `bottom`; the list is reloaded. Null is ignored.
void makeRoomForBanner(CustomTableView* list, float bannerHeight, float bottom = 0.f);
/// Gives `list` back the room of a banner that went away: taller again and down at `bottom`.
void giveBackBannerRoom(CustomTableView* list, float bannerHeight, float bottom = 0.f);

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
/// Adds a screen's title: `text` in the title font at 55 points, centred on (0.5 W, 0.9 H),
/// with the menus' label shadow, named "title". Returns it (null when no label can be made).
engine::Label* addTitle(engine::Node* owner, const std::string& text, float W, float H);

/// The click, then the home screen replaces the running scene through the menus' 0.3 s fade.
void backToHome();

/// The blurred picture under a popup: `node` and its children drawn into `target` (null: a new
/// RGBA4444 `GameUtils::createSnapshot` of the node's content size) cleared to
/// transparent black, blurred at half size, scaled back up by 2 and centred in the window.
/// Autoreleased; null when no picture can be made. The caller names and adds it.
engine::Sprite* blurredCopy(engine::Node* node, engine::RenderTexture* target = nullptr);

}  // namespace MenuFrame
