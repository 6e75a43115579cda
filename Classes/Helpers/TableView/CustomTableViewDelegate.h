#pragma once

#include "Helpers/TableView/CustomScrollViewDelegate.h"

namespace engine {
class TableViewCell;
}
class CustomTableView;

/// Observer of a table's taps and cells. Every list screen implements `tableCellTouched`;
/// the rest are empty by default. `scrollViewDidScroll` (inherited) is told every time the
/// content moves while the list has cells; zoom notifications are not passed on.
class CustomTableViewDelegate : public CustomScrollViewDelegate {
public:
    ~CustomTableViewDelegate() override {}
    /// A tap ended inside the table on the highlighted cell (right after its unhighlight).
    virtual void tableCellTouched(CustomTableView* table, engine::TableViewCell* cell) = 0;
    /// A single touch went down on `cell`.
    virtual void tableCellHighlight(CustomTableView* /*table*/, engine::TableViewCell* /*cell*/) {}
    /// The touch on the highlighted cell ended, dragged, got a second finger or was cancelled.
    virtual void tableCellUnhighlight(CustomTableView* /*table*/, engine::TableViewCell* /*cell*/) {}
    /// `cell` leaves the view and goes to the free queue.
    virtual void tableCellWillRecycle(CustomTableView* /*table*/, engine::TableViewCell* /*cell*/) {}
};
