// SPDX-License-Identifier: GPL-3.0-or-later
// The table of HTML elements and attributes, from HTML 4.01 and the current HTML standard.
#include "typing/HtmlNames.h"

#include <array>
#include <iterator>

#include "typing/TagScan.h"

namespace typing {
namespace {

// Supplies the typing rules with fixed element data and a quick way to look up a tag's name. A
// table built at compile time pairs each element with its flags, the groups it belongs to, the
// groups whose start tags close it, and its own attributes; a separate string holds the attributes
// shared by all elements. Before any lookup, a constructor enters the names of up to eight bytes
// into a hash index that stores positions in the table. A lookup folds the name to a number and
// probes that index, while longer names are compared with the table directly. Callers get pointers
// and views into this constant data, so nothing is copied or released.
constexpr std::uint8_t V = VoidElement;
// Goes together with scan::rawTextNames: closing a tag consults this flag, while matching tags
// goes by that list, so an element added to one belongs in the other too.
constexpr std::uint8_t R = RawText;

// Serves both as a group an element belongs to and as one that closes it. In "<div><p>a<hr>b</",
// reading back, HR puts this bit among the followers, P has it in closedBy and counts as ended,
// and DIV, whose closedBy is 0, is the element still open.
constexpr std::uint16_t Block = BlockGroup;
// What ends a TD or TH: another cell, a new row or a new section. The bits are 8 | 16 | 32 = 56,
// and a following TR has group 16, so 56 & 16 is not zero and the cell is closed.
constexpr std::uint16_t Cells = CellGroup | RowGroup | TableSectionGroup;
// What ends a TR. Cells are left out on purpose of the grouping: 48 & 8 is 0, so a TD that follows
// inside the row leaves the row open.
constexpr std::uint16_t Rows = RowGroup | TableSectionGroup;

// Alignment attributes that HTML 4 gives table parts.
#define TABLE_PART_ALIGN "align char charoff valign"

// name, flags, groups it belongs to, groups that close it, own attributes.
constexpr Element elements[] = {
    {"a", 0, 0, 0, "charset coords download href hreflang name ping referrerpolicy rel rev shape target type"},
    {"abbr", 0, 0, 0, ""},
    {"acronym", 0, 0, 0, ""},
    {"address", 0, Block, 0, ""},
    {"applet", 0, 0, 0, "align alt archive code codebase height hspace name object vspace width"},
    {"area", V, 0, 0, "alt coords download href nohref ping referrerpolicy rel shape target"},
    {"article", 0, Block, 0, ""},
    {"aside", 0, Block, 0, ""},
    {"audio", 0, 0, 0, "autoplay controls crossorigin loop muted preload src"},
    {"b", 0, 0, 0, ""},
    {"base", V, 0, 0, "href target"},
    {"basefont", V, 0, 0, "color face size"},
    {"bdi", 0, 0, 0, ""},
    {"bdo", 0, 0, 0, ""},
    {"big", 0, 0, 0, ""},
    {"blockquote", 0, Block, 0, "cite"},
    {"body", 0, PageBodyGroup, 0,
     "alink background bgcolor link onafterprint onbeforeprint onbeforeunload onhashchange onlanguagechange "
     "onmessage onmessageerror onoffline ononline onpagehide onpagereveal onpageshow onpageswap onpopstate "
     "onrejectionhandled onstorage onunhandledrejection onunload text vlink"},
    {"br", V, 0, 0, "clear"},
    {"button", 0, 0, 0,
     "command commandfor disabled form formaction formenctype formmethod formnovalidate formtarget name "
     "popovertarget popovertargetaction type value"},
    {"canvas", 0, 0, 0, "height width"},
    {"caption", 0, 0, 0, "align"},
    {"center", 0, Block, 0, ""},
    {"cite", 0, 0, 0, ""},
    {"code", 0, 0, 0, ""},
    {"col", V, 0, 0, TABLE_PART_ALIGN " span width"},
    {"colgroup", 0, ColumnGroupGroup, ColumnGroupGroup | Rows, TABLE_PART_ALIGN " span width"},
    {"data", 0, 0, 0, "value"},
    {"datalist", 0, 0, 0, ""},
    {"dd", 0, DefinitionGroup | Block, DefinitionGroup, ""},
    {"del", 0, 0, 0, "cite datetime"},
    {"details", 0, Block, 0, "name open"},
    {"dfn", 0, 0, 0, ""},
    {"dialog", 0, Block, 0, "open"},
    {"dir", 0, Block, 0, "compact"},
    {"div", 0, Block, 0, "align"},
    {"dl", 0, Block, 0, "compact"},
    {"dt", 0, DefinitionGroup | Block, DefinitionGroup, ""},
    {"em", 0, 0, 0, ""},
    {"embed", V, 0, 0, "height src type width"},
    {"fieldset", 0, Block, 0, "disabled form name"},
    {"figcaption", 0, Block, 0, ""},
    {"figure", 0, Block, 0, ""},
    {"font", 0, 0, 0, "color face size"},
    {"footer", 0, Block, 0, ""},
    {"form", 0, Block, 0,
     "accept accept-charset action autocomplete enctype method name novalidate onreset onsubmit rel target"},
    {"frame", V, 0, 0, "frameborder longdesc marginheight marginwidth name noresize scrolling src"},
    {"frameset", 0, PageBodyGroup, 0, "cols onload onunload rows"},
    {"h1", 0, Block, 0, "align"},
    {"h2", 0, Block, 0, "align"},
    {"h3", 0, Block, 0, "align"},
    {"h4", 0, Block, 0, "align"},
    {"h5", 0, Block, 0, "align"},
    {"h6", 0, Block, 0, "align"},
    {"head", 0, 0, PageBodyGroup, "profile"},
    {"header", 0, Block, 0, ""},
    {"hgroup", 0, Block, 0, ""},
    {"hr", V, Block, 0, "align noshade size width"},
    {"html", 0, 0, 0, "manifest version xmlns"},
    {"i", 0, 0, 0, ""},
    {"iframe", 0, 0, 0,
     "align allow allowfullscreen frameborder height loading longdesc marginheight marginwidth name "
     "referrerpolicy sandbox scrolling src srcdoc width"},
    {"img", V, 0, 0,
     "align alt border crossorigin decoding fetchpriority height hspace ismap loading longdesc name "
     "referrerpolicy sizes src srcset usemap vspace width"},
    {"input", V, 0, 0,
     "accept align alt autocomplete checked dirname disabled form formaction formenctype formmethod "
     "formnovalidate formtarget height ismap list max maxlength min minlength multiple name pattern placeholder "
     "popovertarget popovertargetaction readonly required size src step type usemap value width"},
    {"ins", 0, 0, 0, "cite datetime"},
    {"isindex", V, Block, 0, "prompt"},
    {"kbd", 0, 0, 0, ""},
    {"label", 0, 0, 0, "for form"},
    {"legend", 0, 0, 0, "align"},
    {"li", 0, ListItemGroup | Block, ListItemGroup, "type value"},
    {"link", V, 0, 0,
     "as blocking charset color crossorigin disabled fetchpriority href hreflang imagesizes imagesrcset "
     "integrity media referrerpolicy rel rev sizes target type"},
    {"main", 0, Block, 0, ""},
    {"map", 0, 0, 0, "name"},
    {"mark", 0, 0, 0, ""},
    {"menu", 0, Block, 0, "compact"},
    {"meta", V, 0, 0, "charset content http-equiv media name scheme"},
    {"meter", 0, 0, 0, "high low max min optimum value"},
    {"nav", 0, Block, 0, ""},
    {"noframes", 0, 0, 0, ""},
    {"noscript", 0, 0, 0, ""},
    {"object", 0, 0, 0,
     "align archive border classid codebase codetype data declare form height hspace name standby type usemap "
     "vspace width"},
    {"ol", 0, Block, 0, "compact reversed start type"},
    {"optgroup", 0, OptionListGroup, OptionListGroup, "disabled label"},
    {"option", 0, OptionGroup, OptionGroup | OptionListGroup, "disabled label selected value"},
    {"output", 0, 0, 0, "for form name"},
    {"p", 0, Block, Block, "align"},
    {"param", V, 0, 0, "name type value valuetype"},
    {"picture", 0, 0, 0, ""},
    {"pre", 0, Block, 0, "width"},
    {"progress", 0, 0, 0, "max value"},
    {"q", 0, 0, 0, "cite"},
    {"rp", 0, RubyTextGroup, RubyTextGroup, ""},
    {"rt", 0, RubyTextGroup, RubyTextGroup, ""},
    {"ruby", 0, 0, 0, ""},
    {"s", 0, 0, 0, ""},
    {"samp", 0, 0, 0, ""},
    {"script", R, 0, 0,
     "async blocking charset crossorigin defer event fetchpriority for integrity language nomodule "
     "referrerpolicy src type"},
    {"search", 0, Block, 0, ""},
    {"section", 0, Block, 0, ""},
    {"select", 0, 0, 0, "autocomplete disabled form multiple name required size"},
    {"slot", 0, 0, 0, "name"},
    {"small", 0, 0, 0, ""},
    {"source", V, 0, 0, "height media sizes src srcset type width"},
    {"span", 0, 0, 0, ""},
    {"strike", 0, 0, 0, ""},
    {"strong", 0, 0, 0, ""},
    {"style", R, 0, 0, "blocking media type"},
    {"sub", 0, 0, 0, ""},
    {"summary", 0, Block, 0, ""},
    {"sup", 0, 0, 0, ""},
    // Not a block here: in the quirks mode that browsers give HTML 4 pages
    // without a full document type, a table does not end the paragraph around it.
    {"table", 0, 0, 0, "align bgcolor border cellpadding cellspacing frame rules summary width"},
    {"tbody", 0, TableSectionGroup, TableSectionGroup, TABLE_PART_ALIGN},
    {"td", 0, CellGroup, Cells,
     "abbr axis bgcolor colspan headers height nowrap rowspan scope width " TABLE_PART_ALIGN},
    {"template", 0, 0, 0, "shadowrootclonable shadowrootdelegatesfocus shadowrootmode shadowrootserializable"},
    {"textarea", 0, 0, 0,
     "autocomplete cols dirname disabled form maxlength minlength name placeholder readonly required rows wrap"},
    {"tfoot", 0, TableSectionGroup, TableSectionGroup, TABLE_PART_ALIGN},
    {"th", 0, CellGroup, Cells,
     "abbr axis bgcolor colspan headers height nowrap rowspan scope width " TABLE_PART_ALIGN},
    {"thead", 0, TableSectionGroup, TableSectionGroup, TABLE_PART_ALIGN},
    {"time", 0, 0, 0, "datetime"},
    {"title", 0, 0, 0, ""},
    {"tr", 0, RowGroup, Rows, "bgcolor " TABLE_PART_ALIGN},
    {"track", V, 0, 0, "default kind label src srclang"},
    {"tt", 0, 0, 0, ""},
    {"u", 0, 0, 0, ""},
    {"ul", 0, Block, 0, "compact type"},
    {"var", 0, 0, 0, ""},
    {"video", 0, 0, 0, "autoplay controls crossorigin height loop muted playsinline poster preload src width"},
    {"wbr", V, 0, 0, ""},
};

#undef TABLE_PART_ALIGN

// The pieces join into one string that is split at blanks, so every piece but the last must end
// with a blank or two names would run together. Order is free, and a name may also stand in an
// element's own list, as "onload" does for FRAMESET, because the offer sorts the names and drops
// duplicates.
constexpr std::string_view globals =
    // HTML 4.01: core, language and the intrinsic events, plus the keyboard
    // attributes it gave to some elements and the current standard to all.
    "accesskey class dir id lang style tabindex title "
    "onclick ondblclick onkeydown onkeypress onkeyup onmousedown onmousemove onmouseout onmouseover onmouseup "
    // The current standard's other global attributes.
    "autocapitalize autocorrect autofocus contenteditable draggable enterkeyhint hidden inert inputmode is "
    "itemid itemprop itemref itemscope itemtype nonce popover slot spellcheck translate writingsuggestions "
    // and its other global event handlers.
    "onabort onauxclick onbeforeinput onbeforematch onbeforetoggle onblur oncancel oncanplay "
    "oncanplaythrough onchange onclose oncontextlost oncontextmenu oncontextrestored oncopy oncuechange oncut "
    "ondrag ondragend ondragenter ondragleave ondragover ondragstart ondrop ondurationchange onemptied onended "
    "onerror onfocus onformdata oninput oninvalid onload onloadeddata onloadedmetadata onloadstart "
    "onmouseenter onmouseleave onpaste onpause onplay onplaying onprogress onratechange onreset onresize "
    "onscroll onscrollend onsecuritypolicyviolation onseeked onseeking onselect onslotchange onstalled "
    "onsubmit onsuspend ontimeupdate ontoggle onvolumechange onwaiting onwheel";

// Compares neighbours by byte value, so digits come before letters: "h6" goes before "head". The
// comparison is strict, which rejects a name entered twice as well as one out of order.
constexpr bool sortedByName() {
    for (std::size_t i = 1; i < std::size(elements); ++i)
        if (!(elements[i - 1].name < elements[i].name)) return false;
    return true;
}
// Stops the build when a new row is put in the wrong place. Distinct names also mean distinct keys
// in the index, provided that they are written in lower case.
static_assert(sortedByName(), "the element table must be sorted by name");

// Element names are at most this long; a longer name is no element.
constexpr std::size_t longestName = 10;

// A name of up to eight bytes folded into one number: each byte with bit 5
// set, which lowers letters and changes neither digits nor "-". Element names
// hold only those, so a name of printable bytes has an element's key only
// when it is that element's name in some letter case.
constexpr std::uint64_t keyOf(std::string_view name) {
    std::uint64_t key = 0;
    // The first byte goes lowest: "br" and "BR" both give 0x62 | 0x72 << 8 = 0x7262. Names must
    // have at most eight bytes, since a ninth would need a shift by 64, which is undefined for
    // this type.
    for (std::size_t i = 0; i < name.size(); ++i)
        key |= static_cast<std::uint64_t>(static_cast<unsigned char>(name[i]) | 0x20u) << (8 * i);
    return key;
}

// Elements by the key of their names, open addressing: looking a name up
// costs its key, a multiplication and a compare or two, which matters to
// scans that look up the name of every tag they pass.
class ElementIndex {
public:
    ElementIndex() {
        // Must come before the first insertion, because the probing below recognises a free slot
        // by its element of -1.
        slots_.fill(empty);
        for (std::size_t i = 0; i < std::size(elements); ++i) {
            // These names do not fit a key; find() compares them with the table instead.
            if (elements[i].name.size() > 8) continue;
            std::size_t s = slotOf(keyOf(elements[i].name));
            while (slots_[s].element != empty.element) s = (s + 1) & mask;
            slots_[s] = {keyOf(elements[i].name), static_cast<short>(i)};
        }
    }
    // Takes the name as it was typed, in any letter case and with any bytes. The result points
    // into the element table, which lets callers turn it back into an index by subtraction.
    const Element* find(std::string_view name) const {
        // An empty name would have key 0, which equals the key of a free slot, and would then be
        // looked up at element -1.
        if (name.empty()) return nullptr;
        if (name.size() > 8) {
            // Only a few names are longer than a key.
            if (name.size() > longestName) return nullptr;
            // Comparing lengths first leaves few names for the letter comparison. Adding an
            // element with more than ten letters means raising longestName too, or the check above
            // turns it away.
            for (const Element& e : elements)
                if (e.name.size() == name.size() && common::ascii::equalsIgnoringCase(e.name, name)) return &e;
            return nullptr;
        }
        // Folds exactly as keyOf does, which built the stored keys, but checks the bytes in the
        // same pass. A change to one of the two must be made to the other.
        std::uint64_t key = 0;
        bool printable = true;  // control bytes could fold onto digits
        for (std::size_t i = 0; i < name.size(); ++i) {
            const auto c = static_cast<unsigned char>(name[i]);
            // The byte 0x11 becomes 0x31 with bit 5 set, which is "1", so "h" followed by 0x11
            // would have the key of "h1".
            printable = printable && c >= 0x20;
            key |= static_cast<std::uint64_t>(c | 0x20u) << (8 * i);
        }
        // Ends at a match or at the first free slot; the limit on the table's size guarantees that
        // there is one.
        for (std::size_t s = slotOf(key);; s = (s + 1) & mask) {
            // Testing the key before the free mark is sound because each byte of a non-empty name
            // contributes at least 0x20, so its key is never 0. With an unprintable byte the
            // search can stop here, as no other slot holds the same key.
            if (slots_[s].key == key) return printable ? &elements[slots_[s].element] : nullptr;
            // Insertion would have used this free slot, so the name cannot lie further on.
            if (slots_[s].element < 0) return nullptr;
        }
    }

private:
    struct Slot {
        std::uint64_t key;
        // Position in the element table, or -1 for a free slot.
        short element;
    };
    static constexpr Slot empty{0, -1};
    // One less than the number of slots, which must be a power of two for "& mask" to wrap around.
    static constexpr std::size_t mask = 511;
    static_assert(std::size(elements) < (mask + 1) / 2, "the index stays at most half full");
    static std::size_t slotOf(std::uint64_t key) {
        // Shifting the 64-bit product by 55 leaves its top nine bits, a number from 0 to 511.
        // Another number of slots needs another shift as well as another mask.
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 55);
    }
    std::array<Slot, mask + 1> slots_;
};

// Filled once by its constructor and constant from then on, so lookups change nothing. They need
// the constructor to have run, since only then are free slots marked.
const ElementIndex elementIndex;

}  // namespace

// Refers to the same array that findElement points into; PendingEnds relies on this when it
// subtracts data() from an element's address to index its counts.
std::span<const Element> htmlElements() { return elements; }

std::string_view globalAttributes() { return globals; }

const Element* findElement(std::string_view name) { return elementIndex.find(name); }

}  // namespace typing
