// SPDX-License-Identifier: GPL-3.0-or-later
// Sizes, frame lines and the frameset page text.
#include "frames/FramePage.h"

#include <algorithm>

namespace frames {

namespace {

struct Partners {
    int p;  // takes half the difference
    int q;  // takes the rest
};

// The two other panels of the line k belongs to; panel 2 stands in both lines,
// so a change to it is balanced in the rows line.
Partners partnersOf(int k) {
    switch (k) {
    case 1:
        return {2, 3};
    case 2:
        return {1, 3};
    case 3:
        return {1, 2};
    case 4:
        return {2, 5};
    default:
        return {2, 4};
    }
}

unsigned bit(int k) { return 1u << (k - 1); }

std::string sizeList(const std::string& first, const std::string& middle, const std::string& last) {
    std::string out;
    for (const std::string* s : {&first, &middle, &last}) {
        if (s->empty()) continue;
        if (!out.empty()) out += ',';
        out += *s;
    }
    return out;
}

// The middle slot of a list whose middle place shares the space with its
// neighbours: "*" when anything stands there.
std::string middleStar(bool occupied) { return occupied ? "*" : ""; }

}  // namespace

int panelPercent(const FrameOptions& options, int k) {
    const FramePanel& panel = options.panel(k);
    return panel.enabled && !panel.pixels ? panel.size : -1;
}

unsigned rebalancePercentages(FrameOptions& options, int k) {
    unsigned written = 0;
    int c = panelPercent(options, k);
    if (c > 100) {
        options.panel(k).size = 100;
        written |= bit(k);
        c = 100;
    }
    c = std::max(c, 0);
    const Partners partners = partnersOf(k);
    int d = panelPercent(options, partners.p);
    int e = panelPercent(options, partners.q);
    const int g = 100 - c;
    if (d >= 0 && e >= 0) {
        d = d + (g - d - e) / 2;
        // Between 0 and the space left, so neither panel is given a negative share.
        d = std::clamp(d, 0, g);
        e = g - d;
        options.panel(partners.p).size = d;
        options.panel(partners.q).size = e;
        written |= bit(partners.p) | bit(partners.q);
    } else if (d >= 0) {
        options.panel(partners.p).size = g;
        written |= bit(partners.p);
    } else if (e >= 0) {
        options.panel(partners.q).size = g;
        written |= bit(partners.q);
    }
    return written;
}

std::string panelSizeText(const FrameOptions& options, int k) {
    const FramePanel& panel = options.panel(k);
    if (!panel.enabled) return {};
    if (panel.size == 0) return "*";
    return std::to_string(panel.size) + (panel.pixels ? "" : "%");
}

std::string frameLine(const FrameOptions& options, int k) {
    const FramePanel& panel = options.panel(k);
    if (!panel.enabled) return {};
    return "<FRAME SRC=\"" + options.page(k) + "\"" + " NAME=\"PANEL" + std::to_string(k) + "\"" +
           (panel.scroll ? " SCROLLING=YES " : " SCROLLING=NO ") + (panel.fixed ? "NORESIZE>\n" : ">\n");
}

std::string buildFramePage(const FrameOptions& o) {
    // The outer frameset spans the whole page with the panels at its two ends;
    // the nested one holds the other two and panel 2 in the middle place.
    struct Arrangement {
        const char* outer;
        int outerFirst, outerLast;
        const char* inner;
        int innerFirst, innerLast;
    };
    const Arrangement a =
        o.layout == Layout::rows ? Arrangement{"ROWS", 1, 3, "COLS", 4, 5} : Arrangement{"COLS", 4, 5, "ROWS", 1, 3};
    auto enabled = [&o](int k) { return o.panel(k).enabled; };
    const bool nested = enabled(a.innerFirst) || enabled(a.innerLast);
    // The middle row of the rows layout takes panel 2's own size; a middle place
    // otherwise shares the space. A nested frameset there gets a "*" place even
    // when panel 2 is off, so that each of its frames keeps a place of its own.
    std::string middle = middleStar(enabled(2) || nested);
    if (o.layout == Layout::rows && enabled(2)) middle = panelSizeText(o, 2);

    std::string page = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
                       "<HTML>\n"
                       "<HEAD>\n"
                       "<TITLE>" +
                       o.title +
                       "</TITLE>\n"
                       "</HEAD>\n"
                       "<!-- Page Made With Orvel v3 -->\n";
    page += std::string("<FRAMESET ") + a.outer + " = \"" +
            sizeList(panelSizeText(o, a.outerFirst), middle, panelSizeText(o, a.outerLast)) + "\">\n";
    page += frameLine(o, a.outerFirst);
    if (nested) {
        page += std::string("<FRAMESET ") + a.inner + " = \"" +
                sizeList(panelSizeText(o, a.innerFirst), middleStar(enabled(2)), panelSizeText(o, a.innerLast)) +
                "\">\n";
        page += frameLine(o, a.innerFirst) + frameLine(o, 2) + frameLine(o, a.innerLast) + "</FRAMESET>\n";
    } else {
        page += frameLine(o, 2);
    }
    page += frameLine(o, a.outerLast);
    page += "</FRAMESET>\n</HTML>\n";
    return page;
}

}  // namespace frames
