// SPDX-License-Identifier: GPL-3.0-or-later
// Colouring benchmarks: throughput of our container lexer against the control's
// own HTML lexer, the bare state machine, and how much is styled per keystroke.
//
//   orvel_colouring_bench --large PAGE_50M --small PAGE_1M [--single PAGE_50M_1252]
//                         [--oneline PAGE_IN_ONE_LINE] [--runs N] [--keys N]
//                         [--results FILE]
//
// With --single (the large page written in windows-1252), the figures of that
// page shown in its single-byte set beside those of the UTF-8 page, measured
// taking turns.
// Prints a table; with --results also writes "key value" lines for bench/run.sh.
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/Charsets.h"
#include "documents/Document.h"
#include "documents/EditorFile.h"
#include "editor/AccessibleText.h"
#include "editor/Colouring.h"
#include "editor/Editor.h"
#include "editor/EditorAccessible.h"
#include "editor/EditorSetup.h"
#include "editor/HtmlStyler.h"
#include "framework/IdleStep.h"
#include "framework/Settings.h"
#include "typing/TypingAidsEditor.h"

namespace {

using Sci = QsciScintillaBase;
using documents::Document;
using editor::EditorControl;
using framework::Settings;
using framework::TypingAidSettings;
using Clock = std::chrono::steady_clock;

constexpr double MiB = 1024.0 * 1024.0;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Works on a copy, which must not be empty. An even count gives the mean of the two middle values:
// 1, 2, 3 and 10 give 2.5.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Figures gathered by note and written by main at the very end, in the order of their keys. Noting
// a key again replaces its value.
std::map<std::string, std::string> results;
void note(const std::string& key, double value) {
    char buf[64];
    // Keeps six significant digits, so 123.456789 is stored as 123.457.
    std::snprintf(buf, sizeof buf, "%.6g", value);
    results[key] = buf;
}

// Ends the program with 1. The results file is written only after all the measurements, so a
// failed run adds nothing to it.
void fail(const char* what) {
    std::fprintf(stderr, "colouring_bench: %s\n", what);
    std::exit(1);
}

long lengthOf(const QsciScintillaBase& c) { return static_cast<long>(c.SendScintilla(Sci::SCI_GETLENGTH)); }
// The position up to which the control counts its text as styled. When it equals the length, the
// whole document has been coloured.
long endStyled(const QsciScintillaBase& c) { return static_cast<long>(c.SendScintilla(Sci::SCI_GETENDSTYLED)); }

// Forgets all colouring: every byte back to style 0 and the end of styled text at 0.
void resetStyling(QsciScintillaBase& c) {
    // Clearing writes style 0 over the whole text, which leaves it counted as styled up to its
    // end. The second message moves that mark back to 0; without it the control would see nothing
    // left to colour and the timing would be of no work.
    c.SendScintilla(Sci::SCI_CLEARDOCUMENTSTYLE);
    c.SendScintilla(Sci::SCI_STARTSTYLING, 0UL, 0L);
    if (endStyled(c) != 0) fail("styling did not reset to 0");
}

// Seconds for SCI_COLOURISE(0, -1) from an unstyled document to a fully styled one.
double timeColourise(QsciScintillaBase& c) {
    // The reset is done before the clock starts, so only the colouring is measured.
    resetStyling(c);
    const auto t0 = Clock::now();
    c.SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
    const auto t1 = Clock::now();
    // A lexer that stopped early would look fast, so a time counts only if the styling reached the
    // end.
    if (endStyled(c) != lengthOf(c)) fail("SCI_COLOURISE did not style the whole document");
    return seconds(t0, t1);
}

// The keywords a configured HTML lexer gets (elements and attributes of HTML 4),
// so that the control's lexer does the lookups it does in real use.
const char* const htmlKeywords =
    "a abbr acronym address applet area b base basefont bdo big blockquote body br button caption center "
    "cite code col colgroup dd del dfn dir div dl dt em fieldset font form frame frameset h1 h2 h3 h4 h5 h6 "
    "head hr html i iframe img input ins isindex kbd label legend li link map menu meta noframes noscript "
    "object ol optgroup option p param pre q s samp script select small span strike strong style sub sup "
    "table tbody td textarea tfoot th thead title tr tt u ul var xmp "
    "abbr accept-charset accept accesskey action align alink alt archive axis background bgcolor border "
    "cellpadding cellspacing char charoff charset checked cite class classid clear codebase codetype color "
    "cols colspan compact content coords data datetime declare defer dir disabled enctype face for frame "
    "frameborder headers height href hreflang hspace http-equiv id ismap label lang language link longdesc "
    "marginwidth marginheight maxlength media method multiple name nohref noresize noshade nowrap object "
    "onblur onchange onclick ondblclick onfocus onkeydown onkeypress onkeyup onload onmousedown onmousemove "
    "onmouseover onmouseout onmouseup onreset onselect onsubmit onunload profile prompt readonly rel rev "
    "rows rowspan rules scheme scope selected shape size span src standby start style summary tabindex "
    "target text title type usemap valign value valuetype version vlink vspace width";

// ---------------------------------------------------------------- throughput

// A page as the editor opens one: a document, set up and coloured, with a control of its own.
std::unique_ptr<documents::Document> pageDocument(framework::IdleStep* idle = nullptr) {
    documents::Document::Setup s;
    s.fileName = "page.htm";
    s.kind = documents::DocumentKind::Html;
    return std::make_unique<documents::Document>(std::move(s), framework::EditorSettings{}, idle);
}

editor::Colouring& colouringOf(editor::EditorControl& ed) { return *ed.findChild<editor::Colouring*>(); }

void throughput(const std::string& path, int runs) {
    const std::unique_ptr<documents::Document> page = pageDocument();
    editor::EditorControl& ours = page->control();
    const auto loadStart = Clock::now();
    if (documents::readEditorFile(*page, path) != documents::ReadResult::Loaded) fail("cannot read the large page");
    const double loadSeconds = seconds(loadStart, Clock::now());
    const long length = lengthOf(ours);
    const std::string text(ours.textView());
    const double mib = static_cast<double>(length) / MiB;

    // The control's own lexer on the same text, configured as an HTML editor would.
    QsciScintillaBase builtin;
    builtin.SendScintilla(Sci::SCI_SETCODEPAGE, static_cast<unsigned long>(Sci::SC_CP_UTF8));
    builtin.SendScintilla(Sci::SCI_SETLEXERLANGUAGE, 0UL, "hypertext");
    if (builtin.SendScintilla(Sci::SCI_GETLEXER) != Sci::SCLEX_HTML) fail("the control has no HTML lexer");
    builtin.SendScintilla(Sci::SCI_SETKEYWORDS, 0UL, htmlKeywords);
    builtin.SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0UL);
    builtin.SendScintilla(Sci::SCI_ALLOCATE, static_cast<unsigned long>(length + 1));
    const auto appendStart = Clock::now();
    builtin.SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(length), text.data());
    const double appendSeconds = seconds(appendStart, Clock::now());
    if (lengthOf(builtin) != length) fail("the second control did not take the whole text");

    // The same lexer without keywords: less work per tag, its best case.
    QsciScintillaBase noKeywords;
    noKeywords.SendScintilla(Sci::SCI_SETCODEPAGE, static_cast<unsigned long>(Sci::SC_CP_UTF8));
    noKeywords.SendScintilla(Sci::SCI_SETLEXERLANGUAGE, 0UL, "hypertext");
    noKeywords.SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0UL);
    noKeywords.SendScintilla(Sci::SCI_ALLOCATE, static_cast<unsigned long>(length + 1));
    noKeywords.SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(length), text.data());

    std::vector<double> tOurs, tBuiltin, tNoKeywords, tMachine;
    std::vector<unsigned char> reference(text.size());
    for (int r = 0; r < runs; ++r) {
        // Interleaved so that a slow moment of the machine hits every contender alike.
        tOurs.push_back(timeColourise(ours));
        tBuiltin.push_back(timeColourise(builtin));
        tNoKeywords.push_back(timeColourise(noKeywords));
        const auto t0 = Clock::now();
        editor::htmlstyle::styleRange(text.data(), text.size(), editor::htmlstyle::Plain, reference.data());
        tMachine.push_back(seconds(t0, Clock::now()));
    }

    // Our control must hold exactly what the state machine gives, everywhere we look.
    long checked = 0;
    for (long pos = 0; pos < length; pos += 997, ++checked) {
        const int style = static_cast<int>(ours.SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)));
        if (style != reference[static_cast<std::size_t>(pos)])
            fail("our control's styles differ from the state machine");
    }
    // And the control's lexer must really have coloured something.
    long builtinStyled = 0;
    for (long pos = 0; pos < length; pos += 997)
        if (builtin.SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)) != 0) ++builtinStyled;
    if (builtinStyled == 0) fail("the control's HTML lexer styled nothing");

    const double rateOurs = mib / median(tOurs), rateBuiltin = mib / median(tBuiltin),
                 rateNoKeywords = mib / median(tNoKeywords), rateMachine = mib / median(tMachine);
    std::printf("\nColouring throughput: %.1f MiB page, SCI_COLOURISE(0,-1) from unstyled, median of %d runs\n", mib,
                runs);
    std::printf("  %-46s %10s %10s\n", "", "MiB/s", "median s");
    std::printf("  %-46s %10.1f %10.4f\n", "ours (container lexer via SCN_STYLENEEDED)", rateOurs, median(tOurs));
    std::printf("  %-46s %10.1f %10.4f\n", "control's HTML lexer, HTML keywords set", rateBuiltin, median(tBuiltin));
    std::printf("  %-46s %10.1f %10.4f\n", "control's HTML lexer, no keywords", rateNoKeywords, median(tNoKeywords));
    std::printf("  %-46s %10.1f %10.4f\n", "bare state machine (htmlstyle::styleRange)", rateMachine, median(tMachine));
    std::printf("  ratio ours / control's lexer: %.2fx with keywords, %.2fx without\n", rateOurs / rateBuiltin,
                rateOurs / rateNoKeywords);
    std::printf("  (styles checked against the state machine at %ld positions)\n", checked);
    std::printf("  loading the page: documents::readEditorFile %.3f s; the same text in one SCI_APPENDTEXT %.3f s\n",
                loadSeconds, appendSeconds);
    note("colour.ours_mibs", rateOurs);
    note("colour.builtin_mibs", rateBuiltin);
    note("colour.builtin_nokw_mibs", rateNoKeywords);
    note("colour.machine_mibs", rateMachine);
    note("colour.ratio", rateOurs / rateBuiltin);
    note("colour.ratio_nokw", rateOurs / rateNoKeywords);
    note("load.large_readfile_s", loadSeconds);
    note("load.large_oneappend_s", appendSeconds);
}

