// SPDX-License-Identifier: GPL-3.0-or-later
// The typing rules wired to documents: characters typed, the caret's moves, the list of names; the three switches.
#include "typing/TypingAidsEditor.h"

#include "documents/Document.h"
#include "documents/Documents.h"
#include "framework/CommandTable.h"
#include "framework/Settings.h"
#include "framework/SettingsKeys.h"
#include "typing/TypingAids.h"

namespace typing {

namespace cmd = framework::cmd;

namespace {

// The styles handed to the rules: enough for the state where a name or tag
// being typed begins; beyond them the rules run the colouring's machine.
constexpr Document::Position styleCount = 64;

// The CaretText from text() is only views of what `bytes` holds or refers to, so use it while this
// Caret lives and before the document's text changes.
struct Caret {
    Document::AroundCaret bytes;
    CaretText text() const { return {bytes.caret, bytes.before, bytes.after, bytes.styles}; }
};

Caret caretOf(const Document& document) {
    return {document.aroundCaret(static_cast<Document::Position>(reach), styleCount)};
}

bool lowerTags(const Settings& settings) { return settings.tagCase != 0; }

}  // namespace

// With the document as QObject parent, the aids are deleted along with it, and installTypingAids()
// can find them among its direct children. `settings` is kept by reference and must outlive them.
DocumentAids::DocumentAids(Document& document, const Settings& settings)
    : QObject(&document), document_(document), settings_(settings) {
    connect(&document, &Document::characterAdded, this, &DocumentAids::characterAdded);
    connect(&document, &Document::caretUpdated, this, &DocumentAids::markTags);
    connect(&document, &Document::offeredNameShortened, this, &DocumentAids::nameShortened);
    connect(&document, &Document::kindChanged, this, &DocumentAids::refresh);
}

// No selection piece at all passes as well as one; two or more stop the aids.
bool DocumentAids::acting() const { return document_.isHtml() && document_.selectionPieces().size() <= 1; }

// Closes a list that is no longer wanted but never opens one: that takes a typed character or a
// shortened name.
void DocumentAids::refresh() {
    if (document_.namesOffered() && (!settings_.typing.offerNames || !document_.isHtml())) document_.closeNames();
    markTags();
}

void DocumentAids::characterAdded(int character) {
    if (!acting()) {
        if (document_.namesOffered()) document_.closeNames();
        return;
    }
    if (character == '/' && settings_.typing.closeTags) {
        const Caret at = caretOf(document_);
        const std::string rest = closingTag(at.text(), lowerTags(settings_));
        // `rest` is a string of its own, so it survives the change to the text. With "<b>x</" and
        // the caret at 6, it is "b>", and the empty range 6 to 6 makes the replacement a pure
        // insertion.
        if (!rest.empty()) {
            // A change of its own after the typed "</", the caret after it.
            const Document::Position caret = at.bytes.caret;
            document_.replace(caret, caret, rest);
            return;
        }
    }
    // With the switch off but a list still showing, offer() is called all the same, as it then
    // closes the list.
    if (settings_.typing.offerNames || document_.namesOffered()) offer();
}

void DocumentAids::nameShortened() {
    // Only while the list is still shown: Backspace past the name closed it.
    if (settings_.typing.offerNames && document_.namesOffered() && acting()) offer();
}

void DocumentAids::offer() {
    const NameOffer o =
        settings_.typing.offerNames ? offeredNames(caretOf(document_).text(), lowerTags(settings_)) : NameOffer{};
    if (o.names.empty()) {
        if (document_.namesOffered()) document_.closeNames();
        return;
    }
    // `typed` leaves out the "<": after "<ta" it is 2.
    document_.offerNames(static_cast<Document::Position>(o.typed), o.names);
}

void DocumentAids::markTags() {
    std::vector<Document::Piece> marks;
    if (settings_.typing.showMatchingTag && acting()) {
        // In "<b>x</b>" with the caret at 1, the marks are 0 to 3 and 4 to 8. Without a pair
        // `marks` stays empty, and passing it on below removes the old marks.
        if (const std::optional<TagPair> pair = matchingTags(caretOf(document_).text()))
            marks = {{pair->tag.start, pair->tag.end}, {pair->partner.start, pair->partner.end}};
    }
    document_.markTags(marks);
}

void installTypingAids(CommandTable& table, Documents& documents, Settings& settings) {
    namespace keys = framework::settingskeys;
    const struct {
        int id;
        std::int32_t framework::TypingAidSettings::*field;
        const char* key;
    } switches[] = {
        {cmd::CloseTags, &framework::TypingAidSettings::closeTags, keys::closeTags},
        {cmd::ShowMatchingTag, &framework::TypingAidSettings::showMatchingTag, keys::showMatchingTag},
        {cmd::OfferNames, &framework::TypingAidSettings::offerNames, keys::offerNames},
    };
    for (const auto& s : switches) {
        // Copied out because the handler outlives this local array; table, documents and settings
        // are captured by reference and must outlive the handler.
        const int id = s.id;
        const auto field = s.field;
        const std::string key = s.key;
        table.setChecked(id, settings.typing.*field != 0);
        table.add(id, framework::Needs::Nothing, [&table, &documents, &settings, id, field, key](int) {
            // Any nonzero value counts as on, so a stored 5 turns to 0, and 0 to 1.
            const std::int32_t value = settings.typing.*field ? 0 : 1;
            // Set before the loop below, since refresh() reads the switch from these same
            // settings.
            settings.typing.*field = value;
            table.setChecked(id, value != 0);
            settings.writeSettingNumber(keys::typingGroup, key, value);
            for (Document* d : documents.all())
                if (auto* aids = d->findChild<DocumentAids*>(QString(), Qt::FindDirectChildrenOnly)) aids->refresh();
        });
    }
    // Documents already present get their aids here, later ones through the signal; each document
    // owns the object made for it.
    for (Document* d : documents.all()) new DocumentAids(*d, settings);
    QObject::connect(&documents, &Documents::added, &documents,
                     [&settings](Document& d) { new DocumentAids(d, settings); });
}

}  // namespace typing
