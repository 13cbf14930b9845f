// The notebook (WC_NOTEBOOK, "#40"): pages, each holding a window (most
// often a dialog loaded with WinLoadDlg and handed over with
// BKM_SETPAGEWINDOWHWND), reached by major tabs, minor tabs under the
// major tab of their section, the page buttons and keys (Alt+PgUp and
// Alt+PgDn from a page, arrows and PgUp/PgDn on the tabs). A page turn
// asks the owner first (BKN_PAGESELECTEDPENDING, which may refuse it by
// clearing ulPageIdNew) and tells it after (BKN_PAGESELECTED). Tab from
// the tabs enters the page's dialog; Tab from its last item leaves it.
// Page ids are never 0.
#pragma once
#include "os2/pmwin.h"

#ifdef __cplusplus
extern "C" {
#endif

// Styles.
#define BKS_BACKPAGESBR 0x00000001L
#define BKS_BACKPAGESBL 0x00000002L
#define BKS_BACKPAGESTR 0x00000004L
#define BKS_BACKPAGESTL 0x00000008L
#define BKS_MAJORTABRIGHT 0x00000010L
#define BKS_MAJORTABLEFT 0x00000020L
#define BKS_MAJORTABTOP 0x00000040L
#define BKS_MAJORTABBOTTOM 0x00000080L
#define BKS_SQUARETABS 0x00000000L
#define BKS_ROUNDEDTABS 0x00000100L
#define BKS_POLYGONTABS 0x00000200L
#define BKS_SOLIDBIND 0x00000000L
#define BKS_SPIRALBIND 0x00000400L
#define BKS_STATUSTEXTLEFT 0x00000000L
#define BKS_STATUSTEXTRIGHT 0x00001000L
#define BKS_STATUSTEXTCENTER 0x00002000L
#define BKS_TABTEXTLEFT 0x00000000L
#define BKS_TABTEXTRIGHT 0x00004000L
#define BKS_TABTEXTCENTER 0x00008000L

// Messages.
#define BKM_CALCPAGERECT 0x0353          // (PRECTL, BOOL TRUE: notebook -> page, FALSE: page -> notebook) -> TRUE
#define BKM_DELETEPAGE 0x0354            // (page id, BKA_SINGLE | BKA_TAB | BKA_ALL) -> TRUE
#define BKM_INSERTPAGE 0x0355            // (page id, MPFROM2SHORT(BKA_ style, BKA_ order)) -> new page id, 0 failed
#define BKM_INVALIDATETABS 0x0356
#define BKM_TURNTOPAGE 0x0357            // (page id, -) -> TRUE when it is on top now
#define BKM_QUERYPAGECOUNT 0x0358        // (page id or 0, BKA_MAJOR | BKA_MINOR | BKA_END) -> count
#define BKM_QUERYPAGEID 0x0359           // (page id, MPFROM2SHORT(BKA_FIRST ... BKA_TOP, BKA_MAJOR | BKA_MINOR | 0)) -> id, 0 none
#define BKM_QUERYPAGEDATA 0x035a
#define BKM_QUERYPAGEWINDOWHWND 0x035b   // (page id, -) -> its window, 0 none
#define BKM_QUERYTABBITMAP 0x035c
#define BKM_QUERYTABTEXT 0x035d          // (page id, PBOOKTEXT) -> length
#define BKM_SETDIMENSIONS 0x035e         // (MPFROM2SHORT(cx, cy), BKA_MAJORTAB | BKA_MINORTAB | BKA_PAGEBUTTON) -> TRUE
#define BKM_SETPAGEDATA 0x035f
#define BKM_SETPAGEWINDOWHWND 0x0360     // (page id, window) -> TRUE; the window becomes the notebook's child
#define BKM_SETSTATUSLINETEXT 0x0361     // (page id, PSZ) -> TRUE
#define BKM_SETTABBITMAP 0x0362
#define BKM_SETTABTEXT 0x0363            // (page id, PSZ) -> TRUE
#define BKM_SETNOTEBOOKCOLORS 0x0364     // (colour, BKA_ colour part) -> TRUE
#define BKM_QUERYPAGESTYLE 0x0365
#define BKM_QUERYSTATUSLINETEXT 0x0366   // (page id, PBOOKTEXT) -> length

// Notifications (WM_CONTROL).
#define BKN_PAGESELECTED 130             // mp2: PPAGESELECTNOTIFY
#define BKN_NEWPAGESIZE 131
#define BKN_HELP 132
#define BKN_PAGEDELETED 133              // mp2: PDELETENOTIFY
#define BKN_PAGESELECTEDPENDING 134      // mp2: PPAGESELECTNOTIFY; ulPageIdNew := 0 refuses the turn

// Insert and query orders.
#define BKA_FIRST 0x0004
#define BKA_LAST 0x0002
#define BKA_NEXT 0x0008
#define BKA_PREV 0x0010
#define BKA_TOP 0x0020
// Page styles.
#define BKA_STATUSTEXTON 0x0001
#define BKA_MAJOR 0x0040
#define BKA_MINOR 0x0080
#define BKA_AUTOPAGESIZE 0x0100
#define BKA_END 0x0200
// Deleting.
#define BKA_ALL 0x0001
#define BKA_SINGLE 0x0002
#define BKA_TAB 0x0004
// Dimensions.
#define BKA_MAJORTAB 0x0001
#define BKA_MINORTAB 0x0002
#define BKA_PAGEBUTTON 0x0100
// Colour parts.
#define BKA_BACKGROUNDPAGECOLORINDEX 0x0001
#define BKA_BACKGROUNDPAGECOLOR 0x0002
#define BKA_BACKGROUNDMAJORCOLORINDEX 0x0003
#define BKA_BACKGROUNDMAJORCOLOR 0x0004
#define BKA_BACKGROUNDMINORCOLORINDEX 0x0005
#define BKA_BACKGROUNDMINORCOLOR 0x0006
#define BKA_FOREGROUNDMAJORCOLORINDEX 0x0007
#define BKA_FOREGROUNDMAJORCOLOR 0x0008
#define BKA_FOREGROUNDMINORCOLORINDEX 0x0009
#define BKA_FOREGROUNDMINORCOLOR 0x000a

typedef struct _PAGESELECTNOTIFY {
    HWND hwndBook;
    ULONG ulPageIdCur;
    ULONG ulPageIdNew;
} PAGESELECTNOTIFY, *PPAGESELECTNOTIFY;

typedef struct _DELETENOTIFY {
    HWND hwndBook;
    HWND hwndPage;
    ULONG ulAppPageData;
    HBITMAP hbmTab;
} DELETENOTIFY, *PDELETENOTIFY;

typedef struct _BOOKTEXT {
    PSZ pString;
    ULONG textLen;   // the buffer's size
} BOOKTEXT, *PBOOKTEXT;

#ifdef __cplusplus
}
#endif