// ---------------------------------------------------------------- per keystroke

// A screen reader's part: after every caret move it asks where the caret is
// and for the line there, through the editor's accessible text interface, as
// the accessibility bridge does for it; inserted text arrives with its event.
long readerQueries = 0;
void screenReader(QAccessibleEvent* e) {
    // Other events, such as inserted text, already carry what a reader needs and lead to no query
    // here.
    if (e->type() != QAccessible::TextCaretMoved) return;
    QAccessibleInterface* acc = QAccessible::queryAccessibleInterface(e->object());
    QAccessibleTextInterface* t = acc ? acc->textInterface() : nullptr;
    if (!t) return;
    int start = 0, end = 0;
    const int caret = t->cursorPosition();
    // Only a line with text counts as answered. A missing interface or an empty line leaves the
    // count alone, so the check in incremental notices when the answers stop coming.
    if (!t->textAtOffset(caret, QAccessible::LineBoundary, &start, &end).isEmpty()) ++readerQueries;
}

struct KeystrokeFigures {
    double bytesMean = 0;
    long bytesMax = 0;
    long bytesMin = 0;
    long requests = 0;  // style-needed requests per keystroke (the last one)
    long firstStyledLine = 0, lastStyledLine = 0;
    long line10 = 0;    // bytes of line 10 with its line end
    long onScreen = 0;  // bytes of the lines drawn (partly drawn ones included)
    long linesOnScreen = 0;
    double msMedian = 0;         // key event to repainted control, on line 10
    double msEndMedian = 0;      // the same on the last line of the page
    long bytesEndMax = 0;        // bytes styled per key press on the last line
    double msEndLeftMedian = 0;  // Left arrow on the last line
    double loadSeconds = 0;      // documents::readEditorFile
};

