#pragma once

#include <functional>
#include <string>

#include "engine/scene/Label.h"
#include "engine/scene/Node.h"

namespace engine {
class ClippingRectangleNode;
namespace ui {

class EditBoxDelegate;
class Scale9Sprite;

/// A one-line text field. Headless it is a model that the harness types into: the keyboard
/// "opens" (`openKeyboard`), text arrives (`insertText`, `deleteBackward`), and it closes
/// (`closeKeyboard`, or the return key). Typing respects the enabled flag and the maximum
/// length (in characters); `setText` sets the text as given. With the PASSWORD flag the box
/// shows one "●" per character. Fonts are looked up by name or file (FontResolver), so
/// "LondrinaSolid-Regular" finds "fonts/LondrinaSolid-Regular.ttf". Anchor (0.5, 0.5).
/// The text is clipped to the box less its padding. While editing a blinking caret follows
/// the text, and text wider than the box scrolls so that its end and the caret stay in view;
/// otherwise a long text shows its beginning.
class EditBox : public Node {
public:
    enum class KeyboardReturnType { DEFAULT, DONE, SEND, SEARCH, GO, NEXT };
    enum class InputMode { ANY, EMAIL_ADDRESS, NUMERIC, PHONE_NUMBER, URL, DECIMAL, SINGLE_LINE };
    enum class InputFlag {
        PASSWORD,
        SENSITIVE,
        INITIAL_CAPS_WORD,
        INITIAL_CAPS_SENTENCE,
        INITIAL_CAPS_ALL_CHARACTERS,
        LOWERCASE_ALL_CHARACTERS,
    };

    /// A box of `size` points over `normalBackground` (may be null; the others are unused).
    static EditBox* create(const Size& size, Scale9Sprite* normalBackground, Scale9Sprite* pressedBackground = nullptr,
                           Scale9Sprite* disabledBackground = nullptr);
    ~EditBox() override;
    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalBackground);

    void setText(const std::string& text);
    void setText(const char* text);
    /// The text as typed (never null).
    const char* getText() const { return _text.c_str(); }

    void setFont(const std::string& fontName, float fontSize);
    void setFontName(const std::string& fontName);
    void setFontSize(float fontSize);
    void setFontColor(const Color3B& color);
    void setFontColor(const Color4B& color);
    const std::string& getFontName() const { return _fontName; }
    float getFontSize() const { return _fontSize; }
    const Color4B& getFontColor() const { return _fontColor; }

    void setPlaceHolder(const std::string& text);
    void setPlaceHolder(const char* text);
    const char* getPlaceHolder() const { return _placeholder.c_str(); }
    void setPlaceholderFont(const std::string& fontName, float fontSize);
    void setPlaceholderFontName(const std::string& fontName);
    void setPlaceholderFontSize(float fontSize);
    void setPlaceholderFontColor(const Color3B& color);
    void setPlaceholderFontColor(const Color4B& color);
    const std::string& getPlaceholderFontName() const { return _placeholderFontName; }
    float getPlaceholderFontSize() const { return _placeholderFontSize; }
    const Color4B& getPlaceholderFontColor() const { return _placeholderColor; }

    void setInputMode(InputMode mode) { _inputMode = mode; }
    InputMode getInputMode() const { return _inputMode; }
    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const { return _inputFlag; }
    void setReturnType(KeyboardReturnType type) { _returnType = type; }
    KeyboardReturnType getReturnType() const { return _returnType; }
    /// Longest text typing can make, in characters; ≤ 0 = no limit (the default).
    void setMaxLength(int maxLength) { _maxLength = maxLength; }
    int getMaxLength() const { return _maxLength; }
    void setTextHorizontalAlignment(TextHAlignment alignment);

    /// A disabled box shows its text but takes no input (and closes an open keyboard).
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }

    /// Not retained; the delegate must outlive the box or be unset.
    void setDelegate(EditBoxDelegate* delegate) { _delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return _delegate; }

    /// A tap: a touch that begins and ends on the box, enabled and shown, moving at most
    /// TAP_SLOP points. It reaches the box through the event dispatcher like any touch, so a
    /// popup that takes the touch above the box keeps it from the box. The box does not swallow
    /// it. A tap opens the keyboard, or, with a tap handler set, goes to that handler.
    static constexpr float TAP_SLOP = 6.f;
    using TapHandler = std::function<void(EditBox*)>;
    /// The host's handler of taps on edit boxes (the desktop window gives the tapped box its
    /// keyboard focus); empty: a tap opens the box's keyboard. Main thread only.
    static void setTapHandler(TapHandler handler);

    /// Closes the keyboard of every box that has it open, except the boxes inside `keep` (a
    /// popup that comes over the screen: nothing under it takes the keyboard). Main thread only.
    static void closeKeyboardsOutside(const Node* keep);

    /// Opens the keyboard (false when disabled); the delegate hears "did begin".
    bool openKeyboard();
    /// Closes the keyboard; the delegate hears "did end".
    void closeKeyboard();
    bool isEditing() const { return _editing; }
    /// Types `text` at the end, as far as the maximum length allows; a "\n" presses return.
    /// Opens the keyboard first when needed. False when disabled or nothing was added.
    bool insertText(const std::string& text);
    /// Deletes the last character; false when disabled or empty.
    bool deleteBackward();
    /// The return key: ends editing, then the delegate hears "return".
    void pressReturn();

    /// What the box shows: the text (dots for a password), or the placeholder when empty.
    std::string getDisplayedText() const;
    bool isShowingPlaceholder() const { return _text.empty(); }
    /// The labels showing the text and the placeholder (null when no font could be found).
    Label* getTextLabel() const { return _textLabel; }
    Label* getPlaceholderLabel() const { return _placeholderLabel; }
    /// The caret (shown, blinking, only while editing; null when no font could be found).
    Node* getCaret() const { return _caret; }
    /// The node that clips the text and the caret to the inside of the box.
    ClippingRectangleNode* getTextClip() const { return _clip; }
    Scale9Sprite* getBackground() const { return _background; }

    void setContentSize(const Size& size) override;

protected:
    EditBox() = default;
    void refreshLabels();
    /// Places the labels and the caret in the clip (scrolled while the text overflows).
    void layoutText();
    /// Shows the caret and restarts its blinking (after each change, so typing shows it).
    void restartCaret();
    void rebuildLabel(Label*& label, const std::string& font, float size);
    void notifyChanged();
    /// True when `worldPoint` is on the box and the box and its ancestors are shown.
    bool takesTouchAt(const Vec2& worldPoint) const;

    std::string _text;
    std::string _placeholder;
    std::string _fontName;
    float _fontSize = 20.f;
    Color4B _fontColor = Color4B::WHITE;
    std::string _placeholderFontName;
    float _placeholderFontSize = 20.f;
    Color4B _placeholderColor = Color4B(166, 166, 166, 255);
    InputMode _inputMode = InputMode::ANY;
    InputFlag _inputFlag = InputFlag::INITIAL_CAPS_ALL_CHARACTERS;
    KeyboardReturnType _returnType = KeyboardReturnType::DEFAULT;
    TextHAlignment _alignment = TextHAlignment::LEFT;
    int _maxLength = -1;
    bool _enabled = true;
    bool _editing = false;
    EditBoxDelegate* _delegate = nullptr;
    Scale9Sprite* _background = nullptr;
    Label* _textLabel = nullptr;
    Label* _placeholderLabel = nullptr;
    ClippingRectangleNode* _clip = nullptr;
    Node* _caret = nullptr;
};

}  // namespace ui
}  // namespace engine
