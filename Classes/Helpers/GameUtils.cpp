/*
 * Builds menu buttons and input fields from picture names, fits labels to a width, maps store and
 * back-end ids, blurs pictures, and checks or rewrites text. Labelled buttons go through
 * labelledButton and round ones through shinedSprite; both kinds end as null when a required
 * picture is missing. blurSprite draws a sprite's texture offscreen through an EffectBlur:
 * pixelDensity sets the radius and the stored resolution, and drawBlurPass runs once or twice. The
 * functions keep no changing state of their own between calls; encryptDecrypt reads its key from
 * GameConfig.
 */
#include "Helpers/GameUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "Constants.h"
#include "GameConfig.h"
#include "Helpers/EffectBlur.h"
#include "Helpers/EffectSprite.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Scale9Sprite.h"

using namespace engine;

namespace {

/// One look of a labelled button: its picture and where the label's anchor sits (y).
struct ButtonLook {
    // Null marks a look the button does not have; only the disabled look may be null, since
    // labelledButton requires the other two.
    const char* picture;
    float labelAnchorY;
};

const float kBlurRadius = 15.f;
const float kInputFieldFontSize = 18.f;
const Color3B kInputFieldTextColor(100, 100, 100);
const char* const kEmailSpecials = "()<>@,;:\\\"[]";

/// A sprite of `look`'s picture with `text` centred on it; null when the picture is missing.
Sprite* labelledSprite(const ButtonLook& look, const char* text, float fontSize) {
    Sprite* sprite = Sprite::create(look.picture);
    if (!sprite) return nullptr;
    // Opacity has to cascade here and on the menu item as well, so that fading the button also
    // fades its picture and text.
    sprite->setCascadeOpacityEnabled(true);
    Label* label = Label::createWithTTF(text ? text : "", kFontText, fontSize, Size::ZERO, TextHAlignment::LEFT,
                                        TextVAlignment::TOP);
    // A label that cannot be made is tolerated: the button then shows its picture without text.
    if (label) {
        label->setCascadeOpacityEnabled(true);
        label->setHorizontalAlignment(TextHAlignment::CENTER);
        label->setVerticalAlignment(TextVAlignment::CENTER);
        const Size& size = sprite->getContentSize();
        label->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
        // The anchor, not the position, shifts the text between looks. With 0.6 the label's middle
        // lies a tenth of its height toward smaller y from the picture's centre, with 0.4 a tenth
        // toward larger y; a 20-point-high label moves 2 points either way.
        label->setAnchorPoint(Vec2(0.5f, look.labelAnchorY));
        sprite->addChild(label);
    }
    return sprite;
}

/// A menu item of two or three labelled looks (`disabled.picture` null for none).
MenuItemSprite* labelledButton(const char* text, const ButtonLook& normal, const ButtonLook& selected,
                               const ButtonLook& disabled, float fontSize) {
    Sprite* normalSprite = labelledSprite(normal, text, fontSize);
    Sprite* selectedSprite = labelledSprite(selected, text, fontSize);
    Sprite* disabledSprite = disabled.picture ? labelledSprite(disabled, text, fontSize) : nullptr;
    // A null disabled sprite is an error only when a disabled picture was asked for.
    if (!normalSprite || !selectedSprite || (disabled.picture && !disabledSprite)) {
        log("GameUtils: a picture of the button \"%s\" is missing", text ? text : "");
        return nullptr;
    }
    MenuItemSprite* item = MenuItemSprite::create(normalSprite, selectedSprite, disabledSprite);
    if (item) item->setCascadeOpacityEnabled(true);
    return item;
}

/// A sprite of `picture` with the shine picture behind it, centred.
Sprite* shinedSprite(const char* picture, const char* shinePicture) {
    Sprite* sprite = Sprite::create(picture);
    if (!sprite) return nullptr;
    // Only the main picture is required; when the shine picture is missing the sprite is returned
    // without it.
    if (Sprite* shine = Sprite::create(shinePicture)) {
        const Size& size = sprite->getContentSize();
        shine->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
        // The negative z-order draws the child before its parent, which puts the shine behind the
        // picture.
        sprite->addChild(shine, -1);
    }
    return sprite;
}

// Refuses control bytes, the space, DEL and bytes from 0x80 up, so addresses with non-ASCII
// letters do not pass. Zero counts as bad too, which emailIsValid relies on to stop at the end of
// the text.
bool isBadEmailByte(unsigned char c) { return c <= 0x20 || c >= 0x7F; }
// The zero test is needed because strchr also finds the string's terminator and would report byte
// 0 as a special.
bool isEmailSpecial(unsigned char c) { return c != 0 && std::strchr(kEmailSpecials, c) != nullptr; }

// Fractions are cut, not rounded: 127.5 becomes 127.
uint8_t toChannel(float value) {
    // NaN and values outside 0–255 would be undefined when converted; clamp them.
    if (!(value > 0.f)) return 0;
    if (value >= 255.f) return 255;
    return static_cast<uint8_t>(static_cast<unsigned>(value));
}

int hexDigit(char c) {
    static const char* const kDigits = "0123456789ABCDEF";
    // Without the test for zero, strchr would match the terminator and return 16 as a digit.
    // Lower-case letters are not in the table and give -1.
    const char* hit = c ? std::strchr(kDigits, c) : nullptr;
    return hit ? static_cast<int>(hit - kDigits) : -1;
}

}  // namespace