// Events can post further events, hence several rounds of at most 20 ms each. The grab makes the
// control paint, and with that style what it shows; the last call handles whatever the painting
// has posted.
void settle(QWidget& w) {
    for (int i = 0; i < 5; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    (void)w.grab();
    QApplication::processEvents();
}

// Counts what the colouring styles, through its own figures, and the control's
// requests for styles.
struct StyleCounter {
    editor::Colouring* colouring = nullptr;
    long requests = 0;
    // Called before each key press, so the figures read afterwards belong to that press alone.
    void reset() {
        colouring->resetFigures();
        requests = 0;
    }
    long bytes() const { return static_cast<long>(colouring->figures().bytesStyled); }
};

void connectCounted(editor::EditorControl& ed, StyleCounter& n) {
    n.colouring = &colouringOf(ed);
    QObject::connect(&ed, &Sci::SCN_STYLENEEDED, &ed, [&n](long) { ++n.requests; });
}

struct Typed {
    std::vector<double> ms;
    std::vector<long> bytes;
};

// Presses `key` `keys` times where the caret is, each press followed by a repaint.
// "x" must insert one character; other keys must leave the text alone.
Typed pressKeys(editor::EditorControl& ed, StyleCounter& n, int keys, long expectedLine, Qt::Key key = Qt::Key_X) {
    Typed t;
    const QString text = key == Qt::Key_X ? QStringLiteral("x") : QString();
    const long delta = key == Qt::Key_X ? 1 : 0;
    for (int k = 0; k < keys; ++k) {
        n.reset();
        const long before = lengthOf(ed);
        const auto t0 = Clock::now();
        // A real key press through the control's own key handling.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(&ed, &press);
        QApplication::sendEvent(&ed, &release);
        QApplication::processEvents();
        (void)ed.grab();  // paints the control now, as the screen would
        QApplication::processEvents();
        t.ms.push_back(seconds(t0, Clock::now()) * 1000.0);
        if (lengthOf(ed) != before + delta) fail("a key press changed the text unexpectedly");
        if (ed.send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(ed.send(Sci::SCI_GETCURRENTPOS))) !=
            expectedLine)
            fail("the caret left its line");
        t.bytes.push_back(n.bytes());
    }
    return t;
}

