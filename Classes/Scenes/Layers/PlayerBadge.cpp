/*
 * Builds the badge as a loose tree of nodes around its own origin, and reads the texts it needs
 * from a player map. playerFromMap turns a record into plain strings, which a caller can pass to
 * createUserNode; the two share no state. The size of the default avatar picture is the measure
 * for the rest: the profile picture's box, the flag's offset and the name's height all derive from
 * it. Parts that cannot be created are left out, so callers that look one up by name must expect
 * null.
 */
#include "Scenes/Layers/PlayerBadge.h"

#include <algorithm>
#include <cctype>

#include "Constants.h"
#include "Helpers/CountryHelper.h"
#include "Helpers/GameUtils.h"
#include "Helpers/UrlSprite.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

const char* const kAvatarPicture = "images/ui/img_big_avatar_default.png";
const char* const kBorderPicture = "images/ui/img_big_avatar_border.png";
const char* const kFlagMaskPicture = "images/ui/img_flag_mask.png";
const char* const kFlagFramePicture = "images/ui/img_flag_frame.png";
const char* const kFlagPlaceholder = "images/ui/flags/placeholder.png";

// A clipping node draws its content where the stencil's alpha is above the threshold, so these
// decide how much of a soft edge still counts as inside.
const float kAvatarAlphaThreshold = 0.4f;
const float kFlagAlphaThreshold = 0.09f;
const float kNameFontSize = 32.f;

// Z-orders inside the badge.
const int kZAvatar = 0;
// The flag overlaps the border and must be drawn over it. The name shares 0 with the avatar
// because it sits below the picture.
const int kZBorder = 10;
const int kZFlag = 15;
const int kZName = 0;

// A flag picture is named by the initials: only letters, digits, "-" and "_" may reach the
// path, so nothing but a picture of the flags folder can ever be opened.
bool isSafeFlagName(const std::string& initials) {
    // all_of is true for an empty range, hence the separate test for empty. The parameter is an
    // unsigned char because isalnum is undefined for negative values. For example "us" passes,
    // while "../us" fails on its first dot.
    return !initials.empty() && std::all_of(initials.begin(), initials.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_';
    });
}

// Scalars such as a numeric country code come back as text; a missing key, a null value or a
// container gives "", so no caller has to check types.
std::string textOf(const ValueMap& map, const char* key) {
    auto found = map.find(key);
    if (found == map.end()) return "";
    switch (found->second.getType()) {
        case Value::Type::NONE:
        case Value::Type::VECTOR:
        case Value::Type::MAP: return "";
        default: return found->second.asString();
    }
}

}  // namespace

const char* const PlayerBadge::kAvatarClipName = "avatarClip";
const char* const PlayerBadge::kAvatarName = "avatar";
const char* const PlayerBadge::kBorderName = "border";
const char* const PlayerBadge::kFlagGroupName = "flagGroup";
const char* const PlayerBadge::kFlagName = "flag";
const char* const PlayerBadge::kNameLabelName = "name";

