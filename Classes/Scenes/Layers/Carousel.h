#pragma once

#include <functional>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class Menu;
class MenuItemSprite;
class Ref;
}  // namespace engine
class SwipeGestureRecognizer;

/// The ring of menu items shared by the world and level selections and the settings' coin row:
/// one item centred, its neighbours smaller and dimmed at the sides, the rest waiting hidden
/// behind the centre. The owner keeps its texts and controls; the carousel moves the items and
/// gates input. Where the slots stand and how large their items are is the owner's choice.
class Carousel {
public:
    /// The three visible slots: x positions are fractions of the width, measured from the
    /// menu's origin; the defaults are those of the world and level selections.
    struct Slots {
        float centreX = 0.5f;
        /// Distance of the side slots from the centre slot.
        float sideOffset = 0.2f;
        float centreScale = 1.f;
        float sideScale = 0.6f;
    };

    /// What the owner does during a turn: update its controls for the new centre (`centre` is
    /// its index), fade its texts out over `duration`, and react when the centre has arrived.
    struct Turn {
        std::function<void(int centre)> updateControls;
        std::function<void(float duration)> fadeOutTexts;
        std::function<void()> arrived;
    };

    Carousel() = default;
    /// Releases the items it holds.
    ~Carousel();
    Carousel(const Carousel&) = delete;
    Carousel& operator=(const Carousel&) = delete;

    /// Sets the width the slots' x positions are fractions of (the window width).
    void setWidth(float width) { _width = width; }
    /// Sets where the slots stand and the scales of their items (before `placeItems`).
    void setSlots(const Slots& slots) { _slots = slots; }
    const Slots& getSlots() const { return _slots; }
    /// Appends `item` (retained) to the end of the ring; null is ignored.
    void addItem(engine::MenuItemSprite* item);
    const std::vector<engine::MenuItemSprite*>& getItems() const { return _items; }
    int getCurrentIndex() const { return _currentIndex; }
    bool isInputEnabled() const { return _inputEnabled; }
    void setInputEnabled(bool enabled) { _inputEnabled = enabled; }

    /// Gives every item `callback`, adds it to `menu` and places it by the start rules: the
    /// first centred (and current), the second on the right, the last on the left.
    void placeItems(engine::Menu* menu, const std::function<void(engine::Ref*)>& callback);
    /// The ring's neighbour of `index`: the previous one when `back`, else the next one.
    int getNewIndex(int index, bool back) const;
    /// Turns the ring one item forward (next item from the right) or back; nothing with fewer
    /// than two items. When animated, input stays off until the owner sets it again and the
    /// owner hears of the arrival when the 0.2 s turn ends; an unanimated turn puts the items
    /// in their slots and reports the arrival before it returns.
    void move(bool forward, bool animated, const Turn& owner);

    /// An arrow tap may turn: true (after the click sound) only while input is enabled.
    bool acceptsArrow() const;
    /// True when `sender` is a Swipe that turns the ring while input is enabled; `forward`
    /// is then true for a swipe to the left and false for one to the right.
    bool acceptsSwipe(engine::Ref* sender, bool& forward) const;

    /// The menu of the two turning arrows at (0.5 W, 0.55 H) of `size`, dimmed to 100; the
    /// left arrow is mirrored. Null when the menu cannot be made.
    static engine::Menu* createArrowsMenu(const engine::Size& size, const char* leftName, const char* rightName,
                                          const std::function<void()>& onLeft,
                                          const std::function<void()>& onRight);

    /// A recognizer of swipes to the right and to the left calling `onSwipe` with the Swipe;
    /// the owner adds it as its child. Null when it cannot be made.
    static SwipeGestureRecognizer* createSwipes(const std::function<void(engine::Ref*)>& onSwipe);

private:
    std::vector<engine::MenuItemSprite*> _items;
    float _width = 0.f;
    Slots _slots;
    int _currentIndex = -1;
    bool _inputEnabled = true;
};
