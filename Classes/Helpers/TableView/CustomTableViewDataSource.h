#pragma once

#include "engine/base/Geometry.h"

namespace engine {
class TableViewCell;
}
class CustomTableView;

/// Supplies a table's cells. Every list screen implements `tableCellAtIndex` and
/// `numberOfCellsInTableView`; the sizes default to `cellSizeForTable`, (0, 0).
class CustomTableViewDataSource {
public:
    virtual ~CustomTableViewDataSource() {}
    /// Size in points of cell `idx`; by default `cellSizeForTable` (the index is not passed on).
    virtual engine::Size tableCellSizeForIndex(CustomTableView* table, long /*idx*/) { return cellSizeForTable(table); }
    /// Size in points of every cell, when they share one.
    virtual engine::Size cellSizeForTable(CustomTableView* /*table*/) { return engine::Size::ZERO; }
    /// The cell to show for `idx`: take one from `dequeueCell()` and refresh it, or make a new
    /// one. The table retains it while shown.
    virtual engine::TableViewCell* tableCellAtIndex(CustomTableView* table, long idx) = 0;
    /// Number of cells; asked many times per frame while scrolling, so answer from memory.
    virtual long numberOfCellsInTableView(CustomTableView* table) = 0;
};