Node* PlayerBadge::createUserNode(const char* name, const char* avatarUrl, const char* countryInitials,
                                  bool flagRight) {
    const std::string initials = countryInitials ? countryInitials : "";
    Node* badge = Node::create();
    if (!badge) return nullptr;
    badge->setAnchorPoint(Vec2(0.5f, 0.5f));

    // The profile picture, cut to the opaque part of the default avatar picture.
    Sprite* stencil = Sprite::create(kAvatarPicture);
    // Without the stencil picture this is zero, and the flag and the name then both land on the
    // badge's origin.
    const Size stencilSize = stencil ? stencil->getContentSize() : Size::ZERO;
    if (ClippingNode* clip = ClippingNode::create(stencil)) {
        clip->setInverted(false);
        clip->setAlphaThreshold(kAvatarAlphaThreshold);
        clip->setAnchorPoint(Vec2::ZERO);
        clip->setPosition(Vec2::ZERO);
        clip->setName(kAvatarClipName);
        if (UrlSprite* picture = UrlSprite::create(avatarUrl ? avatarUrl : "",
                                                   Size(stencilSize.width * 0.99f, stencilSize.height * 0.99f),
                                                   kAvatarPicture)) {
            // The clip node around the picture does the cutting.
            picture->setClippingEnabled(false);
            picture->setName(kAvatarName);
            clip->addChild(picture);
        }
        badge->addChild(clip, kZAvatar);
    }

    // The border around it.
    if (Sprite* border = Sprite::create(kBorderPicture)) {
        border->setScale(1.05f);
        border->setPosition(Vec2::ZERO);
        border->setName(kBorderName);
        badge->addChild(border, kZBorder);
    }

    // The flag, scaled to cover its mask, in a group at the picture's lower corner.
    Node* flagGroup = Node::create();
    if (flagGroup) {
        flagGroup->setName(kFlagGroupName);
        const bool hasFlag = isSafeFlagName(initials);
        // Empty initials are the normal case of a player without a country and are not logged;
        // only a refused name is.
        if (!initials.empty() && !hasFlag) log("PlayerBadge: refused flag name \"%s\"", initials.c_str());
        Sprite* flag = hasFlag ? Sprite::create("images/ui/flags/" + initials + ".png") : nullptr;
        // A country without a picture shows no flag rather than a wrong one.
        const bool flagShown = flag != nullptr;
        // The placeholder keeps a node named kFlagName in the group for callers that look it up.
        // flagShown was taken before this line, so the group is still hidden.
        if (!flag) flag = Sprite::create(kFlagPlaceholder);
        Sprite* mask = Sprite::create(kFlagMaskPicture);
        if (ClippingNode* flagClip = ClippingNode::create(mask)) {
            flagClip->setInverted(false);
            flagClip->setAlphaThreshold(kFlagAlphaThreshold);
            if (flag) {
                const Size maskSize = mask ? mask->getContentSize() : Size::ZERO;
                const Size flagSize = flag->getContentSize();
                if (flagSize.width > 0.f && flagSize.height > 0.f) {
                    // The larger ratio makes the flag cover the mask in both directions; the
                    // smaller would leave bare strips. With a 40 x 40 mask and a 60 x 30 flag the
                    // ratios are 0.67 and 1.33, so the flag grows to 80 x 40 and the mask cuts 20
                    // off each side.
                    flag->setScale(std::max(maskSize.width / flagSize.width, maskSize.height / flagSize.height));
                }
                flag->setName(kFlagName);
                flagClip->addChild(flag);
            }
            flagGroup->addChild(flagClip);
        }
        if (Sprite* frame = Sprite::create(kFlagFramePicture)) flagGroup->addChild(frame);
        const float side = flagRight ? 0.3f : -0.3f;
        // Offsets run from the picture's centre: with a 200 x 200 stencil the flag sits at (60,
        // -80) on the right or (-60, -80) on the left.
        flagGroup->setPosition(Vec2(side * stencilSize.width, -0.4f * stencilSize.height));
        flagGroup->setVisible(flagShown);
        badge->addChild(flagGroup, kZFlag);
    }

    // The user name under the picture.
    if (Label* label = Label::createWithTTF(name ? name : "", kFontText, kNameFontSize, Size::ZERO,
                                            TextHAlignment::CENTER, TextVAlignment::CENTER)) {
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->enableShadow(Color4B(0, 0, 0, 40), Size(0.f, -1.f));
        // The picture's lower edge is at -0.5 of its height, so the name's centre lies 0.18 of the
        // height beneath it: -136 against -100 for a height of 200.
        label->setPosition(Vec2(0.f, -0.68f * stencilSize.height));
        label->setName(kNameLabelName);
        // Two badges share the screen's width: a long name is cut before it reaches the other.
        GameUtils::fitLabelToWidth(label, 0.45f * Director::getInstance()->getWinSize().width);
        badge->addChild(label, kZName);
    }
    return badge;
}

PlayerBadge::Player PlayerBadge::playerFromMap(const ValueMap& player) {
    Player out;
    out.name = textOf(player, "username");
    out.avatarUrl = textOf(player, "avatar");
    const std::string country = textOf(player, "country");
    // The country list is asked only when there is a code to look up.
    out.countryInitials = country.empty() ? std::string() : CountryHelper::getInstance()->getCountryInitials(country);
    return out;
}
