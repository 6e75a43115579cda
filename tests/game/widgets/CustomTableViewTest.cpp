/*
 * Drives CustomTableView through a small recording data source and delegate, and checks which rows
 * are shown, how cell nodes are reused and which touch calls arrive. A test builds a ListScreen,
 * hands it to makeTable, then scrolls, reloads or injects touches and compares the recorded calls
 * and the container's children with worked-out rows. Content y grows upwards, so a top-down list
 * of height H in a view of height V rests at offset V − H when scrolled to its top. Changes to the
 * row count go into the ListScreen before the table is told, because the table asks it for the
 * count.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/TableViewCell.h"

#include "Helpers/TableView/CustomTableView.h"
#include "WidgetTestSupport.h"

using engine::Size;
using engine::TableViewCell;
using engine::Vec2;

namespace {

/// A list screen in miniature: `rows` cells of `rowHeight` points, made or dequeued by the
/// book, and every delegate call recorded as "<call>:<index>".
class ListScreen : public CustomTableViewDataSource, public CustomTableViewDelegate {
public:
    ListScreen(long rowCount, float rowHeight) : rows(rowCount), height(rowHeight) {}

    Size tableCellSizeForIndex(CustomTableView*, long) override { return Size(200.f, height); }
    // Tries the free queue before creating a node, so `made` counts distinct nodes and stays small
    // only while recycling works. The index is not set on the cell here; numbering it is left to
    // the table.
    TableViewCell* tableCellAtIndex(CustomTableView* table, long idx) override {
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            ++made;
        }
        cell->setContentSize(Size(200.f, height));
        asked.push_back(idx);
        return cell;
    }
    long numberOfCellsInTableView(CustomTableView*) override { return rows; }

    void tableCellTouched(CustomTableView*, TableViewCell* cell) override { note("touched", cell); }
    void tableCellHighlight(CustomTableView*, TableViewCell* cell) override { note("highlight", cell); }
    void tableCellUnhighlight(CustomTableView*, TableViewCell* cell) override { note("unhighlight", cell); }
    void tableCellWillRecycle(CustomTableView*, TableViewCell* cell) override { note("recycle", cell); }
    void scrollViewDidScroll(CustomScrollView*) override { ++scrolls; }
    void scrollViewDidZoom(CustomScrollView*) override { ++zooms; }

    /// The recorded calls except recycling, in order.
    std::vector<std::string> touchCalls() const {
        std::vector<std::string> out;
        for (const auto& c : calls) {
            // rfind with position 0 can match only at the start, so this is a prefix test:
            // "recycle:0" gives 0 and is dropped, "touched:2" gives npos and is kept.
            if (c.rfind("recycle", 0) != 0) out.push_back(c);
        }
        return out;
    }

    long rows;
    float height;
    int made = 0;
    int scrolls = 0;
    int zooms = 0;
    std::vector<long> asked;
    std::vector<std::string> calls;

private:
    // Reads the index at the moment of the call, so a recycle call names the row the cell is
    // leaving only if it comes before the table clears or changes that index.
    void note(const char* what, TableViewCell* cell) {
        calls.push_back(std::string(what) + ":" + std::to_string(cell->getIdx()));
    }
};

/// The indices of the cells in the table's container, sorted.
std::vector<long> shownRows(CustomTableView* table) {
    // Sorting is needed because child order follows reuse, not row number. Duplicates are kept, so
    // a row shown twice fails the comparison with range().
    std::vector<long> rows;
    for (engine::Node* child : table->getContainer()->getChildren()) {
        if (auto* cell = dynamic_cast<TableViewCell*>(child)) rows.push_back(static_cast<long>(cell->getIdx()));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Both ends are included: range(0, 3) is 0, 1, 2, 3.
std::vector<long> range(long first, long last) {
    std::vector<long> out;
    for (long i = first; i <= last; ++i) out.push_back(i);
    return out;
}

/// A top-down list of 200 × `viewHeight` points at (50, 100), set up as every list screen does.
class CustomTableViewTest : public widgettest::WidgetTest {
protected:
    static constexpr float kX = 50.f;
    static constexpr float kY = 100.f;
    static constexpr float kW = 200.f;

    CustomTableView* makeTable(ListScreen& screen, float viewHeight) {
        // Kept for rowCentre, which gives wrong points unless makeTable has run first.
        viewH = viewHeight;
        CustomTableView* table = CustomTableView::create(&screen, Size(kW, viewHeight));
        // The delegate is set before the fill order, so calls caused by laying the list out again
        // are recorded too. Tests that look at all calls clear them after makeTable.
        table->setDelegate(&screen);
        table->setVerticalFillOrder(CustomTableView::VerticalFillOrderTopDown);
        table->setPosition(Vec2(kX, kY));
        table->setClippingToBounds(true);
        scene->addChild(table);
        return table;
    }

    /// The world point at the middle of row `row` of a top-down list scrolled to its top.
    Vec2 rowCentre(long row, float rowHeight) const {
        // Row 2 of 60-point rows in a 300-point view: y = 100 + 300 − 2.5 × 60 = 250, and x = 150.
        return Vec2(kX + kW / 2, kY + viewH - (row + 0.5f) * rowHeight);
    }

    float viewH = 0.f;
};

TEST_F(CustomTableViewTest, TopDownListShowsItsFirstCellsAndRecyclesAsItScrolls) {
    ListScreen screen(10, 60.f);
    CustomTableView* table = makeTable(screen, 200.f);
    // 200 / 60 is 3.33, so three whole rows and part of a fourth are in view.
    EXPECT_EQ(shownRows(table), range(0, 3));  // cell 3 partly
    EXPECT_FLOAT_EQ(table->getContentOffset().y, 200.f - 600.f);
    // Cell 0 at the top of the content.
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Vec2(0.f, 540.f));

    screen.calls.clear();
    // A larger y moves the content up: the offset goes from −400 to −340, row 0 leaves exactly at
    // the top edge and row 4 comes in at the bottom.
    table->setContentOffset(table->getContentOffset() + Vec2(0.f, 60.f));
    EXPECT_EQ(shownRows(table), range(1, 4));
    ASSERT_FALSE(screen.calls.empty());
    // Recycling must come before the data source is asked for row 4; the other way round the free
    // queue would still be empty and a fifth node would be made.
    EXPECT_EQ(screen.calls.front(), "recycle:0");
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
    EXPECT_EQ(screen.made, 4);  // cell 4 reused cell 0's node
}

TEST_F(CustomTableViewTest, ThousandRowsRecycleAHandfulOfCellsAndShowTheRightRows) {
    ListScreen screen(1000, 50.f);
    CustomTableView* table = makeTable(screen, 310.f);
    EXPECT_EQ(shownRows(table), range(0, 6));

    // Fling up the list with injected touches, a frame after each move.
    Vec2 at = px(kX + kW / 2, kY + 20.f);
    input.touchBegin(0, at);
    for (int i = 0; i < 12; ++i) {
        at.y -= 40.f;
        input.touchMove(0, at);
        frames.step();
    }
    input.touchEnd(0);
    // The list coasts after the lift, so its offset is read only once the deceleration callback is
    // no longer scheduled.
    frames.runUntil([&] { return !table->isScheduled(schedule_selector(CustomScrollView::deaccelerateScrolling)); });
    frames.advance(0.5f);

    // The row at the top edge of the view: content height 50000, offset y = −49690 + scrolled.
    float scrolled = table->getContentOffset().y + 49690.f;
    // Guards the checks below: with hardly any scrolling they would pass on the rows shown at the
    // start.
    ASSERT_GT(scrolled, 500.f);
    // With scrolled = 520, top is 10 and bottom is 830 / 50 = 16 after truncation.
    long top = static_cast<long>(scrolled / 50.f);
    long bottom = static_cast<long>((scrolled + 310.f) / 50.f);
    EXPECT_EQ(shownRows(table), range(top, std::min(bottom, 999L)));
    for (long row : shownRows(table)) {
        EXPECT_EQ(table->cellAtIndex(row)->getPosition().y, 50000.f - (row + 1) * 50.f);
    }
    // A 310-point window can touch eight 50-point rows, for example 45 to 355 covers rows 0 to 7,
    // so the limit leaves room for one spare node.
    EXPECT_LE(screen.made, 9);

    // Straight to the end of the list: the last rows, still with the same few cells.
    table->setContentOffset(Vec2(0.f, 0.f));
    // Offset 0 puts the bottom of the content at the bottom of the view, and 310 points reach up
    // into the seventh row from the end.
    EXPECT_EQ(shownRows(table), range(993, 999));
    EXPECT_LE(screen.made, 9);
}

TEST_F(CustomTableViewTest, TapHighlightsThenReportsTheTouchedCell) {
    ListScreen screen(10, 60.f);
    makeTable(screen, 300.f);
    input.touchBegin(0, px(rowCentre(2, 60.f)));
    EXPECT_EQ(screen.touchCalls(), (std::vector<std::string>{"highlight:2"}));
    frames.step(3);
    input.touchEnd(0);
    // The order is part of the contract: the highlight comes at the press, and on the lift it is
    // taken off before the tap is reported.
    EXPECT_EQ(screen.touchCalls(), (std::vector<std::string>{"highlight:2", "unhighlight:2", "touched:2"}));
}

TEST_F(CustomTableViewTest, DragPastTheThresholdUnhighlightsAndNeverTaps) {
    ListScreen screen(10, 60.f);
    makeTable(screen, 300.f);
    Vec2 at = px(rowCentre(1, 60.f));
    input.touchBegin(0, at);
    at.y -= 3.f;  // under the threshold: still pressed
    input.touchMove(0, at);
    EXPECT_EQ(screen.touchCalls(), (std::vector<std::string>{"highlight:1"}));
    // Now 23 pixels from the start. The unhighlight comes with this move, not with the lift, and
    // the lift adds no second one.
    at.y -= 20.f;
    input.touchMove(0, at);
    EXPECT_EQ(screen.touchCalls(), (std::vector<std::string>{"highlight:1", "unhighlight:1"}));
    input.touchEnd(0);
    EXPECT_EQ(screen.touchCalls(), (std::vector<std::string>{"highlight:1", "unhighlight:1"}));
}

TEST_F(CustomTableViewTest, SecondFingerOrCancelUnhighlightsWithoutATap) {
    ListScreen screen(10, 60.f);
    makeTable(screen, 300.f);
    input.touchBegin(0, px(rowCentre(0, 60.f)));
    // This finger lands before any drag has begun. It ends the press on row 0 and does not
    // highlight row 3.
    input.touchBegin(1, px(rowCentre(3, 60.f)));
    input.touchEnd(1);
    input.touchEnd(0);
    EXPECT_EQ(screen.touchCalls(), (std::vector<std::string>{"highlight:0", "unhighlight:0"}));

    screen.calls.clear();
    input.touchBegin(2, px(rowCentre(4, 60.f)));
    input.touchCancel(2);
    EXPECT_EQ(screen.touchCalls(), (std::vector<std::string>{"highlight:4", "unhighlight:4"}));
}

// A reload while a finger rests on a row recycles the pressed cell, which comes back for
// another row; the lift must not report a tap on that cell.
TEST_F(CustomTableViewTest, ReloadUnderARestingFingerForgetsThePressedCell) {
    ListScreen screen(10, 60.f);
    CustomTableView* table = makeTable(screen, 300.f);
    input.touchBegin(0, px(rowCentre(2, 60.f)));
    frames.step(2);
    // The expected list holds for an unhighlight sent either here or at the lift, but it must name
    // row 2, so it has to be sent while the cell still carries that index.
    table->reloadData();
    frames.step(2);
    input.touchEnd(0);
    EXPECT_EQ(screen.touchCalls(), (std::vector<std::string>{"highlight:2", "unhighlight:2"}));

    // The next tap is an ordinary tap again.
    screen.calls.clear();
    input.tap(px(rowCentre(1, 60.f)));
    EXPECT_EQ(screen.touchCalls(), (std::vector<std::string>{"highlight:1", "unhighlight:1", "touched:1"}));
}

// A second finger that lands on a row while the first one drags is refused by the view; it
// must not press that row, so neither finger's lift is a tap.
TEST_F(CustomTableViewTest, SecondFingerDuringADragPressesNoRow) {
    ListScreen screen(10, 60.f);
    makeTable(screen, 300.f);
    Vec2 at = px(rowCentre(1, 60.f));
    input.touchBegin(0, at);
    // Three moves of 12 pixels make the first finger a drag before the second one lands, unlike
    // the two-finger case above where nothing had moved.
    for (int i = 0; i < 3; ++i) {
        at.y += 12.f;
        input.touchMove(0, at);
    }
    input.touchBegin(1, px(rowCentre(3, 60.f)));
    frames.step(2);
    input.touchEnd(0);
    input.touchEnd(1);
    EXPECT_EQ(screen.touchCalls(), (std::vector<std::string>{"highlight:1", "unhighlight:1"}));
}

TEST_F(CustomTableViewTest, LiftOutsideTheTableUnhighlightsButReportsNoTap) {
    ListScreen screen(10, 60.f);
    makeTable(screen, 300.f);
    // Slow moves (each under the threshold) carry the finger out of the table's side.
    Vec2 at = px(kX + kW - 4.f, kY + 150.f);
    input.touchBegin(0, at);
    for (int i = 0; i < 6; ++i) {
        at.x += 3.f;
        input.touchMove(0, at);
    }
    input.touchEnd(0);
    EXPECT_EQ(screen.touchCalls(), (std::vector<std::string>{"highlight:2", "unhighlight:2"}));
}

TEST_F(CustomTableViewTest, ReloadReturnsToTheTopAndRecyclesEveryShownCell) {
    ListScreen screen(20, 60.f);
    CustomTableView* table = makeTable(screen, 290.f);
    // The view now covers 300 to 590 of a 1200-point content, or 610 to 900 measured from the top:
    // row 10 starts at 600 and row 14 ends at 900.
    table->setContentOffset(Vec2(0.f, -300.f));
    ASSERT_EQ(shownRows(table), range(10, 14));  // row 15 begins at the bottom edge

    screen.calls.clear();
    screen.rows = 25;
    table->reloadData();
    EXPECT_EQ(shownRows(table), range(0, 4));
    // The offset follows the new row count: 290 − 1500 = −1210.
    EXPECT_FLOAT_EQ(table->getContentOffset().y, 290.f - 25 * 60.f);
    EXPECT_EQ(table->getContainer()->getContentSize(), Size(kW, 25 * 60.f));
    // Exactly the five cells of rows 10 to 14; a higher count would mean that the reload also
    // threw away cells it had just placed.
    EXPECT_EQ(std::count_if(screen.calls.begin(), screen.calls.end(),
                            [](const std::string& c) { return c.rfind("recycle", 0) == 0; }),
              5);
}

TEST_F(CustomTableViewTest, FillOrderReloadsOnlyWhenItChangesOnAFilledTable) {
    ListScreen screen(10, 60.f);
    CustomTableView* table = makeTable(screen, 200.f);
    screen.calls.clear();
    // Setting the order it already has must not recycle anything, so no call is recorded.
    table->setVerticalFillOrder(CustomTableView::VerticalFillOrderTopDown);
    EXPECT_TRUE(screen.calls.empty());

    // Bottom-up: cell 0 at the bottom of the content, and the reload shows the top end.
    table->setVerticalFillOrder(CustomTableView::VerticalFillOrderBottomUp);
    EXPECT_FALSE(screen.calls.empty());
    // Cell i now starts at i × 60. The view shows 400 to 600 of the content, and row 6 covers 360
    // to 420.
    EXPECT_EQ(shownRows(table), range(6, 9));
    EXPECT_EQ(table->cellAtIndex(9)->getPosition(), Vec2(0.f, 540.f));

    ListScreen empty(0, 60.f);
    CustomTableView* none = CustomTableView::create(&empty, Size(kW, 200.f));
    none->setVerticalFillOrder(CustomTableView::VerticalFillOrderTopDown);
    EXPECT_EQ(none->getVerticalFillOrder(), CustomTableView::VerticalFillOrderTopDown);
    // With no rows the new order is stored, but the data source is not asked for a cell.
    EXPECT_TRUE(empty.asked.empty());
}

TEST_F(CustomTableViewTest, EmptyListAsksForNoCell) {
    ListScreen screen(0, 60.f);
    CustomTableView* table = makeTable(screen, 300.f);
    EXPECT_EQ(table->getContainer()->getContentSize(), Size::ZERO);
    // The usual top position still applies: view height 300 minus content height 0.
    EXPECT_EQ(table->getContentOffset(), Vec2(0.f, 300.f));
    input.tap(px(kX + 100.f, kY + 100.f));
    EXPECT_TRUE(screen.asked.empty());
    EXPECT_TRUE(screen.calls.empty());

    // A table without a data source must survive a reload and answer a look-up with null.
    CustomTableView* bare = CustomTableView::create();
    ASSERT_NE(bare, nullptr);
    bare->reloadData();
    EXPECT_EQ(bare->cellAtIndex(0), nullptr);
}

TEST_F(CustomTableViewTest, ShortListShowsEveryCellFromTheTopAndSpringsBackThere) {
    ListScreen screen(3, 60.f);
    CustomTableView* table = makeTable(screen, 300.f);
    EXPECT_EQ(shownRows(table), range(0, 2));
    // Content shorter than the view hangs from the top, so its offset is positive: 120 points stay
    // free below the last row.
    EXPECT_FLOAT_EQ(table->getContentOffset().y, 300.f - 180.f);

    Vec2 at = px(kX + 100.f, kY + 150.f);
    input.touchBegin(0, at);
    for (int i = 0; i < 5; ++i) {
        at.y += 30.f;  // pull the list down
        input.touchMove(0, at);
        frames.step();
    }
    // Makes sure the list really was pulled past its resting place, otherwise the spring-back
    // check would prove nothing.
    ASSERT_LT(table->getContentOffset().y, 120.f);
    input.touchEnd(0);
    frames.advance(1.f);
    EXPECT_FLOAT_EQ(table->getContentOffset().y, 120.f);
    EXPECT_EQ(shownRows(table), range(0, 2));
}

TEST_F(CustomTableViewTest, FreeQueueIsFirstInFirstOut) {
    ListScreen screen(10, 60.f);
    CustomTableView* table = makeTable(screen, 200.f);
    EXPECT_EQ(table->dequeueCell(), nullptr);
    std::vector<TableViewCell*> shown;
    for (long row : shownRows(table)) shown.push_back(table->cellAtIndex(row));
    // With no rows left, the reload puts the cells into the free queue and takes none back, so the
    // queue can be read out here.
    screen.rows = 0;
    table->reloadData();  // recycles rows 0 … 3 in list order
    for (TableViewCell* expected : shown) EXPECT_EQ(table->dequeueCell(), expected);
    EXPECT_EQ(table->dequeueCell(), nullptr);
}

TEST_F(CustomTableViewTest, IndexSearchIsClosedAtBothEndsAndRefusesOffsetsPastTheEnd) {
    ListScreen screen(10, 60.f);
    CustomTableView* table = makeTable(screen, 200.f);
    // Bottom-up keeps the numbers plain: cell i covers i × 60 to (i + 1) × 60, so 60 and 240 are
    // each shared by two cells. Both results fit a halving search that probes cell 4, then cell 1.
    table->setVerticalFillOrder(CustomTableView::VerticalFillOrderBottomUp);
    EXPECT_EQ(table->_layoutIndexFromOffset(Vec2(0.f, 60.f)), 1);   // probed first of cells 0 and 1
    EXPECT_EQ(table->_layoutIndexFromOffset(Vec2(0.f, 240.f)), 4);  // cells 3 and 4: 4 is probed first
    // Below the first cell the search settles on cell 0, while past the content's end at 600 the
    // answer is −1.
    EXPECT_EQ(table->_layoutIndexFromOffset(Vec2(0.f, -5.f)), 0);
    EXPECT_EQ(table->_indexFromOffset(Vec2(0.f, 601.f)), -1);
    EXPECT_EQ(table->_offsetFromIndex(3), Vec2(0.f, 180.f));
}

TEST_F(CustomTableViewTest, ScrollingIsReportedToTheDelegateButZoomingIsNot) {
    ListScreen screen(10, 60.f);
    CustomTableView* table = makeTable(screen, 200.f);
    // Setting the table up may already have reported scrolling, so the count is compared with this
    // starting value.
    int before = screen.scrolls;
    table->setContentOffset(table->getContentOffset() + Vec2(0.f, 10.f));
    EXPECT_EQ(screen.scrolls, before + 1);
    table->setZoomScale(1.5f);
    EXPECT_EQ(screen.zooms, 0);
}

TEST_F(CustomTableViewTest, UpdateInsertAndRemoveIgnoreIndicesOutsideTheList) {
    ListScreen screen(10, 60.f);
    CustomTableView* table = makeTable(screen, 200.f);
    screen.asked.clear();
    table->updateCellAtIndex(-1);
    // Index 10 is the first one past a list of ten rows.
    table->updateCellAtIndex(10);
    table->insertCellAtIndex(-1);
    table->removeCellAtIndex(12);
    EXPECT_TRUE(screen.asked.empty());

    TableViewCell* old = table->cellAtIndex(2);
    table->updateCellAtIndex(2);
    // One request for one row: the other shown cells are left alone.
    EXPECT_EQ(screen.asked, std::vector<long>{2});
    EXPECT_EQ(table->cellAtIndex(2), old);  // recycled and handed straight back
    EXPECT_EQ(shownRows(table), range(0, 3));
}

TEST_F(CustomTableViewTest, InsertAndRemoveRenumberTheShownCells) {
    ListScreen screen(10, 60.f);
    CustomTableView* table = makeTable(screen, 200.f);
    screen.rows = 11;
    table->insertCellAtIndex(1);
    EXPECT_EQ(shownRows(table), range(0, 4));
    for (long row : shownRows(table)) {
        // Positions count down from the new height 11 × 60 = 660. The former row 1, now row 2,
        // keeps y 480, while row 0 has to move from 540 to 600, so the cells before the insertion
        // are the ones that need a new place.
        EXPECT_EQ(table->cellAtIndex(row)->getPosition().y, 660.f - (row + 1) * 60.f);
    }

    screen.rows = 10;
    table->removeCellAtIndex(1);
    // No gap and no duplicate may remain after the removal: the rows behind the removed one each
    // take the index before theirs.
    EXPECT_EQ(shownRows(table), range(0, 3));
    EXPECT_NE(table->cellAtIndex(3), nullptr);
}

}  // namespace
