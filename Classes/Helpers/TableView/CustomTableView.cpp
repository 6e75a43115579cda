/*
 * Keeps in the container just the cells that meet the view and recycles those that leave it. Cell
 * sizes from the data source are summed into _cellOffsets, which must be current before the
 * content size or a cell's place is worked out. Each scroll notification turns the two edges of
 * the view into a first and a last index, recycles shown cells outside them and asks the data
 * source for missing ones. _shownCells and _shownIndices must agree after each change.
 */
#include "Helpers/TableView/CustomTableView.h"

#include <algorithm>

#include "engine/events/Touch.h"

using engine::Node;
using engine::Size;
using engine::TableViewCell;
using engine::Touch;
using engine::Vec2;

// The order of the steps matters: the offsets are built from the data source, and the content size
// is the last of those offsets. A null data source counts zero cells.
CustomTableView* CustomTableView::create(CustomTableViewDataSource* dataSource, const Size& viewSize,
                                         Node* container) {
    auto* table = new CustomTableView();
    if (!table->initWithViewSize(viewSize, container)) {
        delete table;
        return nullptr;
    }
    table->autorelease();
    table->setDataSource(dataSource);
    table->_updateCellPositions();
    table->_updateContentSize();
    return table;
}

CustomTableView* CustomTableView::create(CustomTableViewDataSource* dataSource, const Size& viewSize) {
    return create(dataSource, viewSize, nullptr);
}

CustomTableView* CustomTableView::create() { return create(nullptr, Size::ZERO, nullptr); }

CustomTableView::~CustomTableView() {
    for (TableViewCell* cell : _shownCells) cell->release();
    for (TableViewCell* cell : _freeCells) cell->release();
    _shownCells.clear();
    _freeCells.clear();
}

bool CustomTableView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!CustomScrollView::initWithViewSize(viewSize, container)) return false;
    _shownIndices.clear();
    _verticalFillOrder = VerticalFillOrderBottomUp;
    setDirection(DirectionVertical);
    // The qualified call sets the scroll view's observer; the table's own setDelegate hides that
    // one and takes a CustomTableViewDelegate.
    CustomScrollView::setDelegate(this);
    return true;
}

// --- touches ---------------------------------------------------------------------------

bool CustomTableView::onTouchBegan(Touch* touch, engine::Event* event) {
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    bool result = CustomScrollView::onTouchBegan(touch, event);
    // Only a touch that the view took as its one touch presses a cell: a finger that lands
    // while another one drags (and is refused) must not turn that drag's lift into a tap.
    if (result && _activeTouches.size() == 1 && _activeTouches.front() == touch) {
        // The container's coordinates move with the content, so the scroll position is already
        // accounted for. A touch past the last cell gives -1 and starts no press.
        long index = _indexFromOffset(_container->convertTouchToNodeSpace(touch));
        _pressedCell = index != -1 ? cellAtIndex(index) : nullptr;
        _pressingTouch = _pressedCell ? touch : nullptr;
        if (_pressedCell && _tableDelegate) _tableDelegate->tableCellHighlight(this, _pressedCell);
    } else if (_pressedCell) {
        forgetPressedCell();
    }
    return result;
}

void CustomTableView::onTouchMoved(Touch* touch, engine::Event* event) {
    CustomScrollView::onTouchMoved(touch, event);
    if (_pressedCell && isTouchMoved()) forgetPressedCell();
}

void CustomTableView::onTouchEnded(Touch* touch, engine::Event* event) {
    // The delegate may take the table out of the tree while it is told of the tap.
    retain();
    if (_pressedCell && touch != _pressingTouch) {
        forgetPressedCell();
    } else if (_pressedCell) {
        TableViewCell* cell = _pressedCell;
        // The press is cleared before the delegate is told. If tableCellTouched reloads the table,
        // reloadData finds no pressed cell and does not unhighlight it a second time.
        _pressedCell = nullptr;
        _pressingTouch = nullptr;
        // The highlight ends with the touch wherever it is lifted; only a lift inside the
        // visible table is a tap.
        bool inside = false;
        // The bounding box is in the parent's coordinates and the touch in world coordinates;
        // without a parent there is nothing to convert with, and the lift is no tap.
        if (isVisible() && _parent) {
            engine::Rect box = getBoundingBox();
            box.origin = _parent->convertToWorldSpace(box.origin);
            inside = box.containsPoint(touch->getLocation());
        }
        if (_tableDelegate) {
            _tableDelegate->tableCellUnhighlight(this, cell);
            if (inside) _tableDelegate->tableCellTouched(this, cell);
        }
    }
    CustomScrollView::onTouchEnded(touch, event);
    release();
}

