// A typical terms page (about 30 KB: headings, paragraphs, lists, links and a small table)
// turned into the web view's first picture: the view's page (`HtmlPage`: the budget check,
// litehtml's parse and layout, the paint into 648 × 720 RGBA pixels, the view's size at
// 720 × 960) beside litehtml alone on the same bytes, with the plain cairo container a
// careful litehtml user writes (cairo's own text API, no budget, no link collection, the
// cairo surface kept as it is). The budget check alone is reported too.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <litehtml.h>

#include <cmath>
#include <string>
#include <vector>

#include "../BenchStats.h"
#include "engine/scene/Label.h"
#include "engine/ui/HtmlBudget.h"
#include "engine/ui/HtmlPage.h"

namespace {

// Times the HTML path in separate benchmarks that each build the same string before their loop, so
// generating it costs nothing in the figures. One benchmark drives the view's page through load,
// layout and paint, and another calls the budget check by itself. The reference creates a litehtml
// document, which calls back into `PlainCairo` to measure text during layout and to draw once the
// page is rendered. Both renderers share the constants below, so they lay out at the same width
// and fill the same number of pixels.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kWidth = 346;   // CSS pixels: the view's width in design points
constexpr int kHeight = 384;
constexpr int kPixelsWide = 648;
constexpr int kPixelsHigh = 720;
// 648 / 346 is about 1.873 device pixels per CSS pixel. Without the cast the division would be
// done in integers and give 1. The same factor serves both axes.
constexpr double kScale = kPixelsWide / static_cast<double>(kWidth);

// Gives the same bytes on each call and keeps its styles inline, so the benchmarks work on equal
// input and need no style sheet from elsewhere.
std::string termsPage() {
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Terms and conditions</title>"
        "<style>body{font-family:sans-serif;line-height:1.4}h2{color:#224466}.note{font-size:13px;color:#555}"
        "td,th{border:1px solid #ccc;padding:4px}</style></head><body><h1>Terms and conditions</h1>";
    // 30 sections of 3 paragraphs make 90 paragraphs with one link each, plus 90 list items.
    // Changing either count changes the page's size and makes earlier timings incomparable.
    for (int section = 1; section <= 30; ++section) {
        html += "<h2>" + std::to_string(section) + ". Section about the game and your account</h2>";
        for (int p = 0; p < 3; ++p)
            html += "<p>By creating an account you agree to play fair, to keep your password to yourself and to "
                    "choose a user name that offends nobody. Chips bought in the shop stay with your account; "
                    "see <a href=\"/privacy\">the privacy page</a> for what we keep and why.</p>";
        html += "<ul><li>You keep your own data.</li><li>We send no mail you did not ask for.</li>"
                "<li><b>Refunds</b> follow the store's rules.</li></ul><p class=\"note\">Last changed in 2026.</p>";
    }
    html += "<table><tr><th>Pack</th><th>Chips</th></tr><tr><td>Small</td><td>100</td></tr>"
            "<tr><td>Large</td><td>1000</td></tr></table></body></html>";
    return html;
}

void BM_ViewPage(benchmark::State& state) {
    // The view gets its font by file path, while `PlainCairo` asks cairo for the family "DejaVu
    // Sans". The two should name the same face, or the renderers would break lines differently and
    // do different work.
    engine::Label::setDefaultFontPath(kFont);
    const std::string html = termsPage();
    // Declared outside the loop so that the buffer lives on from one pass to the next, while the
    // page is built and destroyed inside the timed part.
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        engine::ui::HtmlPage page;
        // A page that fails to load would give a meaninglessly short time, so the run is reported
        // as an error instead.
        if (page.load(html) != engine::ui::HtmlPage::LoadResult::LOADED) state.SkipWithError("not loaded");
        page.layout(kWidth, kHeight);
        page.paint(pixels, kPixelsWide, kPixelsHigh, kScale, 0.0);
        benchmark::DoNotOptimize(pixels.data());
    }
    // Total bytes over all passes, from which the library derives a throughput that can be
    // compared between the benchmarks.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(html.size()));
}

