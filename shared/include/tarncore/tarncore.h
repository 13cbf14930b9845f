// TARNCORE's exports: the file manager's services library. Every export is
// extern "C" under its own name; libtarncore.so is loaded by the file
// manager (DosLoadModule "TARNCORE") and linked by the editor.
#pragma once
#include "os2/types.h"
#include "os2/dosfiles.h"
#include "os2/pmtypes.h"
#include "tarncore/AppData.h"
#include "tarncore/BblData.h"
#include "tarncore/BlockRefs.h"
#include "tarncore/BranchSums.h"
#include "tarncore/DirWndData.h"
#include "tarncore/DriveInfo.h"
#include "tarncore/EaAccess.h"
#include "tarncore/EaValue.h"
#include "tarncore/FileRecord.h"
#include "tarncore/FlagData.h"
#include "tarncore/IniData.h"
#include "tarncore/SizeQuery.h"
#include "tarncore/TWData.h"
#include "tarncore/TreeRecord.h"
#include "tarncore/WndData.h"

// Button ids that MsgBox and the warning boxes answer.
constexpr USHORT kTwMbidOk = 1, kTwMbidCancel = 2, kTwMbidYes = 6, kTwMbidNo = 7;
constexpr USHORT kTwMbidError = 0xFFFF;
// The id that stands for "no line" in MsgBox.
constexpr USHORT kTwNoLine = 8002;

