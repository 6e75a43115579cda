/*
 * Turns one HTML page into pixels: litehtml parses and lays the page out, and cairo draws it into
 * a plain RGBA buffer. The calls build on each other: `load` measures the markup and creates the
 * document, `layout` gives it a width and collects the link boxes, and `paint` draws a scrolled,
 * scaled part of the result. In all three, litehtml calls back into `Container`, which supplies
 * fonts and text widths and does the drawing, but draws only while `paint` has lent it a cairo
 * context. Font faces are shared by all pages through the locked `PageFonts`, whereas the sized
 * fonts belong to the document that asked for them.
 */
#include "engine/ui/HtmlPage.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <litehtml.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/scene/Label.h"

namespace engine {
namespace ui {

namespace {

// The browser's own style sheet: what elements look like before the page styles them.
const char* const kDefaultStyleSheet = R"CSS(
html, body, div, p, h1, h2, h3, h4, h5, h6, ul, ol, dl, dt, dd, li, blockquote, pre, address,
center, form, fieldset, hr, header, footer, nav, section, article, aside, main, figure,
figcaption, details, summary, menu, dir { display: block; }
li { display: list-item; }
head, script, style, title, meta, link, base, template, noscript { display: none; }
html { background-color: white; }
body { margin: 8px; color: black; font-family: sans-serif; font-size: 16px; }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.83em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 1em 0; font-weight: bold; }
h4 { font-size: 1em; margin: 1.33em 0; font-weight: bold; }
h5 { font-size: 0.83em; margin: 1.67em 0; font-weight: bold; }
h6 { font-size: 0.67em; margin: 2.33em 0; font-weight: bold; }
p, blockquote, ul, ol, dl, pre, figure { margin: 1em 0; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
ul, ol, menu, dir { padding-left: 40px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul { list-style-type: circle; }
dd { margin-left: 40px; }
b, strong, th { font-weight: bold; }
i, em, cite, var, address { font-style: italic; }
pre, code, tt, kbd, samp { font-family: monospace; }
pre { white-space: pre; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: 0.83em; }
big { font-size: 1.17em; }
sub { vertical-align: sub; font-size: 0.83em; }
sup { vertical-align: super; font-size: 0.83em; }
center { text-align: center; }
a[href] { color: #0645ad; text-decoration: underline; cursor: pointer; }
hr { border-top: 1px solid #999999; margin: 0.5em 0; }
img { display: inline-block; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
tr { display: table-row; }
td, th { display: table-cell; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
)CSS";

// True only for a regular file, reached through symbolic links too. An empty path, a folder or a
// path that cannot be read gives false.
bool fileExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The font files a page can use, taken from the engine's default font (DejaVu Sans): its
// folder holds the family's bold, oblique, serif and monospace faces. Faces are opened once
// per process and kept.
class PageFonts {
public:
    enum class Family { SANS, SERIF, MONO };

    // The object is created on first use and not deleted, so its faces stay valid for pages that
    // are destroyed late, while the process exits.
    static PageFonts& instance() {
        static PageFonts* fonts = new PageFonts();
        return *fonts;
    }

    /// A cairo face for the family and style (a reference the caller owns), or null. Pages
    /// are laid out on a worker while the view paints its notices on the main thread, so the
    /// faces are opened and looked up under a lock (cairo locks each face while it uses it).
    cairo_font_face_t* face(Family family, bool bold, bool italic) {
        std::lock_guard<std::mutex> lock(_mutex);
        // Null from here on means text is missing, not an error: `create_font` answers with handle
        // 0, `text_width` then gives 0 and `draw_text` draws nothing.
        if (!_library) return nullptr;
        const std::string base = defaultFont();
        if (base.empty()) return nullptr;
        std::string file = base;
        // Both flags start as what was asked for and are cleared only when a file with the real
        // style is found. Otherwise cairo has to embolden or slant the default face.
        bool synthesizeBold = bold;
        bool synthesizeSlant = italic;
        const size_t slash = base.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : base.substr(0, slash + 1);
        // The search starts at the last slash, so the font's file name has to contain "DejaVu"; a
        // folder of that name is not enough.
        if (base.find("DejaVu", slash == std::string::npos ? 0 : slash) != std::string::npos) {
            const char* stem = family == Family::MONO    ? "DejaVuSansMono"
                               : family == Family::SERIF ? "DejaVuSerif"
                                                         : "DejaVuSans";
            const char* slanted = family == Family::SERIF ? "Italic" : "Oblique";
            std::string suffix;
            if (bold) suffix += "Bold";
            if (italic) suffix += slanted;
            // Serif, bold and italic gives "DejaVuSerif-BoldItalic.ttf"; monospace and italic
            // gives "DejaVuSansMono-Oblique.ttf"; plain sans has no suffix and no dash,
            // "DejaVuSans.ttf".
            const std::string candidate = folder + stem + (suffix.empty() ? "" : "-" + suffix) + ".ttf";
            // If this face is not installed, the default file stays in use with synthesized
            // styles, and the requested family is dropped.
            if (fileExists(candidate)) {
                file = candidate;
                synthesizeBold = synthesizeSlant = false;
            }
        }
        // The synthesized styles are part of the key because they are set on the cairo face
        // itself. The same file used plain and emboldened needs two faces, stored under "file" and
        // "file|b".
        const std::string key = file + (synthesizeBold ? "|b" : "") + (synthesizeSlant ? "|i" : "");
        auto found = _faces.find(key);
        // The map keeps its own reference and the caller gets another one, so a caller's
        // `cairo_font_face_destroy` cannot free a cached face.
        if (found != _faces.end()) return cairo_font_face_reference(found->second);
        FT_Face ftFace = nullptr;
        // A failure is not remembered: the next request for this face tries the file again and
        // logs again.
        if (FT_New_Face(_library, file.c_str(), 0, &ftFace) != 0) {
            log("WebView: cannot open the font \"%s\"", file.c_str());
            return nullptr;
        }
        // cairo does not take over the `FT_Face`, which must stay open as long as a cairo face or
        // scaled font uses it. That is why nothing here closes it.
        cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
        unsigned int synth = 0;
        if (synthesizeBold) synth |= CAIRO_FT_SYNTHESIZE_BOLD;
        if (synthesizeSlant) synth |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
        if (synth) cairo_ft_font_face_set_synthesize(face, synth);
        _faces[key] = face;  // kept for the process, with its FreeType face
        return cairo_font_face_reference(face);
    }

private:
    PageFonts() {
        // A null `_library` is the mark of this failure that `face` tests before it does anything
        // else.
        if (FT_Init_FreeType(&_library) != 0) {
            _library = nullptr;
            log("WebView: FreeType cannot start; pages show no text");
        }
    }
    // Asked anew on every `face` call, so a changed default font serves the fonts created
    // afterwards. Falls back to Debian's usual place for DejaVu Sans, and gives "" when neither
    // file exists.
    static std::string defaultFont() {
        std::string path = Label::getDefaultFontPath();
        if (fileExists(path)) return path;
        static const char* const kDebianDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        return fileExists(kDebianDejaVu) ? kDebianDejaVu : "";
    }

    // Guards `_faces` and also the use of `_library`: FreeType does not allow faces to be opened
    // on one library from two threads at once.
    std::mutex _mutex;
    FT_Library _library = nullptr;
    std::map<std::string, cairo_font_face_t*> _faces;
};

// A font the page asked for, at one size.
struct PageFont {
    // A reference this font owns, released in `delete_font`.
    cairo_scaled_font_t* scaled = nullptr;
    int size = 0;
    unsigned int decoration = 0;
    // Kept besides the copy handed to litehtml, because `draw_text` needs the descent and the
    // x-height to place the baseline and the lines.
    litehtml::font_metrics metrics;
};

// Maps a CSS font-family list to one of the three families. Names are compared in lower case
// without quotes and spaces, so `"Courier New", serif` is read as "couriernew", which contains
// "courier" and gives MONO before "serif" is looked at. A list with no known name gives SANS.
PageFonts::Family familyFor(const std::string& faceNames) {
    std::string lower = faceNames;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // The first family of the list that we can tell decides.
    size_t start = 0;
    // The `<=` lets an empty list or a trailing comma make one pass with an empty name, which
    // matches nothing. After the last name `start` is size + 1, which ends the loop.
    while (start <= lower.size()) {
        size_t end = lower.find(',', start);
        if (end == std::string::npos) end = lower.size();
        std::string name = lower.substr(start, end - start);
        name.erase(std::remove_if(name.begin(), name.end(),
                                  [](char c) { return c == '"' || c == '\'' || c == ' '; }),
                   name.end());
        // Tested before the sans names, since a name such as "DejaVu Sans Mono" contains both
        // "mono" and "sans".
        if (name == "monospace" || name.find("mono") != std::string::npos ||
            name.find("courier") != std::string::npos)
            return PageFonts::Family::MONO;
        // "serif" must match as a whole; a search within the name would also take "sans-serif" for
        // a serif font.
        if (name == "serif" || name.find("times") != std::string::npos ||
            name.find("georgia") != std::string::npos)
            return PageFonts::Family::SERIF;
        if (name == "sans-serif" || name.find("sans") != std::string::npos ||
            name.find("arial") != std::string::npos || name.find("helvetica") != std::string::npos ||
            name.find("verdana") != std::string::npos)
            return PageFonts::Family::SANS;
        start = end + 1;
    }
    return PageFonts::Family::SANS;
}

void setColor(cairo_t* cr, const litehtml::web_color& color) {
    cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                          color.alpha / 255.0);
}

}  // namespace

// litehtml's view of the outside world: fonts, text, boxes and borders go to cairo.
struct HtmlPage::Container : public litehtml::document_container {
    // Holds the parsed default style sheet, read once and used for every page loaded. Declared
    // ahead of `document`, so it is destroyed after the document that points to it.
    litehtml::context context;
    // Null before the first `load` and after one that did not succeed; the methods of `HtmlPage`
    // test for that.
    litehtml::document::ptr document;
    cairo_t* cr = nullptr;  // set while painting
    // The size of the view in page pixels, 0 until the first `layout` and at least 1 after it.
    int clientWidth = 0;
    int clientHeight = 0;
    std::string base;
    std::string caption;
    // Owned here and shared by the fonts that measure and the context that paints, so both work
    // with the same hinting.
    cairo_font_options_t* options = nullptr;

    Container() {
        context.load_master_stylesheet(kDefaultStyleSheet);
        options = cairo_font_options_create();
        // Unhinted metrics: a text measures the same at every zoom, so layout and painting agree.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    }
    ~Container() {
        // The document returns its fonts through `delete_font` as it goes, so it has to be
        // released while this container is still whole.
        document.reset();
        cairo_font_options_destroy(options);
    }

    // The handle litehtml gets is the address of a new `PageFont`, which lives until
    // `delete_font`; 0 means there is no face. Weights from 600 up count as bold, so 500 is drawn
    // regular and 700 bold.
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* fm) override {
        cairo_font_face_t* face = PageFonts::instance().face(
            familyFor(faceName ? faceName : ""), weight >= 600, italic == litehtml::fontStyleItalic);
        if (!face) return 0;
        auto* font = new PageFont();
        // A size of 0 would give a font matrix that cannot be inverted, and cairo would put the
        // scaled font into an error state.
        font->size = std::max(1, size);
        font->decoration = decoration;
        cairo_matrix_t fontMatrix;
        cairo_matrix_t identity;
        cairo_matrix_init_scale(&fontMatrix, font->size, font->size);
        // With the identity as device matrix the font is measured in page pixels, independent of
        // the scale `paint` uses later.
        cairo_matrix_init_identity(&identity);
        font->scaled = cairo_scaled_font_create(face, &fontMatrix, &identity, options);
        // The scaled font holds its own reference to the face, so the one from `PageFonts` is
        // given back here.
        cairo_font_face_destroy(face);
        cairo_font_extents_t extents;
        cairo_scaled_font_extents(font->scaled, &extents);
        cairo_text_extents_t x;
        cairo_scaled_font_text_extents(font->scaled, "x", &x);
        font->metrics.ascent = static_cast<int>(std::lround(extents.ascent));
        font->metrics.descent = static_cast<int>(std::lround(extents.descent));
        font->metrics.height = static_cast<int>(std::lround(extents.height));
        // cairo's y axis points down, so the top of the "x" has a negative bearing: -8.7 becomes
        // an x-height of 9.
        font->metrics.x_height = static_cast<int>(std::lround(-x.y_bearing));
        // litehtml normally skips spaces when drawing. With an underline or a strike-through they
        // must be drawn too, or the line would have a gap between words.
        font->metrics.draw_spaces =
            (decoration & (litehtml::font_decoration_underline | litehtml::font_decoration_linethrough)) != 0;
        if (fm) *fm = font->metrics;
        return reinterpret_cast<litehtml::uint_ptr>(font);
    }

    // Handle 0, from a `create_font` that found no face, is accepted and ignored.
    void delete_font(litehtml::uint_ptr handle) override {
        auto* font = reinterpret_cast<PageFont*>(handle);
        if (!font) return;
        cairo_scaled_font_destroy(font->scaled);
        delete font;
    }

    // Uses the advance, not the inked width, so a space has a width as well. Rounded up to keep
    // the text from being wider than the room litehtml reserves: 10.2 gives 11.
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr handle) override {
        auto* font = reinterpret_cast<PageFont*>(handle);
        if (!font || !text) return 0;
        cairo_text_extents_t extents;
        cairo_scaled_font_text_extents(font->scaled, text, &extents);
        return static_cast<int>(std::ceil(extents.x_advance));
    }

    void draw_text(litehtml::uint_ptr, const litehtml::tchar_t* text, litehtml::uint_ptr handle,
                   litehtml::web_color color, const litehtml::position& pos) override {
        auto* font = reinterpret_cast<PageFont*>(handle);
        if (!cr || !font || !text) return;
        // `pos` is the text's box, and the baseline lies one descent above its bottom: a box from
        // 100 to 119 with a descent of 4 has its baseline at 115.
        const double baseline = pos.bottom() - font->metrics.descent;
        cairo_save(cr);
        setColor(cr, color);
        cairo_set_scaled_font(cr, font->scaled);
        cairo_move_to(cr, pos.x, baseline);
        cairo_show_text(cr, text);
        // One sixteenth of the font size but at least one page pixel: 1 at size 16, 2 at size 32.
        const double thickness = std::max(1.0, font->size / 16.0);
        // Fills a bar as wide as the measured text, in the text's colour, with `y` as its top
        // edge.
        auto line = [&](double y) {
            cairo_rectangle(cr, pos.x, y, text_width(text, handle), thickness);
            cairo_fill(cr);
        };
        if (font->decoration & litehtml::font_decoration_underline) line(baseline + thickness);
        if (font->decoration & litehtml::font_decoration_linethrough)
            line(baseline - font->metrics.x_height / 2.0);
        if (font->decoration & litehtml::font_decoration_overline) line(pos.y);
        cairo_restore(cr);
    }

    // 96 pixels and 72 points to the inch: 12pt gives 16, and 10pt gives 13.33, rounded to 13.
    int pt_to_px(int pt) const override { return static_cast<int>(std::lround(pt * 96.0 / 72.0)); }
    // The same size as the `body` rule in the default style sheet; the two should change together.
    int get_default_font_size() const override { return 16; }
    const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }

    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) override {
        if (!cr) return;
        const litehtml::position& p = marker.pos;
        cairo_save(cr);
        setColor(cr, marker.color);
        const double r = std::min(p.width, p.height) / 2.0;
        switch (marker.marker_type) {
            case litehtml::list_style_type_circle:
                // The ring's radius is reduced to leave room for the stroke, half of which falls
                // outside the arc. With r = 6 the stroke is 2 wide, the arc's radius 4.8 and the
                // outer edge at 5.8, inside the marker's box.
                cairo_set_line_width(cr, std::max(1.0, r / 3.0));
                cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, r * 0.8, 0, 2 * M_PI);
                cairo_stroke(cr);
                break;
            case litehtml::list_style_type_square:
                cairo_rectangle(cr, p.x, p.y, p.width, p.height);
                cairo_fill(cr);
                break;
            case litehtml::list_style_type_none:
                break;
            default:
                cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, r, 0, 2 * M_PI);
                cairo_fill(cr);
                break;
        }
        cairo_restore(cr);
    }

