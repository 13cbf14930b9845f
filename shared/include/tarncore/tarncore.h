// TARNCORE's exports: the file manager's services library. Every export is
// extern "C" under its own name; libtarncore.so is loaded by the file
// manager (DosLoadModule "TARNCORE") and linked by the editor.
#pragma once
#include "os2/types.h"
#include "tarncore/AppData.h"
#include "tarncore/BblData.h"
#include "tarncore/BlockRefs.h"
#include "tarncore/DirWndData.h"
#include "tarncore/DriveInfo.h"
#include "tarncore/EaAccess.h"
#include "tarncore/EaValue.h"
#include "tarncore/FileRecord.h"
#include "tarncore/FlagData.h"
#include "tarncore/IniData.h"
#include "tarncore/SizeQuery.h"
#include "tarncore/TWData.h"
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

// --- Bubble help -------------------------------------------------------------
// Makes the "BubbleHelp" window owned by owner (nothing without the block or
// the bubble settings block) and stores it in the block.
void APIENTRY CreateBubbleWindow(HWND owner, BblData* pBbl);
// The input hook the file manager installs for its queue (HK_INPUT): follows
// the pointer and the buttons for the bubbles. Never swallows a message.
BOOL APIENTRY TWHookInput(HAB hab, struct _QMSG* pQmsg, ULONG fs);

}  // extern "C"
