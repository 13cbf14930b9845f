// The editor's settings record: one fixed-layout record stored whole under
// the key "Settings" of "QUILLPAD.INI". Offsets and sizes are a file format.
// All fields are 32-bit signed integers unless stated; switches are 0 or 1.
// Stored in the byte order of the x86 machines the files are shared with
// (little-endian), which is also ours.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

namespace quillpad {

static_assert(std::endian::native == std::endian::little, "the settings records are stored little-endian");

struct SettingsRecord {
    int32_t Size;  // record size: a stored record is used only when this is 2900
    uint8_t reserved4[880];
    int32_t TabSize;  // tab width (2..16)
    int32_t FontSize;  // editor font point size
    int32_t AutoSaveTime;  // autosave interval in minutes (1..30)
    int32_t WndColumns;  // width of a new main window in character columns
    int32_t WndLines;  // height of a new main window in text lines
    int32_t CharWidth;  // character cell width last used for a window layout (written by the layout)
    int32_t CharHeight;  // character cell height last used for a window layout
    uint8_t reserved912[4];
    int32_t CollectorLines;  // height of the Collector window in text lines
    int32_t UndoMaxSize;  // undo store limit in KB
    int32_t MaxFileSize;  // largest file loaded, in MB
    int32_t MaxLineLen;  // longest line
    int32_t NewWndState;  // frame state copied into each main window at its layout; when non-zero the window's saved position is not applied
    int32_t MsgTimeout;  // message time-out in seconds (1..30)
    int32_t TileRows;  // rows of the Tile arrangement (menu "~Tile", N of NxM)
    int32_t TileColumns;  // columns of the Tile arrangement (M)
    int32_t CodePage;  // display code page; replaced by the process code page once per library load
    int32_t DefExtension;  // index into ExtensionNames of the default extension (1 = ".TXT")
    int32_t SortBlock[6];  // six values written by the sort dialog: block begin offset, end offset, begin line, end line, begin column, end column
    int32_t RightMargin;  // right margin column
    int32_t LeftMargin;  // left margin in pixels: the gap between an edit window's left edge and its text; the visible columns are (client width − LeftMargin) / cell width (commands IncreaseLMargin, DecreaseLMargin change it by one cell width)
    int32_t OpenMode;  // start without names: 10 new file, 20 previous list, 40 file dialog, 80 ask
    int32_t PageOverlap;  // lines kept in view when paging; set to 2 after every read of the INI file
    uint8_t reserved996[44];
    int32_t reserved1040;  // set by InitSettings, otherwise not read
    int32_t reserved1044;  // set by InitSettings, otherwise not read
    int32_t SaveWndPos;  // restore main windows' saved positions
    int32_t SaveWndSize;  // restore main windows' saved sizes
    int32_t SaveCollectorPos;  // restore the Collector's saved position
    int32_t SaveCollectorSize;  // restore the Collector's saved size
    int32_t ShowRightMargin;  // draw the right-margin line
    uint8_t reserved1068[4];
    int32_t UseTabs;  // the Tab key inserts a tab character
    int32_t SaveBak;  // write a ".bak" backup on save
    int32_t AutoSave;  // autosave switch
    int32_t reserved1084;  // set by InitSettings, otherwise not read
    int32_t FillWithTabs;  // fill indentation with tabs
    int32_t ShowLineEnds;  // show line terminations everywhere (menu "Show Line T~ermination" under Edit)
    uint8_t reserved1096[4];
    int32_t ShowTabs;  // show tabs everywhere (menu "Show ~Tabs" under Edit)
    int32_t BlockShowTabs;  // show tabs inside the marked block (menu "Ta~bs and spaces" under Blocks)
    int32_t StatusAtBottom;  // status line at the bottom of a main window
    int32_t CursorAfterBlock;  // cursor placed after a pasted or moved block
    int32_t reserved1116;  // set by InitSettings, otherwise not read
    int32_t ToolBar;  // show the toolbar
    int32_t ToolBarHelp;  // show toolbar hints
    int32_t GeneralHelp;  // show general help hints
    int32_t SaveClipbrdPos;  // place the Clipboard view at its saved position
    uint8_t reserved1136[4];
    int32_t ShowMenu;  // show the menu bar
    int32_t ShowSpaces;  // show blanks everywhere (menu "Show ~Spaces" under Edit)
    int32_t WrapIndent;  // indent wrapped lines (menu "Aut~o Indent Wrapped Lines")
    int32_t OpenEdit;  // open files in edit mode even when view mode is asked for
    int32_t OpenSameBuf;  // open a file in the same buffer
    int32_t OpenSameWnd;  // open in the same main window
    int32_t PersistentWnd;  // new main windows are persistent: each start opens a new main window
    int32_t MultiWnd;  // several buffers per main window
    uint8_t reserved1172[4];
    int32_t AutoLock;  // lock loaded files; also silences failures to open the log files
    int32_t TrapLoadExceptions;  // load threads register the exception trap; set to 1 by every first start
    int32_t AutoRestore;  // restore detached and arranged buffers when a window is restored
    int32_t reserved1188;  // set by InitSettings, otherwise not used
    int32_t SortCaseSensitive;  // sort compares case-sensitively
    int32_t SortAscending;  // sort order ascending
    int32_t BlockShowSpaces;  // show blanks inside the marked block
    int32_t BlockShowLineEnds;  // show line terminations inside the marked block
    int32_t ConfirmDelete;  // confirm file deletion
    int32_t LoadNextOnDelete;  // load the next file after a deletion
    int32_t RestoreState;  // restore a file's last cursor and block state on open (EditOptions)
    uint8_t reserved1220[4];
    int32_t WrapCursor;  // the cursor wraps at the line end
    int32_t reserved1228;  // written as 0 by the options notebook's Save, otherwise not read
    int32_t NullAsSpace;  // load null bytes as blanks when the file has LF line ends
    int32_t LineEndLF;  // new lines are terminated by LF alone
    int32_t DebugLog;  // debug log switch ("qp_debug.log", menu "Enable Debug Log")
    int32_t ShowRuler;  // show the vertical ruler
    int32_t NoBeeps;  // no alarm sounds
    int32_t SystemSounds;  // use the system's sounds
    int32_t DiscardCmdEAs;  // discard the EAs of command files on save
    int32_t AutoExtendMenus;  // extend menu lists automatically
    int32_t ColorControls;  // coloured buttons and list boxes; default copied from the file manager's colour switch in IniData
    uint8_t reserved1268[4];
    uint8_t LineEndMode;  // byte: line-end kind of the last loaded file, 1 CR LF, 2 LF
    char FontName[80];  // char[80]: editor font face
    char KeyFileName[520];  // char[520]: name of the key file in the start directory
    char PageFont[64];  // char[64]: font of the options notebook's pages
    char QuoteChar[8];  // char[8]: the quote character as a one-character text (quote and strip dialogs)
    char FillChar[8];  // char[8]: character of the fill dialog
    char FindChar[8];  // char[8]: character of the find-character dialog
    uint8_t reserved1961[939];
};
static_assert(sizeof(SettingsRecord) == 2900);
static_assert(offsetof(SettingsRecord, Size) == 0);
static_assert(offsetof(SettingsRecord, TabSize) == 884);
static_assert(offsetof(SettingsRecord, FontSize) == 888);
static_assert(offsetof(SettingsRecord, AutoSaveTime) == 892);
static_assert(offsetof(SettingsRecord, WndColumns) == 896);
static_assert(offsetof(SettingsRecord, WndLines) == 900);
static_assert(offsetof(SettingsRecord, CharWidth) == 904);
static_assert(offsetof(SettingsRecord, CharHeight) == 908);
static_assert(offsetof(SettingsRecord, CollectorLines) == 916);
static_assert(offsetof(SettingsRecord, UndoMaxSize) == 920);
static_assert(offsetof(SettingsRecord, MaxFileSize) == 924);
static_assert(offsetof(SettingsRecord, MaxLineLen) == 928);
static_assert(offsetof(SettingsRecord, NewWndState) == 932);
static_assert(offsetof(SettingsRecord, MsgTimeout) == 936);
static_assert(offsetof(SettingsRecord, TileRows) == 940);
static_assert(offsetof(SettingsRecord, TileColumns) == 944);
static_assert(offsetof(SettingsRecord, CodePage) == 948);
static_assert(offsetof(SettingsRecord, DefExtension) == 952);
static_assert(offsetof(SettingsRecord, SortBlock) == 956);
static_assert(offsetof(SettingsRecord, RightMargin) == 980);
static_assert(offsetof(SettingsRecord, LeftMargin) == 984);
static_assert(offsetof(SettingsRecord, OpenMode) == 988);
static_assert(offsetof(SettingsRecord, PageOverlap) == 992);
static_assert(offsetof(SettingsRecord, reserved1040) == 1040);
static_assert(offsetof(SettingsRecord, reserved1044) == 1044);
static_assert(offsetof(SettingsRecord, SaveWndPos) == 1048);
static_assert(offsetof(SettingsRecord, SaveWndSize) == 1052);
static_assert(offsetof(SettingsRecord, SaveCollectorPos) == 1056);
static_assert(offsetof(SettingsRecord, SaveCollectorSize) == 1060);
static_assert(offsetof(SettingsRecord, ShowRightMargin) == 1064);
static_assert(offsetof(SettingsRecord, UseTabs) == 1072);
static_assert(offsetof(SettingsRecord, SaveBak) == 1076);
static_assert(offsetof(SettingsRecord, AutoSave) == 1080);
static_assert(offsetof(SettingsRecord, reserved1084) == 1084);
static_assert(offsetof(SettingsRecord, FillWithTabs) == 1088);
static_assert(offsetof(SettingsRecord, ShowLineEnds) == 1092);
static_assert(offsetof(SettingsRecord, ShowTabs) == 1100);
static_assert(offsetof(SettingsRecord, BlockShowTabs) == 1104);
static_assert(offsetof(SettingsRecord, StatusAtBottom) == 1108);
static_assert(offsetof(SettingsRecord, CursorAfterBlock) == 1112);
static_assert(offsetof(SettingsRecord, reserved1116) == 1116);
static_assert(offsetof(SettingsRecord, ToolBar) == 1120);
static_assert(offsetof(SettingsRecord, ToolBarHelp) == 1124);
static_assert(offsetof(SettingsRecord, GeneralHelp) == 1128);
static_assert(offsetof(SettingsRecord, SaveClipbrdPos) == 1132);
static_assert(offsetof(SettingsRecord, ShowMenu) == 1140);
static_assert(offsetof(SettingsRecord, ShowSpaces) == 1144);
static_assert(offsetof(SettingsRecord, WrapIndent) == 1148);
static_assert(offsetof(SettingsRecord, OpenEdit) == 1152);
static_assert(offsetof(SettingsRecord, OpenSameBuf) == 1156);
static_assert(offsetof(SettingsRecord, OpenSameWnd) == 1160);
static_assert(offsetof(SettingsRecord, PersistentWnd) == 1164);
static_assert(offsetof(SettingsRecord, MultiWnd) == 1168);
static_assert(offsetof(SettingsRecord, AutoLock) == 1176);
static_assert(offsetof(SettingsRecord, TrapLoadExceptions) == 1180);
static_assert(offsetof(SettingsRecord, AutoRestore) == 1184);
static_assert(offsetof(SettingsRecord, reserved1188) == 1188);
static_assert(offsetof(SettingsRecord, SortCaseSensitive) == 1192);
static_assert(offsetof(SettingsRecord, SortAscending) == 1196);
static_assert(offsetof(SettingsRecord, BlockShowSpaces) == 1200);
static_assert(offsetof(SettingsRecord, BlockShowLineEnds) == 1204);
static_assert(offsetof(SettingsRecord, ConfirmDelete) == 1208);
static_assert(offsetof(SettingsRecord, LoadNextOnDelete) == 1212);
static_assert(offsetof(SettingsRecord, RestoreState) == 1216);
static_assert(offsetof(SettingsRecord, WrapCursor) == 1224);
static_assert(offsetof(SettingsRecord, reserved1228) == 1228);
static_assert(offsetof(SettingsRecord, NullAsSpace) == 1232);
static_assert(offsetof(SettingsRecord, LineEndLF) == 1236);
static_assert(offsetof(SettingsRecord, DebugLog) == 1240);
static_assert(offsetof(SettingsRecord, ShowRuler) == 1244);
static_assert(offsetof(SettingsRecord, NoBeeps) == 1248);
static_assert(offsetof(SettingsRecord, SystemSounds) == 1252);
static_assert(offsetof(SettingsRecord, DiscardCmdEAs) == 1256);
static_assert(offsetof(SettingsRecord, AutoExtendMenus) == 1260);
static_assert(offsetof(SettingsRecord, ColorControls) == 1264);
static_assert(offsetof(SettingsRecord, LineEndMode) == 1272);
static_assert(offsetof(SettingsRecord, FontName) == 1273);
static_assert(offsetof(SettingsRecord, KeyFileName) == 1353);
static_assert(offsetof(SettingsRecord, PageFont) == 1873);
static_assert(offsetof(SettingsRecord, QuoteChar) == 1937);
static_assert(offsetof(SettingsRecord, FillChar) == 1945);
static_assert(offsetof(SettingsRecord, FindChar) == 1953);

// The defaults of a first start; `colorControls` is the file manager's
// colour switch.
SettingsRecord DefaultSettings(bool colorControls);

}  // namespace quillpad