void CustomTableView::onTouchCancelled(Touch* touch, engine::Event* event) {
    CustomScrollView::onTouchCancelled(touch, event);
    if (_pressedCell) forgetPressedCell();
}

void CustomTableView::forgetPressedCell() {
    TableViewCell* cell = _pressedCell;
    _pressedCell = nullptr;
    _pressingTouch = nullptr;
    if (cell && _tableDelegate) _tableDelegate->tableCellUnhighlight(this, cell);
}

// --- filling the view ------------------------------------------------------------------

void CustomTableView::scrollViewDidScroll(CustomScrollView* /*view*/) {
    long n = numberOfCells();
    if (n == 0) return;
    // The trimming below looks at the two ends of _shownCells, which works only while the list is
    // in index order.
    if (_shownCellsUnsorted) {
        _shownCellsUnsorted = false;
        sortShownCells();
    }
    if (_tableDelegate) _tableDelegate->scrollViewDidScroll(this);

    bool topDown = _verticalFillOrder == VerticalFillOrderTopDown;
    float scaleX = _container->getScaleX();
    float scaleY = _container->getScaleY();
    Vec2 offset = getContentOffset() * -1.f;
    long maxIdx = std::max(n - 1, 0L);

    // In a top-down list cell 0 has the highest y, so the first index is looked up at the view's
    // top edge and the last at its bottom edge; bottom-up is the reverse. Example at scale 1:
    // top-down cells 40, 60 and 50 high, view 100 high, content offset -50. The top edge at 50 +
    // 100 = 150 gives cell 0, the bottom edge at 50 gives cell 1, and cell 2 is not shown.
    if (topDown) offset.y += _viewSize.height / scaleY;
    long startIdx = _indexFromOffset(offset);
    // -1 means that the edge lies past the last cell, as when the list is pulled beyond its end.
    if (startIdx == -1) startIdx = n - 1;

    if (topDown) {
        offset.y -= _viewSize.height / scaleY;
    } else {
        offset.y += _viewSize.height / scaleY;
    }
    offset.x += _viewSize.width / scaleX;
    long endIdx = _indexFromOffset(offset);
    if (endIdx == -1) endIdx = n - 1;

    while (!_shownCells.empty() && _shownCells.front()->getIdx() < startIdx) {
        _moveCellOutOfSight(_shownCells.front());
    }
    while (!_shownCells.empty() && _shownCells.back()->getIdx() <= maxIdx && _shownCells.back()->getIdx() > endIdx) {
        _moveCellOutOfSight(_shownCells.back());
    }
    for (long i = startIdx; i <= endIdx; ++i) {
        if (_shownIndices.count(i) == 0) updateCellAtIndex(i);
    }
}

void CustomTableView::scrollViewDidZoom(CustomScrollView* /*view*/) {}

void CustomTableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (_verticalFillOrder == order) return;
    _verticalFillOrder = order;
    if (!_shownCells.empty()) reloadData();
}

// --- content ---------------------------------------------------------------------------

void CustomTableView::reloadData() {
    // The pressed cell is recycled below and may come back for another row: a lift after
    // the reload must not report a tap on whatever that cell shows then.
    if (_pressedCell) forgetPressedCell();
    // Marks the table as not laid out, so that _updateContentSize moves the list back to its
    // start.
    _laidOutDirection = -1;
    std::vector<TableViewCell*> shown;
    // The shown list is emptied before the delegate is called, so the callbacks find no shown cell
    // and cannot change the list this loop walks.
    shown.swap(_shownCells);
    for (TableViewCell* cell : shown) {
        if (_tableDelegate) _tableDelegate->tableCellWillRecycle(this, cell);
        _freeCells.push_back(cell);  // the reference of the shown list moves to the free queue
        cell->reset();
        if (cell->getParent() == _container) _container->removeChild(cell, true);
    }
    _shownIndices.clear();
    _updateCellPositions();
    _updateContentSize();
    if (numberOfCells() > 0) scrollViewDidScroll(this);
}

TableViewCell* CustomTableView::cellAtIndex(long idx) {
    if (_shownIndices.count(idx) == 0) return nullptr;
    for (TableViewCell* cell : _shownCells) {
        if (cell->getIdx() == idx) return cell;
    }
    return nullptr;
}

