#pragma once

#include <vector>

#include "engine/scene/Layer.h"

namespace engine {

class EventListenerTouchOneByOne;
class MenuItem;

/// A layer of menu items that it activates on taps. The menu's origin is its position
/// (anchor ignored), so items are placed relative to it; opacity cascades to the items.
///
/// Touch handling: a swallowing one-by-one listener at the menu's scene-graph priority
/// (so a menu inside a popup is served before the popup). A touch is claimed only when it
/// goes down on an enabled, visible item (hit through the item's full transform; a zero
/// scale is never hit) while the menu and all its ancestors are visible. The item shows
/// its selected look while the finger is on it; releasing on the same item (still enabled
/// and visible) activates it once; releasing elsewhere or a cancel does nothing.
class Menu : public Layer {
public:
    enum class State { WAITING, TRACKING_TOUCH };

    static Menu* create();
    /// A menu of the items up to the terminating nullptr.
    static Menu* create(MenuItem* item, ...);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    static Menu* createWithItem(MenuItem* item);
    ~Menu() override;

    bool init() override;
    bool initWithArray(const std::vector<MenuItem*>& items);

    /// Items in a column centred on the menu's origin, 5 points apart.
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    /// Items in a row centred on the menu's origin, 5 points apart.
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);

    /// A disabled menu claims no touches.
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    virtual bool isEnabled() const { return _enabled; }
    State getState() const { return _state; }
    /// The item under the finger now (null when none).
    MenuItem* getSelectedItem() const { return _selectedItem; }

    /// The enabled, visible item at a world point, or null.
    MenuItem* getItemAtLocation(const Vec2& worldPoint) const;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    void removeChild(Node* child, bool cleanup = true) override;
    void onExit() override;
    std::string getDescription() const override;

protected:
    Menu() = default;
    /// The menu and every ancestor are visible.
    bool isShownOnScreen() const;
    void stopTracking();

    bool _enabled = true;
    State _state = State::WAITING;
    MenuItem* _trackedItem = nullptr;   // the item the touch went down on
    MenuItem* _selectedItem = nullptr;  // the tracked item while the finger is on it
    EventListenerTouchOneByOne* _touchListener = nullptr;
};

}  // namespace engine