    // Pictures are not fetched: they take no room and are not drawn.
    void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
    void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& sz) override {
        sz.width = 0;
        sz.height = 0;
    }

    void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override {
        // Alpha 0 is how an element without a background colour arrives here, so there is nothing
        // to fill.
        if (!cr || bg.color.alpha == 0) return;
        cairo_save(cr);
        setColor(cr, bg.color);
        cairo_rectangle(cr, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
        cairo_fill(cr);
        cairo_restore(cr);
    }

    // Each visible side is a filled bar inside the box, in its own colour; line patterns and
    // rounded corners are not drawn. The bottom and right bars start their own width before the
    // edge: a box ending at x = 110 with a right border of 2 has that bar from 108. Left and right
    // come last and cover the corners.
    void draw_borders(litehtml::uint_ptr, const litehtml::borders& borders, const litehtml::position& box,
                      bool) override {
        if (!cr) return;
        auto side = [this](const litehtml::border& b, double x, double y, double w, double h) {
            if (b.width <= 0 || b.style == litehtml::border_style_none ||
                b.style == litehtml::border_style_hidden)
                return;
            setColor(cr, b.color);
            cairo_rectangle(cr, x, y, w, h);
            cairo_fill(cr);
        };
        cairo_save(cr);
        side(borders.top, box.x, box.y, box.width, borders.top.width);
        side(borders.bottom, box.x, box.bottom() - borders.bottom.width, box.width, borders.bottom.width);
        side(borders.left, box.x, box.y, borders.left.width, box.height);
        side(borders.right, box.right() - borders.right.width, box.y, borders.right.width, box.height);
        cairo_restore(cr);
    }

    // Called while litehtml parses the page's title; `HtmlPage::title` returns what is stored
    // here.
    void set_caption(const litehtml::tchar_t* text) override { caption = text ? text : ""; }
    void set_base_url(const litehtml::tchar_t* url) override { base = url ? url : ""; }
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    // Links are found in the laid-out tree (`HtmlPage::links`), not through litehtml's clicks.
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}
    // Works byte by byte. The casts to unsigned char are needed because `toupper` and `tolower`
    // are undefined for negative values, which the bytes of UTF-8 letters beyond ASCII can be.
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
        if (tt == litehtml::text_transform_uppercase) {
            for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else if (tt == litehtml::text_transform_lowercase) {
            for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (tt == litehtml::text_transform_capitalize && !text.empty()) {
            text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        }
    }
    // External style sheets are not fetched.
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}

    // One entry for each clip still open; only the number of entries matters, not their value.
    std::vector<int> clipDepth;
    // The `cairo_save` here is undone by the `cairo_restore` in `del_clip`, so the two must stay
    // paired. A clip set inside another narrows it further. Corner radii are ignored.
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override {
        if (!cr) return;
        cairo_save(cr);
        cairo_rectangle(cr, pos.x, pos.y, pos.width, pos.height);
        cairo_clip(cr);
        clipDepth.push_back(1);
    }
    void del_clip() override {
        // A restore without a matching save would put the cairo context into an error state, and
        // nothing after it would be drawn.
        if (!cr || clipDepth.empty()) return;
        clipDepth.pop_back();
        cairo_restore(cr);
    }

    void get_client_rect(litehtml::position& client) const override {
        client = litehtml::position(0, 0, clientWidth, clientHeight);
    }
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        // Null tells litehtml to create its own element for the tag.
        return nullptr;
    }
    // What the page's media queries are answered with: a screen of 8 bits per colour channel, as
    // large as the view. The resolution of 96 agrees with `pt_to_px`.
    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = clientWidth;
        media.height = media.device_height = clientHeight;
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "en";
        culture = "";
    }
};