KeystrokeFigures keystrokes(const std::string& path, int keys, bool reader = false) {
    if (reader) {
        // Assistive technology is already there when the editor is made.
        editor::followAssistiveTechnology();
        editor::setAccessibilityEventSink(screenReader);
        QAccessible::setActive(true);
    }
    const std::unique_ptr<documents::Document> page = pageDocument();
    editor::EditorControl& ed = page->control();
    StyleCounter n;
    connectCounted(ed, n);

    KeystrokeFigures f;
    const auto t0 = Clock::now();
    if (documents::readEditorFile(*page, path) != documents::ReadResult::Loaded) fail("cannot read a page");
    f.loadSeconds = seconds(t0, Clock::now());
    ed.resize(1000, 800);
    ed.show();
    settle(ed);
    ed.send(Sci::SCI_COLOURISE, 0, -1);
    if (endStyled(ed) != lengthOf(ed)) fail("the page was not fully styled");
    ed.setFocus();
    ed.send(Sci::SCI_GOTOLINE, 10);
    settle(ed);

    const Typed t = pressKeys(ed, n, keys, 10);
    f.requests = n.requests;
    const editor::Colouring::Figures& fig = n.colouring->figures();
    f.firstStyledLine = ed.send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(std::max(fig.firstStyled, 0L)));
    f.lastStyledLine = ed.send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(std::max(fig.styledTo - 1, 0L)));
    f.bytesMax = *std::max_element(t.bytes.begin(), t.bytes.end());
    f.bytesMin = *std::min_element(t.bytes.begin(), t.bytes.end());
    double sum = 0;
    for (long b : t.bytes) sum += static_cast<double>(b);
    f.bytesMean = sum / static_cast<double>(t.bytes.size());
    f.msMedian = median(t.ms);

    // What the screen holds: every line at least partly inside the viewport.
    const long first = ed.send(Sci::SCI_GETFIRSTVISIBLELINE);
    const long lineHeight = std::max(1L, ed.send(Sci::SCI_TEXTHEIGHT, 0));
    const long height = ed.viewport()->height();
    f.linesOnScreen = (height + lineHeight - 1) / lineHeight;
    const long lines = ed.send(Sci::SCI_GETLINECOUNT);
    const long lastShown = std::min(first + f.linesOnScreen, lines);
    const long screenEnd =
        lastShown == lines ? lengthOf(ed) : ed.send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(lastShown));
    f.onScreen = screenEnd - ed.send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
    f.line10 = ed.send(Sci::SCI_LINELENGTH, 10);

    // The same typing at the end of the page (the last line holding text).
    ed.send(Sci::SCI_DOCUMENTEND);
    ed.send(Sci::SCI_LINEUP);
    ed.send(Sci::SCI_LINEEND);
    settle(ed);
    const long caret = ed.send(Sci::SCI_GETCURRENTPOS);
    const long endLine = ed.send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
    const int endKeys = std::max(3, keys / 4);
    const Typed e = pressKeys(ed, n, endKeys, endLine);
    f.msEndMedian = median(e.ms);
    f.bytesEndMax = *std::max_element(e.bytes.begin(), e.bytes.end());
    // Moving the caret there, without changing the text.
    f.msEndLeftMedian = median(pressKeys(ed, n, endKeys, endLine, Qt::Key_Left).ms);
    ed.hide();
    if (reader) {
        QAccessible::setActive(false);
        editor::setAccessibilityEventSink(nullptr);
    }
    return f;
}