void BM_BudgetCheck(benchmark::State& state) {
    const std::string html = termsPage();
    for (auto _ : state) {
        engine::ui::HtmlMeasure m = engine::ui::measureHtml(html);
        benchmark::DoNotOptimize(m.elements);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(html.size()));
}

// The reference: litehtml with the container its users write first, cairo's toy text API.
class PlainCairo : public litehtml::document_container {
public:
    // Borrowed: the caller creates it, must set it before the document is drawn, and destroys it.
    // Layout doesn't need it, because measuring goes through `measure`.
    cairo_t* cr = nullptr;
    struct Font {
        double size;
        bool bold;
        bool italic;
    };
    // The returned handle is a heap `Font` that litehtml holds and hands back to `delete_font`.
    // Weights from 600 up count as bold, so 700 is bold and 500 is regular. The x-height is
    // approximated as half the ascent.
    litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int weight, litehtml::font_style italic,
                                   unsigned int, litehtml::font_metrics* fm) override {
        auto* font = new Font{static_cast<double>(size), weight >= 600, italic == litehtml::fontStyleItalic};
        // The extents call reads whatever font is current on `measure`, so the new one has to be
        // selected first.
        select(font);
        cairo_font_extents_t e;
        cairo_font_extents(measure, &e);
        if (fm) {
            fm->ascent = static_cast<int>(std::lround(e.ascent));
            fm->descent = static_cast<int>(std::lround(e.descent));
            fm->height = static_cast<int>(std::lround(e.height));
            fm->x_height = static_cast<int>(std::lround(e.ascent / 2));
            fm->draw_spaces = false;
        }
        return reinterpret_cast<litehtml::uint_ptr>(font);
    }
    void delete_font(litehtml::uint_ptr f) override { delete reinterpret_cast<Font*>(f); }
    // Selects the font on each call because litehtml may alternate between fonts. It uses the
    // advance, which counts spaces, rather than the inked width, and rounds up so a box is never
    // narrower than its text: 40.2 becomes 41.
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr f) override {
        select(reinterpret_cast<Font*>(f));
        cairo_text_extents_t e;
        cairo_text_extents(measure, text, &e);
        return static_cast<int>(std::ceil(e.x_advance));
    }
    void draw_text(litehtml::uint_ptr, const litehtml::tchar_t* text, litehtml::uint_ptr f, litehtml::web_color c,
                   const litehtml::position& pos) override {
        auto* font = reinterpret_cast<Font*>(f);
        // `select` only touches `measure`, so the face and size are set again on the drawing
        // context. The size is in CSS pixels and the context's scale enlarges it: 16 comes out at
        // about 30 device pixels.
        cairo_select_font_face(cr, "DejaVu Sans", font->italic ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
                               font->bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, font->size);
        cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
        cairo_move_to(cr, pos.x, pos.bottom());
        cairo_show_text(cr, text);
    }
    // Multiplies before dividing to keep the integer precision: 12 pt gives 16, and 10 pt gives
    // 960 / 72, cut down to 13.
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }
    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& m) override {
        cairo_rectangle(cr, m.pos.x, m.pos.y, m.pos.width, m.pos.height);
        cairo_fill(cr);
    }
    void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
    void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& sz) override {
        sz.width = sz.height = 0;
    }
    void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override {
        // `cairo_set_source_rgb` ignores alpha, so without this return a fully transparent
        // background would be painted as an opaque box.
        if (bg.color.alpha == 0) return;
        cairo_set_source_rgb(cr, bg.color.red / 255.0, bg.color.green / 255.0, bg.color.blue / 255.0);
        cairo_rectangle(cr, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
        cairo_fill(cr);
    }
    void draw_borders(litehtml::uint_ptr, const litehtml::borders& b, const litehtml::position& box, bool) override {
        if (b.top.width <= 0) return;
        cairo_rectangle(cr, box.x, box.y, box.width, b.top.width);
        cairo_fill(cr);
    }
    void set_caption(const litehtml::tchar_t*) override {}
    void set_base_url(const litehtml::tchar_t*) override {}
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring&, litehtml::text_transform) override {}
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
    void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
    void del_clip() override {}
    // The viewport in CSS pixels; `get_media_features` reports the same size, so layout and media
    // queries agree.
    void get_client_rect(litehtml::position& client) const override { client = litehtml::position(0, 0, kWidth, kHeight); }
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        // Null makes litehtml build its own element for the tag.
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = kWidth;
        media.height = media.device_height = kHeight;
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "en";
        culture = "";
    }

    PlainCairo() {
        // One pixel is enough, since this surface only backs a context for measuring. Keeping it
        // apart from `cr` leaves text metrics unaffected by the drawing scale.
        scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        measure = cairo_create(scratch);
    }
    ~PlainCairo() {
        cairo_destroy(measure);
        cairo_surface_destroy(scratch);
    }

