#pragma once

#include <set>
#include <vector>

#include "engine/scene/TableViewCell.h"

#include "Helpers/TableView/CustomScrollView.h"
#include "Helpers/TableView/CustomScrollViewDelegate.h"
#include "Helpers/TableView/CustomTableViewDataSource.h"
#include "Helpers/TableView/CustomTableViewDelegate.h"

/// The list widget of the menu screens: a scroll view (vertical after initialisation) whose
/// content is a column of cells from a data source. Only the cells that intersect the view
/// are in the container; a cell that leaves the view goes to a free queue, from which the
/// data source takes it back with `dequeueCell()`. Taps and highlights go to the delegate.
/// The table is its own scroll observer. Main thread only.
class CustomTableView : public CustomScrollView, public CustomScrollViewDelegate {
public:
    enum VerticalFillOrder {
        VerticalFillOrderTopDown = 0,   ///< cell 0 at the top (every list screen)
        VerticalFillOrderBottomUp = 1,  ///< cell 0 at the bottom (after initialisation)
    };

    /// A table of `viewSize` points over `container` (null: a new one), laid out from
    /// `dataSource` (not owned); autoreleased, null when initialisation fails.
    static CustomTableView* create(CustomTableViewDataSource* dataSource, const engine::Size& viewSize,
                                   engine::Node* container);
    /// The same with a new container: the form every screen uses.
    static CustomTableView* create(CustomTableViewDataSource* dataSource, const engine::Size& viewSize);
    /// A table without a data source (it counts zero cells) and a view of (0, 0).
    static CustomTableView* create();

    ~CustomTableView() override;

    bool initWithViewSize(const engine::Size& viewSize, engine::Node* container);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    /// Fills the view after every movement: recycles the cells that left it and asks the
    /// data source for the ones that came in.
    void scrollViewDidScroll(CustomScrollView* view) override;
    /// Does nothing.
    void scrollViewDidZoom(CustomScrollView* view) override;

    void setDataSource(CustomTableViewDataSource* dataSource) { _dataSource = dataSource; }
    CustomTableViewDataSource* getDataSource() const { return _dataSource; }
    /// The table's observer (not owned); the scroll view's own observer stays the table.
    void setDelegate(CustomTableViewDelegate* delegate) { _tableDelegate = delegate; }
    CustomTableViewDelegate* getDelegate() const { return _tableDelegate; }
    /// Changing the order reloads a table that shows cells; the same order does nothing.
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return _verticalFillOrder; }

    /// Rebuilds the list from the data source and returns a vertical list to its top end.
    void reloadData();
    /// The shown cell of `idx`, or null.
    engine::TableViewCell* cellAtIndex(long idx);
    /// Asks the data source again for cell `idx` (ignored for -1 and out-of-range indices).
    void updateCellAtIndex(long idx);
    /// The data source has gained an item at `idx`; shows it and moves the later cells.
    void insertCellAtIndex(long idx);
    /// The data source has lost the item at `idx`; recycles its cell and moves the later ones.
    void removeCellAtIndex(long idx);
    /// The oldest free cell, autoreleased (hold on to it, normally by returning it from
    /// `tableCellAtIndex`); null when none is free.
    engine::TableViewCell* dequeueCell();

    // Internal steps, public for the tests of the layout arithmetic.
    void _updateCellPositions();
    void _updateContentSize();
    /// The offset of cell `idx` in layout order (from the container's start, before a top-down
    /// fill order turns it round); `_offsetFromIndex` gives it in the container's coordinates.
    engine::Vec2 _layoutOffsetFromIndex(long idx);
    engine::Vec2 _offsetFromIndex(long idx);
    /// The cell at an offset in layout order (binary search; -1 past the end);
    /// `_indexFromOffset` takes the offset in the container's coordinates.
    long _layoutIndexFromOffset(engine::Vec2 offset);
    long _indexFromOffset(engine::Vec2 offset);
    void _setIndexForCell(long idx, engine::TableViewCell* cell);
    void _addCellIfNecessary(engine::TableViewCell* cell);
    void _moveCellOutOfSight(engine::TableViewCell* cell);

protected:
    CustomTableView() = default;

    long numberOfCells();
    bool isVerticalList() const { return _direction != DirectionHorizontal; }
    void sortShownCells();
    void rebuildShownIndices();
    /// Drops one reference and the entry of `cell` from `_shownCells`.
    void forgetShownCell(engine::TableViewCell* cell);

    /// Ends the press (unhighlight) without a tap: the pressed cell is leaving the view.
    void forgetPressedCell();

    engine::TableViewCell* _pressedCell = nullptr;
    /// The touch that pressed `_pressedCell`: only its lift can be a tap.
    engine::Touch* _pressingTouch = nullptr;
    VerticalFillOrder _verticalFillOrder = VerticalFillOrderBottomUp;
    std::set<long> _shownIndices;
    std::vector<float> _cellOffsets;
    std::vector<engine::TableViewCell*> _shownCells;  // each retained
    std::vector<engine::TableViewCell*> _freeCells;   // each retained, oldest first
    CustomTableViewDataSource* _dataSource = nullptr;
    CustomTableViewDelegate* _tableDelegate = nullptr;
    int _laidOutDirection = -1;
    bool _shownCellsUnsorted = false;
};