void incremental(const std::string& small, const std::string& large, int keys) {
    const KeystrokeFigures a = keystrokes(small, keys);
    const KeystrokeFigures b = keystrokes(large, keys);
    std::printf("\nIncremental colouring: shown control 1000 x 800, page fully styled, %d key presses on line 10\n",
                keys);
    std::printf("  %-46s %12s %12s\n", "", "1 MiB page", "50 MiB page");
    std::printf("  %-46s %12.0f %12.0f\n", "bytes styled per key press (mean)", a.bytesMean, b.bytesMean);
    std::printf("  %-46s %5ld..%-6ld %5ld..%-6ld\n", "bytes styled per key press (min..max)", a.bytesMin, a.bytesMax,
                b.bytesMin, b.bytesMax);
    std::printf("  %-46s %12ld %12ld\n", "style-needed requests per key press", a.requests, b.requests);
    std::printf("  %-46s %5ld..%-6ld %5ld..%-6ld\n", "lines styled", a.firstStyledLine, a.lastStyledLine,
                b.firstStyledLine, b.lastStyledLine);
    std::printf("  %-46s %12ld %12ld\n", "lines on screen (partly shown included)", a.linesOnScreen, b.linesOnScreen);
    std::printf("  %-46s %12ld %12ld\n", "bytes on screen", a.onScreen, b.onScreen);
    std::printf("  %-46s %12ld %12ld\n", "bytes of line 10", a.line10, b.line10);
    std::printf("  %-46s %12ld %12ld\n", "limit: line 10 + bytes on screen", a.line10 + a.onScreen,
                b.line10 + b.onScreen);
    std::printf("  %-46s %12.3f %12.3f\n", "key press to repainted control, median ms", a.msMedian, b.msMedian);
    std::printf("  %-46s %12.3f %12.3f\n", "the same on the last line, median ms", a.msEndMedian, b.msEndMedian);
    std::printf("  %-46s %12ld %12ld\n", "bytes styled per key press on the last line", a.bytesEndMax, b.bytesEndMax);
    std::printf("  %-46s %12.3f %12.3f\n", "Left arrow on the last line, median ms", a.msEndLeftMedian,
                b.msEndLeftMedian);
    std::printf("  %-46s %12.3f %12.3f\n", "documents::readEditorFile, s", a.loadSeconds, b.loadSeconds);
    note("keys.small_bytes_max", static_cast<double>(a.bytesMax));
    note("keys.large_bytes_max", static_cast<double>(b.bytesMax));
    note("keys.small_bytes_mean", a.bytesMean);
    note("keys.large_bytes_mean", b.bytesMean);
    note("keys.small_limit", static_cast<double>(a.line10 + a.onScreen));
    note("keys.large_limit", static_cast<double>(b.line10 + b.onScreen));
    note("keys.small_ms", a.msMedian);
    note("keys.large_ms", b.msMedian);
    note("keys.small_end_ms", a.msEndMedian);
    note("keys.large_end_ms", b.msEndMedian);
    note("keys.small_end_left_ms", a.msEndLeftMedian);
    note("keys.large_end_left_ms", b.msEndLeftMedian);
    note("load.small_s", a.loadSeconds);
    note("load.large_s", b.loadSeconds);

    // The same keys while a screen reader asks after each one.
    readerQueries = 0;
    const KeystrokeFigures r = keystrokes(large, keys, true);
    std::printf(
        "\nThe same on the 50 MiB page with a screen reader asking for the caret and its line after every key\n");
    std::printf("  %-46s %12.3f %12.3f\n", "key press on line 10, median ms (without)", r.msMedian, b.msMedian);
    std::printf("  %-46s %12.3f %12.3f\n", "key press on the last line, median ms", r.msEndMedian, b.msEndMedian);
    std::printf("  %-46s %12.3f %12.3f\n", "Left arrow on the last line, median ms", r.msEndLeftMedian,
                b.msEndLeftMedian);
    std::printf("  %-46s %12.3f %12.3f\n", "documents::readEditorFile, s", r.loadSeconds, b.loadSeconds);
    std::printf("  %-46s %12ld\n", "screen reader queries answered", readerQueries);
    if (readerQueries < keys) fail("the screen reader was not asked after every key");
    note("keys.reader_ms", r.msMedian);
    note("keys.reader_end_ms", r.msEndMedian);
    note("keys.reader_end_left_ms", r.msEndLeftMedian);
}

