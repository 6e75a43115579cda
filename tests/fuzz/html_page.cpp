// Web pages (markup from any server a link leads to): whatever the bytes, the page is
// measured before litehtml sees it, a page over its budget is refused without a document,
// and one within it lays out, paints and hit-tests with sane numbers.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/ui/HtmlPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpEngineOnce();
    const std::string html(reinterpret_cast<const char*>(data), size);
    engine::ui::HtmlPage page;
    const engine::ui::HtmlBudget budget;
    const engine::ui::HtmlPage::LoadResult loaded = page.load(html, budget);
    const engine::ui::HtmlMeasure& measure = page.measure();
    if (loaded == engine::ui::HtmlPage::LoadResult::TOO_COMPLEX) {
        FUZZ_CHECK(!measure.withinBudget && !measure.reason.empty());
        FUZZ_CHECK(page.width() == 0 && page.height() == 0);
        return 0;
    }
    FUZZ_CHECK(measure.withinBudget);
    FUZZ_CHECK(measure.elements <= budget.maxElements);
    FUZZ_CHECK(measure.depth <= budget.maxDepth);
    FUZZ_CHECK(measure.tableNesting <= budget.maxTableNesting);
    FUZZ_CHECK(measure.tableCells <= budget.maxTableCells);
    if (loaded != engine::ui::HtmlPage::LoadResult::LOADED) return 0;

    page.layout(320, 240);
    FUZZ_CHECK(page.width() >= 0 && page.height() >= 0);
    for (const engine::ui::HtmlPage::Link& link : page.links()) {
        FUZZ_CHECK(link.width > 0 && link.height > 0 && !link.href.empty());
        FUZZ_CHECK(page.linkAt(link.x + link.width / 2, link.y + link.height / 2).size() > 0);
    }
    std::vector<uint8_t> pixels;
    page.paint(pixels, 48, 36, 0.15, page.height() / 2.0);
    FUZZ_CHECK(pixels.size() == 48u * 36u * 4u);
    for (size_t i = 3; i < pixels.size(); i += 4) FUZZ_CHECK(pixels[i] == 255);
    return 0;
}
