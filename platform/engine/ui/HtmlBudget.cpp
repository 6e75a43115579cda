#include "engine/ui/HtmlBudget.h"

#include <gumbo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine {
namespace ui {

namespace {

// The raw scan may count more than the parser makes (it does not know every rule that closes
// an element), so its limits are looser than the budget; they only have to keep the parser's
// own time and memory in bounds before its tree is measured exactly.
constexpr size_t kScanElementFactor = 2;
constexpr int kScanDepthFactor = 4;
// Start and end tags together: each costs the parser a little even when it makes nothing.
constexpr size_t kScanTagFactor = 4;

using Names = std::unordered_set<std::string_view>;

const Names& voidElements() {
    static const Names names{"area", "base", "basefont", "bgsound", "br",    "col",   "embed",
                             "frame", "hr", "image",    "img",     "input", "keygen", "link",
                             "meta",  "param", "source", "track",  "wbr"};
    return names;
}
// Formatting elements: the parser keeps a list of them and opens them again (clones) when a
// later tag or text finds them closed by something else, so one misnested <b> can make many.
const Names& formattingElements() {
    static const Names names{"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong",
                             "tt", "u"};
    return names;
}
// Elements that put a marker on that list: the formatting elements before it stay outside.
const Names& markerElements() {
    static const Names names{"applet", "object", "marquee", "template", "td", "th", "caption"};
    return names;
}
// Start tags that close an open <p> and open no formatting element again.
const Names& blockElements() {
    static const Names names{"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir",
                             "div", "dl", "fieldset", "figcaption", "figure", "footer", "header", "hgroup",
                             "main", "menu", "nav", "ol", "p", "section", "summary", "ul", "h1", "h2", "h3",
                             "h4", "h5", "h6", "pre", "listing", "form", "hr", "xmp", "plaintext"};
    return names;
}
// Other start tags that open no formatting element again.
const Names& quietElements() {
    static const Names names{"html", "head", "body", "li", "dd", "dt", "table", "tbody", "thead", "tfoot", "tr",
                             "td", "th", "caption", "colgroup", "col", "base", "link", "meta", "style",
                             "script", "title", "frameset", "frame", "option", "optgroup", "select"};
    return names;
}
// Elements whose text is not markup: it runs to the matching end tag.
const Names& rawTextElements() {
    static const Names names{"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes",
                             "plaintext"};
    return names;
}
// Where a search for an element to close implicitly stops.
const Names& scopeBoundaries() {
    static const Names names{"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template",
                             "button"};
    return names;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char lowerChar(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// An entry of the parser's list of formatting elements, as far as the scan follows it.
struct Formatting {
    std::string name;
    std::string attributes;  // the raw attribute text: three equal ones at most stay listed
    bool open = true;
    bool marker = false;
};

// The scan's picture of the open elements and of the formatting list.
class RawScan {
public:
    RawScan(const std::string& html, const HtmlBudget& budget) : _html(html), _budget(budget) {}

    HtmlMeasure run() {
        HtmlMeasure m;
        size_t i = 0;
        const size_t n = _html.size();
        while (i < n && !_over) {
            if (_html[i] != '<') {
                const size_t end = std::min(n, _html.find('<', i));
                text(i, end);
                i = end;
                continue;
            }
            if (i + 1 >= n) break;
            const char next = _html[i + 1];
            if (next == '!') {
                if (_html.compare(i, 4, "<!--") == 0) {
                    const size_t close = _html.find("-->", i + 4);
                    addNodes(1);
                    i = close == std::string::npos ? n : close + 3;
                } else {
                    const size_t close = _html.find('>', i);
                    i = close == std::string::npos ? n : close + 1;
                }
            } else if (next == '?') {
                const size_t close = _html.find('>', i);
                addNodes(1);
                i = close == std::string::npos ? n : close + 1;
            } else if (next == '/' && i + 2 < n && isLetter(_html[i + 2])) {
                size_t j = i + 2;
                const std::string name = readName(j);
                i = skipTag(j);
                endTag(name);
            } else if (isLetter(next)) {
                size_t j = i + 1;
                const std::string name = readName(j);
                const size_t attributesStart = j;
                i = skipTag(j);
                startTag(name, _html.substr(attributesStart, i - attributesStart));
                if (rawTextElements().count(name)) i = skipRawText(name, i);
            } else {
                text(i, i + 1);
                ++i;
            }
        }
        m.elements = _nodes;
        m.depth = _deepest;
        m.styleBytes = _styleBytes;
        m.withinBudget = !_over;
        m.reason = _reason;
        return m;
    }

private:
    std::string readName(size_t& j) const {
        std::string name;
        while (j < _html.size() && !isSpace(_html[j]) && _html[j] != '/' && _html[j] != '>') {
            if (name.size() < 32) name += lowerChar(_html[j]);
            ++j;
        }
        return name;
    }
    // Past the tag's closing '>' (quoted attribute values may hold one).
    size_t skipTag(size_t j) const {
        char quote = 0;
        while (j < _html.size()) {
            const char c = _html[j];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                // Only a quote that starts a value opens one.
                if (j > 0 && (_html[j - 1] == '=' || isSpace(_html[j - 1]))) quote = c;
            } else if (c == '>') {
                return j + 1;
            }
            ++j;
        }
        return j;
    }
    size_t skipRawText(const std::string& name, size_t from) {
        const size_t n = _html.size();
        size_t j = from;
        while (j < n) {
            const size_t lt = _html.find("</", j);
            if (lt == std::string::npos) {
                j = n;
                break;
            }
            size_t k = lt + 2;
            if (readName(k) == name) {
                if (name == "style") _styleBytes += lt - from;
                if (j > from || lt > from) addNodes(1);
                pop(name);
                return skipTag(k);
            }
            j = lt + 2;
        }
        if (name == "style") _styleBytes += n - from;
        addNodes(1);
        limit();
        return n;
    }

    void addNodes(size_t count) {
        _nodes += count;
        limit();
    }
    void limit() {
        if (_over) return;
        if (_nodes > _budget.maxElements * kScanElementFactor) {
            fail("more elements than a page may have");
        } else if (_tags > _budget.maxElements * kScanTagFactor) {
            fail("more tags than a page may have");
        } else if (_deepest > _budget.maxDepth * kScanDepthFactor) {
            fail("elements nested deeper than a page may nest them");
        } else if (_styleBytes > _budget.maxStyleBytes) {
            fail("more style rules than a page may have");
        }
    }
    void fail(const char* reason) {
        _over = true;
        _reason = reason;
    }

    void push(const std::string& name) {
        _open.push_back(name);
        _deepest = std::max(_deepest, static_cast<int>(_open.size()));
    }
    // Pops up to and including the nearest open `name`; false (nothing popped) when there is none.
    bool pop(const std::string& name) {
        for (size_t k = _open.size(); k-- > 0;) {
            if (_open[k] == name) {
                for (size_t p = k; p < _open.size(); ++p) closeFormatting(_open[p]);
                _open.resize(k);
                return true;
            }
        }
        return false;
    }
    // Closes the nearest open `name` when nothing that bounds a scope lies between.
    void closeInScope(const std::string& name, const Names& alsoStops) {
        for (size_t k = _open.size(); k-- > 0;) {
            if (_open[k] == name) {
                pop(name);
                return;
            }
            if (scopeBoundaries().count(_open[k]) || alsoStops.count(_open[k])) return;
        }
    }
    // A formatting element that leaves the open elements stays on the list, closed.
    void closeFormatting(const std::string& name) {
        if (!formattingElements().count(name)) return;
        for (size_t k = _list.size(); k-- > 0;) {
            if (_list[k].marker) return;
            if (_list[k].open && _list[k].name == name) {
                _list[k].open = false;
                return;
            }
        }
    }
    // The parser opens every closed entry after the last marker again, one element each.
    void reopenFormatting() {
        size_t from = _list.size();
        while (from > 0 && !_list[from - 1].marker) --from;
        for (size_t k = from; k < _list.size(); ++k) {
            if (_list[k].open) continue;
            _list[k].open = true;
            addNodes(1);
            push(_list[k].name);
        }
    }
    void clearToMarker() {
        while (!_list.empty()) {
            const bool marker = _list.back().marker;
            _list.pop_back();
            if (marker) break;
        }
    }

    void text(size_t from, size_t to) {
        bool words = false;
        for (size_t k = from; k < to && !words; ++k) words = !isSpace(_html[k]);
        if (!words) return;
        reopenFormatting();
        addNodes(1);
    }

    void startTag(const std::string& name, const std::string& attributes) {
        ++_tags;
        if (attributes.find("style") != std::string::npos) _styleBytes += attributes.size();
        static const Names kNone;
        static const Names kListStops{"ul", "ol"};
        static const Names kDefinitionStops{"dl"};
        static const Names kRowStops{"tbody", "thead", "tfoot"};
        static const Names kCellStops{"tr"};
        if (blockElements().count(name)) closeInScope("p", kNone);
        if (name == "li") closeInScope("li", kListStops);
        if (name == "dd" || name == "dt") {
            closeInScope("dd", kDefinitionStops);
            closeInScope("dt", kDefinitionStops);
        }
        if (name == "option") closeInScope("option", kNone);
        if (name == "tr") closeInScope("tr", kRowStops);
        if (name == "td" || name == "th") {
            closeInScope("td", kCellStops);
            closeInScope("th", kCellStops);
        }
        if (name == "tbody" || name == "thead" || name == "tfoot") {
            closeInScope("tbody", kNone);
            closeInScope("thead", kNone);
            closeInScope("tfoot", kNone);
        }
        const bool formatting = formattingElements().count(name) != 0;
        if (!blockElements().count(name) && !quietElements().count(name)) reopenFormatting();
        // A row or cell without its table parts gets them from the parser: count them too.
        addNodes(name == "td" || name == "th" ? 3 : (name == "tr" ? 2 : 1));
        if (voidElements().count(name)) return;
        push(name);
        if (formatting) {
            // Three equal entries after the last marker at most: the earliest goes.
            int equal = 0;
            size_t earliest = _list.size();
            for (size_t k = _list.size(); k-- > 0 && !_list[k].marker;) {
                if (_list[k].name == name && _list[k].attributes == attributes) {
                    ++equal;
                    earliest = k;
                }
            }
            if (equal >= 3) _list.erase(_list.begin() + static_cast<long>(earliest));
            _list.push_back(Formatting{name, attributes, true, false});
        } else if (markerElements().count(name)) {
            _list.push_back(Formatting{"", "", true, true});
        }
    }

    void endTag(const std::string& name) {
        ++_tags;
        limit();
        if (formattingElements().count(name)) {
            // Off the list (the last entry of that name after the last marker) and closed.
            for (size_t k = _list.size(); k-- > 0 && !_list[k].marker;) {
                if (_list[k].name == name) {
                    _list.erase(_list.begin() + static_cast<long>(k));
                    break;
                }
            }
            pop(name);
            return;
        }
        if (pop(name) && markerElements().count(name)) clearToMarker();
    }

    const std::string& _html;
    const HtmlBudget& _budget;
    std::vector<std::string> _open;
    std::vector<Formatting> _list;
    size_t _nodes = 0;
    size_t _tags = 0;
    size_t _styleBytes = 0;
    int _deepest = 0;
    bool _over = false;
    std::string _reason;
};

// Elements litehtml makes of one text node: a word is one, each white-space character one,
// and each CJK ideograph one.
size_t textPieces(const char* text, size_t length) {
    size_t pieces = 0;
    bool inWord = false;
    size_t i = 0;
    while (i < length) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isSpace(static_cast<char>(c))) {
            ++pieces;
            inWord = false;
            ++i;
            continue;
        }
        // U+4E00 to U+9FCC are three-byte sequences E4 B8 80 .. E9 BF 8C.
        if (c >= 0xE4 && c <= 0xE9 && i + 2 < length) {
            ++pieces;
            inWord = false;
            i += 3;
            continue;
        }
        if (!inWord) ++pieces;
        inWord = true;
        ++i;
    }
    return pieces;
}

unsigned long spanOf(const GumboElement& element, const char* name) {
    const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, name);
    if (!attribute || !attribute->value) return 1;
    unsigned long value = 0;
    for (const char* p = attribute->value; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + static_cast<unsigned long>(*p - '0');
        if (value > 100000000ul) break;
    }
    return std::max(1ul, value);
}