namespace {
// Number of `HtmlPage` objects alive; atomic, so pages may be created, destroyed and counted on
// different threads.
std::atomic<int> g_pages{0};
}  // namespace

HtmlPage::HtmlPage() : _container(std::make_unique<Container>()) {
    ++g_pages;
}

HtmlPage::~HtmlPage() {
    --g_pages;
}

int HtmlPage::instances() {
    return g_pages;
}

// Everything from the previous page is dropped first, so a page that is refused or fails leaves no
// document, links, title or base behind. `_measure` keeps the findings in each case. The links
// stay empty until `layout` runs.
HtmlPage::LoadResult HtmlPage::load(const std::string& html, const HtmlBudget& budget) {
    _container->document.reset();
    _container->base.clear();
    _container->caption.clear();
    _links.clear();
    // Has to come before the document is created: litehtml's own work on the markup is what the
    // budget limits.
    _measure = measureHtml(html, budget);
    if (!_measure.withinBudget) return LoadResult::TOO_COMPLEX;
    // Parsing already calls the container for fonts, the title and the base address, so those
    // strings must be cleared before this and not after.
    _container->document =
        litehtml::document::createFromUTF8(html.c_str(), _container.get(), &_container->context);
    return _container->document ? LoadResult::LOADED : LoadResult::FAILED;
}

