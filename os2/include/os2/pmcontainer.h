// The container control (WC_CONTAINER, "#37"): records the program
// allocates through the container and inserts into it, shown as a tree, as
// names, texts or icons, or as a details table with columns; selection,
// cursor and other emphasis, expanding and collapsing of tree branches, and
// CN_ notifications to the owner in WM_CONTROL.
//
// Records and columns live in memory the container allocates (CM_ALLOCRECORD,
// CM_ALLOCDETAILFIELDINFO) and frees (CM_FREERECORD, CM_REMOVERECORD with
// CMA_FREE, or when the container is destroyed). Record and field pointers
// are native pointers; they cross no process boundary. The container runs on
// the thread that created it; other threads reach it with WinSendMsg.
#pragma once
#include "os2/pmwin.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------- styles
#define CCS_EXTENDSEL 0x00000001L
#define CCS_MULTIPLESEL 0x00000002L
#define CCS_SINGLESEL 0x00000004L
#define CCS_AUTOPOSITION 0x00000008L
#define CCS_VERIFYPOINTERS 0x00000010L
#define CCS_READONLY 0x00000020L
#define CCS_MINIRECORDCORE 0x00000040L
#define CCS_MINIICONS 0x00000800L
#define CCS_NOCONTROLPTR 0x00001000L

// ---------------------------------------------------------------- messages
#define CM_ALLOCDETAILFIELDINFO 0x0330
#define CM_ALLOCRECORD 0x0331
#define CM_ARRANGE 0x0332
#define CM_ERASERECORD 0x0333
#define CM_FILTER 0x0334
#define CM_FREEDETAILFIELDINFO 0x0335
#define CM_FREERECORD 0x0336
#define CM_HORZSCROLLSPLITWINDOW 0x0337
#define CM_INSERTDETAILFIELDINFO 0x0338
#define CM_INSERTRECORD 0x0339
#define CM_INVALIDATEDETAILFIELDINFO 0x033a
#define CM_INVALIDATERECORD 0x033b
#define CM_PAINTBACKGROUND 0x033c
#define CM_QUERYCNRINFO 0x033d
#define CM_QUERYDETAILFIELDINFO 0x033e
#define CM_QUERYDRAGIMAGE 0x033f
#define CM_QUERYRECORD 0x0340
#define CM_QUERYRECORDEMPHASIS 0x0341
#define CM_QUERYRECORDFROMRECT 0x0342
#define CM_QUERYRECORDRECT 0x0343
#define CM_QUERYVIEWPORTRECT 0x0344
#define CM_REMOVEDETAILFIELDINFO 0x0345
#define CM_REMOVERECORD 0x0346
#define CM_SCROLLWINDOW 0x0347
#define CM_SEARCHSTRING 0x0348
#define CM_SETCNRINFO 0x0349
#define CM_SETRECORDEMPHASIS 0x034a
#define CM_SORTRECORD 0x034b
#define CM_OPENEDIT 0x034c
#define CM_CLOSEEDIT 0x034d
#define CM_COLLAPSETREE 0x034e
#define CM_EXPANDTREE 0x034f
#define CM_QUERYRECORDINFO 0x0350
#define CM_INSERTRECORDARRAY 0x0351
#define CM_MOVETREE 0x0352

// ---------------------------------------------------------------- notifications (WM_CONTROL, high word of mp1)
#define CN_DRAGAFTER 101
#define CN_DRAGLEAVE 102
#define CN_DRAGOVER 103
#define CN_DROP 104
#define CN_DROPHELP 105
#define CN_ENTER 106
#define CN_INITDRAG 107
#define CN_EMPHASIS 108
#define CN_KILLFOCUS 109
#define CN_SCROLL 110
#define CN_QUERYDELTA 111
#define CN_SETFOCUS 112
#define CN_REALLOCPSZ 113
#define CN_BEGINEDIT 114
#define CN_ENDEDIT 115
#define CN_COLLAPSETREE 116
#define CN_EXPANDTREE 117
#define CN_HELP 118
#define CN_CONTEXTMENU 119

