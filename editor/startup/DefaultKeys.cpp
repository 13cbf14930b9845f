// The default key table, used when the key file cannot be opened. It is
// written in the key file's own grammar; "#n" names a command by its id
// where the command has no name row.
#include "editor/startup/KeyBindings.h"

#include <cstdlib>
#include <string>

namespace quillpad {
namespace {

// Each entry is a command, a colon and a key; "^" joins a modifier to its key and "&" joins the
// two strokes of a sequence. A command may have several keys, as NewLine has, and a key may appear
// under several commands, as F3 does under Save and WriteBlock; nothing is merged here, and the
// order is handed on as written. An entry holds no line end, since Build adds it. One that starts
// with "#" needs its decimal id right after that sign and a colon after the id.
const char* const kDefaultKeys[] = {
    // cursor keys, with Shift extending the block
    "CursorUp:UpArrow", "CursorDown:DownArrow", "CursorRight:RightArrow", "CursorLeft:LeftArrow",
    "CursorStartOfLine:Home", "CursorEndOfLine:End", "CursorPageUp:PageUp", "CursorPageDown:PageDown",
    "BlockUp:Shift^UpArrow", "BlockDown:Shift^DownArrow", "BlockRight:Shift^RightArrow",
    "BlockLeft:Shift^LeftArrow", "BlockStartOfLine:Shift^Home", "BlockEndOfLine:Shift^End",
    "BlockPageUp:Shift^PageUp", "BlockPageDown:Shift^PageDown",
    "CursorDocStart:Ctrl^Home", "CursorDocEnd:Ctrl^End", "BlockStartOfDoc:Ctrl^Shift^Home",
    "BlockEndOfDoc:Ctrl^Shift^End", "CursorWordRight:Ctrl^RightArrow", "CursorWordLeft:Ctrl^LeftArrow",
    "#672:Ctrl^Shift^RightArrow", "#674:Ctrl^Shift^LeftArrow",
    // editing keys
    "NewLine:Enter", "NewLine:NewLine", "Space:Space", "Tab:Tab", "UnindentBlock:Ctrl^Tab",
    "BackSpace:BackSpace", "Undo:Alt^BackSpace", "Redo:Shift^Alt^BackSpace", "Delete:Delete",
    "CutBlockToClipbrd:Shift^Delete", "CutAndAddBlockToClipbrd:Alt^Delete", "CutAndAddBlockToClipbrd:Alt^Delete",
    "ToggleInsert:Insert", "CopyBlockToClipbrd:Ctrl^Insert", "PasteBlockFromClipbrd:Shift^Insert",
    "AddBlockToClipbrd:Alt^Insert", "CursorDocStart:Esc",
    // function keys
    "NewFile:F2", "Save:F3", "WriteBlock:F3", "OpenFile:F4", "PersistentBuffer:F7", "ShowCollector:F8",
    "ShowClipbrd:F9", "PrevBuffer:F11", "NextBuffer:F12",
    "OpenNewEditWindow:Shift^F2", "SaveAs:Shift^F3", "MultipleBuffers:Shift^F7", "ClearCollector:Shift^F8",
    "ClearClipbrd:Shift^F9",
    "ToggleFileLock:Ctrl^F2", "SaveAndClose:Ctrl^F3", "CloseCollector:Ctrl^F8", "CloseClipbrd:Ctrl^F9",
    "PrevWindow:Ctrl^F11", "NextWindow:Ctrl^F12",
    "OpenInSameEditWindow:Alt^F2", "CloseAndExit:Alt^F4", "SaveAll:Shift^Alt^F3", "CloseAll:Shift^Alt^F4",
    "SaveAll:Ctrl^Shift^F3", "ToggleLockOnLoad:Ctrl^Alt^F2", "SaveAndCloseAllWindows:Ctrl^Alt^F3",
    // Ctrl letters
    "BlockAll:Ctrl^/", "BlockClear:Ctrl^\\", "ShowAsciiTable:Ctrl^A", "ToggleColumnBlock:Ctrl^C",
    "ToggleDetachBuffer:Ctrl^D", "FindText:Ctrl^F", "ToggleHexEdit:Ctrl^H", "ToggleAutoIndent:Ctrl^I",
    "ReplaceText:Ctrl^L", "ShowModifiedLines:Ctrl^M", "BufferOptions:Ctrl^S", "DeleteWord:Ctrl^T",
    "DeleteLine:Ctrl^Y", "ToggleBlockPersistence:Ctrl^P", "FormatParagraph:Ctrl^R", "ReloadBuffer:Ctrl^U",
    "ToggleReadOnly:Ctrl^V", "ToggleWordWrap:Ctrl^W", "ToggleWrapLines:Ctrl^W", "CloseBuffer:Ctrl^X",
    "BlockWord:Ctrl^Space", "FindPrev:Ctrl^UpArrow", "FindNext:Ctrl^DownArrow",
    // two-key sequences
    "CopyBlock:Ctrl^K&Ctrl^C", "MoveBlock:Ctrl^K&Ctrl^V", "BlockToUpper:Ctrl^K&Ctrl^F",
    "BlockToLower:Ctrl^K&Ctrl^E", "BlockToggle:Ctrl^K&Ctrl^O", "DeleteToEOL:Ctrl^Q&Ctrl^Y",
    "BlockToggle:Ctrl^B&Ctrl^S", "BlockTabFix:Ctrl^B&Ctrl^T", "FormatParagraphsInBlock:Ctrl^B&Ctrl^R",
    "GoToBookMark1:Alt^J&Alt^1", "GoToBookMark2:Alt^J&Alt^2", "GoToBookMark3:Alt^J&Alt^3",
    "GoToBookMark4:Alt^J&Alt^4", "GoToBookMark5:Alt^J&Alt^5", "GoToBookMark6:Alt^J&Alt^6",
    "GoToBookMark7:Alt^J&Alt^7", "GoToBookMark8:Alt^J&Alt^8", "GoToBookMark9:Alt^J&Alt^9",
    "GoToBookMark0:Alt^J&Alt^0",
    // Alt keys
    "UndoAll:Alt^*", "RedoAll:Alt^/",
    "SetBookMark1:Alt^1", "SetBookMark2:Alt^2", "SetBookMark3:Alt^3", "SetBookMark4:Alt^4",
    "SetBookMark5:Alt^5", "SetBookMark6:Alt^6", "SetBookMark7:Alt^7", "SetBookMark8:Alt^8",
    "SetBookMark9:Alt^9", "SetBookMark0:Alt^0",
    "ReadBlock:Alt^I", "BeginBlock:Alt^M", "EndBlock:Alt^M", "Print:Alt^P", "FileQuery:Alt^Q",
    "MarkSyncScroll:Alt^S", "CloseAndExit:Alt^X", "TopFile:Alt^Home", "EndFile:Alt^End",
    "NextFilePageDown:Alt^PageDown", "NextFilePageUp:Alt^PageUp", "NextFileUp:Alt^UpArrow",
    "NextFileDown:Alt^DownArrow",
    "JumpToCursor:Shift^Alt^J", "JumpToLine:Shift^Alt^L", "JumpToPos:Shift^Alt^P", "CloseAll:Shift^Alt^X",
    "NextHistoryFileUp:Shift^Alt^UpArrow", "NextHistoryFileDown:Shift^Alt^DownArrow",
    // Ctrl+Shift and Ctrl+Alt keys
    "FullStackBuffers:Ctrl^Shift^F", "StackBuffers:Ctrl^Shift^S", "CascadeBuffers:Ctrl^Shift^C",
    "DetachAllBuffers:Ctrl^Shift^D", "ReplaceNext:Ctrl^Shift^L", "MarkLine:Ctrl^Shift^M",
    "TileBuffers:Ctrl^Shift^T", "MinimizeBuffers:Ctrl^Shift^Z", "FormatAll:Ctrl^Shift^R",
    "ToggleSmartWrapLines:Ctrl^Shift^W", "MarkLineUp:Ctrl^Shift^UpArrow", "MarkLineDown:Ctrl^Shift^DownArrow",
    "DeselectAllMarkedLines:Ctrl^Shift^BackSpace", "BlockLine:Ctrl^Shift^Space",
    "ReplaceAll:Ctrl^Alt^A", "RecordMacro:Ctrl^Alt^R", "PlayMacro:Ctrl^Alt^P",
    "ReselectAllMarkedLines:Ctrl^Alt^Space",
};

// Works in two passes over the same list: the first writes the entries out as key-file text for
// the parser, the second puts the real ids into the parsed result. The passes are matched by
// position alone, so the parser has to yield one assignment per entry, in order, at least as far
// as the last "#" entry; a line it dropped or split before that point would send an id to the
// wrong key.
std::vector<KeyAssignment> Build() {
    KeyBindings parser;
    std::string text;
    for (const char* line : kDefaultKeys) {
        std::string l(line);
        if (l[0] == '#') {
            // Commands without a name row: bind through a placeholder name,
            // then put the id in.
            size_t colon = l.find(':');
            // The colon is kept with the key part, so "#672:Ctrl^Shift^RightArrow" becomes
            // "Space:Ctrl^Shift^RightArrow". Without a colon, find returns npos and substr throws
            // std::out_of_range.
            text += "Space" + l.substr(colon) + "\n";
        } else {
            text += l + "\n";
        }
    }
    parser.ParseKeyFile(text, nullptr);
    // A vector separate from the parser, so that the ids can be written into it and it outlives
    // the parser, which ends with this function.
    std::vector<KeyAssignment> keys = parser.keys();
    size_t i = 0;
    for (const char* line : kDefaultKeys) {
        // atoi stops at the colon, so "#672:..." gives 672, which replaces the command that the
        // placeholder name was given. The two "#" entries stand 23rd and 24th in the list, so they
        // patch keys[22] and keys[23]; the index is not checked against the size of keys.
        if (line[0] == '#') keys[i].command = std::atoi(line + 1);
        // Counts the named entries too, as they take up positions in keys.
        ++i;
    }
    return keys;
}

}  // namespace

// The table is built on the first call, and the language makes that happen once even when threads
// arrive together. Later calls return the same vector, so callers may hold the reference while the
// program runs, and whoever needs to change bindings has to work on a copy.
const std::vector<KeyAssignment>& DefaultKeyTable() {
    static const std::vector<KeyAssignment> table = Build();
    return table;
}

}  // namespace quillpad