// Lays the page out for `width`; `height` only feeds the client rectangle and media features, as
// the page grows as tall as it needs. Sizes below 1 are raised to 1. Links are collected last
// because their boxes exist only once the page is rendered.
void HtmlPage::layout(int width, int height) {
    _container->clientWidth = std::max(1, width);
    _container->clientHeight = std::max(1, height);
    if (_container->document) _container->document->render(_container->clientWidth);
    collectLinks();
}

int HtmlPage::width() const {
    return _container->document ? _container->document->width() : 0;
}

int HtmlPage::height() const {
    return _container->document ? _container->document->height() : 0;
}

// Fills `pixels` with rows of RGBA bytes without padding. `scale` is output pixels per page pixel,
// and `top` is the scroll position in page pixels. Without a document, or when cairo cannot make a
// surface, the result is plain white.
void HtmlPage::paint(std::vector<uint8_t>& pixels, int pixelsWide, int pixelsHigh, double scale, double top) {
    // Negative sizes are raised to 0 before the multiplication, as they would turn into huge
    // values in `size_t`; the buffer is then simply empty.
    pixels.assign(static_cast<size_t>(std::max(0, pixelsWide)) * std::max(0, pixelsHigh) * 4, 255);
    if (pixelsWide <= 0 || pixelsHigh <= 0) return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelsWide, pixelsHigh);
    // cairo reports failure through the status of a surface object, not through null, and that
    // object has to be destroyed as well.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (_container->document && scale > 0) {
        cairo_scale(cr, scale, scale);
        cairo_set_font_options(cr, _container->options);
        // Scrolling moves the page up by whole page pixels: a `top` of 120.4 draws the page at y =
        // -120.
        const int y = -static_cast<int>(std::lround(top));
        // The visible area in page pixels, rounded up so that the last column and row are covered:
        // 801 pixels at scale 2 are 400.5, so 401.
        const litehtml::position clip(0, 0, static_cast<int>(std::ceil(pixelsWide / scale)),
                                      static_cast<int>(std::ceil(pixelsHigh / scale)));
        _container->cr = cr;
        _container->document->draw(0, 0, y, &clip);
        while (!_container->clipDepth.empty()) _container->del_clip();
        _container->cr = nullptr;
    }
    cairo_destroy(cr);
    // Finishes any pending drawing; needed before the surface's memory is read directly.
    cairo_surface_flush(surface);
    // cairo's pixels are premultiplied 32-bit words; the page is painted over opaque white,
    // so every pixel is opaque and only the channel order changes.
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows are stepped through by cairo's stride, which may be larger than four bytes per pixel,
    // while the output rows are packed.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < pixelsHigh; ++row) {
        const auto* src = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(row) * stride);
        uint8_t* dst = &pixels[static_cast<size_t>(row) * pixelsWide * 4];
        for (int x = 0; x < pixelsWide; ++x) {
            // The word is 0xAARRGGBB in the machine's own byte order, so shifting works on any
            // processor: 0xFF0645AD gives the bytes 06, 45, AD and then 255 for alpha.
            const uint32_t p = src[x];
            dst[x * 4] = static_cast<uint8_t>(p >> 16);
            dst[x * 4 + 1] = static_cast<uint8_t>(p >> 8);
            dst[x * 4 + 2] = static_cast<uint8_t>(p);
            dst[x * 4 + 3] = 255;
        }
    }
    cairo_surface_destroy(surface);
}