// ---------------------------------------------------------------- views and window attributes (CNRINFO.flWindowAttr)
#define CV_TEXT 0x00000001L
#define CV_NAME 0x00000002L
#define CV_ICON 0x00000004L
#define CV_DETAIL 0x00000008L
#define CV_FLOW 0x00000010L
#define CV_MINI 0x00000020L
#define CV_TREE 0x00000040L
#define CA_CONTAINERTITLE 0x00000200L
#define CA_TITLESEPARATOR 0x00000400L
#define CA_TITLELEFT 0x00000800L
#define CA_TITLERIGHT 0x00001000L
#define CA_TITLECENTER 0x00002000L
#define CA_OWNERDRAW 0x00004000L
#define CA_DETAILSVIEWTITLES 0x00008000L
#define CA_ORDEREDTARGETEMPH 0x00010000L
#define CA_DRAWBITMAP 0x00020000L
#define CA_DRAWICON 0x00040000L
#define CA_TITLEREADONLY 0x00080000L
#define CA_OWNERPAINTBACKGROUND 0x00100000L
#define CA_MIXEDTARGETEMPH 0x00200000L
#define CA_TREELINE 0x00400000L

// ---------------------------------------------------------------- CMA_ values
// Positions of a record or field: insert order, queries, z-order.
#define CMA_TOP 0x0001
#define CMA_BOTTOM 0x0002
#define CMA_LEFT 0x0004
#define CMA_RIGHT 0x0008
#define CMA_FIRST 0x0010
#define CMA_LAST 0x0020
#define CMA_END 0x0040
#define CMA_PREV 0x0080
#define CMA_NEXT 0x0100
#define CMA_HORIZONTAL 0x0200
#define CMA_VERTICAL 0x0400
#define CMA_ICON 0x0800
#define CMA_TEXT 0x1000
#define CMA_PARTIAL 0x2000
#define CMA_COMPLETE 0x4000
// CM_QUERYRECORD relations in a tree.
#define CMA_PARENT 0x0001
#define CMA_FIRSTCHILD 0x0002
#define CMA_LASTCHILD 0x0004
// Search orders and coordinate spaces.
#define CMA_ITEMORDER 0x0001
#define CMA_WINDOW 0x0002
#define CMA_WORKSPACE 0x0004
#define CMA_ZORDER 0x0008
// CM_REMOVERECORD and CM_REMOVEDETAILFIELDINFO flags.
#define CMA_FREE 0x0001
#define CMA_INVALIDATE 0x0002
// CM_INVALIDATERECORD flags.
#define CMA_REPOSITION 0x0001
#define CMA_NOREPOSITION 0x0002
#define CMA_TEXTCHANGED 0x0004
#define CMA_ERASE 0x0010
// CM_QUERYRECORDRECT extents (CMA_ICON, CMA_TEXT and this one).
#define CMA_TREEICON 0x0400
// CM_SETCNRINFO masks: which CNRINFO fields to take.
#define CMA_CNRTITLE 0x0001
#define CMA_DELTA 0x0002
#define CMA_FLWINDOWATTR 0x0004
#define CMA_LINESPACING 0x0008
#define CMA_PFIELDINFOLAST 0x0010
#define CMA_PSORTRECORD 0x0020
#define CMA_PTLORIGIN 0x0040
#define CMA_SLBITMAPORICON 0x0080
#define CMA_XVERTSPLITBAR 0x0100
#define CMA_PFIELDINFOOBJECT 0x0200
#define CMA_TREEBITMAP 0x0800
#define CMA_CXTREEINDENT 0x1000
#define CMA_CXTREELINE 0x2000
#define CMA_SLTREEBITMAPORICON 0x4000

// ---------------------------------------------------------------- record attributes and emphasis
#define CRA_SELECTED 0x00000001L
#define CRA_TARGET 0x00000002L
#define CRA_CURSORED 0x00000004L
#define CRA_INUSE 0x00000008L
#define CRA_FILTERED 0x00000010L
#define CRA_DROPONABLE 0x00000020L
#define CRA_RECORDREADONLY 0x00000040L
#define CRA_EXPANDED 0x00000080L
#define CRA_COLLAPSED 0x00000100L
#define CRA_PICKED 0x00000200L
#define CRA_LOCKED 0x00000400L
#define CRA_DISABLED 0x00001000L
#define CRA_SOURCE 0x00004000L