// The pressed picture doubles as the disabled look, so a tab that is disabled keeps looking
// pressed.
MenuItemSprite* GameUtils::createTabButton(const char* text) {
    return labelledButton(text, {"images/ui/btn_tab.png", 0.5f}, {"images/ui/btn_tab_pressed.png", 0.6f},
                          {"images/ui/btn_tab_pressed.png", 0.6f}, 12.f);
}

void GameUtils::scaleLabelToWidth(Label* label, float maxWidth) {
    if (!label) return;
    // Resetting first lets a label that was shrunk for a long text return to full size for a short
    // one. A 300-point text in 200 points then gets scale 0.667; a limit of zero or less leaves
    // the scale at 1.
    label->setScale(1.f);
    const float width = label->getContentSize().width;
    if (maxWidth > 0.f && width > maxWidth) label->setScale(maxWidth / width);
}

void GameUtils::fitLabelToWidth(Label* label, float maxWidth) {
    if (!label || maxWidth <= 0.f || label->getContentSize().width <= maxWidth) return;
    const std::string text = label->getString();
    // The places where the text can be cut: the start of each character but the first.
    std::vector<size_t> cuts;
    // Starting at 1 keeps offset 0 out of the list, so a shortened text holds at least one
    // character before trailing spaces are dropped.
    for (size_t i = 1; i < text.size(); ++i) {
        // In UTF-8, continuation bytes have the top bits 10. The two bytes of "é" are C3 A9; A9
        // masked with C0 is 80, so no cut falls inside the letter.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) cuts.push_back(i);
    }
    auto shortened = [&text](size_t cut) {
        // The cut is a byte offset. Cut 5 of "Anna Bell" keeps "Anna ", and dropping the trailing
        // space gives "Anna…" instead of "Anna …".
        std::string kept = text.substr(0, cut);
        while (!kept.empty() && kept.back() == ' ') kept.pop_back();
        return kept + "\u2026";
    };
    // Testing a text changes the label, so after the search it shows the last candidate tried,
    // which need not be the one chosen.
    auto fits = [label, maxWidth](const std::string& shown) {
        label->setString(shown);
        return label->getContentSize().width <= maxWidth;
    };
    // The longest beginning that fits with its "…", found by halving: a name from the back end
    // may be of any length, and each try lays the whole label out again.
    size_t low = 0;
    size_t high = cuts.size();
    // Here low is the largest number of characters known to fit and high the largest still
    // possible; the full text is not a candidate, having already proved too wide.
    while (low < high) {
        // The middle is rounded up so that the range shrinks on each turn. With low 2 and high 3
        // it gives 3; rounding down would give 2 and, when that fits, loop forever. It also keeps
        // middle at 1 or more, so the index middle - 1 stays valid.
        const size_t middle = low + (high - low + 1) / 2;
        if (fits(shortened(cuts[middle - 1]))) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    // Sets the winner again, since the last try may have failed. When not even one character fits,
    // the ellipsis alone is shown, whether or not it is within the limit.
    label->setString(low > 0 ? shortened(cuts[low - 1]) : std::string("\u2026"));
}

MenuItemSprite* GameUtils::createSmallDefaultButton(const char* text) {
    return labelledButton(text, {"images/ui/btn_small.png", 0.5f}, {"images/ui/btn_small_pressed.png", 0.6f},
                          {"images/ui/btn_small_disabled.png", 0.6f}, 12.f);
}

MenuItemSprite* GameUtils::createDefaultButton(const char* text) {
    // The null picture makes labelledButton pass no disabled sprite to the menu item.
    return labelledButton(text, {"images/ui/btn_default.png", 0.4f}, {"images/ui/btn_default_pressed.png", 0.6f},
                          {nullptr, 0.f}, 18.f);
}

MenuItemSprite* GameUtils::createFacebookButton(const char* text) {
    return labelledButton(text, {"images/ui/btn_facebook.png", 0.4f}, {"images/ui/btn_facebook_pressed.png", 0.6f},
                          {nullptr, 0.f}, 18.f);
}

MenuItemSprite* GameUtils::createPowerupSpriteButton(const char* normalPicture, const char* selectedPicture) {
    if (!normalPicture || !selectedPicture) return nullptr;
    Sprite* normal = Sprite::create(normalPicture);
    Sprite* selected = Sprite::create(selectedPicture);
    // The disabled look reuses the selected picture but needs its own sprite, because a node can
    // have only one parent.
    Sprite* disabled = Sprite::create(selectedPicture);
    if (!normal || !selected || !disabled) return nullptr;
    return MenuItemSprite::create(normal, selected, disabled);
}

MenuItemSprite* GameUtils::createMenuAlphaSprite(const char* picture, float opacity) {
    if (!picture) return nullptr;
    Sprite* normal = Sprite::create(picture);
    Sprite* selected = Sprite::create(picture);
    Sprite* disabled = Sprite::create(picture);
    if (!normal || !selected || !disabled) return nullptr;
    // The opacity is on the 0 to 255 scale and is clamped to it. Only the selected and disabled
    // looks are dimmed; the normal one keeps full opacity.
    const uint8_t alpha = toChannel(opacity);
    selected->setOpacity(alpha);
    disabled->setOpacity(alpha);
    return MenuItemSprite::create(normal, selected, disabled);
}

MenuItemSprite* GameUtils::createRoundButton(const char* picture, bool bigShine, bool withDisabled) {
    if (!picture) return nullptr;
    const char* shine = bigShine ? "images/ui/bg_btn_shine.png" : "images/ui/bg_btn_shine_small.png";
    Sprite* normal = Sprite::create(picture);
    // The shine marks the selected look and, when requested, the disabled one; the normal look has
    // none.
    Sprite* selected = shinedSprite(picture, shine);
    Sprite* disabled = withDisabled ? shinedSprite(picture, shine) : nullptr;
    if (!normal || !selected || (withDisabled && !disabled)) return nullptr;
    return MenuItemSprite::create(normal, selected, disabled);
}

ui::EditBox* GameUtils::createInputField(const char* backgroundPicture) {
    if (!backgroundPicture) return nullptr;
    Sprite* background = Sprite::create(backgroundPicture);
    if (!background) return nullptr;
    const Size size = background->getContentSize();
    // The field gets an empty nine-slice sprite because the visible background is added as a child
    // below. Its width is 0.9 of the picture's, which leaves a margin beside the text.
    ui::EditBox* field = ui::EditBox::create(Size(size.width * 0.9f, size.height), ui::Scale9Sprite::create());
    if (!field) return nullptr;
    background->setAnchorPoint(Vec2::ZERO);
    // Shifting the picture by a twentieth of its width centres the narrower field on it. For a
    // 200-point picture the field is 180 wide and the picture spans -10 to 190, leaving 10 points
    // on each side. The zero anchor makes this position the picture's corner.
    background->setPosition(Vec2(-0.05f * size.width, 0.f));
    field->addChild(background, -1);
    field->setFontName(kFontInputName);
    field->setFontSize(kInputFieldFontSize);
    field->setPlaceholderFontName(kFontInputName);
    field->setPlaceholderFontSize(kInputFieldFontSize);
    field->setFontColor(kInputFieldTextColor);
    return field;
}

// Only ASCII letters change, whatever the locale, so the bytes of multi-byte UTF-8 characters stay
// intact.
void GameUtils::stringToUpper(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void GameUtils::stringToLower(std::string& text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

std::string GameUtils::getImageNameForIAP(const char* itemId) {
    if (!itemId) return "";
    static const struct {
        // Holds the address of the id variable, so the id is read when a lookup compares it, not
        // copied into the table.
        const char* const* id;
        const char* picture;
    } kPictures[] = {
        {&kIAPNoAds, "images/ui/badges/achievement/img_ach_par.png"},
        {&kIAPPowerUpAttract, "images/ui/badges/powerup/img_powerup_magnet.png"},
        {&kIAPPowerUpSlip, "images/ui/badges/powerup/img_powerup_slip.png"},
        {&kIAPPowerUpSticky, "images/ui/badges/powerup/img_powerup_gum.png"},
        {&kIAPCoinDefault, "images/coins/pence/flat.png"},
        {&kIAPCoinDime, "images/coins/dime/flat.png"},
        {&kIAPCoinEuro, "images/coins/euro/flat.png"},
        {&kIAPCoinFengshui, "images/coins/fengshui/flat.png"},
        {&kIAPCoinRupee, "images/coins/rupee/flat.png"},
        {&kIAPCoinWon, "images/coins/won/flat.png"},
        {&kIAPCoinYen, "images/coins/yen/flat.png"},
        {&kIAPClassArt, "images/worlds/art/background/bg_thumb.png"},
        {&kIAPClassScience, "images/worlds/science/background/bg_thumb.png"},
        {&kIAPChipVault, "images/ui/badges/chips/img_chips_vault.png"},
        {&kIAPChipsLooseChange, "images/ui/badges/chips/img_chips_loose.png"},
        {&kIAPChipsLoot, "images/ui/badges/chips/img_chips_loot.png"},
        {&kIAPChipsPurse, "images/ui/badges/chips/img_chips_purse.png"},
        {&kIAPChipsSwagBag, "images/ui/badges/chips/img_chips_swag.png"},
        {&kIAPChipsTruckload, "images/ui/badges/chips/img_chips_truck.png"},
    };
    for (const auto& row : kPictures)
        if (std::strcmp(itemId, *row.id) == 0) return row.picture;
    // This looser test comes after the exact matches, so a listed id that happens to contain
    // "pack" keeps its own picture. Other unknown ids give an empty name.
    if (std::strstr(itemId, "pack")) return "images/ui/badges/powerup/img_powerup_pack.png";
    return "";
}

std::string GameUtils::getImageNameForPowerup(const char* itemId, bool active) {
    std::string name;
    if (itemId) {
        if (std::strcmp(itemId, kIAPPowerUpAttract) == 0)
            name = "images/ui/badges/powerup/img_powerup_magnet";
        else if (std::strcmp(itemId, kIAPPowerUpSlip) == 0)
            name = "images/ui/badges/powerup/img_powerup_slip";
        else if (std::strcmp(itemId, kIAPPowerUpSticky) == 0)
            name = "images/ui/badges/powerup/img_powerup_gum";
    }
    // The suffixes are added even when no power-up matched, so an unknown or null id gives
    // "_active.png" or ".png" and the result is never empty.
    if (active) name += "_active";
    name += ".png";
    return name;
}

std::string GameUtils::getProductId(const char* backEndId) {
    if (!backEndId) return "";
    std::string id(backEndId);
    // Splits at the first underscore only: "coin_dime_2" gives "coin" here and "dime_2" from
    // getProductTypeId. Without an underscore both functions return the whole id.
    const size_t split = id.find('_');
    return split == std::string::npos ? id : id.substr(0, split);
}

std::string GameUtils::getProductTypeId(const char* backEndId) {
    if (!backEndId) return "";
    std::string id(backEndId);
    const size_t split = id.find('_');
    return split == std::string::npos ? id : id.substr(split + 1);
}

float GameUtils::getAngleBetweenVec(const Vec2& a, const Vec2& b) {
    const float direction = static_cast<float>(
        std::atan2(static_cast<double>(a.y) - static_cast<double>(b.y),
                   static_cast<double>(a.x) - static_cast<double>(b.x)));
    // The arctangent gives the direction from b to a; taking off half a turn reverses it to point
    // from a to b. For a (0, 0) and b (0, 1) it is -90, then -270, and adding 360 gives 90
    // degrees, returned as about 1.571 radians. Two equal points give half a turn.
    float degrees = direction * 57.29578f - 180.f;
    if (degrees < 0.f) degrees += 360.f;
    return degrees * 0.017453292f;
}

namespace {

/// Draws `size` points of `texture` scaled by `scaleX` × `scaleY` through `blur` (none:
/// unblurred) into a new render texture of `width` × `height` points stored at `resolution`;
/// null when it cannot be made.
RenderTexture* drawBlurPass(Texture2D* texture, const Size& size, float scaleX, float scaleY, EffectBlur* blur,
                            int width, int height, unsigned int depthStencil, float resolution) {
    EffectSprite* effectSprite = EffectSprite::createWithTexture(texture, Rect(0.f, 0.f, size.width, size.height));
    if (!effectSprite) return nullptr;
    effectSprite->setAnchorPoint(Vec2::ZERO);
    effectSprite->setScale(scaleX, scaleY);
    // The effect writes its uniforms during this call, so the radius and direction must be set on
    // the blur before drawBlurPass is entered.
    if (blur) effectSprite->setEffect(blur);
    RenderTexture* target =
        RenderTexture::create(width, height, Texture2D::PixelFormat::RGBA8888, depthStencil, resolution);
    if (!target) return nullptr;
    target->beginWithClear(0.f, 0.f, 0.f, 0.f, 1.f);
    // The sprite has no parent, so it is visited by hand with the identity transform; with its
    // zero anchor the scaled picture starts at the target's origin.
    effectSprite->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY, 0);
    target->end();
    return target;
}

/// Pixels of `texture` a point has, as a share of the content scale's (1 at full resolution).
float pixelDensity(const Texture2D& texture) {
    float scale = Director::getInstance()->getContentScaleFactor();
    // Written as a negated comparison so that NaN is replaced as well as zero and negative values;
    // the scale is a divisor below.
    if (!(scale > 0.f)) scale = 1.f;
    const Size points = texture.getContentSize();
    if (!(points.width > 0.f) || !(points.height > 0.f)) return 1.f;
    // The smaller of the two axes counts. A texture of 100 points stored in 100 pixels at content
    // scale 2 gives 100 / (100 × 2) = 0.5.
    return std::min(texture.getPixelsWide() / (points.width * scale), texture.getPixelsHigh() / (points.height * scale));
}

}  // namespace

RenderTexture* GameUtils::createSnapshot(const Size& size, Texture2D::PixelFormat format) {
    // Fractions of a point are cut: 320.7 by 480.2 becomes 320 by 480.
    return RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height), format,
                                 RenderTexture::DEPTH24_STENCIL8, kSnapshotResolution);
}

