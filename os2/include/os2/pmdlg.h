// Dialog manager and dialog controls: dialogs loaded from RT_DIALOG
// templates (positions in dialog units of the dialog font), modal and
// modeless runs, the helpers for dialog items, keyboard navigation (Tab,
// arrows within a group, mnemonics, Enter for the default button, Esc for
// cancel) and the entry field.
//
// A modal run (WinProcessDlg, WinDlgBox) disables the owner's frame and runs
// a nested message loop on the calling thread, which needs a message queue
// of its own; any thread with a queue may run one.
#pragma once
#include "os2/pmwin.h"
#include "os2/pmcontainer.h"
#include <stdint.h>
// The combo box, spin button and slider.
#include "os2/pmcombo.h"
#include "os2/pmslider.h"
#include "os2/pmspin.h"

#ifdef __cplusplus
extern "C" {
#endif

// Standard dialog results and item ids.
#define DID_OK 1
#define DID_CANCEL 2
#define DID_ERROR 0xffff

// WM_QUERYDLGCODE answers: what kind of item a control is for the dialog.
#define DLGC_ENTRYFIELD 0x0001
#define DLGC_BUTTON 0x0002
#define DLGC_RADIOBUTTON 0x0004
#define DLGC_STATIC 0x0008
#define DLGC_DEFAULT 0x0010
#define DLGC_PUSHBUTTON 0x0020
#define DLGC_CHECKBOX 0x0040
#define DLGC_SCROLLBAR 0x0080
#define DLGC_MENU 0x0100
#define DLGC_TABONCLICK 0x0200
#define DLGC_MLE 0x0400

// WinEnumDlgItem codes.
#define EDI_FIRSTTABITEM 0
#define EDI_LASTTABITEM 1
#define EDI_NEXTTABITEM 2
#define EDI_PREVTABITEM 3
#define EDI_FIRSTGROUPITEM 4
#define EDI_LASTGROUPITEM 5
#define EDI_NEXTGROUPITEM 6
#define EDI_PREVGROUPITEM 7

// Loads a dialog from its template (hmod NULLHANDLE: the program's own
// resources); WM_INITDLG carries the first tab item and pCreateParams.
// NULLHANDLE when the template is missing or a control cannot be made.
HWND APIENTRY WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams);
// WinLoadDlg + WinProcessDlg + WinDestroyWindow; DID_ERROR when it cannot load.
ULONG APIENTRY WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams);
// Shows the dialog and runs it modally until WinDismissDlg; its result.
ULONG APIENTRY WinProcessDlg(HWND hwndDlg);
BOOL APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult);
MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);

HWND APIENTRY WinEnumDlgItem(HWND hwndDlg, HWND hwnd, ULONG code);
BOOL APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
ULONG APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer);
LONG APIENTRY WinQueryDlgItemTextLength(HWND hwndDlg, ULONG idItem);
BOOL APIENTRY WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned);
// FALSE when the text is no number (or out of the range of a SHORT/USHORT).
BOOL APIENTRY WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT pResult, BOOL fSigned);
MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
// Dialog units of the dialog font to pixels and back (cpt points).
BOOL APIENTRY WinMapDlgPoints(HWND hwndDlg, PPOINTL prgwptl, ULONG cwpt, BOOL fCalcWindowCoords);

#define WinEnableControl(hwndDlg, id, fEnable) WinEnableWindow(WinWindowFromID((hwndDlg), (id)), (fEnable))
#define WinIsControlEnabled(hwndDlg, id) WinIsWindowEnabled(WinWindowFromID((hwndDlg), (id)))
// Sets a button's check state (0, 1, 2 indeterminate); the previous state.
static inline USHORT WinCheckButton(HWND hwndDlg, ULONG id, USHORT usCheckState) {
    return (USHORT)(ULONG)(uintptr_t)WinSendDlgItemMsg(hwndDlg, id, BM_SETCHECK, MPFROMSHORT(usCheckState), (MPARAM)0);
}
static inline USHORT WinQueryButtonCheckstate(HWND hwndDlg, ULONG id) {
    return (USHORT)(ULONG)(uintptr_t)WinSendDlgItemMsg(hwndDlg, id, BM_QUERYCHECK, (MPARAM)0, (MPARAM)0);
}

