#pragma once

// Pages made to hurt a web view: deep nesting, huge flat pages, tables that cost time with
// every level or span. Each stays within the view's 2 MiB body limit.

#include <string>
#include <vector>

namespace hostile {

inline std::string repeat(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

inline std::string nested(const std::string& open, const std::string& close, size_t levels,
                          const std::string& inside = "x") {
    return "<html><body>" + repeat(open, levels) + inside + repeat(close, levels) + "</body></html>";
}

struct Page {
    const char* name;
    std::string html;
};

// The pages of the web view's hostile table, by name.
inline std::vector<Page> pages() {
    return {
        {"20,000 nested div", nested("<div>", "</div>", 20000)},
        {"100,000 nested span", repeat("<span>", 100000)},
        {"50,000 nested ul li", repeat("<ul><li>", 50000)},
        {"20 nested tables", nested("<table><tr><td>", "</td></tr></table>", 20)},
        {"colspan table",
         "<table>" + repeat("<tr><td colspan=\"1000\">x</td></tr>", 2200) + "</table>"},
        {"rowspan table",
         "<table>" + repeat("<tr><td rowspan=\"1000\">x</td><td>y</td></tr>", 2200) + "</table>"},
        {"10,000 nested div", nested("<div>", "</div>", 10000)},
        {"260,000 i", "<html><body>" + repeat("<i>a</i>", 260000) + "</body></html>"},
        {"500,000 br", repeat("<br>", 500000)},
        // Misnested formatting tags: the parser opens every closed <b> again in each paragraph.
        {"reopened formatting",
         [] {
             std::string html = "<p>";
             for (int i = 0; i < 1500; ++i) html += "<b id=" + std::to_string(i) + ">";
             return html + repeat("</p><p>x", 150000);
         }()},
    };
}

}  // namespace hostile