Sprite* GameUtils::blurSprite(Sprite* sprite, float scale) {
    Texture2D* texture = sprite ? sprite->getTexture() : nullptr;
    if (!texture) {
        log("GameUtils: blurSprite without a sprite or texture");
        return nullptr;
    }
    const Size size = sprite->getContentSize();
    const int width = static_cast<int>(size.width * scale);
    const int height = static_cast<int>(size.height * scale);
    // The sizes are already cut to whole points, so a 3-point picture at scale 0.25 comes out as 0
    // and is refused before a render texture is requested.
    if (width <= 0 || height <= 0 || !(scale > 0.f)) {
        log("GameUtils: blurSprite of a picture smaller than a point");
        return nullptr;
    }
    // The radius is in pixels of a full-resolution picture; a picture stored with fewer pixels
    // (a snapshot at reduced resolution) is blurred over as many of its own pixels as cover
    // the same part of the picture, so it looks as blurred. The passes and the copy are stored
    // at the picture's own share of full resolution: what the blur smooths away needs no pixels.
    const float resolution = std::min(1.f, pixelDensity(*texture));
    // At half density the radius becomes 7.5, which spans the same share of the picture as 15 does
    // at full resolution.
    const float radius = kBlurRadius * resolution;

    // The pass blur first; the one-pass blur when its shader cannot be built.
    EffectBlur* blur = EffectBlur::createPass();
    if (!blur) {
        blur = EffectBlur::create();
        if (blur) {
            blur->setBlurRadius(radius);
        } else {
            log("GameUtils: no blur shader; the copy is not blurred");
        }
        // The single pass scales both axes at once. If neither shader could be built, blur is null
        // and this draws a plain scaled copy.
        RenderTexture* target = drawBlurPass(texture, size, scale, scale, blur, width, height,
                                             RenderTexture::DEPTH24_STENCIL8, resolution);
        if (!target) return nullptr;
        return Sprite::createWithTexture(target->getTexture());
    }

    // The blur is separable: a pass across, scaled across only, then a pass down, scaled down
    // only, sample the picture where the one-pass blur did (the second pass's filtering
    // between rows is the first's), with a sixth of the taps.
    blur->setBlurRadius(radius);
    blur->setBlurDirection(Vec2(1.f, 0.f));
    // The height is cut to the same whole number the render texture gets, so the second pass reads
    // exactly the area the first one made. A picture of 200.5 by 101.7 at scale 0.5 goes to 100 by
    // 101 and then to 100 by 50.
    const Size acrossSize(static_cast<float>(width), static_cast<float>(static_cast<int>(size.height)));
    // The zero asks for no depth or stencil buffer, as this texture only feeds the next pass.
    RenderTexture* across = drawBlurPass(texture, size, scale, 1.f, blur, width,
                                         static_cast<int>(acrossSize.height), 0, resolution);
    if (!across) return nullptr;
    // The axis has to change before the next drawBlurPass, whose new sprite makes the effect write
    // its uniforms again.
    blur->setBlurDirection(Vec2(0.f, 1.f));
    RenderTexture* target = drawBlurPass(across->getTexture(), acrossSize, 1.f, scale, blur, width, height,
                                         RenderTexture::DEPTH24_STENCIL8, resolution);
    if (!target) return nullptr;
    return Sprite::createWithTexture(target->getTexture());
}