// The grid litehtml allocates for one table: rows × columns, spans included. A cell that
// spans rows takes its columns in every row it covers, so those columns are added to the
// widest row as a bound.
size_t tableGrid(const GumboNode* table) {
    unsigned long rows = 0;
    unsigned long widest = 0;
    unsigned long spannedColumns = 0;
    unsigned long tallest = 0;
    std::vector<const GumboNode*> pending{table};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        const GumboVector& children = node->v.element.children;
        for (unsigned k = 0; k < children.length; ++k) {
            const auto* child = static_cast<const GumboNode*>(children.data[k]);
            if (child->type != GUMBO_NODE_ELEMENT) continue;
            const GumboTag tag = child->v.element.tag;
            if (tag == GUMBO_TAG_THEAD || tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_TFOOT) {
                pending.push_back(child);
            } else if (tag == GUMBO_TAG_TR) {
                unsigned long columns = 0;
                const GumboVector& cells = child->v.element.children;
                for (unsigned c = 0; c < cells.length; ++c) {
                    const auto* cell = static_cast<const GumboNode*>(cells.data[c]);
                    if (cell->type != GUMBO_NODE_ELEMENT ||
                        (cell->v.element.tag != GUMBO_TAG_TD && cell->v.element.tag != GUMBO_TAG_TH))
                        continue;
                    const unsigned long colspan = spanOf(cell->v.element, "colspan");
                    const unsigned long rowspan = spanOf(cell->v.element, "rowspan");
                    columns = std::min(columns + colspan, 200000000ul);
                    if (rowspan > 1) {
                        spannedColumns = std::min(spannedColumns + colspan, 200000000ul);
                        tallest = std::max(tallest, rows + rowspan);
                    }
                }
                widest = std::max(widest, columns);
                ++rows;
            }
        }
    }
    const unsigned long height = std::max(rows, tallest);
    const unsigned long width = std::min(widest + spannedColumns, 400000000ul);
    const double cells = static_cast<double>(height) * static_cast<double>(width);
    return cells > 1e15 ? static_cast<size_t>(1e15) : static_cast<size_t>(cells);
}