// ---------------------------------------------------------------- column data types (FIELDINFO.flData, flTitle)
#define CFA_LEFT 0x00000001L
#define CFA_RIGHT 0x00000002L
#define CFA_CENTER 0x00000004L
#define CFA_TOP 0x00000008L
#define CFA_VCENTER 0x00000010L
#define CFA_BOTTOM 0x00000020L
#define CFA_INVISIBLE 0x00000040L
#define CFA_BITMAPORICON 0x00000100L
#define CFA_SEPARATOR 0x00000200L
#define CFA_HORZSEPARATOR 0x00000400L
#define CFA_STRING 0x00000800L
#define CFA_OWNER 0x00001000L
#define CFA_DATE 0x00002000L
#define CFA_TIME 0x00004000L
#define CFA_FIREADONLY 0x00008000L
#define CFA_FITITLEREADONLY 0x00010000L
#define CFA_ULONG 0x00020000L

// ---------------------------------------------------------------- records
typedef struct _TREEITEMDESC {
    HBITMAP hbmExpanded;
    HBITMAP hbmCollapsed;
    HPOINTER hptrExpanded;
    HPOINTER hptrCollapsed;
} TREEITEMDESC, *PTREEITEMDESC;

// The short record of a container with CCS_MINIRECORDCORE: one text
// (pszIcon) for every view and one icon. The program's own data follows it.
typedef struct _MINIRECORDCORE {
    ULONG cb;
    ULONG flRecordAttr;
    POINTL ptlIcon;
    struct _MINIRECORDCORE* preccNextRecord;
    PSZ pszIcon;
    HPOINTER hptrIcon;
} MINIRECORDCORE, *PMINIRECORDCORE;

// The full record: a text for each view, icons and bitmaps.
typedef struct _RECORDCORE {
    ULONG cb;
    ULONG flRecordAttr;
    POINTL ptlIcon;
    struct _RECORDCORE* preccNextRecord;
    PSZ pszIcon;
    HPOINTER hptrIcon;
    HPOINTER hptrMiniIcon;
    HBITMAP hbmBitmap;
    HBITMAP hbmMiniBitmap;
    PTREEITEMDESC pTreeItemDesc;
    PSZ pszText;
    PSZ pszName;
    PSZ pszTree;
} RECORDCORE, *PRECORDCORE;

// Where CM_INSERTRECORD puts a chain of cRecordsInsert records:
// pRecordOrder is CMA_FIRST, CMA_END or the sibling to follow.
typedef struct _RECORDINSERT {
    ULONG cb;
    PRECORDCORE pRecordOrder;
    PRECORDCORE pRecordParent;
    ULONG fInvalidateRecord;
    ULONG zOrder;
    ULONG cRecordsInsert;
} RECORDINSERT, *PRECORDINSERT;

// CM_MOVETREE: the record (and with flMoveSiblings the siblings after it)
// goes under a new parent (null: the top level) at pRecordOrder.
typedef struct _TREEMOVE {
    PRECORDCORE preccMove;
    PRECORDCORE preccNewParent;
    PRECORDCORE pRecordOrder;
    BOOL flMoveSiblings;
} TREEMOVE, *PTREEMOVE;

// Date and time values of a details column (CFA_DATE, CFA_TIME). Other
// headers that need the same records test the same guard.
#ifndef OS2_CDATE_CTIME_DEFINED
#define OS2_CDATE_CTIME_DEFINED
struct CDATE { UCHAR day; UCHAR month; USHORT year; };
struct CTIME { UCHAR hours; UCHAR minutes; UCHAR seconds; UCHAR ucReserved; };
#endif
typedef CDATE* PCDATE;
typedef CTIME* PCTIME;

// One column of the details view: its data is at offStruct in each record.
typedef struct _FIELDINFO {
    ULONG cb;
    ULONG flData;
    ULONG flTitle;
    PVOID pTitleData;
    ULONG offStruct;
    PVOID pUserData;
    struct _FIELDINFO* pNextFieldInfo;
    ULONG cxWidth;
} FIELDINFO, *PFIELDINFO;

typedef struct _FIELDINFOINSERT {
    ULONG cb;
    PFIELDINFO pFieldInfoOrder;
    ULONG fInvalidateFieldInfo;
    ULONG cFieldInfoInsert;
} FIELDINFOINSERT, *PFIELDINFOINSERT;