private:
    void select(const Font* font) {
        cairo_select_font_face(measure, "DejaVu Sans", font->italic ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
                               font->bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(measure, font->size);
    }
    cairo_surface_t* scratch = nullptr;
    cairo_t* measure = nullptr;
};

// The same master style sheet litehtml ships as its example (the view has its own of the same size).
const char* const kMasterCss =
    "html,body,div,p,h1,h2,ul,ol,li,table{display:block}li{display:list-item}head,style,title,meta{display:none}"
    "body{margin:8px;font-size:16px}h1{font-size:2em;margin:.67em 0;font-weight:bold}"
    "h2{font-size:1.5em;margin:.83em 0;font-weight:bold}p,ul{margin:1em 0}ul{padding-left:40px}"
    "b{font-weight:bold}a[href]{color:#0645ad;text-decoration:underline}table{display:table}"
    "tr{display:table-row}td,th{display:table-cell}";

void BM_LitehtmlAlone(benchmark::State& state) {
    const std::string html = termsPage();
    // Built once outside the loop, so parsing the master style sheet is not part of the measured
    // time.
    litehtml::context context;
    context.load_master_stylesheet(kMasterCss);
    for (auto _ : state) {
        PlainCairo container;
        // Allocated anew in each pass, so the timing includes obtaining and releasing 648 × 720
        // pixels of 4 bytes, about 1.9 MB.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPixelsWide, kPixelsHigh);
        container.cr = cairo_create(surface);
        // A new ARGB32 surface starts out transparent; this gives the page its white ground.
        cairo_set_source_rgb(container.cr, 1, 1, 1);
        cairo_paint(container.cr);
        cairo_scale(container.cr, kScale, kScale);
        litehtml::document::ptr document = litehtml::document::createFromUTF8(html.c_str(), &container, &context);
        document->render(kWidth);
        // The clip is in CSS pixels: 720 / 1.873 is about 384.4, rounded up to 385. At 384 it
        // would end near device row 719.2 and leave part of the last row outside.
        const litehtml::position clip(0, 0, kWidth, static_cast<int>(std::ceil(kPixelsHigh / kScale)));
        document->draw(0, 0, 0, &clip);
        // Cairo requires a flush before the surface's pixels are read directly.
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        // Destroying the document calls `delete_font` on the container, so it must go while the
        // container is still alive.
        document.reset();
        cairo_destroy(container.cr);
        cairo_surface_destroy(surface);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(html.size()));
}

}  // namespace

// The registrations use the same unit and repetition count, so their results can be read side by
// side.
BENCHMARK(BM_ViewPage)->Unit(benchmark::kMillisecond)->Repetitions(5)->Apply(withMinimum);
BENCHMARK(BM_LitehtmlAlone)->Unit(benchmark::kMillisecond)->Repetitions(5)->Apply(withMinimum);
BENCHMARK(BM_BudgetCheck)->Unit(benchmark::kMillisecond)->Repetitions(5)->Apply(withMinimum);
BENCHMARK_MAIN();