// Counts the parser's tree as litehtml builds it, depth first with a stack of its own.
void measureTree(const GumboNode* root, const HtmlBudget& budget, HtmlMeasure& m) {
    struct Visit {
        const GumboNode* node;
        int depth;
        int tables;
    };
    std::vector<Visit> pending{{root, 0, 0}};
    auto fail = [&m](const char* reason) {
        if (m.withinBudget) m.reason = reason;
        m.withinBudget = false;
    };
    while (!pending.empty() && m.withinBudget) {
        const Visit visit = pending.back();
        pending.pop_back();
        const GumboNode* node = visit.node;
        switch (node->type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA:
                m.elements += textPieces(node->v.text.text, std::strlen(node->v.text.text));
                break;
            case GUMBO_NODE_COMMENT:
                m.elements += 1;
                break;
            case GUMBO_NODE_DOCUMENT:
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE: {
                int depth = visit.depth;
                int tables = visit.tables;
                const GumboVector* children = nullptr;
                if (node->type == GUMBO_NODE_DOCUMENT) {
                    children = &node->v.document.children;
                } else {
                    const GumboElement& element = node->v.element;
                    children = &element.children;
                    m.elements += 1;
                    depth += 1;
                    m.depth = std::max(m.depth, depth);
                    if (element.tag == GUMBO_TAG_TABLE) {
                        tables += 1;
                        m.tableNesting = std::max(m.tableNesting, tables);
                        m.tableCells += tableGrid(node);
                    }
                    if (element.tag == GUMBO_TAG_STYLE) {
                        for (unsigned k = 0; k < element.children.length; ++k) {
                            const auto* child = static_cast<const GumboNode*>(element.children.data[k]);
                            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE)
                                m.styleBytes += std::strlen(child->v.text.text);
                        }
                    }
                    if (const GumboAttribute* style = gumbo_get_attribute(&element.attributes, "style"))
                        m.styleBytes += std::strlen(style->value);
                }
                for (unsigned k = children->length; k-- > 0;)
                    pending.push_back({static_cast<const GumboNode*>(children->data[k]), depth, tables});
                break;
            }
        }
        if (m.elements > budget.maxElements) fail("more elements than a page may have");
        if (m.depth > budget.maxDepth) fail("elements nested deeper than a page may nest them");
        if (m.tableNesting > budget.maxTableNesting) fail("tables nested deeper than a page may nest them");
        if (m.tableCells > budget.maxTableCells) fail("larger tables than a page may have");
        if (m.styleBytes > budget.maxStyleBytes) fail("more style rules than a page may have");
    }
}

}  // namespace

HtmlMeasure measureHtml(const std::string& html, const HtmlBudget& budget) {
    HtmlMeasure scan = RawScan(html, budget).run();
    if (!scan.withinBudget) return scan;

    HtmlMeasure m;
    m.withinBudget = true;
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;  // the tree is the same; the parser keeps no list of complaints
    // Up to the first NUL, as litehtml hands the markup to the parser.
    GumboOutput* output = gumbo_parse_with_options(&options, html.c_str(), std::strlen(html.c_str()));
    if (!output) {
        m.withinBudget = false;
        m.reason = "the markup could not be parsed";
        return m;
    }
    measureTree(output->document, budget, m);
    gumbo_destroy_output(&options, output);
    return m;
}

}  // namespace ui
}  // namespace engine
