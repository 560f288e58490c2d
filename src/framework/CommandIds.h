// SPDX-License-Identifier: GPL-3.0-or-later
// Numeric command ids sent by the menus, the toolbar and the keyboard shortcuts.
#pragma once

namespace framework::cmd {

enum Id : int {
    New = 0,
    Open = 1,
    Save = 2,
    SaveAs = 3,
    SaveAll = 4,
    ViewAsWeb = 5,
    RefreshView = 6,
    ExternalView = 7,
    Close = 8,
    CloseAll = 9,
    FtpAccounts = 10,
    TransferFiles = 11,
    RecentFirst = 12,
    RecentLast = 21,
    Exit = 22,
    Cut = 23,
    Copy = 24,
    Paste = 25,
    SelectAll = 26,
    Search = 27,
    SearchAgain = 28,
    JumpToTarget = 29,
    Undo = 30,
    Redo = 31,
    SpellCheck = 32,
    SpellContinue = 33,
    SpellSuggest = 34,
    LowerCaseTags = 35,
    LowerCaseFiles = 36,
    FramedHtml = 37,
    MusicOrMovie = 38,
    HelpPage = 39,
    HelpSection = 40,
    HelpContents = 41,
    BlankPage = 42,
    BodySettings = 43,
    InsertTable = 44,
    PageLink = 45,
    Image = 46,
    BulletList = 47,
    Line = 48,
    DefaultHeading = 49,
    H1 = 50,
    H6 = 55,
    InsertComments = 56,
    InsertCode = 57,
    TagFont = 58,
    BoldText = 59,
    UnderlineText = 60,
    ItalicText = 61,
    CenterText = 62,
    // Tags > Color inserts a font colour tag; Colors > Tags chooses the colour tags are shown in.
    InsertColourTag = 63,
    ForceInsertSpace = 64,
    InsertLineBreak = 65,
    Paragraph = 66,
    GreaterTag = 67,
    LesserTag = 68,
    QuoteTag = 69,
    AmpersandTag = 70,
    ViewSpace = 71,
    ViewEol = 72,
    LineWrap = 73,
    BackgroundColour = 74,
    EditorFont = 75,
    CaretColour = 76,
    CommentColour = 77,
    QuoteColour = 78,
    TagTextColour = 79,
    HelpContentsTopic = 80,
    HelpFtp = 81,
    HelpHtml = 82,
    HelpToolbar = 83,
    HelpDictionary = 84,
    HelpScintilla = 85,
    About = 86,
    TileVertically = 87,
    TileHorizontally = 88,
    Cascade = 89,
    PreviousWindow = 90,
    NextWindow = 91,
    Count = 92,
    // Commands added to the ninety-two above, numbered from 1000 so that they
    // never meet the Windows menu's list of open windows (92 and up), a block
    // of a hundred for each menu that adds them.
    AddedFirst = 1000,
    // Edit > Typing Aids.
    CloseTags = 1000,
    ShowMatchingTag = 1001,
    OfferNames = 1002,
    // The Site menu.
    CheckSite = 1100,
    CheckPage = 1101,
    PublishChangedFiles = 1102,
    LivePreview = 1103,
    // File > View: the page's bytes shown in another character set.
    ReopenAsUtf8 = 1200,
    ReopenAsWindows1252 = 1201,
    ReopenAsLatin1 = 1202,
    AddedEnd = 1300,
};

// Whether id names a command of the table (the window list aside).
constexpr bool isCommand(int id) { return (id >= 0 && id < Count) || (id >= AddedFirst && id < AddedEnd); }

// Recent-file commands 12 to 21 stand for entries 1 to 10.
constexpr int recentEntryOf(int id) { return id - 11; }
constexpr int recentCommandOf(int entry) { return entry + 11; }

}  // namespace framework::cmd
