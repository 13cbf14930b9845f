/*
 * Builds the settings used on a first start: a record zeroed whole, then given its size mark and
 * the values that differ from zero.
 */
#include "editor/startup/SettingsRecord.h"

#include <cstring>

namespace quillpad {

SettingsRecord DefaultSettings(bool colorControls) {
    // Zeroing matters because the record is stored whole: reserved bytes and fields not named
    // below, such as CodePage, stay 0, and PageFont, FillChar and FindChar stay empty.
    SettingsRecord s{};
    s.Size = sizeof(SettingsRecord);
    s.TabSize = 8;
    s.FontSize = 11;
    s.AutoSaveTime = 3;
    s.WndColumns = 96;
    s.WndLines = 26;
    s.CharWidth = 8;
    s.CharHeight = 14;
    s.CollectorLines = 8;
    s.UndoMaxSize = 500;
    s.MaxFileSize = 5;
    s.MaxLineLen = 4096;
    s.MsgTimeout = 10;
    s.TileRows = 2;
    s.TileColumns = 1;
    s.DefExtension = 1;
    s.RightMargin = 80;
    s.LeftMargin = 8;
    s.OpenMode = 20;
    s.PageOverlap = 2;
    s.reserved1040 = 1;
    s.SaveWndPos = 1;
    s.SaveWndSize = 1;
    s.ShowRightMargin = 1;
    s.SaveBak = 1;
    s.AutoSave = 1;
    s.CursorAfterBlock = 1;
    s.ToolBar = 1;
    s.ToolBarHelp = 1;
    s.GeneralHelp = 1;
    s.SaveClipbrdPos = 1;
    s.ShowMenu = 1;
    s.WrapIndent = 1;
    s.OpenSameWnd = 1;
    s.MultiWnd = 1;
    s.TrapLoadExceptions = 1;
    s.reserved1188 = 1;
    s.SortCaseSensitive = 1;
    s.SortAscending = 1;
    s.ConfirmDelete = 1;
    s.RestoreState = 1;
    s.WrapCursor = 1;
    s.ShowRuler = 1;
    s.SystemSounds = 1;
    s.ColorControls = colorControls ? 1 : 0;
    // These copies check no length, so a default must fit its array together with its terminator:
    // "QUILLPAD.KBD" takes 13 of 520 bytes.
    std::strcpy(s.FontName, "System VIO");
    std::strcpy(s.KeyFileName, "QUILLPAD.KBD");
    std::strcpy(s.QuoteChar, ">");
    return s;
}

}  // namespace quillpad
