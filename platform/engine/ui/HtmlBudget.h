#pragma once

#include <cstddef>
#include <string>

namespace engine {
namespace ui {

/// How much a page may hold before the web view refuses to build it. litehtml builds its
/// element tree recursively, lays tables out in time that grows with every level of nesting
/// and keeps one element (about 2 KB) for every tag, word and space, so markup from outside
/// is measured against these limits first and litehtml only ever sees markup within them.
struct HtmlBudget {
    /// Elements as litehtml makes them: tags (also the ones the parser adds), words, spaces,
    /// comments.
    size_t maxElements = 50000;
    /// Levels of element nesting.
    int maxDepth = 200;
    /// Tables inside tables (a table alone is 1).
    int maxTableNesting = 6;
    /// Cells of all the page's tables together, counted as the table grids litehtml
    /// allocates: each table's rows × columns, with the column and row spans.
    size_t maxTableCells = 20000;
    /// Bytes of style rules: <style> contents and style attributes together.
    size_t maxStyleBytes = 32 * 1024;
};

/// What a look at a page found; `withinBudget` false names the first limit it broke.
struct HtmlMeasure {
    bool withinBudget = false;
    /// Which limit was broken, for a log line ("" when within).
    std::string reason;
    size_t elements = 0;
    int depth = 0;
    int tableNesting = 0;
    size_t tableCells = 0;
    size_t styleBytes = 0;
};

/// Measures `html` (UTF-8) against `budget` in two passes, neither recursive: a scan of the
/// raw tags that bounds what the HTML parser (gumbo, the one litehtml uses) can make of
/// them, also the elements it re-opens for misnested formatting tags; then, only when that
/// passes, the parser's own tree, walked with a stack of its own, counted as litehtml
/// would count it. Safe for any bytes; its time and memory grow linearly with the input.
HtmlMeasure measureHtml(const std::string& html, const HtmlBudget& budget = HtmlBudget());

}  // namespace ui
}  // namespace engine