void CustomTableView::updateCellAtIndex(long idx) {
    long n = numberOfCells();
    if (idx == -1 || n == 0 || idx > n - 1) return;
    // The old cell goes first, so that one index never has two cells and dequeueCell can offer
    // this one again. If the data source returns null, the index stays out of _shownIndices and a
    // later scroll notification asks again.
    if (TableViewCell* shown = cellAtIndex(idx)) _moveCellOutOfSight(shown);
    TableViewCell* cell = _dataSource ? _dataSource->tableCellAtIndex(this, idx) : nullptr;
    if (!cell) return;
    _setIndexForCell(idx, cell);
    _addCellIfNecessary(cell);
}

void CustomTableView::insertCellAtIndex(long idx) {
    long n = numberOfCells();
    if (idx == -1 || n == 0 || idx > n - 1) return;
    if (_shownCellsUnsorted) {
        _shownCellsUnsorted = false;
        sortShownCells();
    }
    if (TableViewCell* shown = cellAtIndex(idx)) {
        auto from = std::find(_shownCells.begin(), _shownCells.end(), shown);
        // In the sorted list these are the shown cells from idx on. With 2, 3, 4 shown, an insert
        // at 3 makes them 2, 4, 5 and leaves 3 for the new cell. _setIndexForCell does not touch
        // _shownIndices, hence the rebuild.
        for (auto it = from; it != _shownCells.end(); ++it) _setIndexForCell((*it)->getIdx() + 1, *it);
        rebuildShownIndices();
    }
    TableViewCell* cell = _dataSource ? _dataSource->tableCellAtIndex(this, idx) : nullptr;
    if (cell) {
        _setIndexForCell(idx, cell);
        _addCellIfNecessary(cell);
    }
    _updateCellPositions();
    _updateContentSize();
    // The renumbered cells were placed with the old offsets; place every shown cell again.
    for (TableViewCell* shownCell : _shownCells) _setIndexForCell(shownCell->getIdx(), shownCell);
}

void CustomTableView::removeCellAtIndex(long idx) {
    long n = numberOfCells();
    if (idx == -1 || n == 0 || idx > n - 1) return;
    TableViewCell* cell = cellAtIndex(idx);
    if (!cell) return;
    if (_shownCellsUnsorted) {
        _shownCellsUnsorted = false;
        sortShownCells();
    }
    // Taken before the cell leaves the list; afterwards this is where the following cells begin.
    // With 2, 3, 4 shown, removing 3 gives position 1, and the loop turns the 4 now standing there
    // into 3.
    size_t position = static_cast<size_t>(std::find(_shownCells.begin(), _shownCells.end(), cell) - _shownCells.begin());
    _moveCellOutOfSight(cell);
    _shownIndices.erase(idx);
    _updateCellPositions();
    for (size_t i = _shownCells.size(); i > position; --i) {
        TableViewCell* moved = _shownCells[i - 1];
        _setIndexForCell(moved->getIdx() - 1, moved);
    }
    rebuildShownIndices();
}

TableViewCell* CustomTableView::dequeueCell() {
    if (_freeCells.empty()) return nullptr;
    TableViewCell* cell = _freeCells.front();
    _freeCells.erase(_freeCells.begin());
    cell->autorelease();  // the queue's reference goes to the pool
    return cell;
}

// --- internal steps --------------------------------------------------------------------

void CustomTableView::_updateCellPositions() {
    long n = numberOfCells();
    // One entry more than there are cells: cell i spans entries i to i + 1, and the last entry is
    // the total length. Sizes 40, 60 and 50 give 0, 40, 100, 150.
    _cellOffsets.assign(static_cast<size_t>(std::max(n, 0L) + 1), 0.f);
    if (n < 1) return;
    float position = 0.f;
    bool vertical = isVerticalList();
    for (long i = 0; i < n; ++i) {
        _cellOffsets[static_cast<size_t>(i)] = position;
        Size size = _dataSource->tableCellSizeForIndex(this, i);
        position += vertical ? size.height : size.width;
    }
    _cellOffsets[static_cast<size_t>(n)] = position;
}

void CustomTableView::_updateContentSize() {
    long n = numberOfCells();
    Size size = Size::ZERO;
    if (n > 0) {
        float total = _cellOffsets.empty() ? 0.f : _cellOffsets.back();
        size = isVerticalList() ? Size(_viewSize.width, total) : Size(total, _viewSize.height);
    }
    setContentSize(size);
    // True for the first layout, after a reload and when the direction has changed. After an
    // insert it is false, so the list is not sent back to its start.
    if (_laidOutDirection != _direction) {
        if (isVerticalList()) {
            setContentOffset(Vec2(0.f, minContainerOffset().y), false);
        } else {
            setContentOffset(Vec2::ZERO, false);
        }
        _laidOutDirection = _direction;
    }
}