// ---------------------------------------------------------------- with the typing aids

// Key presses with the typing aids off and with all three on, mixed key by key
// in the same document, so that both see the same text, caret and machine:
// what the aids add to a key is the difference. The order is shuffled (with a
// fixed seed): a regular one meets the periodic costs of the control (a long
// line laid out again every so many bytes), which then fall on one side only.
struct AidsTimes {
    std::vector<double> off, on;
    double ratio() const { return median(on) / median(off); }
};

AidsTimes keysMixed(EditorControl& ed, StyleCounter& n, typing::DocumentAids& aids, Settings& s, int keys, long line) {
    std::vector<bool> order(static_cast<std::size_t>(2 * keys), false);
    std::fill(order.begin() + keys, order.end(), true);
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    AidsTimes t;
    for (const bool on : order) {
        s.typing = on ? TypingAidSettings{1, 1, 1} : TypingAidSettings{0, 0, 0};
        // The switch takes its marks away or puts them there before the key.
        aids.refresh();
        (void)ed.grab();
        QApplication::processEvents();
        const Typed one = pressKeys(ed, n, 1, line);
        (on ? t.on : t.off).push_back(one.ms[0]);
    }
    return t;
}

// The 50 MiB page on line 10 and at the end of its last line, and a page in
// one line at its end, as the keystroke figures above are taken.
void typingAids(const std::string& large, const std::string& oneLine, int keys) {
    Settings s;
    const auto open = [&](const std::string& path, std::unique_ptr<Document>& page, StyleCounter& n) {
        page = pageDocument();
        connectCounted(page->control(), n);
        if (documents::readEditorFile(*page, path) != documents::ReadResult::Loaded) fail("cannot read a page");
        EditorControl& ed = page->control();
        ed.resize(1000, 800);
        ed.show();
        settle(ed);
        ed.send(Sci::SCI_COLOURISE, 0, -1);
        if (endStyled(ed) != lengthOf(ed)) fail("the page was not fully styled");
        ed.setFocus();
        return new typing::DocumentAids(*page, s);
    };
    const auto caretLine = [](EditorControl& ed) {
        return ed.send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(ed.send(Sci::SCI_GETCURRENTPOS)));
    };

    std::unique_ptr<Document> page;
    StyleCounter n;
    typing::DocumentAids* aids = open(large, page, n);
    EditorControl& ed = page->control();
    ed.send(Sci::SCI_GOTOLINE, 10);
    settle(ed);
    const AidsTimes line10 = keysMixed(ed, n, *aids, s, keys, 10);
    ed.send(Sci::SCI_DOCUMENTEND);
    ed.send(Sci::SCI_LINEUP);
    ed.send(Sci::SCI_LINEEND);
    settle(ed);
    const AidsTimes end = keysMixed(ed, n, *aids, s, keys, caretLine(ed));
    ed.hide();
    page.reset();

    std::printf(
        "\nTyping aids: shown control 1000 x 800, page fully styled, %d keys each with the aids off and with all "
        "three on, mixed\n",
        keys);
    std::printf("  %-46s %12s %12s %8s\n", "", "off, ms", "on, ms", "on/off");
    std::printf("  %-46s %12.3f %12.3f %8.3f\n", "50 MiB page: key press on line 10, median", median(line10.off),
                median(line10.on), line10.ratio());
    std::printf("  %-46s %12.3f %12.3f %8.3f\n", "50 MiB page: key on the last line, median", median(end.off),
                median(end.on), end.ratio());
    note("aids.line10_off_ms", median(line10.off));
    note("aids.line10_on_ms", median(line10.on));
    note("aids.end_off_ms", median(end.off));
    note("aids.end_on_ms", median(end.on));

    if (oneLine.empty()) return;
    StyleCounter m;
    aids = open(oneLine, page, m);
    EditorControl& one = page->control();
    one.send(Sci::SCI_DOCUMENTEND);
    settle(one);
    const AidsTimes oneEnd = keysMixed(one, m, *aids, s, keys, caretLine(one));
    char row[64];
    std::snprintf(row, sizeof row, "%.1f MiB in one line: key at its end, median",
                  static_cast<double>(lengthOf(one)) / MiB);
    std::printf("  %-46s %12.3f %12.3f %8.3f\n", row, median(oneEnd.off), median(oneEnd.on), oneEnd.ratio());
    note("aids.oneline_off_ms", median(oneEnd.off));
    note("aids.oneline_on_ms", median(oneEnd.on));
    one.hide();
}