void HtmlPage::collectLinks() {
    _links.clear();
    if (!_container->document || !_container->document->root()) return;
    // Depth first with a stack of our own; an anchor inside an anchor comes later, so the
    // innermost one wins a hit test that looks from the end.
    struct Visit {
        litehtml::element::ptr element;
        // Link target of the nearest enclosing anchor, null outside of anchors. It points to text
        // held by the element, so it is good only while the document lives.
        const char* href;
    };
    std::vector<Visit> pending{{_container->document->root(), nullptr}};
    while (!pending.empty()) {
        // Moved out of the stack before anything is pushed: `element` below refers to this local
        // copy, which stays put when the vector grows.
        Visit visit = std::move(pending.back());
        pending.pop_back();
        const litehtml::element::ptr& element = visit.element;
        // Its children are not pushed either, so a hidden element hides every link inside it.
        if (element->get_display() == litehtml::display_none) continue;
        const char* href = visit.href;
        const char* tag = element->get_tagName();
        // An empty href leads nowhere the view would go (the page itself): no link.
        const char* own = tag && std::strcmp(tag, "a") == 0 ? element->get_attr("href") : nullptr;
        if (own && !*own) own = nullptr;
        if (own) href = own;
        // Elements without children are the words and spaces, so an inline anchor around "two
        // words" yields three boxes. A link broken over two lines is therefore not hit in the
        // empty space beside its words.
        const size_t children = element->get_children_count();
        // An inline anchor is hit on its words; a block anchor anywhere in its box.
        if (href && (children == 0 || (own && element->get_display() != litehtml::display_inline))) {
            const litehtml::position place = element->get_placement();
            if (place.width > 0 && place.height > 0) _links.push_back({place.x, place.y, place.width, place.height, href});
        }
        // Pushed in reverse so that they are popped in document order, which gives `_links` the
        // order that `linkAmong` relies on.
        for (size_t k = children; k-- > 0;) pending.push_back({element->get_child(static_cast<int>(k)), href});
    }
}

const std::vector<HtmlPage::Link>& HtmlPage::links() const {
    return _links;
}

// Takes page pixels as laid out, so a point on the painted image has to be divided by the scale
// and moved by the scroll position first.
std::string HtmlPage::linkAt(int x, int y) const {
    return linkAmong(_links, x, y);
}

// Needs no page, only a list of links. The right and bottom edges do not belong to a box: x = 10
// with width 5 is hit from 10 to 14, so boxes side by side share no pixel. "" means no link, which
// is unambiguous because `collectLinks` leaves out empty targets.
std::string HtmlPage::linkAmong(const std::vector<Link>& links, int x, int y) {
    for (size_t k = links.size(); k-- > 0;) {
        const Link& link = links[k];
        if (x >= link.x && x < link.x + link.width && y >= link.y && y < link.y + link.height) return link.href;
    }
    return "";
}

// Empty when the page names no base address. The reference is to the container's own string, which
// the next `load` clears.
const std::string& HtmlPage::baseHref() const {
    return _container->base;
}

const std::string& HtmlPage::title() const {
    return _container->caption;
}

}  // namespace ui
}  // namespace engine