Vec2 CustomTableView::_layoutOffsetFromIndex(long idx) {
    // The offsets are those of the last layout; a data source whose count changed without a
    // reload must not make the table read past them.
    long last = static_cast<long>(_cellOffsets.size()) - 1;
    float entry = last < 0 ? 0.f : _cellOffsets[static_cast<size_t>(std::max(0L, std::min(idx, last)))];
    return isVerticalList() ? Vec2(0.f, entry) : Vec2(entry, 0.f);
}

Vec2 CustomTableView::_offsetFromIndex(long idx) {
    Vec2 offset = _layoutOffsetFromIndex(idx);
    if (_verticalFillOrder == VerticalFillOrderTopDown) {
        Size cellSize = _dataSource->tableCellSizeForIndex(this, idx);
        // A cell is placed by its lower edge, so its own height is subtracted as well: in a
        // content 150 high, cell 0 of height 40 lies at 150 - 0 - 40 = 110.
        offset.y = _container->getContentSize().height - offset.y - cellSize.height;
    }
    return offset;
}

long CustomTableView::_layoutIndexFromOffset(Vec2 offset) {
    long n = std::min(numberOfCells(), static_cast<long>(_cellOffsets.size()) - 1);
    float value = isVerticalList() ? offset.y : offset.x;
    long low = 0;
    long high = n - 1;
    // Both ends of a cell count as inside, so a border goes to the cell tried first. With offsets
    // 0, 40, 100, 150 the search starts at cell 1, which takes 40 and 100 alike. 160 ends with low
    // = 3 and gives -1; -5 ends with low = 0 and gives 0, the first cell.
    while (high >= low) {
        long mid = low + (high - low) / 2;
        float start = _cellOffsets[static_cast<size_t>(mid)];
        float end = _cellOffsets[static_cast<size_t>(mid + 1)];
        if (value >= start && value <= end) return mid;
        if (value < start) {
            high = mid - 1;
        } else {
            low = mid + 1;
        }
    }
    return low <= 0 ? 0 : -1;
}

long CustomTableView::_indexFromOffset(Vec2 offset) {
    if (_verticalFillOrder == VerticalFillOrderTopDown) offset.y = _container->getContentSize().height - offset.y;
    long index = _layoutIndexFromOffset(offset);
    if (index == -1) return -1;
    index = std::max(index, 0L);
    // In an empty table the search returns 0, which this test turns into -1.
    if (index > numberOfCells() - 1) return -1;
    return index;
}

void CustomTableView::_setIndexForCell(long idx, TableViewCell* cell) {
    cell->setAnchorPoint(Vec2::ZERO);
    cell->setPosition(_offsetFromIndex(idx));
    cell->setIdx(idx);
}

void CustomTableView::_addCellIfNecessary(TableViewCell* cell) {
    if (cell->getParent() != _container) _container->addChild(cell);
    // This reference belongs to _shownCells and is separate from the container's. The cell must
    // already have its index, because the set is filled from it.
    cell->retain();
    _shownCells.push_back(cell);
    _shownIndices.insert(cell->getIdx());
    _shownCellsUnsorted = true;
}

void CustomTableView::_moveCellOutOfSight(TableViewCell* cell) {
    if (cell == _pressedCell) forgetPressedCell();
    if (_tableDelegate) _tableDelegate->tableCellWillRecycle(this, cell);
    // The free queue's reference is taken before forgetShownCell drops the shown list's, so the
    // cell survives the move.
    cell->retain();
    _freeCells.push_back(cell);
    forgetShownCell(cell);
    _shownCellsUnsorted = true;
    // The index is read before reset(), while the cell still carries the one it was shown under.
    _shownIndices.erase(cell->getIdx());
    cell->reset();
    if (cell->getParent() == _container) _container->removeChild(cell, true);
}

// --- helpers ---------------------------------------------------------------------------

long CustomTableView::numberOfCells() { return _dataSource ? _dataSource->numberOfCellsInTableView(this) : 0; }

void CustomTableView::sortShownCells() {
    std::stable_sort(_shownCells.begin(), _shownCells.end(),
                     [](const TableViewCell* a, const TableViewCell* b) { return a->getIdx() < b->getIdx(); });
}

void CustomTableView::rebuildShownIndices() {
    _shownIndices.clear();
    for (const TableViewCell* cell : _shownCells) _shownIndices.insert(cell->getIdx());
}

void CustomTableView::forgetShownCell(TableViewCell* cell) {
    auto it = std::find(_shownCells.begin(), _shownCells.end(), cell);
    if (it == _shownCells.end()) return;
    _shownCells.erase(it);
    cell->release();
}