// ---------------------------------------------------------------- a page in a single-byte set

// The same page in UTF-8 and in windows-1252, each in the set it is read in:
// loading, colouring and key presses, the two taking turns so that a slow
// moment of the machine hits both alike.
void singleByte(const std::string& utf8Path, const std::string& singlePath, int runs, int keys) {
    struct Page {
        const char* name;
        std::string path;
        std::vector<double> load, colour, key, keyEnd, left;
        double mib = 0;
    };
    Page pages[] = {{"UTF-8", utf8Path, {}, {}, {}, {}, {}}, {"windows-1252", singlePath, {}, {}, {}, {}, {}}};
    for (int r = 0; r < runs; ++r) {
        for (Page& p : pages) {
            const std::unique_ptr<documents::Document> page = pageDocument();
            const auto t0 = Clock::now();
            if (documents::readEditorFile(*page, p.path) != documents::ReadResult::Loaded) fail("cannot read a page");
            p.load.push_back(seconds(t0, Clock::now()));
            const bool single = common::isSingleByte(page->charset());
            if (single != (&p == &pages[1])) fail("a page was not read in the set it was written in");
            p.mib = static_cast<double>(page->length()) / MiB;
            p.colour.push_back(timeColourise(page->control()));
        }
    }
    for (int r = 0; r < std::max(1, runs / 2); ++r) {
        for (Page& p : pages) {
            const KeystrokeFigures f = keystrokes(p.path, keys);
            p.key.push_back(f.msMedian);
            p.keyEnd.push_back(f.msEndMedian);
            p.left.push_back(f.msEndLeftMedian);
        }
    }
    std::printf("\nA page in a single-byte set: the large page in UTF-8 and in windows-1252 (%.1f MiB each), "
                "taking turns, medians\n",
                pages[0].mib);
    std::printf("  %-46s %12s %12s %8s\n", "", "UTF-8", "windows-1252", "ratio");
    const auto row = [](const char* what, double a, double b) {
        std::printf("  %-46s %12.3f %12.3f %8.3f\n", what, a, b, b / a);
    };
    const Page &u = pages[0], &w = pages[1];
    row("documents::readEditorFile, s", median(u.load), median(w.load));
    row("colouring, MiB/s", u.mib / median(u.colour), w.mib / median(w.colour));
    row("key press on line 10, ms", median(u.key), median(w.key));
    row("key press on the last line, ms", median(u.keyEnd), median(w.keyEnd));
    row("Left arrow on the last line, ms", median(u.left), median(w.left));
    note("single.load_utf8_s", median(u.load));
    note("single.load_1252_s", median(w.load));
    note("single.colour_utf8_mibs", u.mib / median(u.colour));
    note("single.colour_1252_mibs", w.mib / median(w.colour));
    note("single.key_utf8_ms", median(u.key));
    note("single.key_1252_ms", median(w.key));
    note("single.key_end_utf8_ms", median(u.keyEnd));
    note("single.key_end_1252_ms", median(w.keyEnd));
    note("single.left_utf8_ms", median(u.left));
    note("single.left_1252_ms", median(w.left));
}

// ---------------------------------------------------------------- in the background