// The container's settings (CM_QUERYCNRINFO, CM_SETCNRINFO with a CMA_ mask).
typedef struct _CNRINFO {
    ULONG cb;
    PVOID pSortRecord;
    PFIELDINFO pFieldInfoLast;
    PFIELDINFO pFieldInfoObject;
    PSZ pszCnrTitle;
    ULONG flWindowAttr;
    POINTL ptlOrigin;
    ULONG cDelta;
    ULONG cRecords;
    SIZEL slBitmapOrIcon;
    SIZEL slTreeBitmapOrIcon;
    HBITMAP hbmExpanded;
    HBITMAP hbmCollapsed;
    HPOINTER hptrExpanded;
    HPOINTER hptrCollapsed;
    LONG cyLineSpacing;
    LONG cxTreeIndent;
    LONG cxTreeLine;
    ULONG cFields;
    LONG xVertSplitbar;
} CNRINFO, *PCNRINFO;

// The comparison of CM_SORTRECORD and CNRINFO.pSortRecord: below 0 when p1
// goes first.
typedef SHORT(EXPENTRY* PFNCNRSORT)(PRECORDCORE p1, PRECORDCORE p2, PVOID pStorage);
// CM_FILTER: FALSE hides the record (CRA_FILTERED).
typedef BOOL(EXPENTRY* PFNCNRFILTER)(PRECORDCORE p, PVOID pStorage);

typedef struct _QUERYRECFROMRECT {
    ULONG cb;
    RECTL rect;
    ULONG fsSearch;
} QUERYRECFROMRECT, *PQUERYRECFROMRECT;

typedef struct _QUERYRECORDRECT {
    ULONG cb;
    PRECORDCORE pRecord;
    ULONG fRightSplitWindow;
    ULONG fsExtent;
} QUERYRECORDRECT, *PQUERYRECORDRECT;

typedef struct _SEARCHSTRING {
    ULONG cb;
    PSZ pszSearch;
    ULONG fsPrefix;
    ULONG fsCaseSensitive;
    ULONG usView;
} SEARCHSTRING, *PSEARCHSTRING;

// ---------------------------------------------------------------- notification data (WM_CONTROL mp2)
typedef struct _NOTIFYRECORDENTER {
    HWND hwndCnr;
    ULONG fKey;  // TRUE for the Enter key, FALSE for a double click
    PRECORDCORE pRecord;
} NOTIFYRECORDENTER, *PNOTIFYRECORDENTER;

typedef struct _NOTIFYRECORDEMPHASIS {
    HWND hwndCnr;
    PRECORDCORE pRecord;
    ULONG fEmphasisMask;  // the CRA_ bits that changed
} NOTIFYRECORDEMPHASIS, *PNOTIFYRECORDEMPHASIS;

typedef struct _NOTIFYSCROLL {
    HWND hwndCnr;
    LONG lScrollInc;
    ULONG fScroll;  // CMA_VERTICAL or CMA_HORIZONTAL
} NOTIFYSCROLL, *PNOTIFYSCROLL;

// CN_INITDRAG: the record under the pointer (or null), the pointer in
// window coordinates and its offset from the record's origin.
typedef struct _CNRDRAGINIT {
    HWND hwndCnr;
    PRECORDCORE pRecord;
    LONG x;
    LONG y;
    LONG cx;
    LONG cy;
} CNRDRAGINIT, *PCNRDRAGINIT;

// CN_DRAGOVER, CN_DRAGLEAVE, CN_DROP, CN_DROPHELP: the drag information the
// container got with the DM_ message, and the record under the pointer.
typedef struct _DRAGINFO* PDRAGINFO;
typedef struct _CNRDRAGINFO {
    PDRAGINFO pDragInfo;
    PRECORDCORE pRecord;
} CNRDRAGINFO, *PCNRDRAGINFO;

// Drag messages a container turns into CN_ notifications.
#ifndef DM_DROP
#define DM_DROP 0x032f
#define DM_DRAGOVER 0x032e
#define DM_DRAGLEAVE 0x032d
#define DM_DROPHELP 0x032c
#endif

#ifdef __cplusplus
}
#endif
