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
    case 1: return {2, 3};
    case 2: return {1, 3};
    case 3: return {1, 2};
    case 4: return {2, 5};
    default: return {2, 4};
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
    auto enabled = [&o](int k) { return o.panel(k).enabled; };
    std::string page = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
                       "<HTML>\n"
                       "<HEAD>\n"
                       "<TITLE>" + o.title + "</TITLE>\n"
                       "</HEAD>\n"
                       "<!-- Page Made With Orvel v3 -->\n";
    // A nested frameset in the middle of the outer list gets a "*" slot even
    // when panel 2 is off, so each of its frames keeps a place of its own.
    if (o.layout == Layout::rows) {
        const bool nested = enabled(4) || enabled(5);
        const std::string middle = enabled(2) ? panelSizeText(o, 2) : middleStar(nested);
        page += "<FRAMESET ROWS = \"" + sizeList(panelSizeText(o, 1), middle, panelSizeText(o, 3)) + "\">\n";
        page += frameLine(o, 1);
        if (nested) {
            page += "<FRAMESET COLS = \"" + sizeList(panelSizeText(o, 4), middleStar(enabled(2)), panelSizeText(o, 5)) +
                    "\">\n";
            page += frameLine(o, 4) + frameLine(o, 2) + frameLine(o, 5) + "</FRAMESET>\n";
        } else {
            page += frameLine(o, 2);
        }
        page += frameLine(o, 3);
    } else {
        const bool nested = enabled(1) || enabled(3);
        page += "<FRAMESET COLS = \"" +
                sizeList(panelSizeText(o, 4), middleStar(enabled(2) || nested), panelSizeText(o, 5)) + "\">\n";
        page += frameLine(o, 4);
        if (nested) {
            page += "<FRAMESET ROWS = \"" + sizeList(panelSizeText(o, 1), middleStar(enabled(2)), panelSizeText(o, 3)) +
                    "\">\n";
            page += frameLine(o, 1) + frameLine(o, 2) + frameLine(o, 3) + "</FRAMESET>\n";
        } else {
            page += frameLine(o, 2);
        }
        page += frameLine(o, 5);
    }
    page += "</FRAMESET>\n</HTML>\n";
    return page;
}

}  // namespace frames