// A shown control loads the page and paints its first screen; from then on the
// idle steps colour the rest while the event loop runs. Then a jump to the end
// of a freshly loaded page, timed from the key to the repainted control.
void background(const std::string& path) {
    framework::IdleStep idle;
    const std::unique_ptr<documents::Document> page = pageDocument(&idle);
    editor::EditorControl& ed = page->control();
    editor::Colouring& colouring = colouringOf(ed);
    ed.resize(1000, 800);
    ed.show();
    settle(ed);
    if (documents::readEditorFile(*page, path) != documents::ReadResult::Loaded) fail("cannot read a page");
    const auto t0 = Clock::now();
    (void)ed.grab();
    const double firstScreen = seconds(t0, Clock::now());
    colouring.resetFigures();
    const auto t1 = Clock::now();
    while (colouring.waiting()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double filled = seconds(t1, Clock::now());
    const editor::Colouring::Figures fig = colouring.figures();
    if (endStyled(ed) != lengthOf(ed)) fail("the background colouring stopped short");
    const std::string text(ed.textView());
    std::vector<unsigned char> reference(text.size());
    editor::htmlstyle::styleRange(text.data(), text.size(), editor::htmlstyle::Plain, reference.data());
    for (std::size_t pos = 0; pos < text.size(); pos += 991)
        if (static_cast<unsigned char>(ed.SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(pos))) !=
            reference[pos])
            fail("the background colouring differs from the state machine");

    // The jump: the same page again, Ctrl+End as soon as the first screen is
    // painted. A file is read only into an empty text.
    ed.send(Sci::SCI_CLEARALL);
    ed.send(Sci::SCI_EMPTYUNDOBUFFER);
    if (documents::readEditorFile(*page, path) != documents::ReadResult::Loaded) fail("cannot read a page");
    (void)ed.grab();
    const auto t2 = Clock::now();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(&ed, &press);
    QApplication::sendEvent(&ed, &release);
    (void)ed.grab();
    const double jump = seconds(t2, Clock::now());
    const bool atEnd = ed.send(Sci::SCI_GETCURRENTPOS) == lengthOf(ed);
    if (!atEnd) fail("Ctrl+End did not reach the end");
    ed.hide();

    const double mib = static_cast<double>(text.size()) / MiB;
    std::printf("\nBackground colouring: shown control 1000 x 800, %.1f MiB page, after the first screen\n", mib);
    std::printf("  %-46s %12.3f\n", "first screen (load to painted), s", firstScreen);
    std::printf("  %-46s %12.3f\n", "rest of the page coloured in idle steps, s", filled);
    std::printf("  %-46s %12ld\n", "idle steps", fig.steps);
    std::printf("  %-46s %12.2f\n", "longest step, ms", static_cast<double>(fig.longestStep.count()) / 1000.0);
    std::printf("  %-46s %12.1f\n", "styled, MiB", static_cast<double>(fig.bytesStyled) / MiB);
    std::printf("  %-46s %12.2f\n", "Ctrl+End right after loading, to repainted, ms", jump * 1000.0);
    note("background.fill_s", filled);
    note("background.steps", static_cast<double>(fig.steps));
    note("background.longest_step_ms", static_cast<double>(fig.longestStep.count()) / 1000.0);
    note("background.jump_ms", jump * 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::string small, large, single, oneLine, resultsFile;
    int runs = 5, keys = 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--small")
            small = v;
        else if (k == "--large")
            large = v;
        else if (k == "--single")
            single = v;
        else if (k == "--oneline")
            oneLine = v;
        else if (k == "--runs")
            runs = std::max(1, std::atoi(v.c_str()));
        else if (k == "--keys")
            keys = std::max(1, std::atoi(v.c_str()));
        else if (k == "--results")
            resultsFile = v;
    }
    if (small.empty() || large.empty()) {
        std::fprintf(stderr,
                     "usage: %s --large PAGE_50M --small PAGE_1M [--single PAGE_50M_1252] [--oneline PAGE_IN_ONE_LINE] "
                     "[--runs N] [--keys N] [--results FILE]\n",
                     argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    throughput(large, runs);
    incremental(small, large, keys);
    // More keys than above: a key's time varies by more than the aids add.
    typingAids(large, oneLine, 5 * keys);
    background(large);
    if (!single.empty()) singleByte(large, single, runs, keys);
    if (!resultsFile.empty()) {
        std::ofstream out(resultsFile, std::ios::app);
        for (const auto& [k, v] : results) out << k << ' ' << v << '\n';
    }
    return 0;
}
