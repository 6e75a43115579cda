#pragma once

#include <functional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"

class CustomTableView;

namespace engine {
class Label;
class Menu;
class MenuItem;
class Node;
class RenderTexture;
class Sprite;
}

// Pieces of the frame that menu screens and popups share.
namespace MenuFrame {

/// The share of the visible height that a banner takes at the bottom of a menu screen.
constexpr float kBannerShare = 0.076f;

/// The share of a list row's (or panel's) height that a bordered avatar may take, so it
/// stays clear of the dividers above and below it.
constexpr float kAvatarHeightShare = 0.9f;
/// The avatar border's scale over its picture.
constexpr float kAvatarBorderScale = 1.05f;
/// Scales an avatar's clipping node `clip` and its `border` (kAvatarBorderScale times its
/// picture) down, never up, so that the bordered avatar takes at most kAvatarHeightShare of
/// `height`. Null parts are skipped.
void fitAvatar(engine::Node* clip, engine::Node* border, float height);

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

/// A new scene (autoreleased) holding a fresh `Screen` layer (its `create()`) as its only
/// child; null when either cannot be made.
template <class Screen>
engine::Scene* sceneWith() {
    engine::Scene* scene = engine::Scene::create();
    Screen* layer = Screen::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

/// A centred text label in the menus' text font, with the menus' label shadow when `shadow`.
engine::Label* makeLabel(const char* text, float size, bool shadow);
/// An invisible message line of size 14 in the error colour that wraps at `width` points
/// (0: one line, however long).
engine::Label* makeErrorLabel(const char* initialText, float width);
/// Shows `text` in the message line `label` (null is ignored).
void showMessage(engine::Label* label, const char* text);
/// Puts `item` alone in a new menu at `position` in `parent`; the menu, or null.
engine::Menu* addAloneInMenu(engine::Node* parent, engine::MenuItem* item, const engine::Vec2& position);
/// Adds the game's logo ("images/ui/img_logo.png") centred on `position` in `owner`.
void addLogo(engine::Node* owner, const engine::Vec2& position);
/// Adds a text field of the forms (`GameUtils::createInputField` on "images/ui/bg_input_text.png")
/// to `owner` at `position`, named `name`, showing `placeHolder`, typing as `flag`. Returns it
/// (null when it cannot be made).
engine::ui::EditBox* addInputField(engine::Node* owner, const char* name, const char* placeHolder,
                                   engine::ui::EditBox::InputFlag flag, const engine::Vec2& position);
/// Logs in through the Facebook agent asking for `permissions`. The agent may answer on a
/// worker thread: its code is handed to `answer` on the main thread, and `screen` is kept
/// alive until the answer has been handled there.
void logInWithFacebook(engine::Node* screen, const char* permissions, const std::function<void(int code)>& answer);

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