bool GameUtils::emailIsValid(const char* text) {
    if (!text) return false;
    const auto* start = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* c = start;

    // The local part, up to the "@".
    for (;; ++c) {
        if (*c == 0) return false;
        // A quote may open a quoted part only at the start or after a dot; elsewhere it falls
        // through and is refused as a special.
        if (*c == '"' && (c == start || c[-1] == '.' || c[-1] == '"')) {
            // A quoted string: a backslash lets a space pass; anything else must be a good byte.
            for (++c; *c && *c != '"'; ++c) {
                if (*c == '\\') {
                    // Stepping over the backslash means an escaped quote does not end the quoted
                    // part. If the text ends right after the backslash, the zero byte fails the
                    // test below, so the loop never reads past the end.
                    ++c;
                    if (*c == ' ') continue;
                }
                if (isBadEmailByte(*c)) return false;
            }
            if (*c != '"') return false;
            ++c;
            if (*c == '@') break;
            // After a closing quote only "@" or a dot may follow, the dot leading on to another
            // part.
            if (*c != '.') return false;
            continue;
        }
        if (*c == '@') break;
        if (isBadEmailByte(*c) || isEmailSpecial(*c)) return false;
    }
    // Refuses an "@" with nothing before it and a local part that ends in a dot.
    if (c == start || c[-1] == '.') return false;

    // The domain: no empty label at its start or between dots, at least one dot.
    const unsigned char* domain = ++c;
    if (*domain == 0) return false;
    int dots = 0;
    for (; *c; ++c) {
        if (*c == '.') {
            if (c == domain || c[-1] == '.') return false;
            ++dots;
        }
        // A dot passes this test, while a second "@" is refused because it is among the specials.
        if (isBadEmailByte(*c) || isEmailSpecial(*c)) return false;
    }
    return dots >= 1;
}

