#pragma once

#include <vector>

#include "engine/scene/MenuItem.h"

namespace engine {

/// A menu item that cycles through sub-items; only the selected one is shown (as a child).
/// Activation first advances the selected index, then calls the callback, so the callback
/// reads the new index. Sub-items are retained.
class MenuItemToggle : public MenuItem {
public:
    /// The sub-items up to the terminating nullptr.
    static MenuItemToggle* createWithCallback(const ccMenuCallback& callback, MenuItem* item, ...);
    static MenuItemToggle* createWithCallback(const ccMenuCallback& callback, const std::vector<MenuItem*>& items);
    /// One sub-item and no callback (add more with `addSubItem`).
    static MenuItemToggle* create(MenuItem* item);
    ~MenuItemToggle() override;
    bool initWithCallback(const ccMenuCallback& callback, const std::vector<MenuItem*>& items);

    void addSubItem(MenuItem* item);
    const std::vector<MenuItem*>& getSubItems() const { return _subItems; }
    /// The selected sub-item, or null when there are none.
    MenuItem* getSelectedItem() const;
    unsigned int getSelectedIndex() const { return _selectedIndex; }
    /// Shows sub-item `index` (ignored when out of range).
    void setSelectedIndex(unsigned int index);

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemToggle() = default;

    std::vector<MenuItem*> _subItems;
    unsigned int _selectedIndex = 0;
    MenuItem* _shown = nullptr;
};

}  // namespace engine