extern "C" {

// --- Initialisation --------------------------------------------------------
// Keeps the blocks and checks their layout. Returns 2 when the user cancelled
// after the incompatibility box, kTwMbidError (0xFFFF) when a block is
// missing (after the warning box), otherwise the control library's start-up
// result (1). A missing block gives a result of its own, so that it cannot
// pass for a good start.
ULONG APIENTRY SetDLLGlobalVars(IniData* pIni, AppData* pData, SizeQuery* pSize, WndData* pWnd,
                                FlagData* pFlag, TWData* pTW, BblData* pBbl, HMODULE hmod);

// --- Message boxes ---------------------------------------------------------
// Modal box with up to three lines (ids 8002 = no line); returns the button
// id (1 OK, 2 Cancel, 6 Yes, 7 No) or 0xFFFF when the box could not be shown.
USHORT APIENTRY MsgBox(USHORT idLine1, PCSZ pszLine2, USHORT idLine3, USHORT usStyle, BOOL fAlarm);

// --- Message posting and the message line ---------------------------------
// Posts an error; id 0 or 8002 takes the error text already in AppData.
void APIENTRY PostErrorMsg(USHORT id, BOOL fSound, USHORT usShowFactor);
// Posts a warning; id 0 takes the warning text already in AppData.
void APIENTRY PostWarnMsg(USHORT id, BOOL fLog);
// Posts an information message; id 0 takes the information text in AppData.
void APIENTRY PostInfoMsg(USHORT id, BOOL fSound, BOOL fShow, BOOL fLog);
// Reports an OS/2 return code about a path (may be null) as warning or error.
void APIENTRY PostMessage(ULONG rc, PCSZ pszPath);
// Shows a text in the message line (pdwd null: the active directory window).
void APIENTRY SetMsgToTop(DirWndData* pdwd, PCSZ pszText);
void APIENTRY SetOpToTop(DirWndData* pdwd);
void APIENTRY SetOpToHide(DirWndData* pdwd);
void APIENTRY ResetInfoWindow(void);

// --- Logs and error texts ---------------------------------------------------
// Appends a line to "tw_ops.log".
void APIENTRY LogOpsMsg(PCSZ pszText);
// The text of an OS/2 return code. The result is the calling thread's own
// 512-byte text, valid until the thread's next call.
PSZ APIENTRY GetOS2Error(ULONG rc);
// The last window-system error as text (thread's own 512 bytes).
PSZ APIENTRY GetPMError(void);

// --- Thread table and thread bar -------------------------------------------
// Recounts the thread table and redraws the thread bar.
void APIENTRY UpdateThreadDisplay(void);

// --- National formats ---------------------------------------------------------
// Reads the country information and the user profile's "PM_National"
// settings into AppData's national fields. Returns 1.
ULONG APIENTRY GetCountryInfo(void);
// buf (room for 16 characters) gets value with the national thousands
// separator, scaled to the size unit of IniData with one fractional digit
// and K or M. usType is the unit of value: 0 a count, 1 bytes, 2 kilobytes,
// 4 megabytes. Returns buf.
PSZ APIENTRY CommaFormat(ULONG value, PSZ buf, BOOL fExact, USHORT usType);
// A file date and time as national texts (buf: room for 16 characters).
// A date order other than the three known leaves buf as it was.
void APIENTRY FormatFileDate(PSZ buf, FDATE date);
void APIENTRY FormatFileTime(PSZ buf, FTIME time);

// --- File filter ----------------------------------------------------------------
// 1 when a file (name, FDATE in the low word of date, size in bytes) passes
// the filter text (terms separated by ";": patterns, "-" excluding patterns,
// size and date comparisons); 0 otherwise and for an empty filter.
ULONG APIENTRY DoFilter(PCSZ pszFilter, PCSZ pszName, ULONG date, ULONG size);

// --- Paths and files --------------------------------------------------------------
// Cuts the last component of a drive path in place ("C:\DIR\F" -> "C:\DIR",
// "C:\F" -> "C:\"), then drops a leading double quote. Returns path.
PSZ APIENTRY StripPath(PSZ path);
// Keeps only what follows the last backslash (empty without one). Returns path.
PSZ APIENTRY StripName(PSZ path);
// TRUE when the file's first 1024 bytes hold no NUL byte (an empty file is
// text). A missing, unreadable or over-long path is posted and gives FALSE.
BOOL APIENTRY IsFileAscii(PCSZ pszPath);
// Hands url to the user's browser as its one argument. A url that starts
// with "-" or holds control characters, a missing browser and a failed
// start are posted as errors; nothing runs through a shell.
void APIENTRY StartBrowser(PCSZ pszUrl);

// --- Branch counting, container and tree searches ---------------------------------
// Walks the branch at pszPath (drive form) on disk: directories, and with
// fFiles the files passing pszFilter (null: all), their bytes and allocated
// bytes into pSums and SizeQuery, switching to kilobytes before a total
// overflows; progress in items 27044-27050 of hwndDlg (may be 0) and the
// active pane's operation dialog. fRecurse clear counts the subdirectories
// of the path and its own files. Links to folders count as folders and are
// not walked. Stops at SizeQuery's abort flag or the pane's stop request.
// Returns the number of directories; posts SizeQuery's event at the end.
ULONG APIENTRY GetBranchSum(HWND hwndDlg, PCSZ pszPath, PCSZ pszFilter, BOOL fFiles, BOOL fRecurse, BranchSums* pSums);
// The recursive step of GetBranchSum below pszDir; the updated count.
ULONG APIENTRY CountSubBranch(DirWndData* pdwd, HWND hwndDlg, PCSZ pszParent, PCSZ pszName, PSZ pszDir,
                              PCSZ pszFilter, ULONG cDirs, BOOL fFiles, BranchSums* pSums);
// The files of one directory (pszSpec: the directory and "\*") that pass
// the filter into pSums' directory sums; 1 when they count kilobytes.
ULONG APIENTRY CountAllFiles(DirWndData* pdwd, PCSZ pszSpec, PCSZ pszFilter, BranchSums* pSums);
// Tree records of the branch of the drive's current path, its own included.
ULONG APIENTRY CountDirs(DirWndData* pdwd, DriveInfo* pdi);
// count plus the children (with fRecurse all descendants) of prec.
ULONG APIENTRY CountSubDirs(DirWndData* pdwd, DriveInfo* pdi, TreeRecord* prec, ULONG count, BOOL fRecurse);
// The tree record whose path equals pszPath (any case), or null; null too
// when the tree-search mutex stays busy for 5 seconds.
TreeRecord* APIENTRY SearchTree(HWND hwndTree, PCSZ pszPath);
// The file record named pszName (any case), or null.
FileRecord* APIENTRY GetRecord(HWND hwndCnr, PCSZ pszName);
// The file record named by the last component of pszPath, or null.
FileRecord* APIENTRY GetFileRecord(HWND hwndCnr, PCSZ pszPath);
// Makes prec the pane's current tree record, expanding and scrolling by the settings.
void APIENTRY SelectTreeRecord(DirWndData* pdwd, DriveInfo* pdi, TreeRecord* prec);
// Scrolls the branch of prec into view.
void APIENTRY ScrollTreeBranch(DirWndData* pdwd, DriveInfo* pdi, TreeRecord* prec, BOOL fCount);
// The selected records of the pane's file container chained through their
// next-record fields, the first also in DirWndData 408 and the selection
// list; null (and a count of 0) without a selection.
FileRecord* APIENTRY GetSelectedRecords(DirWndData* pdwd);

// --- Window and dialog helpers -----------------------------------------------------
// Gives hwnd the focus when focus changes are allowed and it belongs to the
// main window's family.
void APIENTRY AppSetFocus(HWND hwnd);
// Centres hwndDlg over hwndRef moved by dx, dy (kept a border inside);
// the result of the positioning.
BOOL APIENTRY CenterDialog(HWND hwndRef, HWND hwndDlg, LONG dx, LONG dy);
// Centres a window on the screen and activates it.
BOOL APIENTRY CenterWindow(HWND hwnd);
// Sets the foreground and background colours (RGB); FALSE without a
// presentation space.
BOOL APIENTRY SetFgndBkgdColor(HWND hwnd, ULONG rgbFore, ULONG rgbBack);

// Adds the close button to a dialog's title bar when IniData's option is on;
// the button's menu window, or 0 when none was added.
HWND APIENTRY CreateCloseBtn(HWND hwndFrame);
// Trims a dialog's system menu to Move, Size and Close, sets the program's
// icon (destroy it when the dialog ends; 0 when it failed) and the dialog font.
HPOINTER APIENTRY RemoveMenuItems(HWND hwndDlg);
// The dialogs' shared keys, from their WM_CHAR (key flags, mp2); TRUE when
// the key was handled.
BOOL APIENTRY KybdDialogs(HWND hwndDlg, USHORT flags, MPARAM mp2);
// The info bar's labels for held modifier keys, and back.
void APIENTRY SetModKeys(USHORT flags);
void APIENTRY ResetModKeys(void);
// The info bar's directory count for a pane's drive.
void APIENTRY UpdateDirData(DirWndData* pdwd, DriveInfo* pdi);
// WM_HELP of the dialogs: the panel of the focused control. Returns 0.
MRESULT APIENTRY HelpDlgDllHelp(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Shows a panel of the program's help (WndData's help instance).
void APIENTRY DisplayHelpPanel(USHORT idPanel);

// --- About box ------------------------------------------------------------------------
// Adds "Close w/o Save" (3606) and "About..." (4400) to a frame's system
// menu; the result of the last insert.
MRESULT APIENTRY AddAbout(HWND hwndFrame);
// The procedure of the program's modeless about window; its create
// parameter is the program's AppData.
MRESULT EXPENTRY AboutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// --- File information and the EA viewer ---------------------------------------------
// The modeless file information dialog 27000 and the EA viewer 12000 of
// TARNCORE's module; WinLoadDlg's create parameter is the path (drive form
// or a Linux path). One of each is open at a time (WndData names them).
MRESULT EXPENTRY FileInfoDlg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Fills the file information dialog for another path (nothing while "Hold").
void APIENTRY UpdateFileInfo(HWND hwndDlg, PCSZ pszPath);
MRESULT EXPENTRY EAViewerDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Lists the EAs of another path in the viewer (the file manager's selection).
void APIENTRY UpdateEAViewer(PCSZ pszPath, HWND hwndDlg);

// --- Bubble help -------------------------------------------------------------
// Makes the "BubbleHelp" window owned by owner (nothing without the block or
// the bubble settings block) and stores it in the block.
void APIENTRY CreateBubbleWindow(HWND owner, BblData* pBbl);
// The input hook the file manager installs for its queue (HK_INPUT): follows
// the pointer and the buttons for the bubbles. Never swallows a message.
BOOL APIENTRY TWHookInput(HAB hab, struct _QMSG* pQmsg, ULONG fs);

}  // extern "C"