Color3B GameUtils::HSVtoColor3B(float h, float s, float v) {
    float r = v, g = v, b = v;
    // With zero saturation the hue is not used and the result is a grey of brightness v.
    if (s != 0.f) {
        const float sector = h / 60.f;
        const float i = std::floor(sector);
        const float f = sector - i;
        const float p = v * (1.f - s);
        const float q = v * (1.f - s * f);
        const float t = v * (1.f - s * (1.f - f));
        // The hue is in degrees, cut into six sectors of 60, with s and v from 0 to 1. For hue 90
        // with s and v at 1, the sector is 1 and f is 0.5, so q is 0.5 and p is 0: the colour is
        // (127, 255, 0). Hues from 300 up to 360 take the default case.
        switch (static_cast<int>(i)) {
            case 0: r = v; g = t; b = p; break;
            case 1: r = q; g = v; b = p; break;
            case 2: r = p; g = v; b = t; break;
            case 3: r = p; g = q; b = v; break;
            case 4: r = t; g = p; b = v; break;
            default: r = v; g = p; b = q; break;
        }
    }
    return Color3B(toChannel(r * 255.f), toChannel(g * 255.f), toChannel(b * 255.f));
}

std::string GameUtils::hex_to_string(const std::string& hexText) {
    // Malformed text is reported by exception, so callers need to handle std::invalid_argument. An
    // empty text is valid and gives an empty result.
    if (hexText.size() % 2 != 0) throw std::invalid_argument("odd length");
    std::string bytes;
    bytes.reserve(hexText.size() / 2);
    for (size_t i = 0; i < hexText.size(); i += 2) {
        const int high = hexDigit(hexText[i]);
        const int low = hexDigit(hexText[i + 1]);
        if (high < 0 || low < 0) throw std::invalid_argument("not a hex digit");
        // "4A" becomes 4 × 16 + 10 = 74. The result may contain zero bytes, so its length must
        // come from size(), not from a C string function.
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

void GameUtils::replaceChars(std::string& text, const std::string& from, const std::string& to) {
    // An empty search text would be found at every position and the loop would not end.
    if (from.empty()) return;
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Continues after the inserted text, so replacing "a" with "aa" does not match its own
        // output forever.
        at += to.size();
    }
}

std::string GameUtils::encryptDecrypt(const std::string& text) {
    const std::string& key = GameConfig::getInstance()->getEncryptionKey();
    if (key.size() != 3) {
        engine::log("GameUtils: no three-byte encryption key in the settings; the text is left as it is");
        return text;
    }
    std::string result = text;
    // The key repeats every three bytes, so the fourth byte uses key[0] again. XOR undoes itself:
    // a second call with the same key restores the text. A byte equal to its key byte becomes
    // zero, so the result must be handled by length.
    for (size_t i = 0; i < result.size(); ++i) result[i] = static_cast<char>(result[i] ^ key[i % 3]);
    return result;
}
