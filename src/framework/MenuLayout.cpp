// SPDX-License-Identifier: GPL-3.0-or-later
// Captions, keys and tooltips of the main window.
#include "framework/MenuLayout.h"

#include <Qt>

#include "framework/CommandIds.h"

namespace framework {

namespace {

using K = MenuEntryKind;

// Holds the main window's menus, shortcuts and toolbar as constant tables that name commands only
// by id. Small builder functions and lambdas fill in the fields an entry does not use, so each row
// shows just what matters. The menu tree is flattened into a single list: an opening entry starts
// a level, its closing entry ends it, and whatever stands between belongs to that level. Each
// table is built on the first call of its function and handed out by reference afterwards.
MenuEntry menu(const char* caption) { return {K::Menu, -1, caption}; }
// Closes the innermost menu still open, so each menu() needs exactly one end(). A missing one
// would make the menus that follow submenus of this one.
MenuEntry end() { return {K::EndMenu, -1, nullptr}; }
MenuEntry item(int id, const char* caption) { return {K::Item, id, caption}; }
// Differs from item only in kind. It is meant for commands that show a state, such as Line Wrap.
MenuEntry check(int id, const char* caption) { return {K::CheckItem, id, caption}; }
// The caption is null here, as it is for end() and the recent-files entry: look at kind before
// reading the caption.
MenuEntry separator() { return {K::Separator, -1, nullptr}; }

constexpr int ctrl = 2;  // the editing control's Ctrl modifier bit
// Qt's modifier is a high bit (0x04000000), far above the letter and function key codes, so it can
// be or-ed onto a key without changing it. It is a different value from ctrl, and the two must not
// be swapped.
constexpr int qtCtrl = static_cast<int>(Qt::ControlModifier);

}  // namespace

// Order matters beyond looks: windowsMenuIndex in the header counts the top-level menus from 0,
// File 0, Edit 1, Tags 2, Colors 3, Site 4, Windows 5. A new top-level menu before Windows, or a
// change of that order, needs the constant changed too. Submenus such as View or Heading do not
// count. A key written after the tab is only text; the binding itself comes from shortcutTable().
const std::vector<MenuEntry>& menuTable() {
    static const std::vector<MenuEntry> table = {
        menu("File"),
        item(cmd::New, "New\tCtrl + N"),
        item(cmd::Open, "Open\tCtrl + O"),
        item(cmd::Save, "Save\tCtrl + S"),
        item(cmd::SaveAs, "Save As"),
        item(cmd::SaveAll, "Save All"),
        separator(),
        item(cmd::Close, "Close"),
        item(cmd::CloseAll, "Close All"),
        separator(),
        menu("View"),
        item(cmd::ViewAsWeb, "View As Web"),
        item(cmd::RefreshView, "Refresh View"),
        item(cmd::ExternalView, "External View"),
        separator(),
        item(cmd::ReopenAsUtf8, "Reopen as UTF-8"),
        item(cmd::ReopenAsWindows1252, "Reopen as windows-1252"),
        item(cmd::ReopenAsLatin1, "Reopen as ISO-8859-1"),
        end(),
        menu("FTP"),
        item(cmd::FtpAccounts, "Accounts"),
        item(cmd::TransferFiles, "Transfer Files"),
        end(),
        menu("Recent Files"),
        {K::RecentItems, -1, nullptr},
        end(),
        separator(),
        item(cmd::Exit, "Exit\tAlt + F4"),
        end(),

        menu("Edit"),
        item(cmd::Cut, "Cut\tCtrl + X"),
        item(cmd::Copy, "Copy\tCtrl + C"),
        item(cmd::Paste, "Paste\tCtrl + V"),
        item(cmd::SelectAll, "Select All\tCtrl + A"),
        separator(),
        item(cmd::Search, "Search\tF2"),
        item(cmd::SearchAgain, "Search Again\tF3"),
        item(cmd::JumpToTarget, "Jump to Target\tCtrl + T"),
        separator(),
        item(cmd::Undo, "Undo\tCtrl + Z"),
        item(cmd::Redo, "Redo\tCtrl + R"),
        separator(),
        item(cmd::SpellCheck, "Spell Check\tF4"),
        item(cmd::SpellContinue, "Spell Continue\tF5"),
        item(cmd::SpellSuggest, "Spell Suggest\tF6"),
        separator(),
        menu("Typing Aids"),
        check(cmd::CloseTags, "Close Tags"),
        check(cmd::ShowMatchingTag, "Show Matching Tag"),
        check(cmd::OfferNames, "Offer Names"),
        end(),
        end(),

        menu("Tags"),
        check(cmd::LowerCaseTags, "LCase Tags"),
        check(cmd::LowerCaseFiles, "LCase Files"),
        separator(),
        item(cmd::HelpPage, "Help Page"),
        item(cmd::HelpSection, "Help Section"),
        item(cmd::HelpContents, "Help Contents"),
        separator(),
        item(cmd::FramedHtml, "Framed HTML"),
        item(cmd::BlankPage, "Blank Page\tCtrl + P"),
        item(cmd::BodySettings, "Body Settings"),
        separator(),
        item(cmd::PageLink, "Page Link\tCtrl + L"),
        item(cmd::Image, "Image\tCtrl + I"),
        item(cmd::BulletList, "Bullet List\tCtrl + B"),
        item(cmd::Line, "Line"),
        item(cmd::MusicOrMovie, "Music or Movie"),
        item(cmd::InsertTable, "Insert Table"),
        item(cmd::InsertLineBreak, "Insert Line Break"),
        item(cmd::Paragraph, "Paragraph"),
        item(cmd::InsertComments, "Insert Comments"),
        item(cmd::InsertCode, "Insert Code"),
        item(cmd::BoldText, "Bold Text"),
        item(cmd::UnderlineText, "Underline Text"),
        item(cmd::ItalicText, "Italic Text"),
        item(cmd::CenterText, "Center Text"),
        menu("Heading"),
        item(cmd::DefaultHeading, "Default Heading\tCtrl + H"),
        check(cmd::H1, "H1"),
        check(cmd::H1 + 1, "H2"),
        check(cmd::H1 + 2, "H3"),
        check(cmd::H1 + 3, "H4"),
        check(cmd::H1 + 4, "H5"),
        check(cmd::H6, "H6"),
        end(),
        item(cmd::TagFont, "Font"),
        item(cmd::InsertColourTag, "Color"),
        menu("Special Characters"),
        item(cmd::ForceInsertSpace, "Force Insert Space"),
        item(cmd::GreaterTag, "> Greater Tag"),
        item(cmd::LesserTag, "< Lesser Tag"),
        item(cmd::QuoteTag, "\" Quote Tag"),
        // "Ampersign" is the caption's own spelling; "&&" shows one "&".
        item(cmd::AmpersandTag, "&& Ampersign Tag"),
        end(),
        end(),

        menu("Colors"),
        check(cmd::ViewSpace, "View Space"),
        check(cmd::ViewEol, "View EOL"),
        check(cmd::LineWrap, "Line Wrap"),
        item(cmd::BackgroundColour, "Background"),
        item(cmd::EditorFont, "Font"),
        item(cmd::CaretColour, "Caret"),
        item(cmd::CommentColour, "Comments"),
        item(cmd::QuoteColour, "Quotes"),
        item(cmd::TagTextColour, "Tags"),
        end(),

        // Commands over the whole site, and the preview that follows the page.
        menu("Site"),
        item(cmd::CheckSite, "Check Site\u2026"),
        item(cmd::CheckPage, "Check Page"),
        separator(),
        item(cmd::PublishChangedFiles, "Publish Changed Files\u2026"),
        separator(),
        check(cmd::LivePreview, "Live Preview"),
        end(),

        menu("Windows"),
        // "Virtically" and "Horzontally" are the captions' own spellings.
        item(cmd::TileVertically, "Tile Virtically"),
        item(cmd::TileHorizontally, "Tile Horzontally"),
        item(cmd::Cascade, "Cascade"),
        item(cmd::PreviousWindow, "Previous"),
        item(cmd::NextWindow, "Next"),
        end(),

        menu("Help"),
        item(cmd::HelpContentsTopic, "Contents\tF1"),
        item(cmd::HelpFtp, "FTP"),
        item(cmd::HelpHtml, "HTML"),
        item(cmd::HelpToolbar, "Toolbar"),
        item(cmd::HelpDictionary, "Dictionary"),
        item(cmd::HelpScintilla, "Scintilla"),
        item(cmd::About, "About"),
        end(),
    };
    // The table is static, so the reference and the caption pointers, which are string literals,
    // stay valid after the call.
    return table;
}

// Builds the key bindings once, with each key given in Qt's form and, for the Ctrl plus letter or
// digit keys, in the editing control's form as well. The fixed bindings come first, then ten
// computed ones for the recent files.
const std::vector<ShortcutEntry>& shortcutTable() {
    // One letter serves both forms because Qt's codes for capital letters and digits equal their
    // ASCII codes. For Ctrl+N, Key_N is 0x4E: qtKey becomes 0x0400004E, while the editing
    // control's key is 0x4E with modifier 2.
    auto c = [](int letter, int id) { return ShortcutEntry{qtCtrl | letter, id, letter, ctrl}; };
    // For keys listed with no editing control code, hence the two zeros. Any modifier must already
    // be in key, since nothing is added here.
    auto plain = [](int key, int id) { return ShortcutEntry{key, id, 0, 0}; };
    // The lambda runs at once and only on the first call. It fills a changeable vector, which the
    // loop below needs, and the finished result becomes the const table. Capturing c and plain by
    // reference is fine because the lambda does not outlive this call.
    static const std::vector<ShortcutEntry> table = [&] {
        std::vector<ShortcutEntry> t = {
            c(Qt::Key_N, cmd::New),
            c(Qt::Key_O, cmd::Open),
            c(Qt::Key_S, cmd::Save),
            c(Qt::Key_X, cmd::Cut),
            c(Qt::Key_C, cmd::Copy),
            c(Qt::Key_V, cmd::Paste),
            c(Qt::Key_A, cmd::SelectAll),
            plain(Qt::Key_F2, cmd::Search),
            plain(Qt::Key_F3, cmd::SearchAgain),
            c(Qt::Key_T, cmd::JumpToTarget),
            c(Qt::Key_Z, cmd::Undo),
            c(Qt::Key_R, cmd::Redo),
            plain(qtCtrl | Qt::Key_F4, cmd::SpellCheck),
            plain(qtCtrl | Qt::Key_F5, cmd::SpellContinue),
            plain(qtCtrl | Qt::Key_F6, cmd::SpellSuggest),
            c(Qt::Key_P, cmd::BlankPage),
            c(Qt::Key_L, cmd::PageLink),
            c(Qt::Key_I, cmd::Image),
            c(Qt::Key_B, cmd::BulletList),
            c(Qt::Key_H, cmd::DefaultHeading),
            plain(Qt::Key_F1, cmd::HelpContentsTopic),
        };
        // Ctrl+1 to Ctrl+9 send the commands of recent files 1 to 9. The digit codes are
        // consecutive, so Key_0 + 3 is Key_3.
        for (int n = 1; n <= 9; ++n) t.push_back(c(Qt::Key_0 + n, cmd::recentCommandOf(n)));
        // The tenth file takes the digit 0, because Key_0 + 10 would be past the digits.
        t.push_back(c(Qt::Key_0, cmd::recentCommandOf(10)));
        return t;
    }();
    return table;
}

// Builds the toolbar rows once. A row's picture does not tell its command: Spell Check uses the
// StandardReplace picture and Close the StandardDelete one, so go by the id.
const std::vector<ToolbarEntry>& toolbarTable() {
    using P = ToolbarPicture;
    // One value copied into the table wherever a gap is wanted; -1 marks that it sends no command.
    auto sep = ToolbarEntry{P::Separator, 0, -1, nullptr};
    // The number n picks the picture and is independent of the position in the bar: the horizontal
    // line has picture 5 but stands after picture 8. Rows can be moved without renumbering.
    auto pic = [](int n, int id, const char* tip) { return ToolbarEntry{P::Builtin, n, id, tip}; };
    static const std::vector<ToolbarEntry> table = {
        {P::StandardNew, 0, cmd::New, "New Document"},
        {P::StandardOpen, 0, cmd::Open, "Open Document"},
        {P::StandardSave, 0, cmd::Save, "Save Document"},
        {P::StandardDelete, 0, cmd::Close, "Close Document"},
        sep,
        {P::StandardCut, 0, cmd::Cut, "Cut"},
        {P::StandardCopy, 0, cmd::Copy, "Copy"},
        {P::StandardPaste, 0, cmd::Paste, "Paste"},
        sep,
        {P::StandardFind, 0, cmd::Search, "Find"},
        {P::StandardReplace, 0, cmd::SpellCheck, "Spell Check"},
        sep,
        pic(0, cmd::TransferFiles, "Transfer files over internet"),
        sep,
        pic(1, cmd::ViewAsWeb, "View as Web page"),
        pic(2, cmd::JumpToTarget, "Jump to Link"),
        pic(3, cmd::InsertColourTag, "Font Color"),
        pic(4, cmd::DefaultHeading, "Insert Heading"),
        pic(6, cmd::PageLink, "Insert a Link or Target"),
        pic(7, cmd::Image, "Insert an image"),
        pic(8, cmd::BulletList, "Insert a bullet list"),
        pic(5, cmd::Line, "Insert a horizontal line"),
        pic(11, cmd::InsertComments, "Insert Comments"),
        pic(12, cmd::BoldText, "Bold Text"),
        pic(13, cmd::UnderlineText, "Underline Text"),
        pic(14, cmd::ItalicText, "Italic Text"),
        pic(15, cmd::CenterText, "Center Text"),
        pic(10, cmd::InsertLineBreak, "Insert a line break"),
        sep,
        {P::StandardHelp, 0, cmd::HelpContentsTopic, "Help"},
    };
    return table;
}

}  // namespace framework
