#pragma once

// The look shared by the registration screen's source files.

#include "Scenes/MenuFrame.h"
#include "engine/base/Geometry.h"

namespace registerscene {

const engine::Color3B kFrameFadeColor(98, 221, 251);
const engine::Color4B kShadowColor(0, 0, 0, 40);
constexpr const char* kGenericErrorText = "Something went wrong, please try again.";
constexpr const char* kFlagMask = "images/ui/img_flag_mask.png";
constexpr const char* kFlagFrame = "images/ui/img_flag_frame.png";
constexpr float kFlagAlphaThreshold = 0.09f;

using MenuFrame::addAloneInMenu;
using MenuFrame::makeErrorLabel;
using MenuFrame::makeLabel;
/// The scale at which a picture of size `picture` covers `box` (the larger of both ratios).
float coverScale(const engine::Size& box, const engine::Size& picture);

}  // namespace registerscene
