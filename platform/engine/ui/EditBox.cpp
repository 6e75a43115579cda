/*
 * Implements a one-line text field as a model drawn with two labels and a caret inside a clipping
 * node. State changes go through refreshLabels, which writes the strings and colours and then
 * calls layoutText to place labels and caret. A tap arrives from the touch listener and goes
 * either to the process-wide tap handler or to openKeyboard; typed text then comes in through
 * insertText and deleteBackward. Boxes with an open keyboard sit in a shared list, so that
 * closeKeyboardsOutside can reach them. Delegates are called last, after flags, labels and caret
 * agree, because a callback may remove the box.
 */
#include "engine/ui/EditBox.h"

#include <algorithm>
#include <vector>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/EditBoxDelegate.h"
#include "engine/ui/Scale9Sprite.h"

namespace engine {
namespace ui {

namespace {

// Inset at the left and right edges only; the clip spans the full height of the box.
constexpr float kPadding = 5.f;
constexpr float kCaretWidth = 1.5f;
constexpr float kCaretGap = 1.f;
constexpr float kCaretBlinkSeconds = 0.5f;
// Marks the blink action on the caret, so restartCaret can stop it without touching other actions.
constexpr int kCaretBlinkTag = 0xCA7;
const char* const kPasswordDot = "\xE2\x97\x8F";  // U+25CF BLACK CIRCLE

// UTF-8 bytes after the first of a character have 10 as their top two bits: 0x97 passes, while the
// lead byte 0xE2 and plain ASCII do not.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Counts lead bytes, so "a●" is four bytes but two characters.
size_t countCharacters(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text)
        if (!isContinuation(c)) ++n;
    return n;
}

// Splits UTF-8 text into its characters (each a byte string).
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        // Starting at i + 1 takes at least one byte per round, so the loop ends even on malformed
        // text.
        size_t j = i + 1;
        while (j < text.size() && isContinuation(static_cast<unsigned char>(text[j]))) ++j;
        out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace

EditBox* EditBox::create(const Size& size, Scale9Sprite* normalBackground, Scale9Sprite*, Scale9Sprite*) {
    auto* box = new EditBox();
    if (box->initWithSizeAndBackgroundSprite(size, normalBackground)) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

namespace {

EditBox::TapHandler& tapHandler() {
    static EditBox::TapHandler handler;
    return handler;
}

// The boxes whose keyboard is open.
std::vector<EditBox*>& editingBoxes() {
    static std::vector<EditBox*> boxes;
    return boxes;
}

// Does nothing when the box is not listed, which lets the destructor call it for a box that was
// never edited.
void forget(EditBox* box) {
    std::vector<EditBox*>& boxes = editingBoxes();
    boxes.erase(std::remove(boxes.begin(), boxes.end(), box), boxes.end());
}

// The walk starts at the node itself, so `keep` counts as inside itself. With a null `keep` the
// result is false, and closeKeyboardsOutside then closes every open box.
bool isInside(const Node* node, const Node* keep) {
    for (; node; node = node->getParent()) {
        if (node == keep) return true;
    }
    return false;
}

}  // namespace

void EditBox::setTapHandler(TapHandler handler) { tapHandler() = std::move(handler); }

void EditBox::closeKeyboardsOutside(const Node* keep) {
    // A copy: closing tells delegates, which may open or remove boxes.
    const std::vector<EditBox*> open = editingBoxes();
    for (EditBox* box : open) {
        const std::vector<EditBox*>& now = editingBoxes();
        // The list lookup must come first: a box destroyed by an earlier callback has left the
        // list through its destructor, and isInside would follow a dangling pointer.
        if (std::find(now.begin(), now.end(), box) == now.end() || isInside(box, keep)) continue;
        box->closeKeyboard();
    }
}

EditBox::~EditBox() { forget(this); }

// Checks visibility up the whole parent chain, since a hidden ancestor hides the box while its own
// flag stays true. The edges count as inside.
bool EditBox::takesTouchAt(const Vec2& worldPoint) const {
    if (!_enabled) return false;
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    const Vec2 local = convertToNodeSpace(worldPoint);
    const Size& size = getContentSize();
    return local.x >= 0.f && local.y >= 0.f && local.x <= size.width && local.y <= size.height;
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalBackground) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    if (normalBackground) {
        _background = normalBackground;
        _background->setAnchorPoint(Vec2::ZERO);
        _background->setPosition(Vec2::ZERO);
        addChild(_background, -1);
    }
    _clip = ClippingRectangleNode::create();
    if (_clip) addChild(_clip, 1);
    // Comes after the background and the clip exist, because the override resizes the one and lays
    // out the other.
    setContentSize(size);
    refreshLabels();

    // Taps come through the dispatcher, so whatever takes a touch above the box keeps it.
    if (_eventDispatcher) {
        auto* taps = EventListenerTouchOneByOne::create();
        taps->onTouchBegan = [this](Touch* touch, Event*) { return takesTouchAt(touch->getLocation()); };
        taps->onTouchEnded = [this](Touch* touch, Event*) {
            // Measures start to end in a straight line: a shift of (3, 4) is 5 points and passes,
            // (6, 8) is 10 and does not.
            if (touch->getLocation().distance(touch->getStartLocation()) > TAP_SLOP) return;
            // Checked again because the box may have been disabled or hidden, or the finger may
            // have left it, since the touch began.
            if (!takesTouchAt(touch->getLocation())) return;
            if (tapHandler()) {
                // Runs a copy, so a handler that calls setTapHandler does not destroy the function
                // being executed.
                TapHandler handler = tapHandler();
                handler(this);
            } else {
                openKeyboard();
            }
        };
        _eventDispatcher->addEventListenerWithSceneGraphPriority(taps, this);
    }
    return true;
}

void EditBox::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (_background) _background->setContentSize(size);
    refreshLabels();
}

// `label` refers to the member itself, so the member is null after a failed lookup. The new label
// starts empty and unplaced; callers follow with refreshLabels to fill, colour and position it.
void EditBox::rebuildLabel(Label*& label, const std::string& font, float size) {
    if (label) {
        label->removeFromParentAndCleanup(true);
        label = nullptr;
    }
    const std::string name = font.empty() ? Label::getDefaultFontPath() : font;
    if (name.empty()) return;
    label = Label::createWithTTF("", name, size > 0.f ? size : 20.f);
    if (!label) return;
    if (_clip) {
        _clip->addChild(label, 1);
    } else {
        addChild(label, 1);
    }
    // The caret is made once, with the first text label, and survives later font changes.
    if (label == _textLabel && !_caret) {
        _caret = LayerColor::create(_fontColor);
        if (_caret) {
            _caret->setVisible(false);
            (_clip ? static_cast<Node*>(_clip) : this)->addChild(_caret, 2);
        }
    }
}

// Works out positions from the label widths, so the strings must be set first. Example: a box 200
// wide has 190 inside the padding. While editing, a text 250 wide starts at 5 + 190 - 2.5 - 250 =
// -57.5, and the caret goes to -57.5 + 250 + 1 = 193.5, where its 1.5 width ends exactly at the
// clip edge, 195.
void EditBox::layoutText() {
    const Size& size = getContentSize();
    const float inner = std::max(0.f, size.width - 2.f * kPadding);
    if (_clip) _clip->setClippingRegion(Rect(kPadding, 0.f, inner, size.height));
    const float caretRoom = _editing ? kCaretGap + kCaretWidth : 0.f;
    // Where the caret stands for an empty text; the loop replaces it once there is text to follow.
    float caretX = _alignment == TextHAlignment::LEFT    ? kPadding
                   : _alignment == TextHAlignment::RIGHT ? size.width - kPadding - caretRoom
                                                          : size.width / 2.f;
    for (Label* label : {_textLabel, _placeholderLabel}) {
        if (!label) continue;
        const float width = label->getContentSize().width;
        // Room for the caret is kept beside the typed text only, so the placeholder does not shift
        // when editing starts.
        const float room = label == _textLabel ? caretRoom : 0.f;
        if (width + room > inner) {
            // Too long for the box: while editing the end (and the caret) shows, else the start.
            label->setAnchorPoint(Vec2(0.f, 0.5f));
            const float x = _editing && label == _textLabel ? kPadding + inner - room - width : kPadding;
            label->setPosition(Vec2(x, size.height / 2.f));
            if (label == _textLabel && !_text.empty()) caretX = x + width + kCaretGap;
            continue;
        }
        label->setAnchorPoint(_alignment == TextHAlignment::LEFT     ? Vec2(0.f, 0.5f)
                              : _alignment == TextHAlignment::RIGHT ? Vec2(1.f, 0.5f)
                                                                     : Vec2(0.5f, 0.5f));
        const float x = _alignment == TextHAlignment::LEFT    ? kPadding
                        : _alignment == TextHAlignment::RIGHT ? size.width - kPadding - room
                                                               : size.width / 2.f;
        label->setPosition(Vec2(x, size.height / 2.f));
        if (label == _textLabel && !_text.empty()) {
            // Turns the anchored position into the left edge: right aligned, x = 192.5 with a
            // width of 40 gives 152.5, and the caret lands at 193.5.
            const float left = x - label->getAnchorPoint().x * width;
            caretX = left + width + kCaretGap;
        }
    }
    if (_caret) {
        const float lineHeight = _textLabel ? _textLabel->getLineHeight() : _fontSize;
        // Leaves two points above and below in a low box: a line of 40 in a box of 30 gives a
        // caret 26 high at y = 2.
        const float height = std::min(lineHeight, std::max(0.f, size.height - 4.f));
        _caret->setContentSize(Size(kCaretWidth, height));
        _caret->setPosition(Vec2(caretX, (size.height - height) / 2.f));
        _caret->setColor(Color3B(_fontColor.r, _fontColor.g, _fontColor.b));
        _caret->setOpacity(_fontColor.a);
    }
}

void EditBox::restartCaret() {
    if (!_caret) return;
    // Without this each keystroke would add another blink running beside the old one.
    _caret->stopActionByTag(kCaretBlinkTag);
    _caret->setVisible(_editing);
    if (!_editing) return;
    // The delay comes first, so the caret stays solid for half a second after each change before
    // it blinks.
    Action* blink = RepeatForever::create(Sequence::create(DelayTime::create(kCaretBlinkSeconds), Hide::create(),
                                                           DelayTime::create(kCaretBlinkSeconds), Show::create(),
                                                           nullptr));
    if (!blink) return;
    blink->setTag(kCaretBlinkTag);
    _caret->runAction(blink);
}

void EditBox::refreshLabels() {
    if (_textLabel) {
        // getDisplayedText returns the placeholder for an empty text, which must not end up in the
        // text label.
        _textLabel->setString(_text.empty() ? "" : getDisplayedText());
        _textLabel->setTextColor(_fontColor);
        _textLabel->setVisible(!_text.empty());
    }
    if (_placeholderLabel) {
        _placeholderLabel->setString(_placeholder);
        _placeholderLabel->setTextColor(_placeholderColor);
        _placeholderLabel->setVisible(_text.empty());
    }
    layoutText();
}

// Neither applies the maximum length nor tells the delegate; only typing does.
void EditBox::setText(const std::string& text) {
    _text = text;
    refreshLabels();
}

void EditBox::setText(const char* text) { setText(std::string(text ? text : "")); }

void EditBox::setFont(const std::string& fontName, float fontSize) {
    _fontName = fontName;
    _fontSize = fontSize;
    rebuildLabel(_textLabel, _fontName, _fontSize);
    refreshLabels();
}

void EditBox::setFontName(const std::string& fontName) { setFont(fontName, _fontSize); }

void EditBox::setFontSize(float fontSize) { setFont(_fontName, fontSize); }

void EditBox::setFontColor(const Color3B& color) { setFontColor(Color4B(color, 255)); }

void EditBox::setFontColor(const Color4B& color) {
    _fontColor = color;
    refreshLabels();
}

void EditBox::setPlaceHolder(const std::string& text) {
    _placeholder = text;
    // Made on first use; if no font was found, the next call tries again.
    if (!_placeholderLabel) rebuildLabel(_placeholderLabel, _placeholderFontName, _placeholderFontSize);
    refreshLabels();
}

void EditBox::setPlaceHolder(const char* text) { setPlaceHolder(std::string(text ? text : "")); }

void EditBox::setPlaceholderFont(const std::string& fontName, float fontSize) {
    _placeholderFontName = fontName;
    _placeholderFontSize = fontSize;
    rebuildLabel(_placeholderLabel, _placeholderFontName, _placeholderFontSize);
    refreshLabels();
}

void EditBox::setPlaceholderFontName(const std::string& fontName) {
    setPlaceholderFont(fontName, _placeholderFontSize);
}

void EditBox::setPlaceholderFontSize(float fontSize) { setPlaceholderFont(_placeholderFontName, fontSize); }

void EditBox::setPlaceholderFontColor(const Color3B& color) { setPlaceholderFontColor(Color4B(color, 255)); }

void EditBox::setPlaceholderFontColor(const Color4B& color) {
    _placeholderColor = color;
    refreshLabels();
}

void EditBox::setInputFlag(InputFlag flag) {
    _inputFlag = flag;
    refreshLabels();
}

void EditBox::setTextHorizontalAlignment(TextHAlignment alignment) {
    _alignment = alignment;
    refreshLabels();
}

void EditBox::setEnabled(bool enabled) {
    // Set before closing, so a delegate that tries to reopen the keyboard from its callback is
    // refused.
    _enabled = enabled;
    // Last: the delegate hears that editing ended and may remove the box.
    if (!enabled && _editing) closeKeyboard();
}

// Opening an open box returns true without a second list entry or a second "did begin".
bool EditBox::openKeyboard() {
    if (!_enabled) return false;
    if (_editing) return true;
    _editing = true;
    editingBoxes().push_back(this);
    refreshLabels();
    restartCaret();
    if (_delegate) _delegate->editBoxEditingDidBegin(this);
    return true;
}

void EditBox::closeKeyboard() {
    if (!_editing) return;
    // Cleared before the refresh, so layoutText drops the caret room and shows the start of a long
    // text again. It also makes a nested call from the delegate return at once.
    _editing = false;
    forget(this);
    refreshLabels();
    restartCaret();
    if (_delegate) _delegate->editBoxEditingDidEnd(this);
}

void EditBox::notifyChanged() {
    refreshLabels();
    restartCaret();
    if (_delegate) _delegate->editBoxTextChanged(this, _text);
}

// Adds whole characters until the limit or a line break. With "ab" in the box and a limit of 3,
// typing "cde" adds only "c". With no limit, "x\ny" adds "x", presses return and drops "y". A lone
// "\n" presses return yet gives false.
bool EditBox::insertText(const std::string& text) {
    if (!_enabled) return false;
    // Keep the box alive: a delegate may remove it from the scene from any of its callbacks.
    retain();
    // Balances the retain on every return path, after the last use of the members.
    struct Release {
        Ref* box;
        ~Release() { box->release(); }
    } keep{this};
    if (!openKeyboard()) return false;
    bool added = false;
    bool pressedReturn = false;
    for (const std::string& ch : characters(text)) {
        if (ch == "\n" || ch == "\r") {
            pressedReturn = true;
            break;
        }
        if (_maxLength > 0 && countCharacters(_text) >= static_cast<size_t>(_maxLength)) break;
        _text += ch;
        added = true;
    }
    // One notification covers the whole insertion, and it comes before the return key is reported.
    if (added) notifyChanged();
    if (pressedReturn) pressReturn();
    return added;
}

// Steps back over continuation bytes to the lead byte: in "a●" the index goes from 3 to 1, and
// erasing from there leaves "a". It works without an open keyboard and does not open one.
bool EditBox::deleteBackward() {
    if (!_enabled || _text.empty()) return false;
    size_t end = _text.size() - 1;
    while (end > 0 && isContinuation(static_cast<unsigned char>(_text[end]))) --end;
    _text.erase(end);
    notifyChanged();
    return true;
}

void EditBox::pressReturn() {
    // Keep the box alive: a delegate may remove it from the scene when editing ends.
    retain();
    closeKeyboard();
    // Heard even when the box was not being edited. The delegate is read afresh, so one unset
    // during "did end" is not called.
    if (_delegate) _delegate->editBoxReturn(this);
    release();
}

std::string EditBox::getDisplayedText() const {
    if (_text.empty()) return _placeholder;
    if (_inputFlag != InputFlag::PASSWORD) return _text;
    std::string dots;
    // One dot per character, not per byte, so an accented letter does not show as two.
    for (size_t i = 0, n = countCharacters(_text); i < n; ++i) dots += kPasswordDot;
    return dots;
}

}  // namespace ui
}  // namespace engine
