#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/render/Texture2D.h"

namespace engine {
class Label;
class MenuItemSprite;
class RenderTexture;
class Sprite;
namespace ui {
class EditBox;
}
}  // namespace engine

/// Static helpers of every screen: buttons and input fields in the game's look, text and
/// store-id helpers, store and power-up picture names, the angle between two points, the
/// blurred screenshot behind popups and the e-mail check. No state; main thread only.
///
/// The factories return autoreleased objects with no callback; callers set the callback
/// (and play the click) and place them. A missing picture gives null, as the engine's
/// sprite creation does.
class GameUtils {
public:
    /// Tab button ("images/ui/btn_tab.png"; pressed and disabled "btn_tab_pressed.png"), 12-point label.
    static engine::MenuItemSprite* createTabButton(const char* text);
    /// Small button ("images/ui/btn_small*.png": normal, pressed, disabled), 12-point label.
    static engine::MenuItemSprite* createSmallDefaultButton(const char* text);
    /// Standard button ("images/ui/btn_default*.png": normal, pressed), 18-point label.
    static engine::MenuItemSprite* createDefaultButton(const char* text);
    /// Facebook log-in button ("images/ui/btn_facebook*.png": normal, pressed), 18-point label.
    static engine::MenuItemSprite* createFacebookButton(const char* text);
    /// Picture button whose selected and disabled looks are the selected picture.
    static engine::MenuItemSprite* createPowerupSpriteButton(const char* normalPicture, const char* selectedPicture);
    /// One picture; the selected and disabled looks show it at `opacity` (0–255, clamped).
    static engine::MenuItemSprite* createMenuAlphaSprite(const char* picture, float opacity);
    /// Picture button with a shine behind it when pressed ("images/ui/bg_btn_shine.png" when
    /// `bigShine`, else "bg_btn_shine_small.png"); the disabled look too when `withDisabled`.
    static engine::MenuItemSprite* createRoundButton(const char* picture, bool bigShine, bool withDisabled);
    /// Text field 0.9 × the background picture's width by its height, the picture behind it;
    /// font "LondrinaSolid-Regular" 18, text colour (100, 100, 100).
    static engine::ui::EditBox* createInputField(const char* backgroundPicture);

    /// In place, byte by byte: a–z become A–Z; every other byte stays.
    static void stringToUpper(std::string& text);
    /// Cuts the label's text to its longest beginning (whole characters, blanks at its end
    /// dropped) that, ending in "…", is at most `maxWidth` points wide (a player's name that
    /// would run under a button or off the screen); "…" alone when none is; a text that fits,
    /// or a width ≤ 0, is left alone.
    static void fitLabelToWidth(engine::Label* label, float maxWidth);
    /// Shows the label at full size, or scaled down just enough to be at most `maxWidth`
    /// points wide (a title that must be read whole); a width ≤ 0 leaves it at full size.
    static void scaleLabelToWidth(engine::Label* label, float maxWidth);
    /// In place, byte by byte: A–Z become a–z; every other byte stays.
    static void stringToLower(std::string& text);

    /// Picture path of a store item id ("" when it has none).
    static std::string getImageNameForIAP(const char* itemId);
    /// Badge picture path of a power-up id, "_active" before ".png" when `active`.
    static std::string getImageNameForPowerup(const char* itemId, bool active);
    /// The part of a back-end id before its first "_" (the whole id without one).
    static std::string getProductId(const char* backEndId);
    /// The part of a back-end id after its first "_" (the whole id without one).
    static std::string getProductTypeId(const char* backEndId);

    /// Direction of the vector from `a` to `b`, radians in [0, 2π) (0 = right, π/2 = up).
    static float getAngleBetweenVec(const engine::Vec2& a, const engine::Vec2& b);

    /// A new sprite (autoreleased, default centre anchor) of `sprite`'s picture drawn through
    /// the blur (radius 15 pixels of the picture at full resolution) at `scale` into a render
    /// texture; callers scale it back up. A picture stored at reduced resolution is blurred
    /// as much, with fewer pixels. When the blur shader cannot be built the copy is not
    /// blurred. Null without a sprite or texture, or when the scaled size is below one point.
    /// `sprite` is not changed.
    static engine::Sprite* blurSprite(engine::Sprite* sprite, float scale);

    /// Share of full resolution a picture that is only ever shown blurred is taken at: the
    /// blur smooths away what the missing pixels would hold, and drawing a screen into a
    /// quarter of the pixels costs about a quarter of the time.
    static constexpr float kSnapshotResolution = 0.5f;
    /// A render texture (autoreleased) of `size` points at `kSnapshotResolution`, with depth
    /// and stencil, for drawing a screen into before `blurSprite`; null for an empty size.
    static engine::RenderTexture* createSnapshot(const engine::Size& size,
                                                 engine::Texture2D::PixelFormat format);

    /// True for a well-formed e-mail address (local part, quoted parts allowed, not ending in
    /// "."; one "@"; a domain with at least one "." and no two in a row or at its start).
    static bool emailIsValid(const char* text);

    /// Hue (degrees), saturation and value (0–1) to RGB; each channel clamped to 0–255.
    static engine::Color3B HSVtoColor3B(float h, float s, float v);
    /// Pairs of upper-case hex digits to bytes; throws std::invalid_argument("odd length") or
    /// std::invalid_argument("not a hex digit").
    static std::string hex_to_string(const std::string& hexText);
    /// Replaces every occurrence of `from` by `to`, left to right, never searching replaced
    /// text again; an empty `from` changes nothing.
    static void replaceChars(std::string& text, const std::string& from, const std::string& to);
    /// A copy of `text` in which byte i is XORed with byte (i mod 3) of the three-byte
    /// "encryptionKey" of the settings; applied twice it gives the text back. Without a key of
    /// three bytes in the settings the text comes back unchanged, with a log line.
    static std::string encryptDecrypt(const std::string& text);

    GameUtils() = delete;
};