// ---------------------------------------------------------------- entry field (WC_ENTRYFIELD, "#6")
#define ES_LEFT 0x00000000L
#define ES_CENTER 0x00000001L
#define ES_RIGHT 0x00000002L
#define ES_AUTOSCROLL 0x00000004L
#define ES_MARGIN 0x00000008L
#define ES_AUTOTAB 0x00000010L
#define ES_READONLY 0x00000020L
#define ES_COMMAND 0x00000040L
#define ES_UNREADABLE 0x00000080L
#define ES_AUTOSIZE 0x00000200L

#define EM_QUERYCHANGED 0x0140
#define EM_QUERYSEL 0x0141
#define EM_SETSEL 0x0142
#define EM_SETTEXTLIMIT 0x0143
#define EM_CUT 0x0144
#define EM_COPY 0x0145
#define EM_CLEAR 0x0146
#define EM_PASTE 0x0147
#define EM_QUERYFIRSTCHAR 0x0148
#define EM_SETFIRSTCHAR 0x0149
#define EM_QUERYREADONLY 0x014a
#define EM_SETREADONLY 0x014b
#define EM_SETINSERTMODE 0x014c

#define EN_SETFOCUS 0x0001
#define EN_KILLFOCUS 0x0002
#define EN_CHANGE 0x0004
#define EN_SCROLL 0x0008
#define EN_MEMERROR 0x0010
#define EN_OVERFLOW 0x0020
#define EN_INSERTMODETOGGLE 0x0040

// Control data an entry field may get at creation.
typedef struct _ENTRYFDATA {
    USHORT cb;
    USHORT cchEditLimit;
    USHORT ichMinSel;
    USHORT ichMaxSel;
} ENTRYFDATA, *PENTRYFDATA;

// ---------------------------------------------------------------- list box (WC_LISTBOX, "#7")
#define LS_MULTIPLESEL 0x00000001L
#define LS_OWNERDRAW 0x00000002L
#define LS_NOADJUSTPOS 0x00000004L
#define LS_HORZSCROLL 0x00000008L
#define LS_EXTENDEDSEL 0x00000010L

#define LM_QUERYITEMCOUNT 0x0160
#define LM_INSERTITEM 0x0161
#define LM_SETTOPINDEX 0x0162
#define LM_DELETEITEM 0x0163
#define LM_SELECTITEM 0x0164
#define LM_QUERYSELECTION 0x0165
#define LM_SETITEMTEXT 0x0166
#define LM_QUERYITEMTEXTLENGTH 0x0167
#define LM_QUERYITEMTEXT 0x0168
#define LM_SETITEMHANDLE 0x0169
#define LM_QUERYITEMHANDLE 0x016a
#define LM_SEARCHSTRING 0x016b
#define LM_SETITEMHEIGHT 0x016c
#define LM_QUERYTOPINDEX 0x016d
#define LM_DELETEALL 0x016e

#define LIT_END (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_SORTDESCENDING (-3)
#define LIT_NONE (-1)
#define LIT_FIRST (-1)
#define LIT_MEMERROR (-2)
#define LIT_ERROR (-3)

#define LSS_SUBSTRING 0x0001
#define LSS_PREFIX 0x0002
#define LSS_CASESENSITIVE 0x0004

#define LN_SELECT 1
#define LN_SETFOCUS 2
#define LN_KILLFOCUS 3
#define LN_SCROLL 4
#define LN_ENTER 5

#ifdef __cplusplus
}
#endif

#include "os2/pmfiledlg.h"
#include "os2/pmhelp.h"
#include "os2/bpmcc.h"
#include "os2/pmmle.h"
#include "os2/pmnotebook.h"
#include "os2/pmvalueset.h"
