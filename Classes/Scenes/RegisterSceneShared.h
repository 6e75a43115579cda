#pragma once

// The look shared by the registration screen's source files.

#include "engine/base/Geometry.h"

namespace engine {
class Label;
class Menu;
class MenuItem;
class Node;
}  // namespace engine

namespace registerscene {

const engine::Color3B kFrameFadeColor(98, 221, 251);
const engine::Color4B kShadowColor(0, 0, 0, 40);
const engine::Color3B kErrorColor(221, 87, 142);
constexpr const char* kGenericErrorText = "Something went wrong, please try again.";
constexpr const char* kFlagMask = "images/ui/img_flag_mask.png";
constexpr const char* kFlagFrame = "images/ui/img_flag_frame.png";
constexpr float kFlagAlphaThreshold = 0.09f;

/// A centred text label in the screen's font, with the frame's shadow when `shadow`.
engine::Label* makeLabel(const char* text, float size, bool shadow);
/// An invisible message line of size 14 in the error colour that wraps at `width` points.
engine::Label* makeErrorLabel(const char* initialText, float width);
/// Puts `item` alone in a new menu at `position` in `parent`; the menu, or null.
engine::Menu* addAloneInMenu(engine::Node* parent, engine::MenuItem* item, const engine::Vec2& position);
/// The scale at which a picture of size `picture` covers `box` (the larger of both ratios).
float coverScale(const engine::Size& box, const engine::Size& picture);

}  // namespace registerscene
