#pragma once

#include <string>
#include <vector>

namespace engine {

class InputInjector;
class Label;
class MenuItem;
class Node;
namespace ui {
class EditBox;
}

/// Test helpers for widgets: taps on menu items through the real touch path, typing into
/// edit boxes, and finding labels by their text.
class UiHarness {
public:
    /// `injector` (not owned) delivers the taps; give it a frame driver to run frames.
    explicit UiHarness(InputInjector& injector) : _injector(injector) {}

    /// Taps the centre of `item` as it appears on screen (a real touch: covering popups and
    /// disabled or hidden items behave as for a player). False for a null item.
    bool tap(MenuItem* item, int framesHeld = 0);
    /// Taps the first menu item named `name` under `root`; false when there is none.
    bool tapItemNamed(Node* root, const std::string& name, int framesHeld = 0);

    /// Types `text` into `box` as a player would: opens the keyboard, types character by
    /// character, then closes it (or presses return). False when the box takes no input.
    static bool typeInto(ui::EditBox* box, const std::string& text, bool pressReturn = false);

    /// The first label under `root` (root included, drawing order) whose text is `text`.
    static Label* findLabelWithText(Node* root, const std::string& text);
    /// Every label under `root` whose text contains `fragment`.
    static std::vector<Label*> findLabelsContaining(Node* root, const std::string& fragment);
    /// The first menu item named `name` under `root`, or null.
    static MenuItem* findMenuItem(Node* root, const std::string& name);

private:
    InputInjector& _injector;
};

}  // namespace engine
